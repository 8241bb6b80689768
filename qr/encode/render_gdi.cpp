/*
 * Turns a matrix of 0/1 module bytes into a screen-compatible GDI bitmap. An 8-bit paletted DIB
 * header maps byte 0 to the light colour and byte 1 to the dark one. A memory DC fills the whole
 * image with the light colour, then StretchDIBits copies the matrix at one pixel per module,
 * offset by the left and top borders. EncodeSymbol runs the encoder first and hands its stored
 * matrix and margins to the renderer.
 */
#include "qr/encode/render_gdi.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstring>

namespace varnelo::qr {
namespace {

// An 8-bit DIB header with its full 256-entry colour table.
struct PalettedDibInfo {
  BITMAPINFOHEADER header;
  std::array<RGBQUAD, 256> colours;
};

// RgbColor holds red in the low byte, green in the next and blue in the third, so 0x0000FF gives
// rgbRed 255; the top byte is ignored.
RGBQUAD ToRgbQuad(RgbColor colour) {
  RGBQUAD quad{};
  quad.rgbRed = static_cast<BYTE>(colour & 0xFF);
  quad.rgbGreen = static_cast<BYTE>((colour >> 8) & 0xFF);
  quad.rgbBlue = static_cast<BYTE>((colour >> 16) & 0xFF);
  return quad;
}

}  // namespace

win::Bitmap RenderModuleMatrix(std::span<const std::uint8_t> pixels, int width, int height,
                               int left, int top, int right, int bottom, RgbColor darkColour,
                               std::optional<RgbColor> lightColour) {
  const RgbColor light = lightColour.value_or(0xFFFFFF);
  if (width <= 0 || height <= 0) return {};
  // DIB rows are padded to a multiple of 4 bytes: width 21 gives stride 24, so a 21 x 21 matrix
  // needs at least 504 bytes.
  const long long stride = (static_cast<long long>(width) + 3) & ~3LL;
  if (static_cast<long long>(pixels.size()) < stride * height) return {};
  // Borders may be negative, and summing in long long keeps an int overflow out of the range
  // check; width 21 with left = right = -11 gives -1 and is rejected.
  const long long imageWidth = static_cast<long long>(width) + left + right;
  const long long imageHeight = static_cast<long long>(height) + top + bottom;
  if (imageWidth <= 0 || imageHeight <= 0 || imageWidth > INT_MAX || imageHeight > INT_MAX) {
    return {};
  }

  // Top-down rows; entry 0 is the light colour, entry 1 the dark one, so the
  // matrix bytes serve as the pixel array unchanged.
  PalettedDibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes the DIB top-down, so matrix row 0 is drawn at the top.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height);
  info.header.biClrUsed = 256;
  info.colours[0] = ToRgbQuad(light);
  info.colours[1] = ToRgbQuad(darkColour);

  win::WindowDc screen(nullptr);
  if (!screen.get()) return {};
  win::MemoryDc memory(CreateCompatibleDC(screen.get()));
  if (!memory) return {};
  win::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), static_cast<int>(imageWidth),
                                            static_cast<int>(imageHeight)));
  if (!bitmap) return {};
  bool drawn = false;
  {
    // The block ends the selection before the bitmap is returned, so the caller gets it
    // unselected.
    win::Selection selected(memory.get(), bitmap.get());
    win::Brush brush(CreateSolidBrush(ToColorRef(light)));
    const RECT whole{0, 0, static_cast<LONG>(imageWidth), static_cast<LONG>(imageHeight)};
    const bool filled = brush && FillRect(memory.get(), &whole, brush.get()) != 0;
    const int lines =
        StretchDIBits(memory.get(), left, top, width, height, 0, 0, width, height, pixels.data(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    // A failed brush or fill, or zero copied scan lines, yields an empty owner.
    drawn = filled && lines > 0;
  }
  if (!drawn) return {};
  return bitmap;
}

win::Bitmap EncodeSymbol(QrEncoder& encoder, const EncodeOptions& options) {
  if (!encoder.EncodeMatrix(options)) return {};
  const ModuleMatrix& matrix = encoder.Matrix();
  const Margins& margins = encoder.StoredMargins();
  // The matrix is square, so its size serves as both width and height.
  return RenderModuleMatrix(matrix.cells, matrix.size, matrix.size, margins.left, margins.top,
                            margins.right, margins.bottom, options.darkColour.value_or(0),
                            options.lightColour.value_or(0xFFFFFF));
}

}  // namespace varnelo::qr
