/*
 * Wraps a GDI+ bitmap through the flat API. Each Create method builds a native bitmap from a file,
 * bytes, memory, a GDI object or a resource, and the new handle reaches bitmap_ through
 * OnImageHandleChanged. Bytes are loaded through bitmapStream_, which outlives the load and is
 * released after the image in both Release and Dispose. The pixel, export and effect methods pass
 * bitmap_ to the flat calls, so they need a successful Create first. Rotate draws the source into
 * a new bitmap and hands that bitmap's native handle to the target only when the draw succeeded.
 */
#include "draw/bitmap.h"

#include <cmath>

#include "draw/brush.h"
#include "draw/graphics.h"
#include "draw/text_convert.h"

namespace varnelo::draw {

namespace flat = native::flat;
using detail::Call;
using detail::Query;

// The image goes first, then the stream it was read from, because GDI+ reads a stream-made
// bitmap's data from its stream for as long as the bitmap lives.
void Bitmap::Release() {
  Image::Release();
  bitmapStream_.Release();
}

void Bitmap::OnImageHandleChanged(NativeHandle handle) { OnBitmapHandleChanged(handle); }

// Keeps the handle as a typed bitmap pointer so that every flat call below can take it directly.
void Bitmap::OnBitmapHandleChanged(NativeHandle handle) {
  bitmap_ = static_cast<native::Bitmap*>(handle);
}

bool Bitmap::Dispose() {
  const bool disposed = Image::Dispose();
  bitmapStream_.Release();
  return disposed;
}

// The ANSI name is widened because the flat calls take only wide names. A useIcm of true picks the
// variant that applies the file's colour profile; absent or false picks the plain one.
bool Bitmap::CreateFromFile(const TextBytes& fileName, std::optional<bool> useIcm) {
  const std::wstring name = WideFromAnsi(fileName);
  return CreateNative(
      useIcm.value_or(false) ? flat::GdipCreateBitmapFromFileICM : flat::GdipCreateBitmapFromFile,
      name.c_str());
}

bool Bitmap::CreateFromFileW(const ByteBuffer& fileName, std::optional<bool> useIcm) {
  const std::wstring name = WideFromBytes(fileName);
  return CreateNative(
      useIcm.value_or(false) ? flat::GdipCreateBitmapFromFileICM : flat::GdipCreateBitmapFromFile,
      name.c_str());
}

// The stream is held in bitmapStream_ rather than in a local, since the bitmap made from it still
// needs it after this call returns.
bool Bitmap::CreateFromBytes(const ByteBuffer& bytes, std::optional<bool> useIcm) {
  return LoadThroughStream(bitmapStream_, bytes,
                           useIcm.value_or(false) ? flat::GdipCreateBitmapFromStreamICM
                                                  : flat::GdipCreateBitmapFromStream);
}

bool Bitmap::CreateFromScan0(int width, int height, int stride, int pixelFormat, void* pixels) {
  return CreateNative(flat::GdipCreateBitmapFromScan0, width, height, stride,
                      static_cast<native::PixelFormat>(pixelFormat), static_cast<BYTE*>(pixels));
}

// A stride of 0 and no pixels ask GDI+ to allocate and own the pixel memory. The default format is
// 32 bits per pixel with alpha.
bool Bitmap::CreateWithSize(int width, int height, std::optional<int> pixelFormat) {
  return CreateFromScan0(width, height, 0, pixelFormat.value_or(kPixelFormat32bppArgb), nullptr);
}

bool Bitmap::CreateFromGraphics(int width, int height, const Graphics& graphics) {
  return CreateNative(flat::GdipCreateBitmapFromGraphics, width, height,
                      NativeOf<native::Graphics>(graphics));
}

bool Bitmap::CreateFromGdiDib(const BITMAPINFO* info, void* bits) {
  return CreateNative(flat::GdipCreateBitmapFromGdiDib, info, bits);
}

bool Bitmap::CreateFromHBITMAP(HBITMAP bitmap, std::optional<HPALETTE> palette) {
  return CreateNative(flat::GdipCreateBitmapFromHBITMAP, bitmap, palette.value_or(nullptr));
}

bool Bitmap::CreateFromHICON(HICON icon) {
  return CreateNative(flat::GdipCreateBitmapFromHICON, icon);
}

bool Bitmap::CreateFromResource(HINSTANCE module, const wchar_t* resourceName) {
  return CreateNative(flat::GdipCreateBitmapFromResource, module, resourceName);
}

// The caller owns the returned HBITMAP. Transparent pixels are blended against background, which
// defaults to 0 (transparent black). Failure gives nullptr.
HBITMAP Bitmap::GetHBITMAP(std::optional<ArgbColor> background) const {
  HBITMAP result = nullptr;
  if (!Call(flat::GdipCreateHBITMAPFromBitmap, bitmap_, &result,
            static_cast<native::ARGB>(background.value_or(0)))) {
    return nullptr;
  }
  return result;
}

HICON Bitmap::GetHICON() const { return Query(flat::GdipCreateHICONFromBitmap, bitmap_); }

bool Bitmap::CloneArea(const RectF& area, int pixelFormat, Bitmap& target) const {
  return CreateInto(target, flat::GdipCloneBitmapArea, area.x, area.y, area.width, area.height,
                    static_cast<native::PixelFormat>(pixelFormat), bitmap_);
}

bool Bitmap::CloneAreaI(const RectI& area, int pixelFormat, Bitmap& target) const {
  return CreateInto(target, flat::GdipCloneBitmapAreaI, area.x, area.y, area.width, area.height,
                    static_cast<native::PixelFormat>(pixelFormat), bitmap_);
}

// A null area locks the whole bitmap. Each successful lock needs an UnlockBits with the same data
// before the bitmap is used in any other way.
bool Bitmap::LockBits(const RectI* area, unsigned lockFlags, int pixelFormat,
                      native::BitmapData* data) {
  native::Rect rect;
  if (area) rect = native::Rect(area->x, area->y, area->width, area->height);
  return Call(flat::GdipBitmapLockBits, bitmap_, area ? &rect : nullptr,
              static_cast<UINT>(lockFlags), static_cast<native::PixelFormat>(pixelFormat), data);
}

bool Bitmap::UnlockBits(native::BitmapData* data) {
  return Call(flat::GdipBitmapUnlockBits, bitmap_, data);
}

ArgbColor Bitmap::GetPixel(int x, int y) const {
  return Query(flat::GdipBitmapGetPixel, bitmap_, x, y);
}

bool Bitmap::SetPixel(int x, int y, ArgbColor color) {
  return Call(flat::GdipBitmapSetPixel, bitmap_, x, y, static_cast<native::ARGB>(color));
}

bool Bitmap::SetResolution(float horizontalDpi, float verticalDpi) {
  return Call(flat::GdipBitmapSetResolution, bitmap_, horizontalDpi, verticalDpi);
}

bool Bitmap::ApplyEffect(EffectObject& effect, const RECT* area) {
  // Aux data left by an earlier apply is freed and cleared first, so this call's output replaces
  // it instead of leaking it.
  if (void* stale = effect.GetAuxData()) {
    Free(stale);
    effect.SetAuxData(nullptr, 0);
  }
  RECT rect{};
  if (area) rect = *area;
  void* auxData = nullptr;
  INT auxSize = 0;
  const bool applied = Call(
      flat::GdipBitmapApplyEffect, bitmap_, static_cast<native::Effect*>(effect.GetNativeHandle()),
      area ? &rect : nullptr, static_cast<BOOL>(effect.UsesAuxData()), &auxData, &auxSize);
  // Stored whether or not the call succeeded, so the effect always holds what this call returned.
  effect.SetAuxData(auxData, auxSize);
  return applied;
}

// Returns the span between the outermost pixel centres of a width by height rectangle turned by
// angle degrees, taking for each axis the larger projection of the two diagonals. For 3 by 3 at 45
// degrees, a = b = 1 and the corners turn to (0, 1.414), (1.414, 0), (-1.414, 0) and (0, -1.414),
// so both sides come to 2.83.
SizeF Bitmap::RotatedSize(float width, float height, int angle) {
  const auto radians = static_cast<float>(angle * 3.1415926535 / 180);
  const auto c = static_cast<float>(std::cos(radians));
  const auto s = static_cast<float>(std::sin(radians));
  // The corners are pixel centres.
  const float a = (width - 1) / 2;
  const float b = (height - 1) / 2;
  const PointF corners[4] = {{-a, b}, {a, b}, {-a, -b}, {a, -b}};
  PointF turned[4];
  for (int i = 0; i < 4; ++i) {
    turned[i] = {c * corners[i].x + s * corners[i].y, -s * corners[i].x + c * corners[i].y};
  }
  const float w1 = std::fabs(turned[3].x - turned[0].x);
  const float w2 = std::fabs(turned[2].x - turned[1].x);
  const float h1 = std::fabs(turned[3].y - turned[0].y);
  const float h2 = std::fabs(turned[2].y - turned[1].y);
  return {w1 > w2 ? w1 : w2, h1 > h2 ? h1 : h2};
}

bool Bitmap::Rotate(float angle, Bitmap& target, std::optional<ArgbColor> background,
                    std::optional<int> interpolationMode, const std::optional<SizeF>& size) const {
  const int width = GetWidth();
  if (LastStatus() != kStatusOk) return false;
  const int height = GetHeight();
  if (LastStatus() != kStatusOk) return false;
  // Only the size uses the angle truncated to whole degrees; the rotation below keeps its
  // fraction.
  const SizeF canvas = size ? *size
                            : RotatedSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<int>(angle));

  Bitmap turned;
  if (!turned.CreateWithSize(static_cast<int>(canvas.width), static_cast<int>(canvas.height)))
    return false;
  // Matching the source's resolution keeps DrawImage at a point from scaling the source by a DPI
  // ratio.
  if (!turned.SetResolution(GetHorizontalResolution(), GetVerticalResolution())) return false;
  int status = kStatusOk;
  {
    Graphics graphics;
    if (!graphics.FromImage(turned)) return false;
    if (background) {
      Brush brush;
      if (!brush.CreateSolid(*background) ||
          !graphics.FillRectangle(brush, 0.0f, 0.0f, canvas.width, canvas.height)) {
        return false;
      }
    }
    if (interpolationMode && !graphics.SetInterpolationMode(*interpolationMode)) return false;
    // The source's centre onto the canvas centre, turned about it: each step
    // prepended to the graphics' identity transform.
    constexpr int kPrepend = 0;
    const bool placed =
        graphics.TranslateTransform(canvas.width / 2, canvas.height / 2, kPrepend) &&
        graphics.RotateTransform(angle, kPrepend) &&
        graphics.TranslateTransform(-canvas.width / 2, -canvas.height / 2, kPrepend) &&
        graphics.TranslateTransform((canvas.width - static_cast<float>(width)) / 2,
                                    (canvas.height - static_cast<float>(height)) / 2, kPrepend);
    if (!placed) return false;
    graphics.DrawImage(*this, 0.0f, 0.0f);
    status = LastStatus();
    graphics.ResetTransform();
  }
  // The result and the last status are the draw's, whatever the clean-up
  // calls leave. A canvas the source never reached is no result: the target
  // keeps what it held.
  SetLastStatus(status);
  if (status != kStatusOk) return false;
  NativeHandle made = turned.GetNativeHandle();
  // Cleared before the hand-off so that destroying the local bitmap leaves the handle alone.
  turned.SetNativeHandle(nullptr);  // the target owns it from here
  target.AdoptNativeHandle(made);
  SetLastStatus(status);
  return true;
}

}  // namespace varnelo::draw
