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
#include <atomic>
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
constexpr int kTrail = 24;     // and after it: the bulk pass looks up to 21 positions ahead
constexpr int kTail = 12;      // constant rows beyond the derived arrays' range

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
inline Word PackBytes(Word bytes) {
  return ((bytes & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56;
}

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
        to[(8 * bx + c) * kLineWords + (8 * by) / 64] |= ((block >> (8 * c)) & 0xFF)
                                                         << ((8 * by) % 64);
      }
    }
  }
}

// Bits 0..count-1 of a line, word by word.
VARNELO_INLINE Word LineMask(int count, int word) {
  const int bits = count - 64 * word;
  if (bits <= 0) return 0;
  return bits >= 64 ? ~Word{0} : (Word{1} << bits) - 1;
}

// How line sets sit in the plane. A set is `size` lines; sets 2p and 2p + 1
// are the two directions of one symbol (pattern p), so that every plane word
// holds lines of one symbol only: small symbols (up to 32 modules) put both
// sets in one word, larger ones give each set whole words.
struct PlaneShape {
  int size = 0;
  int sets = 0;
  int slotsPerWord = 1;  // 1 or 2
  int slotBits = 64;
  int wordsPerSet = 1;
  int lineWords = 1;  // words of one line
  int usedWords = 0;
  int words = 0;  // per position, a multiple of kLanes
  int rows = 0;   // kLead + size + kTrail positions

  static PlaneShape For(int size, int sets) {
    PlaneShape s;
    s.size = size;
    s.sets = sets;
    s.slotsPerWord = size <= 32 ? 2 : 1;
    s.slotBits = 64 / s.slotsPerWord;
    s.lineWords = (size + 63) / 64;
    s.wordsPerSet = s.slotsPerWord > 1 ? 1 : s.lineWords;
    s.usedWords =
        s.slotsPerWord > 1 ? (sets + s.slotsPerWord - 1) / s.slotsPerWord : sets * s.wordsPerSet;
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
    return static_cast<std::size_t>(kLead + k) * static_cast<std::size_t>(words) +
           static_cast<std::size_t>(word);
  }
  int Shift(int set) const { return slotsPerWord > 1 ? (set % slotsPerWord) * slotBits : 0; }
  // The set and the bits of slot q of plane word w (q < slotsPerWord); set
  // -1 for an unused slot.
  int SetOf(int w, int q) const {
    const int set = slotsPerWord > 1 ? w * slotsPerWord + q : (q == 0 ? w / wordsPerSet : -1);
    return set < sets ? set : -1;
  }
  // The symbol whose lines plane word w holds, or -1 for an unused word.
  int SymbolOf(int w) const {
    const int set = SetOf(w, 0);
    return set < 0 ? -1 : set / 2;
  }
  // The bits of plane word w that are lines.
  Word Valid(int w) const {
    if (slotsPerWord == 1) return SetOf(w, 0) < 0 ? 0 : LineMask(size, w % wordsPerSet);
    Word valid = 0;
    for (int q = 0; q < 2; ++q) {
      if (SetOf(w, q) >= 0) valid |= LineMask(size, 0) << (q * slotBits);
    }
    return valid;
  }
};

// Puts one line set's bit lines (kLineWords words a position) into the plane.
// The set in a word's first slot replaces what the word held, so the sets
// of a word are put in slot order.
VARNELO_INLINE void PutLines(const PlaneShape& shape, Word* plane, int set, const Word* lines) {
  const int shift = shape.Shift(set);
  const bool first = set % shape.slotsPerWord == 0;
  const auto step = static_cast<std::size_t>(shape.words);
  for (int i = 0; i < shape.wordsPerSet; ++i) {
    Word* to = plane + shape.Index(set, i, 0);
    const Word* from = lines + i;
    if (first) {
      for (int k = 0; k < shape.size; ++k, to += step, from += kLineWords) *to = *from << shift;
    } else {
      for (int k = 0; k < shape.size; ++k, to += step, from += kLineWords) *to |= *from << shift;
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
VARNELO_INLINE int CountBulkFinders(const Derived& d, const Word* c, int words, int p, int j,
                                    Word slot) {
  auto at = [&](const Word* a, int q) { return a[q * kLanes + j]; };
  const Word cur = c[p * words + j];
  const Word core1 = at(d.l1, p - 1) & cur & at(d.l1, p + 1) & at(d.d3, p + 2) & at(d.l1, p + 5) &
                     c[(p + 6) * words + j] & at(d.l1, p + 7);
  const Word core2 = at(d.l1, p - 1) & at(d.d2, p) & at(d.l2, p + 2) & at(d.d6, p + 4) &
                     at(d.l2, p + 10) & at(d.d2, p + 12) & at(d.l1, p + 14);
  const Word core3 = at(d.l1, p - 1) & at(d.d3, p) & at(d.l3, p + 3) & at(d.d9, p + 6) &
                     at(d.l3, p + 15) & at(d.d3, p + 18) & at(d.l1, p + 21);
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

// kLanes words handled as one value: a vector where the compiler has vector
// types, four words otherwise.
#if defined(__GNUC__)
// Always inlined into the scan, so the vector type never crosses a call.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
using Lanes = Word __attribute__((vector_size(kLanes * sizeof(Word))));
#else
struct Lanes {
  Word w[kLanes];
};
inline Lanes operator&(Lanes a, const Lanes& b) {
  for (int i = 0; i < kLanes; ++i) a.w[i] &= b.w[i];
  return a;
}
inline Lanes operator|(Lanes a, const Lanes& b) {
  for (int i = 0; i < kLanes; ++i) a.w[i] |= b.w[i];
  return a;
}
inline Lanes operator^(Lanes a, const Lanes& b) {
  for (int i = 0; i < kLanes; ++i) a.w[i] ^= b.w[i];
  return a;
}
inline Lanes operator~(Lanes a) {
  for (int i = 0; i < kLanes; ++i) a.w[i] = ~a.w[i];
  return a;
}
#endif

VARNELO_INLINE Lanes Load(const Word* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
VARNELO_INLINE void Store(Word* at, const Lanes& v) { std::memcpy(at, &v, sizeof v); }
// Position p of a plane chunk (rows `words` apart) and of a derived array.
VARNELO_INLINE Lanes RowAt(const Word* chunk, int words, int p) {
  return Load(chunk + static_cast<std::ptrdiff_t>(p) * words);
}
VARNELO_INLINE Lanes At(const Word* derived, int p) {
  return Load(derived + static_cast<std::ptrdiff_t>(p) * kLanes);
}

// The derived arrays and the bulk pass over one chunk of kLanes plane words.
VARNELO_INLINE void ScanChunkBody(const PlaneShape& shape, const Word* plane, int chunk,
                                  const Derived& d) {
  const int words = shape.words;
  // No lambda returns a Lanes here: a call that is not inlined would pass
  // the vector with a different convention than the vector code expects.
  const Word* c = plane + chunk * kLanes;
  Word validWords[kLanes];
  for (int j = 0; j < kLanes; ++j) validWords[j] = shape.Valid(chunk * kLanes + j);
  const Lanes valid = Load(validWords);
  const Lanes zero{};

  // Runs of light (l) and dark (d) modules of a given length starting at
  // each position. Past the symbol everything is light: those rows hold
  // constants (FillDerivedTail).
  for (int p = kLead + shape.size - 1; p >= 0; --p) {
    const int q = p * kLanes;
    const Lanes c0 = RowAt(c, words, p), c1 = RowAt(c, words, p + 1), c2 = RowAt(c, words, p + 2);
    const Lanes l2 = ~(c0 | c1), d3 = c0 & c1 & c2;
    const Lanes l4 = l2 & Load(d.l2 + q + 2 * kLanes);
    const Lanes l8 = l4 & Load(d.l4 + q + 4 * kLanes);
    const Lanes d6 = d3 & Load(d.d3 + q + 3 * kLanes);
    Store(d.l1 + q, ~c0);
    Store(d.l2 + q, l2);
    Store(d.l3 + q, ~(c0 | c1 | c2));
    Store(d.l4 + q, l4);
    Store(d.l8 + q, l8);
    Store(d.l12 + q, l8 & Load(d.l4 + q + 8 * kLanes));
    Store(d.d2 + q, c0 & c1);
    Store(d.d3 + q, d3);
    Store(d.d6 + q, d6);
    Store(d.d9 + q, d6 & Load(d.d3 + q + 6 * kLanes));
    Store(d.d12 + q, d6 & Load(d.d6 + q + 6 * kLanes));
  }

  Lanes before = zero;
  Lanes same1 = zero;      // module k - 1 equals module k - 2
  Lanes pair1 = zero;      // modules k-3..k-1 alike
  Lanes pair2 = zero;      // modules k-4..k-2 alike
  Lanes runs5Back = zero;  // modules k-5..k-1 alike
  Lanes wide = zero;
  for (int k = 0; k < shape.size; ++k) {
    const int p = kLead + k;
    const Lanes cur = RowAt(c, words, p);
    const Lanes same = k == 0 ? zero : ~(cur ^ before) & valid;
    const Lanes pair = same & same1;
    const Lanes runs5 = pair & pair2;
    Store(d.runs5 + k * kLanes, runs5);
    Store(d.runStarts + k * kLanes, runs5 & ~runs5Back);
    runs5Back = runs5;
    pair2 = pair1;
    pair1 = pair;
    same1 = same;
    before = cur;

    const Lanes light1 = At(d.l1, p - 1);
    const Lanes core1 = light1 & cur & At(d.l1, p + 1) & At(d.d3, p + 2) & At(d.l1, p + 5) &
                        RowAt(c, words, p + 6) & At(d.l1, p + 7);
    const Lanes core2 = light1 & At(d.d2, p) & At(d.l2, p + 2) & At(d.d6, p + 4) &
                        At(d.l2, p + 10) & At(d.d2, p + 12) & At(d.l1, p + 14);
    const Lanes core3 = light1 & At(d.d3, p) & At(d.l3, p + 3) & At(d.d9, p + 6) &
                        At(d.l3, p + 15) & At(d.d3, p + 18) & At(d.l1, p + 21);
    Store(d.finders + k * kLanes, (core1 & (At(d.l4, p - 4) | At(d.l4, p + 7))) |
                                      (core2 & ((At(d.l8, p - 8) & At(d.l2, p + 14)) |
                                                (At(d.l8, p + 14) & At(d.l2, p - 2)))) |
                                      (core3 & ((At(d.l12, p - 12) & At(d.l3, p + 21)) |
                                                (At(d.l12, p + 21) & At(d.l3, p - 3)))));
    wide = wide | (At(d.l4, p) & At(d.d12, p + 4));
  }
  Store(d.wide, wide);
}

// The derived rows past the symbol: all light.
void FillDerivedTail(const PlaneShape& shape, const Derived& d) {
  const std::size_t from = static_cast<std::size_t>(kLead + shape.size) * kLanes;
  const std::size_t to = static_cast<std::size_t>(shape.rows - 2 + kTail) * kLanes;
  for (Word* a : {d.l1, d.l2, d.l3, d.l4, d.l8, d.l12}) std::fill(a + from, a + to, ~Word{0});
  for (Word* a : {d.d2, d.d3, d.d6, d.d9, d.d12}) std::fill(a + from, a + to, Word{0});
}

// The scratch arrays of a scan, carved from one buffer.
Derived CarveScratch(const PlaneShape& shape, std::vector<Word>& scratch) {
  const std::size_t derivedRows = static_cast<std::size_t>(shape.rows - 2 + kTail) * kLanes;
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
  return d;
}

// Runs and finder-like patterns of every symbol's lines in the plane, added
// to tallies[symbol]. A plane word holds lines of one symbol only, so whole
// words are counted.
VARNELO_INLINE void ScanLinesBody(const PlaneShape& shape, const Word* plane, const Derived& d,
                                  LineTally* tallies) {
  constexpr Word kAll = ~Word{0};
  std::array<std::uint8_t, kMaxSize> line{};
  for (int chunk = 0; chunk * kLanes < shape.usedWords; ++chunk) {
    ScanChunkBody(shape, plane, chunk, d);
    for (int j = 0; j < kLanes; ++j) {
      const int w = chunk * kLanes + j;
      if (w >= shape.usedWords) break;
      const int symbol = shape.SymbolOf(w);
      if (symbol < 0) continue;
      int runs = 0;
      int finders = 0;
      for (int k = 0; k < shape.size; ++k) {
        const int at = k * kLanes + j;
        // A run of length L >= 5 holds L - 4 windows of five alike; with its
        // start counted twice more that is 3 + (L - 5).
        runs += std::popcount(d.runs5[at]) + (kRunWeight - 1) * std::popcount(d.runStarts[at]);
        if (d.finders[at] != 0) {
          finders += CountBulkFinders(d, plane + chunk * kLanes, shape.words, kLead + k, j, kAll);
        }
      }
      // The few lines that may hold a wider pattern are walked run by run.
      for (Word wide = d.wide[j] & shape.Valid(w); wide != 0; wide &= wide - 1) {
        const int bit = std::countr_zero(wide);
        for (int k = 0; k < shape.size; ++k) {
          line[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(
              (plane[static_cast<std::size_t>(kLead + k) * static_cast<std::size_t>(shape.words) +
                     static_cast<std::size_t>(w)] >>
               bit) &
              1);
        }
        finders += CountWideFinders(line.data(), shape.size);
      }
      tallies[symbol].runs += runs;
      tallies[symbol].finders += finders;
    }
  }
}

// Blocks and dark modules of size rows of bit lines.
struct RowCounts {
  int blocks = 0;
  int dark = 0;
};
// Words: the words of a line when fixed (1 for symbols of up to 64 modules),
// 0 to take them from the size.
template <int Words>
VARNELO_INLINE RowCounts CountRows(const Word* rows, int size) {
  RowCounts counts;
  const int words = Words != 0 ? Words : (size + 63) / 64;
  // Bits x where module x equals module x + 1 in a row.
  auto alike = [&](const Word* row, int i) {
    const Word next = (row[i] >> 1) | (i + 1 < words ? row[i + 1] << 63 : 0);
    return ~(row[i] ^ next) & LineMask(size - 1, i);
  };
  for (int i = 0; i < words; ++i) counts.dark += std::popcount(rows[i]);
  for (int y = 1; y < size; ++y) {
    const Word* above = rows + (y - 1) * kLineWords;
    const Word* row = rows + y * kLineWords;
    for (int i = 0; i < words; ++i) {
      counts.dark += std::popcount(row[i]);
      counts.blocks += std::popcount(alike(row, i) & alike(above, i) & ~(row[i] ^ above[i]));
    }
  }
  return counts;
}

VARNELO_INLINE int BalancePenalty(int dark, int total) {
  // The smallest k >= 0 with (45 - 5k) % <= dark share <= (55 + 5k) %.
  const long long deviation = std::llabs(20LL * dark - 10LL * total);
  const long long k = (deviation + total - 1) / total - 1;
  return kBalanceWeight * static_cast<int>(std::max(0LL, k));
}

// The work of one scoring: the bit lines of one symbol before masking (rows
// and columns), where the mask applies, and buffers for the result.
struct ScoreJob {
  PlaneShape shape;
  const Word* base = nullptr;  // rows; the columns follow the rows' block
  const Word* free = nullptr;  // nullptr: score `base` as it is (one symbol)
  int level = 0;
  Word* rows = nullptr;  // size x kLineWords each
  Word* columns = nullptr;
  Word* plane = nullptr;  // shape.PlaneWords(), zero
  Derived derived;
  MaskPenalty* penalties = nullptr;  // one, or eight (one a pattern)
};

// A finished symbol for every pattern (or the one symbol given), its
// blocks and dark modules, then one scan of all their lines.
template <int Words>
VARNELO_INLINE void ScoreBody(const ScoreJob& job) {
  const int size = job.shape.size;
  const std::size_t block = static_cast<std::size_t>(size) * kLineWords;
  const int patterns = job.free ? 8 : 1;
  RowCounts counts[8];
  for (int pattern = 0; pattern < patterns; ++pattern) {
    const Word* rows = job.base;
    const Word* columns = job.base + block;
    if (job.free) {
      const auto& rowBits = kPatternBits.rows[pattern];
      const auto& columnBits = kPatternBits.columns[pattern];
      const Word* freeColumns = job.free + block;
      for (int k = 0, phase = 0; k < size; ++k) {
        for (int i = 0; i < (Words != 0 ? Words : job.shape.lineWords); ++i) {
          const int at = k * kLineWords + i;
          job.rows[at] = job.base[at] ^ (rowBits[phase][i] & job.free[at]);
          job.columns[at] = columns[at] ^ (columnBits[phase][i] & freeColumns[at]);
        }
        if (++phase == 12) phase = 0;
      }
      const int formatWord = FormatWord(job.level, pattern);
      for (int bit = 0; bit < 15; ++bit) {
        if (((formatWord >> bit) & 1) == 0) continue;
        for (int copy = 0; copy < 2; ++copy) {
          const ModulePosition p = FormatBitPosition(bit, copy, size);
          job.rows[p.y * kLineWords + p.x / 64] |= Word{1} << (p.x % 64);
          job.columns[p.x * kLineWords + p.y / 64] |= Word{1} << (p.y % 64);
        }
      }
      rows = job.rows;
      columns = job.columns;
    }
    counts[pattern] = CountRows<Words>(rows, size);
    // Set 2p holds the symbol's columns (positions are its rows), set
    // 2p + 1 its rows.
    PutLines(job.shape, job.plane, 2 * pattern, rows);
    PutLines(job.shape, job.plane, 2 * pattern + 1, columns);
  }
  LineTally tallies[8] = {};
  ScanLinesBody(job.shape, job.plane, job.derived, tallies);
  for (int pattern = 0; pattern < patterns; ++pattern) {
    MaskPenalty& penalty = job.penalties[pattern];
    penalty.runs = tallies[pattern].runs;
    penalty.blocks = kBlockWeight * counts[pattern].blocks;
    penalty.finderLike = kFinderWeight * tallies[pattern].finders;
    penalty.balance = BalancePenalty(counts[pattern].dark, size * size);
  }
}

// Symbols of up to 64 modules have one word a line, which the compiler
// then knows.
void ScorePlain(const ScoreJob& job) {
  if (job.shape.lineWords == 1) return ScoreBody<1>(job);
  ScoreBody<0>(job);
}

#ifdef VARNELO_SCAN_AVX2
[[gnu::target("avx2,popcnt")]] void ScoreAvx2(const ScoreJob& job) {
  if (job.shape.lineWords == 1) return ScoreBody<1>(job);
  ScoreBody<0>(job);
}
#endif

std::atomic<bool> wideScanAllowed{true};

void Score(const ScoreJob& job) {
#ifdef VARNELO_SCAN_AVX2
  static const bool hasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (hasAvx2 && wideScanAllowed.load(std::memory_order_relaxed)) return ScoreAvx2(job);
#endif
  ScorePlain(job);
}

// Runs a job with the plane and scratch buffers given. `fresh`: the buffers
// are set up for the job's shape first; else they hold a job of the same
// shape, whose light rows around the lines and constant derived rows stay
// (every line row is written again).
void PrepareAndScore(ScoreJob& job, std::vector<Word>& plane, std::vector<Word>& scratch,
                     bool fresh) {
  if (fresh || plane.size() != job.shape.PlaneWords()) {
    plane.assign(job.shape.PlaneWords(), 0);
    fresh = true;
  }
  job.plane = plane.data();
  job.derived = CarveScratch(job.shape, scratch);
  if (fresh) FillDerivedTail(job.shape, job.derived);
  Score(job);
}

}  // namespace

bool SetWideMaskScan(bool enabled) {
  wideScanAllowed.store(enabled, std::memory_order_relaxed);
#ifdef VARNELO_SCAN_AVX2
  return enabled && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

MaskPenalty ScoreMaskPenalty(std::span<const std::uint8_t> cells, int size, int stride) {
  if (size < 1 || size > kMaxSize || stride < size ||
      cells.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(size - 1) +
                         static_cast<std::size_t>(size)) {
    return {};
  }
  const std::size_t block = static_cast<std::size_t>(size) * kLineWords;
  std::vector<Word> lines(2 * block, 0);  // rows, then columns
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                static_cast<std::size_t>(x)] != 0) {
        lines[static_cast<std::size_t>(y * kLineWords + x / 64)] |= Word{1} << (x % 64);
      }
    }
  }
  TransposeLines(lines.data(), lines.data() + block, size);
  MaskPenalty penalty;
  ScoreJob job;
  job.shape = PlaneShape::For(size, 2);
  job.base = lines.data();
  job.penalties = &penalty;
  std::vector<Word> plane;
  std::vector<Word> scratch;
  PrepareAndScore(job, plane, scratch, true);
  return penalty;
}

int MaskChooser::Choose(const SymbolLayout& layout, std::span<const std::uint8_t> dataMatrix,
                        int level) {
  const int size = layout.size;
  const int stride = layout.stride;
  const std::size_t cells = static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride);
  // Rows are read eight bytes at a time, up to 7 bytes past the symbol's
  // last column: the stride's spare bytes and the start of the next row.
  if (size < 21 || size > kMaxSize || stride < size + 3 || dataMatrix.size() < cells ||
      layout.functionModules.size() < cells || layout.functionMask.size() < cells) {
    return 0;
  }
  const std::size_t block = static_cast<std::size_t>(size) * kLineWords;
  bits_.resize(6 * block);
  Word* base = bits_.data();      // the symbol before masking: rows, then columns
  Word* free = base + 2 * block;  // modules the mask applies to: rows, then columns
  Word* rows = free + 2 * block;  // one pattern's finished symbol
  Word* columns = rows + block;

  // 8 x 8 modules at a time: each row's eight bytes (0/1) packed into bits
  // x..x+7 of its row line; the eight rows shifted by their row number and
  // merged give, in byte c, column x + c's bits for rows y..y+7.
  const std::uint8_t* function = layout.functionMask.data();
  auto pack = [&](Word* lines, auto bytesAt) {
    Word* columnLines = lines + block;
    std::fill_n(lines, 2 * block, Word{0});
    for (int y = 0; y < size; y += 8) {
      const int rowsHere = std::min(8, size - y);
      for (int x = 0; x < size; x += 8) {
        Word merged = 0;
        for (int r = 0; r < rowsHere; ++r) {
          const Word bytes =
              bytesAt(static_cast<std::size_t>(y + r) * static_cast<std::size_t>(stride) +
                      static_cast<std::size_t>(x)) &
              0x0101010101010101ULL;
          lines[(y + r) * kLineWords + x / 64] |= PackBytes(bytes) << (x % 64);
          merged |= bytes << r;
        }
        const int columnsHere = std::min(8, size - x);
        for (int c = 0; c < columnsHere; ++c) {
          columnLines[(x + c) * kLineWords + y / 64] |= ((merged >> (8 * c)) & 0xFF) << (y % 64);
        }
      }
    }
    for (int y = 0; y < size; ++y) {
      for (int i = 0; i < kLineWords; ++i) lines[y * kLineWords + i] &= LineMask(size, i);
    }
  };
  auto load = [](const std::uint8_t* from) {
    Word w;
    std::memcpy(&w, from, 8);
    return w;
  };
  // The free modules belong to the layout: kept while it stays.
  if (freeVersion_ != layout.version || freeSize_ != size || freeStride_ != stride) {
    pack(free, [&](std::size_t at) { return ~load(function + at); });
    freeVersion_ = layout.version;
    freeSize_ = size;
    freeStride_ = stride;
  }
  const std::uint8_t* modules = layout.functionModules.data();
  const std::uint8_t* data = dataMatrix.data();
  pack(base, [&](std::size_t at) {
    return load(modules + at) | (load(data + at) & ~load(function + at));
  });

  ScoreJob job;
  job.shape = PlaneShape::For(size, 16);
  job.base = base;
  job.free = free;
  job.level = level;
  job.rows = rows;
  job.columns = columns;
  job.penalties = penalties_;
  // The plane and scratch keep their constant rows while the size stays.
  PrepareAndScore(job, plane_, scratch_, planeSize_ != size);
  planeSize_ = size;
  int best = 0;
  for (int pattern = 1; pattern < 8; ++pattern) {
    if (penalties_[pattern].Total() < penalties_[best].Total()) best = pattern;
  }
  return best;
}

}  // namespace varnelo::qr
