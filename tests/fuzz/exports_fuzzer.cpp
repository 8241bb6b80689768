// The vector and text exports of a symbol under any margins (negative and
// huge included), colours, drawing sizes and format codes. Each document is
// read back and must be well formed, of the size asked for, and show every
// module of the symbol in its colour:
//   - SVG and the HTML fragment are parsed as XML (expat); their rectangles
//     and divs tile the drawing module by module.
//   - PostScript and EPS: their lines, the image size and one hex sample of
//     the right colour a module, first row first.
//   - Character art: one row a line, one cell a module.
// A view whose size does not fit an int, or that has no area, has nothing to
// draw: every export then gives its empty result.
//
// Input: the encode and export parameters and a short message
// (FuzzedDataProvider); the symbol is mostly of versions 1 to 4, the smallest
// that holds the message, so that nearly every input reaches the exports.
#include <expat.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qr/encode/qr_encoder.h"
#include "qr/object/exports.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using varnelo::fuzzing::Expect;
using varnelo::fuzzing::Fail;
using varnelo::fuzzing::g_part;

namespace qr = varnelo::qr;
using std::string;
using std::string_view;

// The symbol as the exports must draw it: W x H modules, margins included.
struct Symbol {
  long long width = 0, height = 0;  // exact, may be out of the int range
  const qr::ModuleMatrix* matrix = nullptr;
  qr::Margins margins;
  qr::RgbColor dark = 0, light = 0;

  bool Dark(long long row, long long column) const {  // 1-based
    const long long x = column - 1 - margins.left, y = row - 1 - margins.top;
    if (x < 0 || y < 0 || x >= matrix->size || y >= matrix->size) return false;
    return matrix->cells[y * matrix->stride + x] != 0;
  }
  const string& Hex(long long row, long long column) const {
    return Dark(row, column) ? darkHex : lightHex;
  }
  string darkHex, lightHex;
};

// Red, green and blue of 0x00BBGGRR as six upper-case hex digits.
string HexOf(qr::RgbColor c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return hex;
}

std::vector<string_view> Lines(string_view text, string_view end) {
  std::vector<string_view> lines;
  while (true) {
    const std::size_t at = text.find(end);
    lines.push_back(text.substr(0, at));
    if (at == string_view::npos) return lines;
    text.remove_prefix(at + end.size());
  }
}

// A number written like %.13g: finite, nothing else in the text, and within
// 13 significant digits of the exact value.
void ExpectNumber(const string& text, double exact, const char* what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  Expect(!text.empty() && end == text.c_str() + text.size() && std::isfinite(value), what);
  Expect(std::fabs(value - exact) <= 1e-12 * std::max(1.0, std::fabs(exact)), what);
  Expect(text.find_first_not_of("0123456789.-e+") == string::npos, what);
}

// ---------------------------------------------------------------------------
// XML

struct Element {
  string name;
  std::vector<std::pair<string, string>> attributes;
  int depth = 0;
};

struct Document {
  std::vector<Element> elements;
  int depth = 0;
  bool text = false;   // character data other than white space
  string declaration;  // "version encoding standalone" of the XML declaration
  string doctype;      // "name public-id system-id" of the document type
};

std::optional<Document> ParseXml(string_view xml) {
  Document document;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &document);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& d = *static_cast<Document*>(data);
        Element element{name, {}, d.depth++};
        for (int i = 0; attributes[i]; i += 2)
          element.attributes.emplace_back(attributes[i], attributes[i + 1]);
        d.elements.push_back(std::move(element));
      },
      [](void* data, const XML_Char*) { --static_cast<Document*>(data)->depth; });
  XML_SetXmlDeclHandler(
      parser, [](void* data, const XML_Char* version, const XML_Char* encoding, int standalone) {
        static_cast<Document*>(data)->declaration = string(version ? version : "-") + " " +
                                                    (encoding ? encoding : "-") + " " +
                                                    std::to_string(standalone);
      });
  XML_SetStartDoctypeDeclHandler(parser, [](void* data, const XML_Char* name,
                                            const XML_Char* system, const XML_Char* id, int) {
    static_cast<Document*>(data)->doctype =
        string(name) + " " + (id ? id : "-") + " " + (system ? system : "-");
  });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
    for (int i = 0; i < length; ++i)
      if (s[i] != '\n' && s[i] != ' ') static_cast<Document*>(data)->text = true;
  });
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok) return std::nullopt;
  return document;
}

// The attributes, in the order written, must be exactly `names`.
std::vector<string> Attributes(const Element& e, std::initializer_list<const char*> names) {
  Expect(e.attributes.size() == names.size(), "not the attributes expected");
  std::vector<string> values;
  auto name = names.begin();
  for (const auto& [key, value] : e.attributes) {
    Expect(key == *name++, "not the attributes expected");
    values.push_back(value);
  }
  return values;
}

// ---------------------------------------------------------------------------

void CheckSvg(const Symbol& s, string_view svg, std::optional<int> width,
              std::optional<int> height) {
  g_part = "SVG";
  const std::optional<Document> document = ParseXml(svg);
  Expect(document.has_value(), "not well-formed XML");
  Expect(!document->text, "text between the elements");
  Expect(document->declaration == "1.0 - -1", "not the XML declaration of version 1.0 alone");
  Expect(document->doctype ==
             "svg -//W3C//DTD SVG 1.1//EN http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd",
         "not the SVG 1.1 document type");
  const auto& elements = document->elements;
  Expect(elements.size() == static_cast<std::size_t>(s.width * s.height) + 1,
         "not one rect a module");
  const long long wd = width.value_or(0) > 0 ? *width : s.width;
  const long long ht = height.value_or(0) > 0 ? *height : s.height;
  Expect(elements[0].name == "svg" && elements[0].depth == 0, "no svg root");
  const std::vector<string> root = Attributes(elements[0], {"xmlns", "version", "width", "height"});
  Expect(root[0] == "http://www.w3.org/2000/svg" && root[1] == "1.1", "not SVG 1.1");
  Expect(root[2] == std::to_string(wd) && root[3] == std::to_string(ht), "not the size asked for");
  const double moduleWidth = static_cast<double>(wd) / s.width;
  const double moduleHeight = static_cast<double>(ht) / s.height;
  std::size_t i = 1;
  for (long long r = 1; r <= s.height; ++r) {
    for (long long c = 1; c <= s.width; ++c, ++i) {
      const Element& rect = elements[i];
      Expect(rect.name == "rect" && rect.depth == 1, "not a rect in the root");
      const std::vector<string> a = Attributes(rect, {"x", "y", "width", "height", "fill"});
      ExpectNumber(a[0], static_cast<double>(c - 1) * wd / s.width, "x is not the column's");
      ExpectNumber(a[1], static_cast<double>(r - 1) * ht / s.height, "y is not the row's");
      ExpectNumber(a[2], moduleWidth, "not the module width");
      ExpectNumber(a[3], moduleHeight, "not the module height");
      Expect(a[4] == "#" + s.Hex(r, c), "not the module's colour");
    }
  }
}

// The container of widthPx x heightPx and, when the symbol has an area, one
// div a module.
void CheckHtml(const Symbol& s, bool drawable, string_view html, int widthPx, int heightPx) {
  g_part = "HTML";
  const std::optional<Document> document = ParseXml(html);
  Expect(document.has_value(), "not well-formed");
  Expect(!document->text, "text between the elements");
  const auto& elements = document->elements;
  const std::size_t modules = drawable ? static_cast<std::size_t>(s.width * s.height) : 0;
  Expect(elements.size() == modules + 1, "not one div a module");
  Expect(elements[0].name == "div" && elements[0].depth == 0, "no container");
  Expect(Attributes(elements[0], {"style"})[0] ==
             "position:relative;overflow:hidden;width:" + std::to_string(widthPx) +
                 "px;height:" + std::to_string(heightPx) + "px;background-color:#" + s.lightHex,
         "not the container asked for");
  const double moduleWidth = static_cast<double>(widthPx) / s.width;
  const double moduleHeight = static_cast<double>(heightPx) / s.height;
  for (std::size_t i = 1; i < elements.size(); ++i) {
    const long long r = (i - 1) / s.width + 1, c = (i - 1) % s.width + 1;
    Expect(elements[i].name == "div" && elements[i].depth == 1, "not a div in the container");
    // name:value declarations, each ended by ";" but the last.
    std::vector<std::pair<string, string>> declarations;
    const string style = Attributes(elements[i], {"style"})[0];
    for (string_view d : Lines(style, ";")) {
      const std::size_t colon = d.find(':');
      Expect(colon != string_view::npos, "a declaration without a colon");
      declarations.emplace_back(string(d.substr(0, colon)), string(d.substr(colon + 1)));
    }
    Expect(declarations.size() == 7 && declarations[0].first == "position" &&
               declarations[0].second == "absolute" && declarations[1].first == "overflow" &&
               declarations[1].second == "hidden",
           "not an absolutely placed box");
    const auto pixels = [&](int k, const char* name, double exact) {
      const string& value = declarations[k].second;
      Expect(declarations[k].first == name && value.size() > 2 &&
                 value.compare(value.size() - 2, 2, "px") == 0,
             "not a length in px");
      ExpectNumber(value.substr(0, value.size() - 2), exact, name);
    };
    pixels(2, "left", moduleWidth * (c - 1));
    pixels(3, "top", moduleHeight * (r - 1));
    pixels(4, "width", moduleWidth);
    pixels(5, "height", moduleHeight);
    Expect(
        declarations[6].first == "background-color" && declarations[6].second == "#" + s.Hex(r, c),
        "not the module's colour");
  }
}

// The hex rows of PostScript and EPS: lines[first..first + H), one sample a
// module.
void CheckHexRows(const Symbol& s, const std::vector<string_view>& lines, std::size_t first) {
  Expect(lines.size() >= first + s.height, "hex rows missing");
  for (long long r = 1; r <= s.height; ++r) {
    string row;
    for (long long c = 1; c <= s.width; ++c) row += s.Hex(r, c);
    Expect(lines[first + r - 1] == row, "a hex row is not the modules' colours");
  }
}

void CheckPostScript(const Symbol& s, string_view ps) {
  g_part = "PostScript";
  const std::vector<string_view> lines = Lines(ps, "\n");
  const string w = std::to_string(s.width), h = std::to_string(s.height);
  Expect(lines.size() == static_cast<std::size_t>(s.height) + 9, "not the lines of the document");
  Expect(lines[0] == "%!PS" && lines[1] == "%%TALVERN", "no header");
  const string_view stamp = lines[2];
  Expect(stamp.size() == 22 && stamp.substr(0, 8) == "%!PSQRCD" &&
             stamp.substr(8, 12).find_first_not_of("0123456789") == string_view::npos &&
             stamp.substr(20).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                 string_view::npos,
         "not the stamp");
  Expect(lines[3] == w + " " + h + " scale", "not scaled to the image");
  Expect(lines[4] == w + " " + h + " 8 [" + w + " 0 0 -" + h + " 0 " + h + "]",
         "not the image, first row at the top");
  Expect(lines[5] == "{<", "no data");
  CheckHexRows(s, lines, 6);
  const std::size_t after = 6 + s.height;
  Expect(lines[after] == ">}" && lines[after + 1] == "false 3 colorimage" &&
             lines[after + 2] == "showpage",
         "not the ending");
}

void CheckEps(const Symbol& s, string_view eps) {
  g_part = "EPS";
  const std::vector<string_view> lines = Lines(eps, "\n");
  const string w = std::to_string(s.width), h = std::to_string(s.height);
  const std::vector<string> head = {"%!PS-Adobe-2.0 EPSF-2.0",
                                    "%%BoundingBox: 0 0 " + w + " " + h,
                                    "/DeviceRGB setcolorspace",
                                    "gsave",
                                    "<< /ImageType 1",
                                    "/Width " + w + " /Height " + h,
                                    "/ImageMatrix [1 0 0 -1 0 " + h + "]",
                                    "/BitsPerComponent 8",
                                    "/Decode [0 1 0 1 0 1]",
                                    "/DataSource currentfile /ASCIIHexDecode filter",
                                    ">> image"};
  Expect(lines.size() == head.size() + s.height + 3, "not the lines of the document");
  for (std::size_t i = 0; i < head.size(); ++i) Expect(lines[i] == head[i], "not the header");
  CheckHexRows(s, lines, head.size());
  const std::size_t after = head.size() + s.height;
  Expect(lines[after] == ">" && lines[after + 1] == "grestore" && lines[after + 2].empty(),
         "not the ending");
}

void CheckTextArt(const Symbol& s, string_view art, bool circles) {
  g_part = "text art";
  // The target locale's GBK cells: U+3000, U+2587 and U+25CF.
  const string_view light = "\xA1\xA1", dark = circles ? "\xA1\xF1" : "\xA8\x7E";
  const std::vector<string_view> rows = Lines(art, "\r\n");
  Expect(rows.size() == static_cast<std::size_t>(s.height), "not one line a row");
  for (long long r = 1; r <= s.height; ++r) {
    const string_view row = rows[r - 1];
    Expect(row.size() == 2 * static_cast<std::size_t>(s.width), "not one cell a module");
    for (long long c = 1; c <= s.width; ++c)
      Expect(row.substr(2 * (c - 1), 2) == (s.Dark(r, c) ? dark : light), "a wrong cell");
  }
}

int PickMargin(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange(0, 3) < 3 ? in.ConsumeIntegralInRange(-8, 16)
                                             : in.ConsumeIntegral<int>();
}

std::optional<int> PickSize(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::nullopt;
    case 1:
      return in.ConsumeIntegral<int>();
    default:
      return in.ConsumeIntegralInRange(-5, 1000);
  }
}

string Text(const qr::ByteBuffer& bytes) { return string(bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // What selects the most code first: a short input still reaches it.
  const std::int16_t format = in.ConsumeIntegralInRange(0, 3) < 3
                                  ? in.ConsumeIntegralInRange<std::int16_t>(0, 4)
                                  : in.ConsumeIntegral<std::int16_t>();
  const std::optional<int> svgWidth = PickSize(in), svgHeight = PickSize(in);
  const int htmlWidth = PickSize(in).value_or(0), htmlHeight = PickSize(in).value_or(0);
  const bool circles = in.ConsumeBool();
  qr::EncodeOptions options;
  options.marginLeft = PickMargin(in);
  options.marginTop = PickMargin(in);
  options.marginRight = PickMargin(in);
  options.marginBottom = PickMargin(in);
  const qr::RgbColor dark = in.ConsumeIntegral<std::uint32_t>();
  const qr::RgbColor light = in.ConsumeIntegral<std::uint32_t>();
  options.version = in.ConsumeIntegralInRange(0, 7) < 7 ? 0 : in.ConsumeIntegralInRange(1, 40);
  options.level = in.ConsumeIntegralInRange(1, 4);
  options.mask = in.ConsumeIntegralInRange(0, 7);
  const std::string message = in.ConsumeRandomLengthString(32);
  options.data = std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  options.dataLength = static_cast<int>(message.size());

  static qr::QrEncoder encoder;
  if (!encoder.EncodeMatrix(options)) return 0;

  const qr::SymbolView view = qr::MakeSymbolView(encoder, dark, light);
  Symbol s;
  s.matrix = &encoder.Matrix();
  s.margins = encoder.StoredMargins();
  s.width = static_cast<long long>(s.matrix->size) + s.margins.left + s.margins.right;
  s.height = static_cast<long long>(s.matrix->size) + s.margins.top + s.margins.bottom;
  s.dark = dark;
  s.light = light;
  s.darkHex = HexOf(dark);
  s.lightHex = HexOf(light);
  const bool fits = s.width > 0 && s.height > 0 && s.width <= INT_MAX && s.height <= INT_MAX;
  g_part = "view";
  Expect(view.hasCode, "no code after an encode");
  Expect(view.Drawable() == fits, "drawable is not whether the size fits");
  if (fits) Expect(view.width == s.width && view.height == s.height, "not the image size");

  // Each module becomes an element: keep the documents to a size a run can
  // read back.
  if (fits && s.width * s.height > 5000) return 0;
  const qr::ByteBuffer document = qr::ExportVector(view, format, svgWidth, svgHeight);
  const string html = qr::ExportHtml(view, htmlWidth, htmlHeight);
  const string art = qr::ToTextArt(view, circles);
  if (!fits) {
    g_part = "no area";
    Expect(document.empty() && art.empty(), "drew a symbol without an area");
    CheckHtml(s, false, html, htmlWidth, htmlHeight);
    return 0;
  }
  CheckHtml(s, true, html, htmlWidth, htmlHeight);
  CheckTextArt(s, art, circles);
  switch (format) {
    case 0:
      CheckPostScript(s, Text(document));
      break;
    case 1:
      CheckEps(s, Text(document));
      break;
    case 2:
      CheckSvg(s, Text(document), svgWidth, svgHeight);
      break;
    default:
      // The metafiles are the Windows tree's; other codes give nothing.
      g_part = "other format";
      Expect(document.empty(), "a document for a format without one");
  }
  return 0;
}
