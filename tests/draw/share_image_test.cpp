// The operations that compose the application's share image: a bitmap, its
// graphics, a caption font and brush, images loaded from and saved to bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/bitmap.h"
#include "draw/brush.h"
#include "draw/font.h"
#include "draw/graphics.h"
#include "draw/string_format.h"
#include "tests/draw/draw_fixture.h"

namespace varnelo::draw {
namespace {

using testing::CountPixels;

// Opaque white in ARGB: alpha and all three channels at 255.
constexpr ArgbColor kWhite = 0xFFFFFFFF;
// The eight-byte PNG file signature that each encoded buffer must start with.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Decoding the saved PNG and finding all 288 x 312 = 89856 pixels opaque white shows Clear covered
// the whole canvas and the encoding kept alpha.
TEST(ShareImage, ClearedBitmapSavesAsWhiteOpaquePng) {
  Bitmap share;
  ASSERT_TRUE(share.CreateWithSize(288, 312));
  EXPECT_EQ(share.GetWidth(), 288);
  EXPECT_EQ(share.GetHeight(), 312);
  EXPECT_EQ(share.GetPixelFormat(), kPixelFormat32bppArgb);
  Graphics graphics;
  ASSERT_TRUE(graphics.FromImage(share));
  ASSERT_TRUE(graphics.SetTextRenderingHint(0));
  ASSERT_TRUE(graphics.Clear(kWhite));

  const ByteBuffer png = share.SaveToBytes(kImageFormatPng);
  ASSERT_GT(png.size(), sizeof kPngSignature);
  EXPECT_EQ(std::memcmp(png.data(), kPngSignature, sizeof kPngSignature), 0);
  EXPECT_EQ(LastStatus(), kStatusOk);

  Bitmap decoded;
  ASSERT_TRUE(decoded.CreateFromBytes(png));
  EXPECT_EQ(decoded.GetRawFormat(), kImageFormatPng);
  ASSERT_EQ(decoded.GetWidth(), 288);
  ASSERT_EQ(decoded.GetHeight(), 312);
  EXPECT_EQ(CountPixels(decoded, {0, 0, 288, 312}, [](ArgbColor c) { return c == kWhite; }),
            288 * 312);
}

// The loaded image remembers its raw format, PNG, and reuses it when no format is given.
TEST(ShareImage, SaveToBytesWithoutFormatUsesTheImagesOwnFormat) {
  Bitmap source;
  ASSERT_TRUE(source.CreateWithSize(8, 8));
  Image loaded;
  ASSERT_TRUE(loaded.LoadFromBytes(source.SaveToBytes(kImageFormatPng)));
  const ByteBuffer again = loaded.SaveToBytes();
  ASSERT_GT(again.size(), sizeof kPngSignature);
  EXPECT_EQ(std::memcmp(again.data(), kPngSignature, sizeof kPngSignature), 0);
}

// Format text is matched as written, so the PNG id in lower case finds no encoder: empty bytes and
// a failing status.
TEST(ShareImage, FormatIdsMatchExactlySoALowerCaseIdFindsNoEncoder) {
  Bitmap share;
  ASSERT_TRUE(share.CreateWithSize(16, 16));
  const ByteBuffer bytes = share.SaveToBytes("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}");
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(LastStatus(), kStatusOk);
}

// The 100 x 50 source has 50 x 25 quadrants; drawn into 200 x 100 the scale is 2, so each quadrant
// covers 100 x 50.
TEST(ShareImage, DrawImageRectStretchesTheWholeImage) {
  const ArgbColor quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
  Bitmap small;
  testing::MakeQuadrants(small, 100, 50, quadrants);
  Image picture;
  ASSERT_TRUE(picture.LoadFromBytes(small.SaveToBytes(kImageFormatPng)));

  Bitmap canvas;
  ASSERT_TRUE(canvas.CreateWithSize(300, 150));
  Graphics graphics;
  ASSERT_TRUE(graphics.FromImage(canvas));
  ASSERT_TRUE(graphics.Clear(kWhite));
  ASSERT_TRUE(graphics.DrawImageRect(picture, 0, 0, 200, 100));

  // Each quadrant now covers 100 x 50 pixels; sample well inside each one and
  // just outside the destination.
  struct Sample {
    int x, y;
    ArgbColor colour;
  };
  // (190, 95) lies near the destination's bottom-right corner and must still be black; (205, 50)
  // and (100, 105) lie right of and below it and stay white.
  const Sample samples[] = {{50, 25, quadrants[0]},  {150, 25, quadrants[1]},
                            {50, 75, quadrants[2]},  {150, 75, quadrants[3]},
                            {190, 95, quadrants[3]}, {205, 50, kWhite},
                            {100, 105, kWhite}};
  for (const Sample& s : samples) {
    EXPECT_EQ(canvas.GetPixel(s.x, s.y), s.colour) << "at " << s.x << "," << s.y;
  }
}

TEST(ShareImage, CaptionInSongTiDrawsRedPixelsInTheTopBand) {
  Bitmap share;
  ASSERT_TRUE(share.CreateWithSize(288, 312));
  Graphics graphics;
  ASSERT_TRUE(graphics.FromImage(share));
  ASSERT_TRUE(graphics.Clear(kWhite));
  Font font;
  ASSERT_TRUE(font.CreateFromName(testing::kSongTi, 12, 1));
  EXPECT_EQ(font.GetStyle(), 1);
  Brush brush;
  // Alpha F4 blended on white leaves green and blue near 255 x 11 / 255 = 11, well under the 150
  // limit of the reddish test.
  ASSERT_TRUE(brush.CreateSolid(0xF4FF0000));
  const StringFormat defaultLayout;                                      // never created: no format
  const TextBytes caption = "\xC9\xA8\xC2\xEB\xC1\xEC\xBA\xEC\xB0\xFC";  // a GBK caption
  ASSERT_TRUE(graphics.DrawString(caption, font, brush, {6, 6, 288, 24}, defaultLayout));

  const auto reddish = [](ArgbColor c) {
    return testing::Red(c) > 200 && testing::Green(c) < 150 && testing::Blue(c) < 150;
  };
  // The layout box spans rows 6 to 30, so at least 40 reddish pixels must fall in rows 0 to 29 and
  // none may be non-white from row 40 to the bottom.
  EXPECT_GT(CountPixels(share, {0, 0, 288, 30}, reddish), 40);
  EXPECT_EQ(CountPixels(share, {0, 40, 288, 272}, [](ArgbColor c) { return c != kWhite; }), 0);
}

TEST(ShareImage, MissingFontFamilyFailsAndLeavesTheFontEmpty) {
  Font font;
  // An unknown family fails the create, sets a failing status and leaves no handle.
  EXPECT_FALSE(font.CreateFromName("No Such Family 7f3a", 12));
  EXPECT_NE(LastStatus(), kStatusOk);
  EXPECT_EQ(font.GetNativeHandle(), nullptr);
}

TEST(ShareImage, BytesThatAreNoImageFailToLoad) {
  const ByteBuffer text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  // Both a text buffer and an empty one fail to load; with no handle, Dispose returns false and
  // leaves the status 42 alone.
  for (const ByteBuffer& bytes : {text, ByteBuffer{}}) {
    Image image;
    SetLastStatus(kStatusOk);
    EXPECT_FALSE(image.LoadFromBytes(bytes));
    EXPECT_NE(LastStatus(), kStatusOk);
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
    SetLastStatus(42);
    EXPECT_FALSE(image.Dispose());
    EXPECT_EQ(LastStatus(), 42);
  }
}

// A failed load keeps the image held before, which still reports width 20 and still encodes as
// BMP.
TEST(ShareImage, FailedLoadKeepsTheImageHeldBefore) {
  Bitmap source;
  ASSERT_TRUE(source.CreateWithSize(20, 10));
  Image image;
  ASSERT_TRUE(image.LoadFromBytes(source.SaveToBytes(kImageFormatPng)));
  const auto* held = image.GetNativeHandle();
  EXPECT_FALSE(image.LoadFromBytes({1, 2, 3}));
  EXPECT_EQ(image.GetNativeHandle(), held);
  // The kept image still reads from its own source bytes.
  EXPECT_EQ(image.GetWidth(), 20);
  EXPECT_FALSE(image.SaveToBytes(kImageFormatBmp).empty());
}

}  // namespace
}  // namespace varnelo::draw
