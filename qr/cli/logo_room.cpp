// The room a logo may take: codewords under a centred square, block by block.
#include "qr/cli/logo_room.h"

#include <cstddef>
#include <vector>

#include "qr/encode/codewords.h"
#include "qr/encode/placement.h"

namespace varnelo::qr::cli {
namespace {

// Codewords the standard keeps for detecting misdecodes in the smallest
// symbols; they are not counted as correcting errors.
int MisdecodeProtection(int version, int level) {
  if (version == 1) return level == 1 ? 3 : level == 2 ? 2 : 1;
  if (version == 2 && level == 1) return 2;
  if (version == 3 && level == 1) return 1;
  return 0;
}

}  // namespace

LogoRoom LargestLogoRoom(int version, int level) {
  LogoRoom room;
  const BlockGeometry geometry = BlockGeometryOf(version, level);
  if (geometry.blocks == 0) return room;
  SymbolLayout layout;
  BuildSymbolLayout(version, layout);
  const int size = layout.size;

  // The block of every codeword in the interleaved sequence: the data
  // codewords column by column (short blocks have no last one), then the
  // error-correction codewords the same way.
  std::vector<int> blockOf;
  blockOf.reserve(static_cast<std::size_t>(geometry.TotalCodewords()));
  for (int i = 0; i < geometry.longLength; ++i) {
    for (int b = 0; b < geometry.blocks; ++b) {
      const int length = b < geometry.shortBlocks ? geometry.longLength - 1 : geometry.longLength;
      if (i < length) blockOf.push_back(b);
    }
  }
  for (int i = 0; i < geometry.ecPerBlock; ++i) {
    for (int b = 0; b < geometry.blocks; ++b) blockOf.push_back(b);
  }

  // The codeword of every module (-1: function module or remainder bit).
  std::vector<int> codewordAt(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), -1);
  for (std::size_t bit = 0; bit < layout.walk.size(); ++bit) {
    const std::size_t codeword = bit / 8;
    if (codeword >= blockOf.size()) break;
    const int x = layout.walk[bit] % layout.stride;
    const int y = layout.walk[bit] / layout.stride;
    codewordAt[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
               static_cast<std::size_t>(x)] = static_cast<int>(codeword);
  }

  room.correctable = (geometry.ecPerBlock - MisdecodeProtection(version, level)) / 4;
  // Finder, separator and format areas take 9 modules from each edge.
  for (int side = 1; side <= size - 18; side += 2) {
    const int start = (size - side) / 2;
    std::vector<bool> hit(blockOf.size(), false);
    std::vector<int> damaged(static_cast<std::size_t>(geometry.blocks), 0);
    bool holds = true;
    for (int y = start; y < start + side && holds; ++y) {
      for (int x = start; x < start + side; ++x) {
        const int codeword =
            codewordAt[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                       static_cast<std::size_t>(x)];
        if (codeword < 0 || hit[static_cast<std::size_t>(codeword)]) continue;
        hit[static_cast<std::size_t>(codeword)] = true;
        if (++damaged[static_cast<std::size_t>(blockOf[static_cast<std::size_t>(codeword)])] >
            room.correctable) {
          holds = false;
          break;
        }
      }
    }
    if (!holds) break;
    room.side = side;
    room.start = start;
  }
  return room;
}

}  // namespace varnelo::qr::cli
