/*
 * Wraps the graphics library's flat calls for decoding images from streams, encoding them back,
 * reading their size and making 8-bit palette copies, with each returned image owned by an Image
 * that disposes it. IndexedCopy locks the source as 32-bit ARGB through LockedBits and collects
 * its distinct colours. It keeps them as the palette when there are at most 256; otherwise it
 * falls back to FixedPalette and maps each colour through NearestIndex. It then writes the indices
 * into a new 8bpp bitmap. Session holds the startup token, and these calls only work while a start
 * is active.
 */
#include "qr/object/gdiplus_flat.h"

// The library's headers use min and max unqualified; NOMINMAX removes the
// macros, so give them the standard ones.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <climits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varnelo::qr::gdiplus {

void ImageDisposer::operator()(Gdiplus::GpImage* image) const {
  Gdiplus::DllExports::GdipDisposeImage(image);
}

Image LoadBitmapFromStream(IStream* stream) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (!stream || Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap) != Gdiplus::Ok) {
    return {};
  }
  return Image(bitmap);
}

bool SaveImageToStream(Gdiplus::GpImage* image, IStream* stream, const CLSID& encoder) {
  return image && stream &&
         Gdiplus::DllExports::GdipSaveImageToStream(image, stream, &encoder, nullptr) ==
             Gdiplus::Ok;
}

SIZE ImageSize(Gdiplus::GpImage* image) {
  UINT width = 0, height = 0;
  // Any failed query or a side above INT_MAX gives {0, 0}, so the casts to LONG below and the
  // later GpRect casts to INT cannot overflow.
  if (!image || Gdiplus::DllExports::GdipGetImageWidth(image, &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(image, &height) != Gdiplus::Ok || width > INT_MAX ||
      height > INT_MAX) {
    return SIZE{0, 0};
  }
  return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
}

namespace {

// A locked rectangle of a bitmap, unlocked on every path.
class LockedBits {
 public:
  // locked_ stays false when locking fails, and the destructor then does not unlock, so callers
  // must check locked() before touching Row.
  LockedBits(Gdiplus::GpBitmap* bitmap, const Gdiplus::GpRect& area, UINT mode,
             Gdiplus::PixelFormat format)
      : bitmap_(bitmap) {
    locked_ =
        Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &area, mode, format, &data_) == Gdiplus::Ok;
  }
  LockedBits(const LockedBits&) = delete;
  LockedBits& operator=(const LockedBits&) = delete;
  ~LockedBits() {
    if (locked_) Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap_, &data_);
  }
  bool locked() const { return locked_; }
  std::uint8_t* Row(int y) const {
    // y is widened before multiplying by Stride so that tall images do not overflow int; a
    // negative Stride walks upward from Scan0.
    return static_cast<std::uint8_t*>(data_.Scan0) + static_cast<std::ptrdiff_t>(y) * data_.Stride;
  }

 private:
  Gdiplus::GpBitmap* bitmap_;
  Gdiplus::BitmapData data_{};
  bool locked_ = false;
};

// The fixed palette for images of many colours: a 6 × 6 × 6 colour cube and
// 40 greys between its levels, all opaque.
std::vector<Gdiplus::ARGB> FixedPalette() {
  std::vector<Gdiplus::ARGB> palette;
  // The levels r * 51 run 0, 51, ..., 255, which gives 216 colours; with the 40 greys the palette
  // has exactly 256 entries, so every index fits a uint8_t.
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        palette.push_back(0xFF000000u | static_cast<Gdiplus::ARGB>(r * 51) << 16 |
                          static_cast<Gdiplus::ARGB>(g * 51) << 8 |
                          static_cast<Gdiplus::ARGB>(b * 51));
      }
    }
  }
  for (int i = 0; i < 40; ++i) {
    // The greys run from i = 0 to 6 (255 / 41) and from i = 39 to 248 (40 * 255 / 41), so none
    // repeats black or white.
    const auto v = static_cast<Gdiplus::ARGB>((i + 1) * 255 / 41);
    palette.push_back(0xFF000000u | v << 16 | v << 8 | v);
  }
  return palette;
}

// Chooses by squared RGB distance with alpha ignored. Because the comparison is strict, ties keep
// the lower index: for example, 0xFF1A0000 is 26² from both red level 0 and level 51, and gets
// index 0.
std::uint8_t NearestIndex(const std::vector<Gdiplus::ARGB>& palette, Gdiplus::ARGB colour) {
  std::size_t best = 0;
  long bestDistance = LONG_MAX;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = static_cast<long>((colour >> shift) & 0xFF) -
                     static_cast<long>((palette[i] >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

Image IndexedCopy(Gdiplus::GpImage* image) {
  namespace DllExports = Gdiplus::DllExports;
  const SIZE size = ImageSize(image);
  if (size.cx <= 0 || size.cy <= 0) return {};
  auto* source = static_cast<Gdiplus::GpBitmap*>(image);
  const Gdiplus::GpRect area{0, 0, static_cast<INT>(size.cx), static_cast<INT>(size.cy)};
  // The lock converts to 32bppARGB whatever the source format, so each row can be read as size.cx
  // ARGB values.
  LockedBits pixels(source, area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB);
  if (!pixels.locked()) return {};

  // The image's own colours when they fit a palette.
  std::vector<Gdiplus::ARGB> palette;
  std::unordered_map<Gdiplus::ARGB, std::uint8_t> indexOf;
  // The 257th entry pushed on overflow ends both loops, so the scan stops as soon as the colours
  // cannot fit.
  for (int y = 0; y < size.cy && palette.size() <= 256; ++y) {
    const auto* row = reinterpret_cast<const Gdiplus::ARGB*>(pixels.Row(y));
    for (int x = 0; x < size.cx; ++x) {
      if (indexOf.count(row[x])) continue;
      if (palette.size() == 256) {
        palette.push_back(0);  // one too many: marks the overflow
        break;
      }
      indexOf.emplace(row[x], static_cast<std::uint8_t>(palette.size()));
      palette.push_back(row[x]);
    }
  }
  const bool exact = palette.size() <= 256;
  if (!exact) palette = FixedPalette();

  Gdiplus::GpBitmap* rawIndexed = nullptr;
  if (DllExports::GdipCreateBitmapFromScan0(area.Width, area.Height, 0, PixelFormat8bppIndexed,
                                            nullptr, &rawIndexed) != Gdiplus::Ok) {
    return {};
  }
  Image indexed(rawIndexed);
  // ColorPalette declares a single entry; the extra room for 256 ARGB values lets Count reach 256
  // without writing past the block.
  std::vector<std::uint8_t> paletteBlock(sizeof(Gdiplus::ColorPalette) +
                                         256 * sizeof(Gdiplus::ARGB));
  auto* colours = reinterpret_cast<Gdiplus::ColorPalette*>(paletteBlock.data());
  colours->Flags = 0;
  colours->Count = static_cast<UINT>(palette.size());
  std::copy(palette.begin(), palette.end(), colours->Entries);
  if (DllExports::GdipSetImagePalette(indexed.get(), colours) != Gdiplus::Ok) return {};
  {
    LockedBits target(rawIndexed, area, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed);
    if (!target.locked()) return {};
    // Caches each distinct colour's index, so the 256-entry scan runs once per colour instead of
    // once per pixel.
    std::unordered_map<Gdiplus::ARGB, std::uint8_t> nearest;
    for (int y = 0; y < size.cy; ++y) {
      const auto* from = reinterpret_cast<const Gdiplus::ARGB*>(pixels.Row(y));
      std::uint8_t* to = target.Row(y);
      for (int x = 0; x < size.cx; ++x) {
        if (exact) {
          // When exact, indexOf already holds every colour of the image, so operator[] only finds
          // and never inserts.
          to[x] = indexOf[from[x]];
          continue;
        }
        auto found = nearest.find(from[x]);
        if (found == nearest.end())
          found = nearest.emplace(from[x], NearestIndex(palette, from[x])).first;
        to[x] = found->second;
      }
    }
  }
  return indexed;
}

Session::Session() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  ULONG_PTR token = 0;
  // token_ stays 0 when startup fails, which started() reports.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

Session::Session(Session&& other) noexcept : token_(std::exchange(other.token_, 0)) {}

Session& Session::operator=(Session&& other) noexcept {
  if (this != &other) {
    // Ends this session's own start before taking the other one, so no token is lost.
    Shutdown();
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

void Session::Shutdown() {
  // The token is zeroed before shutdown, so a second call or the destructor after a move does
  // nothing.
  if (token_ != 0) Gdiplus::GdiplusShutdown(std::exchange(token_, 0));
}

}  // namespace varnelo::qr::gdiplus
