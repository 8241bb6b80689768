// The file writer's routes on POSIX systems: lstat to tell what the target
// is, a temporary file renamed over it, or the file itself rewritten.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "qr/object/file_writer_platform.h"

namespace varnelo::qr::file_platform {
namespace {

// More links in a row than this are a loop (the kernel's own limit).
constexpr int kMaxLinksFollowed = 40;
constexpr int kTemporaryNameAttempts = 100;

std::string Reason(int error) { return std::strerror(error); }

// The folder part of `path` with its final slash, or "" for the current one.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes all of `bytes` at the file's position; 0, or the errno of the
// failure. `written` counts what reached the file.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  return WriteAll(fd, bytes, written);
}

// Closes `fd`; 0, or the errno of a failed close (a late write error of some
// file systems).
int Close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// Writing into a FIFO whose reader has gone raises SIGPIPE, which would end
// the host program. While this lives, the signal is held back in this thread
// so that the write fails with EPIPE instead, and one raised meanwhile is
// taken away again.
class BrokenPipeAsError {
 public:
  BrokenPipeAsError() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~BrokenPipeAsError() {
    sigset_t pending;
    sigpending(&pending);
    if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  BrokenPipeAsError(const BrokenPipeAsError&) = delete;
  BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t previous_{};
  bool alreadyPending_ = false;
};

// Flushes the folder's entries (the rename just made) to disk. A folder that
// cannot be opened or flushed on this file system is no failure of the save;
// an I/O error is.
int FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EIO ? EIO : 0;
}

}  // namespace

Target FindTarget(const std::string& path, PathText) {
  std::string current = path;
  for (int followed = 0;; ++followed) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      // A missing name is a new file; whether its folder exists shows when
      // the file is made there.
      if (errno == ENOENT) return {Kind::Missing, current, {}, {}};
      return {Kind::Unusable, {}, "find", Reason(errno)};
    }
    if (S_ISLNK(status.st_mode)) {
      if (followed == kMaxLinksFollowed) return {Kind::Unusable, {}, "follow", Reason(ELOOP)};
      std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256), '\0');
      for (;;) {
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return {Kind::Unusable, {}, "follow", Reason(errno)};
        if (static_cast<std::size_t>(n) < link.size()) {
          link.resize(static_cast<std::size_t>(n));
          break;
        }
        link.resize(link.size() * 2);  // the link changed meanwhile
      }
      // A relative link is read from the folder that holds it.
      if (link.starts_with('/')) {
        current = link;
      } else {
        current = FolderOf(current);
        current += link;
      }
      continue;
    }
    if (S_ISDIR(status.st_mode)) return {Kind::Folder, current, {}, {}};
    if (S_ISREG(status.st_mode))
      return {status.st_nlink > 1 ? Kind::Linked : Kind::Regular, current, {}, {}};
    return {Kind::Special, current, {}, {}};
  }
}

Step ReplaceThroughTemporary(const Target& target, std::span<const std::uint8_t> bytes) {
  const std::string& path = target.path.native();
  const bool existing = target.kind == Kind::Regular;
  const char* const action = existing ? "replace" : "create";
  struct stat old {};
  if (existing) {
    if (::lstat(path.c_str(), &old) != 0) return Step::Fail(action, Reason(errno));
    if (!S_ISREG(old.st_mode) || old.st_nlink != 1) return Step::InPlace();
    // A file the process may not write is not replaced behind its back,
    // although the folder would allow the rename.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      return Step::Fail(action, Reason(errno));
  }

  // Beside the target, so that the rename stays on one file system. Private
  // (0600) until it has the target's mode; a new file takes the usual mode
  // that the umask leaves.
  const std::string folder = FolderOf(path);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = folder + TemporaryName();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                existing ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    // A folder that takes no new file: the existing file can still be
    // written where it is.
    if (existing && (error == EACCES || error == EPERM)) return Step::InPlace();
    return Step::Fail("create", Reason(error));
  }
  auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return Step::Fail(action, Reason(error));
  };

  if (existing) {
    // The new file belongs to whoever owned the old one; a process that may
    // not give it away keeps the file by writing it in place instead.
    struct stat made {};
    if (::fstat(fd, &made) != 0) return abandon(errno);
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return Step::InPlace();
    }
  }
  if (const int error = WriteAll(fd, bytes)) return abandon(error);
  if (existing) {
    // After fchown, which clears the set-user and set-group bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
  }
  const int closed = Close(fd);
  fd = -1;
  if (closed != 0) return abandon(closed);

  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    // A sticky folder lets only the owner replace a file; writing it in
    // place still works for one who may write the file.
    if (existing && (error == EACCES || error == EPERM)) return Step::InPlace();
    return Step::Fail(action, Reason(error));
  }
  if (existing) {
    if (const int error = FlushFolder(folder))
      return Step::Fail("flush the folder of", Reason(error) + "; the file was replaced");
  }
  return Step::Ok();
}

Step CreateExclusively(const std::string& path, PathText, std::span<const std::uint8_t> bytes) {
  // O_EXCL refuses any name that is there, a symbolic link included.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  // A taken name, or one that cannot be made: the usual route looks at what
  // is there, and reports what fails, as for every save.
  if (fd < 0) return Step::InPlace();
  int error = WriteAll(fd, bytes);
  const int closed = Close(fd);
  if (error == 0) error = closed;
  if (error != 0) {
    // The file is this call's own: nothing was there before it.
    ::unlink(path.c_str());
    return Step::Fail("create", Reason(error));
  }
  return Step::Ok();
}

Step WriteInPlace(const Target& target, std::span<const std::uint8_t> bytes) {
  const std::string& path = target.path.native();
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Step::Fail("open", Reason(errno));
  auto fail = [fd](const char* action, std::string reason) {
    ::close(fd);
    return Step::Fail(action, std::move(reason));
  };
  struct stat status {};
  if (::fstat(fd, &status) != 0) return fail("write", Reason(errno));
  if (!S_ISREG(status.st_mode)) return fail("write", "it is no longer a regular file");

  // The growth is reserved before the first byte changes, so that a full
  // disk leaves the file as it was.
  const auto oldSize = static_cast<std::uint64_t>(status.st_size);
  if (bytes.size() > oldSize) {
    const int error = ::posix_fallocate(fd, static_cast<off_t>(oldSize),
                                        static_cast<off_t>(bytes.size() - oldSize));
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
      (void)::ftruncate(fd, static_cast<off_t>(oldSize));
      return fail("write", Reason(error));
    }
  }
  std::size_t written = 0;
  if (::lseek(fd, 0, SEEK_SET) != 0) return fail("write", Reason(errno));
  if (const int error = WriteAll(fd, bytes, written)) {
    if (written == 0) {
      (void)::ftruncate(fd, static_cast<off_t>(oldSize));
      return fail("write", Reason(error));
    }
    return fail("write", Reason(error) + "; the file was written in place and is partly rewritten");
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
    return fail("write", Reason(errno) + "; the file keeps part of its old end");
  if (::fsync(fd) != 0) return fail("write", Reason(errno));
  if (const int error = Close(fd)) return Step::Fail("write", Reason(error));
  return Step::Ok();
}

Step WriteToSpecial(const Target& target, std::span<const std::uint8_t> bytes) {
  // As a shell redirection does: a FIFO waits here for its reader.
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Step::Fail("open", Reason(errno));
  int error = 0;
  {
    BrokenPipeAsError guard;
    error = WriteAll(fd, bytes);
  }
  const int closed = Close(fd);
  if (error == 0) error = closed;
  return error == 0 ? Step::Ok() : Step::Fail("write", Reason(error));
}

}  // namespace varnelo::qr::file_platform
