/*
 * Computes the geometry of compositions. NextNoiseBit steps a caller-held counter through the
 * noise bits, and the two placement functions centre an inner size in an outer one through
 * CentredPlace, the code with an extra one-pixel shift up and left.
 */
#include "qr/object/composition_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace varnelo::qr {

int NextNoiseBit(std::span<const std::uint8_t> noise, std::size_t& counter) {
  if (noise.empty()) return 0;
  // With one noise byte, counters 1 to 7 read bits 0 to 6 and counter 8 restarts at 1, so the last
  // bit is never read.
  if (counter == 0 || counter >= 8 * noise.size()) counter = 1;
  const std::size_t bit = counter - 1;
  ++counter;
  return (noise[bit / 8] >> (bit % 8)) & 1;
}

namespace {

// trunc(outer / 2 - inner / 2 + shift) in the int range; the value is exact in
// double for every int argument.
int CentredPlace(int outer, int inner, double shift) {
  // Background 100, code 21, offset 0: 79 / 2 - 1 = 38.5, truncated to 38. Truncation moves toward
  // zero, so -0.5 gives 0.
  const double place = std::trunc((static_cast<double>(outer) - inner) / 2.0 + shift);
  return static_cast<int>(
      std::clamp(place, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

CodePlacement PlaceCodeOnBackground(int backgroundWidth, int backgroundHeight, int codeWidth,
                                    int codeHeight, int offsetX, int offsetY) {
  return {CentredPlace(backgroundWidth, codeWidth, offsetX - 1.0),
          CentredPlace(backgroundHeight, codeHeight, offsetY - 1.0)};
}

CodePlacement PlaceLogoOnImage(int imageWidth, int imageHeight, int logoWidth, int logoHeight,
                               int dx, int dy) {
  return {CentredPlace(imageWidth, logoWidth, dx), CentredPlace(imageHeight, logoHeight, dy)};
}

}  // namespace varnelo::qr
