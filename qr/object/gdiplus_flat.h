/// @file
/// The few calls of the graphics library's flat interface that the QR object
/// uses, with owners for what they return. Windows only.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "win/handles.h"

namespace Gdiplus {
class GpImage;  ///< the flat interface's opaque image
}

namespace varnelo::qr::gdiplus {

/// Closes a GDI+ image: GdipDisposeImage.
struct ImageDisposer {
  void operator()(Gdiplus::GpImage* image) const;  ///< disposes image
};
/// The owner of a GDI+ image.
using Image = win::Owner<Gdiplus::GpImage*, ImageDisposer>;

/// Decodes an image from a stream. The image keeps reading the stream: declare
/// the stream's owner first so the image is disposed before it.
Image LoadBitmapFromStream(IStream* stream);

/// Encodes the image with the encoder of that class identifier, no encoder
/// parameters.
bool SaveImageToStream(Gdiplus::GpImage* image, IStream* stream, const CLSID& encoder);

/// The image's width and height in pixels; {0, 0} for none.
SIZE ImageSize(Gdiplus::GpImage* image);

/// A copy of the image as an 8-bit palette bitmap, the form every GIF encoder
/// takes (some write no image at all from true colour). An image of at most
/// 256 colours keeps them exactly; one of more is mapped to the nearest of a
/// fixed palette of 216 colours and 40 greys. Empty when the image cannot be
/// read.
Image IndexedCopy(Gdiplus::GpImage* image);

/// One start of the graphics library, shut down on destruction. Move-only.
class Session {
 public:
  Session();  ///< GdiplusStartup, version 1, library's own background thread
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&& other) noexcept;  ///< takes other's start; other holds none afterwards
  /// Shuts this start down and takes other's; other holds none afterwards.
  Session& operator=(Session&& other) noexcept;
  ~Session() { Shutdown(); }

  bool started() const {
    return token_ != 0;
  }                 ///< whether the library was started and not shut down
  void Shutdown();  ///< safe to call twice

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace varnelo::qr::gdiplus
