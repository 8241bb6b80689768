/// @file
/// The display binding: a QR object paints its code inside a window of the
/// process that knows nothing of it. The window is subclassed, and everything
/// its paint needs is stored in the nineteen window properties of
/// display_properties.h. The bitmaps and noise bytes those properties name
/// belong to the binding itself (one DisplayCopies per bound window, kept until
/// the window is unbound or destroyed), so a later Generate or Release of the
/// object never leaves a window drawing with a deleted bitmap or freed bytes.
/// Windows only; message-thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "qr/encode/qr_encoder.h"
#include "win/handles.h"

namespace varnelo::qr {

/// Fill colour that leaves the client area as the window's erase left it.
inline constexpr RgbColor kNoFill = 0xFFFFFFFF;  ///< -1

/// The optional parameters of QrCode::AttachToWindow; the defaults are applied
/// there.
struct DisplayOptions {
  /// Colour of the client area around the code; kNoFill: none. Omitted: 0xFFFFFF.
  std::optional<RgbColor> fillColour = std::nullopt;
  /// Side of the code square in pixels, 0..; 0 = the code image's own width in
  /// modes 2..10. Omitted: 0.
  std::optional<int> displaySize = std::nullopt;
  /// Picture behind the code, any format the platform decodes; none when
  /// omitted, empty or undecodable.
  std::optional<ByteBuffer> background = std::nullopt;
  /// Size the picture is stretched to: both as given (0 = its own dimension)
  /// when the width is given, both the picture's own when it is omitted.
  std::optional<int> backgroundWidth = std::nullopt;
  std::optional<int> backgroundHeight = std::nullopt;  ///< see backgroundWidth
  /// Shift of the code from the centre of the background (omitted: 0).
  std::optional<int> offsetX = std::nullopt;
  std::optional<int> offsetY = std::nullopt;  ///< see offsetX
  /// Light cells around the code on the background (omitted: off).
  std::optional<bool> speckle = std::nullopt;
};

/// What a bound window paints with, owned by the binding.
struct DisplayCopies {
  win::Bitmap code;                 ///< copy of the object's code bitmap (may be empty: no code)
  int codeWidth = 0;                ///< the code image's size from its BMP bytes
  int codeHeight = 0;               ///< see codeWidth
  int mode = 0;                     ///< 0..10
  win::Bitmap logo;                 ///< copy of the object's logo bitmap (may be empty)
  int logoWidth = 0;                ///< the logo's pixel size; 0 without a logo
  int logoHeight = 0;               ///< see logoWidth
  RgbColor lightColour = 0xFFFFFF;  ///< the code's light colour, 0x00BBGGRR
  RgbColor fillColour = 0xFFFFFF;   ///< kNoFill: none
  int displaySize = 0;              ///< DisplayOptions::displaySize as applied, 0..
  /// With a background only: the picture at its stretched size (its pixel size
  /// is in backgroundWidth x backgroundHeight), the offsets, the noise bytes
  /// and the speckle flag.
  win::Bitmap background;
  int backgroundWidth = 0;          ///< the picture's pixel width; 0 without one
  int backgroundHeight = 0;         ///< the picture's pixel height; 0 without one
  int offsetX = 0;                  ///< DisplayOptions::offsetX as applied
  int offsetY = 0;                  ///< DisplayOptions::offsetY as applied
  std::vector<std::uint8_t> noise;  ///< the object's speckle bytes (QrCode::NoiseBytes)
  bool speckle = false;             ///< DisplayOptions::speckle as applied
};

/// Who owns a window's binding: each QR object has its own value (never 0), so
/// an object only ever undoes bindings it still owns.
using BindingOwner = std::uint64_t;
/// A value no owner had before in this process (never 0); thread-safe.
BindingOwner NewBindingOwner() noexcept;
/// The owner of the window's binding; 0 when it is not bound.
BindingOwner OwnerOf(HWND window);

/// Subclasses window and sets the nineteen properties (12..19 only with a
/// background) from copies, which the binding keeps; owner owns the binding
/// from then on. A window bound before, by any owner, has its earlier copies
/// replaced and keeps its procedure chain (the binding's procedure is in it
/// already). False, with the window as it was, when it cannot be subclassed
/// (another process's window) or a property cannot be set.
bool BindWindow(HWND window, DisplayCopies copies, BindingOwner owner);

/// Undoes owner's binding of window: the window paints itself again and the
/// copies are freed. When the binding's procedure is still the window's, the
/// previous one is put back and all nineteen properties go; when something
/// subclassed the window since, the binding's procedure stays in the chain as
/// a pass-through (keeping only the previous-procedure property) until the
/// window is destroyed. False, changing nothing, when owner does not own the
/// binding.
bool UnbindWindow(HWND window, BindingOwner owner);

/// Frees the copies kept for a handle that no longer names a window.
void ForgetWindow(HWND window);

/// The binding's window procedure: WM_PAINT with a code bitmap property paints
/// the code; everything else goes to the previous procedure.
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace varnelo::qr
