// qrgen --payload TYPE --field NAME=VALUE: every payload builder of the QR
// module by a type name, its arguments by field names. Portable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnelo::qr::cli {

struct PayloadResult {
  std::optional<std::string> text;  // the payload; empty on an error
  std::string error;  // what was wrong: an unknown type or field, a missing or bad value
};

// The payload of `type` made from `fields` (name, value pairs in the order
// given; a name given twice is an error).
PayloadResult BuildPayload(const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& fields);

// The list of types and their fields, ending in a newline.
std::string PayloadHelp();

}  // namespace varnelo::qr::cli
