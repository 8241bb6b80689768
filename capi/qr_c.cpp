// The C interface over the encoder, the exports and the payload builders.
// Every entry point checks its arguments before touching them and turns any
// exception into an error code: nothing C++ leaves this file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qr/encode/qr_encoder.h"
#include "qr/object/exports.h"
#include "qr/object/payload.h"
#include "varnelo/qr.h"

namespace qr = varnelo::qr;

struct varnelo_qr_symbol {
  qr::ModuleMatrix matrix;
  int version = 0;
  int level = 0;
  int mask = 0;
};

namespace {

// The options of the first release: every field up to allow_kanji. A caller
// compiled against a later, longer struct is refused rather than half read.
constexpr std::size_t kOptionsSizeV1 = offsetof(varnelo_qr_options, allow_kanji) + sizeof(int);

// No symbol holds more bytes than version 40 at level L in byte mode.
constexpr std::size_t kMaxBytes = 2953;

template <typename F>
int Guard(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return VARNELO_QR_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return VARNELO_QR_ERROR_INTERNAL;
  }
}

int ReadOptions(const varnelo_qr_options* given, varnelo_qr_options& out) {
  varnelo_qr_options_init(&out);
  if (!given) return VARNELO_QR_OK;
  if (given->struct_size < kOptionsSizeV1 || given->struct_size > sizeof(varnelo_qr_options))
    return VARNELO_QR_ERROR_BAD_OPTION;
  std::memcpy(&out, given, given->struct_size);
  if (out.level < VARNELO_QR_LEVEL_L || out.level > VARNELO_QR_LEVEL_H) return VARNELO_QR_ERROR_BAD_OPTION;
  if (out.mask < 0 || out.mask > 7) return VARNELO_QR_ERROR_BAD_OPTION;
  if (out.min_version < 1 || out.max_version > 40 || out.min_version > out.max_version)
    return VARNELO_QR_ERROR_BAD_OPTION;
  return VARNELO_QR_OK;
}

bool Encode(qr::QrEncoder& encoder, std::span<const std::uint8_t> data, int version, int level,
            const varnelo_qr_options& options) {
  qr::EncodeOptions request;
  request.data = data;
  request.dataLength = static_cast<int>(data.size());
  request.version = version;
  request.level = level;
  request.mask = options.mask;
  request.allowKanji = options.allow_kanji != 0;
  return encoder.EncodeMatrix(request);
}

int EncodeBytes(const void* data, std::size_t length, const varnelo_qr_options* given,
                varnelo_qr_symbol** out) {
  if (!out || (!data && length > 0)) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  varnelo_qr_options options;
  if (const int rc = ReadOptions(given, options); rc != VARNELO_QR_OK) return rc;
  if (length > kMaxBytes) return VARNELO_QR_ERROR_DATA_TOO_LONG;
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), length);

  qr::QrEncoder encoder;
  // The smallest version that holds the data; a range of one version is
  // that version.
  const int asked = options.min_version == options.max_version ? options.min_version : 0;
  if (!Encode(encoder, bytes, asked, options.level, options)) return VARNELO_QR_ERROR_DATA_TOO_LONG;
  int version = (encoder.Matrix().size - 17) / 4;
  if (version > options.max_version) return VARNELO_QR_ERROR_DATA_TOO_LONG;
  if (version < options.min_version) {
    version = options.min_version;
    if (!Encode(encoder, bytes, version, options.level, options)) return VARNELO_QR_ERROR_INTERNAL;
  }
  int level = options.level;
  if (options.boost_level) {
    for (int higher = VARNELO_QR_LEVEL_H; higher > level; --higher) {
      if (Encode(encoder, bytes, version, higher, options)) {
        level = higher;
        break;
      }
    }
  }
  auto* symbol = new varnelo_qr_symbol;
  symbol->matrix = encoder.Matrix();
  symbol->version = version;
  symbol->level = level;
  symbol->mask = options.mask;
  *out = symbol;
  return VARNELO_QR_OK;
}

// Copies text into the caller's buffer with the two-call pattern; the
// length counts the terminator when terminate is set.
int Deliver(std::string_view text, bool terminate, char* buffer, std::size_t capacity,
            std::size_t* length) {
  const std::size_t needed = text.size() + (terminate ? 1 : 0);
  *length = needed;
  if (!buffer || capacity < needed) return VARNELO_QR_ERROR_BUFFER_TOO_SMALL;
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  if (terminate) buffer[text.size()] = '\0';
  return VARNELO_QR_OK;
}

// Two module rows a line in half blocks, dark modules drawn, the margin
// included; LF after every line.
std::string HalfBlocks(const varnelo_qr_symbol& symbol, int margin) {
  static constexpr std::string_view kCells[4] = {" ", "\xE2\x96\x80", "\xE2\x96\x84", "\xE2\x96\x88"};
  const int side = symbol.matrix.size + 2 * margin;
  auto dark = [&](int x, int y) { return varnelo_qr_symbol_module(&symbol, x - margin, y - margin) != 0; };
  std::string out;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = dark(x, y);
      const bool bottom = y + 1 < side && dark(x, y + 1);
      out += kCells[(top ? 1 : 0) + (bottom ? 2 : 0)];
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" {

void varnelo_qr_options_init(varnelo_qr_options* options) {
  if (!options) return;
  std::memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
  options->level = VARNELO_QR_LEVEL_M;
  options->mask = 0;
  options->min_version = 1;
  options->max_version = 40;
  options->boost_level = 0;
  options->allow_kanji = 0;
}

int varnelo_qr_encode_text(const char* utf8, const varnelo_qr_options* options, varnelo_qr_symbol** out) {
  if (!utf8) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return EncodeBytes(utf8, std::strlen(utf8), options, out); });
}

int varnelo_qr_encode_bytes(const void* data, std::size_t length, const varnelo_qr_options* options,
                            varnelo_qr_symbol** out) {
  return Guard([&] { return EncodeBytes(data, length, options, out); });
}

int varnelo_qr_byte_capacity(int version, int level) {
  if (version < 1 || version > 40 || level < VARNELO_QR_LEVEL_L || level > VARNELO_QR_LEVEL_H) return -1;
  try {
    const qr::QrEncoder encoder;
    const int countBits = version < 10 ? 8 : 16;
    return (encoder.DataCodewordCount(version, level) * 8 - 4 - countBits) / 8;
  } catch (...) {
    return -1;
  }
}

int varnelo_qr_symbol_size(const varnelo_qr_symbol* symbol) { return symbol ? symbol->matrix.size : 0; }

int varnelo_qr_symbol_module(const varnelo_qr_symbol* symbol, int x, int y) {
  if (!symbol || x < 0 || y < 0 || x >= symbol->matrix.size || y >= symbol->matrix.size) return 0;
  return symbol->matrix.At(x, y) != 0 ? 1 : 0;
}

int varnelo_qr_symbol_version(const varnelo_qr_symbol* symbol) { return symbol ? symbol->version : 0; }
int varnelo_qr_symbol_level(const varnelo_qr_symbol* symbol) { return symbol ? symbol->level : 0; }
int varnelo_qr_symbol_mask(const varnelo_qr_symbol* symbol) { return symbol ? symbol->mask : -1; }

void varnelo_qr_symbol_free(varnelo_qr_symbol* symbol) { delete symbol; }

int varnelo_qr_export(const varnelo_qr_symbol* symbol, int format, int margin, char* buffer,
                      std::size_t capacity, std::size_t* length) {
  if (!symbol || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  if (margin < 0 || margin > VARNELO_QR_MAX_MARGIN) return VARNELO_QR_ERROR_BAD_ARGUMENT;
  if (format < VARNELO_QR_FORMAT_SVG || format > VARNELO_QR_FORMAT_UTF8) return VARNELO_QR_ERROR_BAD_ARGUMENT;
  return Guard([&] {
    if (format == VARNELO_QR_FORMAT_UTF8) return Deliver(HalfBlocks(*symbol, margin), false, buffer, capacity, length);
    qr::SymbolView view;
    view.hasCode = true;
    view.width = view.height = symbol->matrix.size + 2 * margin;
    view.dark = [symbol, margin](int row, int column) {
      return varnelo_qr_symbol_module(symbol, column - 1 - margin, row - 1 - margin) != 0;
    };
    const qr::VectorFormat vector = format == VARNELO_QR_FORMAT_SVG   ? qr::VectorFormat::Svg
                                    : format == VARNELO_QR_FORMAT_EPS ? qr::VectorFormat::Eps
                                                                      : qr::VectorFormat::PostScript;
    const qr::ByteBuffer document = qr::ExportVector(view, static_cast<std::int16_t>(vector));
    if (document.empty()) return VARNELO_QR_ERROR_INTERNAL;
    return Deliver(std::string_view(reinterpret_cast<const char*>(document.data()), document.size()), false,
                   buffer, capacity, length);
  });
}

int varnelo_qr_payload_wifi(const char* ssid, int security, const char* password, int hidden, char* buffer,
                            std::size_t capacity, std::size_t* length) {
  if (!ssid || !password || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  if (security < 0 || security > 2) return VARNELO_QR_ERROR_BAD_ARGUMENT;
  return Guard([&] {
    const std::optional<bool> isWep = security == 0 ? std::nullopt : std::optional<bool>(security == 1);
    return Deliver(qr::MakeWifi(ssid, isWep, security == 0 ? "" : password, hidden != 0), true, buffer,
                   capacity, length);
  });
}

int varnelo_qr_payload_mailto(const char* address, char* buffer, std::size_t capacity, std::size_t* length) {
  if (!address || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return Deliver(qr::MakeMailto(address), true, buffer, capacity, length); });
}

int varnelo_qr_payload_tel(const char* number, char* buffer, std::size_t capacity, std::size_t* length) {
  if (!number || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return Deliver(qr::MakeTel(number), true, buffer, capacity, length); });
}

int varnelo_qr_payload_geo(const char* latitude, const char* longitude, char* buffer, std::size_t capacity,
                           std::size_t* length) {
  if (!latitude || !longitude || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return Deliver(qr::MakeGeo(latitude, longitude), true, buffer, capacity, length); });
}

const char* varnelo_qr_error_message(int code) {
  switch (code) {
    case VARNELO_QR_OK: return "success";
    case VARNELO_QR_ERROR_NULL_ARGUMENT: return "a required pointer argument was NULL";
    case VARNELO_QR_ERROR_DATA_TOO_LONG: return "the data does not fit in a symbol of the allowed versions";
    case VARNELO_QR_ERROR_BAD_OPTION: return "an option is out of range";
    case VARNELO_QR_ERROR_BUFFER_TOO_SMALL: return "the buffer is too small";
    case VARNELO_QR_ERROR_OUT_OF_MEMORY: return "out of memory";
    case VARNELO_QR_ERROR_BAD_ARGUMENT: return "an argument is out of range";
    case VARNELO_QR_ERROR_INTERNAL: return "internal error";
    default: return "unknown error code";
  }
}

const char* varnelo_qr_version_string(void) { return VARNELO_QR_VERSION_TEXT; }

}  // extern "C"
