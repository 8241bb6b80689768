// The display binding with real windows and real paint messages: placement
// read back from the window, the properties, attaching twice, detaching, bad
// input, what a window shows after Generate, Release or its own destruction,
// and the GDI objects painting leaves behind.
#include "qr/object/binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qr/object/display_properties.h"
#include "qr/object/qr_code.h"
#include "tests/qr/object/binding_test_support.h"
#include "tests/qr/object/test_images.h"

namespace varnelo::qr {
namespace {

using testing::Capture;
using testing::CaptureDc;
using testing::GdiObjectCount;
using testing::MakeBmp;
using testing::ReadBitmap;
using testing::ReferenceSpeckle;

// Any pixel of this colour came from HostProc, so a render showing only this colour means nothing
// else drew.
constexpr RgbColor kOwnPaint = 0xFF00FF;  // what the host paints itself
// This colour appears only where the window was erased and neither fill nor picture covered it, as
// with kNoFill.
constexpr RgbColor kErase = 0x996633;     // the host class's background brush
constexpr RgbColor kFill = 0x00FF00;
// Over a picture, dark modules take this colour, which tells them apart from black modules drawn
// without one.
constexpr RgbColor kPicture = 0x402010;  // a dark background picture
constexpr RgbColor kLogoColour = 0x0000FF;
constexpr RgbColor kWhite = 0xFFFFFF;
constexpr RgbColor kBlack = 0x000000;

// Counts HostProc's own WM_PAINT handling, so a test can see that paint messages reached the
// window's procedure.
int OwnPaints = 0;

// Fills the update region in kOwnPaint and validates it with EndPaint; every other message goes to
// the default procedure.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ++OwnPaints;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(kOwnPaint);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

const char* HostClass() {
  // The static local registers the class only once per run, the first time any host is made.
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = CreateSolidBrush(kErase);
    wc.lpszClassName = "VarneloBindingTestHost";
    RegisterClassA(&wc);
    return "VarneloBindingTestHost";
  }();
  return name;
}

// One top-level window for the run; each test puts its hosts into it.
HWND Frame() {
  // Created on first use and kept for the whole run; hosts are its visible children, so they paint
  // into a real window DC.
  static HWND frame =
      CreateWindowExA(WS_EX_TOPMOST, HostClass(), "binding test", WS_POPUP | WS_VISIBLE, 30, 30,
                      420, 420, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return frame;
}

win::Window MakeHost(int width, int height) {
  // Each host sits at the frame's top-left corner, sized as requested, and is destroyed through
  // the win::Window wrapper.
  return win::Window(CreateWindowExA(0, HostClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                     Frame(), nullptr, GetModuleHandleA(nullptr), nullptr));
}

// Erases and paints the whole client now and reads back what it shows.
Capture Render(HWND window) {
  // RDW_UPDATENOW sends the erase and paint before returning, so the capture sees the finished
  // frame rather than an older one.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(window, &client);
  win::WindowDc dc(window);
  return CaptureDc(dc.get(), client.right, client.bottom);
}

template <typename Match>
std::optional<PixelBox> BoundingBox(const Capture& image, Match match) {
  // The box starts inverted (left at width, right at -1), so the first match sets all four edges.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (match(image.At(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // If right is still -1, no pixel matched.
  if (right < 0) return std::nullopt;
  // Edges are inclusive, so a match from x 50 through 149 gives width 100.
  return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

bool ShowsOnlyItsOwnPaint(HWND window) {
  // True when no pixel differs from kOwnPaint, meaning the window painted itself with nothing
  // layered on top.
  return !BoundingBox(Render(window), [](RgbColor p) { return p != kOwnPaint; });
}

// The code image stretched into box, checked at the centre of every module.
// dark: the colour a dark module shows (the background's with one).
void ExpectCodeIn(const Capture& image, const PixelBox& box, const QrCode& code,
                  RgbColor dark = kBlack) {
  // Reads the object's bitmap back, so the check follows whatever the code holds rather than a
  // fixed pattern.
  const testing::BitmapPixels modules = ReadBitmap(code.GetCodeBitmap());
  ASSERT_GT(modules.width, 0);
  int wrong = 0;
  for (int row = 0; row < modules.height; ++row)
    for (int column = 0; column < modules.width; ++column) {
      // Samples the middle of each module's stretched span; box {50, 0, 100, 100} with 23 modules
      // puts column 0 at 50 + 2 = 52.
      const int x = box.x + static_cast<int>((column + 0.5) * box.width / modules.width);
      const int y = box.y + static_cast<int>((row + 0.5) * box.height / modules.height);
      // Only pure black counts as dark; every other module pixel is expected to be white.
      const RgbColor expected = modules.At(column, row) == kBlack ? dark : kWhite;
      wrong += image.At(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

HANDLE Property(HWND window, int index) { return GetPropA(window, kDisplayProperties[index]); }
long long PropertyValue(HWND window, int index) {
  // Numeric properties are stored as the handle value itself, and the signed cast reads back
  // negatives such as -1 and -5.
  return reinterpret_cast<std::intptr_t>(Property(window, index));
}
// The display properties the window carries, whatever their values (0 too).
std::vector<std::string> DisplayPropertiesOf(HWND window) {
  // Unlike Property, this tells a property set to 0 apart from an absent one, because GetPropA
  // returns null for both.
  std::vector<std::string> names;
  // The vector's address goes in as the callback's data parameter and comes back as found.
  EnumPropsExA(
      window,
      [](HWND, LPSTR name, HANDLE, ULONG_PTR found) -> BOOL {
        // Properties named by an atom come as a number below 0x10000.
        if (reinterpret_cast<ULONG_PTR>(name) < 0x10000) return TRUE;
        for (const char* display : kDisplayProperties)
          if (std::strcmp(name, display) == 0)
            reinterpret_cast<std::vector<std::string>*>(found)->push_back(name);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&names));
  return names;
}
// Counts only the binding's property names, so other properties on the window do not change the
// result.
int PropertiesSet(HWND window) { return static_cast<int>(DisplayPropertiesOf(window).size()); }
bool HasProperty(HWND window, int index) {
  for (const std::string& name : DisplayPropertiesOf(window))
    if (name == kDisplayProperties[index]) return true;
  return false;
}
// Comparing this value before and after an attach shows whether the window was subclassed.
LONG_PTR Procedure(HWND window) { return GetWindowLongPtrA(window, GWLP_WNDPROC); }

ByteBuffer Picture(int width, int height, RgbColor colour) {
  // Every pixel is the same colour, encoded as BMP bytes by MakeBmp.
  return MakeBmp(width, height, [colour](int, int) { return colour; });
}

QrCode CodeOfVersion(int version, GenerateOptions options = {}) {
  QrCode code;
  options.version = version;
  // EXPECT rather than ASSERT, because a fatal gtest assertion cannot sit in a function that
  // returns a value; a failed Generate still returns the object.
  EXPECT_TRUE(code.Generate("VARNELO", options));
  return code;
}

TEST(AttachToWindow, PlacesTheCodeByMode) {
  struct Case {
    int width, height, mode, displaySize, version;
    PixelBox code;
  } cases[] = {
      {200, 100, 0, 0, 1, {50, 0, 100, 100}},   // fit: square of the shorter side
      {300, 300, 2, 0, 8, {124, 124, 51, 51}},  // centre, 1:1
      {400, 300, 7, 150, 1, {250, 150, 150, 150}}, {120, 80, 1, 0, 1, {0, 0, 120, 80}},  // stretch
      {200, 100, 5, 0, 1, {177, 0, 23, 23}},       {200, 100, 10, 46, 1, {0, 27, 46, 46}},
  };
  // Mode 5 at display size 0 puts the 23-pixel image 1:1 at the top right (200 - 23 = 177). Mode
  // 10 at size 46 centres it vertically at (100 - 46) / 2 = 27.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " on " << c.width << " x " << c.height);
    const QrCode code = CodeOfVersion(c.version);
    win::Window host = MakeHost(c.width, c.height);
    QrCode painter = code;  // a clone paints the same code
    ASSERT_TRUE(painter.AttachToWindow(host.get(), c.mode,
                                       {.fillColour = kFill, .displaySize = c.displaySize}));
    const Capture image = Render(host.get());
    // The code box, margins included, is the only area that differs from the fill.
    EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p != kFill; }), c.code);
    ExpectCodeIn(image, c.code, code);
  }
}

TEST(AttachToWindow, SetsThePictureBehindTheCode) {
  struct Case {
    const char* name;
    int width, height, mode;
    DisplayOptions options;
    PixelBox background;           // as far as it lies in the client
    std::optional<PixelBox> code;  // none: display size 0 in modes 0 and 1
  } cases[] = {
      {"top centre",
       400,
       300,
       4,
       {.displaySize = 80, .background = Picture(200, 100, kPicture)},
       {100, 0, 200, 100},
       PixelBox{160, 10, 80, 80}},
      {"fit, size 0",
       300,
       400,
       0,
       {.background = Picture(200, 100, kPicture)},
       {0, 125, 300, 150},
       std::nullopt},
      {"stretch, size 0",
       300,
       400,
       1,
       {.background = Picture(200, 100, kPicture)},
       {0, 0, 300, 400},
       std::nullopt},
      {"centre with offsets",
       300,
       300,
       2,
       {.background = Picture(100, 100, kPicture), .offsetX = 10, .offsetY = -5},
       {100, 100, 100, 100},
       PixelBox{148, 133, 23, 23}},
      // Only the width given: the height stays the picture's own.
      {"width only",
       300,
       300,
       2,
       {.background = Picture(100, 100, kPicture), .backgroundWidth = 120},
       {90, 100, 120, 100},
       PixelBox{138, 138, 23, 23}},
      {"bottom left, picture stretched",
       300,
       300,
       9,
       {.background = Picture(100, 100, kPicture), .backgroundWidth = 50, .backgroundHeight = 40},
       {0, 260, 50, 40},
       PixelBox{13, 268, 23, 23}},
      // Bytes that do not decode: no picture, offsets ignored.
      {"undecodable picture",
       300,
       300,
       2,
       {.background = ByteBuffer{'B', 'M', 1, 2, 3}, .offsetX = 40},
       {138, 138, 23, 23},
       PixelBox{138, 138, 23, 23}},
  };
  // One version-1 code, 23 pixels square at 1:1, is copied for each case.
  const QrCode code = CodeOfVersion(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QrCode painter = code;
    win::Window host = MakeHost(c.width, c.height);
    DisplayOptions options = c.options;
    options.fillColour = kFill;
    ASSERT_TRUE(painter.AttachToWindow(host.get(), c.mode, options));
    const Capture image = Render(host.get());
    // The non-fill box is the picture. For "centre with offsets", the picture is 100 x 100 at
    // (100, 100), and the code's centre moves to 150 + 10 and 150 - 5, putting its corner at (148,
    // 133).
    EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p != kFill; }), c.background);
    // Light modules are the only white; dark ones show the picture.
    EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p == kWhite; }), c.code);
    // Only the undecodable case passes five bytes, so the size separates it from real pictures.
    const bool decodable = c.options.background->size() > 5;
    // With a picture, dark modules let it show through as kPicture; without one they are black.
    if (c.code) ExpectCodeIn(image, *c.code, code, decodable ? kPicture : kBlack);
  }
}

TEST(AttachToWindow, PastesTheLogo) {
  struct Case {
    const char* name;
    int width, height, mode;
    DisplayOptions options;
    PixelBox logo;
  } cases[] = {
      {"fit", 200, 100, 0, {}, {90, 45, 20, 10}},
      {"top left", 200, 100, 3, {}, {1, 6, 20, 10}},
      // Scaled with the picture (k = 1.5), also when the code is not shown.
      {"fit over a picture",
       300,
       400,
       0,
       {.background = Picture(200, 100, kPicture)},
       {135, 192, 30, 15}},
  };
  // A 20 x 10 solid logo in a colour of its own, so its bounding box is easy to find.
  const QrCode code = CodeOfVersion(1, {.logo = Picture(20, 10, kLogoColour)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QrCode painter = code;
    win::Window host = MakeHost(c.width, c.height);
    ASSERT_TRUE(painter.AttachToWindow(host.get(), c.mode, c.options));
    const Capture image = Render(host.get());
    // In mode 3 the logo is centred on the 23-pixel code at (0, 0): (23 - 20) / 2 = 1 and (23 -
    // 10) / 2 = 6, truncated.
    EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p == kLogoColour; }), c.logo);
  }
}

// A code without margins, so its last module column and row hold dark
// modules, tripled onto a black picture with speckle.
TEST(AttachToWindow, SpeckleSparesTheCodeAndOutlivesGenerate) {
  QrCode code =
      CodeOfVersion(1, {.marginLeft = 0, .marginBottom = 0, .marginTop = 0, .marginRight = 0});
  // Zero margins leave only the bare 21 modules of version 1.
  ASSERT_EQ(code.GetImageWidth(), 21);
  const testing::BitmapPixels modules = ReadBitmap(code.GetCodeBitmap());
  // The noise is copied out now, because the later Generate replaces the object's bytes.
  const std::vector<std::uint8_t> noise(code.NoiseBytes().begin(), code.NoiseBytes().end());
  win::Window host = MakeHost(300, 300);
  // Display size 63 is three pixels per module, so each module becomes a 3 x 3 block.
  ASSERT_TRUE(code.AttachToWindow(host.get(), 2,
                                  {.fillColour = kFill,
                                   .displaySize = 63,
                                   .background = Picture(150, 150, kBlack),
                                   .speckle = true}));
  // The 150-pixel picture centred in the 300-pixel client starts at 75; the 63-pixel code starts
  // at (300 - 63) / 2 = 118, truncated.
  const PixelBox background{75, 75, 150, 150};
  const PixelBox codeBox{118, 118, 63, 63};
  const std::vector<bool> lit = ReferenceSpeckle(300, 300, background, codeBox, 21, 21, noise);

  const Capture first = Render(host.get());
  int wrong = 0;
  int lightCells = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inBackground = x >= 75 && x < 225 && y >= 75 && y < 225;
      const bool inCode = x >= 118 && x < 181 && y >= 118 && y < 181;
      RgbColor expected = kFill;
      if (inCode) {
        // Inside the code the module's own colour is expected, because dark modules show the black
        // picture.
        expected = modules.At((x - 118) / 3, (y - 118) / 3);
      } else if (inBackground) {
        const bool on = lit[static_cast<std::size_t>(y) * 300 + x];
        lightCells += on;
        // Around the code, speckle cells are white and the rest show the black picture; the fill
        // appears only outside the picture.
        expected = on ? kWhite : kBlack;
      }
      wrong += first.At(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lightCells, 0);

  // A new code replaces the object's bitmap and noise; the window goes on
  // painting what it was given, from its own copies.
  ASSERT_TRUE(code.Generate("ANOTHER TEXT ALTOGETHER", {.version = 2}));
  // Property 1 holds the window's own bitmap, not the new one the object now owns.
  EXPECT_NE(Property(host.get(), 1), code.GetCodeBitmap());
  // Identical pixels show the window still paints the first code and its noise after the
  // regeneration.
  EXPECT_EQ(Render(host.get()).pixels, first.pixels);
}

TEST(AttachToWindow, DefaultsAndNoFill) {
  const QrCode code = CodeOfVersion(1);
  win::Window host = MakeHost(200, 100);
  QrCode painter = code;
  // Mode 0 and white fill when omitted.
  ASSERT_TRUE(painter.AttachToWindow(host.get()));
  Capture image = Render(host.get());
  // White at both corners shows the default fill covering the whole client around the fitted code.
  EXPECT_EQ(image.At(0, 0), kWhite);
  EXPECT_EQ(image.At(199, 99), kWhite);
  ExpectCodeIn(image, {50, 0, 100, 100}, code);

  // -1: the client keeps what the window's erase left.
  ASSERT_TRUE(painter.AttachToWindow(host.get(), 2, {.fillColour = kNoFill}));
  image = Render(host.get());
  // With kNoFill the class's erase brush remains at the corners. The code sits 1:1 in the centre
  // at (200 - 23) / 2 = 88 and (100 - 23) / 2 = 38.
  EXPECT_EQ(image.At(0, 0), kErase);
  EXPECT_EQ(image.At(199, 99), kErase);
  EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p != kErase; }), (PixelBox{88, 38, 23, 23}));
  ExpectCodeIn(image, {88, 38, 23, 23}, code);
}

TEST(AttachToWindow, StoresTheNineteenProperties) {
  QrCode code = CodeOfVersion(1, {.lightColour = 0xEEFFEE, .logo = Picture(20, 10, kLogoColour)});
  win::Window host = MakeHost(300, 300);
  const LONG_PTR own = Procedure(host.get());
  ASSERT_TRUE(code.AttachToWindow(host.get(), 6,
                                  {.fillColour = kNoFill,
                                   .displaySize = 40,
                                   .background = Picture(100, 80, kPicture),
                                   .backgroundWidth = 90,
                                   .backgroundHeight = 70,
                                   .offsetX = 7,
                                   .offsetY = -5,
                                   .speckle = true}));
  EXPECT_TRUE(code.IsAttached(host.get()));
  // The binding subclasses the window, replacing its procedure.
  EXPECT_NE(Procedure(host.get()), own);
  // Index 0 holds the original procedure, 2 and 3 the code size, 4 the mode, 6 and 7 the logo
  // size, and 8 the light colour. Index 9 holds the fill (-1 for kNoFill), 10 the display size, 12
  // to 15 the background size and offsets, 17 the noise length and 18 the speckle flag. The zeros
  // at 1, 5, 11 and 16 are not compared.
  const long long expected[] = {
      own, 0,  23, 23, 6,  0, 20, 10, 0xEEFFEE,
      -1,  40, 0,  90, 70, 7, -5, 0,  static_cast<long long>(code.NoiseBytes().size()),
      1};
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(kDisplayProperties[i]);
    // These indices hold the two bitmap copies, the logo and the noise pointer, whose values vary
    // from run to run, so only their presence is checked.
    if (i == 1 || i == 5 || i == 11 || i == 16) {
      EXPECT_NE(Property(host.get(), i), nullptr);
    } else {
      EXPECT_EQ(PropertyValue(host.get(), i), expected[i]);
    }
  }
  // The bitmaps are the binding's own copies, of the right sizes.
  const HANDLE codeCopy = Property(host.get(), 1);
  EXPECT_NE(codeCopy, code.GetCodeBitmap());
  const auto size = [](HANDLE bitmap) {
    BITMAP record{};
    GetObject(bitmap, sizeof record, &record);
    return std::pair{record.bmWidth, record.bmHeight};
  };
  EXPECT_EQ(size(codeCopy), (std::pair<LONG, LONG>{23, 23}));
  EXPECT_EQ(size(Property(host.get(), 5)), (std::pair<LONG, LONG>{20, 10}));
  // The background copy has the requested 90 x 70 size, not the picture's 100 x 80.
  EXPECT_EQ(size(Property(host.get(), 11)), (std::pair<LONG, LONG>{90, 70}));
  const auto* noise = static_cast<const std::uint8_t*>(Property(host.get(), 16));
  // The test requires 23 * 23 * 10 / 8 = 661 noise bytes for this code.
  ASSERT_EQ(code.NoiseBytes().size(), 23u * 23 * 10 / 8);
  EXPECT_EQ(std::memcmp(noise, code.NoiseBytes().data(), code.NoiseBytes().size()), 0);
  // The same bytes at a different address show the window holds its own copy of the noise.
  EXPECT_NE(noise, code.NoiseBytes().data());
}

TEST(AttachToWindow, SecondAttachReplacesTheFirst) {
  QrCode code = CodeOfVersion(1);
  win::Window host = MakeHost(200, 100);
  const LONG_PTR own = Procedure(host.get());
  ASSERT_TRUE(code.AttachToWindow(host.get(), 4, {.background = Picture(60, 60, kPicture)}));
  EXPECT_EQ(PropertiesSet(host.get()), 19);
  ASSERT_TRUE(code.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  // The window's own procedure is kept, not the binding's; no background left.
  EXPECT_EQ(PropertyValue(host.get(), 0), own);
  EXPECT_EQ(PropertyValue(host.get(), 4), 3);
  // Without a background, indices 11 to 18 are dropped, leaving 11 properties.
  EXPECT_EQ(PropertiesSet(host.get()), 11);
  for (int i = 11; i < 19; ++i) EXPECT_FALSE(HasProperty(host.get(), i)) << kDisplayProperties[i];
  // Mode 3 puts the 23-pixel code at the top left.
  EXPECT_EQ(BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }),
            (PixelBox{0, 0, 23, 23}));

  // One detach undoes it all.
  EXPECT_TRUE(code.DetachFromWindow(host.get()));
  EXPECT_FALSE(code.IsAttached(host.get()));
  EXPECT_EQ(PropertiesSet(host.get()), 0);
  EXPECT_EQ(Procedure(host.get()), own);
  const int paints = OwnPaints;
  const Capture image = Render(host.get());
  // Paint reaches HostProc again, and nothing is drawn over it.
  EXPECT_GT(OwnPaints, paints);
  EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p != kOwnPaint; }), std::nullopt);
  EXPECT_TRUE(code.DetachFromWindow(host.get()));  // not attached: nothing to undo
}

LRESULT CALLBACK UnicodeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Default handling goes through DefWindowProcW, so text messages stay wide for this window.
  if (message == WM_PAINT) return HostProc(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A Unicode window: the binding forwards to its procedure through the ANSI
// calls, and detaching gives the window back as it was.
TEST(AttachToWindow, UnicodeWindowGetsItsOwnProcedureBack) {
  // Registered once, with the same erase brush as the ANSI host class.
  static const wchar_t* kClass = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = UnicodeHostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(kErase);
    wc.lpszClassName = L"VarneloBindingTestUnicodeHost";
    RegisterClassW(&wc);
    return L"VarneloBindingTestUnicodeHost";
  }();
  win::Window host(CreateWindowExW(0, kClass, L"\x798F", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                   Frame(), nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(host);
  const LONG_PTR own = GetWindowLongPtrW(host.get(), GWLP_WNDPROC);
  QrCode code = CodeOfVersion(1);
  ASSERT_TRUE(code.AttachToWindow(host.get(), 2, {.fillColour = kFill}));
  // Mode 2 centres the 23-pixel code in 100 pixels: (100 - 23) / 2 = 38.
  EXPECT_EQ(BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }),
            (PixelBox{38, 38, 23, 23}));
  // Other messages still reach the window's procedure, text intact.
  wchar_t title[8] = {};
  // One character comes back unchanged, showing the text request reached the window's own
  // procedure intact through the binding.
  EXPECT_EQ(GetWindowTextW(host.get(), title, 8), 1);
  EXPECT_EQ(title[0], L'\x798F');

  ASSERT_TRUE(code.DetachFromWindow(host.get()));
  // Attaching and detaching did not turn the window into an ANSI window.
  EXPECT_TRUE(IsWindowUnicode(host.get()));
  EXPECT_EQ(GetWindowLongPtrW(host.get(), GWLP_WNDPROC), own);
  EXPECT_TRUE(ShowsOnlyItsOwnPaint(host.get()));
}

TEST(AttachToWindow, SecondObjectTakesTheWindowOver) {
  QrCode first = CodeOfVersion(1);
  QrCode second = CodeOfVersion(2);
  win::Window host = MakeHost(200, 100);
  const LONG_PTR own = Procedure(host.get());
  ASSERT_TRUE(first.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  ASSERT_TRUE(second.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  // The second attach records the host's own procedure, not the first binding's.
  EXPECT_EQ(PropertyValue(host.get(), 0), own);
  // Version 2's image is 27 pixels, so this box shows the second code is being painted.
  EXPECT_EQ(BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }),
            (PixelBox{0, 0, 27, 27}));
  // A window holds one binding at a time, and the first object has lost it.
  EXPECT_FALSE(first.IsAttached(host.get()));
  EXPECT_TRUE(second.IsAttached(host.get()));
  // The first object undoes nothing of the second's binding: not by
  // detaching, nor by its release or its end.
  const auto secondPaints = [&] {
    return BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }) ==
           PixelBox{0, 0, 27, 27};
  };
  // The first object's detach succeeds, as for any window it does not hold, and the second's
  // binding keeps painting.
  EXPECT_TRUE(first.DetachFromWindow(host.get()));
  EXPECT_TRUE(secondPaints());
  ASSERT_TRUE(first.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  ASSERT_TRUE(second.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  // Releasing the first object leaves the second's binding alone.
  first.Release();
  EXPECT_TRUE(second.IsAttached(host.get()));
  EXPECT_TRUE(secondPaints());
  {
    // When the block ends, third is destroyed after second has retaken the window, so its
    // destructor must leave second's binding in place.
    QrCode third = CodeOfVersion(3);
    ASSERT_TRUE(third.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
    ASSERT_TRUE(second.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  }
  EXPECT_TRUE(second.IsAttached(host.get()));
  EXPECT_TRUE(secondPaints());
  EXPECT_EQ(PropertyValue(host.get(), 0), own);
  // The owner's detach gives the window back.
  EXPECT_TRUE(second.DetachFromWindow(host.get()));
  EXPECT_FALSE(second.IsAttached(host.get()));
  EXPECT_EQ(Procedure(host.get()), own);
  EXPECT_EQ(PropertiesSet(host.get()), 0);
  EXPECT_TRUE(ShowsOnlyItsOwnPaint(host.get()));
}

// Whatever subclassed the host after the binding keeps its place in the chain
// when the binding is undone.
int LaterMessages = 0;
// The procedure LaterSubclass forwards to, which is the binding's procedure at the time the
// subclass is installed.
WNDPROC LaterPrevious = nullptr;
LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Counts every message, showing the subclass still sits in the chain.
  ++LaterMessages;
  return CallWindowProcA(LaterPrevious, window, message, wParam, lParam);
}

TEST(AttachToWindow, DetachUnderALaterSubclassStaysInTheChain) {
  QrCode code = CodeOfVersion(1);
  win::Window host = MakeHost(100, 100);
  const LONG_PTR own = Procedure(host.get());
  ASSERT_TRUE(code.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  // Installs a subclass above the binding, so the binding's procedure is no longer the window's
  // current one.
  LaterPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(host.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterSubclass)));

  ASSERT_TRUE(code.DetachFromWindow(host.get()));
  EXPECT_FALSE(code.IsAttached(host.get()));
  // Detach leaves the later subclass current rather than overwriting the window procedure.
  EXPECT_EQ(Procedure(host.get()), reinterpret_cast<LONG_PTR>(&LaterSubclass));
  EXPECT_EQ(PropertiesSet(host.get()), 1) << "only the previous procedure, for passing on";
  LaterMessages = 0;
  // The host's own paint shows, reached through LaterSubclass and the binding's pass-through.
  EXPECT_TRUE(ShowsOnlyItsOwnPaint(host.get()));
  EXPECT_GT(LaterMessages, 0);

  // Bound again, through the same chain; the later subclass still sees
  // every message.
  ASSERT_TRUE(code.AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  EXPECT_EQ(Procedure(host.get()), reinterpret_cast<LONG_PTR>(&LaterSubclass));
  // Index 0 still names the host's own procedure after rebinding through the chain.
  EXPECT_EQ(PropertyValue(host.get(), 0), own);
  LaterMessages = 0;
  EXPECT_EQ(BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }),
            (PixelBox{0, 0, 23, 23}));
  EXPECT_GT(LaterMessages, 0);
  ASSERT_TRUE(code.DetachFromWindow(host.get()));
  // Destroying the window ends the pass-through cleanly.
  HWND window = host.get();
  // Resetting the wrapper destroys the window while the pass-through is still in its chain.
  host.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(PropertiesSet(window), 0);
}

// A growing container moves its QR objects: their windows stay bound.
TEST(AttachToWindow, MovedObjectsKeepTheirWindows) {
  win::Window host = MakeHost(100, 100);
  std::vector<QrCode> codes;
  codes.push_back(CodeOfVersion(1));
  ASSERT_TRUE(codes[0].AttachToWindow(host.get(), 3, {.fillColour = kFill}));
  // Twenty more elements make the vector grow past one element, moving codes[0].
  for (int i = 0; i < 20; ++i) codes.emplace_back();
  EXPECT_TRUE(codes[0].IsAttached(host.get()));
  EXPECT_EQ(BoundingBox(Render(host.get()), [](RgbColor p) { return p != kFill; }),
            (PixelBox{0, 0, 23, 23}));

  // Moving hands the binding to the new object, and the moved-from one no longer counts as
  // attached.
  QrCode moved = std::move(codes[0]);
  EXPECT_TRUE(moved.IsAttached(host.get()));
  EXPECT_FALSE(codes[0].IsAttached(host.get()));
  // Clearing destroys the moved-from object without undoing the binding now held by moved.
  codes.clear();
  EXPECT_TRUE(moved.IsAttached(host.get()));
  // The moved-from object is like a new one.
  QrCode emptied = CodeOfVersion(2);
  QrCode taker = std::move(emptied);
  EXPECT_FALSE(emptied.HasCode());
  // A moved-from object can generate a code again.
  EXPECT_TRUE(emptied.Generate("AGAIN", {.version = 1}));
  EXPECT_TRUE(taker.HasCode());
  // Release on the moved-to object detaches the window it took over.
  moved.Release();
  EXPECT_TRUE(ShowsOnlyItsOwnPaint(host.get()));
}

TEST(AttachToWindow, RefusesBadInputAndLeavesTheWindowAlone) {
  QrCode code = CodeOfVersion(1);
  win::Window host = MakeHost(100, 100);
  const LONG_PTR own = Procedure(host.get());
  // release() takes the handle out of the wrapper, so the wrapper does not destroy it a second
  // time.
  HWND destroyed = MakeHost(10, 10).release();
  DestroyWindow(destroyed);
  struct Case {
    const char* name;
    HWND window;
    int mode;
    DisplayOptions options;
  } cases[] = {
      {"no handle", nullptr, 0, {}},
      {"destroyed window", destroyed, 0, {}},
      {"another process's window", GetDesktopWindow(), 0, {}},
      {"mode -1", host.get(), -1, {}},
      {"mode 11", host.get(), 11, {}},
      {"negative display size", host.get(), 2, {.displaySize = -1}},
  };
  // Each bad input must fail, and no case may leave a binding behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(code.AttachToWindow(c.window, c.mode, c.options));
    EXPECT_FALSE(code.IsAttached(c.window));
  }
  EXPECT_EQ(PropertiesSet(host.get()), 0);
  // Nothing was stored on the other process's desktop window.
  EXPECT_EQ(PropertiesSet(GetDesktopWindow()), 0);
  EXPECT_EQ(Procedure(host.get()), own);
  // An absent or destroyed handle fails, unlike a live window that is merely unbound, which
  // returns true.
  EXPECT_FALSE(code.DetachFromWindow(nullptr));
  EXPECT_FALSE(code.DetachFromWindow(destroyed));
}

TEST(AttachToWindow, WithoutACodeTheWindowPaintsItself) {
  QrCode empty;
  win::Window host = MakeHost(100, 100);
  // Attaching without a generated code succeeds but stores no code bitmap.
  ASSERT_TRUE(empty.AttachToWindow(host.get(), 2, {.fillColour = kFill}));
  EXPECT_EQ(Property(host.get(), 1), nullptr);
  const int paints = OwnPaints;
  const Capture image = Render(host.get());
  // The host still receives its paint message and handles it.
  EXPECT_GT(OwnPaints, paints);
  EXPECT_EQ(BoundingBox(image, [](RgbColor p) { return p != kOwnPaint; }), std::nullopt);
}

TEST(AttachToWindow, ReleaseAndDestructionDetachEveryWindow) {
  win::Window one = MakeHost(120, 120);
  win::Window two = MakeHost(100, 100);
  QrCode code = CodeOfVersion(1);
  // Binds two windows, one with a picture and speckle, so Release must undo both kinds of state.
  ASSERT_TRUE(code.AttachToWindow(one.get(), 2,
                                  {.background = Picture(80, 80, kPicture), .speckle = true}));
  ASSERT_TRUE(code.AttachToWindow(two.get(), 0));
  // A single Release detaches every window the object holds.
  code.Release();
  for (HWND window : {one.get(), two.get()}) {
    EXPECT_FALSE(code.IsAttached(window));
    EXPECT_EQ(PropertiesSet(window), 0);
    EXPECT_TRUE(ShowsOnlyItsOwnPaint(window));
  }
  {
    QrCode scoped = CodeOfVersion(1);
    // The destructor of scoped, at the block's end, detaches the window.
    ASSERT_TRUE(scoped.AttachToWindow(one.get(), 3));
  }
  EXPECT_EQ(PropertiesSet(one.get()), 0);
  EXPECT_TRUE(ShowsOnlyItsOwnPaint(one.get()));
}

// Attaches three times with different modes and options, painting after each. This exercises
// replacement and the background, speckle and no-fill paths, each of which creates and frees GDI
// objects.
void BindAndPaint(QrCode& code, HWND window) {
  ASSERT_TRUE(code.AttachToWindow(
      window, 2,
      {.displaySize = 46, .background = Picture(90, 90, kPicture), .offsetX = 3, .speckle = true}));
  Render(window);
  ASSERT_TRUE(code.AttachToWindow(window, 0, {.fillColour = kNoFill}));
  Render(window);
  ASSERT_TRUE(
      code.AttachToWindow(window, 1, {.background = Picture(50, 40, kPicture), .speckle = true}));
  Render(window);
}

TEST(AttachToWindow, LeavesNoGdiObjectsBehind) {
  QrCode code = CodeOfVersion(1, {.logo = Picture(20, 10, kLogoColour)});
  win::Window host = MakeHost(150, 150);
  BindAndPaint(code, host.get());  // the object's own background bitmap exists from here on
  ASSERT_TRUE(code.DetachFromWindow(host.get()));
  // The baseline is taken after one full cycle and a detach.
  const long before = GdiObjectCount();
  ASSERT_GT(before, 0);
  // Five further cycles must bring the count back exactly to the baseline.
  for (int cycle = 0; cycle < 5; ++cycle) {
    BindAndPaint(code, host.get());
    ASSERT_TRUE(code.DetachFromWindow(host.get()));
    Render(host.get());
  }
  EXPECT_EQ(GdiObjectCount(), before);

  // A window destroyed while bound takes its copies with it.
  win::Window doomed = MakeHost(80, 80);
  BindAndPaint(code, doomed.get());
  ASSERT_TRUE(code.IsAttached(doomed.get()));
  const HWND handle = doomed.get();
  // Destroying the window while it is bound must free the binding's copies.
  doomed.reset();
  EXPECT_EQ(GdiObjectCount(), before);
  // Once the window is gone, detaching fails and the object no longer reports it as attached.
  EXPECT_FALSE(code.DetachFromWindow(handle));
  EXPECT_FALSE(code.IsAttached(handle));
}

}  // namespace
}  // namespace varnelo::qr
