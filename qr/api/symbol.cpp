// The front door's encode: options checked, the version range and the level
// boost applied around the encoder, which also chooses the automatic mask.
#include "qr/api/symbol.h"

#include <array>
#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace varnelo::qr {
namespace {

// No symbol holds more bytes than version 40 at level L in byte mode.
constexpr std::size_t kMaxBytes = 2953;

EncodeError Failure(ErrorKind kind, std::string message, int capacity = 0) {
  EncodeError error;
  error.kind = kind;
  error.capacity = capacity;
  error.message = std::move(message);
  return error;
}

// Data characters no symbol holds more of: digits, at version 40 level L.
constexpr std::size_t kMaxCharacters = 7089;
// Segments no symbol holds more of: each costs at least a 4-bit mode and an
// 8-bit count, and version 40 at level L holds 23,648 data bits.
constexpr std::size_t kMaxSegments = 23648 / 12;

// What is wrong with the options, or empty when nothing is.
std::string OptionsError(const Options& options) {
  const int level = static_cast<int>(options.level);
  const int mask = static_cast<int>(options.mask);
  if (level < 1 || level > 4) return "the level is not L, M, Q or H";
  if (mask < -1 || mask > 7) return "the mask is not 0..7 or automatic";
  if (options.minVersion < 1 || options.maxVersion > 40 || options.minVersion > options.maxVersion)
    return "the versions are not a range within 1..40";
  return {};
}

// The failure for data that fits no allowed version; what names the data.
EncodeError TooLong(const Options& options, const std::string& what) {
  const int capacity = ByteCapacity(options.maxVersion, options.level);
  return Failure(ErrorKind::DataTooLong,
                 "the data does not fit: " + what + ", at most " + std::to_string(capacity) +
                     " bytes fit in version " + std::to_string(options.maxVersion) +
                     " at this level",
                 capacity);
}

std::string SegmentProblem(const Segment& segment, std::size_t index, std::ptrdiff_t at) {
  static constexpr std::string_view kModes[4] = {"byte", "numeric", "alphanumeric", "Kanji"};
  const int mode = static_cast<int>(segment.mode);
  std::string text = "segment " + std::to_string(index);
  if (mode < 0 || mode > 3) return text + " has no valid mode";
  text += " (";
  text += kModes[mode];
  text += "): ";
  const auto offset = static_cast<std::size_t>(at);
  if (segment.mode == SegmentMode::Kanji && offset + 1 == segment.data.size())
    return text + "an odd number of bytes, Kanji takes pairs";
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint8_t byte = segment.data[offset];
  text += "byte " + std::to_string(offset) + " (0x";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
  text += ") ";
  switch (segment.mode) {
    case SegmentMode::Numeric:
      return text + "is not a digit";
    case SegmentMode::Alphanumeric:
      return text + "is not in the alphanumeric set";
    default:
      return text + "starts no Shift JIS Kanji pair";
  }
}

std::string Blocks(const Symbol& symbol, int margin) {
  static constexpr std::string_view kCells[4] = {" ", "\xE2\x96\x80", "\xE2\x96\x84",
                                                 "\xE2\x96\x88"};
  const int side = symbol.Size() + 2 * margin;
  std::string out;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = symbol.Module(x - margin, y - margin);
      const bool bottom = y + 1 < side && symbol.Module(x - margin, y + 1 - margin);
      out += kCells[(top ? 1 : 0) + (bottom ? 2 : 0)];
    }
    out += '\n';
  }
  return out;
}

std::string Vector(const Symbol& symbol, int margin, VectorFormat format) {
  const ByteBuffer bytes = ExportVector(symbol.View(margin), static_cast<std::int16_t>(format));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int ByteCapacity(int version, Level level) {
  const int l = static_cast<int>(level);
  if (version < 1 || version > 40 || l < 1 || l > 4) return -1;
  static const QrEncoder tables;
  const int countBits = version < 10 ? 8 : 16;
  return (tables.DataCodewordCount(version, l) * 8 - 4 - countBits) / 8;
}

// The encode shared by every input: the version range, the level boost and
// the mask around one encoder; encode(encoder, request) runs the pipeline for
// the input at the request's version, level and mask.
EncodeResult Symbol::Build(
    const Options& options, const std::string& what,
    const std::function<bool(QrEncoder&, const EncodeOptions&)>& encode) try {
  if (const std::string problem = OptionsError(options); !problem.empty())
    return EncodeResult(Failure(ErrorKind::BadOption, problem));
  const int level = static_cast<int>(options.level);
  const int mask = static_cast<int>(options.mask);
  QrEncoder encoder;
  EncodeOptions request;
  request.allowKanji = options.allowKanji;
  request.level = level;
  // The version and level are settled with pattern 0: the mask changes
  // neither, and only the last encode is worth scoring.
  request.mask = 0;
  request.version = options.minVersion == options.maxVersion ? options.minVersion : 0;
  if (!encode(encoder, request)) return EncodeResult(TooLong(options, what));
  int version = (encoder.Matrix().size - 17) / 4;
  if (version > options.maxVersion) return EncodeResult(TooLong(options, what));
  if (version < options.minVersion) {
    version = options.minVersion;
    request.version = version;
    if (!encode(encoder, request)) return EncodeResult(TooLong(options, what));
  }
  request.version = version;
  // A failed encode keeps the symbol before it, so the encoder holds the
  // symbol of the highest level that fits.
  int chosenLevel = level;
  if (options.boostLevel) {
    for (int higher = 4; higher > level; --higher) {
      request.level = higher;
      if (encode(encoder, request)) {
        chosenLevel = higher;
        break;
      }
    }
  }
  if (mask != 0) {
    request.level = chosenLevel;
    request.mask = mask;
    request.automaticMask = mask < 0;
    // The same data, version and level as the symbol held: this fits.
    if (!encode(encoder, request)) return EncodeResult(TooLong(options, what));
  }
  Symbol symbol;
  symbol.matrix_ = encoder.Matrix();
  symbol.version_ = version;
  symbol.level_ = static_cast<Level>(chosenLevel);
  symbol.mask_ = encoder.MaskPattern();
  return EncodeResult(std::move(symbol));
} catch (const std::bad_alloc&) {
  return EncodeResult(Failure(ErrorKind::OutOfMemory, "out of memory"));
}

EncodeResult Symbol::FromText(std::string_view utf8, const Options& options) {
  return FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()),
                   options);
}

EncodeResult Symbol::FromBytes(std::span<const std::uint8_t> bytes, const Options& options) try {
  const std::string what = std::to_string(bytes.size()) + " bytes";
  if (bytes.size() > kMaxBytes && OptionsError(options).empty())
    return EncodeResult(TooLong(options, what));
  return Build(options, what, [&](QrEncoder& encoder, const EncodeOptions& request) {
    EncodeOptions withData = request;
    withData.data = bytes;
    withData.dataLength = static_cast<int>(bytes.size());
    return encoder.EncodeMatrix(withData);
  });
} catch (const std::bad_alloc&) {
  return EncodeResult(Failure(ErrorKind::OutOfMemory, "out of memory"));
}

EncodeResult Symbol::FromSegments(std::span<const Segment> segments, const Options& options) try {
  if (const std::string problem = OptionsError(options); !problem.empty())
    return EncodeResult(Failure(ErrorKind::BadOption, problem));
  const std::string what = std::to_string(segments.size()) + " segments";
  // Checked before any byte is read: a list no symbol can hold.
  if (segments.size() > kMaxSegments) return EncodeResult(TooLong(options, what));
  std::size_t characters = 0;
  for (const Segment& segment : segments) {
    characters += std::min(segment.data.size(), kMaxCharacters + 1);
    if (characters > kMaxCharacters) return EncodeResult(TooLong(options, what));
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::ptrdiff_t at = QrEncoder::InvalidSegmentByte(segments[i]);
    if (at < 0) continue;
    EncodeError error = Failure(ErrorKind::BadSegment, SegmentProblem(segments[i], i, at));
    error.segment = static_cast<int>(i);
    error.offset = at;
    return EncodeResult(std::move(error));
  }
  return Build(options, what, [&](QrEncoder& encoder, const EncodeOptions& request) {
    return encoder.EncodeSegments(segments, request);
  });
} catch (const std::bad_alloc&) {
  return EncodeResult(Failure(ErrorKind::OutOfMemory, "out of memory"));
}

SymbolView Symbol::View(int margin, RgbColor dark, RgbColor light) const {
  if (margin < 0) margin = 0;
  SymbolView view;
  view.hasCode = true;
  view.width = view.height = matrix_.size + 2 * margin;
  view.darkColour = dark;
  view.lightColour = light;
  view.dark = [this, margin](int row, int column) {
    return Module(column - 1 - margin, row - 1 - margin);
  };
  return view;
}

std::string Symbol::ToSvg(int margin) const {
  return Vector(*this, margin < 0 ? 0 : margin, VectorFormat::Svg);
}
std::string Symbol::ToEps(int margin) const {
  return Vector(*this, margin < 0 ? 0 : margin, VectorFormat::Eps);
}
std::string Symbol::ToHalfBlocks(int margin) const {
  return Blocks(*this, margin < 0 ? 0 : margin);
}

}  // namespace varnelo::qr
