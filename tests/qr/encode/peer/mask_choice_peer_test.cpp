// The automatic mask against an independent scorer: for byte data our
// symbols equal qrcodegen's module for module at every fixed mask (see
// qrcodegen_peer_test.cpp), so both must pick the same pattern on their own.
#include <gtest/gtest.h>
#include <qrcodegen/qrcodegen.hpp>

#include <vector>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

const qrcodegen::QrCode::Ecc kLevels[] = {
    qrcodegen::QrCode::Ecc::LOW, qrcodegen::QrCode::Ecc::MEDIUM, qrcodegen::QrCode::Ecc::QUARTILE,
    qrcodegen::QrCode::Ecc::HIGH};

TEST(QrcodegenPeer, AutomaticMaskAgreesAtEveryVersionAndLevel) {
  QrEncoder encoder;
  int picked[8] = {};
  for (int version = 1; version <= 40; ++version) {
    for (int level = 1; level <= 4; ++level) {
      const int countBits = version < 10 ? 8 : 16;
      const int capacity = (8 * encoder.DataCodewordCount(version, level) - 4 - countBits) / 8;
      // Two fillings a symbol: full of varied text, and half full (padding).
      for (const int length : {capacity, capacity / 2}) {
        SCOPED_TRACE(testing::Message() << version << "-" << level << ", " << length << " bytes");
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
          data[static_cast<std::size_t>(i)] =
              static_cast<std::uint8_t>(' ' + (i * 37 + version * 11 + level) % 95);
        }
        const auto peer =
            qrcodegen::QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes(data)},
                                              kLevels[level - 1], version, version, -1, false);
        EncodeOptions options;
        options.data = data;
        options.dataLength = length;
        options.version = version;
        options.level = level;
        options.automaticMask = true;
        ASSERT_TRUE(encoder.EncodeMatrix(options));
        EXPECT_EQ(encoder.MaskPattern(), peer.getMask());
        ASSERT_EQ(encoder.Matrix().size, peer.getSize());
        int differences = 0;
        for (int y = 0; y < peer.getSize(); ++y) {
          for (int x = 0; x < peer.getSize(); ++x)
            differences += encoder.Matrix().At(x, y) != (peer.getModule(x, y) ? 1 : 0);
        }
        EXPECT_EQ(differences, 0);
        ++picked[encoder.MaskPattern()];
      }
    }
  }
  // The comparison means something only if the choices vary.
  int patternsSeen = 0;
  for (const int count : picked) patternsSeen += count > 0;
  EXPECT_GE(patternsSeen, 6);
}

}  // namespace
}  // namespace varnelo::qr
