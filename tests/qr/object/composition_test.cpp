#include "qr/object/composition.h"

#include <gtest/gtest.h>

#include <vector>

#include "qr/object/gdiplus_flat.h"
#include "qr/object/image_conversion.h"
#include "tests/qr/object/test_images.h"

namespace varnelo::qr {
namespace {

using testing::BmpPixels;
using testing::MakeBmp;

constexpr Margins kOneModuleMargins{1, 1, 1, 1};

constexpr RgbColor kBackground = 0xCC6633;
constexpr RgbColor kSpeckle = 0x00FF00;

// A 200 x 200 code picture: white, with a black block at (4..11, 4..11).
ByteBuffer TestCode() {
  return MakeBmp(200, 200, [](int x, int y) {
    return x >= 4 && x < 12 && y >= 4 && y < 12 ? RgbColor{0} : RgbColor{0xFFFFFF};
  });
}

TEST(ComposeOnBackground, OrsTheCodeOntoTheBackgroundAtItsPlace) {
  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  const BmpPixels image(ComposeOnBackground(background, TestCode(), kSpeckle, 0, 0, false, {}, 51,
                                            51, kOneModuleMargins));
  ASSERT_TRUE(image.valid());
  ASSERT_EQ(image.width(), 400);
  ASSERT_EQ(image.height(), 300);
  EXPECT_EQ(image.At(99, 49), 0xFFFFFFu);  // the code's top-left corner
  EXPECT_EQ(image.At(98, 49), kBackground);
  EXPECT_EQ(image.At(99, 48), kBackground);
  EXPECT_EQ(image.At(298, 248), 0xFFFFFFu);  // its bottom-right corner
  EXPECT_EQ(image.At(299, 249), kBackground);
  EXPECT_EQ(image.At(99 + 4, 49 + 4), kBackground);  // dark modules show the background
  EXPECT_EQ(image.At(99 + 3, 49 + 3), 0xFFFFFFu);
  EXPECT_EQ(image.At(0, 0), kBackground);

  const BmpPixels shifted(ComposeOnBackground(background, TestCode(), kSpeckle, 10, -5, false, {},
                                              51, 51, kOneModuleMargins));
  EXPECT_EQ(shifted.At(109, 44), 0xFFFFFFu);
  EXPECT_EQ(shifted.At(108, 44), kBackground);
}

TEST(ComposeOnBackground, SpecklesOnlyOutsideTheCode) {
  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  const std::vector<std::uint8_t> ones(4000, 0xFF);
  const BmpPixels plain(ComposeOnBackground(background, TestCode(), kSpeckle, 0, 0, false, ones, 51,
                                            51, kOneModuleMargins));
  const BmpPixels speckled(ComposeOnBackground(background, TestCode(), kSpeckle, 0, 0, true, ones,
                                               51, 51, kOneModuleMargins));
  ASSERT_TRUE(plain.valid());
  ASSERT_TRUE(speckled.valid());
  EXPECT_EQ(speckled.At(0, 0), kSpeckle);
  EXPECT_EQ(speckled.At(399, 299), kSpeckle);
  // Inside the code, away from its first and last module rows and columns,
  // nothing changes.
  int changedInside = 0;
  for (int y = 49 + 8; y < 49 + 200 - 8; ++y)
    for (int x = 99 + 8; x < 99 + 200 - 8; ++x)
      changedInside += plain.At(x, y) != speckled.At(x, y);
  EXPECT_EQ(changedInside, 0);
}

// A code image of 51 x 51 modules stretched to 288 pixels (5.65 a module),
// every module of the symbol dark and the margin ring (margin modules) light,
// set at 60 places: the speckle never lightens a pixel of the symbol, edge
// modules included, and the margin ring still gets its cells.
TEST(ComposeOnBackground, SpeckleNeverLightensTheSymbol) {
  const std::vector<std::uint8_t> ones(20000, 0xFF);
  for (const int margin : {1, 0}) {
    const int unscaled = 49 + 2 * margin;
    const ByteBuffer code = ScaleImageBytes(
        MakeBmp(unscaled, unscaled,
                [&](int x, int y) {
                  const bool ring =
                      x < margin || y < margin || x >= unscaled - margin || y >= unscaled - margin;
                  return ring ? RgbColor{0xFFFFFF} : RgbColor{0};
                }),
        288, 288);
    ASSERT_FALSE(code.empty());
    const Margins margins{margin, margin, margin, margin};
    int lightenedPlacements = 0, ringCells = 0;
    const int bw = 400, bh = 340;
    const ByteBuffer background = MakeBmp(bw, bh, [](int, int) { return kBackground; });
    for (int placement = 0; placement < 60; ++placement) {
      // Each place puts the speckle grid at another phase against the code.
      const int dx = placement - 30, dy = placement * 7 % 23 - 11;
      const BmpPixels plain(ComposeOnBackground(background, code, kSpeckle, dx, dy, false, ones,
                                                unscaled, unscaled, margins));
      const BmpPixels speckled(ComposeOnBackground(background, code, kSpeckle, dx, dy, true, ones,
                                                   unscaled, unscaled, margins));
      ASSERT_TRUE(plain.valid() && speckled.valid());
      const CodePlacement at = PlaceCodeOnBackground(bw, bh, 288, 288, dx, dy);
      int lightened = 0;
      for (int y = at.y; y < at.y + 288; ++y)
        for (int x = at.x; x < at.x + 288; ++x) {
          // Dark modules show the background; none may turn light.
          if (plain.At(x, y) == kBackground) lightened += speckled.At(x, y) != kBackground;
          ringCells += plain.At(x, y) == 0xFFFFFFu && speckled.At(x, y) == kSpeckle;
        }
      lightenedPlacements += lightened > 0;
    }
    EXPECT_EQ(lightenedPlacements, 0) << "margin " << margin;
    if (margin > 0) EXPECT_GT(ringCells, 0);
  }
}

TEST(OverlayLogo, PastesTheLogoAtItsOwnSizeInTheMiddle) {
  gdiplus::Session library;
  const ByteBuffer image = MakeBmp(288, 288, [](int, int) { return RgbColor{0xFFFFFF}; });
  const ByteBuffer logo = MakeBmp(100, 100, [](int, int) { return RgbColor{0x0000FF}; });
  const BmpPixels centred(OverlayLogo(image, logo, 0, 0));
  ASSERT_TRUE(centred.valid());
  ASSERT_EQ(centred.width(), 288);
  EXPECT_EQ(centred.At(94, 94), 0x0000FFu);
  EXPECT_EQ(centred.At(193, 193), 0x0000FFu);
  EXPECT_EQ(centred.At(93, 94), 0xFFFFFFu);
  EXPECT_EQ(centred.At(194, 193), 0xFFFFFFu);

  const BmpPixels shifted(OverlayLogo(image, logo, 5, -3));
  EXPECT_EQ(shifted.At(99, 91), 0x0000FFu);
  EXPECT_EQ(shifted.At(98, 91), 0xFFFFFFu);
  EXPECT_EQ(shifted.At(99, 90), 0xFFFFFFu);
}

}  // namespace
}  // namespace varnelo::qr
