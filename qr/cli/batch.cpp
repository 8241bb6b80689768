// --batch: the file's lines, checked names, and the codes made on every core.
#include "qr/cli/batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "qr/cli/file_io.h"
#include "qr/cli/make_code.h"
#include "qr/object/file_writer.h"

namespace varnelo::qr::cli {
namespace {

// The cap on the batch file's size that ReadFileBytes is given: 256 << 20 is 268,435,456 bytes.
constexpr std::size_t kMaxBatchBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxNameBytes = 200;

// On Windows the bytes are taken as UTF-8 through std::u8string, so a name outside ASCII is not
// read in the ANSI code page; elsewhere the bytes go to the path as they are.
std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

// Lowers ASCII letters only; other bytes, including those of UTF-8 sequences, stay as they are,
// which is enough for the device-name check and the case-blind duplicate check.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The file name of an entry: its own name, with the type's extension added
// unless it already names a type; numbered entries get their number.
std::string FileNameOf(const BatchEntry& entry, int number, int digits, const ImageType& type) {
  // The first word of the type's extension list is used, so "jpg jpeg" gives ".jpg"; a type with
  // no extension gets ".txt".
  const std::string_view extension = type.extensions.substr(0, type.extensions.find(' '));
  const std::string suffix = extension.empty() ? ".txt" : "." + std::string(extension);
  if (entry.name.empty()) {
    // Unnamed entries are zero-padded to the width of the entry count: with 120 entries, digits is
    // 3 and entry 7 becomes "007" plus the suffix.
    std::string n = std::to_string(number);
    return std::string(static_cast<std::size_t>(std::max(0, digits - static_cast<int>(n.size()))),
                       '0') +
           n + suffix;
  }
  // A name that already ends in a known type's extension is kept unchanged.
  if (TypeFromFileName(entry.name)) return entry.name;
  return entry.name + suffix;
}

}  // namespace

// Each logical line becomes an entry or a problem tagged with the physical line it starts on; a
// quoted field may span lines, so line is advanced for every newline, inside quotes too.
BatchFile ParseBatchFile(std::string_view content) {
  BatchFile file;
  std::size_t at = 0;
  int line = 1;
  while (at < content.size()) {
    const int startLine = line;
    // Skipped lines: empty ones and comments.
    if (content[at] == '\n' || content.substr(at, 2) == "\r\n" || content[at] == '#') {
      const std::size_t end = content.find('\n', at);
      at = end == std::string_view::npos ? content.size() : end + 1;
      ++line;
      continue;
    }
    std::vector<std::string> fields(1);
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted (text after the quote is an error)
    bool bad = false;
    for (; at < content.size(); ++at) {
      const char c = content[at];
      if (quoted) {
        if (c == '"') {
          // Inside quotes a doubled quote stands for one quote character.
          if (at + 1 < content.size() && content[at + 1] == '"') {
            fields.back() += '"';
            ++at;
          } else {
            quoted = false;
          }
        } else {
          if (c == '\n') ++line;
          fields.back() += c;
        }
        continue;
      }
      if (c == '\n') break;
      // A CR is dropped only before an LF or at the end of the content; a lone CR elsewhere stays
      // in the field.
      if (c == '\r' && (at + 1 == content.size() || content[at + 1] == '\n')) continue;
      if (c == ',') {
        fields.emplace_back();
        wasQuoted = false;
      } else if (c == '"' && fields.back().empty() && !wasQuoted) {
        quoted = wasQuoted = true;
      } else if (wasQuoted) {
        bad = true;
      } else {
        fields.back() += c;
      }
    }
    // Steps past the '\n'; at the end of the content this leaves at past size(), which ends the
    // outer loop.
    ++at;  // the line end
    ++line;
    // One problem per line, checked in this order; a single field is an unnamed entry whose whole
    // line is the text.
    if (quoted) {
      file.problems.push_back({startLine, "a quoted field is not closed"});
    } else if (bad) {
      file.problems.push_back({startLine, "text after a closing quote"});
    } else if (fields.size() > 2) {
      file.problems.push_back(
          {startLine, "more than two fields (NAME,TEXT; quote a text that holds commas)"});
    } else if (fields.size() == 2) {
      file.entries.push_back({startLine, std::move(fields[0]), std::move(fields[1])});
    } else {
      file.entries.push_back({startLine, "", std::move(fields[0])});
    }
  }
  return file;
}

// Returns an empty string for an acceptable name, otherwise a sentence for the report.
std::string CheckFileName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxNameBytes)
    return "the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
  if (name == "." || name == "..") return "'" + std::string(name) + "' is no file name";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "the name holds a control character";
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      return std::string("the name holds '") + c + "', which a file name cannot hold everywhere";
    }
  }
  if (name.back() == '.' || name.back() == ' ') return "the name ends in a dot or a space";
  // Device names on Windows, with any extension.
  const std::string stem = Lower(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"}) {
    if (stem == device) return "'" + std::string(name) + "' is a device name on Windows";
  }
  // COM1..COM9 and LPT1..LPT9 are refused; "com0" passes.
  if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
      stem[3] <= '9') {
    return "'" + std::string(name) + "' is a device name on Windows";
  }
  return "";
}

// Returns 3 when the batch file cannot be read or the folder cannot be made, 4 when any line
// failed, 0 otherwise; every name is checked before the jobs are shared out among threads.
int RunBatch(const Options& options, std::span<const std::uint8_t> logo) {
  const std::string& source = *options.batch;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(source, kMaxBatchBytes);
  if (!bytes) {
    std::fprintf(stderr, "qrgen: cannot read the batch file '%s'\n", source.c_str());
    return 3;
  }
  const BatchFile file =
      ParseBatchFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));

  const std::string& folder = *options.output;
  std::error_code ec;
  const std::filesystem::path folderPath = NativePath(folder);
  if (!std::filesystem::is_directory(folderPath, ec)) {
    // create_directory makes only the last folder, so the folder's parent must already exist.
    if (!std::filesystem::create_directory(folderPath, ec) || ec) {
      std::fprintf(stderr, "qrgen: cannot make the folder '%s'%s%s\n", folder.c_str(),
                   ec ? ": " : "", ec ? ec.message().c_str() : "");
      return 3;
    }
  }

  // Names and the type of every entry, checked before anything is written.
  struct Job {
    // Points into file.entries, which stays unchanged until this function returns.
    const BatchEntry* entry;
    const ImageType* type;
    std::string path;
  };
  std::vector<BatchProblem> problems = file.problems;
  std::vector<Job> jobs;
  std::map<std::string, int> used;  // file name (case ignored) -> line
  const int digits = static_cast<int>(std::to_string(file.entries.size()).size());
  int number = 0;
  for (const BatchEntry& entry : file.entries) {
    // The ordinal counts every entry, named or rejected, so an unnamed entry's number keeps its
    // place in the file.
    const int ordinal = ++number;
    if (!entry.name.empty()) {
      if (std::string problem = CheckFileName(entry.name); !problem.empty()) {
        problems.push_back({entry.line, problem});
        continue;
      }
    }
    // The type: -t, else the name's own extension, else pbm.
    std::string typeName = options.type.value_or("pbm");
    if (!options.type && !entry.name.empty())
      typeName = TypeFromFileName(entry.name).value_or("pbm");
    const ImageType* type = FindImageType(typeName);
    const std::string name = FileNameOf(entry, ordinal, digits, *type);
    // The key is lowered so that "A.png" and "a.png" collide as they would on a case-blind file
    // system; the first line keeps the name and later ones are reported.
    const auto [it, fresh] = used.emplace(Lower(name), entry.line);
    if (!fresh) {
      problems.push_back({entry.line, "the file name '" + name + "' is also line " +
                                          std::to_string(it->second) + "'s"});
      continue;
    }
    jobs.push_back({&entry, type, (folderPath / NativePath(name)).string()});
#ifdef _WIN32
    // Paths travel as UTF-8.
    const std::u8string utf8 = (folderPath / NativePath(name)).u8string();
    jobs.back().path.assign(utf8.begin(), utf8.end());
#endif
  }

  // Every core takes the next job until none is left; each thread has its
  // own encoder.
  std::vector<std::string> failures(jobs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    QrEncoder encoder;
    // The atomic post-increment hands each index to exactly one thread, so each failures[i] has
    // one writer and needs no lock; join() makes the writes visible afterwards.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const Job& job = jobs[i];
      const auto& text = job.entry->text;
      const std::span<const std::uint8_t> message(
          reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      CodeResult code = MakeCode(encoder, options, *job.type, message, message.size(), logo);
      if (code.status != CodeStatus::Ok) {
        failures[i] = code.error;
        continue;
      }
      // The names are new in most batches: made without a temporary file.
      const FileWriteResult written = WriteNewFileSafely(job.path, code.image, PathText::Utf8);
      if (!written) failures[i] = written.error;
    }
  };
  // hardware_concurrency() may return 0, hence the floor of 1; with no jobs no thread starts and
  // work() finds nothing to do.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min<std::size_t>(cores, jobs.size());
  std::vector<std::thread> pool;
  // The calling thread is a worker too, so only threads - 1 more are started.
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!failures[i].empty()) problems.push_back({jobs[i].entry->line, failures[i]});
  }
  // Parse problems, bad names and encode or write failures are merged and printed in file order.
  std::sort(problems.begin(), problems.end(),
            [](const BatchProblem& a, const BatchProblem& b) { return a.line < b.line; });
  for (const BatchProblem& p : problems) {
    std::fprintf(stderr, "qrgen: %s, line %d: %s\n", source.c_str(), p.line, p.message.c_str());
  }
  if (!problems.empty()) {
    // The total counts every line that was not skipped: the entries plus the lines that failed to
    // parse.
    std::fprintf(stderr, "qrgen: %zu of %zu lines failed; the others were written\n",
                 problems.size(), file.entries.size() + file.problems.size());
    return 4;
  }
  return 0;
}

}  // namespace varnelo::qr::cli
