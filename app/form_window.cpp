/*
 * Registers a window class and creates a fixed-style top-level window whose messages reach this
 * object's HandleMessage through RouteToOwner. Create runs the created event once the window and
 * its icons exist. HandleMessage runs destroying on WM_DESTROY and hands WM_DPICHANGED to
 * dpiChanged. RunMessageLoop then pumps the thread's messages until WM_QUIT or an error.
 */
#include "app/form_window.h"

#include "app/window_class.h"

namespace varnelo::app {
namespace {

constexpr wchar_t kClassName[] = L"VarneloForm";

}  // namespace

FormWindow::~FormWindow() { Destroy(); }

bool FormWindow::Create(const std::wstring& title, int x, int y, int width, int height, HICON icon,
                        FormWindowEvents events) {
  // A second Create fails without touching the stored events or the existing window.
  if (window_) return false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, kClassName, &FormWindow::WindowProc,
                           reinterpret_cast<LPCWSTR>(IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    return false;
  }
  // The events are stored before CreateWindowExW, because the window procedure can already run
  // during creation and reads events_.
  events_ = std::move(events);
  HWND window = CreateWindowExW(ExtendedStyle(), kClassName, title.c_str(), Style(), x, y, width,
                                height, nullptr, nullptr, instance, this);
  if (!window) return false;
  if (icon) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  // The created event runs only when the window was made, after its icons are set and before
  // Create returns true.
  if (events_.created) events_.created();
  return true;
}

DWORD FormWindow::Style() {
  // A fixed layout: caption, system menu and minimise, no resizing frame.
  return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
}

void FormWindow::Show(int showCommand) const {
  if (!window_) return;
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

void FormWindow::Destroy() {
  // IsWindow keeps a handle that no longer names a window from being destroyed a second time.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteToOwner(window, message, wParam, lParam, &FormWindow::window_,
                      &FormWindow::HandleMessage);
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  if (message == WM_DESTROY) {
    // No return here: WM_DESTROY still goes on to DefWindowProcW after the event.
    if (events_.destroying) events_.destroying();
  }
  if (message == WM_DPICHANGED) {
    // lParam points at the system's suggested outer rectangle. HIWORD(wParam) is the new vertical
    // DPI, which equals the horizontal one for this message.
    const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
    if (events_.dpiChanged) {
      events_.dpiChanged(HIWORD(wParam), suggested);
    } else {
      SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int RunMessageLoop() {
  MSG msg;
  BOOL result;
  while ((result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // GetMessageW returns -1 on error, which gives exit code 1. On WM_QUIT it returns 0, and the
  // code is the quit message's wParam, so PostQuitMessage(0) gives 0.
  return result < 0 ? 1 : static_cast<int>(msg.wParam);
}

}  // namespace varnelo::app
