#include "qr/encode/mask_penalty.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "qr/encode/masking.h"
#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

// The four rules written out module by module, for a grid of size x size
// bytes (row y at y * size).
struct Grid {
  int size = 0;
  std::vector<std::uint8_t> cells;
  int At(int x, int y) const { return cells[static_cast<std::size_t>(y * size + x)]; }
};

// One line's runs, finder-like patterns counted from the run lengths: the
// outside of the symbol is a light run longer than any pattern needs.
void ScoreLine(const std::vector<int>& line, int& runs, int& finders) {
  std::vector<std::pair<int, int>> list;  // colour, length
  for (const int m : line) {
    if (!list.empty() && list.back().first == m) {
      ++list.back().second;
    } else {
      list.push_back({m, 1});
    }
  }
  for (const auto& run : list) {
    if (run.second >= 5) runs += 3 + run.second - 5;
  }
  // The outside: light runs longer than any pattern needs on both sides.
  if (list.front().first == 0) {
    list.front().second += 1000;
  } else {
    list.insert(list.begin(), {0, 1000});
  }
  if (list.back().first == 0) {
    list.back().second += 1000;
  } else {
    list.push_back({0, 1000});
  }
  // Light, dark n, light n, dark 3n, light n, dark n, light.
  for (std::size_t i = 0; i + 6 < list.size(); ++i) {
    if (list[i].first != 0) continue;
    const int n = list[i + 1].second;
    if (list[i + 2].second != n || list[i + 3].second != 3 * n || list[i + 4].second != n ||
        list[i + 5].second != n) {
      continue;
    }
    const int before = list[i].second, after = list[i + 6].second;
    finders += (before >= 4 * n && after >= n) + (after >= 4 * n && before >= n);
  }
}

MaskPenalty PlainPenalty(const Grid& g) {
  MaskPenalty p;
  int runs = 0, finders = 0, dark = 0, blocks = 0;
  for (int a = 0; a < g.size; ++a) {
    std::vector<int> row, column;
    for (int b = 0; b < g.size; ++b) {
      row.push_back(g.At(b, a));
      column.push_back(g.At(a, b));
      dark += g.At(b, a);
    }
    ScoreLine(row, runs, finders);
    ScoreLine(column, runs, finders);
  }
  for (int y = 0; y + 1 < g.size; ++y) {
    for (int x = 0; x + 1 < g.size; ++x) {
      const int c = g.At(x, y);
      blocks += c == g.At(x + 1, y) && c == g.At(x, y + 1) && c == g.At(x + 1, y + 1);
    }
  }
  const int total = g.size * g.size;
  int k = 0;
  // 100 * dark / total within [45 - 5k, 55 + 5k], in integers.
  while (!(20 * dark >= (9 - k) * total && 20 * dark <= (11 + k) * total)) ++k;
  p.runs = runs;
  p.blocks = 3 * blocks;
  p.finderLike = 40 * finders;
  p.balance = 10 * k;
  return p;
}

Grid RandomGrid(int size, std::mt19937& random, int darkPercent) {
  Grid g{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size))};
  std::uniform_int_distribution<int> percent(0, 99);
  for (auto& c : g.cells) c = percent(random) < darkPercent ? 1 : 0;
  return g;
}

// Writes dark n, light n, dark 3n, light n, dark n with `before` and `after`
// light modules around it into row y (transposed: column y) from x; with
// `fence` a dark module just outside each flank.
void PlantFinder(Grid& g, int y, int x, int n, int before, int after, bool transposed,
                 bool fence = false) {
  std::vector<int> bits;
  auto append = [&](int colour, int width) {
    for (int i = 0; i < width; ++i) bits.push_back(colour);
  };
  append(1, fence ? 1 : 0);
  append(0, before);
  for (const auto& [colour, width] : {std::pair{1, n}, {0, n}, {1, 3 * n}, {0, n}, {1, n}})
    append(colour, width);
  append(0, after);
  append(1, fence ? 1 : 0);
  const int first = x - before - (fence ? 1 : 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const int at = first + static_cast<int>(i);
    if (at < 0 || at >= g.size) continue;
    auto& cell = transposed ? g.cells[static_cast<std::size_t>(at * g.size + y)]
                            : g.cells[static_cast<std::size_t>(y * g.size + at)];
    cell = static_cast<std::uint8_t>(bits[i]);
  }
}

// The scorer's vector and plain code, each against the rules written out.
void ExpectSamePenalty(const Grid& g) {
  const MaskPenalty plain = PlainPenalty(g);
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "vector code" : "plain code");
    SetWideMaskScan(wide);
    const MaskPenalty fast = ScoreMaskPenalty(g.cells, g.size, g.size);
    EXPECT_EQ(fast.runs, plain.runs);
    EXPECT_EQ(fast.blocks, plain.blocks);
    EXPECT_EQ(fast.finderLike, plain.finderLike);
    EXPECT_EQ(fast.balance, plain.balance);
  }
  SetWideMaskScan(true);
}

TEST(MaskPenalty, BitLineScorerMatchesThePlainRulesOnRandomGrids) {
  std::mt19937 random(12);
  // Sizes around the plane's word boundaries and both ends of the range.
  for (const int size : {1, 5, 20, 21, 22, 25, 32, 33, 45, 63, 64, 65, 101, 127, 128, 129, 177}) {
    for (const int darkPercent : {50, 20, 80, 3}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", " << darkPercent << " % dark");
      ExpectSamePenalty(RandomGrid(size, random, darkPercent));
    }
  }
}

// Patterns of every width the scorer handles (widths 1..3 in bulk, wider
// ones run by run), at the edges of the symbol and with flanks one module
// too short, in rows and in columns.
TEST(MaskPenalty, FinderLikePatternsOfEveryWidthAndFlank) {
  std::mt19937 random(7);
  for (const int size : {21, 45, 177}) {
    for (int n = 1; 7 * n <= size; n += n < 6 ? 1 : 5) {
      for (const bool transposed : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "size " << size << ", width " << n << (transposed ? ", column" : ", row"));
        Grid g = RandomGrid(size, random, 50);
        const int y = size / 2;
        PlantFinder(g, y, 0, n, 0, 4 * n, transposed);  // at the start: the outside is light
        PlantFinder(g, std::min(y + 3, size - 1), size - 7 * n, n, 4 * n, 0,
                    transposed);  // at the end
        if (13 * n + 2 <= size) {
          // Flanks one module short of 4n on both sides: no pattern counts.
          PlantFinder(g, std::max(y - 3, 0), 4 * n, n, 4 * n - 1, 4 * n - 1, transposed, true);
        }
        if (12 * n + 2 <= size && n > 1) {
          // 4n light before, fewer than n after: no pattern counts either.
          PlantFinder(g, std::max(y - 6, 0), 4 * n + 1, n, 4 * n, n - 1, transposed, true);
        }
        ExpectSamePenalty(g);
        EXPECT_GT(PlainPenalty(g).finderLike, 0);
      }
    }
  }
}

TEST(MaskPenalty, HandMadeCounts) {
  // All light 21 x 21: 21 runs of 21 in rows and in columns, 400 blocks,
  // no dark modules: 9 steps of 5 % below 45 %.
  Grid light{21, std::vector<std::uint8_t>(21 * 21, 0)};
  const MaskPenalty p = ScoreMaskPenalty(light.cells, 21, 21);
  EXPECT_EQ(p.runs, 2 * 21 * (3 + 21 - 5));
  EXPECT_EQ(p.blocks, 3 * 400);
  EXPECT_EQ(p.finderLike, 0);
  EXPECT_EQ(p.balance, 90);
  // A checkerboard: no runs, no blocks, no patterns, 221 of 441 dark.
  Grid board{21, std::vector<std::uint8_t>(21 * 21)};
  for (int i = 0; i < 21 * 21; ++i)
    board.cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 21 + i % 21 + 1) % 2);
  EXPECT_EQ(ScoreMaskPenalty(board.cells, 21, 21).Total(), 0);
  // One row 1011101 with four light modules after: one pattern, found once.
  Grid one{11, std::vector<std::uint8_t>(11 * 11, 0)};
  for (const int x : {0, 2, 3, 4, 6}) one.cells[static_cast<std::size_t>(5 * 11 + x)] = 1;
  EXPECT_EQ(ScoreMaskPenalty(one.cells, 11, 11).finderLike, 2 * 40);  // light on both sides
  EXPECT_EQ(PlainPenalty(one).finderLike, 2 * 40);
}

TEST(MaskPenalty, RefusesGridsThatDoNotHoldTheSymbol) {
  const std::vector<std::uint8_t> cells(20, 1);
  EXPECT_EQ(ScoreMaskPenalty(cells, 5, 5).Total(), 0);
  EXPECT_EQ(ScoreMaskPenalty(cells, 0, 5).Total(), 0);
  EXPECT_EQ(ScoreMaskPenalty(cells, 178, 178).Total(), 0);
  EXPECT_EQ(ScoreMaskPenalty(cells, 4, 3).Total(), 0);
}

// The encoder's choice is the pattern whose finished symbol scores lowest,
// with the chooser's penalties those of the eight finished symbols.
TEST(MaskPenalty, AutomaticMaskPicksTheLowestScoringFinishedSymbol) {
  QrEncoder encoder;
  std::mt19937 random(3);
  for (const int version : {1, 2, 3, 4, 7, 10, 14, 27, 40}) {
    for (const int level : {1, 4}) {
      SCOPED_TRACE(testing::Message() << "version " << version << "-" << level);
      std::vector<std::uint8_t> data(
          static_cast<std::size_t>(encoder.DataCodewordCount(version, level) / 2));
      for (auto& b : data) b = static_cast<std::uint8_t>(random());
      EncodeOptions options;
      options.data = data;
      options.dataLength = static_cast<int>(data.size());
      options.version = version;
      options.level = level;
      options.allowKanji = false;
      int best = 0, bestScore = 0;
      for (int mask = 0; mask < 8; ++mask) {
        options.mask = mask;
        ASSERT_TRUE(encoder.EncodeMatrix(options));
        const ModuleMatrix& m = encoder.Matrix();
        const int score = ScoreMaskPenalty(m.cells, m.size, m.stride).Total();
        if (mask == 0 || score < bestScore) best = mask, bestScore = score;
      }
      options.mask = 5;  // not read
      options.automaticMask = true;
      for (const bool wide : {true, false}) {
        SetWideMaskScan(wide);
        ASSERT_TRUE(encoder.EncodeMatrix(options));
        EXPECT_EQ(encoder.MaskPattern(), best);
        const ModuleMatrix& chosen = encoder.Matrix();
        EXPECT_EQ(ScoreMaskPenalty(chosen.cells, chosen.size, chosen.stride).Total(), bestScore);
      }
      SetWideMaskScan(true);
    }
  }
}

TEST(MaskPenalty, DefaultStaysPatternZero) {
  QrEncoder encoder;
  const std::vector<std::uint8_t> data = {'h', 'e', 'l', 'l', 'o'};
  EncodeOptions options;
  options.data = data;
  options.dataLength = 5;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  EXPECT_EQ(encoder.MaskPattern(), 0);
  options.mask = 6;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  EXPECT_EQ(encoder.MaskPattern(), 6);
}

}  // namespace
}  // namespace varnelo::qr
