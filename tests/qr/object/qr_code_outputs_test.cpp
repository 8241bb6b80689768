/*
 * Tests the picture outputs of a generated code. EncodeToImageBytes stretches, composes, speckles
 * and adds logos, and writes one of five formats picked by index: 0 BMP, 1 JPEG, 2 GIF, 3 TIFF, 4
 * PNG. SaveImageToFile writes those formats to disk, and CopyToClipboard puts a bitmap on the
 * clipboard. Every output first needs a successful Generate; without one it returns empty bytes or
 * false. Results are decoded with BmpPixels and checked pixel by pixel against the encoder's
 * modules. A GDI object count, taken after a warm-up pass, catches handles that are left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qr/object/qr_code.h"
#include "tests/qr/object/test_images.h"
#include "tests/support/clipboard_holder.h"

namespace varnelo::qr {
namespace {

using testing::BmpPixels;
using testing::GdiObjectCount;
using testing::Le32;
using testing::MakeBmp;
using testing::ReadBitmap;

// Shared payload and settings. Version 8 makes a 49-module symbol, and with the default one-module
// margins the code image is 51 pixels square, the size every stretch below starts from.
const TextBytes kAddress = "https://campaign.example.com/p/c/17yq18lq3slc?source=CHUNCHENG_WANBAO";
const GenerateOptions kApplication{.version = 8, .level = 1};
// A flat fill unlike black, white or any light colour used here, so a pixel that shows the
// background can be told apart by exact value.
constexpr RgbColor kBackground = 0xCC6633;

// Checks the length first, so an empty output fails the check instead of being read past its end.
bool StartsWith(const ByteBuffer& bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Where the stretch puts each source pixel: the first target pixel of every
// source column (or row), learnt from a picture whose neighbours all differ.
std::vector<int> StretchBoundaries(int from, int to) {
  // Every source pixel differs from its left and right neighbours, so along row 0 of the stretched
  // result the colour changes exactly where a new source column begins.
  const ByteBuffer stripes = ScaleImageBytes(
      MakeBmp(from, from,
              [](int x, int y) { return (x + y) % 2 ? RgbColor{0} : RgbColor{0xFFFFFF}; }),
      to, to);
  const BmpPixels image(stripes);
  std::vector<int> starts;
  // Only row 0 is read; callers use the same boundaries for rows, because source and target are
  // both square.
  for (int x = 0; x < to; ++x)
    if (x == 0 || image.At(x, 0) != image.At(x - 1, 0)) starts.push_back(x);
  // End sentinel, so starts[i + 1] - starts[i] is the width of every column, the last one
  // included. For 51 to 288 that gives 52 entries.
  starts.push_back(to);
  return starts;
}

// Format 0 with a size stretches the 51-pixel code to 288 pixels and checks the BMP header fields
// and every pixel.
TEST(EncodeToImageBytes, ApplicationImageIs288PixelsModuleByModule) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  const ByteBuffer bytes = code.EncodeToImageBytes({.size = 288}, 0);
  // Makes the Le32 reads below stay inside the buffer.
  ASSERT_GE(bytes.size(), 58u);
  // Offset 14 is the info header size: 44 bytes, not the common 40. The pixel data offset at 10 is
  // then 14 + 44 = 58, and 18 and 22 hold width and height.
  EXPECT_EQ(Le32(bytes, 14), 44u);
  EXPECT_EQ(Le32(bytes, 10), 58u);
  EXPECT_EQ(Le32(bytes, 18), 288u);
  EXPECT_EQ(Le32(bytes, 22), 288u);
  const BmpPixels image(bytes);
  ASSERT_TRUE(image.valid());

  const std::vector<int> starts = StretchBoundaries(51, 288);
  ASSERT_EQ(starts.size(), 52u);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const int width = starts[i + 1] - starts[i];
    // 288 / 51 is about 5.65, so each module should take 5 or 6 pixels and never anything else.
    EXPECT_TRUE(width == 5 || width == 6) << "module " << i << " is " << width << " wide";
  }
  int wrong = 0;
  for (int row = 0; row < 51; ++row)
    for (int column = 0; column < 51; ++column) {
      // ModuleAt counts from 1 over the whole image, margins included, so image row 0 is module
      // row 1. With default colours, dark is 0 and light is white.
      const RgbColor expected = code.Encoder().ModuleAt(row + 1, column + 1) ? 0 : 0xFFFFFF;
      for (int y = starts[row]; y < starts[row + 1]; ++y)
        for (int x = starts[column]; x < starts[column + 1]; ++x)
          wrong += image.At(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(EncodeToImageBytes, WithoutAPositiveSizeReturnsTheCodeImage) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  // No size, size 0 and a negative size all return exactly the unstretched code BMP, byte for
  // byte.
  EXPECT_EQ(code.EncodeToImageBytes(), code.GetImageBytes());
  EXPECT_EQ(code.EncodeToImageBytes({.size = 0}), code.GetImageBytes());
  EXPECT_EQ(code.EncodeToImageBytes({.size = -5}, 0), code.GetImageBytes());
}

TEST(EncodeToImageBytes, WritesTheFiveFormatsAndRefusesOthers) {
  QrCode code;
  // Even a valid format index gives nothing before any Generate.
  EXPECT_TRUE(code.EncodeToImageBytes({}, 4).empty());  // no code yet
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  EXPECT_TRUE(StartsWith(code.EncodeToImageBytes({.size = 100}, 0), {'B', 'M'}));
  EXPECT_TRUE(StartsWith(code.EncodeToImageBytes({.size = 100}, 1), {0xFF, 0xD8, 0xFF}));
  EXPECT_TRUE(StartsWith(code.EncodeToImageBytes({.size = 100}, 2), {'G', 'I', 'F', '8'}));
  const ByteBuffer tiff = code.EncodeToImageBytes({.size = 100}, 3);
  // TIFF may be written in either byte order, so both headers are accepted.
  EXPECT_TRUE(StartsWith(tiff, {'I', 'I', 0x2A, 0}) || StartsWith(tiff, {'M', 'M', 0, 0x2A}));
  const ByteBuffer png = code.EncodeToImageBytes({.size = 100}, 4);
  EXPECT_TRUE(StartsWith(png, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  // The PNG holds the same picture as the BMP.
  const BmpPixels fromPng(ConvertImageBytes(png, 1));
  const BmpPixels fromBmp(code.EncodeToImageBytes({.size = 100}, 0));
  ASSERT_TRUE(fromPng.valid());
  int wrong = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) wrong += fromPng.At(x, y) != fromBmp.At(x, y);
  EXPECT_EQ(wrong, 0);

  // Any index outside 0 to 4, whether just past the end, negative or large, is refused with empty
  // bytes.
  for (int format : {5, -1, 100})
    EXPECT_TRUE(code.EncodeToImageBytes({.size = 100}, format).empty()) << format;
}

TEST(EncodeToImageBytes, SetsTheCodeOntoABackground) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  // The output takes the background's size, 400 x 300. The 200-pixel code lands with its top-left
  // pixel at (99, 49).
  const BmpPixels image(code.EncodeToImageBytes({.size = 200, .background = background}));
  ASSERT_TRUE(image.valid());
  EXPECT_EQ(image.width(), 400);
  EXPECT_EQ(image.height(), 300);
  EXPECT_EQ(image.At(99, 49), 0xFFFFFFu);  // the code's light corner
  EXPECT_EQ(image.At(98, 49), kBackground);
  EXPECT_EQ(image.At(99, 48), kBackground);
  // A dark finder module shows the background through.
  EXPECT_EQ(image.At(99 + 6, 49 + 6), kBackground);

  // Stretched background, shifted code.
  const BmpPixels shifted(code.EncodeToImageBytes({.size = 200,
                                                   .background = background,
                                                   .backgroundWidth = 600,
                                                   .backgroundHeight = 500,
                                                   .offsetX = 10,
                                                   .offsetY = -20}));
  // The background is stretched to 600 x 500, and the code corner moves by the offsets. (600 -
  // 200) / 2 - 1 + 10 = 209 and (500 - 200) / 2 - 1 - 20 = 129.
  EXPECT_EQ(shifted.width(), 600);
  EXPECT_EQ(shifted.height(), 500);
  EXPECT_EQ(shifted.At(209, 129), 0xFFFFFFu);
  EXPECT_EQ(shifted.At(208, 129), kBackground);

  // A PNG background decodes too.
  const BmpPixels fromPng(
      code.EncodeToImageBytes({.size = 200, .background = ConvertImageBytes(background, 5)}));
  EXPECT_EQ(fromPng.width(), 400);
  EXPECT_EQ(fromPng.At(98, 49), kBackground);
}

TEST(EncodeToImageBytes, LeavesOutABackgroundThatDoesNotDecode) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  const ByteBuffer withoutBackground = code.EncodeToImageBytes({.size = 200});
  // One buffer is all 0x42 and the other a real PNG cut to 30 bytes. Neither decodes.
  const ByteBuffer garbage(500, 0x42);
  ByteBuffer cutPng = ConvertImageBytes(MakeBmp(40, 40, [](int, int) { return kBackground; }), 5);
  cutPng.resize(30);
  // With an undecodable background the result equals the plain 200-pixel code. The offset and
  // speckle settings then change nothing either.
  for (const ByteBuffer& bad : {garbage, cutPng})
    EXPECT_EQ(
        code.EncodeToImageBytes({.size = 200, .background = bad, .offsetX = 30, .speckle = true}),
        withoutBackground);
}

TEST(EncodeToImageBytes, SpecklesAroundTheCodeOnly) {
  QrCode code;
  // A light colour unlike white and the background, so speckle cells can be counted by exact
  // colour.
  ASSERT_TRUE(code.Generate(kAddress, {.version = 8, .level = 1, .lightColour = 0xF0FFF0}));
  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  const BmpPixels plain(code.EncodeToImageBytes({.size = 200, .background = background}));
  const BmpPixels speckled(
      code.EncodeToImageBytes({.size = 200, .background = background, .speckle = true}));
  ASSERT_TRUE(speckled.valid());
  int lightOutside = 0, changedInside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      // The symbol without its one-module margin: 51 modules stretched to 200
      // pixels put the first symbol module at pixel 4 and the margin after
      // the last one at pixel 196.
      const bool symbol = x >= 99 + 4 && x < 99 + 196 && y >= 49 + 4 && y < 49 + 196;
      // Speckling must leave every symbol module exactly as the plain composition draws it.
      if (symbol) changedInside += plain.At(x, y) != speckled.At(x, y);
      // Everything past the 200-pixel code square. The margin ring between the code edge and pixel
      // 4 is checked neither way.
      const bool outside = x < 99 || x >= 299 || y < 49 || y >= 249;
      if (outside) lightOutside += speckled.At(x, y) == 0xF0FFF0;
    }
  EXPECT_EQ(changedInside, 0);
  // About half of the cells get a 1 bit.
  EXPECT_GT(lightOutside, 400 * 300 / 5);
  EXPECT_LT(lightOutside, 400 * 300 * 4 / 5);
}

TEST(EncodeToImageBytes, ColoursIgnoreTheirTopByte) {
  // An RgbColor is 0x00BBGGRR; a top byte that sneaks in (a COLORREF's palette
  // flags) changes no pixel: the margins, the modules and the speckle cells
  // follow one rule.
  const ByteBuffer background = MakeBmp(120, 120, [](int, int) { return kBackground; });
  // Version 1 is 21 modules plus two margins, 23 pixels, so size 46 gives exactly 2 pixels per
  // module.
  const auto outputs = [&](RgbColor dark, RgbColor light) {
    QrCode code;
    EXPECT_TRUE(code.Generate("HELLO", {.version = 1, .darkColour = dark, .lightColour = light}));
    return std::vector<ByteBuffer>{
        code.GetImageBytes(),
        code.EncodeToImageBytes({.size = 46, .background = background, .speckle = true})};
  };
  // Each object draws its own noise: compare the colours an output uses,
  // not where they are.
  const auto colours = [](const ByteBuffer& bytes) {
    const BmpPixels image(bytes);
    std::vector<RgbColor> seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (std::find(seen.begin(), seen.end(), image.At(x, y)) == seen.end())
          seen.push_back(image.At(x, y));
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  const std::vector<ByteBuffer> plain = outputs(0x400000, 0x00FF00);
  for (const RgbColor top : {0x01000000u, 0x02000000u, 0xFF000000u}) {
    const std::vector<ByteBuffer> flagged = outputs(0x400000 | top, 0x00FF00 | top);
    // The plain code image must be byte-identical. The composition is compared only by the set of
    // colours it uses.
    EXPECT_EQ(flagged[0], plain[0]) << std::hex << top;
    EXPECT_EQ(colours(flagged[1]), colours(plain[1])) << std::hex << top;
  }
  // Speckle cells, the background under dark modules, light modules OR-ed
  // onto it.
  EXPECT_EQ(colours(plain[1]),
            (std::vector<RgbColor>{0x00FF00, kBackground, kBackground | 0x00FF00}));
}

TEST(EncodeToImageBytes, PastesTheLogoOfTheLastGenerateThatHadOne) {
  QrCode code;
  const ByteBuffer logo =
      ConvertImageBytes(MakeBmp(100, 100, [](int, int) { return RgbColor{0x0000FF}; }), 5);
  ASSERT_FALSE(logo.empty());
  ASSERT_TRUE(code.Generate(kAddress, {.version = 8, .level = 1, .logo = logo}));
  EXPECT_EQ(code.GetLogo(), logo);
  for (int size : {288, 200}) {
    const BmpPixels image(code.EncodeToImageBytes({.size = size}));
    // The logo keeps its own 100-pixel size whatever the code size, centred: (288 - 100) / 2 = 94
    // and (200 - 100) / 2 = 50. The checks at +99 and +100 bound it exactly.
    const int at = (size - 100) / 2;
    EXPECT_EQ(image.At(at, at), 0x0000FFu) << size;
    EXPECT_EQ(image.At(at + 99, at + 99), 0x0000FFu) << size;
    EXPECT_NE(image.At(at - 1, at - 1), 0x0000FFu) << size;
    EXPECT_NE(image.At(at + 100, at + 100), 0x0000FFu) << size;
  }
  // On a background the logo moves with the offsets.
  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  const BmpPixels onBackground(code.EncodeToImageBytes(
      {.size = 200, .background = background, .offsetX = 10, .offsetY = 5}));
  // On a background the logo is centred on the whole picture and then shifted: (400 - 100) / 2 +
  // 10 = 160 and (300 - 100) / 2 + 5 = 105.
  EXPECT_EQ(onBackground.At(160, 105), 0x0000FFu);
  EXPECT_NE(onBackground.At(159, 105), 0x0000FFu);

  // No logo given: the old one stays; a logo that does not decode too.
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  EXPECT_TRUE(code.GetLogo().empty());
  // GetLogo is now empty, yet the previous logo still draws at (288 - 100) / 2 = 94.
  EXPECT_EQ(BmpPixels(code.EncodeToImageBytes({.size = 288})).At(94, 94), 0x0000FFu);
  const ByteBuffer broken(64, 7);
  ASSERT_TRUE(code.Generate(kAddress, {.version = 8, .level = 1, .logo = broken}));
  // GetLogo reports the bytes just given, but the drawing keeps the last logo that decoded.
  EXPECT_EQ(code.GetLogo(), broken);
  EXPECT_EQ(BmpPixels(code.EncodeToImageBytes({.size = 288})).At(94, 94), 0x0000FFu);
}

class SaveImageToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per process, cleared before and after each test, so files left by an earlier run
    // never count in the entry count below.
    folder = std::filesystem::temp_directory_path() /
             ("qr_object_save_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Whole file as bytes; a file that cannot be opened gives an empty buffer.
  static ByteBuffer Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder;
};

// The format comes from the index, not from the file name.
TEST_F(SaveImageToFile, WritesThePlatformEncodersFiles) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  const std::filesystem::path path = folder / "code.img";
  ASSERT_TRUE(code.SaveImageToFile(path.string(), {}, 0));
  const ByteBuffer bmp = Read(path);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_TRUE(StartsWith(bmp, {'B', 'M'}));
  // A 40-byte info header at offset 14 shows the file went through the platform encoder. It is not
  // the 44-byte header EncodeToImageBytes returns.
  EXPECT_EQ(Le32(bmp, 14), 40u);  // re-encoded, not our 44-byte header
  EXPECT_EQ(Le32(bmp, 18), 51u);

  // Writing to a path that already exists replaces the file.
  ASSERT_TRUE(code.SaveImageToFile(path.string(), {.size = 288}, 4));  // replaces
  const ByteBuffer png = Read(path);
  EXPECT_TRUE(StartsWith(png, {0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(BmpPixels(ConvertImageBytes(png, 1)).width(), 288);
  for (int format : {1, 2, 3}) {
    ASSERT_TRUE(code.SaveImageToFile(path.string(), {.size = 64}, format)) << format;
    EXPECT_FALSE(Read(path).empty());
  }
}

TEST_F(SaveImageToFile, NeverDestroysAnExistingFile) {
  // The file holds only the word "precious". Every failing call below must leave it exactly as it
  // is.
  const std::filesystem::path path = folder / "precious.png";
  { std::ofstream(path, std::ios::binary) << "precious"; }
  const ByteBuffer precious = Read(path);

  QrCode empty;
  EXPECT_FALSE(empty.SaveImageToFile(path.string(), {}, 4));  // no code
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  for (int format : {5, -1, 99}) {
    EXPECT_FALSE(code.SaveImageToFile(path.string(), {}, format)) << format;
    EXPECT_FALSE(code.SaveImageToFile(path.string(), {.size = 288}, format)) << format;
  }
  // An explicit size of 0 is refused here, while default options save the unstretched code.
  EXPECT_FALSE(code.SaveImageToFile(path.string(), {.size = 0}, 4));  // nothing to stretch to
  // Fails when the parent folder does not exist, when the path names a folder, and when the path
  // is empty.
  EXPECT_FALSE(code.SaveImageToFile((folder / "missing" / "x.png").string(), {}, 4));
  EXPECT_FALSE(code.SaveImageToFile(folder.string(), {}, 4));  // a folder in the way
  EXPECT_FALSE(code.SaveImageToFile("", {}, 4));

  EXPECT_EQ(Read(path), precious);
  // And no temporary file is left behind.
  int entries = 0;
  // Exactly one entry, the precious file, shows that failed writes left no temporary file.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
}

// The CF_BITMAP on the clipboard, read as pixels.
testing::BitmapPixels ClipboardBitmap() {
  // Opens the clipboard with no owner window. If it cannot be opened, the result is empty and
  // holds no pixels.
  win::ClipboardSession clipboard(nullptr);
  if (!clipboard.open()) return {};
  return ReadBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
}

TEST(CopyToClipboard, WaitsForAClipboardAnotherProgramHoldsForAMoment) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  {
    // Another holder keeps the clipboard open for 100 ms. CopyToClipboard is expected to still
    // succeed within that time.
    const varnelo::testing::ClipboardHolder holder(std::chrono::milliseconds(100));
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(code.CopyToClipboard());
  }
  // The holder has let go at the end of the scope, so the clipboard now shows what was copied.
  EXPECT_EQ(ClipboardBitmap().pixels, ReadBitmap(code.GetCodeBitmap()).pixels);
  // Held far longer than anyone waits: a clean failure, the code kept.
  {
    const varnelo::testing::ClipboardHolder holder(std::chrono::milliseconds(2000));
    ASSERT_TRUE(holder.held());
    // At 2000 ms the copy must fail, and the object must still keep its code bitmap.
    EXPECT_FALSE(code.CopyToClipboard());
  }
  EXPECT_NE(code.GetCodeBitmap(), nullptr);
}

TEST(CopyToClipboard, PutsACopyOfTheCodeOrTheComposition) {
  QrCode code;
  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  ASSERT_TRUE(code.CopyToClipboard());
  {
    win::ClipboardSession clipboard(nullptr);
    ASSERT_TRUE(clipboard.open());
    const HANDLE onClipboard = GetClipboardData(CF_BITMAP);
    ASSERT_NE(onClipboard, nullptr);
    // The clipboard gets its own bitmap handle, not the one the object keeps.
    EXPECT_NE(onClipboard, code.GetCodeBitmap());
  }
  const auto kept = ReadBitmap(code.GetCodeBitmap());
  const auto copied = ClipboardBitmap();
  ASSERT_EQ(copied.width, 51);
  ASSERT_EQ(copied.height, 51);
  EXPECT_EQ(copied.pixels, kept.pixels);

  // A later Generate leaves the clipboard alone.
  ASSERT_TRUE(code.Generate("SOMETHING ELSE", {.version = 3}));
  // Generate replaces the object's code but leaves the clipboard contents as they were.
  EXPECT_EQ(ClipboardBitmap().pixels, kept.pixels);

  ASSERT_TRUE(code.Generate(kAddress, kApplication));
  ASSERT_TRUE(code.CopyToClipboard({.size = 288}));
  const auto stretched = ClipboardBitmap();
  // A sized copy must match what EncodeToImageBytes draws at the same size, pixel for pixel.
  const BmpPixels expected(code.EncodeToImageBytes({.size = 288}));
  ASSERT_EQ(stretched.width, 288);
  int wrong = 0;
  for (int y = 0; y < 288; ++y)
    for (int x = 0; x < 288; ++x) wrong += stretched.At(x, y) != expected.At(x, y);
  EXPECT_EQ(wrong, 0);

  const ByteBuffer background = MakeBmp(400, 300, [](int, int) { return kBackground; });
  ASSERT_TRUE(code.CopyToClipboard({.size = 200, .background = background}));
  const auto composed = ClipboardBitmap();
  // With a background, the copied bitmap takes the background's size.
  EXPECT_EQ(composed.width, 400);
  EXPECT_EQ(composed.height, 300);
  // An explicit size of 0 is refused here as well.
  EXPECT_FALSE(code.CopyToClipboard({.size = 0}));
}

TEST(ImageOutputs, LeaveNoGdiObjectsBehind) {
  QrCode code;
  ASSERT_TRUE(
      code.Generate(kAddress, {.version = 8, .level = 1, .logo = MakeBmp(30, 30, [](int, int) {
                                                           return RgbColor{0xFF};
                                                         })}));
  const ByteBuffer background = MakeBmp(300, 300, [](int, int) { return kBackground; });
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "qr_object_gdi.png";
  // Runs every output path, including failing ones: an undecodable 40-byte background, format 7,
  // and a save with format 9.
  auto outputs = [&] {
    for (int format = 0; format < 5; ++format) code.EncodeToImageBytes({.size = 288}, format);
    code.EncodeToImageBytes({.size = 200, .background = background, .offsetX = 3, .speckle = true},
                            4);
    code.EncodeToImageBytes({.size = 200, .background = ByteBuffer(40, 1)}, 0);
    code.EncodeToImageBytes({}, 7);
    code.SaveImageToFile(path.string(), {.size = 100}, 4);
    code.SaveImageToFile(path.string(), {}, 9);
    code.CopyToClipboard();
    code.CopyToClipboard({.size = 150, .background = background});
  };
  // Bitmaps handed to the clipboard are the clipboard's: empty it before
  // each count.
  auto emptyClipboard = [] {
    win::ClipboardSession clipboard(nullptr);
    return clipboard.open() && EmptyClipboard();
  };
  // Warm-up pass. The count is taken only afterwards, so objects the platform creates on first use
  // and then keeps are not counted as leaks.
  outputs();  // first use creates the platform's own lasting objects
  ASSERT_TRUE(emptyClipboard());
  const long before = GdiObjectCount();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 3; ++i) outputs();
  // Clipboard bitmaps are freed here, so only handles the outputs keep themselves can change the
  // count.
  ASSERT_TRUE(emptyClipboard());
  EXPECT_EQ(GdiObjectCount(), before);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace varnelo::qr
