/*
 * Tests the Reed–Solomon encoder built on GaloisField. A block is a vector whose index i holds the
 * coefficient of x^i: the data sits at the top with the first data codeword highest, and Encode
 * writes the e parity symbols into indices 0 to e - 1. The helpers build that layout, read the
 * parity back in transmission order and evaluate the block at a power of the primitive element, so
 * a valid block has a zero syndrome at every root of the generator. Init returns 1 on success and
 * 0 on rejected arguments. The tests also pin down what the coder keeps between calls: its
 * generator element and its own copy of the field.
 */
#include "qr/encode/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace varnelo::qr {
namespace {

// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and primitive element 2.
GaloisField Gf256() {
  GaloisField field;
  EXPECT_TRUE(field.Init(256, 0x11D, 2));
  return field;
}

// Lays a block out for the coder: first data codeword at the highest index.
std::vector<std::int32_t> Block(const std::vector<int>& data, int ec) {
  // For example, data {a, b} with ec 3 gives {0, 0, 0, b, a}, with the parity slots zeroed at the
  // bottom.
  std::vector<std::int32_t> message(data.size() + static_cast<std::size_t>(ec), 0);
  for (std::size_t m = 0; m < data.size(); ++m) message[message.size() - 1 - m] = data[m];
  return message;
}

// The error-correction codewords in transmission order (first at index e-1).
std::vector<int> Parity(const std::vector<std::int32_t>& message, int ec) {
  std::vector<int> parity;
  // c = 0 reads index ec - 1, the highest parity coefficient.
  for (int c = 0; c < ec; ++c) parity.push_back(message[static_cast<std::size_t>(ec - 1 - c)]);
  return parity;
}

// The codeword polynomial (coefficient of x^i at index i) evaluated at alpha^j.
int Syndrome(const GaloisField& f, const std::vector<std::int32_t>& message, int j) {
  int value = 0;
  // Horner's rule from the highest index down; the i-- > 0 form visits size - 1 to 0 without
  // taking the unsigned index below zero.
  const int point = f.Exp(j);
  for (std::size_t i = message.size(); i-- > 0;)
    value = f.Add(f.Multiply(value, point), message[i]);
  return value;
}

// A block of 16 data and 10 parity codewords with known parity; Init(k, e, field) uses element 2
// and first root 0.
TEST(ReedSolomon, WorkedExampleVersion1M) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(16, 10, &f), 1);
  const std::vector<int> data = {16,  32, 12,  86, 97,  128, 236, 17,
                                 236, 17, 236, 17, 236, 17,  236, 17};
  auto message = Block(data, 10);
  coder.Encode(message);
  EXPECT_EQ(Parity(message, 10), (std::vector<int>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
  // The data part is left as it was.
  const auto original = Block(data, 10);
  // Indices 10 to 25 hold the data and must be unchanged.
  EXPECT_TRUE(std::equal(message.begin() + 10, message.end(), original.begin() + 10));
}

// GeneratorCoefficient(i) is the x^i coefficient of the monic generator: e values, then 1 at index
// e, and 0 above that or for a negative i.
TEST(ReedSolomon, GeneratorPolynomials) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  const auto coefficients = [&](int e) {
    std::vector<int> c;
    for (int i = 0; i <= e + 1; ++i) c.push_back(coder.GeneratorCoefficient(i));
    return c;
  };
  ASSERT_EQ(coder.Init(19, 7, &f), 1);
  EXPECT_EQ(coefficients(7), (std::vector<int>{117, 68, 11, 164, 154, 122, 127, 1, 0}));
  ASSERT_EQ(coder.Init(16, 10, &f), 1);
  EXPECT_EQ(coefficients(10),
            (std::vector<int>{193, 157, 113, 95, 94, 199, 111, 159, 194, 216, 1, 0}));
  // Without element or root arguments, the defaults are element 2 and first root 0.
  EXPECT_EQ(coder.GeneratorElement(), 2);
  EXPECT_EQ(coder.DataCount(), 16);
  EXPECT_EQ(coder.EcCount(), 10);
  EXPECT_EQ(coder.FirstRoot(), 0);
  EXPECT_EQ(coder.GeneratorCoefficient(-1), 0);
  EXPECT_EQ(coder.GeneratorCoefficient(1024), 0);
}

// Random data in several shapes, down to one data symbol and one parity symbol; with first root 0
// the roots are alpha^0 to alpha^(e-1).
TEST(ReedSolomon, CodewordsHaveZeroSyndromes) {
  const GaloisField f = Gf256();
  std::mt19937 random(7);
  ReedSolomonEncoder coder;
  struct Shape {
    int k, e;
  };
  for (const Shape s :
       {Shape{19, 7}, Shape{16, 10}, Shape{15, 30}, Shape{118, 30}, Shape{200, 55}, Shape{1, 1}}) {
    ASSERT_EQ(coder.Init(s.k, s.e, &f), 1);
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<int> data(static_cast<std::size_t>(s.k));
      for (int& d : data) d = static_cast<int>(random() % 256);
      auto message = Block(data, s.e);
      coder.Encode(message);
      for (int j = 0; j < s.e; ++j) {
        EXPECT_EQ(Syndrome(f, message, j), 0) << "k=" << s.k << " e=" << s.e << " root " << j;
      }
    }
  }
}

TEST(ReedSolomon, FirstRootAndOtherGeneratorShiftTheRoots) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  // Roots 3^5 .. 3^12, and 3 stays stored for a later Init without element.
  ASSERT_EQ(coder.Init(20, 8, &f, 3, 5), 1);
  // Element 0 means none is given, so the stored 3 is kept.
  ASSERT_EQ(coder.Init(20, 8, &f, 0, 5), 1);
  EXPECT_EQ(coder.GeneratorElement(), 3);
  std::vector<int> data(20);
  for (int i = 0; i < 20; ++i) data[static_cast<std::size_t>(i)] = 11 * i + 1;
  auto message = Block(data, 8);
  coder.Encode(message);
  // 3^j equals alpha^(log 3 * j), with the exponent reduced modulo 255, the order of the
  // multiplicative group.
  const int logThree = f.Log(3);
  for (int j = 5; j < 13; ++j) EXPECT_EQ(Syndrome(f, message, logThree * j % 255), 0) << j;
}

// With the same lengths but a different stored element, Init must not reuse the old generator.
TEST(ReedSolomon, StoredElementChangeRebuildsTheGenerator) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(16, 10, &f), 1);
  ASSERT_EQ(coder.GeneratorCoefficient(0), 193);
  coder.SetGeneratorElement(3);
  // The same lengths again, no element given: the stored 3 applies.
  ASSERT_EQ(coder.Init(16, 10, &f), 1);
  EXPECT_EQ(coder.GeneratorElement(), 3);
  std::vector<int> coefficients;
  for (int i = 0; i <= 10; ++i) coefficients.push_back(coder.GeneratorCoefficient(i));
  EXPECT_EQ(coefficients, (std::vector<int>{26, 205, 34, 233, 75, 8, 162, 5, 65, 184, 1}));
  std::vector<int> data(16);
  for (int i = 0; i < 16; ++i) data[static_cast<std::size_t>(i)] = 7 * i + 3;
  auto message = Block(data, 10);
  coder.Encode(message);
  const int logThree = f.Log(3);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(Syndrome(f, message, logThree * j % 255), 0) << j;
  // And back to 2 by the element argument.
  ASSERT_EQ(coder.Init(16, 10, &f, 2), 1);
  // Passing 2 explicitly rebuilds the generator, whose x^0 coefficient is 193 again.
  EXPECT_EQ(coder.GeneratorCoefficient(0), 193);
}

// The prime field of 929 elements, initialised with its size alone; the coder takes the field's
// own generator, and first root 1 gives the roots g^1 to g^6.
TEST(ReedSolomon, PrimeFieldCode) {
  GaloisField f;
  ASSERT_TRUE(f.Init(929));
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(12, 6, &f, 0, 1), 1);
  std::vector<int> data = {5, 900, 17, 0, 44, 928, 3, 3, 100, 200, 300, 400};
  auto message = Block(data, 6);
  coder.Encode(message);
  for (int j = 1; j <= 6; ++j)
    EXPECT_EQ(Syndrome(f, message, f.Log(coder.GeneratorElement()) * j), 0);
}

// All-zero data encodes to all-zero parity.
TEST(ReedSolomon, SimpleBlocks) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(8, 10, &f), 1);
  auto zeros = Block(std::vector<int>(8, 0), 10);
  coder.Encode(zeros);
  EXPECT_EQ(zeros, std::vector<std::int32_t>(18, 0));
  // One symbol d at the lowest data position: the parity is d times g(x) minus x^e.
  std::vector<std::int32_t> single(18, 0);
  single[10] = 77;
  coder.Encode(single);
  for (int j = 0; j < 10; ++j)
    EXPECT_EQ(single[static_cast<std::size_t>(j)], f.Multiply(77, coder.GeneratorCoefficient(j)));
  // A short block: a leading zero coefficient leaves the parity unchanged.
  const std::vector<int> data = {1, 2, 3, 4, 5, 6, 7};
  auto shortBlock = Block(data, 10);
  coder.Encode(shortBlock);  // too short for k = 8: untouched
  EXPECT_EQ(shortBlock, Block(data, 10));
  // A zero placed first, at the highest index, adds nothing to the polynomial, so the 8-data coder
  // on the padded block and a 7-data coder on the short block must give the same parity.
  std::vector<int> padded = {0};
  padded.insert(padded.end(), data.begin(), data.end());
  auto longBlock = Block(padded, 10);
  coder.Encode(longBlock);
  ReedSolomonEncoder seven;
  ASSERT_EQ(seven.Init(7, 10, &f), 1);
  seven.Encode(shortBlock);
  EXPECT_EQ(Parity(longBlock, 10), Parity(shortBlock, 10));
}

// A total k + e of 1024 is accepted and 1025 rejected; k or e of zero or below, a negative first
// root and a null field are each rejected with 0.
TEST(ReedSolomon, InitValidatesItsArguments) {
  const GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  EXPECT_EQ(coder.Init(1000, 24, &f), 1);
  EXPECT_EQ(coder.Init(1000, 25, &f), 0);
  EXPECT_EQ(coder.Init(0, 10, &f), 0);
  EXPECT_EQ(coder.Init(10, 0, &f), 0);
  EXPECT_EQ(coder.Init(-1, 10, &f), 0);
  EXPECT_EQ(coder.Init(10, 10, &f, 0, -1), 0);
  EXPECT_EQ(coder.Init(10, 10, nullptr), 0);
  // A field without a generator and no element given cannot make a code.
  ReedSolomonEncoder fresh;
  const GaloisField empty;
  EXPECT_EQ(fresh.Init(10, 10, &empty), 0);
  // After the failed Init, Encode leaves the block as it was.
  std::vector<std::int32_t> message(20, 9);
  fresh.Encode(message);
  EXPECT_EQ(message, std::vector<std::int32_t>(20, 9));
}

// Re-initialising f as a 7-element field after Init leaves the coder's results and Field().Size()
// unchanged, so it encodes with the copy taken at Init.
TEST(ReedSolomon, CoderKeepsItsOwnFieldCopy) {
  GaloisField f = Gf256();
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(16, 10, &f), 1);
  ASSERT_TRUE(f.Init(7));
  const std::vector<int> data = {16,  32, 12,  86, 97,  128, 236, 17,
                                 236, 17, 236, 17, 236, 17,  236, 17};
  auto message = Block(data, 10);
  coder.Encode(message);
  EXPECT_EQ(Parity(message, 10), (std::vector<int>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
  EXPECT_EQ(coder.Field().Size(), 256);
}

// SetField followed by Init on a different 256-element field must give the same generator and
// parity as a coder built on that field from the start.
TEST(ReedSolomon, NewFieldRebuildsTheGenerator) {
  const GaloisField gf256 = Gf256();
  GaloisField other;
  // x^8 + x^5 + x^3 + x^2 + 1, also with 2 as its primitive element.
  ASSERT_TRUE(other.Init(256, 0x12D, 2));
  ReedSolomonEncoder coder;
  ASSERT_EQ(coder.Init(16, 10, &gf256), 1);
  coder.SetField(other);
  ASSERT_EQ(coder.Init(16, 10, &other), 1);
  ReedSolomonEncoder fresh;
  ASSERT_EQ(fresh.Init(16, 10, &other), 1);
  for (int i = 0; i <= 10; ++i)
    EXPECT_EQ(coder.GeneratorCoefficient(i), fresh.GeneratorCoefficient(i)) << i;
  // Both blocks hold the data at indices 10 to 25, with the parity slots zero-initialised.
  std::vector<std::int32_t> a(26), b(26);
  for (int i = 10; i < 26; ++i)
    a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = i * 13;
  coder.Encode(a);
  fresh.Encode(b);
  EXPECT_EQ(a, b);
  // And back: the coder follows the field it is given.
  ASSERT_EQ(coder.Init(16, 10, &gf256), 1);
  EXPECT_EQ(coder.GeneratorCoefficient(0), 193);
}

}  // namespace
}  // namespace varnelo::qr
