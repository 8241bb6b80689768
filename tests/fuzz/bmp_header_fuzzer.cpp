// The BMP header reader on any bytes. It reads nothing past the end, and it
// accepts exactly the headers whose fields make sense and whose pixel rows
// are all there: its verdict is checked against a reference written here with
// arithmetic that cannot overflow. Every row of an accepted header is then
// read, so AddressSanitizer sees a row that is not there.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "qr/object/bmp_header.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using varnelo::fuzzing::Fail;

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// What the reader must accept: "BM", an information header of 40 bytes or
// more, width 1.., height non-zero (and negatable), a pixel offset from 54 to
// the end, and for uncompressed pixels (0 BI_RGB, 3 BI_BITFIELDS) a non-zero
// bit count and every row within the bytes.
struct Expected {
  int width, height, pixelOffset;
};
std::optional<Expected> Reference(std::span<const std::uint8_t> b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const auto infoSize = static_cast<std::int32_t>(Le32(b, 14));
  const std::uint32_t offset = Le32(b, 10);
  const auto width = static_cast<std::int32_t>(Le32(b, 18));
  const auto height = static_cast<std::int32_t>(Le32(b, 22));
  const std::uint32_t compression = Le32(b, 30);
  const unsigned bits = b[28] | b[29] << 8;
  if (infoSize < 40 || offset < 54 || offset > b.size()) return std::nullopt;
  if (width <= 0 || height == 0 || height == INT_MIN) return std::nullopt;
  if (compression == 0 || compression == 3) {
    if (bits == 0) return std::nullopt;
    using Wide = unsigned __int128;
    const Wide stride = (static_cast<Wide>(width) * bits + 31) / 32 * 4;
    const Wide rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (offset + stride * rows > b.size()) return std::nullopt;
  }
  return Expected{width, height, static_cast<int>(offset)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnelo::qr;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<BmpHeader> header = ReadBmpHeader(bytes);
  const std::optional<Expected> expected = Reference(bytes);
  if (header.has_value() != expected.has_value()) {
    Fail(header ? "accepted a header that is broken or whose rows are missing"
                : "refused a sound header");
  }
  if (!header) return 0;
  if (header->width != expected->width || header->height != expected->height ||
      header->pixelOffset != expected->pixelOffset) {
    Fail("fields differ from the bytes");
  }

  const std::uint32_t compression = Le32(bytes, 30);
  if (compression != 0 && compression != 3) return 0;
  // Touch the first and last byte of every row the header promises.
  const unsigned bits = bytes[28] | bytes[29] << 8;
  const std::size_t stride = (static_cast<std::size_t>(header->width) * bits + 31) / 32 * 4;
  const std::size_t rows =
      header->height < 0 ? -static_cast<std::int64_t>(header->height) : header->height;
  unsigned sum = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t at = header->pixelOffset + row * stride;
    sum += bytes[at] + bytes[at + stride - 1];
  }
  // Keeps the reads.
  if (sum == 0xFFFFFFFFu) std::fputc(' ', stderr);
  return 0;
}
