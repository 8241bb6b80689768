// Input and output of qrgen: binary standard streams, and output files that
// never remain half written. Portable (the C runtime's own calls on Windows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnelo::qr::cli {

// Switches a standard stream to binary mode (no newline translation on
// Windows; nothing to do elsewhere).
void SetBinaryMode(std::FILE* stream);

struct InputBytes {
  std::vector<std::uint8_t> bytes;  // the first `limit` bytes at most
  std::uint64_t total = 0;          // bytes the stream held in all
  bool ok = true;                   // false on a read error
};

// Reads the whole stream, keeping at most `limit` bytes and counting the rest.
InputBytes ReadAll(std::FILE* stream, std::size_t limit);

// Writes `bytes` as the file `target` (a UTF-8 path) through the module's one
// file writer (qr/object/file_writer.h): a regular file is replaced only when
// everything was written, a link's target is replaced, a device or FIFO is
// written to. On failure `error` says what went wrong and why.
bool WriteFileAtomically(const std::string& target, std::span<const std::uint8_t> bytes,
                         std::string& error);

// The same with the content made by `write`, which writes it to the stream it
// is given and returns whether it succeeded; nothing reaches `target` unless
// it did.
bool WriteFileAtomically(const std::string& target, const std::function<bool(std::FILE*)>& write,
                         std::string& error);

// The whole file, or nothing when it cannot be read or is larger than limit.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t limit);

}  // namespace varnelo::qr::cli
