// The C interface as a host program meets it: symbols that decode to what
// was given, options that shape them, and every kind of bad input answered
// with its error code and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/zxing_decode.h"
#include "varnelo/qr.h"

namespace {

// The symbol read back through the C functions only, then decoded.
varnelo::testing::Decoded Decode(const varnelo_qr_symbol* symbol) {
  // Copies every module through varnelo_qr_symbol_module, so the decoder sees only what the C
  // interface reports.
  varnelo::qr::ModuleMatrix matrix;
  matrix.size = varnelo_qr_symbol_size(symbol);
  // Making the stride wider than the size checks that the decoder walks rows by stride rather than
  // assuming a packed square.
  matrix.stride = matrix.size + 3;
  matrix.cells.assign(static_cast<size_t>(matrix.stride) * matrix.stride, 0);
  for (int y = 0; y < matrix.size; ++y)
    for (int x = 0; x < matrix.size; ++x)
      matrix.cells[static_cast<size_t>(y) * matrix.stride + x] =
          static_cast<std::uint8_t>(varnelo_qr_symbol_module(symbol, x, y));
  return varnelo::testing::DecodeMatrix(matrix);
}

// Frees its symbol at scope exit. Freeing null is accepted, as ModulesOutsideTheSymbolAreLight
// shows.
struct Symbol {
  varnelo_qr_symbol* p = nullptr;
  ~Symbol() { varnelo_qr_symbol_free(p); }
};

TEST(CApi, EncodedTextAndBytesDecodeBack) {
  Symbol text;
  // With null options the symbol comes out at level M, and UTF-8 text survives the round trip.
  ASSERT_EQ(varnelo_qr_encode_text("Grüße aus Varnelo", nullptr, &text.p), VARNELO_QR_OK);
  ASSERT_NE(text.p, nullptr);
  const auto decoded = Decode(text.p);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), "Grüße aus Varnelo");
  EXPECT_EQ(decoded.level, "M");
  EXPECT_EQ(varnelo_qr_symbol_level(text.p), VARNELO_QR_LEVEL_M);
  EXPECT_EQ(varnelo_qr_symbol_mask(text.p), 0);
  // Version 1 is 21 modules a side and each version adds 4.
  EXPECT_EQ(varnelo_qr_symbol_size(text.p), 17 + 4 * varnelo_qr_symbol_version(text.p));

  // Zero bytes, including a trailing one, must survive byte mode, where a text call would stop at
  // the first NUL.
  const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0x80, 0x00};
  Symbol binary;
  ASSERT_EQ(varnelo_qr_encode_bytes(bytes, sizeof bytes, nullptr, &binary.p), VARNELO_QR_OK);
  const auto back = Decode(binary.p);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.bytes, std::vector<std::uint8_t>(bytes, bytes + sizeof bytes));

  Symbol empty;
  // Null data is accepted when the length is 0, and gives the smallest symbol, version 1.
  ASSERT_EQ(varnelo_qr_encode_bytes(nullptr, 0, nullptr, &empty.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(empty.p), 1);
}

TEST(CApi, ModulesOutsideTheSymbolAreLight) {
  Symbol s;
  ASSERT_EQ(varnelo_qr_encode_text("1234", nullptr, &s.p), VARNELO_QR_OK);
  const int size = varnelo_qr_symbol_size(s.p);
  // Module (0,0) is the dark corner of the top-left finder pattern.
  EXPECT_EQ(varnelo_qr_symbol_module(s.p, 0, 0), 1);  // finder corner
  // One step past each edge, plus the extreme int values, must all read as light without failing.
  for (const auto& [x, y] :
       {std::pair{-1, 0}, {0, -1}, {size, 0}, {0, size}, {-2147483647 - 1, 5}, {5, 2147483647}})
    EXPECT_EQ(varnelo_qr_symbol_module(s.p, x, y), 0) << x << "," << y;
  EXPECT_EQ(varnelo_qr_symbol_module(nullptr, 0, 0), 0);
  EXPECT_EQ(varnelo_qr_symbol_size(nullptr), 0);
  EXPECT_EQ(varnelo_qr_symbol_version(nullptr), 0);
  EXPECT_EQ(varnelo_qr_symbol_level(nullptr), 0);
  // Every getter returns 0 for a null symbol except mask, which returns -1, since 0 is a real mask
  // number.
  EXPECT_EQ(varnelo_qr_symbol_mask(nullptr), -1);
  varnelo_qr_symbol_free(nullptr);
}

TEST(CApi, OptionsShapeTheSymbol) {
  varnelo_qr_options o;
  varnelo_qr_options_init(&o);
  o.level = VARNELO_QR_LEVEL_H;
  o.mask = 5;
  // With min_version 7 the symbol is 17 + 4*7 = 45 modules a side.
  o.min_version = 7;
  Symbol s;
  ASSERT_EQ(varnelo_qr_encode_text("HELLO", &o, &s.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(s.p), 7);
  EXPECT_EQ(varnelo_qr_symbol_size(s.p), 45);
  EXPECT_EQ(varnelo_qr_symbol_mask(s.p), 5);
  auto decoded = Decode(s.p);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.text, "HELLO");
  EXPECT_EQ(decoded.level, "H");

  // Boost: a short text in version 1 at L rises to H, the version kept.
  varnelo_qr_options_init(&o);
  o.level = VARNELO_QR_LEVEL_L;
  o.boost_level = 1;
  Symbol boosted;
  ASSERT_EQ(varnelo_qr_encode_text("hi", &o, &boosted.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(boosted.p), 1);
  EXPECT_EQ(varnelo_qr_symbol_level(boosted.p), VARNELO_QR_LEVEL_H);
  decoded = Decode(boosted.p);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.level, "H");

  // Boost stops where the data would no longer fit: 17 bytes fill version 1-L
  // and 1-M has 14, so L stays.
  Symbol full;
  ASSERT_EQ(varnelo_qr_encode_text("abcdefghijklmnopq", &o, &full.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(full.p), 1);
  EXPECT_EQ(varnelo_qr_symbol_level(full.p), VARNELO_QR_LEVEL_L);
}

TEST(CApi, DataThatDoesNotFitIsRefusedAndOutUntouched) {
  // The sentinel is never dereferenced. It only shows whether a failing call wrote *out.
  varnelo_qr_symbol* const sentinel = reinterpret_cast<varnelo_qr_symbol*>(0x1);
  // The byte capacity of version 40 at L (2953, checked below) is the largest byte payload any
  // symbol holds, so one more byte must fail.
  const std::string max(static_cast<size_t>(varnelo_qr_byte_capacity(40, VARNELO_QR_LEVEL_L)), 'x');
  varnelo_qr_options o;
  varnelo_qr_options_init(&o);
  o.level = VARNELO_QR_LEVEL_L;
  Symbol fits;
  ASSERT_EQ(varnelo_qr_encode_bytes(max.data(), max.size(), &o, &fits.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(fits.p), 40);

  const std::string over = max + "x";
  varnelo_qr_symbol* out = sentinel;
  EXPECT_EQ(varnelo_qr_encode_bytes(over.data(), over.size(), &o, &out),
            VARNELO_QR_ERROR_DATA_TOO_LONG);
  EXPECT_EQ(varnelo_qr_encode_text(over.c_str(), &o, &out), VARNELO_QR_ERROR_DATA_TOO_LONG);
  // A length far past any symbol, larger than an int holds, is never read.
  EXPECT_EQ(varnelo_qr_encode_bytes("x", static_cast<size_t>(1) << 40, &o, &out),
            VARNELO_QR_ERROR_DATA_TOO_LONG);
  // size_t(-1) is the largest length a caller can pass.
  EXPECT_EQ(varnelo_qr_encode_bytes("x", static_cast<size_t>(-1), &o, &out),
            VARNELO_QR_ERROR_DATA_TOO_LONG);
  // A version range too small for the data.
  o.max_version = 2;
  const std::string fifty(50, 'y');
  // Fifty bytes exceed the 32 that version 2 at L holds, and the 17 of version 1.
  EXPECT_EQ(varnelo_qr_encode_text(fifty.c_str(), &o, &out), VARNELO_QR_ERROR_DATA_TOO_LONG);
  o.min_version = o.max_version = 1;
  EXPECT_EQ(varnelo_qr_encode_text(fifty.c_str(), &o, &out), VARNELO_QR_ERROR_DATA_TOO_LONG);
  // Across every refusal above, *out was never written.
  EXPECT_EQ(out, sentinel);

  // Capacities: the table's byte-mode figures, and -1 outside the ranges.
  EXPECT_EQ(varnelo_qr_byte_capacity(1, VARNELO_QR_LEVEL_L), 17);
  EXPECT_EQ(varnelo_qr_byte_capacity(1, VARNELO_QR_LEVEL_H), 7);
  EXPECT_EQ(varnelo_qr_byte_capacity(40, VARNELO_QR_LEVEL_L), 2953);
  EXPECT_EQ(varnelo_qr_byte_capacity(10, VARNELO_QR_LEVEL_M), 213);
  // Versions 0 and 41, a negative version, and levels 0 and 5 all lie outside the ranges and give
  // -1.
  for (const auto& [v, l] : {std::pair{0, 1}, {41, 1}, {1, 0}, {1, 5}, {-1, 2}})
    EXPECT_EQ(varnelo_qr_byte_capacity(v, l), -1) << v << "," << l;
}

// Each case breaks one field of otherwise default options. Both encoders must answer BAD_OPTION
// and leave *out alone.
TEST(CApi, BadOptionsAndNullArgumentsGetTheirCodes) {
  varnelo_qr_symbol* const sentinel = reinterpret_cast<varnelo_qr_symbol*>(0x1);
  struct Case {
    const char* name;
    void (*change)(varnelo_qr_options&);
  };
  const Case cases[] = {
      {"level 0", [](varnelo_qr_options& o) { o.level = 0; }},
      {"level 5", [](varnelo_qr_options& o) { o.level = 5; }},
      {"mask -2", [](varnelo_qr_options& o) { o.mask = -2; }},
      {"mask 8", [](varnelo_qr_options& o) { o.mask = 8; }},
      {"min 0", [](varnelo_qr_options& o) { o.min_version = 0; }},
      {"max 41", [](varnelo_qr_options& o) { o.max_version = 41; }},
      {"min > max", [](varnelo_qr_options& o) { o.min_version = 5, o.max_version = 4; }},
      {"struct_size 0", [](varnelo_qr_options& o) { o.struct_size = 0; }},
      {"struct_size short", [](varnelo_qr_options& o) { o.struct_size = sizeof(int); }},
      {"struct_size unknown", [](varnelo_qr_options& o) { o.struct_size = sizeof o + 64; }},
  };
  for (const Case& c : cases) {
    varnelo_qr_options o;
    varnelo_qr_options_init(&o);
    c.change(o);
    varnelo_qr_symbol* out = sentinel;
    EXPECT_EQ(varnelo_qr_encode_text("x", &o, &out), VARNELO_QR_ERROR_BAD_OPTION) << c.name;
    EXPECT_EQ(varnelo_qr_encode_bytes("x", 1, &o, &out), VARNELO_QR_ERROR_BAD_OPTION) << c.name;
    EXPECT_EQ(out, sentinel) << c.name;
  }

  varnelo_qr_symbol* out = sentinel;
  // A null text or out pointer, or null bytes with a nonzero length, give NULL_ARGUMENT. Null
  // bytes with length 0 were accepted earlier.
  EXPECT_EQ(varnelo_qr_encode_text(nullptr, nullptr, &out), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_encode_text("x", nullptr, nullptr), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_encode_bytes(nullptr, 3, nullptr, &out), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_encode_bytes("x", 1, nullptr, nullptr), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(out, sentinel);
  // Called with null, init must simply return.
  varnelo_qr_options_init(nullptr);
}

TEST(CApi, SegmentsEncodeAndBadOnesGetTheirCodes) {
  const unsigned char kanji[] = {0x93, 0x5F, 0xE4, 0xAA};  // "点茗" in Shift JIS
  // The last segment has null data, allowed because its length is 0.
  const varnelo_qr_segment parts[] = {{VARNELO_QR_MODE_NUMERIC, "0123456789", 10},
                                      {VARNELO_QR_MODE_ALPHANUMERIC, "HELLO ", 6},
                                      {VARNELO_QR_MODE_KANJI, kanji, sizeof kanji},
                                      {VARNELO_QR_MODE_BYTE, "!", 1},
                                      {VARNELO_QR_MODE_BYTE, nullptr, 0}};
  Symbol s;
  ASSERT_EQ(varnelo_qr_encode_segments(parts, 5, nullptr, &s.p), VARNELO_QR_OK);
  const auto decoded = Decode(s.p);
  ASSERT_TRUE(decoded.ok);
  // The Kanji segment comes back from the decoder as UTF-8, between the alphanumeric part and the
  // "!".
  EXPECT_EQ(decoded.text, "0123456789HELLO \xE7\x82\xB9\xE8\x8C\x97!");
  Symbol none;
  // A null list with count 0 encodes as an empty symbol at version 1.
  ASSERT_EQ(varnelo_qr_encode_segments(nullptr, 0, nullptr, &none.p), VARNELO_QR_OK);
  EXPECT_EQ(varnelo_qr_symbol_version(none.p), 1);

  struct Case {
    varnelo_qr_segment segment;
    int code;
  };
  // Refused: a letter in numeric mode, lower case in alphanumeric mode, a pair outside the Kanji
  // range, an odd Kanji byte count, mode numbers 0 and 3, null data with length 1, and a maximal
  // length.
  const Case bad[] = {
      {{VARNELO_QR_MODE_NUMERIC, "12a", 3}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{VARNELO_QR_MODE_ALPHANUMERIC, "abc", 3}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{VARNELO_QR_MODE_KANJI, "\x80\x40", 2}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{VARNELO_QR_MODE_KANJI, kanji, 3}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{0, "x", 1}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{3, "x", 1}, VARNELO_QR_ERROR_BAD_SEGMENT},
      {{VARNELO_QR_MODE_BYTE, nullptr, 1}, VARNELO_QR_ERROR_NULL_ARGUMENT},
      {{VARNELO_QR_MODE_BYTE, "x", static_cast<size_t>(-1)}, VARNELO_QR_ERROR_DATA_TOO_LONG},
  };
  for (const Case& c : bad) {
    // Pointing out at itself gives a unique non-null value, so any write would show.
    varnelo_qr_symbol* out = reinterpret_cast<varnelo_qr_symbol*>(&out);
    varnelo_qr_symbol* const before = out;
    // Each bad segment follows a valid one, so validation must look past the first element.
    const varnelo_qr_segment list[] = {parts[0], c.segment};
    EXPECT_EQ(varnelo_qr_encode_segments(list, 2, nullptr, &out), c.code) << c.segment.mode;
    EXPECT_EQ(out, before);
  }
  varnelo_qr_symbol* out = nullptr;
  EXPECT_EQ(varnelo_qr_encode_segments(nullptr, 1, nullptr, &out), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_encode_segments(parts, 1, nullptr, nullptr), VARNELO_QR_ERROR_NULL_ARGUMENT);
  // A count no symbol holds is refused before the list is read.
  EXPECT_EQ(varnelo_qr_encode_segments(parts, static_cast<size_t>(-1), nullptr, &out),
            VARNELO_QR_ERROR_DATA_TOO_LONG);
  varnelo_qr_options o;
  varnelo_qr_options_init(&o);
  o.max_version = 41;
  // encode_segments checks options the same way. On refusal out stays null.
  EXPECT_EQ(varnelo_qr_encode_segments(parts, 1, &o, &out), VARNELO_QR_ERROR_BAD_OPTION);
  EXPECT_EQ(out, nullptr);
  // The bad-segment code has its own message, not the fallback text.
  EXPECT_STRNE(varnelo_qr_error_message(VARNELO_QR_ERROR_BAD_SEGMENT), "unknown error code");
}

// A null buffer of size 0 reports the needed length. One byte short also fails, sets the length
// and leaves the buffer alone. One byte more succeeds and writes exactly the needed bytes.
TEST(CApi, ExportsUseTheTwoCallPattern) {
  Symbol s;
  ASSERT_EQ(varnelo_qr_encode_text("two calls", nullptr, &s.p), VARNELO_QR_OK);
  // Side length in modules: the symbol plus a margin of 4 on each side.
  const int side = varnelo_qr_symbol_size(s.p) + 8;
  for (const int format : {VARNELO_QR_FORMAT_SVG, VARNELO_QR_FORMAT_EPS,
                           VARNELO_QR_FORMAT_POSTSCRIPT, VARNELO_QR_FORMAT_UTF8}) {
    size_t needed = 0;
    ASSERT_EQ(varnelo_qr_export(s.p, format, 4, nullptr, 0, &needed),
              VARNELO_QR_ERROR_BUFFER_TOO_SMALL);
    ASSERT_GT(needed, 0u);
    // Filling with 0x7F makes any write into the buffer visible.
    std::string small(needed - 1, '\x7F');
    size_t length = 0;
    EXPECT_EQ(varnelo_qr_export(s.p, format, 4, small.data(), small.size(), &length),
              VARNELO_QR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(small, std::string(needed - 1, '\x7F')) << "nothing written to a small buffer";
    std::string doc(needed + 1, '\x7F');
    ASSERT_EQ(varnelo_qr_export(s.p, format, 4, doc.data(), doc.size(), &length), VARNELO_QR_OK);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(doc[needed], '\x7F') << "nothing past the length";
    doc.resize(length);
    if (format == VARNELO_QR_FORMAT_SVG) {
      EXPECT_NE(doc.find("<svg"), std::string::npos);
    }
    if (format == VARNELO_QR_FORMAT_EPS) {
      EXPECT_NE(doc.find("EPSF"), std::string::npos);
    }
    if (format == VARNELO_QR_FORMAT_UTF8) {
      // Two module rows a line; the first line is the light margin.
      EXPECT_EQ(static_cast<int>(std::count(doc.begin(), doc.end(), '\n')), (side + 1) / 2);
      // The top margin is all light, so the first line holds one space per column.
      EXPECT_EQ(doc.substr(0, doc.find('\n')), std::string(side, ' '));
    }
  }
  size_t length = 7;
  char buffer[8];
  // Formats -1 and 4 and margins -1 and VARNELO_QR_MAX_MARGIN + 1 are refused, while format 0 with
  // a valid margin passes the checks.
  EXPECT_EQ(varnelo_qr_export(nullptr, 0, 4, buffer, sizeof buffer, &length),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_export(s.p, 0, 4, buffer, sizeof buffer, nullptr),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  for (const auto& [format, margin] :
       {std::pair{-1, 4}, {4, 4}, {0, -1}, {0, VARNELO_QR_MAX_MARGIN + 1}})
    EXPECT_EQ(varnelo_qr_export(s.p, format, margin, buffer, sizeof buffer, &length),
              VARNELO_QR_ERROR_BAD_ARGUMENT)
        << format << "," << margin;
  // Argument errors leave the length untouched, unlike BUFFER_TOO_SMALL, which sets it.
  EXPECT_EQ(length, 7u);
}

// The payload builders follow the same two-call pattern, but the length counts the terminating
// NUL, so strlen + 1 equals it.
TEST(CApi, PayloadBuildersFillTerminatedText) {
  size_t needed = 0;
  ASSERT_EQ(varnelo_qr_payload_wifi("Café; net", 2, "pa:ss", 1, nullptr, 0, &needed),
            VARNELO_QR_ERROR_BUFFER_TOO_SMALL);
  std::vector<char> buffer(needed);
  size_t length = 0;
  ASSERT_EQ(
      varnelo_qr_payload_wifi("Café; net", 2, "pa:ss", 1, buffer.data(), buffer.size(), &length),
      VARNELO_QR_OK);
  EXPECT_EQ(length, needed);
  EXPECT_EQ(std::strlen(buffer.data()) + 1, length);
  // ';' and ':' in the name and password are escaped with a backslash. The two numeric arguments
  // give T:WPA and H:True here.
  EXPECT_STREQ(buffer.data(), "WIFI:S:Café\\; net;H:True;T:WPA;P:pa\\:ss;;");

  char small[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(varnelo_qr_payload_tel("+1 555", small, sizeof small, &length),
            VARNELO_QR_ERROR_BUFFER_TOO_SMALL);
  // A buffer that is too small is left exactly as it was.
  EXPECT_EQ(std::string(small, 4), "abcd");
  char tel[32];
  ASSERT_EQ(varnelo_qr_payload_tel("+15550100", tel, sizeof tel, &length), VARNELO_QR_OK);
  EXPECT_STREQ(tel, "tel:+15550100");
  char geo[64];
  ASSERT_EQ(varnelo_qr_payload_geo("48.2", "16.37", geo, sizeof geo, &length), VARNELO_QR_OK);
  EXPECT_STREQ(geo, "geo:48.2,16.37");
  char mail[64];
  ASSERT_EQ(varnelo_qr_payload_mailto("a b@example.org", mail, sizeof mail, &length),
            VARNELO_QR_OK);
  // Only the mailto: prefix is checked, so how the space is written is not pinned.
  EXPECT_EQ(std::string(mail).rfind("mailto:", 0), 0u);

  EXPECT_EQ(varnelo_qr_payload_wifi(nullptr, 0, "", 0, tel, sizeof tel, &length),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_payload_wifi("n", 0, nullptr, 0, tel, sizeof tel, &length),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  // A first numeric argument of 3 is out of range.
  EXPECT_EQ(varnelo_qr_payload_wifi("n", 3, "", 0, tel, sizeof tel, &length),
            VARNELO_QR_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(varnelo_qr_payload_tel("1", tel, sizeof tel, nullptr), VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_payload_mailto(nullptr, tel, sizeof tel, &length),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_payload_geo("1", nullptr, tel, sizeof tel, &length),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
}

// Random options, lengths and pointers: every call returns a known code, a
// failure leaves *out alone, and a success honours the options it was given.
TEST(CApi, RandomCallsKeepTheirPromises) {
  // A fixed seed makes any failure repeat on every run.
  std::mt19937 random(20261212);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // 3100 bytes is more than the 2953 that any symbol holds, so long lengths reach DATA_TOO_LONG.
  const std::string data(3100, 'z');  // byte mode: the byte capacity bounds it
  varnelo_qr_symbol* const sentinel = reinterpret_cast<varnelo_qr_symbol*>(0x1);
  int successes = 0;
  for (int round = 0; round < 1500; ++round) {
    varnelo_qr_options o;
    varnelo_qr_options_init(&o);
    // Each range reaches past the valid bounds on both sides, so both valid and invalid values
    // come up.
    o.level = pick(-1, 5);
    o.mask = pick(-3, 9);
    o.min_version = pick(-1, 42);
    o.max_version = pick(-1, 42);
    o.boost_level = pick(0, 1);
    // One round in ten sets struct_size to a small arbitrary value, which is mostly refused.
    if (pick(0, 9) == 0) o.struct_size = static_cast<size_t>(pick(0, 64));
    // Half the rounds use short lengths (0..60), so enough calls succeed.
    const size_t length = static_cast<size_t>(pick(0, 1) ? pick(0, 60) : pick(0, 3100));
    const bool noData = pick(0, 20) == 0;
    const bool noOptions = pick(0, 10) == 0;
    varnelo_qr_symbol* out = sentinel;
    const int rc = varnelo_qr_encode_bytes(noData ? nullptr : data.data(), length,
                                           noOptions ? nullptr : &o, &out);
    // Error codes run from VARNELO_QR_OK to VARNELO_QR_ERROR_INTERNAL, and the internal error
    // itself must never come back.
    ASSERT_GE(rc, VARNELO_QR_OK);
    ASSERT_LE(rc, VARNELO_QR_ERROR_INTERNAL);
    ASSERT_NE(rc, VARNELO_QR_ERROR_INTERNAL);
    if (rc != VARNELO_QR_OK) {
      ASSERT_EQ(out, sentinel);
      continue;
    }
    ++successes;
    Symbol s{out};
    // A success with null data is only possible at length 0.
    ASSERT_FALSE(noData && length > 0);
    const int version = varnelo_qr_symbol_version(s.p);
    EXPECT_EQ(varnelo_qr_symbol_size(s.p), 17 + 4 * version);
    if (!noOptions) {
      EXPECT_GE(version, o.min_version);
      EXPECT_LE(version, o.max_version);
      // Boosting may raise the level but never lower it. Without boost the level stays as asked.
      EXPECT_GE(varnelo_qr_symbol_level(s.p), o.level);
      if (!o.boost_level) {
        EXPECT_EQ(varnelo_qr_symbol_level(s.p), o.level);
      }
      if (o.mask >= 0) {
        EXPECT_EQ(varnelo_qr_symbol_mask(s.p), o.mask);
      }
    }
    // The chosen version and level must hold the payload in byte mode.
    EXPECT_GE(varnelo_qr_byte_capacity(version, varnelo_qr_symbol_level(s.p)),
              static_cast<int>(length));
    size_t needed = 0;
    // Every symbol made must also export. A null buffer always reports BUFFER_TOO_SMALL, with the
    // needed length.
    ASSERT_EQ(varnelo_qr_export(s.p, VARNELO_QR_FORMAT_UTF8, pick(0, 4), nullptr, 0, &needed),
              VARNELO_QR_ERROR_BUFFER_TOO_SMALL);
  }
  // Guards against options so skewed that almost every round is refused.
  EXPECT_GT(successes, 50);
}

TEST(CApi, MessagesAndVersion) {
  // Every known code has a message of its own, different from the fallback that -1 and 1000 share.
  for (int code = VARNELO_QR_OK; code <= VARNELO_QR_ERROR_INTERNAL; ++code) {
    ASSERT_NE(varnelo_qr_error_message(code), nullptr);
    EXPECT_STRNE(varnelo_qr_error_message(code), varnelo_qr_error_message(-1)) << code;
  }
  EXPECT_STREQ(varnelo_qr_error_message(-1), varnelo_qr_error_message(1000));
  // The runtime version string must match the header's macro.
  EXPECT_STREQ(varnelo_qr_version_string(), VARNELO_VERSION_TEXT);
}

}  // namespace
