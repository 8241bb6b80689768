// One code from message bytes to image bytes, as a single run and every line
// of --batch make it. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "qr/cli/image_writers.h"
#include "qr/cli/options.h"
#include "qr/encode/qr_encoder.h"

namespace varnelo::qr::cli {

enum class CodeStatus { Ok, DoesNotFit, Failed };

struct CodeResult {
  CodeStatus status = CodeStatus::Failed;
  ByteBuffer image;   // the image's bytes when Ok
  std::string error;  // why not, for the user (without the "qrgen: " prefix)
};

// Encodes `message` under `options` with `encoder` and makes the image of
// `type`. totalBytes is the input's whole length when only a prefix of it
// was kept (standard input), for the message that it does not fit.
CodeResult MakeCode(QrEncoder& encoder, const Options& options, const ImageType& type,
                    std::span<const std::uint8_t> message, std::uint64_t totalBytes,
                    std::span<const std::uint8_t> logo);

}  // namespace varnelo::qr::cli
