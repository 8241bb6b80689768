// ListBoxControl with real windows and real messages: subclassing and its
// undoing, click selection, hot tracking and the update regions it leaves,
// keyboard independence, the painted look read back from the window, and the
// GDI objects painting leaves behind.
#include "ui/listbox/list_box_control.h"

#include <windows.h>
#include <windowsx.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using varnelo::ui::ListBoxControl;

namespace {

// Items are 22 pixels high, so with the list scrolled to the top item n covers rows 22n to 22n +
// 21; the pixel checks below depend on this.
constexpr int kItemHeight = 22;
constexpr int kListWidth = 140;
// 300 pixels hold 13 full rows, so the 8 items of CreateAsApplication end at y 176 and leave an
// empty band below them.
constexpr int kListHeight = 300;
constexpr DWORD kHasStrings = LBS_HASSTRINGS;  // the application's extra style
// "【必得沾副卡】" in GBK.
const std::string kPinned = "\xA1\xBE\xB1\xD8\xB5\xC3\xD5\xB4\xB8\xB1\xBF\xA8\xA1\xBF";

// Pixels as 0x00RRGGBB.
constexpr std::uint32_t kRedPixel = 0xFF0000;
// Colours are compared exactly; anti-aliased glyph edges match neither constant and are counted as
// other by CountBand.
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

// Dispatches whatever is queued and returns as soon as the queue is empty, without blocking.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps messages until done() holds or about five seconds passed.
template <typename Done>
bool PumpUntil(Done done) {
  // Up to 250 waits of at most 20 ms give the five seconds; the wait returns early when input
  // arrives, so the loop ends soon after done() turns true.
  for (int i = 0; i < 250 && !done(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Pump();
  }
  // Checked again so the answer reflects the state after the last pump.
  return done();
}

// SetUp resets it, since it is a global shared by every test.
int ParentDrawItemsSeen = 0;  // WM_DRAWITEM that reached the parent's own procedure

// Counts owner-draw requests that get past any subclass to the parent's own procedure, then hands
// everything to the default procedure.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) ++ParentDrawItemsSeen;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The function-local static registers the class once per process; later calls just return the
// name.
const char* ParentClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "VarneloListTestParent";
    RegisterClassA(&wc);
    return "VarneloListTestParent";
  }();
  return name;
}

// One top-level window for the whole run; each test puts its own parent
// window into it (making and destroying top-level windows is slow under Wine).
// Topmost and away from the corner where other programs' windows open, so
// real mouse input lands on it.
constexpr POINT kFramePosition{760, 540};

// Created on the first call and shared by every test; MakeParent and the Unicode test put their
// windows inside it.
HWND Frame() {
  static HWND frame = CreateWindowExA(
      WS_EX_TOPMOST, ParentClass(), "list test", WS_POPUP | WS_VISIBLE, kFramePosition.x,
      kFramePosition.y, 340, 420, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return frame;
}

// At 320 x 400, the child fills most of the 340 x 420 frame and leaves room for the list and a
// second one beside it.
HWND MakeParent() {
  return CreateWindowExA(0, ParentClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 320, 400, Frame(),
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

RECT ItemRect(HWND list, int item) {
  RECT rect{};
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

// A client point inside item (dx, dy from its top-left corner).
LPARAM PointIn(HWND list, int item, int dx = 20, int dy = 7) {
  const RECT rect = ItemRect(list, item);
  // With the default offsets, item 3 of a list at the top gives the point (20, 73), well inside
  // its 22-pixel row.
  return MAKELPARAM(rect.left + dx, rect.top + dy);
}

// A point in the empty area below the items.
LPARAM BlankPoint() { return MAKELPARAM(20, kListHeight - 10); }

// These go straight to the list through SendMessage, so they run synchronously and the test can
// check the result on the next line; no real cursor or mouse capture is involved.
void Press(HWND list, LPARAM point) { SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, point); }
void Release(HWND list, LPARAM point) { SendMessageA(list, WM_LBUTTONUP, 0, point); }
void Move(HWND list, LPARAM point) { SendMessageA(list, WM_MOUSEMOVE, 0, point); }

// Paints what is pending and then marks the whole list valid.
void PaintAndValidate(HWND list) {
  // Painting the pending region first and then validating the rest leaves an empty update region,
  // so a later UpdateRegionIsItems sees only what the next step invalidates.
  UpdateWindow(list);
  ValidateRect(list, nullptr);
}

// Owns one HRGN, which is deleted in the destructor; copying is deleted so that no handle is
// deleted twice.
class Region {
 public:
  // Starts as an empty region, so Add can OR rectangles into it.
  Region() : region_(CreateRectRgn(0, 0, 0, 0)) {}
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  ~Region() { DeleteObject(region_); }
  HRGN get() const { return region_; }
  void Add(const RECT& rect) {
    HRGN part = CreateRectRgnIndirect(&rect);
    // OR-ing into itself grows the union; the temporary is deleted right away, so the GDI count is
    // unchanged.
    CombineRgn(region_, region_, part, RGN_OR);
    DeleteObject(part);
  }
  bool Equals(const Region& other) const { return EqualRgn(region_, other.region_) != FALSE; }

 private:
  HRGN region_;
};

// The list's update region equals the union of the given items' rectangles.
::testing::AssertionResult UpdateRegionIsItems(HWND list, std::vector<int> items) {
  Region actual;
  // The list's pending update region is copied into actual; FALSE asks the call not to erase the
  // background.
  GetUpdateRgn(list, actual.get(), FALSE);
  Region expected;
  // No items gives an empty expected region, so the check then means that nothing is waiting to be
  // painted.
  for (int item : items) expected.Add(ItemRect(list, item));
  if (actual.Equals(expected)) return ::testing::AssertionSuccess();
  // On a mismatch, only the bounding box of the actual region is reported.
  RECT box{};
  GetRgnBox(actual.get(), &box);
  return ::testing::AssertionFailure() << "update region box is (" << box.left << "," << box.top
                                       << ")-(" << box.right << "," << box.bottom << ")";
}

// The client area of a window as 0x00RRGGBB pixels, read from its DC.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Row-major with no bounds check: x must be below width and y below height.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Copies what the window's DC currently shows into a 32-bit DIB section and returns the pixels, so
// the window must be painted before the capture for the values to mean anything.
Capture CaptureClient(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Capture capture;
  capture.width = client.right;
  capture.height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = capture.width;
  // A negative height makes the DIB top-down, so pixel row 0 is the top of the client area.
  info.bmiHeader.biHeight = -capture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, capture.width, capture.height, windowDc, 0, 0, SRCCOPY);
  // Makes sure the blit has finished before the DIB memory is read through bits.
  GdiFlush();
  const auto* data = static_cast<const std::uint32_t*>(bits);
  capture.pixels.assign(data, data + static_cast<std::size_t>(capture.width) * capture.height);
  // A 32-bit BI_RGB pixel is stored as B G R X, so read as a little-endian word it is 0xXXRRGGBB;
  // dropping the unused top byte leaves 0x00RRGGBB, as the constants expect.
  for (auto& pixel : capture.pixels) pixel &= 0xFFFFFF;
  // The old bitmap goes back into the memory DC first, because a bitmap still selected into a DC
  // cannot be deleted.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(hwnd, windowDc);
  return capture;
}

// Counts of the pixels of one item row band, columns [x0, x1).
struct BandCounts {
  int red = 0;
  int white = 0;
  int other = 0;
};

// Counts rows [top, bottom) and columns [x0, x1) by exact colour; e.g. the 6-column margin of one
// 22-pixel item is 132 pixels.
BandCounts CountBand(const Capture& capture, int top, int bottom, int x0, int x1) {
  BandCounts counts;
  for (int y = top; y < bottom; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t pixel = capture.At(x, y);
      if (pixel == kRedPixel) {
        ++counts.red;
      } else if (pixel == kWhitePixel) {
        ++counts.white;
      } else {
        ++counts.other;
      }
    }
  }
  return counts;
}

// The process's GDI objects. Wine answers GetGuiResources with 0; there the
// objects are counted in the GDI handle table the PEB points to (24-byte
// entries, a non-zero type byte at offset 14 for a live object).
DWORD GdiObjects() {
  // A non-zero answer is used as it is; 0 means the platform does not answer, and the handle table
  // is read instead.
  if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return count;
  // The PEB address comes from NtQueryInformationProcess; if that fails, 0 means not counted.
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic),
                                nullptr) != 0) {
    return 0;
  }
  const auto* peb = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
  // On x86-64, offset 0xF8 of the PEB holds the table pointer, as in win_resources.h.
  const auto* table = *reinterpret_cast<const unsigned char* const*>(peb + 0xF8);
  if (!table) return 0;
  DWORD live = 0;
  for (std::size_t entry = 0; entry < 0x10000; ++entry) {
    if (table[entry * 24 + 14] != 0) ++live;
  }
  return live;
}

// One call of the selection handler: the list it reported and the index.
struct HandlerCall {
  HWND list;
  int index;
};

class ListBoxControlTest : public ::testing::Test {
 protected:
  // Every test gets a fresh parent inside the shared frame, and the global counter is reset.
  void SetUp() override {
    ParentDrawItemsSeen = 0;
    parent = MakeParent();
    ASSERT_NE(parent, nullptr);
    // The control subclasses in UTF-16 (the list box keeps UTF-16 text), so
    // procedures are compared as the W functions see them.
    parentProc = GetWindowLongPtrW(parent, GWLP_WNDPROC);
  }
  // The IsWindow check is needed because some tests destroy the parent themselves, which also
  // destroys the list; Pump then handles what the destruction queued before the next test.
  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
    Pump();
  }

  // Sets the control up the way the application does: 140 x 300 at the
  // parent's origin, LBS_HASSTRINGS, 22-pixel items, item 0 selected before
  // the first paint.
  void CreateAsApplication(ListBoxControl& control, int items = 8) {
    // An ASSERT failing in this void helper ends only the helper, not the test that called it.
    ASSERT_TRUE(control.Create(parent, 0, 0, kListWidth, kListHeight, std::nullopt, kHasStrings));
    control.SetItemHeight(kItemHeight);
    control.AddItem(kPinned);
    for (int i = 1; i < items; ++i) control.AddItem("Source " + std::to_string(i));
    // The handler records into the fixture's calls, which outlive any control made in the test.
    control.SetSelectionHandler([this](HWND list, int index) { calls.push_back({list, index}); });
    // The selection is set before the first paint, so item 0 is drawn selected from the start.
    control.SetSelected(0);
    list = control.GetWindowHandle();
    ASSERT_NE(list, nullptr);
  }

  HWND parent = nullptr;
  HWND list = nullptr;
  // The parent's procedure before any subclassing, read through the W function; Release is
  // expected to restore exactly this value.
  LONG_PTR parentProc = 0;
  std::vector<HandlerCall> calls;
};

// --- creation, subclassing and its undoing ---------------------------------

TEST_F(ListBoxControlTest, CreateSubclassesListAndParentThroughProperties) {
  ListBoxControl control;
  CreateAsApplication(control);

  EXPECT_EQ(GetParent(list), parent);
  EXPECT_EQ(control.GetCount(), 8);
  // The procedure a list box window starts with.
  const HWND plain = CreateWindowExW(0, L"ListBox", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(plain, nullptr);
  // The class procedure of a plain list box, which the control must have stored in the list's
  // _Proc.
  const LONG_PTR classProc = GetWindowLongPtrW(plain, GWLP_WNDPROC);
  DestroyWindow(plain);
  // Both windows run the one static procedure; the properties checked below are what the control
  // keeps on each window.
  const auto shared = reinterpret_cast<LONG_PTR>(&ListBoxControl::SharedWindowProc);
  EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), shared);
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), shared);
  // The parent's _Proc holds its own procedure from before Create, and the list's _Proc holds the
  // list box class procedure.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(parent, "_Proc")), parentProc);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(list, "_Proc")), classProc);
  EXPECT_EQ(GetPropA(list, "_This"), static_cast<HANDLE>(control.Self()));
  EXPECT_EQ(GetPropA(parent, "_This"), static_cast<HANDLE>(control.Self()));
  EXPECT_NE(GetPropA(list, "_Method"), nullptr);
  EXPECT_NE(GetPropA(parent, "_Method"), nullptr);
  // The _Method values differ between list and parent, so each window carries its own entry.
  EXPECT_NE(GetPropA(list, "_Method"), GetPropA(parent, "_Method"));

  // Painting goes through the control: the parent's own procedure never
  // sees a WM_DRAWITEM of this list.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(ParentDrawItemsSeen, 0);

  // A second Create keeps the first list box.
  EXPECT_TRUE(control.Create(parent, 10, 10, 50, 50));
  EXPECT_EQ(control.GetWindowHandle(), list);
  // No sibling follows the list in the z-order, so the second Create made no new window.
  EXPECT_EQ(GetWindow(list, GW_HWNDNEXT), nullptr);
}

TEST(ListBoxControlCreate, RefusesAParentThatIsNotAWindow) {
  HWND gone = MakeParent();
  DestroyWindow(gone);
  // Three kinds of bad parent: null, a destroyed window's stale handle, and a made-up handle
  // value.
  const HWND cases[] = {nullptr, gone, reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7FF0))};
  for (HWND parent : cases) {
    ListBoxControl control;
    // Streaming the handle makes the failing case visible in the message.
    EXPECT_FALSE(control.Create(parent, 0, 0, 100, 100)) << parent;
    EXPECT_EQ(control.GetWindowHandle(), nullptr);
  }
}

TEST_F(ListBoxControlTest, BorderKindAndExtraStyleChooseTheStyles) {
  struct Case {
    std::optional<int> border;
    std::optional<DWORD> extra;
    bool clientEdge;
    bool thinBorder;
    bool hasStrings;
  };
  // No border gives neither edge, 1 gives the client edge, 2 gives WS_BORDER, and 7 gives neither;
  // LBS_HASSTRINGS is added only when the extra style passes it.
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, false, false},
      {1, std::nullopt, true, false, false},
      {2, kHasStrings, false, true, true},
      {7, kHasStrings, false, false, true},
  };
  for (const Case& c : cases) {
    HWND host = MakeParent();
    ListBoxControl control;
    ASSERT_TRUE(control.Create(host, 0, 0, 100, 100, c.border, c.extra));
    HWND made = control.GetWindowHandle();
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(made, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(made, GWL_EXSTYLE));
    // WS_VSCROLL is left to the list box, which drops it while all items fit.
    const DWORD base =
        WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    // All base bits must be present; other bits may be set as well.
    EXPECT_EQ(style & base, base);
    EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, c.clientEdge) << c.border.value_or(0);
    EXPECT_EQ((style & WS_BORDER) != 0, c.thinBorder) << c.border.value_or(0);
    EXPECT_EQ((style & LBS_HASSTRINGS) != 0, c.hasStrings);
    // Release runs while both windows still exist, so it can give their procedures back before the
    // host goes.
    control.Release();
    DestroyWindow(host);
  }
}

TEST_F(ListBoxControlTest, ReleaseRestoresBothWindowsAndNoMessageReachesTheObject) {
  ListBoxControl control;
  CreateAsApplication(control);
  // The property is read before Release removes it, so the list's procedure can be compared
  // afterwards.
  const LONG_PTR listProc = reinterpret_cast<LONG_PTR>(GetPropA(list, "_Proc"));
  // The list is validated first, so the only paint later comes from the RedrawWindow below.
  PaintAndValidate(list);

  control.Release();

  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), parentProc);
  EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), listProc);
  for (HWND hwnd : {list, parent}) {
    for (const char* name : {"_Proc", "_This", "_Method"}) {
      EXPECT_EQ(GetPropA(hwnd, name), nullptr) << name;
    }
  }
  // The list box is still there; clicks and moves no longer reach the object.
  ASSERT_TRUE(IsWindow(list));
  Press(list, PointIn(list, 3));
  Release(list, PointIn(list, 3));
  Move(list, PointIn(list, 4));
  EXPECT_TRUE(calls.empty());
  // The selection stays 0 and the hot item stays -1 (none), because the press, release and move
  // went only to the list box.
  EXPECT_EQ(control.GetSelectedItem(), 0);
  EXPECT_EQ(control.GetHotItem(), -1);
  // Painting now reaches the parent's own procedure.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(ParentDrawItemsSeen, 0);
  // Releasing twice is harmless.
  control.Release();
}

LRESULT CALLBACK WideParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The same subclassing must work on a parent whose class was registered with RegisterClassW.
TEST_F(ListBoxControlTest, UnicodeParentIsSubclassedAndGivenBack) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WideParentProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VarneloListTestWideParent";
  // A second registration of the same name in one process fails, but the class from the first
  // registration stays usable.
  RegisterClassW(&wc);
  HWND wide = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 400,
                              Frame(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(wide, nullptr);
  ASSERT_TRUE(IsWindowUnicode(wide));

  ListBoxControl control;
  ASSERT_TRUE(control.Create(wide, 0, 0, kListWidth, kListHeight, std::nullopt, kHasStrings));
  control.SetItemHeight(kItemHeight);
  control.AddItem(kPinned);
  control.AddItem("Source 1");
  control.SetSelectionHandler([this](HWND hwnd, int index) { calls.push_back({hwnd, index}); });
  HWND made = control.GetWindowHandle();
  UpdateWindow(made);
  const Capture shot = CaptureClient(made);
  // Pixel (2, 24) lies in item 1's left margin, which is white for an unselected item.
  EXPECT_EQ(shot.At(2, kItemHeight + 2), kWhitePixel);
  // In the band of rows 22 to 43, from x 6, more than 10 red pixels mean the control drew item 1's
  // text.
  EXPECT_GT(CountBand(shot, kItemHeight, 2 * kItemHeight, 6, shot.width).red, 10)
      << "the item is painted by the control";
  Press(made, PointIn(made, 1));
  Release(made, PointIn(made, 1));
  EXPECT_EQ(calls.size(), 1u);

  control.Release();
  EXPECT_EQ(GetWindowLongPtrW(wide, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&WideParentProc));
  // After the procedure is given back, the window must still report itself as Unicode.
  EXPECT_TRUE(IsWindowUnicode(wide));
  DestroyWindow(wide);
}

TEST_F(ListBoxControlTest, DestroyedControlLeavesWorkingWindows) {
  {
    // The control's destructor runs at the end of this block, while both windows live on.
    ListBoxControl control;
    CreateAsApplication(control);
  }
  ASSERT_TRUE(IsWindow(list));
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), parentProc);
  EXPECT_EQ(GetPropA(list, "_This"), nullptr);
  Press(list, PointIn(list, 2));
  Release(list, PointIn(list, 2));
  // RDW_ALLCHILDREN repaints the list as well, so painting runs through the restored procedures
  // with no object behind them.
  RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  EXPECT_TRUE(calls.empty());
}

TEST_F(ListBoxControlTest, WindowsDestroyedBeforeTheControl) {
  ListBoxControl control;
  CreateAsApplication(control);
  // Destroying the parent destroys its child list too; the control must notice and report no
  // window.
  DestroyWindow(parent);
  EXPECT_EQ(control.GetWindowHandle(), nullptr);
  // Release still runs after both windows are gone.
  control.Release();

  // The object can make a new list box on another parent.
  parent = MakeParent();
  parentProc = GetWindowLongPtrW(parent, GWLP_WNDPROC);
  ListBoxControl again;
  CreateAsApplication(again);
  Press(list, PointIn(list, 2));
  Release(list, PointIn(list, 2));
  ASSERT_EQ(calls.size(), 1u);
  // Item 2 reaching the handler shows that the second object holds the registration on the new
  // windows.
  EXPECT_EQ(calls[0].index, 2);
}

TEST_F(ListBoxControlTest, RecreatingAfterTheListBoxWasDestroyedGivesBackTheOldParent) {
  ListBoxControl control;
  CreateAsApplication(control);
  // Only the list is destroyed; the next Create, on another parent, is expected to give the first
  // parent its procedure back.
  DestroyWindow(list);
  HWND other = MakeParent();
  const LONG_PTR otherProc = GetWindowLongPtrW(other, GWLP_WNDPROC);
  ASSERT_TRUE(control.Create(other, 0, 0, kListWidth, kListHeight, std::nullopt, kHasStrings));
  EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), parentProc);
  EXPECT_EQ(GetPropA(parent, "_This"), nullptr);
  control.Release();
  EXPECT_EQ(GetWindowLongPtrW(other, GWLP_WNDPROC), otherProc);
  DestroyWindow(other);
}

TEST_F(ListBoxControlTest, SecondControlOnTheSameParentKeepsTheChainFinite) {
  // Both release orders are tried, since either control may be released first.
  for (bool firstReleasedFirst : {true, false}) {
    SCOPED_TRACE(firstReleasedFirst ? "first released first" : "second released first");
    ListBoxControl first;
    ListBoxControl second;
    ASSERT_TRUE(first.Create(parent, 0, 0, 140, 100, std::nullopt, kHasStrings));
    ASSERT_TRUE(second.Create(parent, 150, 0, 140, 100, std::nullopt, kHasStrings));
    // The parent's _This names the later control, yet _Proc still holds the parent's own
    // procedure, not the first control's.
    EXPECT_EQ(GetPropA(parent, "_This"), static_cast<HANDLE>(second.Self()));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(parent, "_Proc")), parentProc);
    // Messages to the parent end in its own procedure instead of looping.
    EXPECT_NE(SendMessageA(parent, WM_CTLCOLORLISTBOX, 0, 0), 0);
    // An item in the second list gives the redraw below something of that list to paint.
    second.AddItem("x");
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    if (firstReleasedFirst) {
      first.Release();
      EXPECT_EQ(GetPropA(parent, "_This"), static_cast<HANDLE>(second.Self()));
      second.Release();
    } else {
      second.Release();
      first.Release();
    }
    // Whichever order was used, the parent ends with its own procedure and no _Proc property.
    EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), parentProc);
    EXPECT_EQ(GetPropA(parent, "_Proc"), nullptr);
    // Release leaves the list boxes in place, so they are destroyed here before the next round
    // makes new ones on the same parent.
    DestroyWindow(first.GetWindowHandle());
    DestroyWindow(second.GetWindowHandle());
  }
}

TEST_F(ListBoxControlTest, ReleaseUnderALaterSubclassKeepsThatSubclassWorking) {
  // These are statics because the captureless lambda, converted to a plain function pointer, can
  // reach only statics.
  static WNDPROC below = nullptr;
  static int seen = 0;
  // Reset, because a repeated run in one process would keep the old count.
  seen = 0;
  ListBoxControl control;
  CreateAsApplication(control);
  // The brush the control answers with while it is registered, for comparison after Release.
  const LRESULT ownBrush = SendMessageA(parent, WM_CTLCOLORLISTBOX, 0, 0);
  // Installs a subclass above the control's and saves the control's procedure as below, so the
  // lambda can chain to it.
  below = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(parent, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(
                            +[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                              // Counts a private message, so the test can see the lambda still
                              // runs after Release.
                              if (message == WM_USER + 7) ++seen;
                              return CallWindowProcA(below, hwnd, message, wParam, lParam);
                            })));
  control.Release();
  // The later subclass stays on top and its messages still reach the
  // parent's own procedure; the control no longer answers.
  EXPECT_EQ(GetPropA(parent, "_This"), nullptr);
  SendMessageA(parent, WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_NE(SendMessageA(parent, WM_CTLCOLORLISTBOX, 0, 0), ownBrush);
  // Puts back the procedure that was below the test's subclass before the window is destroyed.
  SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(below));
}

// --- selection by press and release ------------------------------------------

TEST_F(ListBoxControlTest, PressAndReleaseOnOneItemSelectsItOnceAfterInvalidatingBoth) {
  ListBoxControl control;
  CreateAsApplication(control);
  // The list is validated first, so the handler's region check sees only what the click
  // invalidated.
  PaintAndValidate(list);
  bool regionChecked = false;
  // Runs during the release: the selection is already 3, and items 0 and 3 are invalidated but not
  // yet painted.
  control.SetSelectionHandler([&](HWND hwnd, int index) {
    calls.push_back({hwnd, index});
    EXPECT_EQ(control.GetSelectedItem(), 3);
    EXPECT_TRUE(UpdateRegionIsItems(list, {0, 3}));
    regionChecked = true;
  });

  Press(list, PointIn(list, 3));
  // The release point (100, 86) lies in item 3's rows 66 to 87, away from the press point but on
  // the same item.
  Release(list, PointIn(list, 3, 100, 20));

  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].list, list);
  EXPECT_EQ(calls[0].index, 3);
  EXPECT_TRUE(regionChecked);
  EXPECT_EQ(control.GetSelectedItem(), 3);
}

TEST_F(ListBoxControlTest, OnlyAPressAndReleaseOnTheSameUnselectedItemSelects) {
  struct Case {
    const char* name;
    std::optional<int> press;    // item pressed; nullopt = no press
    std::optional<int> release;  // item released on; nullopt = empty area
    int selected;
    std::size_t handlerCalls;
  };
  // Only the first case selects; pressing and releasing on item 0, which is already selected,
  // calls nothing.
  const Case cases[] = {
      {"same item", 3, 3, 3, 1},
      {"press on 3, release on 5", 3, 5, 0, 0},
      {"the selected item again", 0, 0, 0, 0},
      {"release without a press", std::nullopt, 4, 0, 0},
      {"release below the last item", 3, std::nullopt, 0, 0},
      {"press below the last item", std::nullopt, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    ListBoxControl control;
    CreateAsApplication(control);
    // The press goes on the named item, on the blank area when neither press nor release names an
    // item, and nowhere otherwise.
    if (c.press) {
      Press(list, PointIn(list, *c.press));
    } else if (!c.release) {
      Press(list, BlankPoint());
    }
    // Validating between press and release leaves only the release's effect in the update region.
    PaintAndValidate(list);
    Release(list, c.release ? PointIn(list, *c.release) : BlankPoint());
    EXPECT_EQ(control.GetSelectedItem(), c.selected);
    EXPECT_EQ(calls.size(), c.handlerCalls);
    // When nothing is selected, the release must leave nothing to repaint.
    if (c.handlerCalls == 0) {
      EXPECT_TRUE(UpdateRegionIsItems(list, {}));
    }
    // The list is released and destroyed, so the next case's list box is the only one under the
    // parent.
    control.Release();
    DestroyWindow(list);
  }
}

TEST_F(ListBoxControlTest, ARejectedPressIsNotReusedByALaterRelease) {
  ListBoxControl control;
  CreateAsApplication(control);
  // A release before any press selects nothing, on item 0 neither.
  control.SetSelected(2);
  Release(list, PointIn(list, 0));
  EXPECT_EQ(control.GetSelectedItem(), 2);
  control.SetSelected(0);

  Press(list, PointIn(list, 3));
  // Press on 3 and release on 5: a rejected pair, which must not leave item 3 armed.
  Release(list, PointIn(list, 5));
  // A release on 3 without a new press belongs to no press on 3.
  Release(list, PointIn(list, 3));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(control.GetSelectedItem(), 0);
  // A full click still works afterwards.
  Press(list, PointIn(list, 5));
  Release(list, PointIn(list, 5));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 5);
}

TEST_F(ListBoxControlTest, HandlerIsOptionalAndMayReplaceItself) {
  ListBoxControl control;
  CreateAsApplication(control);
  // With no handler, a click still moves the selection.
  control.SetSelectionHandler();  // omitted: no handler
  Press(list, PointIn(list, 2));
  Release(list, PointIn(list, 2));
  EXPECT_EQ(control.GetSelectedItem(), 2);

  int replacedCalls = 0;
  // The first handler replaces itself during its own call; later clicks must go to the
  // replacement.
  control.SetSelectionHandler([&](HWND, int index) {
    calls.push_back({nullptr, index});
    // Drops the running handler: the call must finish safely.
    control.SetSelectionHandler([&](HWND, int) { ++replacedCalls; });
  });
  Press(list, PointIn(list, 4));
  Release(list, PointIn(list, 4));
  Press(list, PointIn(list, 5));
  Release(list, PointIn(list, 5));
  // Item 4 reached the first handler and item 5 its replacement, each exactly once.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 4);
  EXPECT_EQ(replacedCalls, 1);

  using Plain = void (*)(HWND, int);
  control.SetSelectionHandler(Plain{nullptr});  // an empty function pointer is no handler
  Press(list, PointIn(list, 6));
  Release(list, PointIn(list, 6));
  EXPECT_EQ(control.GetSelectedItem(), 6);
}

TEST_F(ListBoxControlTest, RealMouseClickSelectsAndLeavingClearsTheHotItem) {
  ListBoxControl control;
  CreateAsApplication(control);
  // The frame must be in the foreground for the synthetic input to reach it.
  SetForegroundWindow(Frame());
  Pump();
  const RECT item = ItemRect(list, 2);
  POINT target{item.left + 30, item.top + kItemHeight / 2};
  ClientToScreen(list, &target);
  SetCursorPos(target.x, target.y);

  INPUT inputs[3]{};
  // Absolute mouse coordinates run 0 to 65535 across the primary screen, so pixel x maps to x *
  // 65535 / (width - 1); e.g. x 960 on a 1920-wide screen gives 32784.
  const int screenW = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int screenH = GetSystemMetrics(SM_CYSCREEN) - 1;
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dx = target.x * 65535 / screenW;
  inputs[0].mi.dy = target.y * 65535 / screenH;
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].type = INPUT_MOUSE;
  // Button events without MOUSEEVENTF_MOVE act at the position the first event moved to.
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[2].type = INPUT_MOUSE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(3, inputs, sizeof(INPUT)), 3u);
  // Real input is queued and is handled only while messages are pumped.
  ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); })) << "no selection from real input";
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 2);
  // The pointer still rests on item 2, so that item stays hot after the click.
  EXPECT_EQ(control.GetHotItem(), 2);

  // Moving the pointer off the list ends the hot item through WM_MOUSELEAVE.
  INPUT away{};
  away.type = INPUT_MOUSE;
  // 100 pixels up and left of the frame's corner at (760, 540), so the pointer is outside the
  // frame and off the list.
  away.mi.dx = (kFramePosition.x - 100) * 65535 / screenW;
  away.mi.dy = (kFramePosition.y - 100) * 65535 / screenH;
  away.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ASSERT_EQ(SendInput(1, &away, sizeof(INPUT)), 1u);
  // WM_MOUSELEAVE reaches a window only after it asked for it with TrackMouseEvent, so this also
  // shows the list tracks leaving.
  EXPECT_TRUE(PumpUntil([&] { return control.GetHotItem() == -1; }));
}

// --- hot tracking --------------------------------------------------------------

TEST_F(ListBoxControlTest, HotTrackingInvalidatesOnlyTheOldAndNewHotItem) {
  ListBoxControl control;
  CreateAsApplication(control);
  // The real pointer stands on item 2 too, so the leave tracking agrees.
  POINT inside{20, 2 * kItemHeight + 7};
  ClientToScreen(list, &inside);
  SetCursorPos(inside.x, inside.y);
  // Handles the messages caused by the real cursor move before the simulated one.
  Pump();
  Move(list, PointIn(list, 2));
  EXPECT_EQ(control.GetHotItem(), 2);
  PaintAndValidate(list);

  Move(list, PointIn(list, 4));
  EXPECT_EQ(control.GetHotItem(), 4);
  // Both the old hot item 2 and the new hot item 4 are invalidated, and nothing else.
  EXPECT_TRUE(UpdateRegionIsItems(list, {2, 4}));
  PaintAndValidate(list);

  // Within the same item nothing changes.
  Move(list, PointIn(list, 4, 60, 15));
  EXPECT_TRUE(UpdateRegionIsItems(list, {}));

  SendMessageA(list, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(control.GetHotItem(), -1);
  // Leaving invalidates only the item that was hot.
  EXPECT_TRUE(UpdateRegionIsItems(list, {4}));
  PaintAndValidate(list);

  // Below the last item there is no hot item.
  Move(list, PointIn(list, 6));
  PaintAndValidate(list);
  Move(list, BlankPoint());
  EXPECT_EQ(control.GetHotItem(), -1);
  // Moving from item 6 to the blank area invalidates item 6 alone, as there is no new hot item.
  EXPECT_TRUE(UpdateRegionIsItems(list, {6}));
}

// --- keyboard ------------------------------------------------------------------

TEST_F(ListBoxControlTest, KeyboardMovesOnlyTheListBoxOwnSelection) {
  ListBoxControl control;
  CreateAsApplication(control);
  // Parent and list are painted before the first capture, so both captures compare finished
  // images.
  UpdateWindow(parent);
  UpdateWindow(list);
  const Capture before = CaptureClient(list);
  // Focus makes the list box treat the sent keys as it would typed ones.
  SetFocus(list);

  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_END, VK_UP, VK_HOME, VK_DOWN}) {
    SendMessageA(list, WM_KEYDOWN, key, 0);
    SendMessageA(list, WM_KEYUP, key, 0);
  }
  SendMessageA(list, WM_CHAR, 'S', 0);
  Pump();
  UpdateWindow(list);

  EXPECT_NE(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "the keys reached the list box";
  // The list box's own selection may move, but the control's selection stays 0 and its handler is
  // never called.
  EXPECT_EQ(control.GetSelectedItem(), 0);
  EXPECT_TRUE(calls.empty());
  const Capture after = CaptureClient(list);
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_EQ(after.pixels, before.pixels) << "the look changed";
}

// --- the painted look -----------------------------------------------------------

TEST_F(ListBoxControlTest, SelectedItemIsARedBarWithWhiteTextFromX6) {
  ListBoxControl control;
  CreateAsApplication(control);  // SetSelected(0) without redraw, before any paint
  ShowWindow(parent, SW_SHOW);
  UpdateWindow(parent);
  UpdateWindow(list);
  const Capture shot = CaptureClient(list);
  // The check allows the client area up to 4 pixels narrower than 140.
  ASSERT_GE(shot.width, kListWidth - 4);

  // Item 0: every pixel of the bar left of x 6 and of its last row is red;
  // white text pixels appear right of x 6 and nowhere else than red or white
  // edges of the glyphs.
  const BandCounts margin = CountBand(shot, 0, kItemHeight, 0, 6);
  // 6 columns * 22 rows = 132: every pixel of item 0's margin is red.
  EXPECT_EQ(margin.red, 6 * kItemHeight);
  const BandCounts bar = CountBand(shot, 0, kItemHeight, 6, shot.width);
  EXPECT_GT(bar.white, 20) << "white text";
  EXPECT_GT(bar.red, bar.white) << "red bar";
  // Item 0's top and bottom rows are entirely red, so its text never touches them.
  for (int x = 0; x < shot.width; ++x) {
    EXPECT_EQ(shot.At(x, 0), kRedPixel) << "top row, x " << x;
    EXPECT_EQ(shot.At(x, kItemHeight - 1), kRedPixel) << "bottom row, x " << x;
  }

  // Item 1: red text on white from x 6; the margin and the rows are white.
  const BandCounts normalMargin = CountBand(shot, kItemHeight, 2 * kItemHeight, 0, 6);
  // Item 1's margin is all white: 132 pixels.
  EXPECT_EQ(normalMargin.white, 6 * kItemHeight);
  const BandCounts normal = CountBand(shot, kItemHeight, 2 * kItemHeight, 6, shot.width);
  EXPECT_GT(normal.red, 10) << "red text";
  EXPECT_GT(normal.white, normal.red) << "white background";
  // Item 1's top row, y 22, is white across the whole width.
  for (int x = 0; x < shot.width; ++x) EXPECT_EQ(shot.At(x, kItemHeight), kWhitePixel) << x;

  // The empty area below the items takes the background colour as well.
  const BandCounts empty = CountBand(shot, 8 * kItemHeight, shot.height, 0, shot.width);
  // 8 items end at y 176; with a 300-high client, all 140 * 124 pixels below them must be white.
  EXPECT_EQ(empty.white, shot.width * (shot.height - 8 * kItemHeight));
}

TEST_F(ListBoxControlTest, HotItemLooksLikeANormalItem) {
  ListBoxControl control;
  CreateAsApplication(control);
  UpdateWindow(list);
  const Capture before = CaptureClient(list);
  Move(list, PointIn(list, 3));
  ASSERT_EQ(control.GetHotItem(), 3);
  UpdateWindow(list);
  EXPECT_EQ(CaptureClient(list).pixels, before.pixels);
}

TEST_F(ListBoxControlTest, LongTextEndsInAnEllipsisOnOneLine) {
  ListBoxControl control;
  // Only the pinned item is kept, so the long text becomes item 1 and "WWW" item 2; item 0 is
  // selected red and is not measured.
  CreateAsApplication(control, 1);
  control.AddItem("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");  // item 1
  control.AddItem("WWW");                                       // item 2
  UpdateWindow(list);
  const Capture shot = CaptureClient(list);

  // Rows that hold text pixels among the given columns of one item.
  auto textRows = [&](int item, int x0, int x1) {
    int rows = 0;
    for (int y = item * kItemHeight; y < (item + 1) * kItemHeight; ++y) {
      bool any = false;
      for (int x = x0; x < x1; ++x) any = any || shot.At(x, y) != kWhitePixel;
      rows += any ? 1 : 0;
    }
    return rows;
  };
  // The rightmost text column of item 1.
  int right = -1;
  // Scans from the right edge for the first column with a non-white pixel in item 1's rows.
  for (int x = shot.width - 1; x >= 0 && right < 0; --x) {
    for (int y = kItemHeight; y < 2 * kItemHeight; ++y) {
      if (shot.At(x, y) != kWhitePixel) {
        right = x;
        break;
      }
    }
  }
  ASSERT_GT(right, 6);
  // The row count of a short, uncut text, against which item 1 is compared.
  const int fullHeight = textRows(2, 6, 60);
  ASSERT_GT(fullHeight, 8) << "the short text is drawn";
  // The last glyphs are dots, a few rows high, not cut letters.
  EXPECT_LE(textRows(1, right - 8, right + 1), 4);
  EXPECT_GE(textRows(1, right - 8, right + 1), 1);
  // Single line: the letters stand in the same rows as the short text's.
  EXPECT_EQ(textRows(1, 6, 60), fullHeight);
}

TEST_F(ListBoxControlTest, FocusRequestOfAnEmptyListIsNotDrawnSelected) {
  ListBoxControl control;
  // The list has no items and no selection.
  ASSERT_TRUE(control.Create(parent, 0, 0, kListWidth, kListHeight, std::nullopt, kHasStrings));
  list = control.GetWindowHandle();
  const int width = 100;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // A 100 x 22 bitmap in a memory DC, for the control to draw into.
  HBITMAP target = CreateCompatibleBitmap(screen, width, kItemHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, target);

  // A hand-made owner-draw record for a focus change with no item (itemID -1), as a list box sends
  // for an empty list.
  DRAWITEMSTRUCT record{};
  record.CtlType = ODT_LISTBOX;
  record.itemID = static_cast<UINT>(-1);
  record.itemAction = ODA_FOCUS;
  record.hwndItem = list;
  record.hDC = memory;
  record.rcItem = RECT{0, 0, width, kItemHeight};
  // Sent to the parent, whose procedure is now the control's; TRUE means the control drew it.
  EXPECT_EQ(SendMessageA(parent, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&record)), TRUE);
  // Every 9th column of the middle row must be white, not the selected red.
  for (int x = 0; x < width; x += 9) {
    EXPECT_EQ(GetPixel(memory, x, kItemHeight / 2), RGB(255, 255, 255)) << x;
  }
  // Drawing records of other controls are left to the parent.
  record.hwndItem = parent;
  // A record naming another window makes the control return 0, which leaves it to the parent.
  EXPECT_EQ(SendMessageA(parent, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&record)), 0);

  // The old bitmap is selected back before the new one is deleted.
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
}

// --- selection and painting from the owner ------------------------------------

TEST_F(ListBoxControlTest, SetSelectedRepaintsOnlyWhenAskedAndNeverCallsTheHandler) {
  ListBoxControl control;
  CreateAsApplication(control);
  PaintAndValidate(list);

  control.SetSelected(3);
  EXPECT_EQ(control.GetSelectedItem(), 3);
  // Without the redraw argument, nothing is invalidated.
  EXPECT_TRUE(UpdateRegionIsItems(list, {}));

  control.SetSelected(5, true);
  // With redraw, exactly the old item 3 and the new item 5 are invalidated.
  EXPECT_TRUE(UpdateRegionIsItems(list, {3, 5}));
  UpdateWindow(list);
  const Capture shot = CaptureClient(list);
  // Pixel (2, 112) lies in item 5's margin and must be red, while (2, 68) in item 3's margin must
  // be white.
  EXPECT_EQ(shot.At(2, 5 * kItemHeight + 2), kRedPixel);
  EXPECT_EQ(shot.At(2, 3 * kItemHeight + 2), kWhitePixel) << "one selected look only";
  EXPECT_TRUE(calls.empty());
}

TEST_F(ListBoxControlTest, SetItemHeightWithoutAHeightReportsTheCurrentOne) {
  ListBoxControl control;
  CreateAsApplication(control);
  // Asking twice shows that a query does not change the height.
  EXPECT_EQ(control.SetItemHeight(), kItemHeight);
  EXPECT_EQ(control.SetItemHeight(), kItemHeight);
  EXPECT_EQ(control.SetItemHeight(30), 30);
  // With 30-pixel items, item 1 starts at y 30.
  EXPECT_EQ(ItemRect(list, 1).top, 30);
  EXPECT_EQ(control.SetItemHeight(), 30);
}

TEST_F(ListBoxControlTest, TextsComeBackAsTheyWereAdded) {
  ListBoxControl control;
  CreateAsApplication(control, 3);
  // Three items already exist, so the new one gets index 3.
  EXPECT_EQ(control.AddItem(std::string(300, 'a')), 3);
  EXPECT_EQ(control.GetItemText(0), kPinned);
  EXPECT_EQ(control.GetItemText(2), "Source 2");
  EXPECT_EQ(control.GetItemText(3), std::string(300, 'a'));
  // Negative and out-of-range indices give an empty string.
  for (int missing : {-1, 4, 1000}) EXPECT_EQ(control.GetItemText(missing), "") << missing;
  EXPECT_EQ(control.GetCount(), 4);
}

TEST(ListBoxControlWithoutWindow, OperationsFailQuietly) {
  ListBoxControl control;
  EXPECT_EQ(control.GetWindowHandle(), nullptr);
  EXPECT_EQ(control.GetCount(), 0);
  EXPECT_EQ(control.GetItemText(0), "");
  // Without a window, AddItem and SetItemHeight give 0 or less.
  EXPECT_LE(control.AddItem("x"), 0);
  EXPECT_LE(control.SetItemHeight(22), 0);
  EXPECT_EQ(control.ItemFromPoint(MAKELPARAM(5, 5)), -1);
  const RECT rect = control.GetItemRect(0);
  EXPECT_TRUE(IsRectEmpty(&rect));
  // The index is still recorded without a window; the redraw request has nothing to paint.
  control.SetSelected(2, true);
  EXPECT_EQ(control.GetSelectedItem(), 2);
  EXPECT_EQ(control.GetDrawingDc(), nullptr);
  control.Release();
}

TEST_F(ListBoxControlTest, BackgroundBrushIsOnePerColourAndOwnedByTheControl) {
  ListBoxControl control;
  CreateAsApplication(control);
  // Asks the parent for the list's background brush, the way the list box does before painting.
  auto brushOf = [&] {
    return reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list)));
  };
  auto colourOf = [](HBRUSH brush) {
    LOGBRUSH info{};
    // CLR_INVALID when the handle no longer names a brush.
    return GetObjectA(brush, sizeof(info), &info) == sizeof(info) ? info.lbColor : CLR_INVALID;
  };
  HBRUSH white = brushOf();
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(colourOf(white), RGB(255, 255, 255));
  // Counted after the first brush exists, so 50 more requests must create nothing.
  const DWORD objects = GdiObjects();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(brushOf(), white);
  EXPECT_EQ(GdiObjects(), objects);

  control.SetBackgroundColour(0x00FF00);
  HBRUSH green = brushOf();
  EXPECT_EQ(colourOf(green), RGB(0, 255, 0));
  // GetObjectType gives 0 for a deleted handle.
  EXPECT_EQ(GetObjectType(white), 0u) << "the brush of the old colour is deleted";
  control.Release();
  EXPECT_EQ(GetObjectType(green), 0u) << "Release deletes the brush";
}

TEST_F(ListBoxControlTest, RepaintingLeavesNoGdiObjectsBehind) {
  ListBoxControl control;
  // 12 items plus the long one make 13, so i % 13 below selects each of them in turn.
  CreateAsApplication(control, 12);
  control.AddItem("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  // The first full paint creates the objects the control keeps, before the count is taken.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const DWORD before = GdiObjects();
  ASSERT_GT(before, 0u) << "GDI objects are counted";
  {
    // A brush made here must raise the count by one, which shows the counter sees new objects;
    // after the scope the count must fall back.
    const varnelo::win::Brush probe(CreateSolidBrush(0x123456));
    ASSERT_EQ(GdiObjects(), before + 1) << "a new object is seen";
  }
  ASSERT_EQ(GdiObjects(), before);
  for (int i = 0; i < 200; ++i) {
    // Moves over items 0 to 11 and selects items 0 to 12, with a full repaint each round.
    Move(list, PointIn(list, i % 12));
    control.SetSelected(i % 13, true);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  SendMessageA(list, WM_MOUSELEAVE, 0, 0);
  UpdateWindow(list);
  EXPECT_EQ(GdiObjects(), before);
}

TEST_F(ListBoxControlTest, CloneCopiesSettingsButNotTheRegistration) {
  ListBoxControl control;
  CreateAsApplication(control);
  control.SetBackgroundColour(0x123456);
  control.SetSelected(4);
  {
    // The copy refers to the same window and copies the selection, colour and item access.
    std::unique_ptr<ListBoxControl> copy = control.Clone();
    EXPECT_EQ(copy->GetWindowHandle(), list);
    EXPECT_EQ(copy->GetSelectedItem(), 4);
    EXPECT_EQ(copy->GetBackgroundColour(), 0x123456u);
    EXPECT_EQ(copy->GetItemText(0), kPinned);
    // Changing the copy's selection leaves the original's untouched.
    copy->SetSelected(1);
    EXPECT_EQ(control.GetSelectedItem(), 4);
  }  // releasing the copy leaves the original registered
  // After the copy is gone, _This still names the original, and a click still reaches its handler.
  EXPECT_EQ(GetPropA(list, "_This"), static_cast<HANDLE>(control.Self()));
  Press(list, PointIn(list, 2));
  Release(list, PointIn(list, 2));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 2);
}

// --- a derived control ---------------------------------------------------------

class DerivedControl : public ListBoxControl {
 public:
  // A non-zero return is taken as handled; the test's final check shows that VK_DOWN never reaches
  // the list box.
  LRESULT RawMessageHook(HWND, UINT message, WPARAM, LPARAM) override {
    return message == WM_KEYDOWN ? 1 : 0;  // takes every key
  }
  // Records every mouse message with its item and item-relative point; returning 1 on the release
  // over the vetoed item stops that selection.
  LRESULT ItemMouseHook(int item, UINT message, WPARAM, LPARAM packed) override {
    mouse.push_back({item, message, packed});
    return message == WM_LBUTTONUP && item == vetoed ? 1 : 0;
  }
  // Checks that GetDrawingDc returns the DC being drawn. For item 1 it sets a 30-high bold font,
  // reads it back from the DC, and then sets a 20-high normal one before the base draw.
  int DrawItem(HDC dc, int item, int width, int height, int state) override {
    if (GetDrawingDc() != dc) drawingDcMatched = false;
    if (item == 1) {
      SetFont(std::nullopt, 30, true);
      LOGFONTA font{};
      GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font);
      replacedHeight = font.lfHeight;
      replacedWeight = font.lfWeight;
      SetFont(std::nullopt, 20, false);
    }
    states.push_back({item, state});
    return ListBoxControl::DrawItem(dc, item, width, height, state);
  }
  // Records each repaint request, then lets the base class invalidate the item.
  void RedrawItem(int item) const override {
    redrawn.push_back(item);
    ListBoxControl::RedrawItem(item);
  }
  // The lower half of item 5 counts as item 6.
  int ItemFromPoint(LPARAM lParam) const override {
    // The base hit test first; only item 5 is split.
    const int item = ListBoxControl::ItemFromPoint(lParam);
    if (item != 5) return item;
    const RECT rect = GetItemRect(5);
    // E.g. a point 16 pixels into item 5 is at or past the 11-pixel middle, so it counts as item
    // 6.
    return GET_Y_LPARAM(lParam) >= rect.top + kItemHeight / 2 ? 6 : 5;
  }

  struct Mouse {
    int item;
    UINT message;
    LPARAM packed;
  };
  std::vector<Mouse> mouse;
  std::vector<std::pair<int, int>> states;
  // Mutable because RedrawItem is const.
  mutable std::vector<int> redrawn;
  int vetoed = -1;
  bool drawingDcMatched = true;
  LONG replacedHeight = 0;
  LONG replacedWeight = 0;
};

TEST_F(ListBoxControlTest, DerivedHooksTakeMessagesAndVetoSelections) {
  DerivedControl control;
  CreateAsApplication(control);
  control.vetoed = 3;

  // The point (11, 4) inside item 3 must reach the hook as MAKELPARAM(11, 4), relative to the
  // item.
  Press(list, PointIn(list, 3, 11, 4));
  Release(list, PointIn(list, 3, 11, 4));
  EXPECT_EQ(control.GetSelectedItem(), 0) << "vetoed";
  EXPECT_TRUE(calls.empty());
  // No move was sent, so only the press and the release are recorded.
  ASSERT_EQ(control.mouse.size(), 2u);
  EXPECT_EQ(control.mouse[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(control.mouse[1].item, 3);
  EXPECT_EQ(control.mouse[1].packed, MAKELPARAM(11, 4)) << "point relative to the item";

  Press(list, PointIn(list, 4));
  Release(list, PointIn(list, 4));
  EXPECT_EQ(control.GetSelectedItem(), 4);
  EXPECT_EQ(calls.size(), 1u);

  // The control's own hit tests and repaints go through the derived versions.
  control.redrawn.clear();
  // 16 pixels into item 5 counts as item 6, and only the old item 4 and the new item 6 are
  // repainted.
  Press(list, PointIn(list, 5, 20, 16));
  Release(list, PointIn(list, 5, 20, 16));
  EXPECT_EQ(control.GetSelectedItem(), 6);
  EXPECT_EQ(control.redrawn, (std::vector<int>{4, 6}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].index, 6);

  // The raw hook takes the keys before the list box sees them.
  const LRESULT before = SendMessageA(list, LB_GETCURSEL, 0, 0);
  SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), before);
}

TEST_F(ListBoxControlTest, SetFontInsideDrawItemReplacesTheDrawingFont) {
  DerivedControl control;
  CreateAsApplication(control);
  // Item 2 becomes hot, so the recorded states include a hot item.
  Move(list, PointIn(list, 2));
  // The first paint makes the control's background brush, which it keeps.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  control.states.clear();
  const DWORD before = GdiObjects();
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The font replacement inside DrawItem creates no lasting GDI object across a full repaint.
  EXPECT_EQ(GdiObjects(), before);
  EXPECT_TRUE(control.drawingDcMatched);
  EXPECT_EQ(control.GetDrawingDc(), nullptr) << "outside drawing";
  EXPECT_EQ(control.replacedHeight, 30);
  // The font set during drawing is the one selected into the DC: 30 high, with the weight a bold
  // request gives.
  EXPECT_EQ(control.replacedWeight, 600);
  // The states handed to DrawItem follow the control's selection and hot item.
  std::vector<std::pair<int, int>> firstThree(control.states.begin(), control.states.begin() + 3);
  // The states are 2 for the selected item 0, 0 for the plain item 1 and 1 for the hot item 2.
  EXPECT_EQ(firstThree, (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {2, 1}}));
}

}  // namespace
