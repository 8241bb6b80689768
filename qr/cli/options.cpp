// Command-line parsing of qrgen.
#include "qr/cli/options.h"

#include <array>
#include <charconv>
#include <string_view>

#include "qr/cli/image_writers.h"

namespace varnelo::qr::cli {
namespace {

// A whole decimal integer within [low, high], or nothing.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
  // Parses with std::from_chars, which takes no leading '+' or whitespace, and demands that the
  // whole text is used. So "12x" fails because ptr stops short of end, "" fails on the emptiness
  // test, "41" fails for high 40, and a number too large for int fails through ec.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
    return std::nullopt;
  return value;
}

// Maps the letter, in either case, to 1..4. make_code.cpp indexes kLevelLetters "?LMQH" with this
// number, so index 0 is never produced.
std::optional<int> ParseLevel(std::string_view text) {
  if (text.size() != 1) return std::nullopt;
  switch (text[0]) {
    case 'L':
    case 'l':
      return 1;
    case 'M':
    case 'm':
      return 2;
    case 'Q':
    case 'q':
      return 3;
    case 'H':
    case 'h':
      return 4;
    default:
      return std::nullopt;
  }
}

// RRGGBB or RRGGBBAA in hexadecimal digits.
std::optional<Colour> ParseColour(std::string_view text) {
  // Six digits leave alpha at its preset 0xFF, so "FF8000" gives red 255, green 128, blue 0, alpha
  // 255. Eight digits run the loop a fourth time and overwrite alpha.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 0xFF};
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    unsigned value = 0;
    const char* first = text.data() + 2 * i;
    // Base 16 from_chars accepts both digit cases and no "0x" prefix. The ptr check rejects a pair
    // whose second character is not a hex digit.
    const auto [ptr, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc() || ptr != first + 2) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(value);
  }
  return Colour{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Folds ASCII letters only; other bytes, such as those of UTF-8 sequences, pass through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class Key {
  Version,
  Level,
  Mask,
  Margin,
  Scale,
  Kanji,
  EightBit,
  Type,
  Output,
  ReadFrom,
  Width,
  Height,
  Circles,
  Logo,
  Foreground,
  Background,
  Dpi,
  Payload,
  Field,
  Batch,
  Help,
  ShowVersion
};

// Several entries may share one key: -s, --size and --scale all reach Key::Scale and set the same
// field.
struct KnownOption {
  char shortName;  // 0: none
  std::string_view longName;
  Key key;
  bool takesValue;
};

// The letters follow qrencode's where the two tools do the same thing.
constexpr std::array kKnownOptions = {
    KnownOption{'v', "symversion", Key::Version, true},
    KnownOption{'l', "level", Key::Level, true},
    KnownOption{0, "mask", Key::Mask, true},
    KnownOption{'m', "margin", Key::Margin, true},
    KnownOption{'s', "size", Key::Scale, true},
    KnownOption{0, "scale", Key::Scale, true},
    KnownOption{'k', "kanji", Key::Kanji, false},
    KnownOption{'8', "8bit", Key::EightBit, false},
    KnownOption{'t', "type", Key::Type, true},
    KnownOption{'o', "output", Key::Output, true},
    KnownOption{'r', "read-from", Key::ReadFrom, true},
    KnownOption{0, "width", Key::Width, true},
    KnownOption{0, "height", Key::Height, true},
    KnownOption{0, "circles", Key::Circles, false},
    KnownOption{0, "logo", Key::Logo, true},
    KnownOption{0, "foreground", Key::Foreground, true},
    KnownOption{0, "background", Key::Background, true},
    KnownOption{'d', "dpi", Key::Dpi, true},
    KnownOption{0, "payload", Key::Payload, true},
    KnownOption{0, "field", Key::Field, true},
    KnownOption{0, "batch", Key::Batch, true},
    KnownOption{'h', "help", Key::Help, false},
    KnownOption{'V', "version", Key::ShowVersion, false},
};

// The shortName test keeps long-only entries, whose shortName is 0, from matching a NUL byte
// inside an argument.
const KnownOption* FindShort(char c) {
  for (const KnownOption& s : kKnownOptions) {
    if (s.shortName != 0 && s.shortName == c) return &s;
  }
  return nullptr;
}

// Exact, case-sensitive match on the text after "--" and before any '='.
const KnownOption* FindLong(std::string_view name) {
  for (const KnownOption& s : kKnownOptions) {
    if (s.longName == name) return &s;
  }
  return nullptr;
}

// Stores one option's value; an error text when the value is not acceptable.
std::string Apply(Options& options, Key key, const std::string& name, std::string_view value) {
  // name is the option as the user wrote it, so a bad -l gives "invalid value 'X' for -l (expected
  // L, M, Q or H)".
  const auto invalid = [&](std::string_view expected) {
    return "invalid value '" + std::string(value) + "' for " + name + " (expected " +
           std::string(expected) + ")";
  };
  // A whole number in [low, high] into `field`.
  const auto setNumber = [&](auto& field, int low, int high) -> std::string {
    // The field is deduced with auto&, so the same lambda fills plain int fields and optional ones
    // such as mask.
    const std::optional<int> number = ParseInt(value, low, high);
    if (!number) return invalid(std::to_string(low) + ".." + std::to_string(high));
    field = *number;
    return "";
  };
  const auto setText = [&](std::optional<std::string>& field,
                           std::string_view expected) -> std::string {
    // An empty value, as in "--output=", is refused here; "-" passes and is read later as standard
    // input or output.
    if (value.empty()) return invalid(expected);
    field = std::string(value);
    return "";
  };
  switch (key) {
    case Key::Version:
      return setNumber(options.version, 0, 40);
    case Key::Mask:
      // "auto" in any case clears an earlier numeric --mask, so the last --mask given decides.
      if (Lower(value) == "auto") {
        options.automaticMask = true;
        options.mask.reset();
        return "";
      }
      options.automaticMask = false;
      // Checks the number before setNumber runs so that the error text also offers "auto", rather
      // than only "0..7".
      if (!ParseInt(value, 0, 7)) return invalid("0..7 or auto");
      return setNumber(options.mask, 0, 7);
    case Key::Margin:
      return setNumber(options.margin, 0, kMaxMargin);
    case Key::Scale:
      return setNumber(options.scale, 1, kMaxScale);
    case Key::Level: {
      const std::optional<int> level = ParseLevel(value);
      if (!level) return invalid("L, M, Q or H");
      options.level = *level;
      return "";
    }
    case Key::Type:
      // The name is looked up as the user typed it but stored lowercased, so later lookups through
      // EffectiveType see the lower form.
      if (!FindImageType(value)) return "unknown type '" + std::string(value) + "'";
      options.type = Lower(value);
      return "";
    case Key::Output:
      return setText(options.output, "a file name or -");
    case Key::ReadFrom:
      return setText(options.inputFile, "a file name or -");
    case Key::Kanji:
      options.allowKanji = true;
      return "";
    case Key::EightBit:
      options.byteModeOnly = true;
      return "";
    case Key::Width:
      return setNumber(options.width, 1, kMaxDrawingSize);
    case Key::Height:
      return setNumber(options.height, 1, kMaxDrawingSize);
    case Key::Circles:
      options.circles = true;
      return "";
    case Key::Logo:
      return setText(options.logo, "a file name");
    case Key::Foreground:
    case Key::Background: {
      const std::optional<Colour> colour = ParseColour(value);
      if (!colour) return invalid("RRGGBB or RRGGBBAA in hexadecimal");
      (key == Key::Foreground ? options.foreground : options.background) = colour;
      return "";
    }
    case Key::Dpi:
      return setNumber(options.dpi, 1, kMaxDpi);
    case Key::Payload:
      return setText(options.payload, "a payload type, see --payload help");
    case Key::Field: {
      // Splits at the first '=', so "url=a=b" stores ("url", "a=b"). An empty value is kept, an
      // empty name is refused, and repeated fields are appended in order.
      const std::size_t eq = value.find('=');
      if (eq == std::string_view::npos || eq == 0) return invalid("NAME=VALUE");
      options.fields.emplace_back(std::string(value.substr(0, eq)),
                                  std::string(value.substr(eq + 1)));
      return "";
    }
    case Key::Batch:
      return setText(options.batch, "a file name");
    case Key::Help:
      options.help = true;
      return "";
    case Key::ShowVersion:
      options.showVersion = true;
      return "";
  }
  // Reached only if key holds a value outside the enumerators; every case above returns.
  return "";
}

// Combinations that no single option can judge.
std::string CheckCombinations(const Options& options) {
  // Run answers these requests before reading any input, so no combination needs to be valid for
  // them.
  if (options.help || options.showVersion) return "";
  if (options.payload && *options.payload == "help") return "";
  // A TEXT of "-" still counts as TEXT, so "qrgen - -r file" counts two inputs and is refused.
  const int inputs = (options.text ? 1 : 0) + (options.inputFile ? 1 : 0) +
                     (options.payload ? 1 : 0) + (options.batch ? 1 : 0);
  if (inputs > 1) return "give only one of TEXT, -r, --payload and --batch";
  if (!options.fields.empty() && !options.payload) return "--field needs --payload";
  // In batch mode -o names a folder; "-" cannot be one, so it counts as absent.
  if (options.batch && (!options.output || *options.output == "-")) {
    return "--batch needs -o FOLDER for the files it writes";
  }
  if (options.automaticMask && options.mask) return "give --mask once";
  // The type may come from -o's extension, so the checks below judge the type that will actually
  // be written.
  const std::string typeName = EffectiveType(options);
  const ImageType* type = FindImageType(typeName);
  if (!type) return "unknown type '" + typeName + "'";
  const auto takes = [&](ImageOption option) { return (type->takes & option) != 0; };
  // Walks a fixed list of names and keeps only the types this build has that carry the bit, in the
  // list's order; names unknown to the build are skipped.
  const auto typesTaking = [](ImageOption option) {
    std::string names;
    for (const std::string_view name :
         {"pbm", "png", "svg", "eps", "ps", "html", "txt", "utf8", "utf8i", "ansi", "text", "bmp",
          "jpeg", "gif", "tiff", "wmf", "emf"}) {
      const ImageType* t = FindImageType(name);
      if (t && (t->takes & option)) names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names.empty() ? std::string() : "the types " + names;
  };
  // "--x needs the types a, b (type c)", or that no type of this build has it.
  const auto needs = [&](const std::string& what, ImageOption option) {
    const std::string types = typesTaking(option);
    if (types.empty()) return what + " is not available in this build";
    return what + (what.find(" and ") != std::string::npos ? " need " : " needs ") + types +
           " (type " + typeName + ")";
  };
  if ((options.width || options.height) && !takes(kTakesSize))
    return needs("--width and --height", kTakesSize);
  if (options.circles && !takes(kTakesCircles)) return needs("--circles", kTakesCircles);
  if (options.logo && !takes(kTakesLogo)) return needs("--logo", kTakesLogo);
  if ((options.foreground || options.background) && !takes(kTakesColour)) {
    return needs("--foreground and --background", kTakesColour);
  }
  // Any colour whose alpha byte is not 0xFF asks for transparency; six-digit colours never do.
  const bool alpha = (options.foreground && options.foreground->alpha != 0xFF) ||
                     (options.background && options.background->alpha != 0xFF);
  if (alpha && !takes(kTakesAlpha)) return needs("a colour with transparency", kTakesAlpha);
  if (options.dpi && !takes(kTakesDpi)) return needs("-d", kTakesDpi);
  // Types flagged kReencodes have the message encoded again by another encoder. In the Windows
  // raster writer, the GenerateOptions passed to that encoder carry no byte-mode-only setting.
  if (options.byteModeOnly && takes(kReencodes))
    return "-8 is not available for the type " + typeName;
  if (options.byteModeOnly && options.allowKanji) return "-8 and -k exclude each other";
  return "";
}

}  // namespace

// Takes the text after the last dot only when that dot follows the last '/' or '\'. So
// "out/code.png" gives "png", while "dir.v2/code" and "code." give nothing.
std::optional<std::string> TypeFromFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot + 1 == path.size()) {
    return std::nullopt;
  }
  const ImageType* type = FindImageTypeByExtension(std::string_view(path).substr(dot + 1));
  if (!type) return std::nullopt;
  // Returns the table's own name, so an extension such as "jpg" that belongs to the "jpeg" entry
  // of the Windows table yields "jpeg".
  return std::string(type->name);
}

// Order of choice: -t first, then the extension of -o's file name, then pbm. Batch mode skips the
// extension because its -o is a folder, and an unknown extension also falls back to pbm.
std::string EffectiveType(const Options& options) {
  if (options.type) return *options.type;
  if (options.output && *options.output != "-" && !options.batch) {
    if (std::optional<std::string> type = TypeFromFileName(*options.output)) return *type;
  }
  return "pbm";
}

ParseResult ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short to be an option, so it becomes TEXT, which Run reads as standard
    // input.
    const bool looksLikeOption = argument.size() > 1 && argument[0] == '-';
    if (optionsEnded || !looksLikeOption) {
      if (options.text) return fail("more than one TEXT given");
      options.text = argument;
      continue;
    }
    // After "--" every argument is TEXT, even one such as "-x".
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // The value of an option that takes one: attached, else the next argument.
    auto valueFor = [&](const std::string& name, std::optional<std::string_view> attached,
                        std::string_view& value) -> std::string {
      if (attached) {
        value = *attached;
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return "option " + name + " needs a value";
      }
      return "";
    };
    if (argument.starts_with("--")) {
      std::string_view name = std::string_view(argument).substr(2);
      std::optional<std::string_view> attached;
      // Only the first '=' separates, so "--field=a=b" gives the value "a=b" for --field to split
      // again.
      if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
        attached = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      const std::string shown = "--" + std::string(name);
      const KnownOption* known = FindLong(name);
      if (!known) return fail("unknown option '" + shown + "'");
      std::string_view value;
      if (known->takesValue) {
        if (std::string error = valueFor(shown, attached, value); !error.empty())
          return fail(error);
      } else if (attached) {
        return fail("option " + shown + " takes no value");
      }
      if (std::string error = Apply(options, known->key, shown, value); !error.empty())
        return fail(error);
      continue;
    }
    // One or more short options: flags, then at most one that takes a value
    // (the rest of the argument, or the next one).
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const std::string shown = std::string("-") + argument[at];
      const KnownOption* known = FindShort(argument[at]);
      if (!known) return fail("unknown option '" + shown + "'");
      if (!known->takesValue) {
        if (std::string error = Apply(options, known->key, shown, ""); !error.empty())
          return fail(error);
        continue;
      }
      std::optional<std::string_view> attached;
      if (at + 1 < argument.size()) attached = std::string_view(argument).substr(at + 1);
      std::string_view value;
      if (std::string error = valueFor(shown, attached, value); !error.empty()) return fail(error);
      if (std::string error = Apply(options, known->key, shown, value); !error.empty())
        return fail(error);
      break;
    }
  }
  // Combinations are judged only after every argument is applied, so their order on the line does
  // not matter.
  if (std::string error = CheckCombinations(options); !error.empty()) return fail(error);
  return ParseResult{options, ""};
}

#ifdef _WIN32
// Wording of the --logo line in the usage text, which differs by platform.
constexpr std::string_view kLogoTypes = "raster types";
#else
constexpr std::string_view kLogoTypes = "png (a PNG file)";
#endif

// Ranges are built from the same limits the parser enforces, so the help text and the checks
// agree. ImageTypeList supplies the lines for this build's types.
std::string UsageText() {
  std::string text =
      "Usage: qrgen [options] [TEXT]\n"
      "       qrgen [options] --payload TYPE --field NAME=VALUE...\n"
      "       qrgen [options] --batch FILE -o FOLDER\n"
      "Encodes the bytes of TEXT as a QR Code symbol; with no TEXT, or TEXT '-',\n"
      "the bytes are read from standard input.\n"
      "\n"
      "Options:\n"
      "  -o, --output FILE    write to FILE ('-' or omitted: standard output)\n"
      "  -t, --type TYPE      output type (any case); omitted: from the extension\n"
      "                       of -o's file name, else pbm:\n" +
      ImageTypeList() + "  -s, --size N         module size, 1.." + std::to_string(kMaxScale) +
      " (default 4; also --scale): pixels, points\n"
      "                       for eps and ps\n"
      "  -m, --margin N       light border in modules on every side, 0.." +
      std::to_string(kMaxMargin) +
      " (default 4)\n"
      "  -l, --level L        error correction level L, M (default), Q or H\n"
      "  -v, --symversion N   symbol version 1..40; 0 (default): the smallest that fits\n"
      "      --mask N|auto    mask pattern 0..7 (default 0), or auto: the pattern with\n"
      "                       the lowest penalty\n"
      "  -k, --kanji          allow Kanji mode; the input must be Shift JIS\n"
      "  -8, --8bit           every byte in byte mode (no Kanji)\n"
      "  -r, --read-from FILE read the input from FILE ('-': standard input)\n"
      "      --foreground RRGGBB[AA]  colour of the dark modules (default 000000)\n"
      "      --background RRGGBB[AA]  colour of the light modules (default FFFFFF)\n"
      "  -d, --dpi N          png: resolution written into the file\n"
      "      --width N        width of an svg or html drawing, 1.." +
      std::to_string(kMaxDrawingSize) +
      ";\n"
      "                       alone, the height follows the symbol\n"
      "      --height N       height of an svg or html drawing; alone, the width\n"
      "                       follows the symbol\n"
      "      --circles        txt: dark modules as circles instead of blocks\n";
  // The --logo paragraph appears only when some type of this build takes a logo.
  if (AnyTypeTakes(kTakesLogo)) {
    text += "      --logo FILE      " + std::string(kLogoTypes) +
            ": a picture in the middle of the code,\n"
            "                       scaled down into the largest centred square whose\n"
            "                       modules cost no Reed-Solomon block more than half of\n"
            "                       the codewords it can correct; exit 1 when even a\n"
            "                       3 x 3 square costs more (choose a higher -l)\n";
  }
  // Statuses 0 to 3 match the constants main.cpp returns; 4 comes from --batch.
  text +=
      "      --payload TYPE   encode a payload made from --field values (TYPE help:\n"
      "                       the types and their fields)\n"
      "      --field NAME=VALUE  one field of the payload\n"
      "      --batch FILE     one code a line of FILE: NAME,TEXT (CSV) or TEXT alone\n"
      "                       (numbered); written into the folder -o names\n"
      "  -h, --help           show this text\n"
      "  -V, --version        show the program's version\n"
      "\n"
      "Exit status: 0 success; 1 the data does not fit, or no logo fits;\n"
      "2 usage error; 3 the input could not be read or the output not written;\n"
      "4 --batch: some lines failed (the others were written).\n";
  return text;
}

}  // namespace varnelo::qr::cli
