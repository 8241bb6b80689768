// SaveToFile: the document on success, the previous file untouched and no
// temporary file left on every failure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qr/object/exports.h"

namespace varnelo::qr {
namespace {

namespace fs = std::filesystem;

// A square view, size modules a side, where a module is dark when row + column is even, so (1, 1)
// is dark; only the fields shown are set and the rest keep SymbolView's defaults.
SymbolView Checkerboard(int size) {
  SymbolView view;
  view.hasCode = true;
  view.width = view.height = size;
  view.dark = [](int row, int column) { return (row + column) % 2 == 0; };
  return view;
}

class SaveToFileTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named from the steady clock count, so EntryCount sees only what
  // that test and SaveToFile made.
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = fs::temp_directory_path() / ("varnelo_export_test_" + std::to_string(stamp));
    fs::create_directories(dir_);
  }
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // A missing file leaves the stream failed, and this then returns an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Counts the direct entries of dir_ without recursing; the tests use it to prove that no
  // temporary file was left beside the target.
  int EntryCount() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++count;
    return count;
  }

  fs::path dir_;
};

TEST_F(SaveToFileTest, WritesAndReplacesTheDocument) {
  const SymbolView symbol = Checkerboard(5);
  const std::string path = PathOf("code.svg");
  // SaveToFile gets the same format and size arguments as the ExportVector call below, so the file
  // must equal the in-memory SVG byte for byte.
  ASSERT_TRUE(SaveToFile(symbol, path, 2, 50));
  const ByteBuffer svg = ExportVector(symbol, 2, 50);
  EXPECT_EQ(Read(path), std::string(svg.begin(), svg.end()));

  // Omitted format: PostScript, over the previous file.
  ASSERT_TRUE(SaveToFile(symbol, path));
  // rfind with position 0 only matches at the start, so this checks that the PostScript header
  // replaced the SVG; one entry shows the replacement left no extra file behind.
  EXPECT_EQ(Read(path).rfind("%!PS\n%%TALVERN\n%!PSQRCD", 0), 0u);
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(SaveToFileTest, FailuresLeaveTheExistingFileAlone) {
  const std::string path = PathOf("keep.txt");
  Write(path, "keep me");
  SymbolView none;
  // A view with no code must fail before anything touches the file.
  EXPECT_FALSE(SaveToFile(none, path, 0));
  // Format numbers outside 0 to 4 fail, as they give an empty document in ExportVector.
  for (int format : {5, -1, 100})
    EXPECT_FALSE(SaveToFile(Checkerboard(5), path, static_cast<std::int16_t>(format))) << format;
#ifndef _WIN32
  // Format 3 is a metafile, which ExportVector only produces on Windows.
  EXPECT_FALSE(SaveToFile(Checkerboard(5), path, 3));  // no metafiles here
#endif
  EXPECT_EQ(Read(path), "keep me");
  EXPECT_EQ(EntryCount(), 1);
}

// An empty path, an existing folder, a path under a folder that does not exist, and a path with an
// embedded NUL all fail without creating anything.
TEST_F(SaveToFileTest, UnwritablePathsFail) {
  const SymbolView symbol = Checkerboard(5);
  const std::string folder = PathOf("folder");
  fs::create_directories(folder);
  EXPECT_FALSE(SaveToFile(symbol, "", 2));
  EXPECT_FALSE(SaveToFile(symbol, folder, 2));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(SaveToFile(symbol, PathOf("missing/code.svg"), 2));
  // The entry count afterwards shows that nothing was written under the name before the NUL.
  EXPECT_FALSE(SaveToFile(symbol, PathOf("a") + std::string(1, '\0') + "b.svg", 2));
  EXPECT_EQ(EntryCount(), 1);  // only the folder
  EXPECT_TRUE(fs::is_empty(folder));
}

#ifndef _WIN32
// SaveToFile goes through the module's file writer (file_writer_posix_test
// holds every case): a private file stays private, a link stays a link.
TEST_F(SaveToFileTest, KeepsTheModeAndFollowsLinks) {
  const std::string path = PathOf("private.svg");
  Write(path, "old");
  // Owner-only permissions are set before the save, so the check below can tell whether the
  // replacement kept them.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  // The link target is relative, so it resolves inside dir_.
  fs::create_symlink("private.svg", PathOf("link.svg"));
  ASSERT_TRUE(SaveToFile(Checkerboard(5), PathOf("link.svg"), 2));
  EXPECT_EQ(Read(path).rfind("<?xml", 0), 0u);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_symlink(PathOf("link.svg")));
  // Two entries, the file and the link, mean that no temporary file was left.
  EXPECT_EQ(EntryCount(), 2);
}
#endif

}  // namespace
}  // namespace varnelo::qr
