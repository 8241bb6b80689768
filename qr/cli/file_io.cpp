// Standard streams and output files of qrgen.
#include "qr/cli/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#endif

#include "qr/object/file_writer.h"

namespace varnelo::qr::cli {
namespace {

#ifdef _WIN32
// Command-line paths are UTF-8 (qrgen takes its arguments from the wide
// command line on Windows), so they reach the file system as Unicode there.
std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
#endif

// A stream that keeps what is written to it, read back by Collect: memory
// where the C library offers it, else a file in the temporary folder that
// the system deletes when it is closed.
std::optional<std::vector<std::uint8_t>> Collect(const std::function<bool(std::FILE*)>& write) {
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) return std::nullopt;
  std::random_device seed;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const std::filesystem::path name = folder / ("qrgen-" + std::to_string(seed()) + ".tmp");
    fd = _wopen(name.c_str(),
                _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED,
                _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) return std::nullopt;
  }
  if (fd < 0) return std::nullopt;
  std::FILE* stream = _fdopen(fd, "w+b");
  if (!stream) {
    _close(fd);
    return std::nullopt;
  }
  bool ok = write(stream);
  ok = std::fflush(stream) == 0 && ok && !std::ferror(stream);
  std::optional<std::vector<std::uint8_t>> bytes;
  if (ok) {
    std::rewind(stream);
    InputBytes input = ReadAll(stream, std::numeric_limits<std::size_t>::max());
    if (input.ok) bytes = std::move(input.bytes);
  }
  std::fclose(stream);
  return bytes;
#else
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (!stream) return std::nullopt;
  bool ok = write(stream);
  ok = std::fflush(stream) == 0 && ok && !std::ferror(stream);
  ok = std::fclose(stream) == 0 && ok;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (ok) bytes.emplace(buffer, buffer + size);
  std::free(buffer);
  return bytes;
#endif
}

}  // namespace

void SetBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
}

InputBytes ReadAll(std::FILE* stream, std::size_t limit) {
  InputBytes input;
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stream);
    const std::size_t keep = std::min(got, limit - input.bytes.size());
    input.bytes.insert(input.bytes.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(keep));
    input.total += got;
    if (got < chunk.size()) break;
  }
  input.ok = !std::ferror(stream);
  return input;
}

bool WriteFileAtomically(const std::string& target, std::span<const std::uint8_t> bytes,
                         std::string& error) {
  FileWriteResult result = WriteFileSafely(target, bytes, PathText::Utf8);
  if (!result) error = std::move(result.error);
  return result.ok;
}

bool WriteFileAtomically(const std::string& target, const std::function<bool(std::FILE*)>& write,
                         std::string& error) {
  // The writer takes the whole content at once, so that a file written in
  // place is touched only when all of it is ready.
  const std::optional<std::vector<std::uint8_t>> bytes = Collect(write);
  if (!bytes) {
    error = "cannot write '" + target + "': the content could not be made";
    return false;
  }
  return WriteFileAtomically(target, *bytes, error);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t limit) {
#ifdef _WIN32
  std::FILE* file = _wfopen(NativePath(path).c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return std::nullopt;
  InputBytes input = ReadAll(file, limit);
  std::fclose(file);
  if (!input.ok || input.total > limit) return std::nullopt;
  return std::move(input.bytes);
}

}  // namespace varnelo::qr::cli
