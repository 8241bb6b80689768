// Encoding and image making shared by single runs and --batch.
#include "qr/cli/make_code.h"

#include <algorithm>

#include "qr/cli/logo_room.h"

namespace varnelo::qr::cli {
namespace {

// No symbol holds more than 7089 characters (numeric, version 40-L).
constexpr int kMostCharactersInAnySymbol = 7089;
constexpr char kLevelLetters[] = "?LMQH";

// The longest prefix of `data` whose bit stream fits `version` at `level`:
// k such that the first k bytes fit and the first k + 1 do not.
int FittingPrefix(const QrEncoder& encoder, std::span<const std::uint8_t> data, int version,
                  const Options& options) {
  const int capacityBits = 8 * encoder.DataCodewordCount(version, options.level);
  auto fits = [&](int length) {
    const int bits = encoder.EncodeData({}, data, length, version, true, options.allowKanji,
                                        options.byteModeOnly);
    return length == 0 || (bits >= 0 && bits - 4 <= capacityBits);
  };
  int low = 0;  // fits
  int high = static_cast<int>(std::min<std::size_t>(data.size(), kMostCharactersInAnySymbol + 1));
  if (fits(high)) return high;
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

}  // namespace

CodeResult MakeCode(QrEncoder& encoder, const Options& options, const ImageType& type,
                    std::span<const std::uint8_t> message, std::uint64_t totalBytes,
                    std::span<const std::uint8_t> logo) {
  CodeResult result;
  EncodeOptions encode;
  encode.data = message;
  encode.dataLength = static_cast<int>(message.size());
  encode.version = options.version;
  encode.level = options.level;
  encode.mask = options.mask;
  encode.automaticMask = options.automaticMask;
  encode.allowKanji = options.allowKanji;
  encode.byteModeOnly = options.byteModeOnly;
  // The light border travels with the symbol, so every type draws it.
  encode.marginLeft = encode.marginTop = encode.marginRight = encode.marginBottom = options.margin;
  const bool complete = totalBytes == message.size();
  if (!complete || !encoder.EncodeMatrix(encode)) {
    const int version = options.version == 0 ? 40 : options.version;
    const int prefix = FittingPrefix(encoder, message, version, options);
    const char level = kLevelLetters[options.level];
    const std::string bytes = std::to_string(totalBytes) + " bytes of data do not fit ";
    result.status = CodeStatus::DoesNotFit;
    if (options.version == 0) {
      result.error = bytes + "any version at level " + level + "; the largest, version 40-" +
                     level + ", holds the first " + std::to_string(prefix) + " of them";
    } else {
      const std::string symbol = std::to_string(version) + "-" + level;
      result.error = bytes + "version " + std::to_string(version) + " at level " + level +
                     "; version " + symbol + " holds the first " + std::to_string(prefix) +
                     " of them";
    }
    return result;
  }
  ImageRequest request{encoder, message, options, logo};
  if (!logo.empty()) {
    // The logo takes only the room the symbol's error correction can spare.
    const int version = (encoder.Matrix().size - 17) / 4;
    const LogoRoom room = LargestLogoRoom(version, options.level);
    if (room.side < kMinLogoModules) {
      result.status = CodeStatus::DoesNotFit;
      result.error =
          std::string("no room for the logo: at version ") + std::to_string(version) + "-" +
          kLevelLetters[options.level] + " a logo of " + std::to_string(kMinLogoModules) + " x " +
          std::to_string(kMinLogoModules) +
          " modules would destroy more codewords of a block than its error correction can "
          "spare; choose a higher level (-l H) or a larger version (-v)";
      return result;
    }
    request.logoSide = room.side;
    request.logoStart = room.start;
  }
  std::optional<ByteBuffer> image = type.make(request, result.error);
  if (!image) return result;
  result.status = CodeStatus::Ok;
  result.image = std::move(*image);
  return result;
}

}  // namespace varnelo::qr::cli
