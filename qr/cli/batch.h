// qrgen --batch FILE -o FOLDER: one code a line, written into FOLDER. Portable.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qr/cli/options.h"

namespace varnelo::qr::cli {

struct BatchEntry {
  int line = 0;      // 1-based line where the entry starts
  std::string name;  // file name as given; empty: numbered
  std::string text;  // the bytes to encode
};

struct BatchProblem {
  int line = 0;
  std::string message;
};

struct BatchFile {
  std::vector<BatchEntry> entries;
  std::vector<BatchProblem> problems;  // lines that are no entry
};

// Lines "NAME,TEXT" (CSV: a field in double quotes may hold commas, line
// ends and "" for a quote) or "TEXT" alone; empty lines and lines that start
// with '#' are skipped; a CR before the line end is dropped.
BatchFile ParseBatchFile(std::string_view content);

// A name that may be a file name in the output folder on every platform:
// nothing else is checked. Empty when it may, else what is wrong with it.
std::string CheckFileName(std::string_view name);

// Writes every entry's code and reports the failing lines on standard
// error. Returns the exit status: 0, 3 when the file cannot be read or the
// folder not made, 4 when some lines failed.
int RunBatch(const Options& options, std::span<const std::uint8_t> logo);

}  // namespace varnelo::qr::cli
