/*
 * Builds composite pictures with GDI. Each function reads both inputs' sizes with ReadBmpHeader
 * and turns the bytes into bitmaps. It draws onto a fresh screen-compatible canvas the size of the
 * first image through two memory DCs, then returns the canvas as BMP bytes. ComposeOnBackground
 * copies the background, ORs the code in at PlaceCodeOnBackground and can fill light speckle cells
 * from WalkSpeckleCells; OverlayLogo copies the image and then the logo at PlaceLogoOnImage. A
 * failure at any step gives an empty buffer.
 */
#include "qr/object/composition.h"

#include <windows.h>

#include <cstdlib>
#include <optional>

#include "qr/encode/render_gdi.h"
#include "qr/object/image_conversion.h"
#include "win/handles.h"

namespace varnelo::qr {

ByteBuffer ComposeOnBackground(std::span<const std::uint8_t> background,
                               std::span<const std::uint8_t> code, RgbColor lightColour,
                               int offsetX, int offsetY, bool speckle,
                               std::span<const std::uint8_t> noise, int unscaledWidth,
                               int unscaledHeight, Margins margins) {
  const std::optional<BmpHeader> backgroundHeader = ReadBmpHeader(background);
  const std::optional<BmpHeader> codeHeader = ReadBmpHeader(code);
  // The unscaled size is required even when speckle is off.
  if (!backgroundHeader || !codeHeader || unscaledWidth <= 0 || unscaledHeight <= 0) return {};
  const int backgroundWidth = backgroundHeader->width;
  // Heights come from the headers and may be negative for top-down rows, so only their magnitude
  // sizes the canvas and the blits.
  const int backgroundHeight = std::abs(backgroundHeader->height);
  const int codeWidth = codeHeader->width;
  const int codeHeight = std::abs(codeHeader->height);

  win::Bitmap backgroundBitmap = BitmapFromImageBytes(background);
  win::Bitmap codeBitmap = BitmapFromImageBytes(code);
  if (!backgroundBitmap || !codeBitmap) return {};
  win::WindowDc screen(nullptr);
  if (!screen.get()) return {};
  win::MemoryDc canvasDc(CreateCompatibleDC(screen.get()));
  win::MemoryDc sourceDc(CreateCompatibleDC(screen.get()));
  // The canvas takes the background's size; any part of the code placed beyond it is clipped by
  // BitBlt.
  win::Bitmap canvas(CreateCompatibleBitmap(screen.get(), backgroundWidth, backgroundHeight));
  if (!canvasDc || !sourceDc || !canvas) return {};

  const CodePlacement at = PlaceCodeOnBackground(backgroundWidth, backgroundHeight, codeWidth,
                                                 codeHeight, offsetX, offsetY);
  // Each later blit runs only if every earlier one succeeded, and one false result empties the
  // output.
  bool drawn = false;
  {
    win::Selection intoCanvas(canvasDc.get(), canvas.get());
    {
      // Each source bitmap's Selection lives in its own block, so the first one ends before
      // sourceDc is given the code bitmap.
      win::Selection fromBackground(sourceDc.get(), backgroundBitmap.get());
      drawn = BitBlt(canvasDc.get(), 0, 0, backgroundWidth, backgroundHeight, sourceDc.get(), 0, 0,
                     SRCCOPY) != 0;
    }
    {
      // OR: light modules stay light, dark ones let the background through.
      win::Selection fromCode(sourceDc.get(), codeBitmap.get());
      drawn = drawn && BitBlt(canvasDc.get(), at.x, at.y, codeWidth, codeHeight, sourceDc.get(), 0,
                              0, SRCPAINT) != 0;
    }
    // Speckle is drawn only over a finished composition, after the OR, so the light cells stay
    // light whatever the background.
    if (drawn && speckle) {
      win::Brush light(CreateSolidBrush(ToColorRef(lightColour)));
      if (!light) return {};
      WalkSpeckleCells(backgroundWidth, backgroundHeight, at, codeWidth, codeHeight, unscaledWidth,
                       unscaledHeight, margins, noise,
                       [&](long long left, long long top, long long right, long long bottom) {
                         const RECT cell{static_cast<LONG>(left), static_cast<LONG>(top),
                                         static_cast<LONG>(right), static_cast<LONG>(bottom)};
                         FillRect(canvasDc.get(), &cell, light.get());
                       });
    }
  }
  // This check comes after the block, so intoCanvas has ended before the canvas is returned or
  // dropped.
  if (!drawn) return {};
  return BitmapToBmpBytes(canvas.get());
}

// Same pipeline as ComposeOnBackground, but the logo is copied with SRCCOPY, replacing the pixels
// under it rather than ORing.
ByteBuffer OverlayLogo(std::span<const std::uint8_t> image, std::span<const std::uint8_t> logo,
                       int dx, int dy) {
  const std::optional<BmpHeader> imageHeader = ReadBmpHeader(image);
  const std::optional<BmpHeader> logoHeader = ReadBmpHeader(logo);
  if (!imageHeader || !logoHeader) return {};
  const int imageWidth = imageHeader->width;
  const int imageHeight = std::abs(imageHeader->height);
  const int logoWidth = logoHeader->width;
  const int logoHeight = std::abs(logoHeader->height);

  win::Bitmap imageBitmap = BitmapFromImageBytes(image);
  win::Bitmap logoBitmap = BitmapFromImageBytes(logo);
  if (!imageBitmap || !logoBitmap) return {};
  win::WindowDc screen(nullptr);
  if (!screen.get()) return {};
  win::MemoryDc canvasDc(CreateCompatibleDC(screen.get()));
  win::MemoryDc sourceDc(CreateCompatibleDC(screen.get()));
  win::Bitmap canvas(CreateCompatibleBitmap(screen.get(), imageWidth, imageHeight));
  if (!canvasDc || !sourceDc || !canvas) return {};

  // The logo is centred without the code's one-pixel shift; any part beyond the image is clipped.
  const CodePlacement at = PlaceLogoOnImage(imageWidth, imageHeight, logoWidth, logoHeight, dx, dy);
  bool drawn = false;
  {
    win::Selection intoCanvas(canvasDc.get(), canvas.get());
    {
      win::Selection fromImage(sourceDc.get(), imageBitmap.get());
      drawn =
          BitBlt(canvasDc.get(), 0, 0, imageWidth, imageHeight, sourceDc.get(), 0, 0, SRCCOPY) != 0;
    }
    {
      win::Selection fromLogo(sourceDc.get(), logoBitmap.get());
      drawn = drawn && BitBlt(canvasDc.get(), at.x, at.y, logoWidth, logoHeight, sourceDc.get(), 0,
                              0, SRCCOPY) != 0;
    }
  }
  if (!drawn) return {};
  return BitmapToBmpBytes(canvas.get());
}

}  // namespace varnelo::qr
