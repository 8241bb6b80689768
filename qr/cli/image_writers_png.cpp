// PNG in builds without the platform's image encoders, written with libpng:
// one bit a pixel, grey for black on white and a two-colour palette (with
// transparency where asked) otherwise, the DPI in a pHYs chunk when given.
//
// Every pixel row of a module row is the same, so the "up" filter turns all
// but the first of them into zeros, which deflate stores in a few bytes; a
// low compression level then costs little size and most of the time.
#include <png.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "qr/cli/image_writers.h"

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

// Pixel rows of the symbol, bit 1 for dark, most significant bit first.
// Fills `rows` with one packed row per module row.
void PackModuleRows(const ImageRequest& request, int side, std::vector<std::uint8_t>& rows, std::size_t rowBytes) {
  const ModuleMatrix& matrix = request.encoder.Matrix();
  const int margin = request.options.margin;
  const int scale = request.options.scale;
  const int modules = matrix.size + 2 * margin;
  rows.assign(rowBytes * static_cast<std::size_t>(modules), 0);
  for (int my = 0; my < matrix.size; ++my) {
    std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(my + margin);
    for (int mx = 0; mx < matrix.size; ++mx) {
      if (matrix.At(mx, my) == 0) continue;
      for (int px = (mx + margin) * scale, end = px + scale; px < end && px < side; ++px) {
        row[px / 8] |= static_cast<std::uint8_t>(0x80 >> (px % 8));
      }
    }
  }
}

// What one PNG holds.
struct PngImage {
  int side = 0;                       // pixels a side
  int scale = 1;                      // pixel rows a module row
  std::size_t rowBytes = 0;
  const std::vector<std::uint8_t>* moduleRows = nullptr;  // one packed row a module row
  bool grey = true;                   // 1-bit grey; else a two-colour palette
  Colour light, dark;
  std::optional<int> dpi;
};

// libpng returns here by longjmp on an error; nothing below keeps a value
// across that jump but the two handles, which are only read afterwards.
bool WritePng(const PngImage& image, ByteBuffer& out, std::string& error) {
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
  const auto side = static_cast<png_uint_32>(image.side);
  png_set_IHDR(png, info, side, side, 1, image.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!image.grey) {
    // Index 0 light, 1 dark, as the packed bits are.
    const Colour& l = image.light;
    const Colour& d = image.dark;
    std::array<png_color, 2> palette = {png_color{l.red, l.green, l.blue}, png_color{d.red, d.green, d.blue}};
    png_set_PLTE(png, info, palette.data(), 2);
    if (l.alpha != 0xFF || d.alpha != 0xFF) {
      std::array<png_byte, 2> alpha = {l.alpha, d.alpha};
      png_set_tRNS(png, info, alpha.data(), 2, nullptr);
    }
  }
  if (image.dpi) {
    const auto perMetre = static_cast<png_uint_32>(std::lround(*image.dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  const std::size_t moduleCount = image.moduleRows->size() / image.rowBytes;
  for (std::size_t my = 0; my < moduleCount; ++my) {
    const png_byte* row = image.moduleRows->data() + image.rowBytes * my;
    for (int repeat = 0; repeat < image.scale; ++repeat) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::optional<ByteBuffer> MakePng(const ImageRequest& request, std::string& error) {
  const Options& options = request.options;
  const ModuleMatrix& matrix = request.encoder.Matrix();
  PngImage image;
  image.side = (matrix.size + 2 * options.margin) * options.scale;
  image.scale = options.scale;
  image.rowBytes = (static_cast<std::size_t>(image.side) + 7) / 8;
  std::vector<std::uint8_t> moduleRows;
  PackModuleRows(request, image.side, moduleRows, image.rowBytes);
  image.moduleRows = &moduleRows;
  image.dark = DarkColour(options);
  image.light = LightColour(options);
  image.grey = image.dark == Colour{0, 0, 0} && image.light == Colour{0xFF, 0xFF, 0xFF};
  if (image.grey) {
    // Grey, 1 bit: 0 is black, so dark modules are the zero bits.
    for (std::uint8_t& byte : moduleRows) byte = static_cast<std::uint8_t>(~byte);
  }
  image.dpi = options.dpi;
  ByteBuffer out;
  out.reserve(1024);
  if (!WritePng(image, out, error)) return std::nullopt;
  return out;
}

constexpr std::array kPngTypes = {
    ImageType{"png", "PNG image, -s pixels a module (colours, -d)", MakePng,
              kTakesColour | kTakesAlpha | kTakesDpi, "png"},
};

}  // namespace

std::span<const ImageType> PlatformImageTypes() { return kPngTypes; }

}  // namespace varnelo::qr::cli
