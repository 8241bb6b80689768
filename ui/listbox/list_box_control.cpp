/*
 * Turns a system list box into an owner-drawn control whose look and selection this object keeps
 * itself. Create makes the list box and registers the object on it and on its parent through
 * properties read by SharedWindowProc, which sends each message to the list hook or the parent
 * hook and then to the window's previous procedure unless a hook returned non-zero. Mouse messages
 * on the list update the hot, pressed and selected items and repaint them, and the parent's
 * WM_DRAWITEM paints each item off-screen through DrawItem. Subclass must succeed on a window
 * before the shared procedure is installed there, and Unhook or WM_NCDESTROY undoes it.
 */
#include "ui/listbox/list_box_control.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace varnelo::ui {

namespace {

constexpr char kProcProperty[] = "_Proc";
constexpr char kThisProperty[] = "_This";
constexpr char kMethodProperty[] = "_Method";

// "_Method" values: which hook handles the window's messages.
constexpr std::uintptr_t kListMethod = 1;
// Neither value is 0, so a window whose "_Method" property is missing reaches neither hook and
// only its previous procedure runs.
constexpr std::uintptr_t kParentMethod = 2;

constexpr RgbColor kRed = 0x0000FF;
constexpr RgbColor kWhite = 0xFFFFFF;
constexpr int kTextLeft = 6;
// DT_VCENTER only takes effect with DT_SINGLELINE; DT_NOPREFIX shows "&" in item texts as written
// rather than as an underline.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS;

// Zero-terminated text in a code page as UTF-16.
std::wstring WideFromText(const char* text, UINT codePage) {
  // The count includes the terminating zero, so 0 (failure) and 1 (empty text) both give an empty
  // result; for "abc" units is 4 and the string is cut back to 3.
  const int units = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (units <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, text, -1, wide.data(), units);
  wide.resize(static_cast<std::size_t>(units) - 1);
  return wide;
}

std::string TextFromWide(const std::wstring& text, UINT codePage) {
  // The length is passed explicitly, so the result carries no terminating zero and needs no
  // resize; the INT_MAX check keeps the int cast from overflowing.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

WNDPROC CurrentProc(HWND hwnd) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
}

// Takes the shared procedure out of hwnd. When another procedure was put on
// top of it since, the shared procedure stays in the chain and keeps only
// "_Proc", so it passes every message on unchanged.
void RemoveSubclass(HWND hwnd) {
  auto previous = GetPropA(hwnd, kProcProperty);
  // Only when the shared procedure is still the top of the chain can the saved one be put back
  // without cutting off a procedure installed later.
  if (previous && CurrentProc(hwnd) == &ListBoxControl::SharedWindowProc) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(hwnd, kProcProperty);
  }
  RemovePropA(hwnd, kThisProperty);
  RemovePropA(hwnd, kMethodProperty);
}

}  // namespace

// The two GDI owners, backgroundBrush and itemFont, are not copied and start empty, so the copy
// makes its own brush on first use and no handle is deleted twice.
ListBoxControl::ListBoxControl(const ListBoxControl& other)
    : backgroundColour(other.backgroundColour),
      fontHeight(other.fontHeight),
      fontFace(other.fontFace),
      fontBold(other.fontBold),
      textCodePage(other.textCodePage),
      window(other.window),
      hotItem(other.hotItem),
      selectedItem(other.selectedItem),
      pressedItem(other.pressedItem),
      // The copy is not drawing: it must not put fonts into another's DC.
      drawingDc(nullptr),
      trackingLeave(other.trackingLeave),
      selectionHandler(other.selectionHandler),
      parentWindow(other.parentWindow) {}

// The qualified call runs this class's Release even when a derived class overrides it, since the
// derived part is already gone here.
ListBoxControl::~ListBoxControl() { ListBoxControl::Release(); }

void ListBoxControl::Release() {
  Unhook(window);
  Unhook(parentWindow);
  window = nullptr;
  parentWindow = nullptr;
  hotItem = -1;
  trackingLeave = false;
  selectionHandler = nullptr;
  fontFace.clear();
  fontFace.shrink_to_fit();
  backgroundBrush.reset();
}

std::unique_ptr<ListBoxControl> ListBoxControl::Clone() const {
  return std::make_unique<ListBoxControl>(*this);
}

void ListBoxControl::Unhook(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  // When another control took over the registration on a shared parent, this object leaves that
  // window alone.
  if (GetPropA(hwnd, kThisProperty) != static_cast<HANDLE>(this)) return;
  RemoveSubclass(hwnd);
}

bool ListBoxControl::Subclass(HWND hwnd, std::uintptr_t method) {
  // Already subclassed (another control on the same parent): take over the
  // registration but keep the procedure chain, which must never lead back
  // into the shared procedure.
  const bool chained = GetPropA(hwnd, kProcProperty) != nullptr;
  if (!chained) {
    // Stored in "_Proc" before anything else, so the shared procedure always finds a previous
    // procedure to hand messages on to.
    const auto previous = reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (!previous || !SetPropA(hwnd, kProcProperty, previous)) return false;
  }
  if (!SetPropA(hwnd, kThisProperty, static_cast<HANDLE>(Self())) ||
      !SetPropA(hwnd, kMethodProperty, reinterpret_cast<HANDLE>(method))) {
    if (!chained) RemovePropA(hwnd, kProcProperty);
    RemovePropA(hwnd, kThisProperty);
    RemovePropA(hwnd, kMethodProperty);
    return false;
  }
  if (!chained) {
    // Installed last, after all three properties exist, so the shared procedure never runs on a
    // half-registered window.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SharedWindowProc));
  }
  return true;
}

LRESULT CALLBACK ListBoxControl::SharedWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kProcProperty));
  // A window without "_Proc" has no chain to follow, so only default processing is left.
  if (!previous) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* self = static_cast<ListBoxControl*>(GetPropA(hwnd, kThisProperty));
  const auto method = reinterpret_cast<std::uintptr_t>(GetPropA(hwnd, kMethodProperty));

  if (message == WM_NCDESTROY) {
    // The window goes away: leave it as it was and let the object forget it.
    if (self) {
      if (self->window == hwnd) {
        self->window = nullptr;
        self->hotItem = -1;
        self->trackingLeave = false;
      }
      if (self->parentWindow == hwnd) self->parentWindow = nullptr;
    }
    RemoveSubclass(hwnd);
    // previous was read before RemoveSubclass deleted "_Proc", so the window's own WM_NCDESTROY
    // handling still runs.
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
  }

  if (self) {
    LRESULT result = 0;
    // Nothing may unwind through the system's message dispatch.
    try {
      if (method == kListMethod) {
        result = self->ListMessageHook(hwnd, message, wParam, lParam);
      } else if (method == kParentMethod) {
        result = self->ParentMessageHook(hwnd, message, wParam, lParam);
      }
    } catch (...) {
      result = 0;
    }
    // A zero result, including one from a caught exception, lets the previous procedure handle the
    // message as usual.
    if (result != 0) return result;
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

LRESULT ListBoxControl::RawMessageHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT ListBoxControl::ParentMessageHook(HWND, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM: {
      // The record is checked against this object's list box, so WM_DRAWITEM for other owner-drawn
      // children of the same parent returns 0 and reaches the parent's own procedure.
      if (!lParam || !window) return 0;
      const DRAWITEMSTRUCT record = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (record.hwndItem != window) return 0;
      DrawItemMessage(record);
      return TRUE;
    }
    case WM_CTLCOLORLISTBOX:
      // If no brush can be made this is 0, and the previous procedure answers instead.
      return reinterpret_cast<LRESULT>(BackgroundBrush());
    default:
      return 0;
  }
}

LRESULT ListBoxControl::ListMessageHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Any non-zero answer from a derived control ends the list-box handling here, skipping the mouse
  // handlers.
  if (const LRESULT taken = RawMessageHook(hwnd, message, wParam, lParam)) return taken;
  switch (message) {
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam);
    case WM_LBUTTONDOWN:
      return OnLeftButtonDown(wParam, lParam);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(wParam, lParam);
    case WM_MOUSELEAVE:
      return OnMouseLeave(wParam, lParam);
    default:
      return 0;
  }
}

LRESULT ListBoxControl::ItemMouseHook(int, UINT, WPARAM, LPARAM) { return 0; }

int ListBoxControl::ReturnOne() { return 1; }

LRESULT ListBoxControl::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  // TrackMouseEvent delivers one WM_MOUSELEAVE per request; OnMouseLeave clears the flag so the
  // next move asks again.
  if (!trackingLeave) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = 0;
    if (TrackMouseEvent(&track)) trackingLeave = true;
  }
  const int item = ItemFromPoint(lParam);
  // Both the new and the old hot item are repainted; RedrawItem ignores -1, so entering or leaving
  // the item area repaints only one.
  if (item != hotItem) {
    RedrawItem(item);
    RedrawItem(hotItem);
    hotItem = item;
  }
  ItemMouseHook(item, WM_MOUSEMOVE, wParam, PackedPoint(item, lParam));
  return 0;
}

LRESULT ListBoxControl::OnMouseLeave(WPARAM, LPARAM) {
  const int old = hotItem;
  hotItem = -1;
  trackingLeave = false;
  RedrawItem(old);
  return 0;
}

LRESULT ListBoxControl::OnLeftButtonDown(WPARAM wParam, LPARAM lParam) {
  const int item = ItemFromPoint(lParam);
  pressedItem = item;
  ItemMouseHook(item, WM_LBUTTONDOWN, wParam, PackedPoint(item, lParam));
  return 0;
}

LRESULT ListBoxControl::OnLeftButtonUp(WPARAM wParam, LPARAM lParam) {
  const int item = ItemFromPoint(lParam);
  // A release ends the press it belongs to, whatever it leads to: a later
  // release without a new press selects nothing.
  const int pressed = std::exchange(pressedItem, -1);
  // A veto still consumes the press, since pressedItem was already reset above.
  if (ItemMouseHook(item, WM_LBUTTONUP, wParam, PackedPoint(item, lParam)) != 0) return 1;
  // Example: pressed on item 2, released on item 2 while item 0 is selected: item 2 becomes
  // selected, items 0 and 2 are repainted and the handler gets index 2; a release on item 3
  // changes nothing.
  if (item != -1 && item == pressed && selectedItem != pressed) {
    const int old = selectedItem;
    selectedItem = pressed;
    RedrawItem(old);
    RedrawItem(selectedItem);
    if (selectionHandler) {
      // A copy: the handler may replace or clear the stored one.
      const SelectionHandler handler = selectionHandler;
      handler(window, item);
    }
  }
  return 0;
}

int ListBoxControl::DrawItem(HDC dc, int item, int width, int height, int state) {
  if (state == kStateSelected) {
    // The bar brush lives only for this call, so each selected item creates and deletes one brush.
    const win::Brush bar(CreateSolidBrush(kRed));
    const RECT all{0, 0, width, height};
    if (bar) FillRect(dc, &all, bar.get());
    SetTextColor(dc, kWhite);
  } else {
    SetTextColor(dc, kRed);
  }
  const std::wstring text = GetItemTextW(item);
  // The indent is a 96-DPI size: scaled to the list's display.
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  // Example: at 144 DPI the indent is MulDiv(6, 144, 96) = 9 pixels; with no window or a 0 DPI it
  // stays 6.
  RECT textRect{MulDiv(kTextLeft, dpi ? static_cast<int>(dpi) : 96, 96), 0, width, height};
  DrawTextW(dc, text.c_str(), -1, &textRect, kTextFormat);
  return 0;
}

void ListBoxControl::DrawItemMessage(const DRAWITEMSTRUCT& record) {
  const int width = record.rcItem.right - record.rcItem.left;
  const int height = record.rcItem.bottom - record.rcItem.top;
  // An empty rectangle or a missing DC would give a bitmap of no size, so nothing is drawn.
  if (!record.hDC || width <= 0 || height <= 0) return;

  const win::MemoryDc memory(CreateCompatibleDC(record.hDC));
  if (!memory) return;
  const win::Bitmap bitmap(CreateCompatibleBitmap(record.hDC, width, height));
  if (!bitmap) return;
  const win::Selection bitmapSelection(memory.get(), bitmap.get());
  SetBkMode(memory.get(), TRANSPARENT);
  const RECT all{0, 0, width, height};
  // The background is filled before DrawItem runs, so DrawItem can paint only the text and any
  // selection bar.
  if (const HBRUSH background = BackgroundBrush()) FillRect(memory.get(), &all, background);

  // Ends the drawing state on every path; declared before the font's
  // selection so the DC's own font is back before the item font is deleted.
  struct DrawingScope {
    ListBoxControl& control;
    ~DrawingScope() {
      control.drawingDc = nullptr;
      control.itemFont.reset();
    }
  } scope{*this};
  itemFont.reset(CreateItemFont());
  const win::Selection fontSelection(memory.get(), itemFont.get());

  const int item = static_cast<int>(record.itemID);
  // -1 is the focus request of an empty list box, never an item to show
  // as selected.
  int state = kStateNormal;
  // Selection is checked first, so an item that is both selected and under the mouse is drawn as
  // selected.
  if (item != -1 && item == selectedItem) {
    state = kStateSelected;
  } else if (item != -1 && item == hotItem) {
    state = kStateHot;
  }

  // drawingDc is set only around DrawItem, so SetFont called from a derived DrawItem can swap the
  // font in this DC.
  drawingDc = memory.get();
  DrawItem(memory.get(), item, width, height, state);
  drawingDc = nullptr;
  BitBlt(record.hDC, record.rcItem.left, record.rcItem.top, width, height, memory.get(), 0, 0,
         SRCCOPY);
}

bool ListBoxControl::Create(HWND parent, int x, int y, int width, int height,
                            std::optional<int> borderKind, std::optional<DWORD> extraStyle) {
  // An existing list box is kept as is; its position, size and styles are not changed.
  if (window && IsWindow(window)) return true;
  if (!parent || !IsWindow(parent)) return false;
  // The list box is gone but its parent may still be subclassed for this
  // object: give it back before registering on the new parent.
  Unhook(parentWindow);
  parentWindow = nullptr;

  DWORD style =
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  DWORD extendedStyle = 0;
  switch (borderKind.value_or(0)) {
    case 1:
      extendedStyle = WS_EX_CLIENTEDGE;
      break;
    case 2:
      style |= WS_BORDER;
      break;
    default:
      break;
  }
  style |= extraStyle.value_or(0);

  HWND list = CreateWindowExW(extendedStyle, L"ListBox", L"", style, x, y, width, height, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!list) return false;
  window = list;
  if (!Subclass(list, kListMethod)) {
    DestroyWindow(list);
    window = nullptr;
    return false;
  }
  if (!Subclass(parent, kParentMethod)) {
    // The list box's procedure is put back before it is destroyed, so its destruction does not
    // pass through this object.
    Unhook(list);
    DestroyWindow(list);
    window = nullptr;
    return false;
  }
  parentWindow = parent;
  return true;
}

int ListBoxControl::ItemFromPoint(LPARAM lParam) const {
  const LRESULT result = SendMessageA(window, LB_ITEMFROMPOINT, 0, lParam);
  // The high word is set when the point lies outside the client area.
  if (result < 0 || HIWORD(result) != 0) return -1;
  const int item = LOWORD(result);
  const RECT rect = GetItemRect(item);
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&rect, point) ? item : -1;
}

RECT ListBoxControl::GetItemRect(int item) const {
  RECT rect{};
  // LB_ERR gives an empty rectangle, which RedrawItem skips and PtInRect never contains.
  if (item < 0 || SendMessageA(window, LB_GETITEMRECT, static_cast<WPARAM>(item),
                               reinterpret_cast<LPARAM>(&rect)) == LB_ERR) {
    return RECT{};
  }
  return rect;
}

LPARAM ListBoxControl::PackedPoint(int item, LPARAM lParam) const {
  const RECT rect = GetItemRect(item);
  const int x = GET_X_LPARAM(lParam) - rect.left;
  const int y = GET_Y_LPARAM(lParam) - rect.top;
  // Example: the point (30, 50) on an item whose rectangle starts at (0, 40) packs as x 30, y 10;
  // a negative offset keeps its 16-bit two's-complement form, and for item -1 the rectangle is
  // empty so the client point passes unchanged.
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

void ListBoxControl::InvalidateItemRect(const RECT& rect) const {
  InvalidateRect(window, &rect, FALSE);
}

void ListBoxControl::SetSelectionHandler(std::optional<SelectionHandler> handler) {
  selectionHandler = handler ? std::move(*handler) : SelectionHandler{};
}

void ListBoxControl::RedrawItem(int item) const {
  if (item == -1) return;
  const RECT rect = GetItemRect(item);
  if (IsRectEmpty(&rect)) return;
  InvalidateItemRect(rect);
}

int ListBoxControl::SetItemHeight(std::optional<int> height) {
  // For a fixed owner-draw list box the index in wParam is not used; the height goes in the low
  // word.
  if (height) SendMessageA(window, LB_SETITEMHEIGHT, 0, MAKELPARAM(*height, 0));
  return static_cast<int>(SendMessageA(window, LB_GETITEMHEIGHT, 0, 0));
}

void ListBoxControl::SetColumnWidth(int width) {
  SendMessageA(window, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
}

LRESULT ListBoxControl::GetItemData(int item) const {
  return SendMessageA(window, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
}

int ListBoxControl::AddItem(const std::string& text) {
  // The text is converted to UTF-16 with the control's code page and sent with the wide message,
  // so the list box stores it as UTF-16; an empty or unconvertible text adds an empty item.
  const std::wstring wide = WideFromText(text.c_str(), textCodePage);
  return static_cast<int>(
      SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

int ListBoxControl::GetCount() const {
  return static_cast<int>(SendMessageA(window, LB_GETCOUNT, 0, 0));
}

void ListBoxControl::SetSelected(int item, std::optional<bool> redraw) {
  const bool repaint = redraw.value_or(false);
  const int old = selectedItem;
  selectedItem = item;
  // Without redraw only the stored index changes, and both items keep their painted look until
  // they are next drawn.
  if (!repaint) return;
  // The old selection loses its look as well, so at most one item shows it.
  if (old != item) RedrawItem(old);
  RedrawItem(item);
}

std::string ListBoxControl::GetItemText(int item) const {
  return TextFromWide(GetItemTextW(item), textCodePage);
}

std::wstring ListBoxControl::GetItemTextW(int item) const {
  if (item < 0) return {};
  // LB_ERR (-1) for a bad index falls under length <= 0 and gives an empty text.
  const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length <= 0) return {};
  // Room for the terminating zero the list box writes after the text.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(item),
                                      reinterpret_cast<LPARAM>(text.data()));
  if (copied <= 0) return {};
  // The shorter of the two counts is kept, so the string never holds more than the list box
  // reported copying.
  text.resize(static_cast<std::size_t>(std::min(copied, length)));
  return text;
}

void ListBoxControl::SetFont(std::optional<std::string> face, std::optional<int> height,
                             std::optional<bool> bold) {
  if (face) fontFace = std::move(*face);
  if (height) fontHeight = *height;
  if (bold) fontBold = *bold;
  // Outside item drawing the values only take effect when CreateItemFont next runs, on the next
  // painted item.
  if (!drawingDc) return;
  win::Font font(CreateItemFont());
  if (!font) return;
  SelectObject(drawingDc, font.get());
  // The replaced item font is out of the DC now; this deletes it.
  itemFont = std::move(font);
}

HBRUSH ListBoxControl::BackgroundBrush() {
  if (!backgroundBrush || backgroundBrushColour != backgroundColour) {
    win::Brush brush(CreateSolidBrush(backgroundColour));
    // If creation fails, the previous brush (in the old colour) or 0 is returned, and creation is
    // tried again on the next call.
    if (!brush) return backgroundBrush.get();
    backgroundBrush = std::move(brush);
    backgroundBrushColour = backgroundColour;
  }
  return backgroundBrush.get();
}

HFONT ListBoxControl::CreateItemFont() const {
  std::wstring face = WideFromText(fontFace.c_str(), textCodePage);
  // A longer name is cut to the face name's room, as the ANSI call would.
  if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
  return CreateFontW(fontHeight, 0, 0, 0, fontBold ? 600 : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                     FF_MODERN | DEFAULT_PITCH, face.c_str());
}

}  // namespace varnelo::ui
