// Penalty scoring of finished symbols and the automatic mask choice.
//
// Every rule is computed on bit lines: a row or a column of modules is a bit
// of a 64-bit word, and the words of one position along the lines lie side by
// side in a "plane". The rules that follow a line (runs, finder-like
// patterns) then step along the positions and look at 64 lines per word
// operation; the eight patterns' rows and columns (sixteen line sets) are
// scanned in one pass. Finder-like patterns of widths 1, 2 and 3 are found in
// bulk; wider ones (4n light then 12 or more dark modules) are rare and are
// counted by walking the runs of the few lines that can hold one.
#include "qr/encode/mask_penalty.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "qr/encode/masking.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARNELO_SCAN_AVX2 1
#define VARNELO_INLINE [[gnu::always_inline]] inline
#else
#define VARNELO_INLINE inline
#endif

namespace varnelo::qr {
namespace {

using Word = std::uint64_t;

constexpr int kMaxSize = 177;
constexpr int kLineWords = 3;  // words of one line of up to 177 modules
constexpr int kLanes = 4;      // words stepped together (one 256-bit vector)
constexpr int kLead = 12;      // light positions before every line: the widest bulk flank, 4 x 3
constexpr int kTrail = 36;     // and after it: the widest bulk pattern and flank, 21 + 12, rounded up
constexpr int kTail = 12;      // constant rows beyond the plane, read by the derived arrays

constexpr int kRunWeight = 3;
constexpr int kBlockWeight = 3;
constexpr int kFinderWeight = 40;
constexpr int kBalanceWeight = 10;

// Bits of the eight patterns: rows[p][i % 12] has bit j set when pattern p
// inverts the module in row i, column j; columns[p][j % 12] has bit i set for
// the same module. Every pattern repeats after 12 rows and 12 columns.
struct PatternBits {
  Word rows[8][12][kLineWords] = {};
  Word columns[8][12][kLineWords] = {};
};
constexpr PatternBits kPatternBits = [] {
  PatternBits bits{};
  for (int p = 0; p < 8; ++p) {
    for (int phase = 0; phase < 12; ++phase) {
      for (int k = 0; k < kMaxSize; ++k) {
        if (MaskInverts(p, phase, k)) bits.rows[p][phase][k / 64] |= Word{1} << (k % 64);
        if (MaskInverts(p, k, phase)) bits.columns[p][phase][k / 64] |= Word{1} << (k % 64);
      }
    }
  }
  return bits;
}();

// Eight bytes of 0/1 to eight bits, byte i to bit i.
inline Word PackBytes(Word bytes) { return ((bytes & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56; }

// The 8 x 8 bit block whose byte r is row r (bit c column c), transposed.
inline Word Transpose8(Word x) {
  Word t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  x ^= t ^ (t << 28);
  return x;
}

// size lines of kLineWords words each, transposed: bit x of line y becomes
// bit y of line x. `to` is overwritten.
void TransposeLines(const Word* from, Word* to, int size) {
  std::fill_n(to, static_cast<std::size_t>(size) * kLineWords, Word{0});
  const int blocks = (size + 7) / 8;
  for (int by = 0; by < blocks; ++by) {
    for (int bx = 0; bx < blocks; ++bx) {
      Word block = 0;
      for (int r = 0; r < 8 && 8 * by + r < size; ++r) {
        const Word line = from[(8 * by + r) * kLineWords + (8 * bx) / 64];
        block |= ((line >> ((8 * bx) % 64)) & 0xFF) << (8 * r);
      }
      if (block == 0) continue;
      block = Transpose8(block);
      for (int c = 0; c < 8 && 8 * bx + c < size; ++c) {
        to[(8 * bx + c) * kLineWords + (8 * by) / 64] |= ((block >> (8 * c)) & 0xFF) << ((8 * by) % 64);
      }
    }
  }
}

// Bits 0..count-1 of a line, word by word.
inline Word LineMask(int count, int word) {
  const int bits = count - 64 * word;
  if (bits <= 0) return 0;
  return bits >= 64 ? ~Word{0} : (Word{1} << bits) - 1;
}

// How line sets sit in the plane. A set is `size` lines; small symbols share
// a word between sets (three of 21 lines, two of up to 32), larger ones give
// each set whole words.
struct PlaneShape {
  int size = 0;
  int sets = 0;
  int slotsPerWord = 1;
  int slotBits = 64;
  int wordsPerSet = 1;
  int usedWords = 0;
  int words = 0;  // per position, a multiple of kLanes
  int rows = 0;   // kLead + size + kTrail positions

  static PlaneShape For(int size, int sets) {
    PlaneShape s;
    s.size = size;
    s.sets = sets;
    s.slotsPerWord = size <= 21 ? 3 : size <= 32 ? 2 : 1;
    s.slotBits = 64 / s.slotsPerWord;
    s.wordsPerSet = s.slotsPerWord > 1 ? 1 : (size + 63) / 64;
    s.usedWords = s.slotsPerWord > 1 ? (sets + s.slotsPerWord - 1) / s.slotsPerWord : sets * s.wordsPerSet;
    s.words = (s.usedWords + kLanes - 1) / kLanes * kLanes;
    s.rows = kLead + size + kTrail;
    return s;
  }
  std::size_t PlaneWords() const {
    return static_cast<std::size_t>(rows + kTail) * static_cast<std::size_t>(words);
  }
  // Word `i` of set `set`'s lines at position k (0..size-1) goes to plane
  // word Index(...) shifted left by Shift(set).
  std::size_t Index(int set, int i, int k) const {
    const int word = slotsPerWord > 1 ? set / slotsPerWord : set * wordsPerSet + i;
    return static_cast<std::size_t>(kLead + k) * static_cast<std::size_t>(words) + static_cast<std::size_t>(word);
  }
  int Shift(int set) const { return slotsPerWord > 1 ? (set % slotsPerWord) * slotBits : 0; }
  // The set and the bits of slot q of plane word w (q < slotsPerWord); set
  // -1 for an unused slot.
  int SetOf(int w, int q) const {
    const int set = slotsPerWord > 1 ? w * slotsPerWord + q : (q == 0 ? w / wordsPerSet : -1);
    return set < sets ? set : -1;
  }
  Word SlotMask(int q) const { return slotsPerWord > 1 ? ((Word{1} << slotBits) - 1) << (q * slotBits) : ~Word{0}; }
  // The bits of plane word w that are lines.
  Word Valid(int w) const {
    Word valid = 0;
    for (int q = 0; q < slotsPerWord; ++q) {
      const int set = SetOf(w, q);
      if (set < 0) continue;
      valid |= slotsPerWord > 1 ? LineMask(size, 0) << (q * slotBits) : LineMask(size, w % wordsPerSet);
    }
    return valid;
  }
};

// Puts one line set's bit lines (kLineWords words a position) into the plane.
void PutLines(const PlaneShape& shape, Word* plane, int set, const Word* lines) {
  const int shift = shape.Shift(set);
  for (int k = 0; k < shape.size; ++k) {
    for (int i = 0; i < shape.wordsPerSet; ++i) {
      plane[shape.Index(set, i, k)] |= lines[k * kLineWords + i] << shift;
    }
  }
}

struct LineTally {
  int runs = 0;     // weighted already: 3 + (length - 5) for each run of 5 or more
  int finders = 0;  // finder-like patterns counted
};

// The scan's arrays for one chunk: at padded position p, lN has the lines
// whose modules p..p+N-1 are all light, dN those where they are all dark.
struct Derived {
  Word* l1;
  Word* l2;
  Word* l3;
  Word* l4;
  Word* l8;
  Word* l12;
  Word* d2;
  Word* d3;
  Word* d6;
  Word* d9;
  Word* d12;
  Word* runs5;      // size x kLanes: lines whose last five modules are one colour
  Word* runStarts;  // the first such position of every run
  Word* finders;    // positions where a bulk finder-like pattern starts
  Word* wide;       // kLanes: lines that may hold a wider pattern
};

constexpr int kDerivedArrays = 11;

// Counts finder-like patterns of widths 1..3 starting at padded position p in
// lane j (both directions; each direction that qualifies counts once).
int CountBulkFinders(const Derived& d, const Word* c, int words, int p, int j, Word slot) {
  auto at = [&](const Word* a, int q) { return a[q * kLanes + j]; };
  const Word cur = c[p * words + j];
  const Word core1 = at(d.l1, p - 1) & cur & at(d.l1, p + 1) & at(d.d3, p + 2) & at(d.l1, p + 5) &
                     c[(p + 6) * words + j] & at(d.l1, p + 7);
  const Word core2 = at(d.l1, p - 1) & at(d.d2, p) & at(d.l2, p + 2) & at(d.d6, p + 4) & at(d.l2, p + 10) &
                     at(d.d2, p + 12) & at(d.l1, p + 14);
  const Word core3 = at(d.l1, p - 1) & at(d.d3, p) & at(d.l3, p + 3) & at(d.d9, p + 6) & at(d.l3, p + 15) &
                     at(d.d3, p + 18) & at(d.l1, p + 21);
  const Word terms[6] = {
      core1 & at(d.l4, p - 4),
      core1 & at(d.l4, p + 7),
      core2 & at(d.l8, p - 8) & at(d.l2, p + 14),
      core2 & at(d.l8, p + 14) & at(d.l2, p - 2),
      core3 & at(d.l12, p - 12) & at(d.l3, p + 21),
      core3 & at(d.l12, p + 21) & at(d.l3, p - 3),
  };
  int count = 0;
  for (const Word t : terms) count += std::popcount(t & slot);
  return count;
}

// Finder-like patterns of width 4 or more along one line (0/1 a module), by
// its runs: the last seven run lengths, the outside counted as light.
int CountWideFinders(const std::uint8_t* line, int size) {
  std::array<int, 7> history{};
  int count = 0;
  auto add = [&](int length) {
    if (history[0] == 0) length += size;  // the light outside before the line
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = length;
  };
  auto patterns = [&] {
    const int n = history[1];
    if (n < 4) return 0;  // narrower ones are counted in bulk
    const bool core = history[2] == n && history[3] == 3 * n && history[4] == n && history[5] == n;
    return (core && history[0] >= 4 * n && history[6] >= n ? 1 : 0) +
           (core && history[6] >= 4 * n && history[0] >= n ? 1 : 0);
  };
  std::uint8_t colour = 0;
  int run = 0;
  for (int k = 0; k < size; ++k) {
    if (line[k] == colour) {
      ++run;
      continue;
    }
    add(run);
    if (colour == 0) count += patterns();
    colour = line[k];
    run = 1;
  }
  if (colour != 0) {
    add(run);
    run = 0;
  }
  add(run + size);  // the light outside after the line
  return count + patterns();
}

// The derived arrays and the bulk pass over one chunk of kLanes plane words.
VARNELO_INLINE void ScanChunkBody(const PlaneShape& shape, const Word* plane, int chunk, const Derived& d) {
  const int words = shape.words;
  const int rows = shape.rows;
  const Word* c = plane + chunk * kLanes;
  Word valid[kLanes];
  for (int j = 0; j < kLanes; ++j) valid[j] = shape.Valid(chunk * kLanes + j);

  // Runs of light (l) and dark (d) modules of a given length starting at
  // each position; beyond the plane everything is light.
  for (int p = rows; p < rows + kTail; ++p) {
    for (int j = 0; j < kLanes; ++j) {
      const int q = p * kLanes + j;
      d.l1[q] = d.l2[q] = d.l3[q] = d.l4[q] = d.l8[q] = d.l12[q] = ~Word{0};
      d.d2[q] = d.d3[q] = d.d6[q] = d.d9[q] = d.d12[q] = 0;
    }
  }
  for (int p = rows - 1; p >= 0; --p) {
    for (int j = 0; j < kLanes; ++j) {
      const int q = p * kLanes + j;
      const Word c0 = c[p * words + j];
      const Word c1 = c[(p + 1) * words + j];
      const Word c2 = c[(p + 2) * words + j];
      d.l1[q] = ~c0;
      d.l2[q] = ~(c0 | c1);
      d.l3[q] = ~(c0 | c1 | c2);
      d.l4[q] = d.l2[q] & d.l2[q + 2 * kLanes];
      d.l8[q] = d.l4[q] & d.l4[q + 4 * kLanes];
      d.l12[q] = d.l8[q] & d.l4[q + 8 * kLanes];
      d.d2[q] = c0 & c1;
      d.d3[q] = c0 & c1 & c2;
      d.d6[q] = d.d3[q] & d.d3[q + 3 * kLanes];
      d.d9[q] = d.d6[q] & d.d3[q + 6 * kLanes];
      d.d12[q] = d.d6[q] & d.d6[q + 6 * kLanes];
    }
  }

  Word same1[kLanes] = {};  // module k equals module k - 1
  Word same2[kLanes] = {};  // k, k-1, k-2 alike, one and two positions back
  Word same2Back[kLanes] = {};
  Word runs5Back[kLanes] = {};
  Word wide[kLanes] = {};
  for (int k = 0; k < shape.size; ++k) {
    const int p = kLead + k;
    for (int j = 0; j < kLanes; ++j) {
      const Word cur = c[p * words + j];
      const Word before = c[(p - 1) * words + j];
      const Word same = k == 0 ? 0 : ~(cur ^ before) & valid[j];
      const Word pair = same & same1[j];
      const Word runs5 = pair & same2Back[j];
      d.runs5[k * kLanes + j] = runs5;
      d.runStarts[k * kLanes + j] = runs5 & ~runs5Back[j];
      runs5Back[j] = runs5;
      same2Back[j] = same2[j];
      same2[j] = pair;
      same1[j] = same;

      auto at = [&](const Word* a, int q) { return a[q * kLanes + j]; };
      const Word core1 = at(d.l1, p - 1) & cur & at(d.l1, p + 1) & at(d.d3, p + 2) & at(d.l1, p + 5) &
                         c[(p + 6) * words + j] & at(d.l1, p + 7);
      const Word core2 = at(d.l1, p - 1) & at(d.d2, p) & at(d.l2, p + 2) & at(d.d6, p + 4) &
                         at(d.l2, p + 10) & at(d.d2, p + 12) & at(d.l1, p + 14);
      const Word core3 = at(d.l1, p - 1) & at(d.d3, p) & at(d.l3, p + 3) & at(d.d9, p + 6) &
                         at(d.l3, p + 15) & at(d.d3, p + 18) & at(d.l1, p + 21);
      d.finders[k * kLanes + j] = (core1 & (at(d.l4, p - 4) | at(d.l4, p + 7))) |
                                  (core2 & ((at(d.l8, p - 8) & at(d.l2, p + 14)) |
                                            (at(d.l8, p + 14) & at(d.l2, p - 2)))) |
                                  (core3 & ((at(d.l12, p - 12) & at(d.l3, p + 21)) |
                                            (at(d.l12, p + 21) & at(d.l3, p - 3))));
      wide[j] |= at(d.l4, p) & at(d.d12, p + 4);
    }
  }
  for (int j = 0; j < kLanes; ++j) d.wide[j] = wide[j];
}

void ScanChunkPlain(const PlaneShape& shape, const Word* plane, int chunk, const Derived& d) {
  ScanChunkBody(shape, plane, chunk, d);
}

#ifdef VARNELO_SCAN_AVX2
[[gnu::target("avx2,popcnt")]] void ScanChunkAvx2(const PlaneShape& shape, const Word* plane, int chunk,
                                                  const Derived& d) {
  ScanChunkBody(shape, plane, chunk, d);
}
#endif

using ScanChunk = void (*)(const PlaneShape&, const Word*, int, const Derived&);

ScanChunk ChooseScan() {
#ifdef VARNELO_SCAN_AVX2
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return ScanChunkAvx2;
#endif
  return ScanChunkPlain;
}

// Runs and finder-like patterns of every line set in the plane.
void ScanLines(const PlaneShape& shape, const Word* plane, std::vector<Word>& scratch, LineTally* tallies) {
  static const ScanChunk scan = ChooseScan();
  const std::size_t derivedRows = static_cast<std::size_t>(shape.rows + kTail) * kLanes;
  const std::size_t lineRows = static_cast<std::size_t>(shape.size) * kLanes;
  scratch.resize(kDerivedArrays * derivedRows + 3 * lineRows + kLanes);
  Word* next = scratch.data();
  auto take = [&](std::size_t n) {
    Word* at = next;
    next += n;
    return at;
  };
  Derived d{};
  for (Word** a : {&d.l1, &d.l2, &d.l3, &d.l4, &d.l8, &d.l12, &d.d2, &d.d3, &d.d6, &d.d9, &d.d12}) {
    *a = take(derivedRows);
  }
  d.runs5 = take(lineRows);
  d.runStarts = take(lineRows);
  d.finders = take(lineRows);
  d.wide = take(kLanes);

  std::array<std::uint8_t, kMaxSize> line{};
  for (int chunk = 0; chunk * kLanes < shape.usedWords; ++chunk) {
    scan(shape, plane, chunk, d);
    for (int j = 0; j < kLanes; ++j) {
      const int w = chunk * kLanes + j;
      if (w >= shape.usedWords) break;
      for (int q = 0; q < shape.slotsPerWord; ++q) {
        const int set = shape.SetOf(w, q);
        if (set < 0) continue;
        const Word slot = shape.SlotMask(q);
        int runs = 0;
        int finders = 0;
        for (int k = 0; k < shape.size; ++k) {
          const int at = k * kLanes + j;
          // A run of length L >= 5 ends L - 4 windows of five: with the start counted
          // twice more, 3 + (L - 5).
          runs += std::popcount(d.runs5[at] & slot) + (kRunWeight - 1) * std::popcount(d.runStarts[at] & slot);
          if ((d.finders[at] & slot) != 0) {
            finders += CountBulkFinders(d, plane + chunk * kLanes, shape.words, kLead + k, j, slot);
          }
        }
        // The few lines that may hold a wider pattern are walked run by run.
        for (Word wide = d.wide[j] & slot & shape.Valid(w); wide != 0; wide &= wide - 1) {
          const int bit = std::countr_zero(wide);
          for (int k = 0; k < shape.size; ++k) {
            line[static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>((plane[static_cast<std::size_t>(kLead + k) * shape.words + w] >> bit) & 1);
          }
          finders += CountWideFinders(line.data(), shape.size);
        }
        tallies[set].runs += runs;
        tallies[set].finders += finders;
      }
    }
  }
}

// Blocks and dark modules of size rows of bit lines.
struct RowCounts {
  int blocks = 0;
  int dark = 0;
};
RowCounts CountRows(const Word* rows, int size) {
  RowCounts counts;
  const int words = (size + 63) / 64;
  Word pairsValid[kLineWords];
  for (int i = 0; i < kLineWords; ++i) pairsValid[i] = LineMask(size - 1, i);
  // alike[i]: module x equals module x + 1 in the row.
  Word alikePrev[kLineWords] = {};
  for (int y = 0; y < size; ++y) {
    const Word* row = rows + y * kLineWords;
    Word alike[kLineWords] = {};
    for (int i = 0; i < words; ++i) {
      counts.dark += std::popcount(row[i]);
      const Word next = (row[i] >> 1) | (i + 1 < words ? row[i + 1] << 63 : 0);
      alike[i] = ~(row[i] ^ next) & pairsValid[i];
      if (y > 0) {
        const Word* above = row - kLineWords;
        counts.blocks += std::popcount(alike[i] & alikePrev[i] & ~(row[i] ^ above[i]));
      }
    }
    std::copy_n(alike, kLineWords, alikePrev);
  }
  return counts;
}

int BalancePenalty(int dark, int total) {
  // The smallest k >= 0 with (45 - 5k) % <= dark share <= (55 + 5k) %.
  const long long deviation = std::llabs(20LL * dark - 10LL * total);
  const long long k = (deviation + total - 1) / total - 1;
  return kBalanceWeight * static_cast<int>(std::max(0LL, k));
}

// The pieces of a symbol's bit lines held in a MaskChooser's bits_.
constexpr int kLineBlock = kMaxSize * kLineWords;

}  // namespace

MaskPenalty ScoreMaskPenalty(std::span<const std::uint8_t> cells, int size, int stride) {
  if (size < 1 || size > kMaxSize || stride < size ||
      cells.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(size - 1) +
                         static_cast<std::size_t>(size)) {
    return {};
  }
  std::vector<Word> rows(kLineBlock, 0);
  std::vector<Word> columns(kLineBlock, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)] != 0) {
        rows[static_cast<std::size_t>(y * kLineWords + x / 64)] |= Word{1} << (x % 64);
      }
    }
  }
  TransposeLines(rows.data(), columns.data(), size);
  const PlaneShape shape = PlaneShape::For(size, 2);
  std::vector<Word> plane(shape.PlaneWords(), 0);
  PutLines(shape, plane.data(), 0, rows.data());     // columns as lines: positions are rows
  PutLines(shape, plane.data(), 1, columns.data());  // rows as lines
  std::vector<Word> scratch;
  LineTally tallies[2];
  ScanLines(shape, plane.data(), scratch, tallies);
  const RowCounts counts = CountRows(rows.data(), size);
  MaskPenalty penalty;
  penalty.runs = tallies[0].runs + tallies[1].runs;
  penalty.blocks = kBlockWeight * counts.blocks;
  penalty.finderLike = kFinderWeight * (tallies[0].finders + tallies[1].finders);
  penalty.balance = BalancePenalty(counts.dark, size * size);
  return penalty;
}

int MaskChooser::Choose(const SymbolLayout& layout, std::span<const std::uint8_t> dataMatrix, int level) {
  const int size = layout.size;
  const int stride = layout.stride;
  const std::size_t cells = static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride);
  // Rows are read eight bytes at a time, up to 7 bytes past the symbol's
  // last column: the stride's spare bytes and the start of the next row.
  if (size < 21 || size > kMaxSize || stride < size + 3 || dataMatrix.size() < cells ||
      layout.functionModules.size() < cells || layout.functionMask.size() < cells) {
    return 0;
  }
  bits_.assign(6 * static_cast<std::size_t>(kLineBlock), 0);
  Word* base = bits_.data();              // the symbol before masking, rows
  Word* free = base + kLineBlock;         // modules the mask applies to, rows
  Word* baseColumns = free + kLineBlock;  // the same two as columns
  Word* freeColumns = baseColumns + kLineBlock;
  Word* rows = freeColumns + kLineBlock;  // one pattern's finished symbol
  Word* columns = rows + kLineBlock;

  const std::uint8_t* modules = layout.functionModules.data();
  const std::uint8_t* function = layout.functionMask.data();
  const std::uint8_t* data = dataMatrix.data();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; x += 8) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x);
      Word m, f, v;
      std::memcpy(&m, modules + at, 8);
      std::memcpy(&f, function + at, 8);
      std::memcpy(&v, data + at, 8);
      const int word = y * kLineWords + x / 64;
      base[word] |= PackBytes(m | (v & ~f)) << (x % 64);
      free[word] |= PackBytes(~f) << (x % 64);
    }
    for (int i = 0; i < kLineWords; ++i) {
      base[y * kLineWords + i] &= LineMask(size, i);
      free[y * kLineWords + i] &= LineMask(size, i);
    }
  }
  TransposeLines(base, baseColumns, size);
  TransposeLines(free, freeColumns, size);

  const PlaneShape shape = PlaneShape::For(size, 16);
  plane_.assign(shape.PlaneWords(), 0);
  RowCounts counts[8];
  for (int pattern = 0; pattern < 8; ++pattern) {
    const auto& rowBits = kPatternBits.rows[pattern];
    const auto& columnBits = kPatternBits.columns[pattern];
    for (int k = 0, phase = 0; k < size; ++k) {
      for (int i = 0; i < kLineWords; ++i) {
        const int at = k * kLineWords + i;
        rows[at] = base[at] ^ (rowBits[phase][i] & free[at]);
        columns[at] = baseColumns[at] ^ (columnBits[phase][i] & freeColumns[at]);
      }
      if (++phase == 12) phase = 0;
    }
    const int formatWord = FormatWord(level, pattern);
    for (int bit = 0; bit < 15; ++bit) {
      if (((formatWord >> bit) & 1) == 0) continue;
      for (int copy = 0; copy < 2; ++copy) {
        const ModulePosition p = FormatBitPosition(bit, copy, size);
        rows[p.y * kLineWords + p.x / 64] |= Word{1} << (p.x % 64);
        columns[p.x * kLineWords + p.y / 64] |= Word{1} << (p.y % 64);
      }
    }
    counts[pattern] = CountRows(rows, size);
    PutLines(shape, plane_.data(), pattern, rows);         // the columns of the symbol
    PutLines(shape, plane_.data(), 8 + pattern, columns);  // its rows
  }

  LineTally tallies[16];
  ScanLines(shape, plane_.data(), scratch_, tallies);
  int best = 0;
  for (int pattern = 0; pattern < 8; ++pattern) {
    MaskPenalty& penalty = penalties_[pattern];
    penalty.runs = tallies[pattern].runs + tallies[8 + pattern].runs;
    penalty.blocks = kBlockWeight * counts[pattern].blocks;
    penalty.finderLike = kFinderWeight * (tallies[pattern].finders + tallies[8 + pattern].finders);
    penalty.balance = BalancePenalty(counts[pattern].dark, size * size);
    if (penalty.Total() < penalties_[best].Total()) best = pattern;
  }
  return best;
}

}  // namespace varnelo::qr
