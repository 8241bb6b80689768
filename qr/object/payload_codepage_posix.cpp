// UTF-8 texts: every byte of a multi-byte character is 0x80 or above, and
// the "ANSI" text is the UTF-8 text itself.
#include "qr/object/payload_codepage.h"

namespace varnelo::qr {

bool IsAnsiLeadByte(std::uint8_t) { return false; }

std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }

std::optional<std::string> AnsiFromUtf8(std::string_view utf8, unsigned) {
  return std::string(utf8);
}

std::optional<std::string> LocaleDateName(DateName, int) { return std::nullopt; }

}  // namespace varnelo::qr
