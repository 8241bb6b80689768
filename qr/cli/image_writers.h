// Image types qrgen can write: one table from type name to the function that
// makes the image's bytes. The portable types (PBM, the vector and text
// exports, the terminal types, the text itself) are in every build; PNG comes
// from libpng in the native build and from the QR object on Windows, where
// the platform's image encoders add the other raster formats and the
// metafiles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qr/cli/options.h"
#include "qr/encode/qr_encoder.h"

namespace varnelo::qr::cli {

struct ImageRequest {
  const QrEncoder& encoder;               // holds the symbol, margins = options.margin
  std::span<const std::uint8_t> message;  // the bytes encoded, for types that encode again
  const Options& options;
  std::span<const std::uint8_t> logo;  // bytes of --logo, empty when none
  int logoSide = 0;                    // modules a side of the logo's centred square
  int logoStart = 0;                   // its first row and column in the symbol
};

// The colours of a request: --foreground/--background or black on white.
Colour DarkColour(const Options& options);
Colour LightColour(const Options& options);

// The image's bytes, or nothing with `error` saying why.
using ImageMaker = std::optional<ByteBuffer> (*)(const ImageRequest& request, std::string& error);

// Which of the type-specific options a type takes.
enum ImageOption : unsigned {
  kTakesSize = 1,     // --width, --height
  kTakesCircles = 2,  // --circles
  kTakesLogo = 4,     // --logo
  kTakesColour = 8,   // --foreground, --background
  kTakesAlpha = 16,   // colours with an alpha below FF
  kTakesDpi = 32,     // -d
  kReencodes = 64,    // made from the message by the QR object: no -8
};

struct ImageType {
  std::string_view name;  // lower case
  std::string_view description;
  ImageMaker make;
  unsigned takes = 0;           // ImageOption bits
  std::string_view extensions;  // file name extensions, space-separated, the first for new files
};

// The type of a name (case ignored), or nullptr for an unknown name.
const ImageType* FindImageType(std::string_view name);

// The type whose extensions include `extension` (without the dot, case
// ignored), or nullptr.
const ImageType* FindImageTypeByExtension(std::string_view extension);

// "    pbm     binary portable bitmap\n" lines for the usage text.
std::string ImageTypeList();

// The types of the platform build: PNG natively; the QR object's raster
// formats and the metafiles on Windows.
std::span<const ImageType> PlatformImageTypes();

// Whether any type of this build takes the option (for the usage text).
bool AnyTypeTakes(ImageOption option);

}  // namespace varnelo::qr::cli
