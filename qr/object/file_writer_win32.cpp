// The file writer's routes on Windows: wide, long-path forms of every name,
// ReplaceFileW over an existing file (its permissions, attributes and streams
// stay), MoveFileExW for a new one, and a short bounded retry while another
// program (an antivirus scanner, the search indexer) holds a fresh file.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "qr/object/file_writer_platform.h"
#include "win/handles.h"

namespace varnelo::qr::file_platform {
namespace {

using win::KernelHandle;

// How long a replace waits for another program to let go of the file, and
// the pause between tries.
constexpr ULONGLONG kRetryForMs = 600;
constexpr DWORD kRetryPauseMs = 20;
constexpr int kTemporaryNameAttempts = 100;

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "the file does not exist";
    case ERROR_PATH_NOT_FOUND:
      return "the folder does not exist";
    case ERROR_ACCESS_DENIED:
      return "access is denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program is using the file";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full";
    case ERROR_WRITE_PROTECT:
      return "the medium is write-protected";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return "the name is not valid";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_NOT_READY:
      return "the device is not ready";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return "the reader has gone";
    default:
      return "Windows error " + std::to_string(error);
  }
}

bool IsTransient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Runs `attempt` (which returns whether it succeeded and leaves the reason in
// GetLastError) until it succeeds, fails for a lasting reason, or the time is
// up; the last error stays in GetLastError.
template <typename Attempt>
bool Retried(Attempt attempt) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if (!IsTransient(error) || GetTickCount64() - start >= kRetryForMs) {
      SetLastError(error);
      return false;
    }
    Sleep(kRetryPauseMs);
  }
}

std::wstring ToWide(const std::string& text, UINT codePage) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int count =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), count);
  return wide;
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (needed == 0) return {};
    if (needed < full.size()) {
      full.resize(needed);
      return full;
    }
    full.resize(needed);
  }
}

// For messages: a wide name as UTF-8.
std::string ToUtf8(const std::wstring& wide) {
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(wide.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string text(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), count, nullptr, nullptr);
  return text;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The form of a full path that no length limit applies to.
std::wstring LongForm(const std::wstring& full) {
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The file a handle reaches, links followed, or `fallback` where the file
// system cannot say.
std::wstring FinalPath(HANDLE file, const std::wstring& fallback) {
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed =
        GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (needed == 0) return fallback;
    if (needed < final.size()) {
      final.resize(needed);
      return final;
    }
    final.resize(needed);
  }
}

// Writes all of `bytes` at the file's position. `written` counts what
// reached the file; the reason of a failure stays in GetLastError.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr)) return false;
    if (done == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    written += done;
  }
  return true;
}

bool SeekTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

// Whether another program holds `path` without letting it be deleted (then
// ReplaceFileW cannot remove it yet). Asked before each ReplaceFileW, which
// on some systems leaves a file of its own behind when it meets that case.
bool HeldAgainstReplace(const std::wstring& path) {
  const HANDLE probe = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(probe);
  return false;
}

// Deletes a temporary file, waiting a moment for a scanner that holds it.
void Discard(const std::wstring& temporary) {
  Retried([&] { return DeleteFileW(temporary.c_str()) != 0; });
}

}  // namespace

Target FindTarget(const std::string& path, PathText text) {
  const std::wstring wide = ToWide(path, text == PathText::Utf8 ? CP_UTF8 : CP_ACP);
  if (wide.empty())
    return {
        Kind::Unusable,
        {},
        "read the name",
        text == PathText::Utf8 ? "it is not valid UTF-8" : "it is not valid text in the code page"};
  const std::wstring full = FullPath(wide);
  if (full.empty()) return {Kind::Unusable, {}, "find", Reason(GetLastError())};
  // NUL, CON, COM1 and the other reserved names come back in the device
  // form, as do names given that way: never files to replace.
  if (StartsWith(full, L"\\\\.\\")) return {Kind::Special, full, {}, {}};

  const std::wstring name = LongForm(full);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Whether the folder exists shows when the file is made there.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return {Kind::Missing, name, {}, {}};
    return {Kind::Unusable, {}, "find", Reason(error)};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Kind::Folder, name, {}, {}};

  // Opened (links followed) only to read what the file is.
  const HANDLE opened = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return {Kind::Unusable, {}, link ? "follow" : "open", Reason(error)};
  }
  const KernelHandle file(opened);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {Kind::Special, name, {}, {}};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information))
    return {Kind::Unusable, {}, "find", Reason(GetLastError())};
  const std::wstring final = FinalPath(file.get(), name);
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {Kind::Folder, final, {}, {}};
  return {information.nNumberOfLinks > 1 ? Kind::Linked : Kind::Regular, final, {}, {}};
}

Step ReplaceThroughTemporary(const Target& target, std::span<const std::uint8_t> bytes) {
  const std::wstring& path = target.path.native();
  bool existing = target.kind == Kind::Regular;
  const char* const action = existing ? "replace" : "create";

  // The attributes a user sees (hidden, system, ...) go to the new file as
  // well; ReplaceFileW carries them over too, where the system does that.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (existing) {
    const DWORD old = GetFileAttributesW(path.c_str());
    if (old == INVALID_FILE_ATTRIBUTES) return Step::Fail(action, Reason(GetLastError()));
    if (old & FILE_ATTRIBUTE_READONLY) return Step::Fail(action, "the file is read-only");
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) attributes = kept;
  }

  const std::wstring folder = path.substr(0, path.rfind(L'\\') + 1);
  std::wstring temporary;
  KernelHandle file;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && !file; ++attempt) {
    const std::string name = TemporaryName();
    temporary = folder + std::wstring(name.begin(), name.end());
    const HANDLE created =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      file.reset(created);
    } else {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      // A folder that takes no new file: the existing file can still be
      // written where it is.
      if (existing && error == ERROR_ACCESS_DENIED) return Step::InPlace();
      return Step::Fail("create", Reason(error));
    }
  }
  if (!file) return Step::Fail("create", "no free name for a temporary file");

  std::size_t written = 0;
  bool ok = WriteAll(file.get(), bytes, written);
  // An existing file is worth a flush before it goes; a new one is not.
  if (ok && existing) ok = FlushFileBuffers(file.get()) != 0;
  DWORD error = ok ? 0 : GetLastError();
  // Closed before the move: an open file cannot be renamed.
  if (!CloseHandle(file.release()) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    Discard(temporary);
    return Step::Fail(action, Reason(error));
  }

  if (!existing) {
    if (Retried([&] { return MoveFileExW(temporary.c_str(), path.c_str(), 0) != 0; }))
      return Step::Ok();
    error = GetLastError();
    // Another program made the file meanwhile: it is replaced like any other.
    existing = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    if (!existing) {
      Discard(temporary);
      return Step::Fail("create", Reason(error));
    }
  }

  const bool replaced = Retried([&] {
    if (HeldAgainstReplace(path)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    return ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr) != 0;
  });
  if (replaced) return Step::Ok();
  error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    // The old file is gone and the new one still has its temporary name:
    // it is moved into place, or kept where it is rather than lost.
    if (Retried([&] { return MoveFileExW(temporary.c_str(), path.c_str(), 0) != 0; }))
      return Step::Ok();
    return Step::Fail("replace",
                      Reason(GetLastError()) + "; the new content is in " + ToUtf8(temporary));
  }
  Discard(temporary);
  return Step::Fail("replace", Reason(error));
}

// New files take the temporary route here as well.
Step CreateExclusively(const std::string&, PathText, std::span<const std::uint8_t>) {
  return Step::InPlace();
}

Step WriteInPlace(const Target& target, std::span<const std::uint8_t> bytes) {
  const std::wstring& path = target.path.native();
  HANDLE opened = INVALID_HANDLE_VALUE;
  Retried([&] {
    opened = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  if (opened == INVALID_HANDLE_VALUE) return Step::Fail("open", Reason(GetLastError()));
  const KernelHandle file(opened);
  if (GetFileType(file.get()) != FILE_TYPE_DISK)
    return Step::Fail("write", "it is no longer a regular file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return Step::Fail("write", Reason(GetLastError()));
  const auto oldSize = static_cast<std::uint64_t>(size.QuadPart);

  // The growth is reserved before the first byte changes, so that a full
  // disk leaves the file as it was.
  if (bytes.size() > oldSize && (!SeekTo(file.get(), bytes.size()) || !SetEndOfFile(file.get()))) {
    const DWORD error = GetLastError();
    if (SeekTo(file.get(), oldSize)) SetEndOfFile(file.get());
    return Step::Fail("write", Reason(error));
  }
  std::size_t written = 0;
  if (!SeekTo(file.get(), 0) || !WriteAll(file.get(), bytes, written)) {
    const DWORD error = GetLastError();
    if (written == 0) {
      if (SeekTo(file.get(), oldSize)) SetEndOfFile(file.get());
      return Step::Fail("write", Reason(error));
    }
    return Step::Fail("write",
                      Reason(error) + "; the file was written in place and is partly rewritten");
  }
  if (!SeekTo(file.get(), bytes.size()) || !SetEndOfFile(file.get()))
    return Step::Fail("write", Reason(GetLastError()) + "; the file keeps part of its old end");
  if (!FlushFileBuffers(file.get())) return Step::Fail("write", Reason(GetLastError()));
  return Step::Ok();
}

Step WriteToSpecial(const Target& target, std::span<const std::uint8_t> bytes) {
  const HANDLE opened =
      CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return Step::Fail("open", Reason(GetLastError()));
  KernelHandle file(opened);
  std::size_t written = 0;
  if (!WriteAll(file.get(), bytes, written)) return Step::Fail("write", Reason(GetLastError()));
  if (!CloseHandle(file.release())) return Step::Fail("write", Reason(GetLastError()));
  return Step::Ok();
}

}  // namespace varnelo::qr::file_platform
