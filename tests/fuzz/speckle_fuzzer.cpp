// Where a composition puts the code and its speckle, under any geometry: a
// canvas (the background, up to 256 x 256 pixels here), a code image of
// W0 x H0 pixels at one pixel a module stretched by a factor and a few pixels
// more or less, any margins, any offsets and any noise.
//   - The code's place is the centre one pixel up and left, shifted by the
//     offsets, held to the int range; the logo's is the centre, shifted.
//   - No painted cell touches the symbol: with the stretch repeating source
//     pixels, the symbol covers the pixels from ceil(left margin * S / W0) to
//     before ceil((W0 - right margin) * S / W0) of the stretched code, give
//     or take one pixel at each end.
//   - Cells are not empty, and with every noise bit 1 each canvas pixel more
//     than a cell away from the symbol is painted.
//   - The walk ends (libFuzzer's timeout catches one that does not).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qr/object/composition_geometry.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using varnelo::fuzzing::Fail;

using Wide = __int128;

int Saturate(Wide value) { return static_cast<int>(std::clamp<Wide>(value, INT_MIN, INT_MAX)); }

Wide CeilDiv(Wide a, Wide b) {  // b > 0
  const Wide q = a / b;
  return q * b < a ? q + 1 : q;
}

// A size of the unscaled code: usually a real one, sometimes anything.
int PickUnscaled(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange(0, 3) < 3 ? in.ConsumeIntegralInRange(1, 600)
                                             : in.ConsumeIntegral<int>();
}

// The stretched code: the unscaled size times a factor, give or take a few
// pixels (the size asked for is rarely a multiple), at least one pixel.
int PickScaled(FuzzedDataProvider& in, int unscaled) {
  const int factor = in.ConsumeIntegralInRange(1, 16);
  const int delta = in.ConsumeIntegralInRange(-16, 16);
  return std::max(1, Saturate(static_cast<Wide>(unscaled) * factor + delta));
}

int PickMargin(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange(0, 3) < 3 ? in.ConsumeIntegralInRange(-4, 40)
                                             : in.ConsumeIntegral<int>();
}

int PickOffset(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange(0, 3) < 3 ? in.ConsumeIntegralInRange(-300, 300)
                                             : in.ConsumeIntegral<int>();
}

// The symbol's pixels along one axis, relative to the code's place, with one
// pixel to spare at each end. With margins that leave no symbol, end is not
// above begin and no pixel is the symbol's.
struct Span {
  Wide begin = 0, end = 0;
  bool empty = true;
};
Span SymbolSpan(int unscaled, int scaled, int marginBefore, int marginAfter) {
  const Wide before = std::max(marginBefore, 0);
  const Wide after = std::max(marginAfter, 0);
  if (unscaled <= 0) return {};
  return {CeilDiv(before * scaled, unscaled) - 1,
          CeilDiv((unscaled - after) * scaled, unscaled) + 1, before + after >= unscaled};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnelo::qr;
  FuzzedDataProvider in(data, size);
  const int canvasWidth = in.ConsumeIntegralInRange(1, 256);
  const int canvasHeight = in.ConsumeIntegralInRange(1, 256);
  const int unscaledWidth = PickUnscaled(in);
  const int unscaledHeight = PickUnscaled(in);
  const int codeWidth = PickScaled(in, unscaledWidth);
  const int codeHeight = PickScaled(in, unscaledHeight);
  Margins margins;
  margins.left = PickMargin(in);
  margins.top = PickMargin(in);
  margins.right = PickMargin(in);
  margins.bottom = PickMargin(in);
  const int offsetX = PickOffset(in);
  const int offsetY = PickOffset(in);
  const bool allOnes = in.ConsumeBool();
  std::vector<std::uint8_t> noise = in.ConsumeRemainingBytes<std::uint8_t>();
  if (allOnes) noise.assign(std::max<std::size_t>(noise.size(), 1), 0xFF);

  const CodePlacement at =
      PlaceCodeOnBackground(canvasWidth, canvasHeight, codeWidth, codeHeight, offsetX, offsetY);
  // trunc((outer - inner) / 2 + shift): the halves are whole or .5.
  const auto place = [](int outer, int inner, Wide shift) {
    return Saturate((static_cast<Wide>(outer) - inner + 2 * shift) / 2);  // truncates toward 0
  };
  if (at.x != place(canvasWidth, codeWidth, static_cast<Wide>(offsetX) - 1) ||
      at.y != place(canvasHeight, codeHeight, static_cast<Wide>(offsetY) - 1)) {
    Fail("the code is not where it belongs");
  }
  // The logo's place on an image follows the same rule without the pixel.
  const CodePlacement logo =
      PlaceLogoOnImage(canvasWidth, canvasHeight, codeWidth, codeHeight, offsetX, offsetY);
  if (logo.x != place(canvasWidth, codeWidth, offsetX) ||
      logo.y != place(canvasHeight, codeHeight, offsetY)) {
    Fail("the logo is not where it belongs");
  }

  const Span columns = SymbolSpan(unscaledWidth, codeWidth, margins.left, margins.right);
  const Span rows = SymbolSpan(unscaledHeight, codeHeight, margins.top, margins.bottom);
  const bool hasSymbol = !columns.empty && !rows.empty;
  const Wide symbolLeft = at.x + columns.begin, symbolRight = at.x + columns.end;
  const Wide symbolTop = at.y + rows.begin, symbolBottom = at.y + rows.end;

  std::vector<std::uint8_t> painted(static_cast<std::size_t>(canvasWidth) * canvasHeight, 0);
  std::size_t cells = 0;
  WalkSpeckleCells(
      canvasWidth, canvasHeight, at, codeWidth, codeHeight, unscaledWidth, unscaledHeight, margins,
      noise, [&](long long left, long long top, long long right, long long bottom) {
        if (right <= left || bottom <= top) Fail("an empty cell");
        if (hasSymbol && right > symbolLeft && left < symbolRight && bottom > symbolTop &&
            top < symbolBottom) {
          Fail("a cell touches the symbol");
        }
        if (++cells > (static_cast<std::size_t>(canvasWidth) + 3) * (canvasHeight + 3))
          Fail("more cells than the canvas holds");
        for (long long y = std::max(top, 0LL); y < std::min<long long>(bottom, canvasHeight); ++y)
          for (long long x = std::max(left, 0LL); x < std::min<long long>(right, canvasWidth); ++x)
            painted[y * canvasWidth + x] = 1;
      });
  if (!allOnes || unscaledWidth <= 0 || unscaledHeight <= 0) return 0;

  // With every bit 1 each pixel a cell or more away from the symbol is lit
  // (with margins that leave no symbol, a cell or more away from where it
  // would begin and end).
  const auto pitch = [](int scaled, int unscaled) {
    return static_cast<Wide>(std::ceil(std::max(1.0, static_cast<double>(scaled) / unscaled)));
  };
  const Wide reachX = pitch(codeWidth, unscaledWidth) + 1;
  const Wide reachY = pitch(codeHeight, unscaledHeight) + 1;
  for (int y = 0; y < canvasHeight; ++y) {
    for (int x = 0; x < canvasWidth; ++x) {
      const bool nearSymbol = x >= symbolLeft - reachX && x < symbolRight + reachX &&
                              y >= symbolTop - reachY && y < symbolBottom + reachY;
      if (!nearSymbol && !painted[static_cast<std::size_t>(y) * canvasWidth + x])
        Fail("a pixel away from the symbol is not lit");
    }
  }
  return 0;
}
