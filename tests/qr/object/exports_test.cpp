// The text and vector documents, checked line by line on small hand-made
// symbols and on an encoded one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qr/object/exports.h"

namespace varnelo::qr {
namespace {

// A symbol drawn as text rows: '#' dark, anything else light. at() makes a
// read outside the rows fail the test.
SymbolView GridView(std::vector<std::string> rows, RgbColor dark = 0x000000,
                    RgbColor light = 0xFFFFFF) {
  // hasCode must be set, or the exporters treat the view as empty.
  SymbolView view;
  view.hasCode = true;
  view.height = static_cast<int>(rows.size());
  view.width = static_cast<int>(rows.at(0).size());
  view.darkColour = dark;
  view.lightColour = light;
  // The callback takes 1-based rows and columns, hence the minus one; rows is captured by value,
  // so the view outlives the argument.
  view.dark = [rows](int row, int column) {
    return rows.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) ==
           '#';
  };
  return view;
}

// A 23 x 23 symbol with a light border one module wide and a diagonal inside.
SymbolView Bordered23() {
  // For i from 1 to 21, column 2 and the diagonal turn dark; row 1, row 23, column 1 and column 23
  // stay light. At i = 1 both marks fall on (2, 2).
  std::vector<std::string> rows(23, std::string(23, '.'));
  for (int i = 1; i < 22; ++i) {
    rows[i][i] = '#';
    rows[i][1] = '#';
  }
  return GridView(rows);
}

// Splits on '\n' and keeps the piece after the last one, so "a\n" gives {"a", ""}; a line count
// therefore also shows whether the text ends with a line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string AsText(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The cases show the low byte written first: 0xFF8000 gives "0080FF", and 0x12345678 drops 0x12
// and gives "785634".
TEST(ColorToHex, WritesRedGreenBlueAndIgnoresTheTopByte) {
  const struct {
    RgbColor colour;
    const char* hex;
  } cases[] = {
      {0x000000, "000000"}, {0xFFFFFF, "FFFFFF"},   {0xFF8000, "0080FF"},
      {0x0A0B0C, "0C0B0A"}, {0x12345678, "785634"}, {0xFF000001, "010000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToHex(c.colour), c.hex) << std::hex << c.colour;
}

// These are checked against snprintf with %.13g, including negative zero, the smallest subnormal,
// 1e16 where the exponent form begins, 2^52 + 1, and 400 multiples of 288 / 57 of the kind module
// positions take.
TEST(FormatNumber, MatchesPrintfG13) {
  std::vector<double> values = {
      0.0,   1.0,    -2.5,      12.5,      100.0 / 23,        2.0 / 3,          1e15,
      1e16,  1e20,   1e-4,      1e-5,      1234567890123.4,   12345678901234.0, -0.0,
      1e300, 5e-324, 255.0 / 7, 0.1 + 0.2, 4503599627370497.0};
  for (int i = 0; i < 400; ++i) values.push_back(i * 288.0 / 57);
  for (double value : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.13g", value);
    EXPECT_EQ(FormatNumber(value), expected) << value;
  }
  // 100 / 23 is the module width of the 100-wide SVG case in SvgSizeArguments.
  EXPECT_EQ(FormatNumber(100.0 / 23), "4.347826086957");
}

// An id is prefix, code and the time as yymmddhhmmss, then random characters until it is 20 long:
// "PS" + "QRCD" + 12 digits is 18, so 2 are added; "ABCD" + "EFG" gives 19 and 1 is added; 20 or
// more gets none.
TEST(MakeStampId, PrefixTimeAndRandomFillToTwenty) {
  std::mt19937 random(7);
  const StampTime time{2024, 2, 3, 14, 5, 9};
  const std::regex twoRandom("PSQRCD240203140509[A-Z0-9]{2}");
  for (int i = 0; i < 50; ++i) {
    // One seeded generator serves every call, so the ids can differ from call to call while the
    // test stays repeatable.
    const std::string id = MakeStampId("PS", "QRCD", time, random);
    EXPECT_TRUE(std::regex_match(id, twoRandom)) << id;
  }
  // Prefixes of other lengths: filled up to 20; nothing added at 20 or more.
  EXPECT_TRUE(std::regex_match(MakeStampId("ABCD", "EFG", time, random),
                               std::regex("ABCDEFG240203140509[A-Z0-9]")));
  EXPECT_EQ(MakeStampId("ABCDEFGHIJ", "KLMNOPQRST", time, random),
            "ABCDEFGHIJKLMNOPQRST240203140509");
  EXPECT_EQ(MakeStampId("ABCDEFGH", "", time, random), "ABCDEFGH240203140509");
  EXPECT_EQ(MakeStampId("", "", StampTime{1999, 12, 31, 0, 0, 0}, random).substr(0, 12),
            "991231000000");
  // The clock version: prefix, twelve digits, two characters of the table.
  EXPECT_TRUE(
      std::regex_match(MakeStampId("QR", "EMFC"), std::regex("QREMFC[0-9]{12}[A-Z0-9]{2}")));
}

// "X" plus 12 digits fills 13 characters, so 7 random ones follow; 2000 ids give 14000 draws,
// which must reach all 36 of A to Z and 0 to 9.
TEST(MakeStampId, RandomCharactersCoverTheWholeTable) {
  std::mt19937 random(11);
  std::string seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = MakeStampId("X", "", StampTime{}, random);
    for (char c : id.substr(13))
      if (seen.find(c) == std::string::npos) seen += c;
  }
  EXPECT_EQ(seen.size(), 36u) << seen;
}

// Each module becomes a two-byte cell, and rows are joined by "\r\n"; with true, dark modules use
// the circle cell instead of the block cell.
TEST(ToTextArt, CellsRowsAndLineEnds) {
  const SymbolView symbol = GridView({"#..", "..#"});
  const std::string space = "\xA1\xA1", block = "\xA8\x7E", circle = "\xA1\xF1";
  EXPECT_EQ(ToTextArt(symbol), block + space + space + "\r\n" + space + space + block);
  EXPECT_EQ(ToTextArt(symbol, false), ToTextArt(symbol));
  EXPECT_EQ(ToTextArt(symbol, true), circle + space + space + "\r\n" + space + space + circle);
#ifdef _WIN32
  // Taken from the code page; one without the characters gets ASCII pairs.
  EXPECT_EQ(TextArtCellsIn(936).block, block);
  // Code page 1252 lacks the wide cells, so each cell falls back to a pair of ASCII characters.
  EXPECT_EQ(TextArtCellsIn(1252).light, "  ");
  EXPECT_EQ(TextArtCellsIn(1252).block, "##");
  EXPECT_EQ(TextArtCellsIn(1252).circle, "()");
  EXPECT_EQ(TextArtCellsIn(65001).light, "\xE3\x80\x80");
  EXPECT_EQ(TextArtCellsIn(950).light, "\xA1\x40");  // Big5
#endif
  // Every row is 2 x W bytes; no line end after the last.
  const std::string art = ToTextArt(Bordered23());
  // 23 rows of 46 bytes plus 22 line ends of 2 bytes: 1058 + 44 = 1102.
  EXPECT_EQ(art.size(), 23u * 46 + 22 * 2);
  EXPECT_NE(art.substr(art.size() - 2), "\r\n");
}

// The PostScript is three header lines, scale, the image header, the hex rows between "{<" and
// ">}", colorimage and showpage; dark 0x0000FF is written FF0000 through ColorToHex.
TEST(ExportVector, PostScriptDocument) {
  const SymbolView symbol = GridView({"#..", "..#"}, 0x0000FF, 0xFFFFFF);
  const std::string ps = AsText(ExportVector(symbol));
  const std::vector<std::string> lines = Lines(ps);
  ASSERT_EQ(lines.size(), 11u) << ps;
  EXPECT_EQ(lines[0], "%!PS");
  EXPECT_EQ(lines[1], "%%TALVERN");
  // "%!" plus a stamp id of "PS" + "QRCD" + 12 digits, filled with two random characters to 20.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("%!PSQRCD[0-9]{12}[A-Z0-9]{2}"))) << lines[2];
  EXPECT_EQ(lines[3], "3 2 scale");
  // Width, height, 8 bits, and a matrix of [W 0 0 -H 0 H] that flips y so the first data row is
  // the top of the image.
  EXPECT_EQ(lines[4], "3 2 8 [3 0 0 -2 0 2]");
  EXPECT_EQ(lines[5], "{<");
  EXPECT_EQ(lines[6], "FF0000FFFFFFFFFFFF");
  EXPECT_EQ(lines[7], "FFFFFFFFFFFFFF0000");
  EXPECT_EQ(lines[8], ">}");
  EXPECT_EQ(lines[9], "false 3 colorimage");
  EXPECT_EQ(lines[10], "showpage");  // and no line end after it
}

// 6 lines before the data, 23 hex rows, and ">}", colorimage and showpage after it; each row is 23
// modules of 6 hex digits, 138 characters.
TEST(ExportVector, PostScriptOf23By23) {
  const std::vector<std::string> lines = Lines(AsText(ExportVector(Bordered23(), 0)));
  ASSERT_EQ(lines.size(), 6u + 23 + 3);
  EXPECT_EQ(lines[3], "23 23 scale");
  EXPECT_EQ(lines[4], "23 23 8 [23 0 0 -23 0 23]");
  for (int row = 0; row < 23; ++row) EXPECT_EQ(lines[6 + row].size(), 138u) << row;
  EXPECT_EQ(lines[6], std::string(138, 'F'));
  EXPECT_EQ(lines[6 + 22], std::string(138, 'F'));
  // Row 2: the dark column 2 and the diagonal meet in one dark module.
  EXPECT_EQ(lines[7], "FFFFFF000000" + std::string(126, 'F'));
}

// The EPS has a bounding box of W by H and an image dictionary with the same hex rows, and unlike
// the PostScript it ends with a line end.
TEST(ExportVector, EpsDocument) {
  const SymbolView symbol = GridView({"#..", "..#"}, 0x0000FF, 0xFFFFFF);
  EXPECT_EQ(AsText(ExportVector(symbol, 1)),
            "%!PS-Adobe-2.0 EPSF-2.0\n"
            "%%BoundingBox: 0 0 3 2\n"
            "/DeviceRGB setcolorspace\n"
            "gsave\n"
            "<< /ImageType 1\n"
            "/Width 3 /Height 2\n"
            "/ImageMatrix [1 0 0 -1 0 2]\n"
            "/BitsPerComponent 8\n"
            "/Decode [0 1 0 1 0 1]\n"
            "/DataSource currentfile /ASCIIHexDecode filter\n"
            ">> image\n"
            "FF0000FFFFFFFFFFFF\n"
            "FFFFFFFFFFFFFF0000\n"
            ">\n"
            "grestore\n");
}

// One rect per module, row by row, at x = column - 1 and y = row - 1, with fill from ColorToHex
// and no line end after </svg>.
TEST(ExportVector, SvgDocument) {
  const SymbolView symbol = GridView({"#.", ".#"}, 0x00FF00, 0xFFFFFF);
  EXPECT_EQ(AsText(ExportVector(symbol, 2)),
            "<?xml version=\"1.0\"?>\n"
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
            "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"2\" height=\"2\">\n"
            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#00FF00\" />\n"
            "<rect x=\"1\" y=\"0\" width=\"1\" height=\"1\" fill=\"#FFFFFF\" />\n"
            "<rect x=\"0\" y=\"1\" width=\"1\" height=\"1\" fill=\"#FFFFFF\" />\n"
            "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"#00FF00\" />\n"
            "</svg>");
}

// A missing or non-positive size falls back to the module count; otherwise a module is size / 23:
// 100 / 23 = 4.347826086957 wide, so the last rect sits at x = 22 × 100 / 23 = 95.65217391304, and
// 46 / 23 = 2 puts it at y = 44.
TEST(ExportVector, SvgSizeArguments) {
  const struct {
    std::optional<int> width, height;
    const char* svgSize;
    const char* moduleSize;
    const char* lastRect;
  } cases[] = {
      {std::nullopt, std::nullopt, "width=\"23\" height=\"23\"", "width=\"1\" height=\"1\"",
       "x=\"22\" y=\"22\""},
      {100, std::nullopt, "width=\"100\" height=\"23\"", "width=\"4.347826086957\" height=\"1\"",
       "x=\"95.65217391304\" y=\"22\""},
      {0, -5, "width=\"23\" height=\"23\"", "width=\"1\" height=\"1\"", "x=\"22\" y=\"22\""},
      {-1, 46, "width=\"23\" height=\"46\"", "width=\"1\" height=\"2\"", "x=\"22\" y=\"44\""},
  };
  for (const auto& c : cases) {
    const std::string svg = AsText(ExportVector(Bordered23(), 2, c.width, c.height));
    const std::vector<std::string> lines = Lines(svg);
    // Three header lines, 529 rects and the closing tag.
    ASSERT_EQ(lines.size(), 3u + 23 * 23 + 1);
    EXPECT_NE(lines[2].find(c.svgSize), std::string::npos) << lines[2];
    for (std::size_t i = 3; i < 3 + 23 * 23; ++i)
      ASSERT_NE(lines[i].find(c.moduleSize), std::string::npos) << lines[i];
    EXPECT_NE(lines[3 + 23 * 23 - 1].find(c.lastRect), std::string::npos) << lines[3 + 23 * 23 - 1];
  }
}

// A container of the requested pixel size with the light background, then one absolutely placed
// div for every module, light ones included; "#." at 10 by 4 gives two 5 by 4 modules.
TEST(ExportHtml, ContainerAndOneDivPerModule) {
  const SymbolView symbol = GridView({"#."}, 0x0000FF, 0xEEDDCC);
  EXPECT_EQ(ExportHtml(symbol, 10, 4),
            "<div style=\"position:relative;overflow:hidden;width:10px;height:4px;"
            "background-color:#CCDDEE\">"
            "<div style=\"position:absolute;overflow:hidden;left:0px;top:0px;width:5px;"
            "height:4px;background-color:#FF0000\"></div>"
            "<div style=\"position:absolute;overflow:hidden;left:5px;top:0px;width:5px;"
            "height:4px;background-color:#CCDDEE\"></div>"
            "</div>");
  // 10 / 3 = 3.333333333333 a module, so module (3, 3) starts at 2 × 10 / 3 = 6.666666666667.
  const std::string html = ExportHtml(GridView({"#..", "...", "..#"}), 10, 10);
  EXPECT_NE(html.find("left:6.666666666667px;top:6.666666666667px;width:3.333333333333px;"
                      "height:3.333333333333px;background-color:#000000"),
            std::string::npos)
      << html;
}

// Both views give empty text and empty documents for formats 0 to 4, but HTML still gives the
// empty container at the requested size.
TEST(Exports, NoCodeGivesEmptyResults) {
  SymbolView none;
  SymbolView emptyArea = GridView({"#"});
  emptyArea.width = 0;  // negative margins can leave no area
  for (const SymbolView& symbol : {none, emptyArea}) {
    EXPECT_EQ(ToTextArt(symbol), "");
    for (std::int16_t format = 0; format <= 4; ++format)
      EXPECT_TRUE(ExportVector(symbol, format).empty()) << format;
  }
  EXPECT_EQ(ExportHtml(none, 50, 60),
            "<div style=\"position:relative;overflow:hidden;width:50px;height:60px;"
            "background-color:#FFFFFF\"></div>");
}

// This includes the int16 extremes, so no format number wraps into the valid range.
TEST(ExportVector, FormatOutsideRangeGivesEmptyBuffer) {
  const SymbolView symbol = Bordered23();
  for (int format : {5, -1, 32767, -32768})
    EXPECT_TRUE(ExportVector(symbol, static_cast<std::int16_t>(format)).empty()) << format;
#ifndef _WIN32
  // No metafiles outside Windows.
  EXPECT_TRUE(ExportVector(symbol, 3).empty());
  EXPECT_TRUE(ExportVector(symbol, 4).empty());
#endif
}

// The view of an encoder reads its ModuleAt, margins included.
TEST(MakeSymbolView, FollowsTheEncoder) {
  // A fresh encoder has no code, so its view has hasCode false and exports nothing.
  QrEncoder encoder;
  EXPECT_FALSE(MakeSymbolView(encoder).hasCode);
  EXPECT_TRUE(ExportVector(MakeSymbolView(encoder)).empty());

  const std::string message = "HELLO WORLD";
  EncodeOptions options;
  options.data = std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  options.dataLength = static_cast<int>(message.size());
  options.version = 1;
  options.level = 1;
  // Version 1 is 21 modules, plus one margin module on each side: 23.
  options.marginLeft = options.marginTop = options.marginRight = options.marginBottom = 1;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  const SymbolView view = MakeSymbolView(encoder, 0x000000, 0xFFFFFF);
  ASSERT_TRUE(view.hasCode);
  EXPECT_EQ(view.width, 23);
  EXPECT_EQ(view.height, 23);

  const std::vector<std::string> lines = Lines(AsText(ExportVector(view)));
  ASSERT_EQ(lines.size(), 6u + 23 + 3);
  EXPECT_EQ(lines[3], "23 23 scale");
  EXPECT_EQ(lines[4], "23 23 8 [23 0 0 -23 0 23]");
  EXPECT_EQ(lines[6], std::string(138, 'F'));
  EXPECT_EQ(lines[6 + 22], std::string(138, 'F'));
  // Every 6-digit group at 6 × (column - 1) must match ModuleAt at the same 1-based place, margins
  // included, black for dark.
  for (int row = 1; row <= 23; ++row) {
    ASSERT_EQ(lines[5 + row].size(), 138u);
    for (int column = 1; column <= 23; ++column)
      EXPECT_EQ(lines[5 + row].substr(6 * (column - 1), 6),
                encoder.ModuleAt(row, column) ? "000000" : "FFFFFF")
          << row << "," << column;
  }

  // Unequal margins: the top-left finder starts at (top + 1, left + 1).
  options.marginLeft = 3;
  // Width 21 + 3 + 0 = 24 and height 21 + 2 + 4 = 27; (2, 3) is still margin, (3, 4) is the first
  // finder module, and with no right margin column 24 is the top-right finder's edge.
  options.marginTop = 2;
  options.marginRight = 0;
  options.marginBottom = 4;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  const SymbolView shifted = MakeSymbolView(encoder);
  EXPECT_EQ(shifted.width, 24);
  EXPECT_EQ(shifted.height, 27);
  EXPECT_FALSE(shifted.Dark(2, 3));
  EXPECT_TRUE(shifted.Dark(3, 4));
  EXPECT_TRUE(shifted.Dark(3, 24));
}

// Margins are not validated: an image size past the int range is no area to
// draw, never a size that wrapped around.
TEST(MakeSymbolView, ASizePastTheIntRangeHasNothingToDraw) {
  QrEncoder encoder;
  const std::string message = "HELLO";
  EncodeOptions options;
  options.data = std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  options.dataLength = static_cast<int>(message.size());
  options.version = 1;
  struct Case {
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {INT_MAX, 0, INT_MAX, 0},  // 21 + 2 * (2^31 - 1) wraps to 19
      {0, INT_MIN, 0, INT_MIN},  // wraps to 21
      {INT_MAX, 1, 1, 1},        // just past INT_MAX
  };
  // Each case still encodes and the view keeps hasCode, yet Drawable is false, so every exporter
  // draws nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    options.marginLeft = c.left;
    options.marginTop = c.top;
    options.marginRight = c.right;
    options.marginBottom = c.bottom;
    ASSERT_TRUE(encoder.EncodeMatrix(options));
    const SymbolView view = MakeSymbolView(encoder);
    EXPECT_TRUE(view.hasCode);
    EXPECT_FALSE(view.Drawable());
    EXPECT_TRUE(ToTextArt(view).empty());
    EXPECT_TRUE(ExportVector(view, 2).empty());
    // Only the module divs are checked for absence; the empty container may still be written.
    EXPECT_EQ(ExportHtml(view, 10, 10).find("position:absolute"), std::string::npos);
  }
}

}  // namespace
}  // namespace varnelo::qr
