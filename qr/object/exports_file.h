// Saving an export: the module's paths are texts in the system ANSI code page,
// written by the one file writer (file_writer.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "qr/object/file_writer.h"

namespace varnelo::qr {

// False, with the target as it was and no temporary file left, when the path
// is empty or holds a zero byte, or when the file cannot be written (a missing
// folder, a folder in the target's place, no permission, a full disk).
inline bool WriteExportFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteFileSafely(path, bytes, PathText::SystemCodePage).ok;
}

}  // namespace varnelo::qr
