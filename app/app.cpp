#include "app/app.h"

#include "app/card_picture.h"
#include "app/catalogue.h"
#include "app/clipboard_copy.h"
#include "app/gbk_text.h"
#include "app/resource_ids.h"
#include "app/share_image.h"
#include "app/texts.h"
#include "draw/image.h"
#include "draw/string_format.h"

namespace varnelo::app {
namespace {

constexpr RgbColor kRed = 0x0000FF;
constexpr RgbColor kWhite = 0xFFFFFF;
constexpr RgbColor kBlack = 0x000000;
constexpr std::uint8_t kCaptionAlpha = 244;
constexpr float kCaptionFontSize = 12.0f;
constexpr int kCaptionFontStyle = 1;  // bold
constexpr DWORD kListExtraStyle = LBS_HASSTRINGS;

// The codes: version 8 (49 × 49 modules) at level L, stretched to the box.
constexpr int kCodeVersion = 8;
constexpr int kCodeLevel = 1;

// GDI+'s PNG image format.
constexpr const char* kPngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// The caption's face when the Chinese name is not known to the system (a
// Windows whose font names are not in Chinese).
constexpr std::wstring_view kCaptionFontFallback = L"SimSun";

// Greyscale anti-aliasing: the share image is the same on every machine,
// with no ClearType colour fringes from the user's display settings.
constexpr int kCaptionTextRendering = 4;  // TextRenderingHintAntiAlias

// The window's scale: its monitor's DPI when the process is DPI aware.
int WindowDpi(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  return dpi == 0 ? App::kBaseDpi : static_cast<int>(dpi);
}

// The frame's share of the outer size at a DPI: caption and borders.
SIZE FrameSize(int dpi) {
  RECT rect{0, 0, 0, 0};
  if (!AdjustWindowRectExForDpi(&rect, FormWindow::Style(), FALSE, FormWindow::ExtendedStyle(),
                                static_cast<UINT>(dpi))) {
    return SIZE{0, 0};
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

App::App() = default;

App::~App() {
  // The window's destroying event releases the drawing objects and the
  // application's start of GDI+ first.
  mainWindow_.Destroy();
  shareBitmap_.Release();
  captionFont_.Release();
  captionBrush_.Release();
  shareGraphics_.Release();
  sourceList_.Release();
  sourceAddresses_.clear();
  // qrObject_ goes last of the long-lived objects: the members declared
  // after it only hold windows that are gone by now.
}

bool App::CreateMainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(VARNELO_IDI_APP));
  FormWindowEvents events;
  events.created = [this] {
    HWND window = mainWindow_.Handle();
    dpi_ = WindowDpi(window);
    const SIZE client = LayoutClientSize();
    const SIZE frame = FrameSize(dpi_);
    SetWindowPos(window, nullptr, 0, 0, client.cx + frame.cx, client.cy + frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The designed controls first: the created event uses them.
    picture_.Create(window, Scaled(kPictureX), Scaled(kPictureY), Scaled(kPictureSize),
                    Scaled(kPictureSize), dpi_);
    picture_.SetLeftButtonDownHandler([this] { OnPictureLeftButtonDown(); });
    label_.Create(window, Scaled(kLabelX), Scaled(kLabelY), Scaled(kLabelWidth),
                  Scaled(kLabelHeight), std::wstring(kHintText),
                  LabelFont{L"微软雅黑", Scaled(kLabelFontHeight), FW_NORMAL, GB2312_CHARSET},
                  kRed);
    OnMainWindowCreated();
  };
  events.destroying = [this] {
    OnMainWindowDestroying();
    if (running_) PostQuitMessage(0);
  };
  events.dpiChanged = [this](int dpi, const RECT& suggested) { ApplyDpi(dpi, &suggested); };
  return mainWindow_.Create(std::wstring(kWindowTitle), kWindowX, kWindowY, kWindowWidth,
                            kWindowHeight, icon, std::move(events));
}

SIZE App::LayoutClientSize() const {
  // The client area the outer size gives at 96 DPI, scaled: at 100 % the
  // window keeps its designed outer size.
  const SIZE frame96 = FrameSize(kBaseDpi);
  return SIZE{Scaled(kWindowWidth - frame96.cx), Scaled(kWindowHeight - frame96.cy)};
}

void App::ApplyDpi(int dpi, const RECT* suggested) {
  HWND window = mainWindow_.Handle();
  if (!window || dpi < 1) return;
  dpi_ = dpi;
  const SIZE client = LayoutClientSize();
  const SIZE frame = FrameSize(dpi_);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!suggested) flags |= SWP_NOMOVE;
  SetWindowPos(window, nullptr, suggested ? suggested->left : 0, suggested ? suggested->top : 0,
               client.cx + frame.cx, client.cy + frame.cy, flags);
  picture_.Place(Scaled(kPictureX), Scaled(kPictureY), Scaled(kPictureSize), Scaled(kPictureSize),
                 dpi_);
  label_.SetFont(LabelFont{L"微软雅黑", Scaled(kLabelFontHeight), FW_NORMAL, GB2312_CHARSET});
  MoveWindow(label_.Handle(), Scaled(kLabelX), Scaled(kLabelY), Scaled(kLabelWidth),
             Scaled(kLabelHeight), TRUE);
  if (HWND list = sourceList_.GetWindowHandle()) {
    MoveWindow(list, Scaled(kListX), Scaled(kListY), Scaled(kListWidth), Scaled(kListHeight), TRUE);
    sourceList_.SetItemHeight(Scaled(kItemHeight));
    sourceList_.SetFont(std::nullopt, Scaled(kListFontHeight));
    InvalidateRect(list, nullptr, TRUE);
  }
  // The code again at the box's new device size.
  ShowEntry(shownEntry_);
}

int App::Run(int showCommand) {
  running_ = true;
  mainWindow_.Show(showCommand);
  const int exitCode = RunMessageLoop();
  running_ = false;
  return exitCode;
}

void App::OnMainWindowCreated() {
  appGdiplus_.Start();
  shareBitmap_.CreateWithSize(kShareWidth, kShareHeight);
  shareGraphics_.FromImage(shareBitmap_);
  shareGraphics_.SetTextRenderingHint(kCaptionTextRendering);
  if (!captionFont_.CreateFromNameW(Utf16Bytes(WideFromGbk(kCaptionFontFamily)), kCaptionFontSize,
                                    kCaptionFontStyle)) {
    captionFont_.CreateFromNameW(Utf16Bytes(kCaptionFontFallback), kCaptionFontSize,
                                 kCaptionFontStyle);
  }
  captionBrush_.CreateSolid(ArgbFromRgb(kRed, kCaptionAlpha));

  HWND window = mainWindow_.Handle();
  // The built-in texts are GBK on every system.
  sourceList_.SetTextCodePage(kGbkCodePage);
  sourceList_.Create(window, Scaled(kListX), Scaled(kListY), Scaled(kListWidth),
                     Scaled(kListHeight), std::nullopt, kListExtraStyle);
  sourceList_.SetItemHeight(Scaled(kItemHeight));
  sourceList_.SetFont(std::nullopt, Scaled(kListFontHeight));
  sourceList_.AddItem(std::string(kPinnedEntry));
  // Only lines with an address become items, so item n keeps address n.
  for (CatalogueEntry& entry : ParseCatalogue(SourceCatalogue())) {
    sourceAddresses_.push_back(std::move(entry.address));
    sourceList_.AddItem(entry.name);
  }
  sourceList_.SetSelectionHandler([this](HWND list, int index) { OnSourceSelected(list, index); });
  sourceList_.SetSelected(0);  // no redraw: item 0 is drawn selected from the first paint
  ShowEntry(0);
}

void App::OnMainWindowDestroying() {
  // The graphics before the bitmap it draws on.
  shareGraphics_.Release();
  shareBitmap_.Release();
  captionFont_.Release();
  captionBrush_.Release();
  appGdiplus_.Shutdown();
}

void App::OnSourceSelected(HWND, int index) { ShowEntry(index); }

void App::ShowEntry(int index) {
  if (index == 0) {
    shownEntry_ = 0;
    picture_.SetPicture(CardPicture());
    return;
  }
  if (index < 0 || static_cast<std::size_t>(index) > sourceAddresses_.size()) return;
  shownEntry_ = index;
  qr::GenerateOptions options;
  options.inputFlags = 0;
  options.version = kCodeVersion;
  options.level = kCodeLevel;
  options.darkColour = kBlack;
  options.lightColour = kWhite;
  // A failed encode leaves no code: the image bytes are then empty and the
  // box shows no picture.
  qrObject_.Generate(sourceAddresses_[static_cast<std::size_t>(index) - 1], options);
  // Drawn at the box's device size, so every module edge falls on a whole
  // device pixel and nothing stretches the bitmap.
  qr::ImageComposition composition;
  composition.size = Scaled(kPictureSize);
  std::vector<std::uint8_t> code = qrObject_.EncodeToImageBytes(composition, 0);
  if (dpi_ != kBaseDpi) {
    qr::ImageComposition share;
    share.size = kPictureSize;
    shareCode_ = qrObject_.EncodeToImageBytes(share, 0);
    shownCode_ = code;
  } else {
    shareCode_.clear();
    shownCode_.clear();
  }
  picture_.SetPicture(code, dpi_);
  picture_.SetTag(sourceList_.GetItemText(index));
}

void App::OnPictureLeftButtonDown() {
  // Nothing to draw on before the window's created event or after its end.
  if (!shareGraphics_.GetNativeHandle()) return;
  draw::Image image;
  const bool scaledCode = !shareCode_.empty() && picture_.Picture() == shownCode_;
  const bool loaded =
      image.LoadFromBytes(ReadableBmpHeader(scaledCode ? shareCode_ : picture_.Picture()));
  shareGraphics_.Clear(ArgbFromRgb(kWhite, 255));
  // A picture that cannot be loaded leaves the share image white apart from
  // the caption.
  if (loaded) {
    shareGraphics_.DrawImageRect(image, 0.0f, static_cast<float>(kCaptionBand),
                                 static_cast<float>(kPictureSize),
                                 static_cast<float>(kPictureSize));
  }
  const std::wstring caption = WideFromGbk(kCaptionPrefix) + WideFromGbk(picture_.Tag());
  const draw::RectF layout = MakeLayoutRect(6.0f, 6.0f, static_cast<float>(kShareWidth), 24.0f);
  const draw::StringFormat defaultFormat;  // never created: the library's default layout
  shareGraphics_.DrawStringW(Utf16Bytes(caption), captionFont_, captionBrush_, layout,
                             defaultFormat);
  const draw::ByteBuffer png = shareBitmap_.SaveToBytes(std::string(kPngFormat));
  CopyBitmapToClipboard(mainWindow_.Handle(), png);
  image.Release();
}

}  // namespace varnelo::app
