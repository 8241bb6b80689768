// The PNG of a one-bit image of repeated rows, with its own deflate stream.
//
// A general compressor searches the whole image for matches; here the
// repetition is known. The first pixel row of a group is filtered with None
// and written as literals, runs of one byte as copies of the byte before;
// the group's other rows are filtered with Up, which makes them a filter byte
// and zeros, so each is the same scanline: the first spelled out and the rest
// one copy of it. One block with Huffman codes made for these tokens (RFC
// 1951) follows; the Adler-32 of the zero rows is computed in closed form.
#include "qr/cli/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace varnelo::qr::cli {
namespace {

constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
constexpr int kWindow = 32768;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

// Bits go out least significant first; Huffman codes are stored reversed.
// The caller reserves room (Reserve) for what it puts.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out), at_(out.size()) {}

  // Room for `bits` more bits.
  void Reserve(std::size_t bits) { out_.resize(at_ + bits / 8 + 16); }

  void Put(std::uint32_t value, int count) {
    acc_ |= static_cast<std::uint64_t>(value) << used_;
    used_ += count;
    if (used_ >= 32) {
      std::uint8_t* to = out_.data() + at_;
      to[0] = static_cast<std::uint8_t>(acc_);
      to[1] = static_cast<std::uint8_t>(acc_ >> 8);
      to[2] = static_cast<std::uint8_t>(acc_ >> 16);
      to[3] = static_cast<std::uint8_t>(acc_ >> 24);
      at_ += 4;
      acc_ >>= 32;
      used_ -= 32;
    }
  }
  // The last bits, then the buffer cut to what was written.
  void Finish() {
    for (; used_ > 0; used_ -= 8) {
      out_[at_++] = static_cast<std::uint8_t>(acc_);
      acc_ >>= 8;
    }
    out_.resize(at_);
    acc_ = 0;
    used_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t at_;
  std::uint64_t acc_ = 0;
  int used_ = 0;
};

constexpr std::uint32_t Reverse(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
  return reversed;
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The length code (0..28, symbol 257 + code) of a copy of 3..258 bytes.
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthCode = [] {
  std::array<std::uint8_t, kMaxMatch + 1> codes{};
  for (int code = 0; code < 29; ++code) {
    const int end = code + 1 < 29 ? kLengthBase[static_cast<std::size_t>(code + 1)] : kMaxMatch + 1;
    for (int n = kLengthBase[static_cast<std::size_t>(code)]; n < end; ++n)
      codes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(code);
  }
  codes[kMaxMatch] = 28;
  return codes;
}();

// The distance code (0..29) of a distance of 1..32768: two codes for every
// power of two from 4 up.
int DistanceCode(int distance) {
  const auto v = static_cast<std::uint32_t>(distance - 1);
  if (v < 4) return static_cast<int>(v);
  const int b = std::bit_width(v) - 1;
  return 2 * b + static_cast<int>((v >> (b - 1)) & 1);
}

// Huffman code lengths of at most `limit` bits for symbols of the given
// frequencies (0: unused, no code), at least two codes so that the code is
// complete. When the tree grows too deep the frequencies are halved and it is
// built again.
template <std::size_t N>
std::array<std::uint8_t, N> CodeLengths(std::array<std::uint32_t, N> frequency, int limit) {
  std::array<std::uint8_t, N> lengths{};
  int used = 0;
  for (const std::uint32_t f : frequency) used += f != 0 ? 1 : 0;
  for (std::size_t i = 0; used < 2 && i < N; ++i) {
    if (frequency[i] == 0) frequency[i] = 1, ++used;
  }
  std::array<std::uint16_t, N> leaves{};
  std::array<std::uint32_t, 2 * N> weight{};
  std::array<std::uint16_t, 2 * N> parent{};
  std::array<std::uint8_t, 2 * N> depth{};
  for (;;) {
    int m = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (frequency[i] != 0) leaves[static_cast<std::size_t>(m++)] = static_cast<std::uint16_t>(i);
    }
    std::sort(leaves.begin(), leaves.begin() + m, [&](std::uint16_t x, std::uint16_t y) {
      return frequency[x] != frequency[y] ? frequency[x] < frequency[y] : x < y;
    });
    for (int i = 0; i < m; ++i)
      weight[static_cast<std::size_t>(i)] = frequency[leaves[static_cast<std::size_t>(i)]];
    // Two queues: the sorted leaves and the inner nodes in the order made,
    // whose weights never fall.
    int leaf = 0, inner = m, made = m;
    auto take = [&] {
      const bool fromLeaves =
          leaf < m && (inner == made || weight[static_cast<std::size_t>(leaf)] <=
                                            weight[static_cast<std::size_t>(inner)]);
      return fromLeaves ? leaf++ : inner++;
    };
    while (made < 2 * m - 1) {
      const int x = take(), y = take();
      weight[static_cast<std::size_t>(made)] =
          weight[static_cast<std::size_t>(x)] + weight[static_cast<std::size_t>(y)];
      parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(y)] =
          static_cast<std::uint16_t>(made);
      ++made;
    }
    depth[static_cast<std::size_t>(made - 1)] = 0;
    int deepest = 0;
    for (int node = made - 2; node >= 0; --node) {
      depth[static_cast<std::size_t>(node)] =
          static_cast<std::uint8_t>(depth[parent[static_cast<std::size_t>(node)]] + 1);
      if (node < m) deepest = std::max<int>(deepest, depth[static_cast<std::size_t>(node)]);
    }
    if (deepest <= limit) {
      for (int i = 0; i < m; ++i)
        lengths[leaves[static_cast<std::size_t>(i)]] = depth[static_cast<std::size_t>(i)];
      return lengths;
    }
    for (std::uint32_t& f : frequency) {
      if (f != 0) f = (f >> 1) | 1;
    }
  }
}

struct Code {
  std::uint16_t bits = 0;  // reversed
  std::uint8_t length = 0;
};

// The canonical codes of the given lengths (RFC 1951, 3.2.2).
template <std::size_t N>
std::array<Code, N> CanonicalCodes(const std::array<std::uint8_t, N>& lengths) {
  std::array<int, 16> count{};
  for (const std::uint8_t l : lengths) ++count[l];
  count[0] = 0;
  std::array<std::uint32_t, 16> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + static_cast<std::uint32_t>(count[static_cast<std::size_t>(bits - 1)])) << 1;
    next[static_cast<std::size_t>(bits)] = code;
  }
  std::array<Code, N> codes{};
  for (std::size_t n = 0; n < N; ++n) {
    const int l = lengths[n];
    if (l == 0) continue;
    codes[n] = {static_cast<std::uint16_t>(Reverse(next[static_cast<std::size_t>(l)]++, l)),
                static_cast<std::uint8_t>(l)};
  }
  return codes;
}

// A literal (distance 0, `value` the byte) or a copy of `value` (3..258)
// bytes from `distance` (1..32768) bytes back.
struct Token {
  std::uint16_t value = 0;
  std::uint16_t distance = 0;
};

constexpr int kLiteralSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kLengthSymbols = 19;
constexpr int kEndOfBlock = 256;
// The order in which the lengths of the code length code are sent.
constexpr std::array<int, kLengthSymbols> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Collects the stream's tokens, then writes them as one block with Huffman
// codes made for them.
class Deflater {
 public:
  explicit Deflater(std::vector<Token>& tokens) : tokens_(tokens) { tokens_.clear(); }

  void Literal(std::uint8_t byte) { tokens_.push_back({byte, 0}); }

  // `length` bytes copied from `distance` (1..32768) bytes back; lengths
  // below 3 are the caller's to spell out.
  void Copy(long long length, int distance) {
    while (length > 0) {
      int n = kMaxMatch;
      if (length <= kMaxMatch) {
        n = static_cast<int>(length);
      } else if (length - kMaxMatch < kMinMatch) {
        n = static_cast<int>(length - kMinMatch);
      }
      tokens_.push_back({static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(distance)});
      length -= n;
    }
  }

  // `count` (>= 1) bytes of one value: the byte, then copies of it.
  void Run(std::uint8_t byte, int count) {
    Literal(byte);
    if (count - 1 >= kMinMatch) {
      Copy(count - 1, 1);
    } else {
      for (int i = 1; i < count; ++i) Literal(byte);
    }
  }

  void Finish(std::vector<std::uint8_t>& out) {
    std::array<std::uint32_t, kLiteralSymbols> literalCount{};
    std::array<std::uint32_t, kDistanceSymbols> distanceCount{};
    literalCount[kEndOfBlock] = 1;
    for (const Token& t : tokens_) {
      if (t.distance == 0) {
        ++literalCount[t.value];
      } else {
        ++literalCount[static_cast<std::size_t>(257 + kLengthCode[t.value])];
        ++distanceCount[static_cast<std::size_t>(DistanceCode(t.distance))];
      }
    }
    const auto literalLengths = CodeLengths(literalCount, 15);
    const auto distanceLengths = CodeLengths(distanceCount, 15);
    const auto literalCodes = CanonicalCodes(literalLengths);
    const auto distanceCodes = CanonicalCodes(distanceLengths);
    int literals = kLiteralSymbols;
    while (literals > 257 && literalLengths[static_cast<std::size_t>(literals - 1)] == 0)
      --literals;
    int distances = kDistanceSymbols;
    while (distances > 1 && distanceLengths[static_cast<std::size_t>(distances - 1)] == 0)
      --distances;

    // Both length lists as one sequence, runs shortened with 16 (repeat the
    // last 3..6 times), 17 (3..10 zeros) and 18 (11..138 zeros).
    std::vector<std::uint8_t> all(literalLengths.begin(), literalLengths.begin() + literals);
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + distances);
    struct LengthToken {
      std::uint8_t symbol, extra;
    };
    std::vector<LengthToken> lengthTokens;
    std::array<std::uint32_t, kLengthSymbols> lengthCount{};
    for (std::size_t i = 0; i < all.size();) {
      std::size_t run = 1;
      while (i + run < all.size() && all[i + run] == all[i]) ++run;
      std::size_t left = run;
      if (all[i] == 0) {
        while (left >= 11) {
          const std::size_t n = std::min<std::size_t>(left, 138);
          lengthTokens.push_back({18, static_cast<std::uint8_t>(n - 11)});
          left -= n;
        }
        if (left >= 3) {
          lengthTokens.push_back({17, static_cast<std::uint8_t>(left - 3)});
          left = 0;
        }
      } else {
        lengthTokens.push_back({all[i], 0});
        --left;
        while (left >= 3) {
          const std::size_t n = std::min<std::size_t>(left, 6);
          lengthTokens.push_back({16, static_cast<std::uint8_t>(n - 3)});
          left -= n;
        }
      }
      for (; left > 0; --left) lengthTokens.push_back({all[i], 0});
      i += run;
    }
    for (const LengthToken& t : lengthTokens) ++lengthCount[t.symbol];
    const auto lengthLengths = CodeLengths(lengthCount, 7);
    const auto lengthCodes = CanonicalCodes(lengthLengths);
    int sent = kLengthSymbols;
    while (
        sent > 4 &&
        lengthLengths[static_cast<std::size_t>(kLengthOrder[static_cast<std::size_t>(sent - 1)])] ==
            0)
      --sent;

    BitWriter bits(out);
    // The header (at most 3 + 14 + 19 x 3 bits and 316 lengths of 7 + 7
    // bits), every token (at most 15 + 5 + 15 + 13 bits) and the end.
    bits.Reserve(74 + 316 * 14 + tokens_.size() * 48 + 15);
    bits.Put(1, 1);  // the final block
    bits.Put(2, 2);  // with its own Huffman codes
    bits.Put(static_cast<std::uint32_t>(literals - 257), 5);
    bits.Put(static_cast<std::uint32_t>(distances - 1), 5);
    bits.Put(static_cast<std::uint32_t>(sent - 4), 4);
    for (int i = 0; i < sent; ++i)
      bits.Put(lengthLengths[static_cast<std::size_t>(kLengthOrder[static_cast<std::size_t>(i)])],
               3);
    static constexpr std::uint8_t kRepeatBits[3] = {2, 3, 7};
    for (const LengthToken& t : lengthTokens) {
      bits.Put(lengthCodes[t.symbol].bits, lengthCodes[t.symbol].length);
      if (t.symbol >= 16) bits.Put(t.extra, kRepeatBits[t.symbol - 16]);
    }
    for (const Token& t : tokens_) {
      if (t.distance == 0) {
        bits.Put(literalCodes[t.value].bits, literalCodes[t.value].length);
        continue;
      }
      const int l = kLengthCode[t.value];
      const Code& lengthCode = literalCodes[static_cast<std::size_t>(257 + l)];
      bits.Put(lengthCode.bits, lengthCode.length);
      bits.Put(static_cast<std::uint32_t>(t.value - kLengthBase[static_cast<std::size_t>(l)]),
               kLengthExtra[static_cast<std::size_t>(l)]);
      const int d = DistanceCode(t.distance);
      bits.Put(distanceCodes[static_cast<std::size_t>(d)].bits,
               distanceCodes[static_cast<std::size_t>(d)].length);
      bits.Put(static_cast<std::uint32_t>(t.distance - kDistanceBase[static_cast<std::size_t>(d)]),
               kDistanceExtra[static_cast<std::size_t>(d)]);
    }
    bits.Put(literalCodes[kEndOfBlock].bits, literalCodes[kEndOfBlock].length);
    bits.Finish();
  }

 private:
  std::vector<Token>& tokens_;
};

constexpr std::uint32_t kAdlerModulus = 65521;

class Adler32 {
 public:
  void Update(std::span<const std::uint8_t> bytes) {
    // 5552 bytes is the most that fits 32 bits before the reduction.
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = std::min(bytes.size(), at + 5552);
      for (; at < end; ++at) {
        a_ += bytes[at];
        b_ += a_;
      }
      a_ %= kAdlerModulus;
      b_ %= kAdlerModulus;
    }
  }
  void Update(std::uint8_t byte) {
    a_ = (a_ + byte) % kAdlerModulus;
    b_ = (b_ + a_) % kAdlerModulus;
  }
  // `rows` scanlines of one byte `filter` and `zeros` zero bytes. Each adds
  // `filter` to a; b gains a (after the filter byte) once for the filter
  // byte and once for every zero. Over the rows that sums to
  // (zeros + 1) * (rows * a + filter * rows * (rows + 1) / 2).
  void ZeroScanlines(std::uint64_t rows, std::uint8_t filter, std::uint64_t zeros) {
    const std::uint64_t m = kAdlerModulus;
    const std::uint64_t triangle = rows % 2 == 0 ? (rows / 2) % m * ((rows + 1) % m) % m
                                                 : rows % m * (((rows + 1) / 2) % m) % m;
    const std::uint64_t perByte = (rows % m * a_ + filter * triangle) % m;
    b_ = static_cast<std::uint32_t>((b_ + (zeros + 1) % m * perByte) % m);
    a_ = static_cast<std::uint32_t>((a_ + filter * (rows % m)) % m);
  }
  std::uint32_t Value() const { return (b_ << 16) | a_; }

 private:
  std::uint32_t a_ = 1;
  std::uint32_t b_ = 0;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk of the given type whose data the callback appends to `out`; its
// length and CRC are filled in around it.
template <typename Fill>
void Chunk(std::vector<std::uint8_t>& out, const char (&type)[5], Fill fill) {
  const std::size_t start = out.size();
  PutBigEndian(out, 0);
  out.insert(out.end(), type, type + 4);
  fill();
  const std::size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i)
    out[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  uLong crc = crc32(0L, Z_NULL, 0);
  // The type and the data; the length is not covered.
  for (std::size_t at = start + 4; at < out.size();) {
    const std::size_t n = std::min<std::size_t>(out.size() - at, 1u << 30);
    crc = crc32(crc, out.data() + at, static_cast<uInt>(n));
    at += n;
  }
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The zlib stream of the filtered scanlines.
void WriteImageData(const RepeatedRowImage& image, std::size_t rowBytes,
                    std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& out) {
  out.push_back(0x78);  // deflate, 32 KiB window
  out.push_back(0x01);  // no dictionary, check bits
  // Kept by the thread for the next image.
  thread_local std::vector<Token> tokens;
  Deflater deflate(tokens);
  Adler32 adler;
  const std::size_t count = image.rows.size() / rowBytes;
  const auto width = static_cast<std::size_t>(image.width);
  const int scanline = static_cast<int>(rowBytes) + 1;
  for (std::size_t r = 0; r < count; ++r) {
    row.assign(image.rows.begin() + static_cast<std::ptrdiff_t>(r * rowBytes),
               image.rows.begin() + static_cast<std::ptrdiff_t>((r + 1) * rowBytes));
    if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));

    deflate.Literal(kFilterNone);
    adler.Update(kFilterNone);
    for (std::size_t at = 0; at < rowBytes;) {
      std::size_t end = at + 1;
      while (end < rowBytes && row[end] == row[at]) ++end;
      deflate.Run(row[at], static_cast<int>(end - at));
      at = end;
    }
    adler.Update(row);

    const int zeroRows = image.repeat - 1;
    if (zeroRows == 0) continue;
    adler.ZeroScanlines(static_cast<std::uint64_t>(zeroRows), kFilterUp, rowBytes);
    // One zero scanline spelled out, the others copied from it.
    deflate.Literal(kFilterUp);
    deflate.Run(0, static_cast<int>(rowBytes));
    const long long rest = static_cast<long long>(zeroRows - 1) * scanline;
    if (rest >= kMinMatch && scanline <= kWindow) {
      deflate.Copy(rest, scanline);
    } else {
      for (int z = 1; z < zeroRows; ++z) {
        deflate.Literal(kFilterUp);
        deflate.Run(0, static_cast<int>(rowBytes));
      }
    }
  }
  deflate.Finish(out);
  PutBigEndian(out, adler.Value());
}

}  // namespace

bool WriteRepeatedRowPng(const RepeatedRowImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  constexpr int kMaxSide = 65536;
  constexpr int kMaxDpi = 1000000;
  if (image.width < 1 || image.width > kMaxSide || image.repeat < 1 || image.repeat > kMaxSide ||
      (image.dpi && (*image.dpi < 1 || *image.dpi > kMaxDpi))) {
    return false;
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  const std::size_t count = image.rows.size() / rowBytes;
  if (count == 0 || image.rows.size() % rowBytes != 0 ||
      count * static_cast<std::size_t>(image.repeat) > static_cast<std::size_t>(kMaxSide)) {
    return false;
  }
  const auto height = static_cast<std::uint32_t>(count * static_cast<std::size_t>(image.repeat));

  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(1024);
  out.assign(std::begin(kSignature), std::end(kSignature));
  Chunk(out, "IHDR", [&] {
    PutBigEndian(out, static_cast<std::uint32_t>(image.width));
    PutBigEndian(out, height);
    out.push_back(1);                   // bit depth
    out.push_back(image.grey ? 0 : 3);  // grey or palette
    out.push_back(0);                   // deflate
    out.push_back(0);                   // adaptive filters
    out.push_back(0);                   // not interlaced
  });
  if (!image.grey) {
    Chunk(out, "PLTE", [&] {
      for (const PngColour& c : image.colours) out.insert(out.end(), {c.red, c.green, c.blue});
    });
    if (image.colours[0].alpha != 0xFF || image.colours[1].alpha != 0xFF) {
      Chunk(out, "tRNS", [&] {
        out.insert(out.end(), {image.colours[0].alpha, image.colours[1].alpha});
      });
    }
  }
  if (image.dpi) {
    Chunk(out, "pHYs", [&] {
      const auto perMetre = static_cast<std::uint32_t>(std::lround(*image.dpi / 0.0254));
      PutBigEndian(out, perMetre);
      PutBigEndian(out, perMetre);
      out.push_back(1);  // the unit is the metre
    });
  }
  std::vector<std::uint8_t> row;
  Chunk(out, "IDAT", [&] { WriteImageData(image, rowBytes, row, out); });
  Chunk(out, "IEND", [] {});
  return true;
}

}  // namespace varnelo::qr::cli
