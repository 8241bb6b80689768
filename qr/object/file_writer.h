// Saving a file without harming what is there: the one writer behind every
// save of the QR module and of qrgen.
//
// What happens to the target depends on what it is:
// - a new name, or a regular file with one link in a folder the process may
//   write: the bytes go to a short-named temporary file beside it, which takes
//   the target's mode and owner and then replaces it in one rename (on
//   Windows ReplaceFileW, which keeps the target's permissions, attributes
//   and streams). An existing file is flushed to disk before it is replaced
//   and the folder after; a new file is not, as it has nothing to lose;
// - a symbolic link: followed to its final target, which is saved as above;
//   the link stays;
// - a regular file with several links, in a folder the process may not
//   write, or whose owner the process cannot give to a new file: written in
//   place. Its new size is reserved first, so a full disk fails before the
//   old content is touched; a write error after that can leave the file
//   partly rewritten, and the failure says so;
// - a file the process may not write (read-only on Windows): left alone, a
//   failure, even where the folder would allow a rename over it;
// - a device, FIFO or other special file (on Windows also NUL, CON and the
//   other reserved names): opened and written in place, like a shell
//   redirection; its write errors are failures.
// On Windows a target that another program (a scanner, the indexer) holds
// for a moment is waited for, up to about 600 ms, before the save gives up.
// A folder, a missing folder, an unreadable path or any failed step is a
// failure with the reason, never a success; the target is then as it was
// (apart from the in-place case above) and no temporary file is left.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace varnelo::qr {

// How the bytes of a path name a file on Windows: the system ANSI code page
// (the module's texts) or UTF-8 (qrgen's arguments). Elsewhere a path is the
// file system's own bytes, whichever is given.
enum class PathText { SystemCodePage, Utf8 };

struct FileWriteResult {
  bool ok = false;
  std::string error;  // on failure: what failed and why, naming the path; empty on success

  explicit operator bool() const { return ok; }
};

// Writes `bytes` as the whole content of the file `path` (see above). `path`
// must be non-empty and hold no zero byte.
FileWriteResult WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                                PathText text = PathText::SystemCodePage);

// For many files written into a folder where they are expected to be new:
// a name with nothing there is created exclusively under that name and
// written, without a temporary file and a rename, and removed again when the
// write fails; a reader may see it before it is complete. A name that is
// taken, or taken meanwhile, is saved as WriteFileSafely saves it. On Windows
// every file is saved as WriteFileSafely saves it.
FileWriteResult WriteNewFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                                   PathText text = PathText::SystemCodePage);

}  // namespace varnelo::qr
