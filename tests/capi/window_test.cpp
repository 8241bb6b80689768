// The window binding through varnelo_qr.dll, as a C host calls it: a code
// bound to a window of the process paints there until detached, and every
// bad argument gets its error code with the window and *out left alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "varnelo/qr.h"

namespace {

// A top-level window of this thread, destroyed at the end of the test.
class TestWindow {
 public:
  TestWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "VarneloCapiWindowTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("VarneloCapiWindowTest", "capi window test", WS_POPUP, 0, 0, 200, 200,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~TestWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The window procedure as the host sees it: the binding subclasses the window
// while a code is attached and gives the procedure back on detach.
WNDPROC Procedure(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

TEST(CApiWindow, AttachSubclassesAndDetachGivesTheWindowBack) {
  TestWindow window;
  ASSERT_NE(window.get(), nullptr);
  const WNDPROC own = Procedure(window.get());
  varnelo_qr_window_code* code = nullptr;
  ASSERT_EQ(varnelo_qr_window_attach(window.get(), "HELLO WINDOW", nullptr, nullptr, &code),
            VARNELO_QR_OK);
  ASSERT_NE(code, nullptr);
  EXPECT_NE(Procedure(window.get()), own);
  varnelo_qr_window_detach(code);
  EXPECT_EQ(Procedure(window.get()), own);
  varnelo_qr_window_detach(nullptr);

  // Options of every kind that are in range are taken.
  varnelo_qr_options options;
  varnelo_qr_options_init(&options);
  options.mask = VARNELO_QR_MASK_AUTO;
  options.level = VARNELO_QR_LEVEL_H;
  varnelo_qr_display_options display;
  varnelo_qr_display_options_init(&display);
  display.mode = VARNELO_QR_DISPLAY_CENTRE;
  display.display_size = 150;
  display.margin = 0;
  display.fill_colour = VARNELO_QR_NO_FILL;
  display.dark_colour = 0x800000;
  ASSERT_EQ(varnelo_qr_window_attach(window.get(), "centred", &options, &display, &code),
            VARNELO_QR_OK);
  varnelo_qr_window_detach(code);
  EXPECT_EQ(Procedure(window.get()), own);
}

TEST(CApiWindow, BadArgumentsGetTheirCodesAndChangeNothing) {
  TestWindow window;
  const WNDPROC own = Procedure(window.get());
  auto* const untouched = reinterpret_cast<varnelo_qr_window_code*>(&window);
  varnelo_qr_window_code* code = untouched;

  EXPECT_EQ(varnelo_qr_window_attach(nullptr, "x", nullptr, nullptr, &code),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_window_attach(window.get(), nullptr, nullptr, nullptr, &code),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(varnelo_qr_window_attach(window.get(), "x", nullptr, nullptr, nullptr),
            VARNELO_QR_ERROR_NULL_ARGUMENT);
  // A handle that names no window, and a window of another process.
  EXPECT_EQ(
      varnelo_qr_window_attach(reinterpret_cast<void*>(0x7654321), "x", nullptr, nullptr, &code),
      VARNELO_QR_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(varnelo_qr_window_attach(GetDesktopWindow(), "x", nullptr, nullptr, &code),
            VARNELO_QR_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(varnelo_qr_window_attach(window.get(), std::string(3000, 'x').c_str(), nullptr, nullptr,
                                     &code),
            VARNELO_QR_ERROR_DATA_TOO_LONG);

  struct Case {
    const char* what;
    void (*spoil)(varnelo_qr_display_options&);
    int code;
  };
  const Case cases[] = {
      {"mode -1", [](varnelo_qr_display_options& d) { d.mode = -1; }, VARNELO_QR_ERROR_BAD_OPTION},
      {"mode 11", [](varnelo_qr_display_options& d) { d.mode = 11; }, VARNELO_QR_ERROR_BAD_OPTION},
      {"size -1", [](varnelo_qr_display_options& d) { d.display_size = -1; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"margin 101", [](varnelo_qr_display_options& d) { d.margin = 101; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"dark colour", [](varnelo_qr_display_options& d) { d.dark_colour = 0x1000000; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"fill colour", [](varnelo_qr_display_options& d) { d.fill_colour = 0xFF000000; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"background width", [](varnelo_qr_display_options& d) { d.background_width = -5; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"struct size", [](varnelo_qr_display_options& d) { d.struct_size = 8; },
       VARNELO_QR_ERROR_BAD_OPTION},
      {"background without bytes", [](varnelo_qr_display_options& d) { d.background_length = 10; },
       VARNELO_QR_ERROR_NULL_ARGUMENT},
  };
  for (const Case& c : cases) {
    varnelo_qr_display_options display;
    varnelo_qr_display_options_init(&display);
    c.spoil(display);
    EXPECT_EQ(varnelo_qr_window_attach(window.get(), "x", nullptr, &display, &code), c.code)
        << c.what;
  }
  varnelo_qr_options options;
  varnelo_qr_options_init(&options);
  options.level = 9;
  EXPECT_EQ(varnelo_qr_window_attach(window.get(), "x", &options, nullptr, &code),
            VARNELO_QR_ERROR_BAD_OPTION);
  EXPECT_EQ(code, untouched);
  EXPECT_EQ(Procedure(window.get()), own);
}

// A later attach takes the window over; detaching the earlier binding then
// leaves the window with the later code.
TEST(CApiWindow, ASecondAttachTakesTheWindowOver) {
  TestWindow window;
  const WNDPROC own = Procedure(window.get());
  varnelo_qr_window_code* first = nullptr;
  varnelo_qr_window_code* second = nullptr;
  ASSERT_EQ(varnelo_qr_window_attach(window.get(), "first", nullptr, nullptr, &first),
            VARNELO_QR_OK);
  ASSERT_EQ(varnelo_qr_window_attach(window.get(), "second", nullptr, nullptr, &second),
            VARNELO_QR_OK);
  varnelo_qr_window_detach(first);
  EXPECT_NE(Procedure(window.get()), own);
  varnelo_qr_window_detach(second);
  EXPECT_EQ(Procedure(window.get()), own);
}

}  // namespace
