/*
 * Shows image bytes in a child window by drawing them once into an off-screen 32-bit DIB canvas
 * and copying that canvas to the screen on every WM_PAINT. Create and Place size the canvas and
 * set the display DPI, SetPicture stores the bytes, and each of the three then calls Render, which
 * decodes, scales by the DPI ratio, fits and draws with GDI+. PixelAt reads the canvas memory
 * directly, so it reports what the last Render drew. Messages reach HandleMessage through
 * RouteToOwner, which sets window_ at WM_NCCREATE and clears it at WM_NCDESTROY.
 */
#include "app/picture_box.h"

#include "app/window_class.h"

namespace varnelo::app {
namespace {

constexpr wchar_t kClassName[] = L"VarneloPictureBox";
// Bounds each side; at 4096 × 4096 the 32-bit canvas takes 64 MiB.
constexpr int kMaxSide = 4096;

}  // namespace

PictureBox::~PictureBox() {
  // RouteToOwner clears window_ when the window is destroyed, for example together with its
  // parent, so this only destroys a box that still lives while the object is intact.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

bool PictureBox::Create(HWND parent, int x, int y, int width, int height, int dpi) {
  if (window_ || !IsWindow(parent)) return false;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || dpi < 1) return false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Registering twice is harmless because the helper returns true for a known class; no background
  // brush is needed since WM_ERASEBKGND is swallowed and WM_PAINT covers the box.
  if (!RegisterWindowClass(instance, kClassName, &PictureBox::WindowProc,
                           reinterpret_cast<LPCWSTR>(IDC_HAND), nullptr)) {
    return false;
  }
  // Started before the first Render, which decodes and draws with GDI+.
  gdiplus_.Start();
  // The canvas exists before the window, so a paint arriving right after creation already has
  // width_ × height_ pixels to copy.
  if (!MakeCanvas(width, height)) return false;
  // this becomes the creation parameter; RouteToOwner stores the handle in window_ at WM_NCCREATE,
  // so the local handle is only checked, never kept.
  HWND window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                                parent, nullptr, instance, this);
  if (!window) {
    // Drops the canvas so that canvas_ and window_ are both empty again and a later Create can
    // start over.
    canvas_.reset();
    canvasBits_ = nullptr;
    return false;
  }
  dpi_ = dpi;
  // The result is ignored: with no decodable picture the box simply shows the window colour.
  Render();
  return true;
}

bool PictureBox::Place(int x, int y, int width, int height, int dpi) {
  if (!window_ || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || dpi < 1)
    return false;
  // A change of DPI alone reuses the canvas; if a new one cannot be made, the box is neither moved
  // nor given the new DPI.
  if (width != width_ || height != height_) {
    if (!MakeCanvas(width, height)) return false;
  }
  dpi_ = dpi;
  // FALSE skips the immediate repaint; the InvalidateRect after Render asks for one that shows the
  // new canvas.
  MoveWindow(window_, x, y, width, height, FALSE);
  Render();
  InvalidateRect(window_, nullptr, FALSE);
  return true;
}

// A 32-bit top-down DIB section of the box's size; the old canvas stays when
// the new one cannot be made.
bool PictureBox::MakeCanvas(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // With row 0 at the top, PixelAt can index the bits as y * width_ + x.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // 32 bits per pixel gives one uint32 per pixel and rows with no padding.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win::Bitmap canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!canvas || !bits) return false;
  canvas_ = std::move(canvas);
  // Points into the bitmap held by canvas_ and stays valid only as long as canvas_ holds that
  // bitmap.
  canvasBits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

bool PictureBox::SetPicture(std::span<const std::uint8_t> bytes, int pictureDpi) {
  // The bytes are copied, so the caller's buffer need not outlive the call.
  picture_.assign(bytes.begin(), bytes.end());
  // A DPI of 0 or below is read as 96.
  pictureDpi_ = pictureDpi < 1 ? kDefaultDpi : pictureDpi;
  const bool shown = Render();
  // Before Create, canvas_ is empty and Render returns false, but the bytes are kept and are drawn
  // by Create.
  if (window_) InvalidateRect(window_, nullptr, FALSE);
  return shown;
}

// Draws the current picture into the canvas; returns whether it decoded.
bool PictureBox::Render() {
  // Cleared first, so that every early return leaves PictureArea empty.
  area_ = {};
  if (!canvas_) return false;
  win::MemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return false;
  win::Selection selected(dc.get(), canvas_.get());
  RECT all{0, 0, width_, height_};
  // The background is filled before decoding, so a failed decode leaves an empty box rather than
  // the previous picture.
  FillRect(dc.get(), &all, GetSysColorBrush(COLOR_WINDOW));

  DecodedImage image = DecodeImage(picture_);
  if (!image) return false;
  const SIZE own = ImageSize(image.get());
  SIZE size = own;
  // A 100 × 100 picture made for 96 DPI on a 144-DPI box becomes MulDiv(100, 144, 96) = 150 pixels
  // a side.
  if (pictureDpi_ != dpi_) {
    size.cx = MulDiv(size.cx, dpi_, pictureDpi_);
    size.cy = MulDiv(size.cy, dpi_, pictureDpi_);
  }
  const PictureRect area = FitPicture(size.cx, size.cy, width_, height_);
  if (area.width == 0) return false;

  gp::Graphics* rawGraphics = nullptr;
  if (gp::flat::GdipCreateFromHDC(dc.get(), &rawGraphics) != gp::Ok) return false;
  GpGraphicsOwner graphics(rawGraphics);
  const bool sameSize = area.width == own.cx && area.height == own.cy;
  // A code at its own size must keep every module edge: copy pixels as they
  // are. A scaled picture gets the smooth filter.
  gp::flat::GdipSetInterpolationMode(graphics.get(), sameSize
                                                         ? gp::InterpolationModeNearestNeighbor
                                                         : gp::InterpolationModeHighQualityBicubic);
  // Half puts pixel centres at half-pixel offsets, so an unscaled draw lands each source pixel
  // exactly on one destination pixel.
  gp::flat::GdipSetPixelOffsetMode(graphics.get(), gp::PixelOffsetModeHalf);
  const bool drawn = gp::flat::GdipDrawImageRectI(graphics.get(), image.get(), area.x, area.y,
                                                  area.width, area.height) == gp::Ok;
  graphics.reset();
  // GDI may batch drawing; flushing makes sure the DIB memory holds the result before PixelAt
  // reads it.
  GdiFlush();
  if (drawn) area_ = area;
  return drawn;
}

std::uint32_t PictureBox::PixelAt(int x, int y) const {
  // Coordinates outside the canvas give 0, which is also the value of a black pixel.
  if (!canvasBits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  GdiFlush();
  // For example, DIB 0x00112233 comes out as 0x00332211.
  const std::uint32_t bgrx = canvasBits_[static_cast<std::size_t>(y) * width_ + x];
  // DIB pixels are 0x00RRGGBB; colours here are 0x00BBGGRR.
  return ((bgrx & 0xFF) << 16) | (bgrx & 0xFF00) | ((bgrx >> 16) & 0xFF);
}

LRESULT CALLBACK PictureBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteToOwner(window, message, wParam, lParam, &PictureBox::window_,
                      &PictureBox::HandleMessage);
}

LRESULT PictureBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      win::PaintDc paint(window);
      win::MemoryDc source(CreateCompatibleDC(paint.get()));
      if (source && canvas_) {
        win::Selection selected(source.get(), canvas_.get());
        BitBlt(paint.get(), 0, 0, width_, height_, source.get(), 0, 0, SRCCOPY);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (onLeftButtonDown_) onLeftButtonDown_();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace varnelo::app
