// Byte mode only: digits and capitals, which the segmenter would otherwise
// put in numeric or alphanumeric segments, go into one byte segment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

TEST(ByteModeOnly, EveryByteGoesIntoOneByteSegment) {
  QrEncoder encoder;
  for (const std::string text : {"0123456789", "HELLO WORLD", "\x93\xfa\x96\x7b"}) {
    SCOPED_TRACE(text);
    const std::vector<std::uint8_t> data(text.begin(), text.end());
    std::vector<std::uint8_t> bits(QrEncoder::kBitStreamCells);
    const int n = static_cast<int>(data.size());
    // Mode 0100, an 8-bit count at version 1, the bytes, the terminator.
    EXPECT_EQ(encoder.EncodeData(bits, data, n, 1, false, true, true), 4 + 8 + 8 * n + 4);
    EXPECT_EQ((std::vector<std::uint8_t>(bits.begin(), bits.begin() + 4)),
              (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_LT(encoder.EncodeData(bits, data, n, 1, true, true, false), 4 + 8 + 8 * n + 4)
        << "mixed modes are shorter";
  }
  // Through the encoder: a longer stream can need a larger version.
  const std::string digits(40, '7');
  const std::vector<std::uint8_t> data(digits.begin(), digits.end());
  EncodeOptions options;
  options.data = data;
  options.dataLength = static_cast<int>(data.size());
  options.level = 1;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  EXPECT_EQ(encoder.Matrix().size, 21);
  options.byteModeOnly = true;
  ASSERT_TRUE(encoder.EncodeMatrix(options));
  EXPECT_EQ(encoder.Matrix().size, 29);  // 40 bytes need version 3-L
}

}  // namespace
}  // namespace varnelo::qr
