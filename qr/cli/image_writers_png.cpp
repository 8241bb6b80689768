// PNG in builds without the platform's image encoders: one bit a pixel, grey
// for black on white and a two-colour palette (with transparency where
// asked) otherwise, the DPI in a pHYs chunk when given. These are written by
// png_writer, which knows that every module row is `scale` equal pixel rows;
// a code with a logo is an RGBA image written with libpng, which also reads
// the logo.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "qr/cli/image_writers.h"
#include "qr/cli/png_writer.h"

namespace varnelo::qr::cli {
namespace {

constexpr int kCompressionLevel = 3;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<ByteBuffer*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; the message is kept for the caller.
void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = std::string("PNG: ") + message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Sets bits from..to-1 of a packed row, most significant bit first.
void SetBits(std::uint8_t* row, int from, int to) {
  if (from >= to) return;
  const int first = from / 8, last = (to - 1) / 8;
  const auto head = static_cast<std::uint8_t>(0xFF >> (from % 8));
  const auto tail = static_cast<std::uint8_t>(0xFF << (7 - (to - 1) % 8));
  if (first == last) {
    row[first] |= static_cast<std::uint8_t>(head & tail);
    return;
  }
  row[first] |= head;
  std::memset(row + first + 1, 0xFF, static_cast<std::size_t>(last - first - 1));
  row[last] |= tail;
}

// Pixel rows of the symbol, bit 1 for dark, most significant bit first.
// Fills `rows` with one packed row per module row, margins included.
void PackModuleRows(const ImageRequest& request, int side, std::vector<std::uint8_t>& rows,
                    std::size_t rowBytes) {
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const int margin = request.options.margin;
  const int scale = request.options.scale;
  const int modules = matrix.size + 2 * margin;
  rows.assign(rowBytes * static_cast<std::size_t>(modules), 0);
  for (int my = 0; my < matrix.size; ++my) {
    std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(my + margin);
    const std::uint8_t* cells = matrix.cells.data() + static_cast<std::size_t>(my) *
                                                          static_cast<std::size_t>(matrix.stride);
    // Each run of dark modules is one range of bits.
    for (int mx = 0; mx < matrix.size;) {
      if (cells[mx] == 0) {
        ++mx;
        continue;
      }
      const int start = mx;
      while (mx < matrix.size && cells[mx] != 0) ++mx;
      SetBits(row, (start + margin) * scale, std::min(side, (mx + margin) * scale));
    }
  }
}

// The code with a logo: 8-bit RGBA pixels, side x side, written with libpng.
// libpng returns here by longjmp on an error; nothing below keeps a value
// across that jump but the two handles, which are only read afterwards.
bool WriteRgbaPng(const std::vector<std::uint8_t>& rgba, int side, std::optional<int> dpi,
                  ByteBuffer& out, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "PNG: out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  const auto pixels = static_cast<png_uint_32>(side);
  png_set_IHDR(png, info, pixels, pixels, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (dpi) {
    const auto perMetre = static_cast<png_uint_32>(std::lround(*dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(side);
  for (std::size_t y = 0; y < pixels; ++y) png_write_row(png, rgba.data() + rowBytes * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The logo's pixels as 8-bit RGBA, read with libpng's simplified API.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

constexpr std::uint32_t kMaxLogoPixels = 1u << 26;

std::optional<Picture> ReadLogo(std::span<const std::uint8_t> bytes, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("the logo is no PNG image libpng can read (") + image.message + ")";
    return std::nullopt;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxLogoPixels / image.height) {
    png_image_free(&image);
    error = "the logo is too large (" + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " pixels)";
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    error = std::string("the logo could not be read (") + image.message + ")";
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// The code as RGBA pixels with the logo drawn in its square: fitted inside
// it with a module of light colour around (never enlarged), centred, each pixel the average of the
// logo pixels it covers, blended over the modules by the logo's alpha.
std::vector<std::uint8_t> Composite(const ImageRequest& request, int side, const Picture& logo) {
  const Options& options = request.options;
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const Colour dark = DarkColour(options), light = LightColour(options);
  std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(side) *
                                 static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int mx = x / options.scale - options.margin, my = y / options.scale - options.margin;
      const bool isDark =
          mx >= 0 && my >= 0 && mx < matrix.size && my < matrix.size && matrix.At(mx, my) != 0;
      const Colour& c = isDark ? dark : light;
      std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * side + x)];
      p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = c.alpha;
    }
  }
  // The square is cleared to the light colour and the logo kept a module
  // inside it: a dark logo touching dark modules misleads readers looking
  // for finder patterns.
  const int square = request.logoSide * options.scale;
  const int squareOrigin = (options.margin + request.logoStart) * options.scale;
  for (int y = squareOrigin; y < squareOrigin + square; ++y) {
    for (int x = squareOrigin; x < squareOrigin + square; ++x) {
      std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * side + x)];
      p[0] = light.red, p[1] = light.green, p[2] = light.blue, p[3] = light.alpha;
    }
  }
  const int box = (request.logoSide - 2) * options.scale;
  const double fit = std::min(
      {1.0, static_cast<double>(box) / logo.width, static_cast<double>(box) / logo.height});
  const int width = std::clamp(static_cast<int>(std::lround(logo.width * fit)), 1, box);
  const int height = std::clamp(static_cast<int>(std::lround(logo.height * fit)), 1, box);
  const int left = squareOrigin + (square - width) / 2;
  const int top = squareOrigin + (square - height) / 2;
  for (int y = 0; y < height; ++y) {
    const int sy0 = static_cast<int>(static_cast<long long>(y) * logo.height / height);
    const int sy1 =
        std::max(sy0 + 1, static_cast<int>(static_cast<long long>(y + 1) * logo.height / height));
    for (int x = 0; x < width; ++x) {
      const int sx0 = static_cast<int>(static_cast<long long>(x) * logo.width / width);
      const int sx1 =
          std::max(sx0 + 1, static_cast<int>(static_cast<long long>(x + 1) * logo.width / width));
      double sum[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const std::uint8_t* s = &logo.rgba[4 * (static_cast<std::size_t>(sy) * logo.width + sx)];
          const double a = s[3] / 255.0;
          for (int i = 0; i < 3; ++i) sum[i] += s[i] * a;  // premultiplied
          sum[3] += a;
        }
      }
      const double count = static_cast<double>(sy1 - sy0) * (sx1 - sx0);
      const double alpha = sum[3] / count;
      std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(top + y) * side + left + x)];
      for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<std::uint8_t>(std::lround(sum[i] / count + p[i] * (1 - alpha)));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255 * alpha + p[3] * (1 - alpha)));
    }
  }
  return rgba;
}

std::optional<ByteBuffer> MakePng(const ImageRequest& request, std::string& error) {
  const Options& options = request.options;
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const int side = (matrix.size + 2 * options.margin) * options.scale;
  const Colour dark = DarkColour(options), light = LightColour(options);
  ByteBuffer out;
  if (!request.logo.empty()) {
    const std::optional<Picture> logo = ReadLogo(request.logo, error);
    if (!logo) return std::nullopt;
    if (!WriteRgbaPng(Composite(request, side, *logo), side, options.dpi, out, error))
      return std::nullopt;
    return out;
  }

  // One packed row a module row, kept by the thread for the next code.
  thread_local std::vector<std::uint8_t> moduleRows;
  const std::size_t rowBytes = (static_cast<std::size_t>(side) + 7) / 8;
  PackModuleRows(request, side, moduleRows, rowBytes);
  RepeatedRowImage image;
  image.width = side;
  image.rows = moduleRows;
  image.repeat = options.scale;
  image.grey = dark == Colour{0, 0, 0} && light == Colour{0xFF, 0xFF, 0xFF};
  if (image.grey) {
    // Grey, 1 bit: 0 is black, so dark modules are the zero bits.
    for (std::uint8_t& byte : moduleRows) byte = static_cast<std::uint8_t>(~byte);
  }
  // Index 0 light, 1 dark, as the packed bits are.
  image.colours[0] = {light.red, light.green, light.blue, light.alpha};
  image.colours[1] = {dark.red, dark.green, dark.blue, dark.alpha};
  image.dpi = options.dpi;
  if (!WriteRepeatedRowPng(image, out)) {
    error = "PNG: the image is too large";
    return std::nullopt;
  }
  return out;
}

constexpr std::array kPngTypes = {
    ImageType{"png", "PNG image, -s pixels a module (colours, -d, --logo)", MakePng,
              kTakesColour | kTakesAlpha | kTakesDpi | kTakesLogo, "png"},
};

}  // namespace

std::span<const ImageType> PlatformImageTypes() { return kPngTypes; }

}  // namespace varnelo::qr::cli
