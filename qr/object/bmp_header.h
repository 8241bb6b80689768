/// @file
/// The header of BMP bytes, read without the platform: every reader of image
/// bytes in the QR object takes the size and the pixel offset from here, so
/// short or malformed bytes are a failure and never read past the end.
/// Portable: no platform header here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace varnelo::qr {

/// What ReadBmpHeader takes from the header of BMP bytes.
struct BmpHeader {
  int width = 0;        ///< int32 at byte 18, 1..
  int height = 0;       ///< int32 at byte 22, non-zero (negative: top-down rows)
  int pixelOffset = 0;  ///< uint32 at byte 10, 54..bytes.size()
};

/// The header of a BMP file: "BM", a 14-byte file header and at least the
/// 40-byte information header, a non-zero width and height and a pixel offset
/// inside the bytes; for uncompressed pixels (BI_RGB, BI_BITFIELDS) every row
/// must be there as well. nullopt for anything else.
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes);

}  // namespace varnelo::qr
