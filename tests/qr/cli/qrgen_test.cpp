// Runs the qrgen binary: exit codes and messages, usage errors, standard
// input, output files that are never left half written, and a symbol read
// back by zbarimg.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "qr/encode/qr_encoder.h"

namespace varnelo::qr {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Quotes a word for /bin/sh, which std::system runs. The word goes in single quotes and each '
// becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'. Arguments holding
// spaces, ';', '$' or newlines then reach qrgen as one word.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Reads the whole file in binary; a missing file gives "".
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// command reads it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Status is the shell's exit status, which is qrgen's since qrgen is the shell's only command. It
// is -1 when the shell did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class QrgenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several build trees may run this test at once: one folder per process.
    dir_ = fs::path(::testing::TempDir()) /
           ("qrgen_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same process id and test name left behind, so
    // Files() starts empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs qrgen with `arguments`; standard input from `input` when given,
  // else from /dev/null.
  Outcome Run(const std::vector<std::string>& arguments, const std::string* input = nullptr) const {
    // Builds one shell command with every word quoted and all three standard streams redirected to
    // files in dir_, then reads the captured output back.
    std::string command = Quote(QRGEN_PATH);
    for (const std::string& a : arguments) command += " " + Quote(a);
    std::string in = "/dev/null";
    // Input goes through a file, so NUL and other raw bytes reach qrgen unchanged, which a command
    // line could not carry.
    if (input) {
      in = (dir_ / "stdin.bin").string();
      WriteFile(in, *input);
    }
    command += " < " + Quote(in) + " > " + Quote((dir_ / "stdout.bin").string()) + " 2> " +
               Quote((dir_ / "stderr.txt").string());
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadFile(dir_ / "stdout.bin");
    outcome.err = ReadFile(dir_ / "stderr.txt");
    // The capture files are removed after each run, so Files() shows only what qrgen itself left.
    fs::remove(dir_ / "stdout.bin");
    fs::remove(dir_ / "stderr.txt");
    fs::remove(dir_ / "stdin.bin");
    return outcome;
  }

  // Files left in the test directory, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // Sorted, so the expectations do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// The library's symbol for `data`, as qrgen makes it by default.
struct Symbol {
  QrEncoder encoder;
  const ModuleMatrix& Matrix() const { return encoder.Matrix(); }
};
// Level numbers follow the rows below: -l H expects 4, Q expects 3, and the default, reported as
// M, is 2. Returns nullptr when EncodeMatrix fails.
std::unique_ptr<Symbol> Encode(const Bytes& data, int level = 2, bool automaticMask = false,
                               bool byteMode = false) {
  auto symbol = std::make_unique<Symbol>();
  EncodeOptions options;
  options.data = data;
  options.dataLength = static_cast<int>(data.size());
  options.level = level;
  options.allowKanji = false;
  options.automaticMask = automaticMask;
  options.byteModeOnly = byteMode;
  if (!symbol->encoder.EncodeMatrix(options)) return nullptr;
  return symbol;
}

// The PBM qrgen should write for `data`, made from the library's matrix.
std::string ExpectedPbm(const Bytes& data, int level, int margin, int scale,
                        bool automaticMask = false, bool byteMode = false) {
  const auto symbol = Encode(data, level, automaticMask, byteMode);
  // A failed encoding yields text that no output equals, so the comparison fails instead of
  // dereferencing null.
  if (!symbol) return "encode failed";
  const ModuleMatrix& m = symbol->Matrix();
  const int side = (m.size + 2 * margin) * scale;
  std::string out = "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n";
  const int rowBytes = (side + 7) / 8;
  for (int py = 0; py < side; ++py) {
    std::string row(rowBytes, '\0');
    for (int px = 0; px < side; ++px) {
      // Pixel px maps to module px / scale - margin. A negative value, or one past the size, falls
      // in the quiet zone and stays light.
      const int x = px / scale - margin, y = py / scale - margin;
      if (x >= 0 && y >= 0 && x < m.size && y < m.size && m.At(x, y))
        row[px / 8] |= static_cast<char>(0x80 >> (px % 8));
    }
    out += row;
  }
  return out;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(QrgenTest, UsageErrorsAreOneLineAndExitWithTwo) {
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each message is matched with find, so a row may give only the start of it, as the --foreground
  // row does. "-kx" shows that grouped flags are read one letter at a time and the unknown letter
  // is reported alone.
  const std::vector<Row> rows = {
      {{"--bogus", "x"}, "unknown option '--bogus'"},
      {{"x", "-v"}, "option -v needs a value"},
      {{"-v", "41", "x"}, "invalid value '41' for -v (expected 0..40)"},
      {{"--symversion=-1", "x"}, "invalid value '-1' for --symversion (expected 0..40)"},
      {{"--version=3", "x"}, "option --version takes no value"},
      {{"-v", "7x", "x"}, "invalid value '7x' for -v"},
      {{"-l", "X", "x"}, "invalid value 'X' for -l (expected L, M, Q or H)"},
      {{"--mask", "8", "x"}, "invalid value '8' for --mask (expected 0..7 or auto)"},
      {{"--mask=Automatic", "x"}, "invalid value 'Automatic' for --mask"},
      {{"--margin", "-1", "x"}, "invalid value '-1' for --margin"},
      {{"-m101", "x"}, "invalid value '101' for -m (expected 0..100)"},
      {{"-kx", "x"}, "unknown option '-x'"},
      {{"-8k", "x"}, "-8 and -k exclude each other"},
      {{"-s", "0", "x"}, "invalid value '0' for -s"},
      {{"-t", "gif", "x"}, "unknown type 'gif'"},
      {{"--foreground", "12345", "x", "-t", "svg"},
       "invalid value '12345' for --foreground (expected RRGGBB"},
      {{"--background=FFFFFFGG", "-t", "png", "x"}, "invalid value 'FFFFFFGG' for --background"},
      {{"--foreground", "FF0000", "x"},
       "--foreground and --background need the types png, svg, eps, ps, html, ansi (type pbm)"},
      {{"--background", "FFFFFF00", "-t", "svg", "x"},
       "a colour with transparency needs the types png (type svg)"},
      {{"-d", "300", "-t", "svg", "x"}, "-d needs the types png (type svg)"},
      {{"-r", "f", "x"}, "give only one of TEXT, -r, --payload and --batch"},
      {{"--batch", "f"}, "--batch needs -o FOLDER"},
      {{"--field", "a=b", "x"}, "--field needs --payload"},
      {{"--payload", "wifi", "--field", "=x"},
       "invalid value '=x' for --field (expected NAME=VALUE)"},
      {{"one", "two"}, "more than one TEXT given"},
      {{"--kanji=yes", "x"}, "option --kanji takes no value"},
      {{"-o", "", "x"}, "invalid value '' for -o"},
      {{"--circles", "x"}, "--circles needs the types txt (type pbm)"},
      {{"--width", "10", "-t", "eps", "x"},
       "--width and --height need the types svg, html (type eps)"},
      {{"-t", "svg", "--logo", "logo.png", "x"}, "--logo needs the types png (type svg)"},
      {{"-t", "svg", "--height", "0", "x"}, "invalid value '0' for --height"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("qrgen: " + row.message), std::string::npos) << outcome.err;
    // One line, pointing at the help rather than repeating it.
    EXPECT_EQ(outcome.err.rfind("qrgen: ", 0), 0U) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with("; try 'qrgen --help'\n")) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  // Run removes its own files, so any entry here would be one qrgen made.
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(QrgenTest, HelpGoesToStandardOutput) {
  for (const char* flag : {"-h", "--help"}) {
    const Outcome outcome = Run({flag});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("Usage: qrgen [options] [TEXT]\n", 0), 0U);
    EXPECT_NE(outcome.out.find("pbm"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
  }
}

// TEXT, "-" and no TEXT give the same symbol; standard input is read as
// bytes, NUL and 0xFF included; options may follow TEXT.
TEST_F(QrgenTest, WritesTheLibrarysSymbolFromTextOrStandardInput) {
  // The length is given explicitly because building from a plain char pointer would stop at the
  // embedded NUL.
  const std::string binary("A\0B\r\n\xFF\x1A tail", 11);
  struct Row {
    std::vector<std::string> arguments;
    // Null means standard input is /dev/null.
    const std::string* input;
    Bytes data;
    int level, margin, scale;
  };
  const std::string hello = "HELLO WORLD";
  // Each row gives the level, margin and scale it expects; the defaults are 2, 4 and 4. In the
  // last row "--" ends the options, so "-v" is the text.
  const std::vector<Row> rows = {
      {{"HELLO WORLD"}, nullptr, ToBytes(hello), 2, 4, 4},
      {{"-"}, &hello, ToBytes(hello), 2, 4, 4},
      {{}, &hello, ToBytes(hello), 2, 4, 4},
      {{"HELLO WORLD", "-l", "H", "--margin", "0", "-s", "1"}, nullptr, ToBytes(hello), 4, 0, 1},
      {{"--level=q", "--scale=3", "--margin=2", "-"}, &binary, ToBytes(binary), 3, 2, 3},
      {{"-t", "pbm", "--", "-v"}, nullptr, ToBytes("-v"), 2, 4, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    const Outcome outcome = Run(row.arguments, row.input);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, ExpectedPbm(row.data, row.level, row.margin, row.scale));
  }
}

TEST_F(QrgenTest, DataThatDoesNotFitExitsWithOneAndSaysHowMuchFits) {
  // 2 << 20 is 2097152 bytes, the count the message states. This row feeds the data through
  // standard input instead of the command line.
  const std::string big(2 << 20, 'a');
  struct Row {
    std::vector<std::string> arguments;
    const std::string* input;
    std::string message;
  };
  const std::vector<Row> rows = {
      {{"-v", "1", "-l", "H", "abcdefgh"},
       nullptr,
       "qrgen: 8 bytes of data do not fit version 1 at level H; version 1-H holds the first 7 of "
       "them\n"},
      {{"-v", "1", "-l", "L", std::string(42, '7')},
       nullptr,
       "qrgen: 42 bytes of data do not fit version 1 at level L; version 1-L holds the first 41 of "
       "them\n"},
      {{"-l", "H", std::string(1274, 'a')},
       nullptr,
       "qrgen: 1274 bytes of data do not fit any version at level H; the largest, version 40-H, "
       "holds the "
       "first 1273 of them\n"},
      {{},
       &big,
       "qrgen: 2097152 bytes of data do not fit any version at level M; the largest, version 40-M, "
       "holds the "
       "first 2331 of them\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::vector<std::string> arguments = row.arguments;
    // -o is put first, and the check below requires that a failing run leaves no file at the
    // target.
    arguments.insert(arguments.begin(), {"-o", (dir_ / "out.pbm").string()});
    const Outcome outcome = Run(arguments, row.input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, row.message);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Files(), std::vector<std::string>{}) << "no output file on failure";
  }
}

TEST_F(QrgenTest, OutputFileIsReplacedOnlyOnSuccess) {
  const fs::path target = dir_ / "code.pbm";
  WriteFile(target, "keep me");

  // Failing runs leave the old file and nothing else behind.
  EXPECT_EQ(Run({"-o", target.string(), "-v", "1", std::string(100, 'x')}).status, 1);
  EXPECT_EQ(Run({"-o", target.string(), "--mask", "9", "x"}).status, 2);
  EXPECT_EQ(ReadFile(target), "keep me");
  // Only the original file remains, with no temporary beside it.
  EXPECT_EQ(Files(), std::vector<std::string>{"code.pbm"});

  // A directory or a missing folder as the target: exit 3, nothing created.
  fs::create_directory(dir_ / "folder");
  // A folder as target is refused with exit 3 and stays empty; a missing parent folder gives
  // "cannot create".
  const Outcome intoDirectory = Run({"-o", (dir_ / "folder").string(), "x"});
  EXPECT_EQ(intoDirectory.status, 3);
  EXPECT_NE(intoDirectory.err.find("qrgen: cannot replace"), std::string::npos)
      << intoDirectory.err;
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  const Outcome missingFolder = Run({"-o", (dir_ / "nowhere" / "x.pbm").string(), "x"});
  EXPECT_EQ(missingFolder.status, 3);
  EXPECT_NE(missingFolder.err.find("qrgen: cannot create"), std::string::npos) << missingFolder.err;
  EXPECT_EQ(Files(), (std::vector<std::string>{"code.pbm", "folder"}));

  // Success replaces the file with the whole image.
  const Outcome ok = Run({"-o", target.string(), "HELLO"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  // With -o the image goes to the file and nothing goes to standard output.
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(ReadFile(target), ExpectedPbm(ToBytes("HELLO"), 2, 4, 4));
  EXPECT_EQ(Files(), (std::vector<std::string>{"code.pbm", "folder"}));
}

TEST_F(QrgenTest, ZbarimgReadsTheImage) {
  // An empty ZBARIMG_PATH means zbarimg was not found, and then the test fails rather than skips.
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  struct Row {
    std::vector<std::string> arguments;
    std::string text;
  };
  const std::vector<Row> rows = {
      {{"HELLO WORLD", "-l", "Q", "-o", "x.pbm"}, "HELLO WORLD"},
      {{"https://example.com/campaign?id=0123456789", "-v", "8", "-l", "L", "--mask", "5", "-o",
        "x.pbm"},
       "https://example.com/campaign?id=0123456789"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::vector<std::string> arguments = row.arguments;
    // The last argument is -o's value, made into a path inside dir_, so each row must end with it.
    arguments.back() = (dir_ / arguments.back()).string();
    ASSERT_EQ(Run(arguments).status, 0);
    // --raw prints the decoded data alone, followed by a newline, which the comparison below
    // expects.
    const std::string command = Quote(ZBARIMG_PATH) + " --raw -q " + Quote(arguments.back()) +
                                " > " + Quote((dir_ / "decoded.txt").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir_ / "decoded.txt"), row.text + "\n");
  }
}

TEST_F(QrgenTest, VectorDocumentsRenderToCodesThatDecode) {
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  struct Row {
    std::string type;
    std::string render;  // renders IN to OUT (PNG)
  };
  // SVG is rendered at eight times its size; EPS is cropped to its bounding box by -dEPSCrop at
  // 600 dpi, and PostScript is rendered at 300.
  const std::vector<Row> rows = {
      {"svg", "rsvg-convert -z 8 -o OUT IN"},
      {"eps",
       "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r600 -sOutputFile=OUT IN"},
      {"ps", "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r300 -sOutputFile=OUT IN"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const fs::path document = dir_ / ("code." + row.type);
    const fs::path png = dir_ / (row.type + ".png");
    ASSERT_EQ(Run({"-t", row.type, "-o", document.string(), "HELLO VECTOR"}).status, 0);
    std::string render = row.render;
    // find takes the first occurrence, so neither placeholder may appear earlier in a template,
    // for instance inside an option name.
    render.replace(render.find("OUT"), 3, Quote(png.string()));
    render.replace(render.find("IN"), 2, Quote(document.string()));
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    const std::string decode = Quote(ZBARIMG_PATH) + " --raw -q " + Quote(png.string()) + " > " +
                               Quote((dir_ / "decoded.txt").string()) + " 2>/dev/null";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    EXPECT_EQ(ReadFile(dir_ / "decoded.txt"), "HELLO VECTOR\n");
  }
}

// -s is the module size of every type (pixels for svg and html, points for
// eps and ps) unless --width/--height are given; one of them alone keeps the
// code square; the margin follows -m. "x" is version 1: 21 modules.
TEST_F(QrgenTest, DrawingSizesFollowTheModuleSize) {
  struct Row {
    std::vector<std::string> arguments;
    std::string expected;  // in the document
  };
  // With the default scale 4 and margin 4, 21 modules give (21 + 8) * 4 = 116. -s 10 -m 2 gives
  // (21 + 4) * 10 = 250; html at -s 3 gives 29 * 3 = 87; eps at -s 5 -m 0 gives 21 * 5 = 105; ps
  // at -s 2 scales by 29 * 2 = 58.
  const std::vector<Row> rows = {
      {{"-t", "svg"}, "width=\"116\" height=\"116\""},
      {{"-t", "svg", "-s", "10", "-m", "2"}, "width=\"250\" height=\"250\""},
      {{"-t", "svg", "--width", "300"}, "width=\"300\" height=\"300\""},
      {{"-t", "svg", "--height", "90"}, "width=\"90\" height=\"90\""},
      {{"-t", "svg", "--width", "300", "--height", "200"}, "width=\"300\" height=\"200\""},
      {{"-t", "html", "-s", "3"}, "width:87px;height:87px;"},
      {{"-t", "html", "--height", "120"}, "width:120px;height:120px;"},
      {{"-t", "eps", "-s", "5", "-m", "0"}, "%%BoundingBox: 0 0 105 105\n"},
      {{"-t", "eps"}, "%%BoundingBox: 0 0 116 116\n"},
      {{"-t", "ps", "-s", "2"}, "\n58 58 scale\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    std::vector<std::string> arguments = row.arguments;
    arguments.push_back("x");
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Only the first 300 bytes are shown on failure.
    EXPECT_NE(outcome.out.find(row.expected), std::string::npos) << outcome.out.substr(0, 300);
  }
}

// The same input and options give the same bytes in every type; the
// PostScript stamp takes its time from SOURCE_DATE_EPOCH when that is set.
TEST_F(QrgenTest, OutputIsReproducible) {
  // Each type runs twice, and both outputs must match byte for byte.
  for (const char* type : {"ps", "eps", "svg", "html", "png", "pbm"}) {
    SCOPED_TRACE(type);
    const Outcome first = Run({"-t", type, "SAME BYTES"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(Run({"-t", type, "SAME BYTES"}).out, first.out);
  }
  // Returns the stamp line from its marker to the next newline, or to the end when there is none;
  // "" when there is no marker.
  const auto stampLine = [](const std::string& ps) {
    const std::size_t start = ps.find("%!PSQRCD");
    return start == std::string::npos ? std::string()
                                      : ps.substr(start, ps.find('\n', start) - start);
  };
  const Outcome unset = Run({"-t", "ps", "STAMP"});
  // The first 20 characters are the 8-character marker followed by 12 digits.
  EXPECT_EQ(stampLine(unset.out).substr(0, 20), "%!PSQRCD700101000000");
  // The shell std::system starts inherits this process's environment, so the variable reaches
  // qrgen.
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "1700000000", 1), 0);  // 2023-11-14 22:13:20 UTC
  const Outcome dated = Run({"-t", "ps", "STAMP"});
  const Outcome again = Run({"-t", "ps", "STAMP"});
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "not a number", 1), 0);
  const Outcome invalid = Run({"-t", "ps", "STAMP"});
  // Removed once the runs that need it are done, so later tests in this process start without it.
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(stampLine(dated.out).substr(0, 20), "%!PSQRCD231114221320");
  // The whole stamp line is 22 characters long.
  EXPECT_EQ(stampLine(dated.out).size(), 22U);
  EXPECT_EQ(again.out, dated.out);
  // A value that is not a number gives the same output as no value.
  EXPECT_EQ(invalid.out, unset.out);
}

TEST_F(QrgenTest, TextArtIsOneUtf8CharacterAModuleWithCrLfRows) {
  // Version 1 (21 modules) with a margin of 2: 25 rows of 25 characters.
  const Outcome blocks = Run({"-t", "txt", "--margin", "2", "-v", "1", "x"});
  ASSERT_EQ(blocks.status, 0);
  // 25 rows are joined by 24 line ends, and there is none after the last row.
  EXPECT_EQ(std::count(blocks.out.begin(), blocks.out.end(), '\n'), 24);
  // The first line feed has a carriage return directly before it.
  EXPECT_EQ(blocks.out.find("\r\n"), blocks.out.find('\n') - 1);
  EXPECT_NE(blocks.out.substr(blocks.out.size() - 2), "\r\n");
  const std::string firstRow = blocks.out.substr(0, blocks.out.find("\r\n"));
  EXPECT_EQ(firstRow.size(), 25u * 3);  // the margin row: 25 ideographic spaces
  EXPECT_EQ(firstRow.substr(0, 3), "\xE3\x80\x80");
  EXPECT_NE(blocks.out.find("\xE2\x96\x87"), std::string::npos);  // dark modules as blocks
  const Outcome circles = Run({"-t", "txt", "--circles", "x"});
  ASSERT_EQ(circles.status, 0);
  EXPECT_NE(circles.out.find("\xE2\x97\x8F"), std::string::npos);
  // --circles replaces the block character entirely rather than adding to it.
  EXPECT_EQ(circles.out.find("\xE2\x96\x87"), std::string::npos);
}

// What zbarimg reads in an image file ("" when it reads nothing).
std::string Decode(const fs::path& image) {
  // Runs zbarimg and returns its text with one trailing newline removed, or "" when zbarimg exits
  // non-zero. The output file is deleted, so a later call cannot read stale text.
  const fs::path decoded = image.parent_path() / "decoded.txt";
  const std::string command = Quote(ZBARIMG_PATH) + " --raw -q " + Quote(image.string()) + " > " +
                              Quote(decoded.string()) + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::string text = ReadFile(decoded);
  fs::remove(decoded);
  if (status != 0) return "";
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// ImageMagick's answer to -format FORMAT about an image.
std::string Identify(const fs::path& image, const std::string& format) {
  const fs::path answer = image.parent_path() / "identify.txt";
  const std::string command = "/usr/bin/identify -format " + Quote(format) + " " +
                              Quote(image.string()) + " > " + Quote(answer.string()) +
                              " 2>/dev/null";
  // A failed run gives "identify failed", which no expected answer equals.
  if (std::system(command.c_str()) != 0) return "identify failed";
  std::string text = ReadFile(answer);
  fs::remove(answer);
  return text;
}

// The usual forms of one option give the same output: attached and separate
// values, long names with "=" and without, grouped flags, qrencode's letters.
TEST_F(QrgenTest, OptionFormsAgree) {
  const Bytes hello = ToBytes("HELLO 12345");
  // Level H (4), margin 2, scale 3, byte mode only.
  const std::string expected = ExpectedPbm(hello, 4, 2, 3, false, true);
  // The fourth form repeats -s and -m with equal values and groups -8lH, where -l takes the rest
  // of the group as its value. The fifth groups -8 with an attached -s value.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"-s3", "-m2", "-lH", "-8", "HELLO 12345"},
           {"-s", "3", "-m", "2", "-l", "H", "--8bit", "HELLO 12345"},
           {"--size=3", "--margin=2", "--level=h", "-8", "HELLO 12345"},
           {"--scale", "3", "--margin", "2", "-8lH", "-s3", "-m", "2", "HELLO 12345"},
           {"-8s3", "-m2", "--level", "H", "--", "HELLO 12345"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected);
  }
  // -8 puts the digits in byte mode: not the symbol of the default segmentation.
  EXPECT_NE(ExpectedPbm(hello, 4, 2, 3), expected);
  const Outcome version = Run({"-V"});
  EXPECT_EQ(version.status, 0);
  // -V and --version must print the same text, starting with "qrgen ".
  EXPECT_EQ(version.out.rfind("qrgen ", 0), 0u);
  EXPECT_EQ(Run({"--version"}).out, version.out);
}

// -o names the type by its extension when -t is omitted; -t takes any case;
// "-o -" is standard output, and -r reads the input from a file.
TEST_F(QrgenTest, TypeFromTheFileNameAndStandardOutput) {
  struct Row {
    std::vector<std::string> arguments;
    std::string file;
    std::string start;  // the first bytes of the file written
  };
  // x.out has no known extension and gets pbm. -t overrides the extension, whatever its case.
  const std::vector<Row> rows = {
      {{"-o", "x.svg"}, "x.svg", "<?xml"},
      {{"-o", "x.PNG"}, "x.PNG", "\x89PNG"},
      {{"-o", "x.eps"}, "x.eps", "%!PS-Adobe-2.0 EPSF"},
      {{"-o", "x.html"}, "x.html", "<div"},
      {{"-o", "x.out"}, "x.out", "P4\n"},
      {{"-o", "x.png", "-t", "SVG"}, "x.png", "<?xml"},
      {{"-o", "x.svg", "-t", "Png"}, "x.svg", "\x89PNG"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    std::vector<std::string> arguments = row.arguments;
    // arguments[1] is -o's value, turned into a path in dir_.
    arguments[1] = (dir_ / arguments[1]).string();
    arguments.push_back("TYPED");
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFile(dir_ / row.file).substr(0, row.start.size()), row.start);
    // Each file is removed, so the check for a file named "-" below starts from an empty folder.
    fs::remove(dir_ / row.file);
  }
  const Outcome dash = Run({"-o", "-", "-t", "svg", "STDOUT"});
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.out.substr(0, 5), "<?xml");
  EXPECT_EQ(Files(), std::vector<std::string>{}) << "no file named '-'";

  // The explicit length keeps the NUL inside the nine bytes.
  WriteFile(dir_ / "input.bin", std::string("FROM\0FILE", 9));
  const Outcome fromFile = Run({"-r", (dir_ / "input.bin").string()});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, ExpectedPbm(ToBytes(std::string("FROM\0FILE", 9)), 2, 4, 4));
  // A missing input file for -r gives exit 3.
  EXPECT_EQ(Run({"-r", (dir_ / "missing.bin").string()}).status, 3);
}

TEST_F(QrgenTest, PngIsOneBitAndCarriesColoursAndResolution) {
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  const std::string address = "https://example.com/";
  const fs::path plain = dir_ / "plain.png";
  ASSERT_EQ(Run({"-o", plain.string(), address}).status, 0);
  EXPECT_EQ(Decode(plain), address);
  // Version 2 (25 modules) with the margin, 4 pixels a module, 1-bit grey.
  EXPECT_EQ(Identify(plain, "%w %h %[type]"), "132 132 Bilevel");
  const std::string png = ReadFile(plain);
  // A PNG starts with an 8-byte signature. Then come the IHDR chunk's 4-byte length, 4-byte type,
  // 4-byte width and 4-byte height, so bytes 24 and 25 are the bit depth and colour type.
  EXPECT_EQ(png.substr(24, 2), std::string("\x01\x00", 2)) << "bit depth 1, colour type 0 (grey)";
  EXPECT_EQ(png.find("pHYs"), std::string::npos) << "no resolution unless -d";

  const fs::path coloured = dir_ / "coloured.png";
  ASSERT_EQ(Run({"-o", coloured.string(), "-s", "6", "-m", "2", "-d", "300", "--foreground",
                 "1E3A8A", "--background=FFF8E7", address})
                .status,
            0);
  EXPECT_EQ(Decode(coloured), address);
  // Width is (25 + 4) * 6 = 174. Pixel 0,0 lies in the quiet zone and takes the background. Pixel
  // 12,12 is the first module after a 2-module margin of 6 pixels each, the dark corner of a
  // finder pattern, so it takes the foreground; 1E3A8A is 30, 58, 138.
  EXPECT_EQ(Identify(coloured, "%w %[pixel:p{0,0}] %[pixel:p{12,12}]"),
            "174 srgb(255,248,231) srgb(30,58,138)");
  const std::string palette = ReadFile(coloured);
  EXPECT_EQ(palette.substr(24, 2), std::string("\x01\x03", 2)) << "bit depth 1, palette";
  // 300 dots an inch: 11811 a metre both ways, unit metre.
  const std::size_t phys = palette.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // After the four type bytes come 4 bytes of pixels per unit across, 4 bytes down, and one unit
  // byte.
  EXPECT_EQ(palette.substr(phys + 4, 9), std::string("\0\0\x2E\x23\0\0\x2E\x23\x01", 9));

  const fs::path clear = dir_ / "clear.png";
  ASSERT_EQ(Run({"-o", clear.string(), "--background", "FFFFFF00", address}).status, 0);
  EXPECT_NE(ReadFile(clear).find("tRNS"), std::string::npos);
  // With the default margin of 4 modules at 4 pixels, 16,16 is the first dark module and 0,0 lies
  // in the quiet zone.
  EXPECT_EQ(Identify(clear, "%[fx:p{0,0}.a] %[fx:p{16,16}.a]"), "0 1")
      << "light clear, dark opaque";
}

// The terminal types turned back into modules: two module rows a line, the
// quiet zone included; utf8i the same with the colours swapped; ansi in
// escape sequences of its own colours.
TEST_F(QrgenTest, TerminalTypesHoldTheSymbolTwoRowsALine) {
  const std::string text = "hello terminal";
  const auto symbol = Encode(ToBytes(text));
  ASSERT_TRUE(symbol);
  const ModuleMatrix& m = symbol->Matrix();
  const int margin = 2;
  const int side = m.size + 2 * margin;
  auto expected = [&](int x, int y) {
    x -= margin;
    y -= margin;
    return x >= 0 && y >= 0 && x < m.size && y < m.size && m.At(x, y) != 0;
  };
  // Splits UTF-8 lines into characters.
  auto cells = [](const std::string& out) {
    std::vector<std::vector<std::string>> lines(1);
    for (std::size_t i = 0; i < out.size();) {
      if (out[i] == '\n') {
        lines.emplace_back();
        ++i;
        continue;
      }
      // A lead byte with its top three bits set starts a three-byte character; any other byte
      // stands alone. The check below accepts only spaces and three-byte characters.
      const std::size_t length = (static_cast<unsigned char>(out[i]) & 0xE0) == 0xE0 ? 3 : 1;
      lines.back().push_back(out.substr(i, length));
      i += length;
    }
    // A trailing newline leaves an empty last line, which is dropped here.
    if (lines.back().empty()) lines.pop_back();
    return lines;
  };
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "utf8i" : "utf8");
    // "UTF8" in capitals checks that type names ignore case.
    const Outcome outcome = Run({"-t", inverted ? "utf8i" : "UTF8", "-m", "2", text});
    ASSERT_EQ(outcome.status, 0);
    const auto lines = cells(outcome.out);
    // QR sides are 17 + 4 * version, plus 4 for the margin, so side is odd and the last line holds
    // a top row only: 25 modules make 13 lines.
    ASSERT_EQ(static_cast<int>(lines.size()), (side + 1) / 2);
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
      ASSERT_EQ(static_cast<int>(lines[static_cast<std::size_t>(line)].size()), side);
      for (int x = 0; x < side; ++x) {
        const std::string& c = lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(x)];
        // Of the three block characters, one shows the top module, one the bottom and one both; a
        // space shows neither.
        const bool upper = c == "\xE2\x96\x80" || c == "\xE2\x96\x88";
        const bool lower = c == "\xE2\x96\x84" || c == "\xE2\x96\x88";
        ASSERT_TRUE(upper || lower || c == " ") << "character '" << c << "'";
        const bool top = expected(x, 2 * line);
        const bool bottom = 2 * line + 1 < side && expected(x, 2 * line + 1);
        // In utf8i a drawn half marks a light module, hence the comparison against != inverted.
        ASSERT_EQ(upper, top != inverted) << x << "," << 2 * line;
        if (2 * line + 1 < side) {
          ASSERT_EQ(lower, bottom != inverted) << x << "," << 2 * line + 1;
        }
      }
    }
  }
  // ansi: every cell an upper half block, its colour the top module's and its
  // background the bottom module's.
  const Outcome ansi = Run({"-t", "ansi", "-m", "2", "--foreground", "102030", text});
  ASSERT_EQ(ansi.status, 0);
  // top and bottom keep the colours of the last escape sequence and apply to every cell until the
  // next one.
  int line = 0, x = 0;
  bool top = false, bottom = false;
  for (std::size_t i = 0; i < ansi.out.size();) {
    // An escape sequence runs from ESC [ to the next 'm'. "0" is a reset and leaves the state
    // unchanged.
    if (ansi.out.compare(i, 2, "\x1B[") == 0) {
      const std::size_t end = ansi.out.find('m', i);
      const std::string sgr = ansi.out.substr(i + 2, end - i - 2);
      if (sgr != "0") {
        // 102030 is 16, 32, 48. The 38;2 truecolour foreground marks a dark top module and the
        // 48;2 background marks a dark bottom one. Otherwise 97 and 107, bright white foreground
        // and background, must appear in those places.
        top = sgr.rfind("38;2;16;32;48;", 0) == 0;
        bottom = sgr.find(";48;2;16;32;48") != std::string::npos;
        ASSERT_TRUE(top || sgr.rfind("97;", 0) == 0) << sgr;
        ASSERT_TRUE(bottom || sgr.find(";107") != std::string::npos) << sgr;
      }
      i = end + 1;
    } else if (ansi.out[i] == '\n') {
      // Each line holds exactly side cells.
      ASSERT_EQ(x, side);
      ++line, x = 0, ++i;
    } else {
      ASSERT_EQ(ansi.out.compare(i, 3, "\xE2\x96\x80"), 0);
      ASSERT_EQ(top, expected(x, 2 * line)) << x << "," << 2 * line;
      if (2 * line + 1 < side) {
        ASSERT_EQ(bottom, expected(x, 2 * line + 1)) << x << "," << 2 * line + 1;
      }
      ++x, i += 3;
    }
  }
  EXPECT_EQ(line, (side + 1) / 2);
}

// A code printed in a terminal is read by a camera: rendered with a
// monospaced font, the utf8 text decodes.
TEST_F(QrgenTest, TerminalCodeRenderedWithAFontDecodes) {
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  const std::string text = "https://example.com/terminal";
  const Outcome outcome = Run({"-t", "utf8", text});
  ASSERT_EQ(outcome.status, 0);
  // The text as one argument, drawn in the middle of a white page.
  const fs::path png = dir_ / "terminal.png";
  // Quote keeps the output's newlines inside one shell word, so convert draws all the lines as a
  // single annotation.
  const std::string render =
      "/usr/bin/convert -size 500x500 xc:white -fill black "
      "-font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf -pointsize 16 "
      "-interline-spacing 0 -gravity center -annotate +0+0 " +
      Quote(outcome.out) + " " + Quote(png.string()) + " 2>/dev/null";
  ASSERT_EQ(std::system(render.c_str()), 0) << render;
  EXPECT_EQ(Decode(png), text);
}

// Payloads by type and fields: the text the builder makes (-t text) and a
// code that reads back; unknown or missing fields are usage errors.
TEST_F(QrgenTest, PayloadsFromFields) {
  struct Row {
    std::vector<std::string> arguments;
    std::string text;
  };
  const std::vector<Row> rows = {
      {{"wifi", "ssid=Home", "password=pw", "encryption=wpa", "hidden=true"},
       "WIFI:S:Home;H:True;T:WPA;P:pw;;"},
      {{"wifi", "ssid=Cafe"}, "WIFI:S:Cafe;T:nopass;;"},
      {{"tel", "number=+4912345"}, "tel:+4912345"},
      {{"sms", "number=123", "message=hi"}, "smsto:123:hi"},
      {{"geo", "lat=52.5", "lon=13.4", "alt=34"}, "geo:52.5,13.4,34"},
      {{"event", "summary=Launch", "start=2024-02-03T14:05:09", "end=2024-02-03T15:00:00"},
       "BEGIN:VEVENT\nSUMMARY:Launch\nDTSTART:20240203T140509\nDTEND:20240203T150000\nEND:VEVENT"},
      // Before 1899-12-30 the day count is negative and the time still counts forward.
      {{"event", "summary=Old", "start=1899-12-29T06:00:00", "end=1519-12-13T13:51:46"},
       "BEGIN:VEVENT\nSUMMARY:Old\nDTSTART:18991229T060000\nDTEND:15191213T135146\nEND:VEVENT"},
      {{"vcard", "family=Doe", "given=Jane", "birthday=1990-07-15"},
       "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;;\nFN:Jane "
       "Doe\nBDAY;value=date:1990-07-15\nEND:VCARD"},
      {{"mecard", "name1=Doe", "name2=Jane", "birthday=1990-07-15"},
       "MECARD:N:Doe,Jane;BDAY:19900715;;"},
      {{"app-store", "id=-12"}, "itms://itunes.apple.com/app/id-12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The first element names the payload type; each further element becomes a --field argument.
    std::vector<std::string> arguments = {"-t", "text", "--payload", row.arguments[0]};
    for (std::size_t i = 1; i < row.arguments.size(); ++i)
      arguments.insert(arguments.end(), {"--field", row.arguments[i]});
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // -t text writes the payload text with no line end of its own.
    EXPECT_EQ(outcome.out, row.text);
  }
  struct Bad {
    std::vector<std::string> arguments;
    std::string message;
  };
  // These messages are matched as substrings.
  const std::vector<Bad> bad = {
      {{"--payload", "wifi", "--field", "pass=x", "--field", "ssid=a"},
       "unknown field 'pass' of wifi (known: ssid, password, encryption, hidden)"},
      {{"--payload", "wifi", "--field", "password=x"}, "payload wifi needs the field 'ssid'"},
      {{"--payload", "wifi", "--field", "ssid=a", "--field", "encryption=wpa2"},
       "(expected wep, wpa or none)"},
      {{"--payload", "event", "--field", "summary=x", "--field", "start=2024-02-30T10:00:00",
        "--field", "end=2024-03-01T10:00:00"},
       "invalid value '2024-02-30T10:00:00' for field 'start' of event"},
      {{"--payload", "tel", "--field", "number=1", "--field", "number=2"},
       "field 'number' of tel is given twice"},
      {{"--payload", "fax"}, "unknown payload type 'fax'"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.message);
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
  }
  const Outcome help = Run({"--payload", "help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"wifi", "vcard", "mecard", "event", "mailto", "smtp", "sms", "mms",
                           "tel", "geo", "bookmark", "work-email", "url-a"}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  const fs::path png = dir_ / "wifi.png";
  ASSERT_EQ(Run({"-o", png.string(), "--payload", "wifi", "--field", "ssid=Home;Net", "--field",
                 "password=x"})
                .status,
            0);
  // The ';' inside the ssid comes back escaped with a backslash.
  EXPECT_EQ(Decode(png), "WIFI:S:Home\\;Net;T:nopass;;");
}

// --mask auto writes the library's automatically masked symbol, any case.
TEST_F(QrgenTest, AutomaticMask) {
  const Bytes data = ToBytes("automatic mask");
  // "AUTO" in capitals checks that the value ignores case.
  const Outcome outcome = Run({"--mask", "AUTO", "automatic mask"});
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, ExpectedPbm(data, 2, 4, 4, true));
  EXPECT_NE(outcome.out, ExpectedPbm(data, 2, 4, 4)) << "this text's best pattern is not 0";
}

// --batch: named and numbered lines, CSV quoting, comments and empty lines;
// bad lines are reported with their numbers while the others are written.
TEST_F(QrgenTest, BatchWritesEveryGoodLineAndReportsTheOthers) {
  ASSERT_FALSE(std::string(ZBARIMG_PATH).empty()) << "zbarimg is not installed";
  const fs::path folder = dir_ / "codes";
  fs::create_directory(folder);
  WriteFile(folder / "alpha.png", "old");
  WriteFile(dir_ / "sources.csv",
            "# campaign sources\r\n"
            "alpha,https://a.example/1\r\n"
            "\"be,ta\",\"https://b.example/?x=1,2\"\r\n"
            "\n"
            "https://c.example/3\n"
            "bad/name,https://d.example/4\n"
            "ALPHA,https://e.example/5\n"
            "long," +
                std::string(3000, 'x') +
                "\n"
                "\"multi\nline\",text\n"
                "a,b,c\n"
                "svg-code.svg,https://f.example/6\n");
  const Outcome outcome =
      Run({"--batch", (dir_ / "sources.csv").string(), "-t", "png", "-o", folder.string()});
  // Exit 4 reports that some lines failed while the others were written.
  EXPECT_EQ(outcome.status, 4);
  const std::string file = (dir_ / "sources.csv").string();
  for (const std::string& expected : {
           file + ", line 6: the name holds '/'",
           file + ", line 7: the file name 'ALPHA.png' is also line 2's",
           file + ", line 8: 3000 bytes of data do not fit",
           file + ", line 9: the name holds a control character",
           file + ", line 11: more than two fields",
           std::string("qrgen: 5 of 9 lines failed"),
       }) {
    EXPECT_NE(outcome.err.find(expected), std::string::npos) << expected << "\n" << outcome.err;
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"3.png", "alpha.png", "be,ta.png", "svg-code.svg"}));
  EXPECT_EQ(Decode(folder / "alpha.png"), "https://a.example/1");
  EXPECT_EQ(Decode(folder / "be,ta.png"), "https://b.example/?x=1,2");
  EXPECT_EQ(Decode(folder / "3.png"), "https://c.example/3");
  EXPECT_EQ(ReadFile(folder / "svg-code.svg").substr(0, 4), "\x89PNG")
      << "-t png applies to every line";

  // Without -t a name's extension picks the type; a folder is made when missing.
  WriteFile(dir_ / "two.csv", "one.svg,ONE\ntwo,TWO\n");
  const fs::path fresh = dir_ / "fresh";
  // Without -t, "one.svg" takes svg from its extension and "two" the default pbm; the missing
  // folder is created.
  const Outcome ok = Run({"--batch", (dir_ / "two.csv").string(), "-o", fresh.string()});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ReadFile(fresh / "one.svg").substr(0, 5), "<?xml");
  EXPECT_EQ(ReadFile(fresh / "two.pbm"), ExpectedPbm(ToBytes("TWO"), 2, 4, 4));
  // A missing CSV file gives exit 3.
  EXPECT_EQ(Run({"--batch", (dir_ / "none.csv").string(), "-o", fresh.string()}).status, 3);
}

}  // namespace
}  // namespace varnelo::qr
