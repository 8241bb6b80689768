// qr_svg OUTPUT.svg [TEXT]: encodes TEXT (by default the details of a Wi-Fi
// network, made by a payload builder), saves the symbol as an SVG drawing and
// prints the text. Exit status: 0 saved; 1 the text does not fit in a symbol;
// 2 usage; 3 the file could not be written.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "qr/encode/qr_encoder.h"
#include "qr/object/exports.h"
#include "qr/object/payload.h"

namespace qr = varnelo::qr;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qr_svg OUTPUT.svg [TEXT]\n");
    return 2;
  }
  const std::string text =
      argc == 3 ? argv[2] : qr::MakeWifi("Varnelo guests", false, "correct horse");

  qr::QrEncoder encoder;
  qr::EncodeOptions options;
  options.data = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  options.dataLength = static_cast<int>(text.size());
  options.allowKanji = false;  // the text is UTF-8, not Shift JIS
  // The quiet zone readers need: four modules on every side.
  options.marginLeft = options.marginTop = options.marginRight = options.marginBottom = 4;
  if (!encoder.EncodeMatrix(options)) {
    std::fprintf(stderr, "qr_svg: the text does not fit in a QR Code symbol\n");
    return 1;
  }

  const qr::SymbolView symbol = qr::MakeSymbolView(encoder);
  const auto svg = static_cast<std::int16_t>(qr::VectorFormat::Svg);
  if (!qr::SaveToFile(symbol, argv[1], svg, 400, 400)) {
    std::fprintf(stderr, "qr_svg: cannot write %s\n", argv[1]);
    return 3;
  }
  std::printf("%s\n", text.c_str());
}
