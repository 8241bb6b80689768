// A host program of the installed QR object (Windows): encodes a text (by
// default a bookmark, made by a payload builder) and saves the code as a PNG
// image of 8 pixels a module.
//
//   qr_png OUTPUT.png [TEXT]
//
// TEXT is in the ANSI code page and is encoded as UTF-8. Prints the text.
// Exit status: 0 saved; 1 the text does not fit in a symbol; 2 usage; 3 the
// image could not be made or written.
#include <cstdio>
#include <string>

#include "qr/object/qr_code.h"

namespace qr = varnelo::qr;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qr_png OUTPUT.png [TEXT]\n");
    return 2;
  }
  const qr::TextBytes text =
      argc == 3 ? argv[2] : qr::QrCode::MakeBookmark("Varnelo", "https://example.com/varnelo");

  qr::QrCode code;
  // Level Q, and the quiet zone readers need: four modules on every side.
  if (!code.Generate(
          text,
          {.level = 3, .marginLeft = 4, .marginBottom = 4, .marginTop = 4, .marginRight = 4})) {
    std::fprintf(stderr, "qr_png: the text does not fit in a QR Code symbol\n");
    return 1;
  }
  // The code image has one pixel a module; the composition stretches it.
  const int side = 8 * code.GetImageWidth();
  if (!code.SaveImageToFile(argv[1], {.size = side}, static_cast<int>(qr::ImageFormat::Png))) {
    std::fprintf(stderr, "qr_png: cannot write %s\n", argv[1]);
    return 3;
  }
  std::printf("%s\n", text.c_str());
  return 0;
}
