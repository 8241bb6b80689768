// qrgen's command line and what it reads, on any input. The first byte picks
// one of:
//   0 the arguments (the rest split at zero bytes): a refused command line
//     says why; an accepted one is within every option's range and
//     consistent, and writing its options back as a canonical command line
//     (long options with "=", TEXT after "--") parses to the same options.
//   1 a --batch file: entries and problems in line order, within the file;
//     the entries written back as quoted CSV read back the same; a name
//     CheckFileName accepts cannot leave the output folder.
//   2 --payload fields: a payload is made or refused with a reason; a date
//     field that is accepted is written back as given.
//   3 a --logo for PNG output (the rest is the logo's bytes): a refused logo
//     says why; an accepted one gives a PNG of the symbol's size whose pixels
//     outside the logo's square are the modules'.
#include <fuzzer/FuzzedDataProvider.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qr/cli/batch.h"
#include "qr/cli/image_writers.h"
#include "qr/cli/logo_room.h"
#include "qr/cli/make_code.h"
#include "qr/cli/options.h"
#include "qr/cli/payload_fields.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using varnelo::fuzzing::Expect;
using varnelo::fuzzing::Fail;
using varnelo::fuzzing::g_part;

namespace cli = varnelo::qr::cli;
using std::string;
using std::string_view;

// ---------------------------------------------------------------------------
// 0: arguments

string Hex(const cli::Colour& c) {
  // Eight hex digits in the order red, green, blue, alpha, plus the terminating zero, fill the
  // nine bytes exactly.
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", c.red, c.green, c.blue, c.alpha);
  return text;
}

// The options as a command line of long options with attached values.
std::vector<string> Canonical(const cli::Options& o) {
  std::vector<string> a;
  a.push_back("--symversion=" + std::to_string(o.version));
  // A level of 1 to 4 picks L, M, Q or H from the string. Index 0 is only a placeholder, since the
  // range check in CheckArguments runs before this.
  a.push_back(string("--level=") + "?LMQH"[o.level]);
  // CheckArguments has already required that automaticMask and mask are not both set, so at most
  // one --mask is written.
  if (o.automaticMask) a.push_back("--mask=auto");
  if (o.mask) a.push_back("--mask=" + std::to_string(*o.mask));
  a.push_back("--margin=" + std::to_string(o.margin));
  a.push_back("--size=" + std::to_string(o.scale));
  if (o.allowKanji) a.push_back("--kanji");
  if (o.byteModeOnly) a.push_back("--8bit");
  // Each helper writes an option only when its value is present, so an absent value parses back as
  // absent and Same can compare the two.
  const auto text = [&](const char* name, const std::optional<string>& value) {
    if (value) a.push_back(string(name) + "=" + *value);
  };
  const auto number = [&](const char* name, const std::optional<int>& value) {
    if (value) a.push_back(string(name) + "=" + std::to_string(*value));
  };
  text("--type", o.type);
  text("--output", o.output);
  text("--read-from", o.inputFile);
  number("--width", o.width);
  number("--height", o.height);
  if (o.circles) a.push_back("--circles");
  text("--logo", o.logo);
  if (o.foreground) a.push_back("--foreground=" + Hex(*o.foreground));
  if (o.background) a.push_back("--background=" + Hex(*o.background));
  number("--dpi", o.dpi);
  text("--payload", o.payload);
  // Writes one --field per stored entry, in their stored order.
  for (const auto& [name, value] : o.fields) a.push_back("--field=" + name + "=" + value);
  text("--batch", o.batch);
  if (o.help) a.push_back("--help");
  if (o.showVersion) a.push_back("--version");
  // The text goes after "--" so that a text beginning with "-" is read as the text and not as an
  // option.
  if (o.text) {
    a.push_back("--");
    a.push_back(*o.text);
  }
  return a;
}

// Compares each member that Canonical writes. A member left out of both would escape the
// round-trip check.
bool Same(const cli::Options& a, const cli::Options& b) {
  return a.version == b.version && a.level == b.level && a.mask == b.mask &&
         a.automaticMask == b.automaticMask && a.margin == b.margin && a.scale == b.scale &&
         a.allowKanji == b.allowKanji && a.byteModeOnly == b.byteModeOnly && a.type == b.type &&
         a.output == b.output && a.text == b.text && a.inputFile == b.inputFile &&
         a.width == b.width && a.height == b.height && a.circles == b.circles && a.logo == b.logo &&
         a.foreground == b.foreground && a.background == b.background && a.dpi == b.dpi &&
         a.payload == b.payload && a.fields == b.fields && a.batch == b.batch && a.help == b.help &&
         a.showVersion == b.showVersion;
}

void CheckArguments(string_view data) {
  g_part = "arguments";
  std::vector<string> arguments;
  std::size_t start = 0;
  // Caps the list at 24 arguments. Letting start equal the size keeps an empty last argument after
  // a trailing zero byte: "a\0b\0" gives "a", "b" and "". Empty data gives one empty argument.
  while (start <= data.size() && arguments.size() < 24) {
    const std::size_t end = data.find('\0', start);
    // With end at npos, the substring takes the rest of the data.
    arguments.emplace_back(data.substr(start, end == string_view::npos ? end : end - start));
    if (end == string_view::npos) break;
    start = end + 1;
  }
  const cli::ParseResult parsed = cli::ParseArguments(arguments);
  if (!parsed.options) {
    Expect(!parsed.error.empty(), "refused without a reason");
    return;
  }
  const cli::Options& o = *parsed.options;
  Expect(o.version >= 0 && o.version <= 40 && o.level >= 1 && o.level <= 4 &&
             (!o.mask || (*o.mask >= 0 && *o.mask <= 7)) && !(o.mask && o.automaticMask) &&
             o.margin >= 0 && o.margin <= cli::kMaxMargin && o.scale >= 1 &&
             o.scale <= cli::kMaxScale,
         "a number out of its range");
  for (const std::optional<int>& size : {o.width, o.height})
    Expect(!size || (*size >= 1 && *size <= cli::kMaxDrawingSize), "a drawing size out of range");
  Expect(!o.dpi || (*o.dpi >= 1 && *o.dpi <= cli::kMaxDpi), "a resolution out of range");
  // Points at each optional name so one loop can check them all: when a name is present, it must
  // not be empty.
  for (const auto* value : {&o.output, &o.inputFile, &o.logo, &o.payload, &o.batch})
    Expect(!*value || !(*value)->empty(), "an empty file name or type");
  if (o.type) Expect(cli::FindImageType(*o.type) != nullptr, "an unknown type accepted");
  for (const auto& field : o.fields) Expect(!field.first.empty(), "a field without a name");
  // A help request, a version request or --payload=help writes no code, so the input and type
  // rules below are not required of it.
  if (!o.help && !o.showVersion && !(o.payload && *o.payload == "help")) {
    Expect(cli::FindImageType(cli::EffectiveType(o)) != nullptr, "no type to write");
    // The double negation turns each optional into 0 or 1, so the sum counts how many inputs were
    // given.
    const int inputs = !!o.text + !!o.inputFile + !!o.payload + !!o.batch;
    Expect(inputs <= 1, "more than one input");
    Expect(o.fields.empty() || o.payload, "fields without a payload");
    Expect(!o.batch || (o.output && *o.output != "-"), "a batch without a folder");
  }
  // The round trip also runs for help and version requests, so their canonical lines must parse
  // back too.
  const cli::ParseResult again = cli::ParseArguments(Canonical(o));
  Expect(again.options.has_value(), "the canonical command line is refused");
  Expect(Same(o, *again.options), "the canonical command line means something else");
}

// ---------------------------------------------------------------------------
// 1: --batch files

string Quoted(string_view text) {
  string out = "\"";
  for (const char c : text) out += c == '"' ? string("\"\"") : string(1, c);
  return out + "\"";
}

void CheckBatch(string_view data) {
  g_part = "batch";
  const cli::BatchFile file = cli::ParseBatchFile(data);
  // Counts lines as newlines plus one, so text ending in "\n" allows one more, empty, line number.
  // For example, "a\nb\n" has three lines.
  const long long lines = 1 + static_cast<long long>(std::count(data.begin(), data.end(), '\n'));
  std::vector<int> order;
  for (const auto& e : file.entries) order.push_back(e.line);
  for (const auto& p : file.problems) {
    Expect(!p.message.empty(), "a problem without a message");
    order.push_back(p.line);
  }
  std::sort(order.begin(), order.end());
  // After sorting, line numbers must be 1-based, inside the file and strictly increasing, so no
  // two entries or problems share a line.
  for (std::size_t i = 0; i < order.size(); ++i) {
    Expect(order[i] >= 1 && order[i] <= lines, "a line outside the file");
    Expect(i == 0 || order[i] > order[i - 1], "two entries on one line");
  }
  // Written back, every field quoted, the entries read back the same.
  string csv;
  // Writes an entry with an empty name as a single quoted field. With name a"b and text x, the
  // line is "a""b","x".
  for (const auto& e : file.entries)
    csv += (e.name.empty() ? "" : Quoted(e.name) + ",") + Quoted(e.text) + "\n";
  const cli::BatchFile again = cli::ParseBatchFile(csv);
  Expect(again.problems.empty(), "quoted entries have problems");
  Expect(again.entries.size() == file.entries.size(), "quoted entries are not read back");
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    Expect(again.entries[i].name == file.entries[i].name &&
               again.entries[i].text == file.entries[i].text,
           "a quoted entry reads back otherwise");
  }
  // A name the output folder takes stays in it.
  for (const auto& e : file.entries) {
    // CheckFileName gives an empty string when it accepts a name. Refused names are skipped, and
    // only accepted ones must meet the rules below.
    if (!cli::CheckFileName(e.name).empty()) continue;
    Expect(!e.name.empty() && e.name.size() <= 200 && e.name != "." && e.name != "..",
           "a name that is no file name accepted");
    for (const char c : e.name) {
      // The cast to unsigned char lets bytes 0x80 to 0xFF pass as non-control characters; only
      // bytes below 0x20 count as control here.
      Expect(c != '/' && c != '\\' && c != ':' && static_cast<unsigned char>(c) >= 0x20,
             "a name with a separator or control character accepted");
    }
  }
}

// ---------------------------------------------------------------------------
// 2: --payload fields

struct Known {
  // A payload type, with the field names the fuzzer prefers when it builds fields for that type.
  const char* type;
  std::vector<const char*> fields;
};

const std::vector<Known>& KnownTypes() {
  static const std::vector<Known> known = {
      {"wifi", {"ssid", "password", "encryption", "hidden"}},
      {"vcard", {"family", "given", "company", "org", "work-email", "work-address", "birthday"}},
      {"mecard", {"name1", "name2", "email", "tel", "url-a", "url-b", "birthday"}},
      {"event", {"summary", "start", "end", "location", "description"}},
      {"smtp", {"to", "subject", "body"}},
      {"sms", {"number", "message"}},
      {"geo", {"lat", "lon", "alt"}},
      {"app-store", {"id"}},
      {"bookmark", {"title", "url"}},
  };
  return known;
}

// A date as the fields take it, mostly well-formed.
string PickDate(FuzzedDataProvider& in, bool withTime) {
  // One time in four the date is random text. Otherwise it has the form yyyy-MM-dd, with numbers
  // that reach one past each edge: month 0 or 13, day 0 or 32, year 10000, which prints five
  // digits.
  if (in.ConsumeIntegralInRange(0, 3) == 0) return in.ConsumeRandomLengthString(24);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", in.ConsumeIntegralInRange(0, 10000),
                in.ConsumeIntegralInRange(0, 13), in.ConsumeIntegralInRange(0, 32));
  string date = text;
  if (withTime) {
    // Hour 24, and minute or second 60, lie just outside their ranges. With the time added, the
    // form is yyyy-MM-ddTHH:mm:ss.
    std::snprintf(text, sizeof text, "T%02d:%02d:%02d", in.ConsumeIntegralInRange(0, 24),
                  in.ConsumeIntegralInRange(0, 60), in.ConsumeIntegralInRange(0, 60));
    date += text;
  }
  return date;
}

void CheckPayload(const std::uint8_t* data, std::size_t size) {
  g_part = "payload";
  FuzzedDataProvider in(data, size);
  const auto& known = KnownTypes();
  // The range includes known.size(). That one extra pick means an unknown type, named by random
  // text.
  const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, known.size());
  const string type = pick < known.size() ? known[pick].type : in.ConsumeRandomLengthString(12);
  std::vector<std::pair<string, string>> fields;
  // Builds up to eight fields and stops early when the input runs out. The same name may repeat.
  while (fields.size() < 8 && in.remaining_bytes() > 0) {
    string name;
    // For a known type, seven picks in eight take a name from its list (each list is non-empty, so
    // size minus one is a valid index). The rest take random text.
    if (pick < known.size() && in.ConsumeIntegralInRange(0, 7) > 0)
      name = known[pick]
                 .fields[in.ConsumeIntegralInRange<std::size_t>(0, known[pick].fields.size() - 1)];
    else
      name = in.ConsumeRandomLengthString(12);
    const bool date = name == "birthday" || name == "start" || name == "end";
    const string value = date ? PickDate(in, name != "birthday") : in.ConsumeRandomLengthString(32);
    fields.emplace_back(name, value);
  }
  const cli::PayloadResult result = cli::BuildPayload(type, fields);
  // Exactly one of the two must hold: a payload text, or a non-empty error.
  Expect(result.text.has_value() != !result.error.empty(), "neither a payload nor a reason");
  if (!result.text) return;
  // Dates come back as they were given.
  for (const auto& [name, value] : fields) {
    string want;
    // The surrounding line ends make the match a whole vCard line, holding the date as given.
    if (type == "vcard" && name == "birthday") want = "\nBDAY;value=date:" + value + "\n";
    if (type == "mecard" && name == "birthday")
      want = "BDAY:" + value.substr(0, 4) + value.substr(5, 2) + value.substr(8, 2) + ";";
    if (type == "event" && (name == "start" || name == "end")) {
      // For an event, yyyy-MM-ddTHH:mm:ss becomes yyyyMMddTHHmmss. The pieces taken are 0–3
      // (year), 5–6 (month), 8–12 ("ddTHH"), 14–15 (minutes) and 17–18 (seconds).
      want = (name == "start" ? "\nDTSTART:" : "\nDTEND:") + value.substr(0, 4) +
             value.substr(5, 2) + value.substr(8, 5) + value.substr(14, 2) + value.substr(17, 2) +
             "\n";
    }
    if (!want.empty()) Expect(result.text->find(want) != string::npos, "a date is not as given");
  }
}

// ---------------------------------------------------------------------------
// 3: --logo

// Width and height of a PNG's header, or nothing.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(const std::uint8_t* data,
                                                               std::size_t size) {
  // After the 8-byte signature come the IHDR chunk's length and type, then width at offset 16 and
  // height at offset 20, both big-endian. The signature is not checked, so any 24 or more bytes
  // yield a size.
  if (size < 24) return std::nullopt;
  const auto be32 = [&](std::size_t at) {
    // The first byte is widened to 32 bits before the 24-bit shift, so a set top bit does not land
    // in the sign of an int.
    return static_cast<std::uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
           data[at + 3];
  };
  return std::pair{be32(16), be32(20)};
}

void CheckLogo(const std::uint8_t* data, std::size_t size) {
  g_part = "logo";
  // The first three bytes set the level (1 to 4), the scale (1 to 6) and the margin (0 to 4).
  // Anything after them is the logo.
  if (size < 3) return;
  cli::Options options;
  options.level = 1 + data[0] % 4;
  options.scale = 1 + data[1] % 6;
  options.margin = data[2] % 5;
  options.type = "png";
  const std::span<const std::uint8_t> logo(data + 3, size - 3);
  // Large pictures are the decoder's work, not this target's: keep runs short.
  if (const auto header = PngSize(logo.data(), logo.size());
      header && static_cast<std::uint64_t>(header->first) * header->second > (1u << 16)) {
    return;
  }
  // The message is fixed, so only the logo and the three settings vary between runs.
  static const string message = "https://example.com/campaign?source=fuzz";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(message.data()),
                                            message.size());
  // The encoder is kept across runs. The matrix below is read from it after MakeCode, so it is the
  // symbol made in this call.
  static varnelo::qr::QrEncoder encoder;
  const cli::ImageType* png = cli::FindImageType("png");
  Expect(png != nullptr, "no png type");
  const cli::CodeResult result = cli::MakeCode(encoder, options, *png, bytes, bytes.size(), logo);
  if (result.status != cli::CodeStatus::Ok) {
    Expect(!result.error.empty(), "a logo refused without a reason");
    return;
  }
  const varnelo::qr::ModuleMatrix& matrix = encoder.Matrix();
  // The image side in pixels. For example, 25 modules with margin 4 and scale 3 give (25 + 8) × 3
  // = 99.
  const int side = (matrix.size + 2 * options.margin) * options.scale;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Expect(png_image_begin_read_from_memory(&image, result.image.data(), result.image.size()) != 0,
         "the PNG does not read back");
  Expect(image.width == static_cast<png_uint_32>(side) &&
             image.height == static_cast<png_uint_32>(side),
         "not the symbol's size");
  // Asks libpng for 4 bytes per pixel whatever the file's format. With a row stride of 0, rows are
  // packed, so pixel (x, y) starts at 4 × (y × side + x).
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  Expect(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0,
         "the PNG's pixels do not read back");
  // A symbol of 21 modules gives version (21 − 17) / 4 = 1; one of 177 gives version 40. The
  // room's start and side are in modules and become pixels once the margin is added and the sum is
  // scaled.
  const cli::LogoRoom room = cli::LargestLogoRoom((matrix.size - 17) / 4, options.level);
  const int squareBegin = (options.margin + room.start) * options.scale;
  const int squareEnd = squareBegin + room.side * options.scale;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (x >= squareBegin && x < squareEnd && y >= squareBegin && y < squareEnd) continue;
      // Maps a pixel to its module by dividing by the scale and removing the margin. A module
      // outside 0 to size−1 lies in the quiet zone and must be light.
      const int mx = x / options.scale - options.margin, my = y / options.scale - options.margin;
      const bool dark = mx >= 0 && my >= 0 && mx < matrix.size && my < matrix.size &&
                        matrix.cells[my * matrix.stride + mx] != 0;
      const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * side + x)];
      // No colours are set in the options, so a dark module must be opaque black and a light one
      // opaque white.
      const std::uint8_t want = dark ? 0 : 0xFF;
      Expect(p[0] == want && p[1] == want && p[2] == want && p[3] == 0xFF,
             "a pixel outside the logo's square is not its module's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Empty input is ignored. The first byte, taken modulo 4, picks the check, and the remaining
  // bytes are its input.
  if (size == 0) return 0;
  const string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      CheckArguments(rest);
      break;
    case 1:
      CheckBatch(rest);
      break;
    case 2:
      CheckPayload(data + 1, size - 1);
      break;
    default:
      CheckLogo(data + 1, size - 1);
  }
  return 0;
}
