// qr_svg OUTPUT.svg [TEXT]: encodes TEXT (by default the details of a Wi-Fi
// network, made by a payload builder), saves the symbol as an SVG drawing and
// prints the text. Exit status: 0 saved; 1 the text does not fit in a symbol;
// 2 usage; 3 the file could not be written.
#include <cstdint>
#include <cstdio>
#include <string>

#include "qr/api/symbol.h"

namespace qr = varnelo::qr;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qr_svg OUTPUT.svg [TEXT]\n");
    return 2;
  }
  const std::string text =
      argc == 3 ? argv[2] : qr::MakeWifi("Varnelo guests", false, "correct horse");

  qr::Options options;
  options.level = qr::Level::Q;
  options.mask = qr::Mask::Automatic;
  const qr::EncodeResult result = qr::Symbol::FromText(text, options);
  if (!result) {
    std::fprintf(stderr, "qr_svg: %s\n", result.Error().message.c_str());
    return 1;
  }

  // The quiet zone readers need: four modules on every side.
  const qr::SymbolView view = result.Value().View(4);
  const auto svg = static_cast<std::int16_t>(qr::VectorFormat::Svg);
  if (!qr::SaveToFile(view, argv[1], svg, 400, 400)) {
    std::fprintf(stderr, "qr_svg: cannot write %s\n", argv[1]);
    return 3;
  }
  std::printf("%s\n", text.c_str());
}
