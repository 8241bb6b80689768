// The portable image types of qrgen and the table that names every type.
#include "qr/cli/image_writers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <tuple>
#include <utility>
#include <cstdio>
#include <string>

#include "qr/object/exports.h"

namespace varnelo::qr::cli {
namespace {

// Binary PBM (P4): 1 is black, rows packed eight pixels a byte, most
// significant bit first, each row padded to a whole byte.
std::optional<ByteBuffer> MakePbm(const ImageRequest& request, std::string&) {
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const int margin = request.options.margin;
  const int scale = request.options.scale;
  const int modules = matrix.size + 2 * margin;
  const int side = modules * scale;
  const std::string header = "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n";
  ByteBuffer out(header.begin(), header.end());
  std::vector<std::uint8_t> row((static_cast<std::size_t>(side) + 7) / 8);
  out.reserve(out.size() + row.size() * static_cast<std::size_t>(side));
  for (int my = 0; my < modules; ++my) {
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    const int y = my - margin;
    for (int px = 0; px < side; ++px) {
      const int x = px / scale - margin;
      if (y >= 0 && y < matrix.size && x >= 0 && x < matrix.size && matrix.At(x, y)) {
        row[px / 8] |= static_cast<std::uint8_t>(0x80 >> (px % 8));
      }
    }
    for (int repeat = 0; repeat < scale; ++repeat) out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A colour as the module's RgbColor, 0x00BBGGRR.
RgbColor ToRgb(const Colour& c) {
  return static_cast<RgbColor>(c.red) | static_cast<RgbColor>(c.green) << 8 |
         static_cast<RgbColor>(c.blue) << 16;
}

SymbolView ColouredView(const ImageRequest& request) {
  return MakeSymbolView(request.encoder, ToRgb(DarkColour(request.options)),
                        ToRgb(LightColour(request.options)));
}

// The side of a drawing: --width/--height as given; one of them alone: the
// other follows the symbol's proportions; neither: -s units a module.
std::pair<int, int> DrawingSize(const Options& options, const SymbolView& symbol) {
  const double aspect = static_cast<double>(symbol.height) / symbol.width;
  const auto rounded = [](double value) {
    return static_cast<int>(std::clamp(std::round(value), 1.0, double{INT_MAX}));
  };
  if (options.width && options.height) return {*options.width, *options.height};
  if (options.width) return {*options.width, rounded(*options.width * aspect)};
  if (options.height) return {rounded(*options.height / aspect), *options.height};
  return {symbol.width * options.scale, symbol.height * options.scale};
}

// Replaces the first `from` in `text` by `to`; false when it is not there.
bool ReplaceOnce(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// A 64-bit FNV-1a hash.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 0xCBF29CE484222325ULL) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// The time a reproducible stamp carries: SOURCE_DATE_EPOCH (seconds since
// 1970, UTC) when it is set to a valid value, else 1970-01-01 00:00:00.
StampTime ReproducibleStampTime() {
  long long seconds = 0;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string_view text(epoch);
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Up to the year 9999: the days below stay within a civil calendar.
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size() && value >= 0 &&
        value < 253402300800LL) {
      seconds = value;
    }
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  long long days = seconds / 86400;
  const long long rest = seconds % 86400;
  days += 719468;
  const long long era = days / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return StampTime{year,
                   month,
                   day,
                   static_cast<int>(rest / 3600),
                   static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
}

// The PostScript document carries a stamp line that the library fills with
// the clock and random characters. qrgen writes the same bytes for the same
// input: the characters come from a hash of the rest of the document (the
// symbol, its colours and size), the time from ReproducibleStampTime.
bool MakeStampReproducible(std::string& document) {
  constexpr std::string_view kStampStart = "\n%!PSQRCD";
  const std::size_t start = document.find(kStampStart);
  if (start == std::string::npos) return false;
  const std::size_t end = document.find('\n', start + 1);
  if (end == std::string::npos) return false;
  const std::uint64_t hash = Fnv1a(std::string_view(document).substr(end),
                                   Fnv1a(std::string_view(document).substr(0, start)));
  std::seed_seq seed{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(hash >> 32)};
  std::mt19937 random(seed);
  const TextBytes stamp = MakeStampId("PS", "QRCD", ReproducibleStampTime(), random);
  document.replace(start + 3, end - (start + 3), stamp);
  return true;
}

// SVG at the drawing size; EPS and PS at -s points a module, the library's
// one unit a module scaled by the command line.
template <VectorFormat format>
std::optional<ByteBuffer> MakeVector(const ImageRequest& request, std::string& error) {
  const SymbolView symbol = ColouredView(request);
  const Options& options = request.options;
  std::optional<int> width, height;
  if constexpr (format == VectorFormat::Svg) std::tie(width, height) = DrawingSize(options, symbol);
  const ByteBuffer bytes = ExportVector(symbol, static_cast<std::int16_t>(format), width, height);
  if (bytes.empty()) {
    error = "the document could not be made";
    return std::nullopt;
  }
  if constexpr (format == VectorFormat::Svg) {
    return bytes;
  } else {
    std::string document(bytes.begin(), bytes.end());
    const std::string w = std::to_string(symbol.width), h = std::to_string(symbol.height);
    const std::string scale = std::to_string(options.scale);
    const std::string sw = std::to_string(static_cast<long long>(symbol.width) * options.scale);
    const std::string sh = std::to_string(static_cast<long long>(symbol.height) * options.scale);
    bool done = false;
    if constexpr (format == VectorFormat::Eps) {
      done = ReplaceOnce(document, "%%BoundingBox: 0 0 " + w + " " + h + "\n",
                         "%%BoundingBox: 0 0 " + sw + " " + sh + "\n") &&
             ReplaceOnce(document, "\ngsave\n", "\ngsave\n" + scale + " " + scale + " scale\n");
    } else {
      done = ReplaceOnce(document, "\n" + w + " " + h + " scale\n",
                         "\n" + sw + " " + sh + " scale\n") &&
             MakeStampReproducible(document);
    }
    if (!done) {
      error = "the document could not be sized";
      return std::nullopt;
    }
    return ByteBuffer(document.begin(), document.end());
  }
}

// The HTML fragment, sized as an SVG drawing.
std::optional<ByteBuffer> MakeHtml(const ImageRequest& request, std::string&) {
  const SymbolView symbol = ColouredView(request);
  const auto [width, height] = DrawingSize(request.options, symbol);
  const TextBytes html = ExportHtml(symbol, width, height);
  return ByteBuffer(html.begin(), html.end());
}

// The character art. On Windows it is in the ANSI code page, as the module
// makes it; elsewhere the system's text is UTF-8, so its three characters
// (ideographic space and the two dark marks) are written in UTF-8.
std::optional<ByteBuffer> MakeTextArt(const ImageRequest& request, std::string&) {
  const TextBytes art = ToTextArt(MakeSymbolView(request.encoder), request.options.circles);
#ifdef _WIN32
  return ByteBuffer(art.begin(), art.end());
#else
  struct Mapping {
    std::string_view gbk, utf8;
  };
  static constexpr std::array kMappings = {
      Mapping{"\xA1\xA1", "\xE3\x80\x80"},  // U+3000 ideographic space
      Mapping{"\xA1\xF1", "\xE2\x97\x8F"},  // U+25CF black circle
      Mapping{"\xA8\x7E", "\xE2\x96\x87"},  // U+2587 lower seven eighths block
  };
  ByteBuffer out;
  for (std::size_t i = 0; i < art.size();) {
    const auto byte = static_cast<unsigned char>(art[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    const std::string_view pair(art.data() + i, std::min<std::size_t>(2, art.size() - i));
    const auto found = std::find_if(kMappings.begin(), kMappings.end(),
                                    [&](const Mapping& m) { return m.gbk == pair; });
    const std::string_view utf8 = found != kMappings.end() ? found->utf8 : std::string_view("?");
    out.insert(out.end(), utf8.begin(), utf8.end());
    i += pair.size();
  }
  return out;
#endif
}

// The symbol for a terminal: two module rows a text line in half blocks,
// the quiet zone included, rows ended by LF. utf8 draws dark modules with the
// terminal's text colour (light terminals), utf8i light ones (dark
// terminals); ansi sets both colours itself.
enum class Terminal { Utf8, Utf8Inverted, Ansi };

// The SGR parameters of a colour: the basic black and bright white where they
// are meant, 24-bit colour otherwise.
std::string AnsiColour(const Colour& c, bool background) {
  if (c == Colour{0, 0, 0}) return background ? "40" : "30";
  if (c == Colour{0xFF, 0xFF, 0xFF}) return background ? "107" : "97";
  return std::string(background ? "48" : "38") + ";2;" + std::to_string(c.red) + ";" +
         std::to_string(c.green) + ";" + std::to_string(c.blue);
}

template <Terminal kind>
std::optional<ByteBuffer> MakeTerminal(const ImageRequest& request, std::string&) {
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const int margin = request.options.margin;
  const int side = matrix.size + 2 * margin;
  auto dark = [&](int x, int y) {
    x -= margin;
    y -= margin;
    return x >= 0 && y >= 0 && x < matrix.size && y < matrix.size && matrix.At(x, y) != 0;
  };
  static constexpr std::string_view kCells[4] = {" ", "\xE2\x96\x80", "\xE2\x96\x84",
                                                 "\xE2\x96\x88"};
  std::string out;
  const std::string darkColour = AnsiColour(DarkColour(request.options), false);
  const std::string lightColour = AnsiColour(LightColour(request.options), false);
  const std::string darkBack = AnsiColour(DarkColour(request.options), true);
  const std::string lightBack = AnsiColour(LightColour(request.options), true);
  for (int y = 0; y < side; y += 2) {
    int shown = -1;  // ansi: the colours last set (top + 2 * bottom)
    for (int x = 0; x < side; ++x) {
      const bool top = dark(x, y);
      const bool bottom = y + 1 < side && dark(x, y + 1);  // below the last row: light
      if constexpr (kind == Terminal::Ansi) {
        // An upper half block: its colour the top module's, the cell's
        // background the bottom module's.
        const int state = (top ? 1 : 0) + (bottom ? 2 : 0);
        if (state != shown) {
          out += "\x1B[" + (top ? darkColour : lightColour) + ";" +
                 (bottom ? darkBack : lightBack) + "m";
          shown = state;
        }
        out += kCells[1];
      } else {
        const bool invert = kind == Terminal::Utf8Inverted;
        out += kCells[((top != invert) ? 1 : 0) + ((bottom != invert) ? 2 : 0)];
      }
    }
    if constexpr (kind == Terminal::Ansi) out += "\x1B[0m";
    out += "\n";
  }
  return ByteBuffer(out.begin(), out.end());
}

// The bytes that are encoded, as they are (a payload's text, for example).
std::optional<ByteBuffer> MakeText(const ImageRequest& request, std::string&) {
  return ByteBuffer(request.message.begin(), request.message.end());
}

constexpr std::array kPortableTypes = {
    ImageType{"pbm", "binary portable bitmap (P4), -s pixels a module", MakePbm, 0, "pbm"},
    ImageType{"svg", "SVG drawing, -s pixels a module (or --width/--height)",
              MakeVector<VectorFormat::Svg>, kTakesSize | kTakesColour, "svg"},
    ImageType{"eps", "Encapsulated PostScript, -s points a module", MakeVector<VectorFormat::Eps>,
              kTakesColour, "eps"},
    ImageType{"ps", "PostScript, -s points a module", MakeVector<VectorFormat::PostScript>,
              kTakesColour, "ps"},
    ImageType{"html", "HTML fragment, -s pixels a module (or --width/--height)", MakeHtml,
              kTakesSize | kTakesColour, "html htm"},
    ImageType{"txt", "character art, one character a module (--circles)", MakeTextArt,
              kTakesCircles, "txt"},
    ImageType{"utf8", "terminal: half blocks, two module rows a line (light terminals)",
              MakeTerminal<Terminal::Utf8>, 0, ""},
    ImageType{"utf8i", "terminal: utf8 inverted, for dark terminals",
              MakeTerminal<Terminal::Utf8Inverted>, 0, ""},
    ImageType{"ansi", "terminal: half blocks in the code's own colours",
              MakeTerminal<Terminal::Ansi>, kTakesColour, ""},
    ImageType{"text", "the text that is encoded (a payload's, for example)", MakeText, 0, ""},
};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <typename Match>
const ImageType* FindType(Match&& match) {
  for (const ImageType& type : kPortableTypes) {
    if (match(type)) return &type;
  }
  for (const ImageType& type : PlatformImageTypes()) {
    if (match(type)) return &type;
  }
  return nullptr;
}

}  // namespace

Colour DarkColour(const Options& options) { return options.foreground.value_or(Colour{0, 0, 0}); }
Colour LightColour(const Options& options) {
  return options.background.value_or(Colour{0xFF, 0xFF, 0xFF});
}

const ImageType* FindImageType(std::string_view name) {
  return FindType([&](const ImageType& type) { return SameText(type.name, name); });
}

const ImageType* FindImageTypeByExtension(std::string_view extension) {
  return FindType([&](const ImageType& type) {
    std::string_view list = type.extensions;
    while (!list.empty()) {
      const std::size_t space = list.find(' ');
      if (SameText(list.substr(0, space), extension)) return true;
      list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
    }
    return false;
  });
}

bool AnyTypeTakes(ImageOption option) {
  return FindType([&](const ImageType& type) { return (type.takes & option) != 0; }) != nullptr;
}

std::string ImageTypeList() {
  std::string out;
  auto list = [&](std::span<const ImageType> types) {
    for (const ImageType& type : types) {
      std::string name(type.name);
      name.resize(8, ' ');
      out += "                         " + name + std::string(type.description) + "\n";
    }
  };
  list(kPortableTypes);
  list(PlatformImageTypes());
  return out;
}

}  // namespace varnelo::qr::cli
