/**
 * @file symbol.h
 * @brief The QR library's front door for C++ host programs: an immutable
 * symbol made from text or bytes, options as a struct, and a result that says
 * why an encode failed.
 *
 * @code
 * const auto result = varnelo::qr::Symbol::FromText("https://example.org");
 * if (!result) std::puts(result.Error().message.c_str());
 * else std::fputs(result.Value().ToHalfBlocks().c_str(), stdout);
 * @endcode
 *
 * Segments a caller built go through FromSegments:
 * @code
 * const std::string digits = "0123456789", name = "ABC";
 * const varnelo::qr::Segment parts[] = {
 *     {varnelo::qr::SegmentMode::Numeric, varnelo::qr::AsBytes(digits)},
 *     {varnelo::qr::SegmentMode::Alphanumeric, varnelo::qr::AsBytes(name)}};
 * const auto result = varnelo::qr::Symbol::FromSegments(parts);
 * @endcode
 *
 * The exports (SVG, EPS, PostScript, text art, HTML, SaveToFile) take the
 * symbol's View(); the payload builders of qr/object/payload.h make the text
 * of a Wi-Fi network, a contact, an event and the like. No function here
 * throws for bad input; only a failed allocation can throw std::bad_alloc
 * from the export functions.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qr/api.h"
#include "qr/encode/qr_encoder.h"
#include "qr/object/exports.h"
#include "qr/object/payload.h"

VARNELO_QR_API_BEGIN
namespace varnelo::qr {

/// Error-correction level: the share of codewords a reader can restore.
enum class Level : int {
  L = 1,  ///< about 7 %
  M = 2,  ///< about 15 % (the default)
  Q = 3,  ///< about 25 %
  H = 4   ///< about 30 %
};

/// Mask pattern: one of the eight, or the one the standard's penalty rules
/// score lowest (ties: the lower pattern).
enum class Mask : int {
  Automatic = -1,
  Pattern0 = 0,  ///< the default, as qrgen
  Pattern1,
  Pattern2,
  Pattern3,
  Pattern4,
  Pattern5,
  Pattern6,
  Pattern7
};

/// How to encode. The defaults are qrgen's: level M, mask pattern 0, the
/// smallest version 1..40 that holds the data, no boost, no Kanji.
struct Options {
  Level level = Level::M;      ///< L..H; another value is a bad option
  Mask mask = Mask::Pattern0;  ///< Automatic or Pattern0..Pattern7
  int minVersion = 1;          ///< smallest version allowed, 1..40
  int maxVersion = 40;         ///< largest version allowed, minVersion..40
  bool boostLevel = false;     ///< raise the level as far as the chosen version allows
  bool allowKanji = false;     ///< Kanji mode may be used: only for Shift JIS data
};

/// Why an encode failed.
enum class ErrorKind : int {
  DataTooLong,  ///< no allowed version holds the data at the level
  BadOption,    ///< an option is out of its range
  OutOfMemory,  ///< an allocation failed
  BadSegment    ///< a caller's segment holds a byte its mode cannot carry
};

/// The failure of an encode.
struct EncodeError {
  ErrorKind kind = ErrorKind::BadOption;  ///< what went wrong
  /// DataTooLong: the bytes (in byte mode) the largest allowed version holds
  /// at the asked level; 0 for the other kinds.
  int capacity = 0;
  /// BadSegment: the index of the first bad segment in the caller's list; -1
  /// for the other kinds.
  int segment = -1;
  /// BadSegment: the offset of the first bad byte in that segment's data (for
  /// Kanji, of the pair it starts); -1 for the other kinds.
  std::ptrdiff_t offset = -1;
  std::string message;  ///< an English sentence saying what went wrong
};

class EncodeResult;

/// An encoded symbol: an immutable value, cheap to move, safe to copy.
class Symbol {
 public:
  /// Encodes the bytes of a UTF-8 text. Never throws.
  static EncodeResult FromText(std::string_view utf8, const Options& options = {});
  /// Encodes bytes as they are (at most 2953 fit, version 40 at level L). Never throws.
  static EncodeResult FromBytes(std::span<const std::uint8_t> bytes, const Options& options = {});
  /// Encodes segments the caller built, in their order and each in its own
  /// mode (Segment in qr/encode/qr_encoder.h says which bytes each mode takes);
  /// options.allowKanji is not read. The segments' bytes are read during the
  /// call only. Fails with BadSegment (naming the segment and byte) for a byte
  /// a segment's mode cannot carry or a Kanji segment of odd length, with
  /// DataTooLong when the stream fits no allowed version (more than 7089
  /// characters or 1970 segments never fit and are not read). Never throws.
  static EncodeResult FromSegments(std::span<const Segment> segments, const Options& options = {});

  /// Modules per side, 21..177.
  int Size() const { return matrix_.size; }
  /// The module at column x, row y (0-based, no margin): true dark; false
  /// light and for any point outside the symbol.
  bool Module(int x, int y) const {
    return x >= 0 && y >= 0 && x < matrix_.size && y < matrix_.size && matrix_.At(x, y) != 0;
  }
  int Version() const { return version_; }     ///< 1..40
  Level ErrorLevel() const { return level_; }  ///< after any boost
  int MaskPattern() const {
    return mask_;
  }  ///< 0..7, the one applied (also when chosen automatically)

  /// What the exports of qr/object/exports.h read: the symbol with a light
  /// border of margin modules (negative: 0), dark and light colours as
  /// 0x00BBGGRR. The view refers to this symbol, which must outlive it.
  SymbolView View(int margin = 4, RgbColor dark = 0, RgbColor light = 0xFFFFFF) const;
  /// An SVG drawing, margin modules of border (negative: 0).
  std::string ToSvg(int margin = 4) const;
  /// Encapsulated PostScript, margin modules of border (negative: 0).
  std::string ToEps(int margin = 4) const;
  /// UTF-8 half blocks, two module rows a line ended by LF, dark modules
  /// drawn, margin modules of border (negative: 0); what `qrgen -t utf8` prints.
  std::string ToHalfBlocks(int margin = 4) const;

 private:
  Symbol() = default;
  static EncodeResult Build(const Options& options, const std::string& what,
                            const std::function<bool(QrEncoder&, const EncodeOptions&)>& encode);
  ModuleMatrix matrix_;
  int version_ = 0;
  Level level_ = Level::M;
  int mask_ = 0;
};

/// A symbol or the reason there is none.
class EncodeResult {
 public:
  /// A success holding the symbol.
  explicit EncodeResult(Symbol symbol) : symbol_(std::move(symbol)) {}
  /// A failure holding its reason.
  explicit EncodeResult(EncodeError error) : error_(std::move(error)) {}

  /// True when the encode succeeded and Value() holds the symbol.
  bool Ok() const { return symbol_.has_value(); }
  /// Ok().
  explicit operator bool() const { return Ok(); }
  /// The symbol; only valid when Ok().
  const Symbol& Value() const& { return *symbol_; }
  /// The failure; only meaningful when !Ok().
  const EncodeError& Error() const { return error_; }

 private:
  std::optional<Symbol> symbol_;
  EncodeError error_;
};

/// The bytes of a text, as FromBytes and a Segment take them; the view refers
/// to the text's storage, which must outlive it.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// The bytes (in byte mode) a symbol of version 1..40 holds at a level;
/// -1 for a version or level out of range.
int ByteCapacity(int version, Level level);

}  // namespace varnelo::qr
VARNELO_QR_API_END
