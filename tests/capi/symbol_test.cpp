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

// Copies the symbol into a ModuleMatrix whose rows are three cells wider than the symbol, so the
// decoder gets a matrix whose stride differs from its size. The extra cells stay 0. For example, a
// version 1 symbol of size 21 gets a stride of 24 and 576 cells.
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

// With no options given, the symbol comes out at level M with mask pattern 0. It must decode back
// to the same text, and both exports must be readable.
TEST(FrontDoor, TextDecodesBackWithTheDefaultsOfTheCommandLine) {
  const auto result = qr::Symbol::FromText("front door 0123");
  ASSERT_TRUE(result);
  const qr::Symbol& symbol = result.Value();
  EXPECT_EQ(symbol.ErrorLevel(), qr::Level::M);
  EXPECT_EQ(symbol.MaskPattern(), 0);
  // The side grows by 4 modules per version, starting from 21 at version 1.
  EXPECT_EQ(symbol.Size(), 17 + 4 * symbol.Version());
  // Coordinates outside 0..Size()-1 read as light rather than failing, on both the low side and
  // the high side.
  EXPECT_FALSE(symbol.Module(-1, 0));
  EXPECT_FALSE(symbol.Module(symbol.Size(), 0));
  const auto decoded = Decode(symbol);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.text, "front door 0123");
  EXPECT_EQ(decoded.level, "M");
  // The exports read the same modules.
  EXPECT_NE(symbol.ToSvg().find("<svg"), std::string::npos);
  const std::string blocks = symbol.ToHalfBlocks(0);
  // Each output line carries two module rows, so an odd size rounds up. For example, 21 rows give
  // 11 newlines, and the last line has the bottom row alone.
  EXPECT_EQ(static_cast<int>(std::count(blocks.begin(), blocks.end(), '\n')),
            (symbol.Size() + 1) / 2);
  EXPECT_EQ(blocks.substr(0, 3), "\xE2\x96\x88");  // the finder's corner, dark on both rows
}

// Each refusal carries an ErrorKind. Length failures also carry the capacity, and that number
// appears in the message text.
TEST(FrontDoor, FailuresSayWhy) {
  qr::Options small;
  small.maxVersion = 1;
  const auto tooLong = qr::Symbol::FromText(std::string(15, 'a'), small);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.Error().kind, qr::ErrorKind::DataTooLong);
  EXPECT_EQ(tooLong.Error().capacity, 14);  // version 1 at M
  EXPECT_NE(tooLong.Error().message.find("14"), std::string::npos);
  EXPECT_TRUE(qr::Symbol::FromText(std::string(14, 'a'), small));

  // The span claims 2^40 bytes over a one-byte literal, so this only passes if the claimed length
  // is rejected before any byte is touched.
  const auto huge = qr::Symbol::FromBytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>("x"), static_cast<size_t>(1) << 40));  // never read
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.Error().kind, qr::ErrorKind::DataTooLong);

  // Each of the six options is default except for one out-of-range field. Levels 0 and 5 sit just
  // outside the four levels, and there is a mask on each side. There is also a minimum version of
  // 0, and a minimum above the maximum.
  qr::Options bad[6];
  bad[0].level = static_cast<qr::Level>(0);
  bad[1].level = static_cast<qr::Level>(5);
  bad[2].mask = static_cast<qr::Mask>(8);
  bad[3].mask = static_cast<qr::Mask>(-2);
  bad[4].minVersion = 0;
  // The comma operator sets both fields in one statement, giving min 3 and max 2.
  bad[5].minVersion = 3, bad[5].maxVersion = 2;
  for (const qr::Options& options : bad) {
    const auto result = qr::Symbol::FromText("x", options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error().kind, qr::ErrorKind::BadOption);
    EXPECT_FALSE(result.Error().message.empty());
  }
}

// Across eight unlike texts, the automatic mask must stay within 0..7, must decode, and must pick
// at least two different patterns.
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
    // Asking for the chosen pattern as a fixed mask must rebuild the identical symbol. The
    // comparison uses the half-block text as a fingerprint of every module.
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
  // The same Options object is reused, and only its level changes between iterations.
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
      // The Level enum is indexed minus one, so L..H must map to 1..4 for this table to line up.
      static constexpr QrCode::Ecc kEcc[] = {QrCode::Ecc::LOW, QrCode::Ecc::MEDIUM,
                                             QrCode::Ecc::QUARTILE, QrCode::Ecc::HIGH};
      // The peer is pinned to the version this encoder chose, as both min and max. Its mask is -1
      // (its own automatic choice) and it has no level boost, so only the mask selection can
      // differ.
      const QrCode peer = QrCode::encodeSegments(
          {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(text.begin(), text.end()))},
          kEcc[static_cast<int>(level) - 1], mine.Version(), mine.Version(), -1, false);
      EXPECT_EQ(mine.MaskPattern(), peer.getMask())
          << text << " at level " << static_cast<int>(level);
    }
  }
}

// Caller-built segments give, bit for bit, the symbol a peer encoder makes of
// the same segments: the stream, the version chosen and the placement agree.
TEST(FrontDoorSegments, MatchAPeerEncoderOfTheSameSegments) {
  using qrcodegen::QrCode;
  using qrcodegen::QrSegment;
  // There is one text per mode. Each Case becomes three segments in a fixed order, and empty
  // strings still produce a segment.
  struct Case {
    std::string digits, alphanumeric, bytes;
  };
  const std::string longDigits(700, '7');
  // The cases include empty segments, single characters, bytes outside ASCII, and 700 digits that
  // force a larger version.
  for (const Case& c : std::vector<Case>{{"0123456789", "HELLO WORLD", "abc"},
                                         {"", "A", ""},
                                         {"1", "", "\x01\xFF"},
                                         {longDigits, "$%*+-./: X", std::string(200, 'b')}}) {
    for (const int mask : {0, 3, 7}) {
      const qr::Segment mine[] = {{qr::SegmentMode::Numeric, qr::AsBytes(c.digits)},
                                  {qr::SegmentMode::Alphanumeric, qr::AsBytes(c.alphanumeric)},
                                  {qr::SegmentMode::Byte, qr::AsBytes(c.bytes)}};
      qr::Options options;
      options.level = qr::Level::Q;
      options.mask = static_cast<qr::Mask>(mask);
      const auto result = qr::Symbol::FromSegments(mine, options);
      ASSERT_TRUE(result) << result.Error().message;
      const qr::Symbol& symbol = result.Value();
      // The peer may pick any version from 1 to 40 with the same fixed mask and no boost. That
      // makes the chosen version part of the comparison.
      const QrCode peer = QrCode::encodeSegments(
          {QrSegment::makeNumeric(c.digits.c_str()),
           QrSegment::makeAlphanumeric(c.alphanumeric.c_str()),
           QrSegment::makeBytes(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()))},
          QrCode::Ecc::QUARTILE, 1, 40, mask, false);
      ASSERT_EQ(symbol.Version(), peer.getVersion()) << c.digits.size();
      ASSERT_EQ(symbol.MaskPattern(), mask);
      // This counts the modules that disagree anywhere in the square, so a placement or stream
      // difference shows up as a nonzero total.
      int differing = 0;
      for (int y = 0; y < symbol.Size(); ++y)
        for (int x = 0; x < symbol.Size(); ++x)
          differing += symbol.Module(x, y) != peer.getModule(x, y);
      EXPECT_EQ(differing, 0) << "digits " << c.digits.size() << ", mask " << mask;
    }
  }
}

// This checks that a Kanji segment followed by digits round-trips, and that minVersion and
// boostLevel are honoured.
TEST(FrontDoorSegments, KanjiAndOptionsDecodeBack) {
  // "点茗" in Shift JIS, then digits; the reader gives the text back in UTF-8.
  const std::uint8_t kanji[] = {0x93, 0x5F, 0xE4, 0xAA};
  const std::string digits = "2026";
  const qr::Segment parts[] = {{qr::SegmentMode::Kanji, kanji},
                               {qr::SegmentMode::Numeric, qr::AsBytes(digits)}};
  qr::Options options;
  options.mask = qr::Mask::Automatic;
  options.minVersion = 5;
  options.boostLevel = true;
  const auto result = qr::Symbol::FromSegments(parts, options);
  ASSERT_TRUE(result) << result.Error().message;
  EXPECT_EQ(result.Value().Version(), 5);
  EXPECT_EQ(result.Value().ErrorLevel(), qr::Level::H);
  const auto decoded = Decode(result.Value());
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.text,
            "\xE7\x82\xB9\xE8\x8C\x97"
            "2026");
  EXPECT_EQ(decoded.level, "H");
  // The automatic mask is the one the encoder picks for the same segments.
  qr::Options fixed = options;
  fixed.mask = static_cast<qr::Mask>(result.Value().MaskPattern());
  EXPECT_EQ(qr::Symbol::FromSegments(parts, fixed).Value().ToHalfBlocks(),
            result.Value().ToHalfBlocks());
  // No segments: a symbol holding nothing.
  const auto empty = qr::Symbol::FromSegments({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.Value().Version(), 1);
}

// Invalid bytes are reported with the segment index and the offset of the first bad byte. Too much
// data is reported with the capacity.
TEST(FrontDoorSegments, BadSegmentsAndTooMuchDataSayWhy) {
  struct Case {
    qr::SegmentMode mode;
    std::vector<std::uint8_t> data;
    std::ptrdiff_t offset;  // of the bad byte
  };
  const std::vector<Case> bad = {
      {qr::SegmentMode::Numeric, {'1', '2', 'A', '4'}, 2},
      {qr::SegmentMode::Numeric, {' '}, 0},
      {qr::SegmentMode::Alphanumeric, {'A', 'b'}, 1},  // lower case is not in the set
      {qr::SegmentMode::Alphanumeric, {'A', '#'}, 1},
      {qr::SegmentMode::Kanji, {0x93, 0x5F, 0x80, 0x40}, 2},  // 0x80 starts no pair
      {qr::SegmentMode::Kanji, {0xA0, 0x40}, 0},              // between the two ranges
      {qr::SegmentMode::Kanji, {0xEB, 0xC0}, 0},              // past the last pair
      {qr::SegmentMode::Kanji, {0x93, 0x3F}, 0},              // second byte below 0x40
      {qr::SegmentMode::Kanji, {0x93, 0x5F, 0x93}, 2},        // a half pair
      {static_cast<qr::SegmentMode>(4), {}, 0},
  };
  const std::string fine = "123";
  for (const Case& c : bad) {
    // The bad segment always follows a valid numeric one. The error must name index 1, not 0, and
    // the message must say "segment 1".
    const qr::Segment parts[] = {{qr::SegmentMode::Numeric, qr::AsBytes(fine)}, {c.mode, c.data}};
    const auto result = qr::Symbol::FromSegments(parts);
    ASSERT_FALSE(result) << c.offset;
    EXPECT_EQ(result.Error().kind, qr::ErrorKind::BadSegment);
    EXPECT_EQ(result.Error().segment, 1);
    EXPECT_EQ(result.Error().offset, c.offset);
    EXPECT_NE(result.Error().message.find("segment 1"), std::string::npos)
        << result.Error().message;
    // The encoder refuses the same segment on its own and keeps its symbol.
    qr::QrEncoder encoder;
    ASSERT_TRUE(encoder.EncodeSegments(std::span(parts, 1), {}));
    const qr::ModuleMatrix before = encoder.Matrix();
    EXPECT_FALSE(encoder.EncodeSegments(parts, {}));
    EXPECT_EQ(encoder.Matrix().cells, before.cells);
  }

  // Too long: the capacity at the largest allowed version is reported.
  const std::string digits7089(7089, '9'), digits7090(7090, '9');
  qr::Options levelL;
  levelL.level = qr::Level::L;
  const qr::Segment most[] = {{qr::SegmentMode::Numeric, qr::AsBytes(digits7089)}};
  EXPECT_TRUE(qr::Symbol::FromSegments(most, levelL));
  const qr::Segment oneMore[] = {{qr::SegmentMode::Numeric, qr::AsBytes(digits7090)}};
  const auto tooLong = qr::Symbol::FromSegments(oneMore, levelL);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.Error().kind, qr::ErrorKind::DataTooLong);
  EXPECT_EQ(tooLong.Error().capacity, 2953);
  qr::Options small;
  small.maxVersion = 1;
  // One 17-digit segment fits version 1. Two such segments have the same total digits as one
  // 34-digit segment, but the second mode and length header pushes them over. The capacity is
  // still reported as 14.
  const std::string seventeen(17, '1');  // version 1 at M holds 34 digits in one segment
  const std::vector<qr::Segment> twoSegments(2, {qr::SegmentMode::Numeric, qr::AsBytes(seventeen)});
  EXPECT_TRUE(qr::Symbol::FromSegments(std::span(twoSegments).first(1), small));
  const auto headers = qr::Symbol::FromSegments(twoSegments, small);  // two headers do not fit
  ASSERT_FALSE(headers);
  EXPECT_EQ(headers.Error().capacity, 14);
  // Claimed lengths beyond any symbol are refused without reading the bytes.
  const qr::Segment huge[] = {
      {qr::SegmentMode::Numeric,
       std::span(reinterpret_cast<const std::uint8_t*>("1"), static_cast<size_t>(1) << 40)}};
  EXPECT_EQ(qr::Symbol::FromSegments(huge).Error().kind, qr::ErrorKind::DataTooLong);
  // Empty byte segments carry no data, but each still costs a header, so 1971 of them overflow
  // every version.
  const std::vector<qr::Segment> many(1971, qr::Segment{qr::SegmentMode::Byte, {}});
  EXPECT_EQ(qr::Symbol::FromSegments(many).Error().kind, qr::ErrorKind::DataTooLong);
  // Bad options come first.
  qr::Options badLevel;
  badLevel.level = static_cast<qr::Level>(9);
  EXPECT_EQ(qr::Symbol::FromSegments(most, badLevel).Error().kind, qr::ErrorKind::BadOption);
}

}  // namespace
