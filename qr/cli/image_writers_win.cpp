// The raster formats and metafiles of qrgen on Windows. Raster images are made
// by the QR object, so they are the images host programs get from it: the
// code at one pixel a module, stretched to --scale pixels a module, with the
// --logo picture in the middle.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "qr/cli/image_writers.h"
#include "qr/object/exports.h"
#include "qr/object/image_conversion.h"
#include "qr/object/qr_code.h"

namespace varnelo::qr::cli {
namespace {

constexpr int kBmpEncoder = 1;  // ConvertImageBytes type of the platform BMP encoder

RgbColor ToRgb(const Colour& c) {
  return static_cast<RgbColor>(c.red) | static_cast<RgbColor>(c.green) << 8 |
         static_cast<RgbColor>(c.blue) << 16;
}

// The logo as BMP bytes fitted into the room the level affords, less a
// module on every side (never enlarged): the QR object pastes it at its own
// size in the middle of the image.
std::optional<ByteBuffer> FittedLogo(const ImageRequest& request, std::string& error) {
  ByteBuffer bmp = ConvertImageBytes(request.logo, kBmpEncoder);
  const std::optional<BmpHeader> header = ReadBmpHeader(bmp);
  if (bmp.empty() || !header) {
    error = "the logo is no image the platform can read";
    return std::nullopt;
  }
  const int box = (request.logoSide - 2) * request.options.scale;
  const int width = header->width, height = std::abs(header->height);
  if (width <= box && height <= box) return bmp;
  const double fit = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
  ByteBuffer scaled = ScaleImageBytes(bmp, std::clamp(static_cast<int>(width * fit + 0.5), 1, box),
                                      std::clamp(static_cast<int>(height * fit + 0.5), 1, box));
  if (scaled.empty()) {
    error = "the logo could not be scaled";
    return std::nullopt;
  }
  return scaled;
}

template <int format>
std::optional<ByteBuffer> MakeRaster(const ImageRequest& request, std::string& error) {
  const Options& options = request.options;
  QrCode code;  // starts the graphics library the logo's conversion needs
  std::optional<ByteBuffer> logo;
  if (!request.logo.empty() && !(logo = FittedLogo(request, error))) return std::nullopt;
  GenerateOptions generate{
      .inputFlags = 1,  // the message bytes exactly as given
      .version = options.version,
      .level = options.level,
      // The pattern of the encoder's symbol: the QR object makes the same
      // symbol, so an automatic choice carries over.
      .mask = request.encoder.MaskPattern(),
      .darkColour = ToRgb(DarkColour(options)),
      .lightColour = ToRgb(LightColour(options)),
      .marginLeft = options.margin,
      .marginBottom = options.margin,
      .marginTop = options.margin,
      .marginRight = options.margin,
      .allowKanji = options.allowKanji,
  };
  if (logo) generate.logo = std::move(*logo);
  if (!code.GenerateFromBytes(request.message, generate)) {
    error = "the QR object could not make the image";
    return std::nullopt;
  }
  const int side = code.GetImageWidth() * options.scale;
  ByteBuffer bytes = code.EncodeToImageBytes({.size = side}, format);
  if (bytes.empty()) {
    error = "the image could not be encoded";
    return std::nullopt;
  }
  if constexpr (format == 0) {
    // The object's own BMP bytes carry a 44-byte header; files get the
    // platform encoder's standard one.
    if (ByteBuffer standard = ConvertImageBytes(bytes, kBmpEncoder); !standard.empty()) {
      bytes = std::move(standard);
    }
  }
  return bytes;
}

template <VectorFormat format>
std::optional<ByteBuffer> MakeMetafile(const ImageRequest& request, std::string& error) {
  ByteBuffer bytes =
      ExportVector(MakeSymbolView(request.encoder), static_cast<std::int16_t>(format));
  if (bytes.empty()) {
    error = "the metafile could not be made";
    return std::nullopt;
  }
  return bytes;
}

constexpr unsigned kRaster = kTakesLogo | kTakesColour | kReencodes;
constexpr std::array kWindowsTypes = {
    ImageType{"bmp", "BMP image, -s pixels a module (--logo)", MakeRaster<0>, kRaster, "bmp"},
    ImageType{"png", "PNG image (--logo)", MakeRaster<4>, kRaster, "png"},
    ImageType{"jpeg", "JPEG image (--logo)", MakeRaster<1>, kRaster, "jpg jpeg"},
    ImageType{"gif", "GIF image (--logo)", MakeRaster<2>, kRaster, "gif"},
    ImageType{"tiff", "TIFF image (--logo)", MakeRaster<3>, kRaster, "tif tiff"},
    ImageType{"wmf", "Windows metafile, one unit a module", MakeMetafile<VectorFormat::Wmf>, 0,
              "wmf"},
    ImageType{"emf", "enhanced metafile, one unit a module", MakeMetafile<VectorFormat::Emf>, 0,
              "emf"},
};

}  // namespace

std::span<const ImageType> PlatformImageTypes() { return kWindowsTypes; }

}  // namespace varnelo::qr::cli
