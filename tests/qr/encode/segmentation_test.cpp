// Segmentation: the chosen segments, their exact bits, measuring against
// writing, the Kanji switch and the bound on the caller's bit buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One character per cell, '1' for any nonzero cell; count must not exceed the buffer size.
std::string BitString(const Bytes& bits, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += bits[i] ? '1' : '0';
  return out;
}

// The expected bit strings in the cases are spaced field by field for reading, and the spaces are
// dropped before comparing.
std::string WithoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

// An independent reader of the written stream: walks the segments up to the
// terminator and rebuilds the input bytes. "segments" lists each segment as
// its mode letter and character count ("A3 N7").
struct Parsed {
  std::string segments;
  Bytes data;
  // The position after the last bit read, including the terminator when one was found.
  int bitsRead = 0;
  // Cleared when a read runs past the length or an indicator is unknown.
  bool ok = true;
};

Parsed ParseStream(const Bytes& bits, int length, int version) {
  static const std::string kAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  // Versions below 10 (zero and negative included), 10 to 26, and 27 to 40 use three rows of count
  // widths; the columns are byte, numeric, alphanumeric and Kanji.
  const int widthClass = version < 10 ? 0 : version < 27 ? 1 : 2;
  const int widths[3][4] = {{8, 10, 9, 8}, {16, 12, 11, 10}, {16, 14, 13, 12}};
  Parsed out;
  int pos = 0;
  // Reads width bits, most significant first; past the end it clears ok and returns 0, and the
  // while (out.ok) check then ends the walk.
  auto read = [&](int width) {
    unsigned value = 0;
    for (int i = 0; i < width; ++i) {
      if (pos >= length) {
        out.ok = false;
        return 0U;
      }
      value = value << 1 | bits[pos++];
    }
    return value;
  };
  while (out.ok) {
    const unsigned indicator = read(4);
    // Indicator 0 is the terminator; 4, 1, 2 and 8 select byte, numeric, alphanumeric and Kanji,
    // mapped to 0 to 3 in the same order as the width columns.
    if (indicator == 0) break;
    int mode = indicator == 4   ? 0
               : indicator == 1 ? 1
               : indicator == 2 ? 2
               : indicator == 8 ? 3
                                : -1;
    if (mode < 0) {
      out.ok = false;
      break;
    }
    const unsigned count = read(widths[widthClass][mode]);
    if (!out.segments.empty()) out.segments += ' ';
    out.segments += "BNAK"[mode] + std::to_string(count);
    unsigned left = count;
    switch (mode) {
      case 0:
        while (left-- > 0) out.data.push_back(static_cast<std::uint8_t>(read(8)));
        break;
      case 1:
        while (left > 0) {
          // Digits go three to a 10-bit group, with a trailing pair in 7 bits or a single digit in
          // 4. Adding 1000, 100 or 10 before printing and dropping the first character keeps
          // leading zeros: 12 read as three digits prints "1012" and yields "012".
          const unsigned digits = left >= 3 ? 3 : left;
          const unsigned value = read(digits == 3 ? 10 : digits == 2 ? 7 : 4);
          const std::string text = std::to_string(value + (digits == 3   ? 1000
                                                           : digits == 2 ? 100
                                                                         : 10));
          for (char c : text.substr(1)) out.data.push_back(static_cast<std::uint8_t>(c));
          left -= digits;
        }
        break;
      case 2:
        while (left >= 2) {
          // A pair is 45 * first + second in 11 bits, and a lone last character takes 6 bits; the
          // % 45 keeps a malformed value from indexing past the table.
          const unsigned value = read(11);
          out.data.push_back(static_cast<std::uint8_t>(kAlphanumeric[value / 45 % 45]));
          out.data.push_back(static_cast<std::uint8_t>(kAlphanumeric[value % 45]));
          left -= 2;
        }
        if (left == 1) out.data.push_back(static_cast<std::uint8_t>(kAlphanumeric[read(6) % 45]));
        break;
      case 3:
        while (left-- > 0) {
          // A Kanji value is high * 0xC0 + low of the offset from its range start. For 0x935F the
          // offset is 0x121F, so 0x12 * 0xC0 + 0x1F = 3487 = 0110110011111, as the "shift jis
          // kanji" case expects. Offsets below 0x1F00 came from the range starting at 0x8140, all
          // others from 0xC140.
          const unsigned value = read(13);
          unsigned code = (value / 0xC0) << 8 | (value % 0xC0);
          code += code < 0x1F00 ? 0x8140 : 0xC140;
          out.data.push_back(static_cast<std::uint8_t>(code >> 8));
          out.data.push_back(static_cast<std::uint8_t>(code & 0xFF));
        }
        break;
    }
  }
  out.bitsRead = pos;
  return out;
}

Bytes Repeat(const Bytes& unit, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

struct Case {
  const char* name;
  Bytes input;
  int version;
  bool allowKanji;
  int expectedLength;  // bits written, terminator included
  std::string expectedSegments;
  std::string expectedBits;  // empty: not checked bit for bit
};

// "丟A" in UTF-8 is E4 B8 9F 41: both byte pairs E4 B8 and 9F 41 pass the
// Kanji test although the text is not Shift JIS.
const Bytes kUtf8Mixed = Repeat({0xE4, 0xB8, 0x9F, 0x41}, 10);

// Lengths follow from the widths. "01234567" at version 1 is 4 + 10 + (10 + 10 + 7) + 4 = 45.
// "123abc" costs 64 both as B6 and as N3 B3 (4 + 10 + 10 + 4 + 8 + 24 + 4), and the tie keeps
// byte. "ABC1234567" is 72 both as A3 N7 and as A10. With an 8-bit byte count, 300 bytes need two
// segments: 2 * 12 + 2400 + 4 = 2428; from version 10 one segment suffices: 20 + 2400 + 4 = 2424.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"empty", {}, 1, true, 4, "", "0000"},
      {"numeric", FromText("01234567"), 1, true, 45, "N8",
       "0001 0000001000 0000001100 0101011001 1000011 0000"},
      {"numeric version 10", FromText("01234567"), 10, true, 47, "N8", ""},
      {"numeric version 27", FromText("01234567"), 27, true, 49, "N8", ""},
      {"alphanumeric", FromText("AC-42"), 1, true, 45, "A5",
       "0010 000000101 00111001110 11100111001 000010 0000"},
      {"hello world", FromText("HELLO WORLD"), 1, true, 78, "A11",
       "0010 000001011 01100001011 01111000110 10001011100 10110111000 10011010100 001101 0000"},
      {"one lower-case letter", FromText("a"), 1, true, 24, "B1", "0100 00000001 01100001 0000"},
      {"lower case is byte", FromText("abc"), 1, true, 40, "B3", ""},
      {"tie keeps byte, digits first", FromText("123abc"), 1, true, 64, "B6", ""},
      {"tie keeps byte, digits last", FromText("abc123"), 1, true, 64, "B6", ""},
      {"tie at the end goes to numeric", FromText("ABC1234567"), 1, true, 72, "A3 N7", ""},
      {"numeric then alphanumeric", FromText("1234567890ABCDEFGHIJ"), 1, true, 120, "N10 A10", ""},
      {"byte count field overflows", Bytes(300, 'a'), 1, true, 2428, "B255 B45", ""},
      {"byte segment up to version 9", Bytes(300, 'a'), 9, true, 2428, "B255 B45", ""},
      {"one byte segment from version 10", Bytes(300, 'a'), 10, true, 2424, "B300", ""},
      {"version 0 and negative count as small", FromText("01234567"), -3, true, 45, "N8", ""},
      {"shift jis kanji",
       {0x93, 0x5F, 0xE4, 0xAA},
       1,
       true,
       42,
       "K2",
       "1000 00000010 0110110011111 1101010101010 0000"},
      {"utf-8 cjk character stays byte", {0xE4, 0xB8, 0xAD}, 1, true, 40, "B3", ""},
      {"utf-8 pairs taken as kanji", kUtf8Mixed, 1, true, 4 + 8 + 20 * 13 + 4, "K20", ""},
      {"kanji switched off", kUtf8Mixed, 1, false, 4 + 8 + 40 * 8 + 4, "B40", ""},
      {"shift jis without kanji", {0x93, 0x5F, 0xE4, 0xAA}, 1, false, 48, "B4", ""},
  };
  return cases;
}

class SegmentationTest : public ::testing::Test {
 protected:
  // With measuring off, EncodeData writes the stream into bits and returns its length, or -1 on
  // failure.
  int Write(Bytes& bits, const Bytes& input, int version, bool allowKanji = true) const {
    return encoder_.EncodeData(bits, input, static_cast<int>(input.size()), version, false,
                               allowKanji);
  }
  // Measuring passes an empty buffer and must return the length that writing produces.
  int Measure(const Bytes& input, int version, bool allowKanji = true) const {
    Bytes none;
    return encoder_.EncodeData(none, input, static_cast<int>(input.size()), version, true,
                               allowKanji);
  }

  QrEncoder encoder_;
};

TEST_F(SegmentationTest, ChoosesAndWritesTheExpectedSegments) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Preset to 7 so that a write one cell past the stream is caught below.
    Bytes bits(32768, 7);
    const int written = Write(bits, c.input, c.version, c.allowKanji);
    ASSERT_EQ(written, c.expectedLength);
    if (!c.expectedBits.empty()) {
      EXPECT_EQ(BitString(bits, written), WithoutSpaces(c.expectedBits));
    }
    const Parsed parsed = ParseStream(bits, written, c.version);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.segments, c.expectedSegments);
    EXPECT_EQ(parsed.data, c.input);
    EXPECT_EQ(BitString(bits, written).substr(written - 4), "0000");
    EXPECT_EQ(bits[written], 7) << "wrote past the stream";
    if (!c.input.empty()) {
      EXPECT_EQ(Measure(c.input, c.version, c.allowKanji), written);
    }
  }
}

// The dynamic program written plainly, every state looking at all four
// states of its predecessor. Returns the stream length (terminator included)
// and the chosen segments in ParseStream's notation.
std::pair<int, std::string> PlainSegmentation(const Bytes& d, int version, bool allowKanji) {
  // table[i][m] holds the cheapest cost in bits of encoding d[0..i] with character i in mode m
  // (for Kanji, the pair ending at i), the mode it came from, and how many characters its segment
  // holds so far; kNone marks states not reached.
  const int n = static_cast<int>(d.size());
  if (n == 0) return {4, ""};
  const int cls = version < 10 ? 0 : version < 27 ? 1 : 2;
  const int widths[3][4] = {{8, 10, 9, 8}, {16, 12, 11, 10}, {16, 14, 13, 12}};
  // The cost of a segment's first character: 8 for a byte, 4 for a digit, 6 for an alphanumeric
  // character, 13 for a Kanji pair.
  const int firstBits[4] = {8, 4, 6, 13};
  constexpr int kNone = 1 << 30;
  struct State {
    int previous = -1, cost = kNone, count = 0;
  };
  std::vector<std::array<State, 4>> table(n);
  for (int i = 0; i < n; ++i) {
    const int c = QrEncoder::CharacterClass(d[i]);
    for (int m = 0; m < 4; ++m) {
      // Any byte can use byte mode, digits can also use numeric, any class other than 0 can use
      // alphanumeric, and Kanji applies only when the byte and its predecessor form a pair.
      const bool possible =
          m == 0 || (m == 1 && c == 1) || (m == 2 && c != 0) ||
          (m == 3 && allowKanji && i >= 1 && QrEncoder::IsKanjiPair(d[i - 1], d[i]));
      if (!possible || (m == 3 && i == 0)) continue;
      const int header = 4 + widths[cls][m];
      // A Kanji state consumes two bytes, so its predecessor is two back; from < 0 means the state
      // opens the stream.
      const int from = m == 3 ? i - 2 : i - 1;
      State& s = table[i][m];
      if (from < 0) {
        s = {-1, header + firstBits[m], 1};
        continue;
      }
      for (int u = 0; u < 4; ++u) {
        const State& p = table[from][u];
        if (p.cost == kNone) continue;
        // A segment continues only while its count is below the largest value its count field
        // holds, 2^width - 1; otherwise a new header is paid.
        const bool continuing = u == m && p.count < (1 << widths[cls][m]) - 1;
        int bits = header + firstBits[m];
        if (continuing)
          bits = m == 1   ? (p.count % 3 == 0 ? 4 : 3)
                 : m == 2 ? (p.count % 2 == 0 ? 6 : 5)
                          : firstBits[m];
        // The strict < keeps the lowest u on equal cost, so byte wins ties: in "123abc" both the
        // byte path and the numeric-then-byte path reach 44 bits at 'a'.
        if (p.cost + bits < s.cost) s = {u, p.cost + bits, continuing ? p.count + 1 : 1};
      }
    }
  }
  int mode = 0;
  // On equal final cost the lower mode index wins, so "ABC1234567" ends in numeric rather than
  // alphanumeric.
  for (int m = 1; m < 4; ++m) {
    if (table[n - 1][m].cost < table[n - 1][mode].cost) mode = m;
  }
  // The 4 added bits are the terminator.
  const int length = table[n - 1][mode].cost + 4;
  // Back from the end, every state whose count is 1 opens a segment whose
  // length is the count of the state before the next opening.
  std::vector<std::string> segments;
  int characters = 0;
  // The walk follows previous back from the end. The first state met in a segment is its last
  // character, whose count is the segment length; the state with count 1 is the segment's start,
  // where the label is emitted. Kanji states step back two bytes.
  for (int p = n - 1; p >= 0;) {
    const State& s = table[p][mode];
    if (characters == 0) characters = s.count;
    if (s.count == 1) {
      segments.push_back(std::string(1, "BNAK"[mode]) + std::to_string(characters));
      characters = 0;
    }
    p -= mode == 3 ? 2 : 1;
    mode = s.previous;
  }
  std::string out;
  // Segments were gathered last first, so they are joined in reverse.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it)
    out += (out.empty() ? "" : " ") + *it;
  return {length, out};
}

// Random inputs over an alphabet that makes every mode and many mode changes
// likely: measuring agrees with writing, the stream reads back to the input,
// and the choice is the plain dynamic program's.
TEST_F(SegmentationTest, MeasureMatchesWriteAndStreamReadsBack) {
  // Besides digits, alphanumeric characters and lower case, the high and low bytes let Kanji pairs
  // form, along with near misses such as 0xEB followed by 0xC0.
  const Bytes alphabet = {'0', '1',  '7',  '9',  'A',  'Z',  ' ',  ':',  'a',
                          'z', 0x81, 0x93, 0xE4, 0xEB, 0x40, 0x5F, 0xBF, 0xC0};
  std::mt19937 random(12345);
  Bytes bits(32768);
  for (int round = 0; round < 300; ++round) {
    // Between 0 and 699 bytes, so empty input is included.
    Bytes input(random() % 700);
    // Long runs of one class make the segment boundaries interesting.
    for (std::size_t i = 0; i < input.size();) {
      const std::uint8_t c = alphabet[random() % alphabet.size()];
      for (std::size_t run = 1 + random() % 12; run > 0 && i < input.size(); --run, ++i) {
        // Each run repeats one character, with a one-in-three chance of a random character
        // instead.
        input[i] = random() % 3 == 0 ? alphabet[random() % alphabet.size()] : c;
      }
    }
    const int version = 1 + static_cast<int>(random() % 40);
    // Even rounds allow Kanji; odd rounds must produce no K segment.
    const bool allowKanji = round % 2 == 0;
    SCOPED_TRACE(testing::Message() << "round " << round << " version " << version);
    const int written = Write(bits, input, version, allowKanji);
    ASSERT_GT(written, 0);
    if (!input.empty()) {
      EXPECT_EQ(Measure(input, version, allowKanji), written);
    }
    const Parsed parsed = ParseStream(bits, written, version);
    ASSERT_TRUE(parsed.ok);
    // The reader must stop exactly at the written length, terminator included.
    EXPECT_EQ(parsed.bitsRead, written);
    EXPECT_EQ(parsed.data, input);
    const auto [plainLength, plainSegments] = PlainSegmentation(input, version, allowKanji);
    EXPECT_EQ(written, plainLength);
    EXPECT_EQ(parsed.segments, plainSegments);
    if (!allowKanji) {
      EXPECT_EQ(parsed.segments.find('K'), std::string::npos);
    }
  }
}

// Long runs of one mode split exactly at each mode's largest count.
TEST_F(SegmentationTest, SplitsRunsAtTheCountLimit) {
  struct Limit {
    Bytes unit;
    int times;
    int version;
    std::string segments;
  };
  // At version 1 the count fields are 10 bits for numeric (1023), 9 for alphanumeric (511) and 8
  // for Kanji (255); at version 10 numeric has 12 (4095), and at version 20 Kanji has 10 (1023).
  // Each {0x88, 0x9F} unit is one Kanji character, and one character past the limit opens a second
  // segment of one.
  const std::vector<Limit> limits = {
      {FromText("7"), 1023, 1, "N1023"},     {FromText("7"), 1024, 1, "N1023 N1"},
      {FromText("7"), 4096, 10, "N4095 N1"}, {FromText("Q"), 512, 1, "A511 A1"},
      {{0x88, 0x9F}, 256, 1, "K255 K1"},     {{0x88, 0x9F}, 1024, 20, "K1023 K1"},
  };
  Bytes bits(32768);
  for (const Limit& l : limits) {
    const Bytes input = Repeat(l.unit, l.times);
    SCOPED_TRACE(l.segments);
    const int written = Write(bits, input, l.version);
    ASSERT_GT(written, 0);
    const Parsed parsed = ParseStream(bits, written, l.version);
    EXPECT_EQ(parsed.segments, l.segments);
    EXPECT_EQ(parsed.data, input);
    EXPECT_EQ(Measure(input, l.version), written);
  }
}

TEST_F(SegmentationTest, NeverWritesPastTheBuffer) {
  const Bytes input = FromText("HELLO WORLD 0123456789 hello");
  Bytes big(32768);
  const int needed = Write(big, input, 1);
  ASSERT_GT(needed, 0);

  // One cell short, far too short, or nothing at all: -1 and every cell as it was.
  for (std::size_t size : {static_cast<std::size_t>(needed - 1), std::size_t{10}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    Bytes bits(size, 0xAA);
    EXPECT_EQ(Write(bits, input, 1), -1);
    EXPECT_EQ(bits, Bytes(size, 0xAA));
  }
  // A buffer of exactly the needed size succeeds and holds the same bits as the big one.
  Bytes exact(needed, 0xAA);
  EXPECT_EQ(Write(exact, input, 1), needed);
  EXPECT_EQ(BitString(exact, needed), BitString(big, needed));

  // The empty stream needs its four terminator bits too.
  Bytes three(3, 0xAA);
  EXPECT_EQ(encoder_.EncodeData(three, {}, 0, 1), -1);
  EXPECT_EQ(three, Bytes(3, 0xAA));
  // Measuring the empty stream returns 4 and still leaves the 3-cell buffer alone.
  EXPECT_EQ(encoder_.EncodeData(three, {}, 0, 1, true), 4);
  EXPECT_EQ(three, Bytes(3, 0xAA));

  // A message far larger than any symbol, written into the driver's buffer.
  const Bytes huge(100000, 'x');
  Bytes stream(32768, 0xAA);
  EXPECT_EQ(Write(stream, huge, 40), -1);
  EXPECT_EQ(stream, Bytes(32768, 0xAA));
  // At version 40 the byte count is 16 bits, at most 65535 per segment, so 100000 bytes take two
  // segments of 20 header bits each, plus 800000 data bits and 4 terminator bits.
  EXPECT_EQ(Measure(huge, 40), 4 + 100000 * 8 + 20 * (100000 / 65535 + 1));
}

TEST_F(SegmentationTest, LengthIsBoundedByTheData) {
  const Bytes input = FromText("abc");
  Bytes bits(64, 0xAA), reference(64, 0xAA);
  ASSERT_EQ(Write(reference, input, 1), 40);
  // A length beyond the data reads only the data.
  EXPECT_EQ(encoder_.EncodeData(bits, input, 1000, 1), 40);
  EXPECT_EQ(bits, reference);
  EXPECT_EQ(encoder_.EncodeData(bits, input, 1000, 1, true), 40);
  // A length below the data uses its prefix; zero or negative is the empty stream.
  EXPECT_EQ(encoder_.EncodeData(bits, input, 2, 1), 32);
  for (int length : {0, -1, -1000}) {
    Bytes empty(8, 0xAA);
    // Each empty stream writes exactly its four terminator bits, leaving cell 4 as it was.
    EXPECT_EQ(encoder_.EncodeData(empty, input, length, 1), 4);
    EXPECT_EQ(encoder_.EncodeData(empty, input, length, 1, true), 4);
    EXPECT_EQ(BitString(empty, 4), "0000");
    EXPECT_EQ(empty[4], 0xAA);
  }
}

// CharacterClass is 1 for digits, 2 for the remaining alphanumeric characters, and 0 for all other
// bytes, lower case included; AlphanumericValue is the index in the 45-character set, and 0 for
// any other byte.
TEST(CharacterTest, ClassesAndValues) {
  struct Row {
    std::uint8_t byte;
    int cls;
    int value;
  };
  const std::vector<Row> rows = {
      {'0', 1, 0},  {'9', 1, 9},  {'A', 2, 10}, {'Z', 2, 35}, {' ', 2, 36},
      {'$', 2, 37}, {'%', 2, 38}, {'*', 2, 39}, {'+', 2, 40}, {'-', 2, 41},
      {'.', 2, 42}, {'/', 2, 43}, {':', 2, 44}, {'a', 0, 0},  {'z', 0, 0},
      {'@', 0, 0},  {'[', 0, 0},  {';', 0, 0},  {'!', 0, 0},  {'#', 0, 0},
      {'&', 0, 0},  {',', 0, 0},  {0x00, 0, 0}, {0xFF, 0, 0}, {0xB0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.byte));
    EXPECT_EQ(QrEncoder::CharacterClass(r.byte), r.cls);
    EXPECT_EQ(QrEncoder::AlphanumericValue(r.byte), r.value);
  }
}

// The rows probe the edges of the pair test. First bytes 0x81, 0x9F, 0xE0, 0xEA and 0xEB are
// accepted, and 0x80, 0xA0, 0xDF and 0xEC are rejected. Second bytes start at 0x40, with 0x7F and
// 0xFF accepted, except that after 0xEB they end at 0xBF.
TEST(CharacterTest, KanjiPairs) {
  struct Row {
    std::uint8_t first, second;
    bool kanji;
  };
  const std::vector<Row> rows = {
      {0x81, 0x40, true},  {0x81, 0x3F, false}, {0x80, 0x40, false}, {0x9F, 0xFF, true},
      {0xA0, 0x80, false}, {0xDF, 0x80, false}, {0xE0, 0x40, true},  {0xEA, 0xFF, true},
      {0xEB, 0xBF, true},  {0xEB, 0xC0, false}, {0xEC, 0x40, false}, {0x81, 0x7F, true},
      {0xE4, 0x00, false}, {0x40, 0x81, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(QrEncoder::IsKanjiPair(r.first, r.second), r.kanji)
        << std::hex << static_cast<int>(r.first) << ' ' << static_cast<int>(r.second);
  }
}

}  // namespace
}  // namespace varnelo::qr
