/*
 * Applies the eight mask patterns to module grids, and builds and writes the BCH-protected format
 * and version words. XorMaskPattern reads a compile-time table of each pattern's rows, indexed by
 * the row's place in the 12-row cycle, and computes each module directly for grids wider than 177
 * columns. ApplyMask is its form for a tight grid. FormatWord and VersionWord append check bits
 * from BchRemainder, and the two Write functions place those words into a stride-wide grid.
 */
#include "qr/encode/masking.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

// Every pattern repeats after 12 rows (i mod 2, i mod 3, i div 2 mod 2), so
// the rows of all patterns, as long as the largest symbol, fit one table.
constexpr int kRowPhases = 12;
constexpr int kMaxWidth = 177;
using MaskRows = std::array<std::array<std::array<std::uint8_t, kMaxWidth>, kRowPhases>, 8>;

// Filled from MaskInverts for rows 0..11 only; the 12-row periodicity makes row y read exactly
// what MaskInverts(p, y, j) gives, so the table and the direct path agree.
constexpr MaskRows kMaskRows = [] {
  MaskRows rows{};
  for (int p = 0; p < 8; ++p) {
    for (int i = 0; i < kRowPhases; ++i) {
      for (int j = 0; j < kMaxWidth; ++j) rows[p][i][j] = MaskInverts(p, i, j) ? 1 : 0;
    }
  }
  return rows;
}();

constexpr int kFormatGenerator = 0x537;    // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr int kFormatMask = 0x5412;        // 101010000010010
constexpr int kVersionGenerator = 0x1F25;  // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

void Put(std::span<std::uint8_t> matrix, int stride, int x, int y, int bit) {
  matrix[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
         static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(bit & 1);
}

// 21 is the smallest QR Code size, so no Micro QR size passes; the span must hold a full stride x
// stride grid even though only size x size modules are written.
bool Holds(std::span<const std::uint8_t> matrix, int stride, int size) {
  return size >= 21 && stride >= size &&
         matrix.size() >= static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride);
}

}  // namespace

void XorMaskPattern(std::uint8_t* grid, int size, int rowStride, int pattern) {
  if (pattern < 0 || pattern > 7) return;
  const auto& rows = kMaskRows[static_cast<std::size_t>(pattern)];
  for (int y = 0, phase = 0; y < size; ++y) {
    std::uint8_t* cell = grid + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowStride);
    // Wider than the table: each module is computed from its true row y.
    if (size > kMaxWidth) {
      for (int x = 0; x < size; ++x) cell[x] ^= MaskInverts(pattern, y, x) ? 1 : 0;
    } else {
      const std::uint8_t* flip = rows[static_cast<std::size_t>(phase)].data();
      int x = 0;
      // Eight modules per step.
      for (; x + 8 <= size; x += 8) {
        // Table bytes are 0 or 1, so XORing eight bytes as one word toggles only the low bit of
        // each module byte; memcpy avoids an unaligned word access. A 21-module row takes two
        // words (16 modules) and five modules in the tail loop.
        std::uint64_t a, b;
        std::memcpy(&a, cell + x, 8);
        std::memcpy(&b, flip + x, 8);
        a ^= b;
        std::memcpy(cell + x, &a, 8);
      }
      for (; x < size; ++x) cell[x] ^= flip[x];
    }
    // phase tracks y mod 12 without a division: row 13 reads table row 1.
    if (++phase == kRowPhases) phase = 0;
  }
}

int QrEncoder::ApplyMask(std::span<std::uint8_t> dataMatrix, int size, int mask) {
  const int pattern = MaskPatternOf(mask);
  // The grid is read as tight (stride = size). A negative size or a span shorter than size * size
  // leaves it untouched; size 0 passes and XORs nothing.
  if (size < 0 ||
      dataMatrix.size() < static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    return -1;
  }
  XorMaskPattern(dataMatrix.data(), size, size, pattern);
  return pattern;
}

int QrEncoder::BchRemainder(int value, int generator, int topBit, int steps) {
  // Unsigned: a caller's large value shifts out instead of overflowing.
  auto v = static_cast<std::uint32_t>(value);
  const auto g = static_cast<std::uint32_t>(generator);
  const auto top = static_cast<std::uint32_t>(topBit);
  // Each step multiplies by x. When the degree-steps term appears, XOR with the generator (whose
  // top bit is topBit) cancels it, and the mask keeps the remainder below topBit.
  for (int i = 0; i < steps; ++i) {
    v <<= 1;
    if ((v & top) != 0) v = (v ^ g) & (top - 1);
  }
  return static_cast<int>(v);
}

int FormatWord(int level, int pattern) {
  // L 01, M 00, Q 11, H 10.
  const int data = ((level - 1) ^ 1) * 8 + pattern;
  const int check = QrEncoder::BchRemainder(data, kFormatGenerator, 0x400, 10);
  // data * 1024 puts the five data bits above the ten check bits. For level 2 and pattern 0, data
  // is 0, so the check is 0 and the word is kFormatMask itself.
  return (data * 1024 + check) ^ kFormatMask;
}

int VersionWord(int version) {
  // version * 4096 puts the six version bits above the twelve check bits, 18 bits in all.
  return version * 4096 + QrEncoder::BchRemainder(version, kVersionGenerator, 0x1000, 12);
}

void WriteFormatInformation(std::span<std::uint8_t> matrix, int stride, int size, int formatWord) {
  // Put does no bounds check of its own, so this guard is the only size check.
  if (!Holds(matrix, stride, size)) return;
  for (int bit = 0; bit < 15; ++bit) {
    for (int copy = 0; copy < 2; ++copy) {
      const ModulePosition at = FormatBitPosition(bit, copy, size);
      Put(matrix, stride, at.x, at.y, (formatWord >> bit) & 1);
    }
  }
}

void WriteVersionInformation(std::span<std::uint8_t> matrix, int stride, int size, int version) {
  if (version < 7 || version > 40 || !Holds(matrix, stride, size)) return;
  const int word = VersionWord(version);
  for (int m = 0; m < 6; ++m) {
    for (int k = 0; k < 3; ++k) {
      // Bit 3m + k goes to column m, row size - 11 + k of the bottom-left block and, transposed,
      // to the top-right block: bit 0 at (0, size - 11) and (size - 11, 0), bit 17 at (5, size -
      // 9) and (size - 9, 5).
      const int b = (word >> (3 * m + k)) & 1;
      Put(matrix, stride, m, size - 11 + k, b);
      Put(matrix, stride, size - 11 + k, m, b);
    }
  }
}

}  // namespace varnelo::qr
