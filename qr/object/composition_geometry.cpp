#include "qr/object/composition_geometry.h"

namespace varnelo::qr {

int NextNoiseBit(std::span<const std::uint8_t> noise, std::size_t& counter) {
  if (noise.empty()) return 0;
  if (counter == 0 || counter >= 8 * noise.size()) counter = 1;
  const std::size_t bit = counter - 1;
  ++counter;
  return (noise[bit / 8] >> (bit % 8)) & 1;
}

CodePlacement PlaceCodeOnBackground(int backgroundWidth, int backgroundHeight, int codeWidth,
                                    int codeHeight, int offsetX, int offsetY) {
  return {static_cast<int>((backgroundWidth - codeWidth) / 2.0 - 1 + offsetX),
          static_cast<int>((backgroundHeight - codeHeight) / 2.0 - 1 + offsetY)};
}

}  // namespace varnelo::qr
