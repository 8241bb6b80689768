// The command line of qrgen, parsed into one value. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnelo::qr::cli {

// A colour as RRGGBBAA (alpha 0xFF opaque).
struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xFF;
  bool operator==(const Colour&) const = default;
};

struct Options {
  int version = 0;                  // 0..40; 0: the smallest version that fits
  int level = 2;                    // 1..4 (L, M, Q, H)
  std::optional<int> mask;          // 0..7; omitted: the encoder's default (pattern 0)
  bool automaticMask = false;       // --mask auto: the pattern with the lowest penalty
  int margin = 4;                   // light modules on every side, 0..kMaxMargin
  int scale = 4;                    // pixels per module, 1..kMaxScale
  bool allowKanji = false;          // the input is Shift JIS and may use Kanji mode
  bool byteModeOnly = false;        // every byte in byte mode, no Kanji
  std::optional<std::string> type;  // a type name as given; omitted: from -o's extension, else pbm
  std::optional<std::string> output;  // omitted or "-": standard output; with --batch a folder
  std::optional<std::string> text;    // omitted or "-": standard input
  std::optional<std::string>
      inputFile;             // -r: the input's bytes from this file ("-": standard input)
  std::optional<int> width;  // svg, html: drawing size, 1..kMaxDrawingSize
  std::optional<int> height;
  bool circles = false;                // txt: dark modules as circles
  std::optional<std::string> logo;     // raster types: picture file for the middle
  std::optional<Colour> foreground;    // dark modules
  std::optional<Colour> background;    // light modules
  std::optional<int> dpi;              // png: resolution written into the file, 1..kMaxDpi
  std::optional<std::string> payload;  // --payload TYPE
  std::vector<std::pair<std::string, std::string>> fields;  // --field NAME=VALUE, in order
  std::optional<std::string> batch;                         // --batch FILE: one code a line
  bool help = false;
  bool showVersion = false;  // -V, --version
};

inline constexpr int kMaxMargin = 100;
inline constexpr int kMaxScale = 100;
inline constexpr int kMaxDrawingSize = 100000;
inline constexpr int kMaxDpi = 100000;

struct ParseResult {
  std::optional<Options> options;  // empty on a usage error
  std::string error;               // what was wrong, for the user
};

// Arguments without the program name. Options and TEXT may come in any
// order; "--" ends the options. Short options take their value attached
// ("-s4") or as the next argument ("-s 4") and flags may be grouped ("-k8");
// long options take it after "=" ("--level=Q") or as the next argument.
ParseResult ParseArguments(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
std::string UsageText();

// The type a file name's extension names (case ignored), or nothing.
std::optional<std::string> TypeFromFileName(const std::string& path);

// The type a run writes: -t, else the output file's extension, else pbm.
std::string EffectiveType(const Options& options);

}  // namespace varnelo::qr::cli
