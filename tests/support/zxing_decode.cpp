/*
 * Draws a module matrix as a black-on-white luminance image, with a 4-module quiet zone and 2
 * pixels per module, and decodes it as a QR code with ZXing. It first tries a pure-image read. If
 * that fails, it tries a slower general search. The result's validity, bytes, text and
 * error-correction level are copied out.
 */
#include "tests/support/zxing_decode.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace varnelo::testing {

Decoded DecodeMatrix(const qr::ModuleMatrix& matrix) {
  constexpr int kQuiet = 4, kScale = 2;
  // The quiet zone sits on both sides, so a 29-module matrix gives (29 + 8) * 2 = 74 pixels a
  // side.
  const int side = (matrix.size + 2 * kQuiet) * kScale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x) {
      if (!matrix.At(x, y)) continue;
      for (int dy = 0; dy < kScale; ++dy) {
        for (int dx = 0; dx < kScale; ++dx) {
          pixels[static_cast<std::size_t>((y + kQuiet) * kScale + dy) * side +
                 (x + kQuiet) * kScale + dx] = 0;
        }
      }
    }
  }
  const ZXing::ImageView view(pixels.data(), side, side, ZXing::ImageFormat::Lum);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  // A pure read expects an upright, unrotated code with nothing around it, which is what this
  // image is.
  hints.setIsPure(true);
  ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) {
    hints.setIsPure(false);
    hints.setTryHarder(true);
    result = ZXing::ReadBarcode(view, hints);
  }
  Decoded out;
  out.ok = result.isValid();
  out.bytes.assign(result.bytes().begin(), result.bytes().end());
  out.text = result.text();
  out.level = result.ecLevel();
  return out;
}

}  // namespace varnelo::testing
