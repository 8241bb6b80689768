// A PNG writer for one-bit images made of rows that repeat, as a scaled-up
// symbol is: every module row is `scale` equal pixel rows. Portable; zlib
// supplies the CRC of the chunks, the deflate stream is written here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnelo::qr::cli {

struct PngColour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xFF;
};

struct RepeatedRowImage {
  int width = 0;  // pixels, 1..65536
  // Packed pixel rows, most significant bit first, (width + 7) / 8 bytes
  // each; the image is every row repeated `repeat` times, in order. The
  // bits past `width` in a row's last byte are written as 0.
  std::span<const std::uint8_t> rows;
  int repeat = 1;  // 1..65536
  // Grey, bit 1 white, when true; else a palette: index 0 colours[0], 1
  // colours[1], with a tRNS chunk when either alpha is below 0xFF.
  bool grey = true;
  PngColour colours[2];
  std::optional<int> dpi;  // 1..1,000,000 pixels per inch, a pHYs chunk
};

// The PNG file of `image` in `out` (replacing what it held). Equal images give
// equal bytes. False, with `out` empty, for an image out of the ranges above,
// one of more than 65536 pixel rows or rows that are no whole number of rows.
bool WriteRepeatedRowPng(const RepeatedRowImage& image, std::vector<std::uint8_t>& out);

}  // namespace varnelo::qr::cli
