// Where the parts of a composition go, without the platform: the code's place
// on the background, the noise bits and the walk of the speckle cells.
// Portable: no platform header here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {

// The next bit of the noise bytes. counter starts at 0 for each composition;
// it runs 1, 2, ..., 8 * noise.size() - 1 and then starts again at 1. Bit
// (counter - 1) mod 8, from the least significant, of byte (counter - 1) / 8.
// Empty noise gives 0 and leaves counter alone.
int NextNoiseBit(std::span<const std::uint8_t> noise, std::size_t& counter);

// Where a code of codeWidth x codeHeight pixels lands on a background of
// backgroundWidth x backgroundHeight: centred, one pixel up and left, shifted
// by the offsets (any int). A place beyond the int range is held at its end,
// as far off the canvas as a place can be.
struct CodePlacement {
  int x = 0;
  int y = 0;
};
CodePlacement PlaceCodeOnBackground(int backgroundWidth, int backgroundHeight, int codeWidth,
                                    int codeHeight, int offsetX, int offsetY);

// Where a logo of logoWidth x logoHeight pixels lands on an image of
// imageWidth x imageHeight: centred and shifted by (dx, dy), held to the int
// range like the code's place.
CodePlacement PlaceLogoOnImage(int imageWidth, int imageHeight, int logoWidth, int logoHeight,
                               int dx, int dy);

// The speckle walk: calls paint(left, top, right, bottom) for every cell of a
// grid with the code's module pitch, aligned to the code, over the whole
// canvas, whose noise bit is 1, except the cells that touch the symbol
// itself (these take no noise bit): the speckle never lightens a module,
// whatever the pitch, while the light margin ring around the symbol and the
// rest of the canvas get their cells.
//   canvas: canvasWidth x canvasHeight; code: codeWidth x codeHeight at (x, y)
//   unscaledWidth x unscaledHeight: the code image at one pixel per module
//   margins: the code image's light borders around the symbol, in modules
//   (a negative border counts as none)
template <typename PaintCell>
void WalkSpeckleCells(int canvasWidth, int canvasHeight, CodePlacement at, int codeWidth,
                      int codeHeight, int unscaledWidth, int unscaledHeight, Margins margins,
                      std::span<const std::uint8_t> noise, PaintCell paint);

// ---------------------------------------------------------------------------

template <typename PaintCell>
void WalkSpeckleCells(int canvasWidth, int canvasHeight, CodePlacement at, int codeWidth,
                      int codeHeight, int unscaledWidth, int unscaledHeight, Margins margins,
                      std::span<const std::uint8_t> noise, PaintCell paint) {
  constexpr double kTolerance = 1e-7;
  if (unscaledWidth <= 0 || unscaledHeight <= 0) return;
  double pitchX = static_cast<double>(codeWidth) / unscaledWidth;
  double pitchY = static_cast<double>(codeHeight) / unscaledHeight;
  if (pitchX < 1 - kTolerance) pitchX = 1;
  if (pitchY < 1 - kTolerance) pitchY = 1;
  const auto trunc = [](double value) { return static_cast<long long>(value); };
  // The next grid line: a pitch a hair below 1 would truncate back onto the
  // same pixel and never leave it, so a cell is at least one pixel.
  const auto next = [&](long long from, double pitch) {
    return std::max(from + 1, trunc(from + pitch));
  };
  // The first grid line at or before the canvas edge, in step with the code
  // (in double: -at.x overflows an int at INT_MIN).
  const double x = at.x;
  const double y = at.y;
  const long long startX = trunc(x + pitchX * std::floor(-x / pitchX));
  const long long startY = trunc(y + pitchY * std::floor(-y / pitchY));
  // The symbol's pixels in the stretched code, widened by a pixel on each
  // side: the stretch may start a module a pixel earlier or end it a pixel
  // later than the exact multiple of the pitch.
  const auto scaleX = static_cast<double>(codeWidth) / unscaledWidth;
  const auto scaleY = static_cast<double>(codeHeight) / unscaledHeight;
  const long long symbolLeft = at.x + trunc(std::floor(std::max(margins.left, 0) * scaleX)) - 1;
  const long long symbolTop = at.y + trunc(std::floor(std::max(margins.top, 0) * scaleY)) - 1;
  const long long symbolRight =
      at.x + trunc(std::ceil((unscaledWidth - std::max(margins.right, 0)) * scaleX)) + 1;
  const long long symbolBottom =
      at.y + trunc(std::ceil((unscaledHeight - std::max(margins.bottom, 0)) * scaleY)) + 1;

  std::size_t counter = 0;
  long long cellX = startX;
  long long cellY = startY;
  while (cellY <= canvasHeight) {
    const long long cellRight = next(cellX, pitchX);
    const long long cellBottom = next(cellY, pitchY);
    const bool touchesSymbol = cellRight > symbolLeft && cellX < symbolRight &&
                               cellBottom > symbolTop && cellY < symbolBottom;
    if (!touchesSymbol && NextNoiseBit(noise, counter) == 1) {
      paint(cellX, cellY, cellRight, cellBottom);
    }
    cellX = cellRight;
    if (cellX > canvasWidth) {
      cellX = startX;
      cellY = cellBottom;
    }
  }
}

}  // namespace varnelo::qr
