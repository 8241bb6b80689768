/// @file
/// The penalty of a finished symbol under the four rules of ISO/IEC 18004
/// (adjacent runs, 2 x 2 blocks, finder-like patterns, dark proportion) and the
/// choice of the mask pattern that scores lowest. The encoder only chooses when
/// asked to (EncodeOptions::automaticMask); its default stays pattern 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qr/api.h"
#include "qr/encode/placement.h"

VARNELO_QR_API_BEGIN
namespace varnelo::qr {

/// The four rules, each already weighted; a lower total is a better symbol.
struct MaskPenalty {
  /// 3 + (length - 5) for every run of 5 or more modules of one colour in a
  /// row or in a column.
  int runs = 0;
  /// 3 for every 2 x 2 block of one colour (overlapping blocks each count).
  int blocks = 0;
  /// 40 for every dark-light-dark-light-dark sequence of whole runs in the
  /// ratio 1:1:3:1:1 (widths n, n, 3n, n, n) in a row or a column that has
  /// 4n light modules before it and at least n after it, and 40 again when it
  /// has 4n light after it and at least n before it. The outside of the
  /// symbol counts as light.
  int finderLike = 0;
  /// 10 for every step of 5 % by which the share of dark modules lies outside
  /// 45 % .. 55 % (45 % and 55 % themselves cost nothing).
  int balance = 0;

  int Total() const { return runs + blocks + finderLike + balance; }  ///< the four rules' sum
};

/// The penalty of a size x size symbol (1..177) whose module (x, y) is
/// cells[y * stride + x], nonzero for dark. An empty result for a size out of
/// range or a span too short for the symbol.
MaskPenalty ScoreMaskPenalty(std::span<const std::uint8_t> cells, int size, int stride);

/// Whether the scorer may use the processor's 256-bit vector instructions
/// where it has them (the default); returns whether they are used now. Both
/// ways give the same scores; tests compare them.
bool SetWideMaskScan(bool enabled);

/// Scores the eight patterns of one symbol at once. Keeps its working buffers
/// between calls, so that a chooser kept with an encoder allocates nothing
/// once they have grown.
class MaskChooser {
 public:
  /// The pattern 0..7 whose finished symbol (function modules, masked data,
  /// format information for `level` 1..4) has the lowest penalty; on a tie the
  /// lower pattern. `dataMatrix` holds the placed, unmasked codeword bits
  /// (0/1) at the layout's free modules, stride layout.stride; its other bytes
  /// are not read. Returns 0 when the buffers do not fit the layout.
  int Choose(const SymbolLayout& layout, std::span<const std::uint8_t> dataMatrix, int level);

  /// The penalty of each pattern from the last Choose.
  const MaskPenalty& Penalty(int pattern) const {
    return penalties_[static_cast<std::size_t>(pattern & 7)];
  }

 private:
  MaskPenalty penalties_[8];
  /// Bit lines of the symbol and its patterns, the line plane and the scan's
  /// scratch arrays.
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint64_t> plane_;
  std::vector<std::uint64_t> scratch_;
  // The layout whose free modules bits_ holds, and the symbol size the plane
  // and scratch are set up for (0: none yet).
  int freeVersion_ = 0;
  int freeSize_ = 0;
  int freeStride_ = 0;
  int planeSize_ = 0;
};

}  // namespace varnelo::qr
VARNELO_QR_API_END
