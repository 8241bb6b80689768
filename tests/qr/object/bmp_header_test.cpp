#include "qr/object/bmp_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnelo::qr {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit bottom-up BMP file of width x height with a 40-byte header; the
// pixels are left zero.
Bytes MakeBmp(int width, int height) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
  Bytes file(54 + stride * height, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<std::uint32_t>(width));
  Put32(file, 22, static_cast<std::uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  return file;
}

TEST(ReadBmpHeader, AcceptsOnlyCompleteHeaders) {
  const Bytes good = MakeBmp(3, 2);
  const auto header = ReadBmpHeader(good);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 3);
  EXPECT_EQ(header->height, 2);
  EXPECT_EQ(header->pixelOffset, 54);

  struct Broken {
    const char* what;
    std::size_t length;   // bytes kept
    std::size_t at;       // byte changed (0 = none)
    std::uint32_t value;  // int32 written there
  };
  const Broken cases[] = {
      {"empty", 0, 0, 0},
      {"cut before the height", 25, 0, 0},
      {"cut inside the info header", 53, 0, 0},
      {"cut inside the last row", good.size() - 1, 0, 0},
      {"core header", good.size(), 14, 12},
      {"zero width", good.size(), 18, 0},
      {"negative width", good.size(), 18, 0xFFFFFFFF},
      {"zero height", good.size(), 22, 0},
      {"height -2^31", good.size(), 22, 0x80000000},
      {"pixel offset past the end", good.size(), 10, 1000},
      {"pixel offset inside the header", good.size(), 10, 20},
      {"rows past the end", good.size(), 22, 3},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(good.begin(), good.begin() + c.length);
    if (c.at) Put32(bytes, c.at, c.value);
    EXPECT_FALSE(ReadBmpHeader(bytes));
  }
  Bytes wrongMagic = good;
  wrongMagic[1] = 'A';
  EXPECT_FALSE(ReadBmpHeader(wrongMagic));
}

// 2^22 pixels of 32768 bits make rows of 2^34 bytes; 2^30 of them are 2^64
// bytes, which a 64-bit product wraps to 0. No pixel of them is there.
TEST(ReadBmpHeader, RefusesRowsWhoseSizeWrapsAround) {
  Bytes bytes = MakeBmp(1, 1);
  Put32(bytes, 18, 1u << 22);
  Put32(bytes, 22, 1u << 30);
  bytes[28] = 0x00;
  bytes[29] = 0x80;  // 32768 bits a pixel
  EXPECT_FALSE(ReadBmpHeader(bytes));
  Put32(bytes, 22, 0xC0000000);  // -2^30: top-down
  EXPECT_FALSE(ReadBmpHeader(bytes));
}

TEST(ReadBmpHeader, TakesCompressedPixelsWithoutCountingRows) {
  Bytes rle = MakeBmp(1, 1);
  Put32(rle, 18, 4000);
  Put32(rle, 22, 3000);
  Put32(rle, 30, 1);  // BI_RLE8: the length depends on the data
  const auto header = ReadBmpHeader(rle);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 4000);
  EXPECT_EQ(header->height, 3000);
}

}  // namespace
}  // namespace varnelo::qr
