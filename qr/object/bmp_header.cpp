/*
 * Parses the fixed 54-byte BMP prologue into a BmpHeader and rejects bytes that are too short or
 * lack "BM". It also rejects an information header under 40 bytes, a zero or unusable size, or a
 * pixel offset outside the bytes. ReadUint32 reads little-endian fields at indexes below 54, so
 * the size test at the top keeps every read in range. Uncompressed images must also hold all their
 * padded rows after the offset.
 */
#include "qr/object/bmp_header.h"

#include <climits>
#include <cstdlib>

namespace varnelo::qr {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// biCompression values of uncompressed pixel rows.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

std::uint32_t ReadUint32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Starts at the most significant byte and shifts each lower one in, so the bytes 0x36 0 0 0 give
  // 54.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
  return value;
}

std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(ReadUint32(bytes, offset));
}

}  // namespace

std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
  if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  if (ReadInt32(bytes, 14) < static_cast<std::int32_t>(kInfoHeaderSize)) return std::nullopt;
  BmpHeader header;
  const std::uint32_t offset = ReadUint32(bytes, 10);
  header.width = ReadInt32(bytes, 18);
  header.height = ReadInt32(bytes, 22);
  if (offset < kFileHeaderSize + kInfoHeaderSize || offset > bytes.size()) return std::nullopt;
  // INT_MIN is refused because std::abs of it, used for the row count here and by callers, has no
  // int result.
  if (header.width <= 0 || header.height == 0 || header.height == INT_MIN) return std::nullopt;
  // Uncompressed rows must all be there.
  const std::uint32_t compression = ReadUint32(bytes, 30);
  // Other compressions skip the row check, since their data size does not follow from width and
  // bits.
  if (compression == kBiRgb || compression == kBiBitfields) {
    const std::uint64_t bits = static_cast<std::uint16_t>(bytes[28] | bytes[29] << 8);
    // Rows pad to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(header.width) * bits + 31) / 32 * 4;
    const std::uint64_t rows =
        static_cast<std::uint64_t>(std::abs(static_cast<long long>(header.height)));
    // Divided, not multiplied: rows times stride may pass 2^64 and wrap.
    if (bits == 0 || rows > (bytes.size() - offset) / stride) return std::nullopt;
  }
  header.pixelOffset = static_cast<int>(offset);
  return header;
}

}  // namespace varnelo::qr
