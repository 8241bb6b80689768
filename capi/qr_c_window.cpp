// The C interface's window binding (Windows only): a QR object of its own per
// bound window, made from the front door's symbol, so a window shows exactly
// what varnelo_qr_encode_text makes of the same text and options.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "capi/qr_c_shared.h"
#include "qr/object/qr_code.h"
#include "varnelo/qr.h"

namespace qr = varnelo::qr;

struct varnelo_qr_window_code {
  qr::QrCode code;
  HWND window = nullptr;
};

namespace {

// The display options of the first release: every field up to speckle.
constexpr std::size_t kDisplaySizeV1 = offsetof(varnelo_qr_display_options, speckle) + sizeof(int);

bool IsColour(unsigned long colour) { return colour <= 0xFFFFFFUL; }

int ReadDisplay(const varnelo_qr_display_options* given, varnelo_qr_display_options& out) {
  varnelo_qr_display_options_init(&out);
  if (!given) return VARNELO_QR_OK;
  if (given->struct_size < kDisplaySizeV1 ||
      given->struct_size > sizeof(varnelo_qr_display_options))
    return VARNELO_QR_ERROR_BAD_OPTION;
  std::memcpy(&out, given, given->struct_size);
  if (out.mode < VARNELO_QR_DISPLAY_FIT || out.mode > VARNELO_QR_DISPLAY_LEFT ||
      out.display_size < 0 || out.margin < 0 || out.margin > VARNELO_QR_MAX_MARGIN ||
      !IsColour(out.dark_colour) || !IsColour(out.light_colour) ||
      (!IsColour(out.fill_colour) && out.fill_colour != VARNELO_QR_NO_FILL) ||
      out.background_width < 0 || out.background_height < 0)
    return VARNELO_QR_ERROR_BAD_OPTION;
  if (!out.background && out.background_length > 0) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return VARNELO_QR_OK;
}

// True when the object's matrix is the symbol's, module for module.
bool SameModules(const qr::QrEncoder& encoder, const qr::Symbol& symbol) {
  const qr::ModuleMatrix& matrix = encoder.Matrix();
  if (matrix.size != symbol.Size()) return false;
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x) {
      if ((matrix.At(x, y) != 0) != symbol.Module(x, y)) return false;
    }
  }
  return true;
}

int Attach(void* window, const char* utf8, const varnelo_qr_options* given,
           const varnelo_qr_display_options* givenDisplay, varnelo_qr_window_code** out) {
  if (!window || !utf8 || !out) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  varnelo_qr_options options;
  if (const int rc = varnelo::capi::ReadOptions(given, options); rc != VARNELO_QR_OK) return rc;
  varnelo_qr_display_options display;
  if (const int rc = ReadDisplay(givenDisplay, display); rc != VARNELO_QR_OK) return rc;
  const HWND hwnd = static_cast<HWND>(window);
  DWORD process = 0;
  if (!IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, &process) == 0 ||
      process != GetCurrentProcessId())
    return VARNELO_QR_ERROR_BAD_ARGUMENT;

  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8),
                                            std::strlen(utf8));
  const qr::EncodeResult result =
      qr::Symbol::FromBytes(bytes, varnelo::capi::FrontDoorOptions(options));
  if (const int rc = varnelo::capi::ErrorCode(result); rc != VARNELO_QR_OK) return rc;
  const qr::Symbol& symbol = result.Value();

  // The object encodes the same bytes at the symbol's version, level and
  // mask, which gives the symbol again; the check below holds it to that.
  auto bound = std::make_unique<varnelo_qr_window_code>();
  qr::GenerateOptions generate;
  generate.version = symbol.Version();
  generate.level = static_cast<int>(symbol.ErrorLevel());
  generate.mask = symbol.MaskPattern();
  generate.allowKanji = options.allow_kanji != 0;
  generate.darkColour = static_cast<qr::RgbColor>(display.dark_colour);
  generate.lightColour = static_cast<qr::RgbColor>(display.light_colour);
  generate.marginLeft = generate.marginTop = generate.marginRight = generate.marginBottom =
      display.margin;
  if (!bound->code.GenerateFromBytes(bytes, generate) ||
      !SameModules(bound->code.Encoder(), symbol))
    return VARNELO_QR_ERROR_INTERNAL;

  qr::DisplayOptions placement;
  placement.fillColour = static_cast<qr::RgbColor>(display.fill_colour);
  placement.displaySize = display.display_size;
  if (display.background && display.background_length > 0) {
    const auto* picture = static_cast<const std::uint8_t*>(display.background);
    placement.background = qr::ByteBuffer(picture, picture + display.background_length);
    placement.backgroundWidth = display.background_width;
    placement.backgroundHeight = display.background_height;
  }
  placement.offsetX = display.offset_x;
  placement.offsetY = display.offset_y;
  placement.speckle = display.speckle != 0;
  if (!bound->code.AttachToWindow(hwnd, display.mode, placement)) return VARNELO_QR_ERROR_INTERNAL;
  bound->window = hwnd;
  *out = bound.release();
  return VARNELO_QR_OK;
}

}  // namespace

extern "C" {

void varnelo_qr_display_options_init(varnelo_qr_display_options* options) {
  if (!options) return;
  std::memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
  options->mode = VARNELO_QR_DISPLAY_FIT;
  options->display_size = 0;
  options->margin = 4;
  options->dark_colour = 0x000000UL;
  options->light_colour = 0xFFFFFFUL;
  options->fill_colour = 0xFFFFFFUL;
  options->background = nullptr;
  options->background_length = 0;
}

int varnelo_qr_window_attach(void* window, const char* utf8, const varnelo_qr_options* options,
                             const varnelo_qr_display_options* display,
                             varnelo_qr_window_code** out) {
  return varnelo::capi::Guard([&] { return Attach(window, utf8, options, display, out); });
}

void varnelo_qr_window_detach(varnelo_qr_window_code* code) {
  if (!code) return;
  // The object's destructor would detach too; detaching first keeps the
  // window's repaint here, before the object's resources go.
  code->code.DetachFromWindow(code->window);
  delete code;
}

}  // extern "C"
