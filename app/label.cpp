/*
 * A child window that draws its stored text in one GDI font and colour, with word wrapping. Create
 * checks the parent and the font, registers the class and makes the visible child. SetFont swaps
 * the owned font and repaints. WM_PAINT and WM_PRINTCLIENT both go through Paint, so the label
 * draws the same on screen and into a given DC.
 */
#include "app/label.h"

#include "app/window_class.h"

namespace varnelo::app {
namespace {

constexpr wchar_t kClassName[] = L"VarneloLabel";

}  // namespace

Label::~Label() {
  // The window goes first: it paints with the font.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

bool Label::Create(HWND parent, int x, int y, int width, int height, const std::wstring& text,
                   const LabelFont& font, std::uint32_t colour) {
  // A second Create fails, as does a parent handle that is not a window.
  if (window_ || !IsWindow(parent)) return false;
  // The font is made first, so a bad font description leaves no window behind.
  win::Font made = MakeFont(font);
  if (!made) return false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, kClassName, &Label::WindowProc,
                           reinterpret_cast<LPCWSTR>(IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    return false;
  }
  // Font, text and colour are set before CreateWindowExW, so any paint during creation already has
  // them.
  font_ = std::move(made);
  text_ = text;
  colour_ = colour;
  HWND window = CreateWindowExW(0, kClassName, text.c_str(), WS_CHILD | WS_VISIBLE, x, y, width,
                                height, parent, nullptr, instance, this);
  return window != nullptr;
}

win::Font Label::MakeFont(const LabelFont& font) {
  // The height must lie in 1..500. The face needs room for its terminator in LF_FACESIZE, so at
  // most 31 characters.
  if (font.characterHeight < 1 || font.characterHeight > 500 || font.face.size() >= LF_FACESIZE)
    return {};
  // A negative height asks for the character height, not the cell height.
  return win::Font(CreateFontW(-font.characterHeight, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                               font.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face.c_str()));
}

bool Label::SetFont(const LabelFont& font) {
  win::Font made = MakeFont(font);
  if (!made) return false;
  font_ = std::move(made);
  // A failed SetFont returns before this and keeps the old font. A new font only invalidates the
  // window, and the next WM_PAINT draws with it.
  if (window_) InvalidateRect(window_, nullptr, TRUE);
  return true;
}

void Label::Paint(HDC dc) const {
  RECT client;
  GetClientRect(window_, &client);
  // The background is filled with the window colour explicitly because the text is drawn in
  // transparent mode over whatever the DC holds.
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  win::Selection font(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(colour_));
  // Chinese text has no spaces: DT_EDITCONTROL lets lines break between any
  // two characters that do not fit.
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &client,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

LRESULT CALLBACK Label::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteToOwner(window, message, wParam, lParam, &Label::window_, &Label::HandleMessage);
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  switch (message) {
    case WM_PAINT: {
      win::PaintDc paint(window);
      Paint(paint.get());
      return 0;
    }
    // WM_PRINTCLIENT brings the target DC in wParam, so painting there needs no BeginPaint.
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace varnelo::app
