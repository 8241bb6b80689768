// The front door's encode: options checked, the version range and the level
// boost applied around the encoder, the automatic mask chosen by the penalty
// rules of the QR standard.
#include "qr/api/symbol.h"

#include <array>
#include <cstdlib>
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

bool Encode(QrEncoder& encoder, std::span<const std::uint8_t> data, int version, int level,
            int mask, bool allowKanji) {
  EncodeOptions request;
  request.data = data;
  request.dataLength = static_cast<int>(data.size());
  request.version = version;
  request.level = level;
  request.mask = mask;
  request.allowKanji = allowKanji;
  return encoder.EncodeMatrix(request);
}

// The penalty score of a finished symbol under the four rules of ISO/IEC
// 18004: runs of five or more modules of one colour (3 + length - 5), 2 x 2
// blocks of one colour (3 each), finder-like runs n:n:3n:n:n with 4n light
// modules on one side and at least n on the other (40 for each side that
// qualifies; the outside of the symbol is light), and 10 for every 5 % step
// the share of dark modules lies outside 45 % .. 55 %.
int Penalty(const ModuleMatrix& m) {
  const int n = m.size;
  auto at = [&](int x, int y) { return m.At(x, y) != 0; };
  constexpr int kOutside = 1 << 20;  // light run length standing for the outside
  int score = 0;
  std::vector<int> runs;                  // alternating run lengths, light first
  for (int pass = 0; pass < 2; ++pass) {  // rows, then columns
    for (int i = 0; i < n; ++i) {
      runs.assign(1, kOutside);
      bool colour = false;  // the colour of runs.back()
      for (int j = 0; j < n; ++j) {
        const bool dark = pass == 0 ? at(j, i) : at(i, j);
        if (dark == colour) {  // a light first module joins the outside
          ++runs.back();
        } else {
          runs.push_back(1);
          colour = dark;
        }
      }
      if (colour) runs.push_back(0);
      runs.back() += kOutside;
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const int length = k == 0 || k + 1 == runs.size() ? runs[k] - kOutside : runs[k];
        if (length >= 5) score += 3 + (length - 5);
      }
      // Dark runs sit at the odd indices, each between two light runs.
      for (std::size_t k = 1; k + 5 < runs.size(); k += 2) {
        const int unit = runs[k];
        if (runs[k + 1] != unit || runs[k + 2] != 3 * unit || runs[k + 3] != unit ||
            runs[k + 4] != unit)
          continue;
        const int before = runs[k - 1], after = runs[k + 5];
        if (before >= 4 * unit && after >= unit) score += 40;
        if (after >= 4 * unit && before >= unit) score += 40;
      }
    }
  }
  int dark = 0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      dark += at(x, y) ? 1 : 0;
      if (x + 1 < n && y + 1 < n && at(x, y) == at(x + 1, y) && at(x, y) == at(x, y + 1) &&
          at(x, y) == at(x + 1, y + 1))
        score += 3;
    }
  }
  const int total = n * n;
  // Steps of 5 % beyond the 45..55 % band: ceil(|dark/total - 1/2| * 20) - 1.
  const int steps = (std::abs(dark * 20 - total * 10) + total - 1) / total - 1;
  if (steps > 0) score += 10 * steps;
  return score;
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

EncodeResult Symbol::FromText(std::string_view utf8, const Options& options) {
  return FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()),
                   options);
}

EncodeResult Symbol::FromBytes(std::span<const std::uint8_t> bytes, const Options& options) try {
  const int level = static_cast<int>(options.level);
  const int mask = static_cast<int>(options.mask);
  if (level < 1 || level > 4)
    return EncodeResult(Failure(ErrorKind::BadOption, "the level is not L, M, Q or H"));
  if (mask < -1 || mask > 7)
    return EncodeResult(Failure(ErrorKind::BadOption, "the mask is not 0..7 or automatic"));
  if (options.minVersion < 1 || options.maxVersion > 40 || options.minVersion > options.maxVersion)
    return EncodeResult(Failure(ErrorKind::BadOption, "the versions are not a range within 1..40"));
  const int capacity = ByteCapacity(options.maxVersion, options.level);
  auto tooLong = [&] {
    return EncodeResult(Failure(ErrorKind::DataTooLong,
                                "the data does not fit: " + std::to_string(bytes.size()) +
                                    " bytes, at most " + std::to_string(capacity) +
                                    " fit in version " + std::to_string(options.maxVersion) +
                                    " at this level",
                                capacity));
  };
  if (bytes.size() > kMaxBytes) return tooLong();

  QrEncoder encoder;
  const int firstMask = mask < 0 ? 0 : mask;
  const int asked = options.minVersion == options.maxVersion ? options.minVersion : 0;
  if (!Encode(encoder, bytes, asked, level, firstMask, options.allowKanji)) return tooLong();
  int version = (encoder.Matrix().size - 17) / 4;
  if (version > options.maxVersion) return tooLong();
  if (version < options.minVersion) {
    version = options.minVersion;
    if (!Encode(encoder, bytes, version, level, firstMask, options.allowKanji)) return tooLong();
  }
  int chosenLevel = level;
  if (options.boostLevel) {
    for (int higher = 4; higher > level; --higher) {
      if (Encode(encoder, bytes, version, higher, firstMask, options.allowKanji)) {
        chosenLevel = higher;
        break;
      }
    }
  }
  Symbol symbol;
  symbol.matrix_ = encoder.Matrix();
  symbol.version_ = version;
  symbol.level_ = static_cast<Level>(chosenLevel);
  symbol.mask_ = firstMask;
  if (mask < 0) {
    int best = Penalty(symbol.matrix_);
    for (int pattern = 1; pattern < 8; ++pattern) {
      if (!Encode(encoder, bytes, version, chosenLevel, pattern, options.allowKanji)) continue;
      const int score = Penalty(encoder.Matrix());
      if (score < best) {
        best = score;
        symbol.matrix_ = encoder.Matrix();
        symbol.mask_ = pattern;
      }
    }
  }
  return EncodeResult(std::move(symbol));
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
