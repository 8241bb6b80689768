// The PNG writer of repeated rows: files read back with libpng pixel for
// pixel, their zlib stream checked by zlib itself (Adler-32 included), over
// widths around byte and copy-length edges, repeats and both colour kinds.
#include "qr/cli/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varnelo::qr::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The chunks of a PNG by type, data only; empty when the file is no sequence
// of chunks after the signature.
std::vector<std::pair<std::string, Bytes>> Chunks(const Bytes& png) {
  std::vector<std::pair<std::string, Bytes>> chunks;
  // The walk starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its
  // data and a 4-byte CRC, hence 12 bytes beyond the data. The loop stops when fewer than 12 bytes
  // remain.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(&png[at]);
    // A length running past the end discards every chunk found so far, so the result is empty
    // rather than partial.
    if (at + 12 + length > png.size()) return {};
    chunks.emplace_back(std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                    png.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                        Bytes(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)));
    at += 12 + length;
  }
  return chunks;
}

struct Image {
  int width, height;
  Bytes rgba;
};

std::optional<Image> ReadBack(const Bytes& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  // Asking for RGBA makes libpng expand both one-bit grey and the palette to four bytes a pixel,
  // so both colour kinds are compared the same way.
  image.format = PNG_FORMAT_RGBA;
  Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
  return out;
}

TEST(PngWriterTest, ImagesReadBackPixelForPixel) {
  struct Case {
    int width, rows, repeat;
    bool grey;
    int fill;  // -1 random, else every byte this value
  };
  const Case cases[] = {
      {1, 1, 1, true, -1},     {7, 5, 3, true, -1},      {8, 9, 12, true, -1},
      {9, 4, 2, false, -1},    {444, 37, 12, true, -1},  {444, 37, 12, false, -1},
      {2100, 3, 5, true, 0},   {2100, 3, 5, true, 0xFF}, {1000, 20, 1, true, -1},
      {65, 3, 300, false, -1}, {3, 2, 100, true, -1},
  };
  // A fixed seed gives the same random rows, and so the same failures, on every run.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows << " x " << c.repeat
                                    << (c.grey ? " grey" : " palette") << " fill " << c.fill);
    // Rows are packed one bit a pixel and rounded up to whole bytes: a width of 9 takes 2 bytes,
    // with 7 bits of padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(c.width) + 7) / 8;
    Bytes rows(rowBytes * static_cast<std::size_t>(c.rows));
    for (std::uint8_t& b : rows) {
      // Mostly runs of one module colour, as a scaled symbol has, with stray bytes.
      b = c.fill >= 0
              ? static_cast<std::uint8_t>(c.fill)
              : static_cast<std::uint8_t>(random() % 4 == 0 ? random() : (random() % 2) * 0xFF);
    }
    RepeatedRowImage image;
    image.width = c.width;
    image.rows = rows;
    image.repeat = c.repeat;
    image.grey = c.grey;
    image.colours[0] = {0xF0, 0xE0, 0xD0, 0x80};
    image.colours[1] = {0x10, 0x20, 0x30, 0xFF};
    Bytes png;
    ASSERT_TRUE(WriteRepeatedRowPng(image, png));

    // The zlib stream inflates (zlib checks the Adler-32) to the scanlines.
    Bytes data;
    for (const auto& [type, bytes] : Chunks(png)) {
      if (type == "IDAT") data.insert(data.end(), bytes.begin(), bytes.end());
    }
    const std::size_t height =
        static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(c.repeat);
    // Each scanline inflates to one filter byte plus rowBytes. The spare byte lets a stream one
    // byte too long still inflate, so the size check below reports it.
    Bytes raw(height * (rowBytes + 1) + 1);
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, data.data(), data.size()), Z_OK);
    EXPECT_EQ(rawSize, height * (rowBytes + 1));

    const std::optional<Image> back = ReadBack(png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, c.width);
    ASSERT_EQ(back->height, static_cast<int>(height));
    int wrong = 0;
    for (std::size_t y = 0; y < height; ++y) {
      // Output row y comes from source row y / repeat. With repeat 3, rows 0 to 2 all read source
      // row 0.
      const std::uint8_t* row = &rows[(y / static_cast<std::size_t>(c.repeat)) * rowBytes];
      for (int x = 0; x < c.width; ++x) {
        // Bits are taken most significant first: pixel 9 is bit 6 of byte 1.
        const bool bit = (row[x / 8] >> (7 - x % 8)) & 1;
        const std::uint8_t* p = &back->rgba[4 * (y * static_cast<std::size_t>(c.width) + x)];
        std::uint8_t expected[4];
        if (c.grey) {
          const std::uint8_t v = bit ? 0xFF : 0;
          // For grey images the expected pixel is white for bit 1 and black for bit 0, fully
          // opaque, whatever colours holds.
          expected[0] = expected[1] = expected[2] = v, expected[3] = 0xFF;
        } else {
          const PngColour& colour = image.colours[bit ? 1 : 0];
          expected[0] = colour.red, expected[1] = colour.green, expected[2] = colour.blue;
          expected[3] = colour.alpha;
        }
        // Mismatches are counted instead of asserted one by one, so a broken image reports a
        // single failure.
        if (std::memcmp(p, expected, 4) != 0) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);

    // The same image gives the same bytes.
    Bytes again;
    ASSERT_TRUE(WriteRepeatedRowPng(image, again));
    // Writing the same image twice must give the same bytes.
    EXPECT_EQ(again, png);
  }
}

TEST(PngWriterTest, ChunksAndBadImages) {
  const Bytes rows = {0xA5, 0x5A};
  RepeatedRowImage image;
  image.width = 8;
  image.rows = rows;
  image.repeat = 4;
  image.dpi = 300;
  Bytes png;
  ASSERT_TRUE(WriteRepeatedRowPng(image, png));
  std::vector<std::string> types;
  for (const auto& [type, bytes] : Chunks(png)) {
    types.push_back(type);
    if (type == "pHYs") {
      // pHYs stores pixels per metre: 300 / 0.0254 is about 11811.02, stored as 11811. Byte 8 is
      // the unit, and 1 means metres.
      EXPECT_EQ(BigEndian(bytes.data()), 11811u) << "300 pixels an inch, a metre";
      EXPECT_EQ(bytes[8], 1);
    }
    if (type == "IHDR") {
      EXPECT_EQ(BigEndian(bytes.data()), 8u);
      // IHDR holds the width and then the height, big-endian. Two source rows repeated 4 times
      // make the image 8 pixels high.
      EXPECT_EQ(BigEndian(bytes.data() + 4), 8u);
      EXPECT_EQ(bytes[8], 1) << "one bit a pixel";
      EXPECT_EQ(bytes[9], 0) << "grey";
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));

  // Opaque colours need no tRNS.
  image.grey = false;
  // Clearing dpi drops pHYs, so this list differs from the grey one only in PLTE taking pHYs's
  // place.
  image.dpi.reset();
  ASSERT_TRUE(WriteRepeatedRowPng(image, png));
  types.clear();
  for (const auto& chunk : Chunks(png)) types.push_back(chunk.first);
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));

  struct Bad {
    int width, repeat;
    std::size_t rowBytes;
  };
  // The cases are a zero width, 3 bytes for a 9-pixel row that takes 2, a zero repeat, 2 rows
  // repeated 70000 times, no row bytes, and a 70000-pixel width whose 8750 bytes make exactly one
  // row.
  for (const Bad& bad : {Bad{0, 1, 2}, Bad{9, 1, 3}, Bad{8, 0, 2}, Bad{8, 70000, 2}, Bad{8, 1, 0},
                         Bad{70000, 1, 8750}}) {
    const Bytes some(bad.rowBytes, 0);
    image.width = bad.width;
    image.repeat = bad.repeat;
    image.rows = some;
    // The buffer starts non-empty, so the check below shows that a refusal empties it rather than
    // leaving it untouched.
    png.assign(3, 1);
    EXPECT_FALSE(WriteRepeatedRowPng(image, png)) << bad.width << " " << bad.repeat;
    EXPECT_TRUE(png.empty());
  }
}

}  // namespace
}  // namespace varnelo::qr::cli
