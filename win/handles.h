/// @file
/// Owners for Windows handles: each closes its handle the way it was obtained,
/// on every path. Move-only; get() lends the raw handle, release() gives it up.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace varnelo::win {

/// The owner of one handle: Closer{}(handle) closes it when the owner is
/// destroyed or reset; a null handle is never closed. Move-only.
template <typename Handle, typename Closer>
class Owner {
 public:
  Owner() = default;  ///< owns nothing
  /// Takes ownership of handle (null: owns nothing).
  explicit Owner(Handle handle) : handle_(handle) {}
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  /// Takes other's handle; other owns nothing afterwards.
  Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  /// Closes the handle held and takes other's; other owns nothing afterwards.
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  ~Owner() { reset(); }

  /// The handle, still owned here: valid while this owner holds it.
  Handle get() const { return handle_; }
  /// Whether a handle is held.
  explicit operator bool() const { return handle_ != Handle{}; }
  /// Gives the handle up without closing it; the caller owns it from then on.
  Handle release() { return std::exchange(handle_, Handle{}); }
  /// Closes the handle held (if any) and takes handle (null: owns nothing).
  void reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Closer{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

/// @name Closers, one per way a handle is given back
/// @{

/// A GDI object (bitmap, brush, font, pen, region): DeleteObject.
struct GdiObjectCloser {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }  ///< closes object
};
/// A DC from CreateCompatibleDC or CreateDC: DeleteDC.
struct DcCloser {
  void operator()(HDC dc) const { DeleteDC(dc); }  ///< closes dc
};
/// Global memory from GlobalAlloc: GlobalFree.
struct GlobalCloser {
  void operator()(HGLOBAL memory) const { GlobalFree(memory); }  ///< frees memory
};
/// A kernel object handle: CloseHandle.
struct KernelHandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }  ///< closes handle
};
/// A window this code created: DestroyWindow.
struct WindowCloser {
  void operator()(HWND window) const { DestroyWindow(window); }  ///< destroys window
};
/// A Windows metafile: DeleteMetaFile.
struct MetaFileCloser {
  void operator()(HMETAFILE metafile) const { DeleteMetaFile(metafile); }  ///< deletes metafile
};
/// An enhanced metafile: DeleteEnhMetaFile.
struct EnhMetaFileCloser {
  /// Deletes metafile.
  void operator()(HENHMETAFILE metafile) const { DeleteEnhMetaFile(metafile); }
};
/// A recording DC abandoned before its metafile was taken: closed, and the
/// metafile it gives back deleted.
struct MetaFileDcCloser {
  void operator()(HDC dc) const { DeleteMetaFile(CloseMetaFile(dc)); }  ///< closes dc
};
/// The enhanced-metafile form of MetaFileDcCloser.
struct EnhMetaFileDcCloser {
  void operator()(HDC dc) const { DeleteEnhMetaFile(CloseEnhMetaFile(dc)); }  ///< closes dc
};
/// A COM interface pointer: Release().
struct ComCloser {
  void operator()(IUnknown* object) const { object->Release(); }  ///< releases object
};
/// @}

using Bitmap = Owner<HBITMAP, GdiObjectCloser>;     ///< a bitmap: DeleteObject
using Brush = Owner<HBRUSH, GdiObjectCloser>;       ///< a brush: DeleteObject
using Font = Owner<HFONT, GdiObjectCloser>;         ///< a font: DeleteObject
using MemoryDc = Owner<HDC, DcCloser>;              ///< from CreateCompatibleDC
using GlobalMemory = Owner<HGLOBAL, GlobalCloser>;  ///< from GlobalAlloc
/// A kernel handle closed with CloseHandle. CreateFile reports failure as
/// INVALID_HANDLE_VALUE: test for it before handing the result to an owner.
using KernelHandle = Owner<HANDLE, KernelHandleCloser>;
using Window = Owner<HWND, WindowCloser>;                    ///< a window this code created
using MetaFile = Owner<HMETAFILE, MetaFileCloser>;           ///< a Windows metafile
using EnhMetaFile = Owner<HENHMETAFILE, EnhMetaFileCloser>;  ///< an enhanced metafile
/// From CreateMetaFileA / CreateEnhMetaFileA; release() it into CloseMetaFile
/// or CloseEnhMetaFile to take the metafile.
using MetaFileDc = Owner<HDC, MetaFileDcCloser>;
using EnhMetaFileDc = Owner<HDC, EnhMetaFileDcCloser>;  ///< see MetaFileDc

/// A COM interface pointer released with Release().
template <typename Interface>
using ComPtr = Owner<Interface*, ComCloser>;

/// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  /// GetDC(window); get() is null when that fails.
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }  ///< the DC, valid for this object's life; null on failure

 private:
  HWND window_;
  HDC dc_;
};

/// BeginPaint/EndPaint for one WM_PAINT.
class PaintDc {
 public:
  /// BeginPaint(window); get() is null when that fails.
  explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() { EndPaint(window_, &paint_); }
  HDC get() const { return dc_; }  ///< the paint DC, valid for this object's life
  const PAINTSTRUCT& paint() const { return paint_; }  ///< what BeginPaint filled in

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

/// Selects an object into a DC and selects the previous one back. Declare the
/// owner of the object before the selection, so the old object is back in the
/// DC before the new one is deleted.
class Selection {
 public:
  /// Selects object into dc (nothing for a null dc); the object stays the caller's.
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc ? SelectObject(dc, object) : nullptr) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

/// A lock on movable global memory.
class GlobalLockGuard {
 public:
  /// GlobalLock(memory) (nothing for null); data() is null when it fails.
  explicit GlobalLockGuard(HGLOBAL memory)
      : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  ~GlobalLockGuard() {
    if (data_) GlobalUnlock(memory_);
  }
  void* data() const { return data_; }  ///< the locked bytes, valid while this object lives

 private:
  HGLOBAL memory_;
  void* data_;
};

/// CoInitialize for the current thread, CoUninitialize when it succeeded.
class ComInit {
 public:
  ComInit() : result_(CoInitialize(nullptr)) {}
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

/// The clipboard, open for the length of a scope. Clipboard history, remote
/// desktop sessions and password managers open the clipboard for a moment
/// after every change, so a busy clipboard is tried again every few
/// milliseconds until `patienceMs` has passed; open() then says whether it
/// was had.
class ClipboardSession {
 public:
  static constexpr DWORD kDefaultPatienceMs = 500;  ///< how long a busy clipboard is waited for

  /// Opens the clipboard for owner (may be null), trying for patienceMs milliseconds.
  explicit ClipboardSession(HWND owner, DWORD patienceMs = kDefaultPatienceMs)
      : open_(OpenWithin(owner, patienceMs)) {}
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  ~ClipboardSession() {
    if (open_) CloseClipboard();
  }
  bool open() const { return open_; }  ///< whether the clipboard is open for this scope

 private:
  static bool OpenWithin(HWND owner, DWORD patienceMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
      if (OpenClipboard(owner)) return true;
      if (GetTickCount64() - start >= patienceMs) return false;
      Sleep(10);
    }
  }

  bool open_;
};

}  // namespace varnelo::win
