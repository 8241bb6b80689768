/*
 * Turns an encoded bit stream, held as one 0/1 byte per bit, into the symbol's interleaved
 * codeword sequence. PackDataCodewords packs the bits into data codewords and pads what is left.
 * BlockGeometryOf splits the data count over the error-correction blocks. InterleaveBlocks runs
 * each block through the Reed-Solomon coder and writes data and check codewords column by column.
 * Callers pack first, then interleave with the geometry of the same version and level.
 */
#include "qr/encode/codewords.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "qr/encode/symbol_tables.h"

namespace varnelo::qr {
namespace {

// Eight cells of 0/1, the first one most significant.
std::uint8_t PackEight(const std::uint8_t* cells) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, cells, sizeof word);
    // Cell c sits at bit 8c; the multiplier gathers cell c at bit 63 - c
    // without carries, so the top byte is the codeword.
    return static_cast<std::uint8_t>((word * 0x8040201008040201ULL) >> 56);
  } else {
    unsigned value = 0;
    for (int b = 0; b < 8; ++b) value = value << 1 | cells[b];
    return static_cast<std::uint8_t>(value);
  }
}

}  // namespace

// Example: 46 data codewords in 4 blocks give longLength (46 + 3) / 4 = 12 and remainder 2, so 2
// short blocks of 11 and 2 long blocks of 12 make 46.
BlockGeometry BlockGeometryOf(int version, int level) {
  BlockGeometry g;
  g.dataCodewords = tables::DataCodewordCount(version, level);
  g.blocks = tables::EcBlockCount(version, level);
  g.ecPerBlock = tables::EcCodewordsPerBlock(version, level);
  if (g.blocks == 0) return g;
  g.longLength = (g.dataCodewords + g.blocks - 1) / g.blocks;
  const int remainder = g.dataCodewords % g.blocks;
  g.shortBlocks = remainder == 0 ? 0 : g.blocks - remainder;
  return g;
}

void PackDataCodewords(std::span<const std::uint8_t> stream, int streamBits,
                       std::span<std::uint8_t> dataCodewords) {
  const int h = static_cast<int>(dataCodewords.size());
  int bits = streamBits < 0 ? 0 : streamBits;
  if (bits > 8 * h) bits = 8 * h;
  // Only cells present in the stream are read: bits is clamped to 0..8h and to the stream's size.
  if (static_cast<std::size_t>(bits) > stream.size()) bits = static_cast<int>(stream.size());
  const int whole = bits / 8;
  for (int p = 0; p < whole; ++p) {
    dataCodewords[static_cast<std::size_t>(p)] = PackEight(stream.data() + 8 * p);
  }
  int next = whole;
  // A partial last byte takes its remaining bits, with zeros after them.
  if (bits % 8 != 0) {
    unsigned value = 0;
    for (int b = 0; b < 8; ++b) {
      const int cell = 8 * whole + b;
      value = value << 1 | (cell < bits ? stream[static_cast<std::size_t>(cell)] & 1U : 0U);
    }
    dataCodewords[static_cast<std::size_t>(next++)] = static_cast<std::uint8_t>(value);
  }
  // Free codewords after the data alternate 0xEC and 0x11, starting with 0xEC.
  for (bool first = true; next < h; ++next, first = !first) {
    dataCodewords[static_cast<std::size_t>(next)] = first ? 0xEC : 0x11;
  }
}

bool InterleaveBlocks(const BlockGeometry& geometry, std::span<const std::uint8_t> dataCodewords,
                      const GaloisField& field, ReedSolomonEncoder& coder,
                      std::span<std::uint8_t> out) {
  const int h = geometry.dataCodewords;
  const int t = geometry.blocks;
  const int e = geometry.ecPerBlock;
  const int k = geometry.longLength;
  const int s = geometry.shortBlocks;
  // The 256-entry block array below bounds k + e.
  if (t <= 0 || dataCodewords.size() < static_cast<std::size_t>(h) ||
      out.size() < static_cast<std::size_t>(geometry.TotalCodewords()) || k + e > 256) {
    return false;
  }
  // All blocks share one generator: a short block carries a leading zero.
  if (coder.Init(k, e, &field) == 0) return false;
  // Every entry the coder reads is written below before it is read.
  std::array<std::int32_t, 256> block;
  int source = 0;
  for (int i = 0; i < t; ++i) {
    const bool isShort = i < s;
    const int length = isShort ? k - 1 : k;
    // In a short block the top entry stays 0, so the one generator set up for length k still
    // applies.
    block[static_cast<std::size_t>(k + e - 1)] = 0;
    const int top = isShort ? k + e - 2 : k + e - 1;
    for (int m = 0; m < length; ++m) {
      const std::uint8_t d = dataCodewords[static_cast<std::size_t>(source++)];
      // Data goes in from the highest index down.
      block[static_cast<std::size_t>(top - m)] = d;
      // Codeword m of block i lands in column m, and only long blocks have a last codeword. With t
      // = 4, s = 2 and k = 12, block 3's last codeword lands at 11 * 4 + 1 = 45.
      const int position = m <= k - 2 ? m * t + i : (k - 1) * t + (i - s);
      out[static_cast<std::size_t>(position)] = d;
    }
    coder.Encode(std::span(block).first(static_cast<std::size_t>(k + e)));
    // Check codewords follow all h data codewords, interleaved the same way and read from block
    // index e - 1 down to 0.
    for (int c = 0; c < e; ++c) {
      out[static_cast<std::size_t>(h + c * t + i)] =
          static_cast<std::uint8_t>(block[static_cast<std::size_t>(e - 1 - c)]);
    }
  }
  return true;
}

}  // namespace varnelo::qr
