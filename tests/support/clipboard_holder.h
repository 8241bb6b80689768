// Another program holding the clipboard for a moment, as clipboard history,
// remote desktop and password managers do after every change: a thread of
// its own opens the clipboard, keeps it open for a while and closes it.
// Windows only.
#pragma once

#include <windows.h>

#include <chrono>
#include <thread>

namespace varnelo::testing {

class ClipboardHolder {
 public:
  // Returns once the clipboard is open on the holder's thread (or could not
  // be opened: held() is then false).
  explicit ClipboardHolder(std::chrono::milliseconds hold) {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, hold, opened] {
      // Opened for a window of the holder's own, as a program does.
      HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
      held_ = window && OpenClipboard(window) != FALSE;
      SetEvent(opened);
      if (held_) {
        std::this_thread::sleep_for(hold);
        CloseClipboard();
      }
      if (window) DestroyWindow(window);
    });
    WaitForSingleObject(opened, INFINITE);
    CloseHandle(opened);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;
  ~ClipboardHolder() { thread_.join(); }

  bool held() const { return held_; }

 private:
  bool held_ = false;
  std::thread thread_;
};

}  // namespace varnelo::testing
