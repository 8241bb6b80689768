// The steps of the file writer that each platform provides
// (file_writer_posix.cpp, file_writer_win32.cpp); file_writer.cpp chooses
// among them. Internal to the writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "qr/object/file_writer.h"

namespace varnelo::qr::file_platform {

enum class Kind {
  Unusable,  // the name cannot be used or looked up (reason says why)
  Missing,   // nothing there yet
  Regular,   // a regular file with one link
  Linked,    // a regular file with several hard links
  Special,   // a device, FIFO, socket, reserved device name or the like
  Folder,
};

struct Target {
  Kind kind = Kind::Unusable;
  std::filesystem::path path;  // the file to write, links followed, in the platform's own form
  std::string action;          // for Unusable: the step that failed ("find", "follow", ...)
  std::string reason;          // for Unusable: why
};

// What one step did. InPlaceInstead: the step could not go this way without
// harm (the folder takes no new file, the owner cannot be kept) and changed
// nothing; the file is to be written in place.
struct Step {
  enum Outcome { Done, Failed, InPlaceInstead };
  Outcome outcome = Failed;
  std::string action;  // on failure: "create", "write", "replace", ...
  std::string reason;

  static Step Ok() { return {Done, {}, {}}; }
  static Step Fail(std::string action, std::string reason) {
    return {Failed, std::move(action), std::move(reason)};
  }
  static Step InPlace() { return {InPlaceInstead, {}, {}}; }
};

// Looks up what `path` names, following symbolic links to the final target.
Target FindTarget(const std::string& path, PathText text);

// Missing or Regular targets: a temporary file beside the target, written,
// given the target's mode and owner, then renamed over it. An existing file
// is flushed before the rename; a new one is not.
Step ReplaceThroughTemporary(const Target& target, std::span<const std::uint8_t> bytes);

// A file made under the name `path` only if nothing (not even a link) is
// there, written, and removed again on a failure; a new file is not flushed.
// InPlaceInstead, changing nothing, when the name is taken or cannot be
// made (the usual route then decides and reports), or where the platform
// has no such step.
Step CreateExclusively(const std::string& path, PathText text, std::span<const std::uint8_t> bytes);

// Regular or Linked targets: the file itself rewritten, its new size reserved
// first, the old tail cut, flushed.
Step WriteInPlace(const Target& target, std::span<const std::uint8_t> bytes);

// Special targets: opened and written as they are.
Step WriteToSpecial(const Target& target, std::span<const std::uint8_t> bytes);

// A short name for a temporary file (12 characters), different on every call
// and in every thread and process.
std::string TemporaryName();

}  // namespace varnelo::qr::file_platform
