// The window at the display's scale. Run at 96 DPI with the other
// application tests, and again by the app_dpi_* entries in prefixes at 120,
// 144, 168 and 192 DPI (VARNELO_EXPECT_DPI names the scale the prefix was
// made for, so a prefix that silently stayed at 96 fails).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/gbk_text.h"
#include "tests/app/test_support.h"
#include "tests/support/win_bitmaps.h"

namespace varnelo::app {
namespace {

using testing::PumpMessages;

// The tool is per-monitor aware through its manifest; the test program says
// the same in code before it makes any window.
class DpiAwareness : public ::testing::Environment {
 public:
  void SetUp() override {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
};
const auto* const kAwareness = ::testing::AddGlobalTestEnvironment(new DpiAwareness);

RECT ChildRect(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT Scaled(const App& app, int x, int y, int width, int height) {
  return RECT{app.Scaled(x), app.Scaled(y), app.Scaled(x) + app.Scaled(width),
              app.Scaled(y) + app.Scaled(height)};
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The widest item text in pixels at the list's item font of that height.
int WidestItemText(App& app, HWND list, int fontHeight) {
  HFONT font = CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                           FF_MODERN | DEFAULT_PITCH, L"微软雅黑");
  HDC dc = GetDC(list);
  const HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  for (int item = 0; item < app.SourceList().GetCount(); ++item) {
    const std::wstring text = app.SourceList().GetItemTextW(item);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    widest = std::max(widest, static_cast<int>(extent.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  DeleteObject(font);
  return widest;
}

// Checks the layout of the app's window at its current scale: every control
// where the layout puts it, inside the client area, texts not clipped, and
// the code drawn at whole device pixels.
void ExpectLayoutHolds(App& app) {
  HWND main = app.MainWindow();
  RECT client{};
  GetClientRect(main, &client);
  const SIZE wanted = app.LayoutClientSize();
  EXPECT_GE(client.right, wanted.cx);
  EXPECT_GE(client.bottom, wanted.cy);

  HWND list = app.SourceList().GetWindowHandle();
  const RECT listRect = ChildRect(main, list);
  const RECT pictureRect = ChildRect(main, app.Picture().Handle());
  const RECT labelRect = ChildRect(main, app.HintLabel().Handle());
  EXPECT_EQ(Show(listRect),
            Show(Scaled(app, App::kListX, App::kListY, App::kListWidth, App::kListHeight)));
  EXPECT_EQ(Show(pictureRect), Show(Scaled(app, App::kPictureX, App::kPictureY, App::kPictureSize,
                                           App::kPictureSize)));
  EXPECT_EQ(Show(labelRect),
            Show(Scaled(app, App::kLabelX, App::kLabelY, App::kLabelWidth, App::kLabelHeight)));
  for (const RECT& r : {listRect, pictureRect, labelRect})
    EXPECT_TRUE(Inside(r, client)) << Show(r);

  // The hint: both lines inside the label at the label's font.
  {
    HDC dc = GetDC(main);
    const HGDIOBJ old = SelectObject(dc, app.HintLabel().Font());
    RECT needed{0, 0, labelRect.right - labelRect.left, 0};
    const std::wstring& text = app.HintLabel().Text();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(main, dc);
    EXPECT_LE(needed.bottom, labelRect.bottom - labelRect.top)
        << "the second line of the hint is cut";
    EXPECT_GE(needed.bottom, 2 * metrics.tmHeight - 2) << "the hint takes two lines";
    EXPECT_GE(metrics.tmHeight - metrics.tmInternalLeading, app.Scaled(App::kLabelFontHeight) - 1)
        << "the hint's font follows the scale";
  }

  // The items: at every scale the texts fit beside the scroll bar as well as
  // at 100 %, where the 140-pixel list of the design holds all but the
  // longest name whole.
  {
    RECT listClient{};
    GetClientRect(list, &listClient);
    const int widest = WidestItemText(app, list, app.Scaled(App::kListFontHeight));
    const int widest96 = WidestItemText(app, list, App::kListFontHeight);
    const int client96 = App::kListWidth - GetSystemMetricsForDpi(SM_CXVSCROLL, App::kBaseDpi);
    const int cut96 = std::max(0, 6 + widest96 - client96);
    const int cut = std::max(0, app.Scaled(6) + widest - static_cast<int>(listClient.right));
    EXPECT_LE(cut, app.Scaled(cut96) + 2)
        << "item texts are cut more than at 100 %: the widest needs " << widest << " of "
        << listClient.right;
    EXPECT_EQ(app.SourceList().SetItemHeight(), app.Scaled(App::kItemHeight));
  }
}

// The picture box shows a code of only black and white at its device size.
void ExpectCrispCode(App& app) {
  const int size = app.Scaled(App::kPictureSize);
  EXPECT_EQ(app.Picture().PictureArea(), (PictureRect{0, 0, size, size}));
  int grey = 0, dark = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t c = app.Picture().PixelAt(x, y);
      grey += c != 0 && c != 0xFFFFFF;
      dark += c == 0;
    }
  }
  EXPECT_EQ(grey, 0) << "the code is blurred by a stretch";
  EXPECT_GT(dark, size * size / 5);
}

int ExpectedDpi() {
  const char* given = std::getenv("VARNELO_EXPECT_DPI");
  return given ? std::atoi(given) : 0;
}

// The share image on the clipboard, as pixels.
varnelo::testing::BitmapPixels ClipboardShare() {
  varnelo::testing::BitmapPixels pixels;
  if (!OpenClipboard(nullptr)) return pixels;
  if (HANDLE data = GetClipboardData(CF_BITMAP))
    pixels = varnelo::testing::ReadBitmap(static_cast<HBITMAP>(data));
  CloseClipboard();
  return pixels;
}

TEST(AppDpi, TheWholeLayoutFitsAtTheDisplaysScale) {
  App app;
  ASSERT_TRUE(app.CreateMainWindow());
  ShowWindow(app.MainWindow(), SW_SHOWNOACTIVATE);
  PumpMessages();
  const int system = static_cast<int>(GetDpiForSystem());
  if (ExpectedDpi() != 0)
    ASSERT_EQ(system, ExpectedDpi()) << "the prefix is not at the scale it was made for";
  EXPECT_EQ(app.Dpi(), system);
  if (system == App::kBaseDpi) {
    RECT outer{};
    GetWindowRect(app.MainWindow(), &outer);
    EXPECT_EQ(outer.right - outer.left, App::kWindowWidth)
        << "at 100 % the window keeps its designed size";
    EXPECT_EQ(outer.bottom - outer.top, App::kWindowHeight);
  }
  ExpectLayoutHolds(app);
  app.ShowEntry(22);
  ExpectCrispCode(app);
}

TEST(AppDpi, MovingToADisplayOfAnotherScaleLaysEverythingOutAgain) {
  App app;
  ASSERT_TRUE(app.CreateMainWindow());
  app.ShowEntry(22);
  app.OnPictureLeftButtonDown();
  const varnelo::testing::BitmapPixels share = ClipboardShare();
  ASSERT_EQ(share.width, 288);
  ASSERT_EQ(share.height, 312);
  // Wine keeps drawing frames and scroll bars at the system's scale when a
  // window changes scale, so only scales from the system's up are checked
  // here (where that leaves more room, never less); the real frames at each
  // scale are checked by the app_dpi_* runs.
  const int system = static_cast<int>(GetDpiForSystem());
  std::vector<int> scales;
  for (int dpi : {144, 192, 120, 168}) {
    if (dpi > system) scales.push_back(dpi);
  }
  scales.push_back(system);
  for (int dpi : scales) {
    RECT outer{};
    GetWindowRect(app.MainWindow(), &outer);
    // What the system sends when the window lands on another monitor.
    const RECT suggested{outer.left + 10, outer.top + 10,
                         outer.left + 10 + MulDiv(App::kWindowWidth, dpi, 96),
                         outer.top + 10 + MulDiv(App::kWindowHeight, dpi, 96)};
    SendMessageW(app.MainWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    PumpMessages();
    SCOPED_TRACE(dpi);
    EXPECT_EQ(app.Dpi(), dpi);
    RECT moved{};
    GetWindowRect(app.MainWindow(), &moved);
    EXPECT_EQ(moved.left, suggested.left);
    EXPECT_EQ(moved.top, suggested.top);
    ExpectLayoutHolds(app);
    ExpectCrispCode(app);
    // The share image is the same at every scale.
    app.OnPictureLeftButtonDown();
    EXPECT_TRUE(ClipboardShare().pixels == share.pixels);
  }
}

}  // namespace
}  // namespace varnelo::app
