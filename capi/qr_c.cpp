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
#include <vector>

#include "capi/qr_c_shared.h"
#include "qr/api/symbol.h"
#include "varnelo/qr.h"

namespace qr = varnelo::qr;

// The opaque handle C callers hold; DeliverSymbol allocates it and varnelo_qr_symbol_free releases
// it.
struct varnelo_qr_symbol {
  qr::Symbol symbol;
};

namespace varnelo::capi {
namespace {

// The options of the first release: every field up to allow_kanji. A caller
// compiled against a later, longer struct is refused rather than half read.
constexpr std::size_t kOptionsSizeV1 = offsetof(varnelo_qr_options, allow_kanji) + sizeof(int);

}  // namespace

// Defaults are written first and then only struct_size bytes are copied over them, so fields past
// the caller's struct keep their defaults. A null pointer means all defaults.
int ReadOptions(const varnelo_qr_options* given, varnelo_qr_options& out) {
  varnelo_qr_options_init(&out);
  if (!given) return VARNELO_QR_OK;
  if (given->struct_size < kOptionsSizeV1 || given->struct_size > sizeof(varnelo_qr_options))
    return VARNELO_QR_ERROR_BAD_OPTION;
  std::memcpy(&out, given, given->struct_size);
  if (out.level < VARNELO_QR_LEVEL_L || out.level > VARNELO_QR_LEVEL_H)
    return VARNELO_QR_ERROR_BAD_OPTION;
  // boost_level and allow_kanji are not range checked: any nonzero value counts as true.
  if (out.mask < VARNELO_QR_MASK_AUTO || out.mask > 7) return VARNELO_QR_ERROR_BAD_OPTION;
  // Together with min_version >= 1 and min <= max, this also keeps max_version within 1..40.
  if (out.min_version < 1 || out.max_version > 40 || out.min_version > out.max_version)
    return VARNELO_QR_ERROR_BAD_OPTION;
  return VARNELO_QR_OK;
}

// level and mask are cast straight to the C++ enums, so the values accepted by ReadOptions pass
// through unchanged.
qr::Options FrontDoorOptions(const varnelo_qr_options& options) {
  qr::Options request;
  request.level = static_cast<qr::Level>(options.level);
  request.mask = static_cast<qr::Mask>(options.mask);
  request.minVersion = options.min_version;
  request.maxVersion = options.max_version;
  request.boostLevel = options.boost_level != 0;
  request.allowKanji = options.allow_kanji != 0;
  return request;
}

int ErrorCode(const qr::EncodeResult& result) {
  if (result) return VARNELO_QR_OK;
  switch (result.Error().kind) {
    case qr::ErrorKind::DataTooLong:
      return VARNELO_QR_ERROR_DATA_TOO_LONG;
    case qr::ErrorKind::BadOption:
      return VARNELO_QR_ERROR_BAD_OPTION;
    case qr::ErrorKind::OutOfMemory:
      return VARNELO_QR_ERROR_OUT_OF_MEMORY;
    case qr::ErrorKind::BadSegment:
      return VARNELO_QR_ERROR_BAD_SEGMENT;
  }
  // Any error kind not listed above is reported as an internal error.
  return VARNELO_QR_ERROR_INTERNAL;
}

}  // namespace varnelo::capi

namespace {

using varnelo::capi::FrontDoorOptions;
using varnelo::capi::Guard;
using varnelo::capi::ReadOptions;

// Hands a front-door result to the caller: the symbol into *out, or the
// failure's code.
int DeliverSymbol(const qr::EncodeResult& result, varnelo_qr_symbol** out) {
  if (const int rc = varnelo::capi::ErrorCode(result); rc != VARNELO_QR_OK) return rc;
  *out = new varnelo_qr_symbol{result.Value()};
  return VARNELO_QR_OK;
}

int EncodeBytes(const void* data, std::size_t length, const varnelo_qr_options* given,
                varnelo_qr_symbol** out) {
  // A null data pointer is accepted only with a length of 0, which encodes empty data.
  if (!out || (!data && length > 0)) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  varnelo_qr_options options;
  if (const int rc = ReadOptions(given, options); rc != VARNELO_QR_OK) return rc;
  return DeliverSymbol(
      qr::Symbol::FromBytes(std::span(static_cast<const std::uint8_t*>(data), data ? length : 0),
                            FrontDoorOptions(options)),
      out);
}

// No symbol holds more segments: each costs at least 12 bits of the 23,648
// data bits of version 40 at level L.
constexpr std::size_t kMaxSegments = 23648 / 12;

int EncodeSegments(const varnelo_qr_segment* segments, std::size_t count,
                   const varnelo_qr_options* given, varnelo_qr_symbol** out) {
  if (!out || (!segments && count > 0)) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  varnelo_qr_options options;
  if (const int rc = ReadOptions(given, options); rc != VARNELO_QR_OK) return rc;
  // Checked before parts is allocated, so a huge count costs no memory; the limit is 1970.
  if (count > kMaxSegments) return VARNELO_QR_ERROR_DATA_TOO_LONG;
  std::vector<qr::Segment> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    const varnelo_qr_segment& given_segment = segments[i];
    // Same rule as for whole data: null is allowed only for an empty segment.
    if (!given_segment.data && given_segment.length > 0) return VARNELO_QR_ERROR_NULL_ARGUMENT;
    switch (given_segment.mode) {
      case VARNELO_QR_MODE_NUMERIC:
        parts[i].mode = qr::SegmentMode::Numeric;
        break;
      case VARNELO_QR_MODE_ALPHANUMERIC:
        parts[i].mode = qr::SegmentMode::Alphanumeric;
        break;
      case VARNELO_QR_MODE_BYTE:
        parts[i].mode = qr::SegmentMode::Byte;
        break;
      case VARNELO_QR_MODE_KANJI:
        parts[i].mode = qr::SegmentMode::Kanji;
        break;
      default:
        // One unknown mode rejects the whole call and no symbol is made.
        return VARNELO_QR_ERROR_BAD_SEGMENT;
    }
    // A null pointer leaves the segment's span empty.
    if (given_segment.data)
      parts[i].data =
          std::span(static_cast<const std::uint8_t*>(given_segment.data), given_segment.length);
  }
  // The spans in parts point into the caller's memory and are used only within this call.
  return DeliverSymbol(qr::Symbol::FromSegments(parts, FrontDoorOptions(options)), out);
}

// Copies text into the caller's buffer with the two-call pattern; the
// length counts the terminator when terminate is set.
int Deliver(std::string_view text, bool terminate, char* buffer, std::size_t capacity,
            std::size_t* length) {
  const std::size_t needed = text.size() + (terminate ? 1 : 0);
  *length = needed;
  if (!buffer || capacity < needed) return VARNELO_QR_ERROR_BUFFER_TOO_SMALL;
  // Skipped for empty text.
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  if (terminate) buffer[text.size()] = '\0';
  return VARNELO_QR_OK;
}

}  // namespace

extern "C" {

void varnelo_qr_options_init(varnelo_qr_options* options) {
  if (!options) return;
  // Zeroing clears any padding and fields not set below; struct_size then records this build's
  // full size.
  std::memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
  options->level = VARNELO_QR_LEVEL_M;
  options->mask = 0;
  options->min_version = 1;
  options->max_version = 40;
  options->boost_level = 0;
  options->allow_kanji = 0;
}

int varnelo_qr_encode_text(const char* utf8, const varnelo_qr_options* options,
                           varnelo_qr_symbol** out) {
  if (!utf8) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  // The terminator is not encoded: strlen counts the bytes before it.
  return Guard([&] { return EncodeBytes(utf8, std::strlen(utf8), options, out); });
}

int varnelo_qr_encode_bytes(const void* data, std::size_t length, const varnelo_qr_options* options,
                            varnelo_qr_symbol** out) {
  return Guard([&] { return EncodeBytes(data, length, options, out); });
}

int varnelo_qr_encode_segments(const varnelo_qr_segment* segments, std::size_t count,
                               const varnelo_qr_options* options, varnelo_qr_symbol** out) {
  return Guard([&] { return EncodeSegments(segments, count, options, out); });
}

int varnelo_qr_byte_capacity(int version, int level) {
  // -1 is returned both for arguments out of range and for any exception from the capacity lookup.
  if (version < 1 || version > 40 || level < VARNELO_QR_LEVEL_L || level > VARNELO_QR_LEVEL_H)
    return -1;
  try {
    return qr::ByteCapacity(version, static_cast<qr::Level>(level));
  } catch (...) {
    return -1;
  }
}

int varnelo_qr_symbol_size(const varnelo_qr_symbol* symbol) {
  // With a null symbol the getters give 0, except varnelo_qr_symbol_mask, which gives -1 because 0
  // is a valid mask.
  return symbol ? symbol->symbol.Size() : 0;
}

int varnelo_qr_symbol_module(const varnelo_qr_symbol* symbol, int x, int y) {
  return symbol && symbol->symbol.Module(x, y) ? 1 : 0;
}

int varnelo_qr_symbol_version(const varnelo_qr_symbol* symbol) {
  return symbol ? symbol->symbol.Version() : 0;
}
int varnelo_qr_symbol_level(const varnelo_qr_symbol* symbol) {
  return symbol ? static_cast<int>(symbol->symbol.ErrorLevel()) : 0;
}
int varnelo_qr_symbol_mask(const varnelo_qr_symbol* symbol) {
  return symbol ? symbol->symbol.MaskPattern() : -1;
}

// Deleting a null pointer does nothing, so passing null is allowed.
void varnelo_qr_symbol_free(varnelo_qr_symbol* symbol) { delete symbol; }

int varnelo_qr_export(const varnelo_qr_symbol* symbol, int format, int margin, char* buffer,
                      std::size_t capacity, std::size_t* length) {
  if (!symbol || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  // Arguments are checked before Guard; the format check relies on SVG and UTF8 being the lowest
  // and highest format values.
  if (margin < 0 || margin > VARNELO_QR_MAX_MARGIN) return VARNELO_QR_ERROR_BAD_ARGUMENT;
  if (format < VARNELO_QR_FORMAT_SVG || format > VARNELO_QR_FORMAT_UTF8)
    return VARNELO_QR_ERROR_BAD_ARGUMENT;
  return Guard([&] {
    const qr::Symbol& code = symbol->symbol;
    if (format == VARNELO_QR_FORMAT_UTF8)
      return Deliver(code.ToHalfBlocks(margin), false, buffer, capacity, length);
    // Any format in range other than SVG and EPS becomes PostScript.
    const qr::VectorFormat vector = format == VARNELO_QR_FORMAT_SVG ? qr::VectorFormat::Svg
                                    : format == VARNELO_QR_FORMAT_EPS
                                        ? qr::VectorFormat::Eps
                                        : qr::VectorFormat::PostScript;
    const qr::ByteBuffer document =
        qr::ExportVector(code.View(margin), static_cast<std::int16_t>(vector));
    // An empty document is treated as an internal failure rather than delivered as zero bytes.
    if (document.empty()) return VARNELO_QR_ERROR_INTERNAL;
    return Deliver(
        std::string_view(reinterpret_cast<const char*>(document.data()), document.size()), false,
        buffer, capacity, length);
  });
}

int varnelo_qr_payload_wifi(const char* ssid, int security, const char* password, int hidden,
                            char* buffer, std::size_t capacity, std::size_t* length) {
  // password must be non-null even for an open network, where it is replaced by an empty string.
  if (!ssid || !password || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  if (security < 0 || security > 2) return VARNELO_QR_ERROR_BAD_ARGUMENT;
  return Guard([&] {
    // Security 0 gives no encryption (nullopt), 1 gives WEP (true) and 2 gives false.
    const std::optional<bool> isWep =
        security == 0 ? std::nullopt : std::optional<bool>(security == 1);
    // Payload texts are terminated, so *length counts the closing NUL.
    return Deliver(qr::MakeWifi(ssid, isWep, security == 0 ? "" : password, hidden != 0), true,
                   buffer, capacity, length);
  });
}

int varnelo_qr_payload_mailto(const char* address, char* buffer, std::size_t capacity,
                              std::size_t* length) {
  if (!address || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return Deliver(qr::MakeMailto(address), true, buffer, capacity, length); });
}

int varnelo_qr_payload_tel(const char* number, char* buffer, std::size_t capacity,
                           std::size_t* length) {
  if (!number || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard([&] { return Deliver(qr::MakeTel(number), true, buffer, capacity, length); });
}

int varnelo_qr_payload_geo(const char* latitude, const char* longitude, char* buffer,
                           std::size_t capacity, std::size_t* length) {
  if (!latitude || !longitude || !length) return VARNELO_QR_ERROR_NULL_ARGUMENT;
  return Guard(
      [&] { return Deliver(qr::MakeGeo(latitude, longitude), true, buffer, capacity, length); });
}

// Every code, known or not, maps to a static string, so the result is never null.
const char* varnelo_qr_error_message(int code) {
  switch (code) {
    case VARNELO_QR_OK:
      return "success";
    case VARNELO_QR_ERROR_NULL_ARGUMENT:
      return "a required pointer argument was NULL";
    case VARNELO_QR_ERROR_DATA_TOO_LONG:
      return "the data does not fit in a symbol of the allowed versions";
    case VARNELO_QR_ERROR_BAD_OPTION:
      return "an option is out of range";
    case VARNELO_QR_ERROR_BUFFER_TOO_SMALL:
      return "the buffer is too small";
    case VARNELO_QR_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case VARNELO_QR_ERROR_BAD_ARGUMENT:
      return "an argument is out of range";
    case VARNELO_QR_ERROR_INTERNAL:
      return "internal error";
    case VARNELO_QR_ERROR_BAD_SEGMENT:
      return "a segment holds a byte its mode cannot carry";
    default:
      return "unknown error code";
  }
}

const char* varnelo_qr_version_string(void) { return VARNELO_QR_VERSION_TEXT; }

}  // extern "C"
