#include "qr/object/composition_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

namespace varnelo::qr {
namespace {

TEST(NextNoiseBit, ReadsBitsLowFirstAndRestartsBeforeTheLastBit) {
  const std::vector<std::uint8_t> noise = {0xA5, 0x3C};
  // 0xA5 = 1010 0101, 0x3C = 0011 1100; bits 0..14, then from bit 0 again.
  const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0};
  std::size_t counter = 0;
  for (int bit : expected) EXPECT_EQ(NextNoiseBit(noise, counter), bit);

  std::size_t untouched = 0;
  EXPECT_EQ(NextNoiseBit({}, untouched), 0);
  EXPECT_EQ(untouched, 0u);
  std::size_t stale = 1000;  // a counter beyond the bytes starts again
  EXPECT_EQ(NextNoiseBit(noise, stale), 1);
  EXPECT_EQ(stale, 2u);
}

TEST(PlaceCodeOnBackground, CentresOnePixelUpAndLeft) {
  struct Case {
    int bw, bh, cw, ch, ox, oy, x, y;
  };
  const Case cases[] = {
      {400, 300, 200, 200, 0, 0, 99, 49},
      {400, 300, 200, 200, 10, -5, 109, 44},
      {401, 301, 200, 200, 0, 0, 99, 49},    // halves truncated
      {100, 100, 200, 200, 0, 0, -51, -51},  // larger than the background
  };
  for (const Case& c : cases) {
    const CodePlacement at = PlaceCodeOnBackground(c.bw, c.bh, c.cw, c.ch, c.ox, c.oy);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

// Offsets are the caller's: any int. A place beyond the int range is held at
// its end instead of overflowing.
TEST(PlaceCodeOnBackground, HoldsFarPlacesAtTheEndsOfTheIntRange) {
  struct Case {
    int bw, bh, cw, ch, ox, oy, x, y;
  };
  const Case cases[] = {
      {400, 300, 200, 200, INT_MAX, 0, INT_MAX, 49},
      {100, 100, 300, 300, INT_MIN, INT_MAX, INT_MIN, INT_MAX - 101},
      {65535, 1, 1, 65535, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
  };
  for (const Case& c : cases) {
    const CodePlacement at = PlaceCodeOnBackground(c.bw, c.bh, c.cw, c.ch, c.ox, c.oy);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

TEST(PlaceLogoOnImage, CentresAndHoldsFarPlacesInTheIntRange) {
  struct Case {
    int iw, ih, lw, lh, dx, dy, x, y;
  };
  const Case cases[] = {
      {288, 288, 100, 100, 0, 0, 94, 94},
      {288, 288, 101, 100, 5, -5, 98, 89},  // halves truncated
      {288, 288, 100, 100, INT_MAX, INT_MIN, INT_MAX, INT_MIN + 94},
      {10, 10, 400, 400, INT_MIN, 0, INT_MIN, -195},
  };
  for (const Case& c : cases) {
    const CodePlacement at = PlaceLogoOnImage(c.iw, c.ih, c.lw, c.lh, c.dx, c.dy);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

struct Cell {
  long long left, top, right, bottom;
};

constexpr Margins kOneModuleMargins{1, 1, 1, 1};

std::vector<Cell> Walk(int bw, int bh, CodePlacement at, int side, int unscaled,
                       const std::vector<std::uint8_t>& noise) {
  std::vector<Cell> cells;
  WalkSpeckleCells(bw, bh, at, side, side, unscaled, unscaled, kOneModuleMargins, noise,
                   [&](long long l, long long t, long long r, long long b) {
                     cells.push_back({l, t, r, b});
                   });
  return cells;
}

TEST(WalkSpeckleCells, CoversEverythingButTheCode) {
  const int bw = 400, bh = 300, side = 200, unscaled = 51;
  const CodePlacement at{99, 49};
  const double pitch = static_cast<double>(side) / unscaled;
  const std::vector<Cell> cells =
      Walk(bw, bh, at, side, unscaled, std::vector<std::uint8_t>(4000, 0xFF));
  ASSERT_FALSE(cells.empty());

  std::vector<int> covered(bw * bh, 0);
  for (const Cell& c : cells) {
    // No cell starts strictly inside the code.
    const bool inside = c.left > at.x && c.left < at.x + side - 1.5 * pitch && c.top > at.y &&
                        c.top < at.y + side - pitch;
    EXPECT_FALSE(inside) << c.left << "," << c.top;
    EXPECT_GE(c.right - c.left, 3);
    EXPECT_LE(c.right - c.left, 4);
    for (long long y = std::max(0LL, c.top); y < std::min<long long>(bh, c.bottom); ++y)
      for (long long x = std::max(0LL, c.left); x < std::min<long long>(bw, c.right); ++x)
        covered[y * bw + x] = 1;
  }
  // With every noise bit 1, all of the canvas outside the code is covered.
  int uncovered = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      const bool inCode = x >= at.x && x < at.x + side && y >= at.y && y < at.y + side;
      uncovered += !inCode && !covered[y * bw + x];
    }
  EXPECT_EQ(uncovered, 0);

  EXPECT_TRUE(Walk(bw, bh, at, side, unscaled, std::vector<std::uint8_t>(4000, 0)).empty());
  EXPECT_TRUE(Walk(bw, bh, at, side, unscaled, {}).empty());
}

// A code of 20,000,000 pixels stretched to 19,999,999 has a pitch a hair below
// one pixel, which truncating would never move past: the walk still ends, and
// with every bit 1 its cells cover the canvas away from the code.
TEST(WalkSpeckleCells, EndsWhenThePitchIsAHairBelowOnePixel) {
  const int bw = 8, bh = 4;
  const CodePlacement at{100, 100};
  std::vector<int> covered(bw * bh, 0);
  int calls = 0, empty = 0;
  WalkSpeckleCells(bw, bh, at, 19'999'999, 19'999'999, 20'000'000, 20'000'000, kOneModuleMargins,
                   std::vector<std::uint8_t>(16, 0xFF),
                   [&](long long l, long long t, long long r, long long b) {
                     // A walk that stands still paints the same cell forever.
                     if (++calls > 1000) throw std::runtime_error("the walk does not end");
                     empty += r <= l || b <= t;
                     for (long long y = std::max(0LL, t); y < std::min<long long>(bh, b); ++y)
                       for (long long x = std::max(0LL, l); x < std::min<long long>(bw, r); ++x)
                         covered[y * bw + x] = 1;
                   });
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(std::count(covered.begin(), covered.end(), 0), 0);
}

}  // namespace
}  // namespace varnelo::qr
