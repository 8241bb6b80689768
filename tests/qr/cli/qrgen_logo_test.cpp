// --logo: the room a level affords, checked by damaging a symbol there and
// reading it back; qrgen's PNG with a logo read back by ZXing-cpp.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "qr/cli/logo_room.h"
#include "qr/encode/qr_encoder.h"
#include "tests/support/zxing_decode.h"

namespace varnelo::qr {
namespace {

namespace fs = std::filesystem;

// Every module under the room's square inverted, function patterns included
// (the worst a logo can do), and the symbol still reads: the square's
// codewords are those the block count says. Over every version and level.
TEST(LogoRoom, SymbolReadsWithEveryModuleUnderTheSquareInverted) {
  for (int level = 1; level <= 4; ++level) {
    for (int version = 1; version <= 40; ++version) {
      SCOPED_TRACE(::testing::Message() << "version " << version << " level " << level);
      // The room is a square of modules starting at start on both axes. Its side must be odd
      // because a symbol's size, 17 + 4 x version, is odd, and the square is centred, as checked
      // below.
      const cli::LogoRoom room = cli::LargestLogoRoom(version, level);
      ASSERT_EQ(room.side % 2, 1);
      QrEncoder encoder;
      // Adding the version makes the text differ for each version.
      const std::string text = std::to_string(1000000 + version);  // fits 1-H
      EncodeOptions options;
      options.data = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      options.dataLength = static_cast<int>(text.size());
      // The version and level are forced, so the symbol size follows the loop and not the data
      // length.
      options.version = version;
      options.level = level;
      ASSERT_TRUE(encoder.EncodeMatrix(options));
      ModuleMatrix damaged = encoder.Matrix();
      // Equal gaps on both sides mean the square sits in the centre of the symbol.
      ASSERT_EQ(room.start * 2 + room.side, damaged.size);
      for (int y = room.start; y < room.start + room.side; ++y) {
        for (int x = room.start; x < room.start + room.side; ++x) {
          std::uint8_t& cell = damaged.cells[static_cast<std::size_t>(y) * damaged.stride + x];
          // Flipping each cell, rather than painting one colour, turns every module under the
          // square into an error, whatever its value.
          cell = cell ? 0 : 1;
        }
      }
      // The damaged matrix must both decode and give back the exact text, so error correction has
      // to undo the whole square.
      const testing::Decoded decoded = testing::DecodeMatrix(damaged);
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(decoded.text, text);
    }
  }
  // The room grows with the level: H affords more than L.
  EXPECT_GT(cli::LargestLogoRoom(10, 4).side, cli::LargestLogoRoom(10, 1).side);
}

// Wraps the text in single quotes for the shell and turns each inner quote into '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s', so spaces and quotes stay inside
// one argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class QrgenLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and different tests from sharing a
    // folder. The removal first clears anything left from an earlier run.
    dir_ = fs::path(::testing::TempDir()) /
           ("qrgen_logo_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::vector<std::string>& arguments, std::string* err = nullptr) const {
    std::string command = Quote(QRGEN_PATH);
    for (const std::string& a : arguments) command += " " + Quote(a);
    // Standard input comes from /dev/null, so the program cannot wait on the terminal. Standard
    // error goes to a file that is read back for err.
    command += " </dev/null 2>" + Quote((dir_ / "stderr.txt").string());
    const int raw = std::system(command.c_str());
    if (err) {
      std::ifstream in(dir_ / "stderr.txt");
      *err = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A program that did not exit normally, for example one killed by a signal, reports -1, which
    // no expected exit code matches.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // A PNG of one colour.
  fs::path Logo(const std::string& name, int width, int height, std::uint32_t rgba) const {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
      // Each pixel is written as red, green, blue and alpha from the high byte down: 0xCC2200FF
      // gives CC 22 00 FF.
      for (int shift : {24, 16, 8, 0}) pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const fs::path path = dir_ / name;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
    return path;
  }

  fs::path dir_;
};

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

std::optional<Pixels> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Reading as RGB over a white background blends any transparency onto white, so the decoder and
  // BoxOf see opaque pixels.
  image.format = PNG_FORMAT_RGB;
  Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, pixels.rgb.data(), 0, nullptr)) return std::nullopt;
  return pixels;
}

std::string ReadWithZxing(const Pixels& pixels) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result result = ZXing::ReadBarcode(
      ZXing::ImageView(pixels.rgb.data(), pixels.width, pixels.height, ZXing::ImageFormat::RGB),
      hints);
  // A failed read returns a marker text, so a failing expectation prints it beside the wanted
  // text.
  if (!result.isValid()) return "(no code)";
  return std::string(result.bytes().begin(), result.bytes().end());
}

// The box around the pixels of one colour: left, top, right, bottom (exclusive).
std::vector<int> BoxOf(const Pixels& pixels, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The box starts inverted, with left at the width and right at 0. If no pixel matches, left
  // stays at or above right, which is why callers check left < right.
  std::vector<int> box = {pixels.width, pixels.height, 0, 0};
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint8_t* p = &pixels.rgb[3 * (static_cast<std::size_t>(y) * pixels.width + x)];
      if (p[0] != r || p[1] != g || p[2] != b) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
             std::max(box[3], y + 1)};
    }
  }
  return box;
}

// A logo larger than the code is scaled down into the room of the level,
// centred, and the code reads; a small logo keeps its size.
TEST_F(QrgenLogoTest, LogoIsScaledCentredAndTheCodeReads) {
  const fs::path big = Logo("big.png", 400, 300, 0xCC2200FF);
  const fs::path small = Logo("small.png", 6, 6, 0xCC2200FF);
  struct Row {
    std::string level, text, scale;
  };
  // The rows vary the level, the text length and the scale, so the logo is checked in rooms and
  // pixel sizes of different kinds.
  const std::string url50 = "https://example.com/campaign/spring-2026/page?id=1";
  const std::vector<Row> rows = {
      {"L", url50, "4"},
      {"H", url50, "4"},
      {"M", url50 + url50 + url50, "3"},
      {"Q", std::string(400, '7'), "5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level + " " + row.text);
    const fs::path out = dir_ / "code.png";
    std::string err;
    ASSERT_EQ(Run({"-l", row.level, "-s", row.scale, "--logo", big.string(), "-o", out.string(),
                   row.text},
                  &err),
              0)
        << err;
    const std::optional<Pixels> pixels = ReadPng(out);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(ReadWithZxing(*pixels), row.text);
    const std::vector<int> box = BoxOf(*pixels, 0xCC, 0x22, 0x00);
    ASSERT_LT(box[0], box[2]) << "the logo is drawn";
    // The gaps on the left and right may differ by one pixel, since an odd leftover cannot split
    // evenly.
    EXPECT_LE(std::abs(box[0] - (pixels->width - box[2])), 1) << "centred across";
    EXPECT_LE(std::abs(box[1] - (pixels->height - box[3])), 1) << "centred down";
    // The source logo is 400 x 300, so a scaled copy should keep a ratio near 4/3; the 0.1 allows
    // for rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(box[2] - box[0]) / (box[3] - box[1]), 4.0 / 3.0, 0.1)
        << "proportions kept";
  }
  const fs::path out = dir_ / "small-logo.png";
  ASSERT_EQ(Run({"-l", "H", "--logo", small.string(), "-o", out.string(), url50}), 0);
  const std::optional<Pixels> pixels = ReadPng(out);
  ASSERT_TRUE(pixels);
  const std::vector<int> box = BoxOf(*pixels, 0xCC, 0x22, 0x00);
  // A logo that already fits keeps its 6 x 6 pixels unscaled.
  EXPECT_EQ(box[2] - box[0], 6);
  EXPECT_EQ(box[3] - box[1], 6);
  EXPECT_EQ(ReadWithZxing(*pixels), url50);
}

// No room for even a small logo, or a logo that is no PNG: no file, a
// reason, exit 1 and 3.
TEST_F(QrgenLogoTest, LogoThatCannotBeDrawnFailsWithAReason) {
  const fs::path logo = Logo("logo.png", 40, 40, 0x000000FF);
  const fs::path out = dir_ / "code.png";
  std::string err;
  // At level L the 1-character text gives the smallest symbol, and the run must fail with exit
  // code 1, name the version and level, and write no file.
  EXPECT_EQ(Run({"-l", "L", "--logo", logo.string(), "-o", out.string(), "x"}, &err), 1);
  EXPECT_NE(err.find("no room for the logo: at version 1-L"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out));

  // The file starts with a GIF signature, so loading it as a PNG fails; exit code 3 tells this
  // case apart from the exit code 1 for no room.
  std::ofstream(dir_ / "not.png") << "GIF89a";
  EXPECT_EQ(Run({"-l", "H", "--logo", (dir_ / "not.png").string(), "-o", out.string(), "x"}, &err),
            3);
  EXPECT_NE(err.find("the logo is no PNG image"), std::string::npos) << err;
  // Here too, no output file may be left behind after the failure.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace varnelo::qr
