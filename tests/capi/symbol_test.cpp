// The C++ front door (qr/api/symbol.h): symbols that decode to what was
// given, the failure kinds with their capacity, the automatic mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include <qrcodegen.hpp>

#include "qr/api/symbol.h"
#include "tests/support/zxing_decode.h"

namespace qr = varnelo::qr;

namespace {

varnelo::testing::Decoded Decode(const qr::Symbol& symbol) {
  qr::ModuleMatrix matrix;
  matrix.size = symbol.Size();
  matrix.stride = matrix.size + 3;
  matrix.cells.assign(static_cast<size_t>(matrix.stride) * matrix.stride, 0);
  for (int y = 0; y < matrix.size; ++y)
    for (int x = 0; x < matrix.size; ++x)
      matrix.cells[static_cast<size_t>(y) * matrix.stride + x] = symbol.Module(x, y) ? 1 : 0;
  return varnelo::testing::DecodeMatrix(matrix);
}

TEST(FrontDoor, TextDecodesBackWithTheDefaultsOfTheCommandLine) {
  const auto result = qr::Symbol::FromText("front door 0123");
  ASSERT_TRUE(result);
  const qr::Symbol& symbol = result.Value();
  EXPECT_EQ(symbol.ErrorLevel(), qr::Level::M);
  EXPECT_EQ(symbol.MaskPattern(), 0);
  EXPECT_EQ(symbol.Size(), 17 + 4 * symbol.Version());
  EXPECT_FALSE(symbol.Module(-1, 0));
  EXPECT_FALSE(symbol.Module(symbol.Size(), 0));
  const auto decoded = Decode(symbol);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.text, "front door 0123");
  EXPECT_EQ(decoded.level, "M");
  // The exports read the same modules.
  EXPECT_NE(symbol.ToSvg().find("<svg"), std::string::npos);
  const std::string blocks = symbol.ToHalfBlocks(0);
  EXPECT_EQ(static_cast<int>(std::count(blocks.begin(), blocks.end(), '\n')),
            (symbol.Size() + 1) / 2);
  EXPECT_EQ(blocks.substr(0, 3), "\xE2\x96\x88");  // the finder's corner, dark on both rows
}

TEST(FrontDoor, FailuresSayWhy) {
  qr::Options small;
  small.maxVersion = 1;
  const auto tooLong = qr::Symbol::FromText(std::string(15, 'a'), small);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.Error().kind, qr::ErrorKind::DataTooLong);
  EXPECT_EQ(tooLong.Error().capacity, 14);  // version 1 at M
  EXPECT_NE(tooLong.Error().message.find("14"), std::string::npos);
  EXPECT_TRUE(qr::Symbol::FromText(std::string(14, 'a'), small));

  const auto huge = qr::Symbol::FromBytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>("x"), static_cast<size_t>(1) << 40));  // never read
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.Error().kind, qr::ErrorKind::DataTooLong);

  qr::Options bad[6];
  bad[0].level = static_cast<qr::Level>(0);
  bad[1].level = static_cast<qr::Level>(5);
  bad[2].mask = static_cast<qr::Mask>(8);
  bad[3].mask = static_cast<qr::Mask>(-2);
  bad[4].minVersion = 0;
  bad[5].minVersion = 3, bad[5].maxVersion = 2;
  for (const qr::Options& options : bad) {
    const auto result = qr::Symbol::FromText("x", options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error().kind, qr::ErrorKind::BadOption);
    EXPECT_FALSE(result.Error().message.empty());
  }
}

TEST(FrontDoor, AutomaticMaskIsOneOfTheEightAndVariesWithTheData) {
  qr::Options automatic;
  automatic.mask = qr::Mask::Automatic;
  std::set<int> chosen;
  for (const char* text :
       {"A", "HELLO WORLD", "https://example.org/a/b?c=d", "0123456789012345",
        "lorem ipsum dolor sit amet", "Grüße", "MECARD:N:Doe,J;;", "WIFI:S:x;;"}) {
    const auto result = qr::Symbol::FromText(text, automatic);
    ASSERT_TRUE(result) << text;
    const qr::Symbol& symbol = result.Value();
    ASSERT_GE(symbol.MaskPattern(), 0);
    ASSERT_LE(symbol.MaskPattern(), 7);
    chosen.insert(symbol.MaskPattern());
    // Asking for the chosen pattern gives the same symbol.
    qr::Options fixed;
    fixed.mask = static_cast<qr::Mask>(symbol.MaskPattern());
    EXPECT_EQ(qr::Symbol::FromText(text, fixed).Value().ToHalfBlocks(), symbol.ToHalfBlocks())
        << text;
    const auto decoded = Decode(symbol);
    ASSERT_TRUE(decoded.ok) << text;
    EXPECT_EQ(decoded.text, text);
  }
  EXPECT_GE(chosen.size(), 2u) << "the automatic choice always picked the same pattern";
}

// An independent implementation of the same penalty rules chooses the same
// pattern for the same data bits (byte mode, same version and level).
TEST(FrontDoor, AutomaticMaskAgreesWithAPeerEncoder) {
  using qrcodegen::QrCode;
  qr::Options automatic;
  automatic.mask = qr::Mask::Automatic;
  for (const qr::Level level : {qr::Level::L, qr::Level::M, qr::Level::Q, qr::Level::H}) {
    automatic.level = level;
    for (const std::string& text :
         std::vector<std::string>{"x", "lorem ipsum dolor sit amet", "hello world, this is text",
                                  "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz",
                                  "https://example.org/a/b?c=d", std::string(300, 'q') + "end"}) {
      const auto result = qr::Symbol::FromText(text, automatic);
      ASSERT_TRUE(result) << text;
      const qr::Symbol& mine = result.Value();
      static constexpr QrCode::Ecc kEcc[] = {QrCode::Ecc::LOW, QrCode::Ecc::MEDIUM,
                                             QrCode::Ecc::QUARTILE, QrCode::Ecc::HIGH};
      const QrCode peer = QrCode::encodeSegments(
          {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(text.begin(), text.end()))},
          kEcc[static_cast<int>(level) - 1], mine.Version(), mine.Version(), -1, false);
      EXPECT_EQ(mine.MaskPattern(), peer.getMask())
          << text << " at level " << static_cast<int>(level);
    }
  }
}

}  // namespace
