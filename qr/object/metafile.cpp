// The metafile exports, recorded with GDI into memory metafiles and read back
// as their bits.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "qr/encode/render_gdi.h"
#include "qr/object/metafile.h"
#include "win/handles.h"

namespace varnelo::qr {

namespace {

void Fill(HDC dc, const RECT& area, RgbColor colour) {
  win::Brush brush(CreateSolidBrush(ToColorRef(colour)));
  FillRect(dc, &area, brush.get());
}

// Every module, margins included, with a brush of its own.
void DrawModules(HDC dc, const SymbolView& symbol) {
  for (int row = 1; row <= symbol.height; ++row)
    for (int column = 1; column <= symbol.width; ++column)
      Fill(dc, RECT{column - 1, row - 1, column, row},
           symbol.Dark(row, column) ? symbol.darkColour : symbol.lightColour);
}

}  // namespace

ByteBuffer ExportWmf(const SymbolView& symbol) {
  if (!symbol.Drawable()) return {};
  win::MetaFileDc dc(CreateMetaFileA(nullptr));
  if (!dc) return {};
  Fill(dc.get(), RECT{0, 0, symbol.width, symbol.height}, symbol.lightColour);
  DrawModules(dc.get(), symbol);
  win::MetaFile metafile(CloseMetaFile(dc.release()));
  if (!metafile) return {};
  const UINT size = GetMetaFileBitsEx(metafile.get(), 0, nullptr);
  ByteBuffer bits(size, 0);
  if (size == 0 || GetMetaFileBitsEx(metafile.get(), size, bits.data()) != size) return {};
  return bits;
}

ByteBuffer ExportEmf(const SymbolView& symbol) {
  if (!symbol.Drawable()) return {};
  // A description ends with two zero bytes; std::string adds the second.
  std::string description = "TALVERN\n" + MakeStampId("QR", "EMFC");
  description += '\0';
  // An explicit frame, the W x H drawing at 96 DPI in 0.01 mm: without one
  // the frame follows the screen of the machine that made the file, and the
  // same code lands in documents at another size on each.
  const RECT frame{0, 0, MulDiv(symbol.width, 2540, 96), MulDiv(symbol.height, 2540, 96)};
  win::EnhMetaFileDc dc(CreateEnhMetaFileA(nullptr, nullptr, &frame, description.c_str()));
  if (!dc) return {};
  // Units are the reference device's (the screen's) pixels: where those are
  // not 1/96 inch, scale the drawing so that it fills the frame. Playback
  // converts the frame with the device's pixels per millimetre.
  const double pixelsPerMmX =
      GetDeviceCaps(dc.get(), HORZRES) / std::max(1.0, double(GetDeviceCaps(dc.get(), HORZSIZE)));
  const double pixelsPerMmY =
      GetDeviceCaps(dc.get(), VERTRES) / std::max(1.0, double(GetDeviceCaps(dc.get(), VERTSIZE)));
  const int deviceWidth = static_cast<int>(std::lround(frame.right / 100.0 * pixelsPerMmX));
  const int deviceHeight = static_cast<int>(std::lround(frame.bottom / 100.0 * pixelsPerMmY));
  if (deviceWidth > 0 && deviceHeight > 0 &&
      (deviceWidth != symbol.width || deviceHeight != symbol.height)) {
    SetMapMode(dc.get(), MM_ANISOTROPIC);
    SetWindowExtEx(dc.get(), symbol.width, symbol.height, nullptr);
    SetViewportExtEx(dc.get(), deviceWidth, deviceHeight, nullptr);
  }
  // The background reaches one unit past the modules on the right and below.
  Fill(dc.get(), RECT{0, 0, symbol.width + 1, symbol.height + 1}, symbol.lightColour);
  DrawModules(dc.get(), symbol);
  win::EnhMetaFile metafile(CloseEnhMetaFile(dc.release()));
  if (!metafile) return {};
  const UINT size = GetEnhMetaFileBits(metafile.get(), 0, nullptr);
  ByteBuffer bits(size, 0);
  if (size == 0 || GetEnhMetaFileBits(metafile.get(), size, bits.data()) != size) return {};
  return bits;
}

}  // namespace varnelo::qr
