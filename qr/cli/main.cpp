// qrgen: encodes bytes from the command line or standard input as a QR Code
// symbol and writes it as an image.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qr/cli/batch.h"
#include "qr/cli/file_io.h"
#include "qr/cli/image_writers.h"
#include "qr/cli/make_code.h"
#include "qr/cli/options.h"
#include "qr/cli/payload_fields.h"
#include "qr/encode/qr_encoder.h"

namespace varnelo::qr::cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitDoesNotFit = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInputOutput = 3;

// No symbol holds more than 7089 characters (numeric, version 40-L); input
// beyond this is counted, not kept.
constexpr std::size_t kMaxKeptInput = std::size_t{1} << 20;

constexpr std::size_t kMaxLogoBytes = std::size_t{64} << 20;

#ifndef VARNELO_VERSION
#define VARNELO_VERSION "unknown"
#endif

// One line naming the problem and where the usage is; not the whole usage.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "qrgen: %s; try 'qrgen --help'\n", message.c_str());
  return kExitUsage;
}

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
  // Paths are UTF-8 (the wide command line): open them as Unicode.
  return _wfopen(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

// Standard input, or the file of -r.
std::optional<InputBytes> ReadInput(const Options& options) {
  if (options.inputFile && *options.inputFile != "-") {
    std::FILE* file = OpenForReading(*options.inputFile);
    if (!file) return std::nullopt;
    InputBytes input = ReadAll(file, kMaxKeptInput);
    std::fclose(file);
    if (!input.ok) return std::nullopt;
    return input;
  }
  SetBinaryMode(stdin);
  InputBytes input = ReadAll(stdin, kMaxKeptInput);
  if (!input.ok) return std::nullopt;
  return input;
}

int Run(const std::vector<std::string>& arguments) {
  const ParseResult parsed = ParseArguments(arguments);
  if (!parsed.options) return UsageError(parsed.error);
  const Options& options = *parsed.options;
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitOk;
  }
  if (options.showVersion) {
    std::printf("qrgen %s\n", VARNELO_VERSION);
    return kExitOk;
  }
  if (options.payload && *options.payload == "help") {
    std::fputs(PayloadHelp().c_str(), stdout);
    return kExitOk;
  }

  std::vector<std::uint8_t> logo;
  if (options.logo) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(*options.logo, kMaxLogoBytes);
    if (!bytes) {
      std::fprintf(stderr, "qrgen: cannot read the logo '%s'\n", options.logo->c_str());
      return kExitInputOutput;
    }
    logo = std::move(*bytes);
  }
  if (options.batch) return RunBatch(options, logo);

  InputBytes input;
  if (options.payload) {
    const PayloadResult payload = BuildPayload(*options.payload, options.fields);
    if (!payload.text) return UsageError(payload.error);
    input.bytes.assign(payload.text->begin(), payload.text->end());
    input.total = input.bytes.size();
  } else if (options.text && *options.text != "-") {
    input.bytes.assign(options.text->begin(), options.text->end());
    input.total = input.bytes.size();
  } else {
    std::optional<InputBytes> read = ReadInput(options);
    if (!read) {
      std::fprintf(stderr, "qrgen: cannot read %s\n",
                   options.inputFile && *options.inputFile != "-"
                       ? ("'" + *options.inputFile + "'").c_str()
                       : "standard input");
      return kExitInputOutput;
    }
    input = std::move(*read);
  }

  QrEncoder encoder;
  const ImageType* type = FindImageType(EffectiveType(options));
  const CodeResult code = MakeCode(encoder, options, *type, input.bytes, input.total, logo);
  if (code.status != CodeStatus::Ok) {
    std::fprintf(stderr, "qrgen: %s\n", code.error.c_str());
    return code.status == CodeStatus::DoesNotFit ? kExitDoesNotFit : kExitInputOutput;
  }
  const ByteBuffer& image = code.image;
  auto write = [&](std::FILE* out) {
    return std::fwrite(image.data(), 1, image.size(), out) == image.size();
  };
  if (options.output && *options.output != "-") {
    std::string error;
    if (!WriteFileAtomically(*options.output, image, error)) {
      std::fprintf(stderr, "qrgen: %s\n", error.c_str());
      return kExitInputOutput;
    }
    return kExitOk;
  }
  SetBinaryMode(stdout);
  if (!write(stdout) || std::fflush(stdout) != 0) {
    std::fputs("qrgen: cannot write standard output\n", stderr);
    return kExitInputOutput;
  }
  return kExitOk;
}

}  // namespace
}  // namespace varnelo::qr::cli

#ifdef _WIN32
// On Windows the arguments are taken from the wide command line and passed on
// as UTF-8, so that TEXT is encoded as the user typed it, whatever the ANSI
// code page; file names are opened as Unicode (file_io.cpp).
#include <windows.h>
#include <shellapi.h>

int main() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), bytes, nullptr, nullptr);
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return varnelo::qr::cli::Run(arguments);
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return varnelo::qr::cli::Run(arguments);
}
#endif
