/// @file
/// The QR Code encoder: symbol geometry, the standard tables, segmentation and
/// the pipeline from message bytes to the finished module matrix. Portable: no
/// platform header may be included here (the GDI rendering of the matrix lives
/// in render_gdi.h, Windows only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qr/api.h"
#include "qr/encode/galois_field.h"
#include "qr/encode/mask_penalty.h"
#include "qr/encode/placement.h"
#include "qr/encode/reed_solomon.h"

VARNELO_QR_API_BEGIN
namespace varnelo::qr {

using ByteBuffer = std::vector<std::uint8_t>;  ///< bytes a function returns, owned by the caller
using RgbColor = std::uint32_t;                ///< 0x00BBGGRR, red in the low byte

/// Symbol version: 1..40 QR Code; -1..-4 Micro QR M1..M4 (geometry only).
using SymbolVersion = int;
/// Error-correction level: 1 = L, 2 = M, 3 = Q, 4 = H.
using EcLevel = int;

/// Segment modes, numbered in the order every cost tie is broken.
enum class SegmentMode : int { Byte = 0, Numeric = 1, Alphanumeric = 2, Kanji = 3 };

/// A segment a caller built: a mode and the bytes of its characters. Numeric
/// takes the digits '0'..'9'; Alphanumeric the 45 characters 0-9, A-Z (upper
/// case only), space and $%*+-./:; Byte any byte; Kanji pairs of Shift JIS
/// bytes, the first 0x81..0x9F or 0xE0..0xEB, the second 0x40..0xFF (0x40..0xBF
/// after 0xEB). The bytes are the caller's and are read during the encode only.
struct Segment {
  SegmentMode mode = SegmentMode::Byte;  ///< how the bytes are encoded
  std::span<const std::uint8_t> data;    ///< the characters' bytes; for Kanji two a character
};

/// Parameters of one encode. Omitted optionals take the defaults applied in
/// QrEncoder::EncodeMatrix: level 2 (M), mask -1 (pattern 0), dark 0,
/// light 0xFFFFFF, margins 0.
struct EncodeOptions {
  std::span<const std::uint8_t> data;   ///< the message bytes, final encoding
  int dataLength = 0;                   ///< bytes of data to use; <= 0: empty message;
                                        ///< never more than data.size() are read
  std::optional<int> version;           ///< 1..40; 0 or > 40: automatic; < 0: failure
  std::optional<int> level;             ///< 1..4; anything else: 2 (M)
  std::optional<int> mask;              ///< 0..7; anything else: pattern 0
  std::optional<RgbColor> darkColour;   ///< dark modules, 0x00BBGGRR; not read by the encoder
  std::optional<RgbColor> lightColour;  ///< light modules, 0x00BBGGRR; not read by the encoder
  /// @name Light border in pixels of the 1-pixel-per-module bitmap; not validated
  /// @{
  std::optional<int> marginLeft;    ///< left border
  std::optional<int> marginTop;     ///< top border
  std::optional<int> marginRight;   ///< right border
  std::optional<int> marginBottom;  ///< bottom border
  /// @}
  /// Kanji mode is only meaningful for Shift JIS input: a decoder turns every
  /// Kanji segment back into Shift JIS characters. Callers with text in any
  /// other encoding turn it off.
  bool allowKanji = true;
  /// true: the pattern whose symbol has the lowest penalty under the four
  /// rules of ISO/IEC 18004 (ties: the lower pattern), and mask is not read.
  /// Off by default: unless asked, the encoder never scores masks.
  bool automaticMask = false;
  /// true: every byte in byte mode (no numeric, alphanumeric or Kanji
  /// segments); allowKanji is then not read.
  bool byteModeOnly = false;
};

/// The finished symbol: stride x stride bytes (stride = size + 3, a multiple
/// of 4), module (x, y) at y * stride + x, 1 dark and 0 light; bytes with
/// x >= size or y >= size are 0. Before the first encode: a 1 x 1 grid of 0.
struct ModuleMatrix {
  int size = 0;    ///< modules per side, 21..177 (0 before the first encode)
  int stride = 1;  ///< bytes per row, size + 3
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(1, 0);  ///< stride x stride modules

  /// The byte of module (x, y), 1 dark, 0 light; 0 outside 0..stride-1.
  std::uint8_t At(int x, int y) const;
};

/// The light border of the last encode, in modules, as EncodeOptions gave it.
struct Margins {
  int left = 0;    ///< left border
  int top = 0;     ///< top border
  int right = 0;   ///< right border
  int bottom = 0;  ///< bottom border
};

/// The encoder: message bytes or caller segments in, the finished symbol kept
/// as a ModuleMatrix until the next successful encode. Copies are deep; one
/// encoder serves one thread at a time.
class QrEncoder {
 public:
  /// The initialiser: GF(256) with polynomial 0x11D and generator 2, and the
  /// standard tables.
  QrEncoder();

  /// Release frees every member; a released encoder fails every encode until
  /// it is reinitialised by assignment from a new QrEncoder. Clone is a deep
  /// copy.
  void Release();
  QrEncoder Clone() const { return *this; }  ///< a deep copy

  /// @name Geometry
  /// The first three return 0 for a version outside -4..-1, 1..40.
  /// @{
  int DataModuleCount(SymbolVersion version) const;  ///< modules left for data and error correction
  int CodewordCount(SymbolVersion version) const;    ///< all codewords of the symbol
  int SymbolSize(SymbolVersion version) const;       ///< modules per side
  /// Alignment pattern coordinates along one side: version / 7 + 2 from
  /// version 2 on, 1 below (the version is not range-checked here).
  int AlignmentPatternsPerSide(SymbolVersion version) const;
  /// Alignment patterns in the symbol, n * n - 3 for n coordinates a side; 0 below version 2.
  int AlignmentPatternCount(SymbolVersion version) const;
  /// @}

  /// @name Table readers, version 1..40 and level 1..4 (0 outside)
  /// @{
  int EcBlockCount(SymbolVersion version, EcLevel level) const;  ///< error-correction blocks
  /// Error-correction codewords in each block.
  int EcCodewordsPerBlock(SymbolVersion version, EcLevel level) const;
  /// Data codewords of a version at a level: CodewordCount - blocks * ecPerBlock.
  int DataCodewordCount(SymbolVersion version, EcLevel level) const;
  /// @}

  /// The pipeline: message bytes to the finished ModuleMatrix and margins.
  /// On success replaces the stored matrix and margins and returns true; on
  /// failure (negative version, data does not fit, released encoder) keeps
  /// them and returns false.
  bool EncodeMatrix(const EncodeOptions& options);
  /// The pipeline for segments the caller built, in their order, each in its
  /// own mode: the same version choice, codewords, mask and margins as
  /// EncodeMatrix, whose options data, dataLength, allowKanji and byteModeOnly
  /// are not read here. Fails as EncodeMatrix does and also, keeping the stored
  /// symbol, when a segment holds a byte its mode cannot carry
  /// (InvalidSegmentByte) or more characters than its count field holds.
  bool EncodeSegments(std::span<const Segment> segments, const EncodeOptions& options);

  /// Segmentation. bits receives one bit (0/1) per byte. With measureOnly the
  /// return value is the stream length plus 4 and nothing is written (an empty
  /// input still writes its 4 terminator bits). Returns -1, writing nothing,
  /// when the stream would not fit in bits.
  /// byteModeOnly: one byte segment (no numeric, alphanumeric or Kanji).
  int EncodeData(std::span<std::uint8_t> bits, std::span<const std::uint8_t> data, int length,
                 int version, bool measureOnly = false, bool allowKanji = true,
                 bool byteModeOnly = false) const;
  /// The stream of the caller's segments for a version 1..40 (the count field
  /// widths depend on it), terminator included: returns its length in bits, or
  /// -1, writing nothing, when a segment is invalid, holds more characters than
  /// its count field at that version allows, or the stream does not fit in bits.
  static int EncodeSegmentData(std::span<std::uint8_t> bits, std::span<const Segment> segments,
                               int version);
  /// The offset of the first byte of the segment its mode cannot carry (for a
  /// Kanji pair, its first byte; a Kanji segment of odd length fails at its last
  /// byte), or -1 when the segment is valid.
  static std::ptrdiff_t InvalidSegmentByte(const Segment& segment);
  /// 1 for a digit, 2 for another character of the alphanumeric set, 0 for any other byte.
  static int CharacterClass(std::uint8_t byte);
  /// Whether two bytes are a Shift JIS character Kanji mode takes (see Segment).
  static bool IsKanjiPair(std::uint8_t first, std::uint8_t second);
  /// The value 0..44 of a character of the alphanumeric set; 0 for any other byte.
  static int AlphanumericValue(std::uint8_t byte);

  /// Function patterns into a stride x stride grid (1 dark, 2 light/reserved,
  /// 0 free). True for 1..40 (drawn) and -4..-1 (nothing drawn), else false.
  bool DrawFunctionPatterns(std::span<std::uint8_t> functionMatrix, int stride,
                            SymbolVersion version) const;
  /// XORs pattern mask (outside 0..7: 0) over a size x size grid; returns the
  /// pattern applied, or -1 (grid untouched) when dataMatrix holds fewer than
  /// size * size bytes.
  static int ApplyMask(std::span<std::uint8_t> dataMatrix, int size, int mask);
  /// value * x^steps modulo the generator over GF(2), for topBit = 2^steps, a
  /// generator of degree steps and value below topBit.
  static int BchRemainder(int value, int generator, int topBit, int steps);

  /// Module at 1-based (row, column) of the last symbol's bitmap, margins
  /// included (raw = false), or of the matrix itself (raw = true). 0 outside.
  std::uint8_t ModuleAt(int row, int column, bool raw = false) const;

  /// The stored symbol; the reference stays valid until the encoder changes.
  const ModuleMatrix& Matrix() const { return matrix_; }
  /// The mask pattern 0..7 of the stored symbol (0 before the first encode).
  int MaskPattern() const { return maskPattern_; }
  const Margins& StoredMargins() const { return margins_; }  ///< the stored symbol's margins
  const GaloisField& Field() const { return field_; }        ///< GF(256) of the error correction

 private:
  /// Writes the stream of data for an automatically chosen version into
  /// bitStream_; returns {version, stream bits} or {0, 0} when none holds it.
  struct Choice {
    int version = 0;
    int bits = 0;
  };
  Choice ChooseVersion(std::span<const std::uint8_t> data, int level, bool allowKanji,
                       bool byteModeOnly);
  bool Fits(int streamBits, int version, int level) const;
  /// Everything after the stream: codewords, placement, mask, format and
  /// margins; replaces the stored symbol and cannot fail.
  void FinishSymbol(const EncodeOptions& options, int version, int level, int streamBits);

  GaloisField field_;
  ReedSolomonEncoder coder_;
  ModuleMatrix matrix_;
  Margins margins_;
  int maskPattern_ = 0;

  /// Working buffers of EncodeMatrix, kept between calls so that an encode
  /// allocates nothing once they have grown; their contents carry no meaning
  /// from one call to the next.
  std::vector<std::uint8_t> bitStream_ = std::vector<std::uint8_t>(kBitStreamCells, 0);
  std::vector<std::uint8_t> dataCodewords_;
  std::vector<std::uint8_t> codewords_;
  std::vector<std::uint8_t> dataMatrix_;
  /// Function patterns and placement walk of the last version encoded.
  SymbolLayout layout_;
  MaskChooser maskChooser_;

 public:
  /// One cell per stream bit; no version holds more than 23,648 data bits.
  static constexpr int kBitStreamCells = 32768;
};

}  // namespace varnelo::qr
VARNELO_QR_API_END
