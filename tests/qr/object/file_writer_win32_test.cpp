// The file writer on Windows: a target that another program holds for a
// moment or throughout, long paths, attributes, hard links, reserved device
// names and the two path texts, each checked afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "qr/object/file_writer.h"
#include "win/handles.h"

namespace varnelo::qr {
namespace {

// Views the string's bytes as the span the writer takes, without copying. A call like Bytes("new")
// builds a temporary string, and that string lives until the end of the full expression, so the
// span stays valid for the whole WriteFileSafely call.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies each wide character into one char by truncation, so only ASCII paths come through
// unchanged; every path built from dir_ goes through here before it reaches the writer.
std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// Turns INVALID_HANDLE_VALUE into a null handle so callers can test the result with `!file` or
// ASSERT_TRUE(file).
win::KernelHandle Open(const std::wstring& path, DWORD access, DWORD share, DWORD creation) {
  const HANDLE file =
      CreateFileW(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  return win::KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// Allows read and write sharing so a file another handle still holds can be read. It returns the
// marker "(cannot open)" rather than failing, so a missing file shows up as a plain mismatch in
// EXPECT_EQ. Reading stops when ReadFile fails or reports zero bytes, which marks the end of the
// file.
std::string Read(const std::wstring& path) {
  const win::KernelHandle file =
      Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) return "(cannot open)";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    content.append(buffer, got);
  return content;
}

// CREATE_ALWAYS truncates an existing file or makes a new one. The ASSERTs in this void helper
// return only from the helper, so the calling test keeps running after a failed write.
void Write(const std::wstring& path, const std::string& content) {
  const win::KernelHandle file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

// Returns 0 both when the file cannot be opened and when the query fails, so a test expecting 2
// fails in either case.
DWORD LinkCount(const std::wstring& path) {
  const win::KernelHandle file = Open(path, FILE_READ_ATTRIBUTES, 7, OPEN_EXISTING);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.get(), &information)) return 0;
  return information.nNumberOfLinks;
}

class FileWriterWindowsTest : public ::testing::Test {
 protected:
  // The folder name joins the current directory, the process id and the test name, so parallel
  // test processes and different tests never share a folder. A leftover from an earlier run under
  // the same name is removed first.
  void SetUp() override {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = std::wstring(current) + L"\\file_writer_" + std::to_wstring(GetCurrentProcessId()) +
           L"_" + std::wstring(name.begin(), name.end());
    // The long form lets removal reach paths past MAX_PATH, such as those LongPaths creates.
    RemoveTree(LongForm(dir_));
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    // Steps out of the folder first because ReservedDeviceNamesAreWrittenNotReplaced makes it the
    // current directory, and Windows will not remove a process's current directory.
    SetCurrentDirectoryW(L"..");
    RemoveTree(LongForm(dir_));
  }

  static std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

  // Removes depth first: child paths inherit the long-form prefix of `folder`, and the folder
  // itself is removed only after its contents. Every failure is ignored.
  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        // Clears read-only, hidden and system attributes (set by AttributesStay and
        // FailuresChangeNothing) so that DeleteFileW can remove the file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  // Names in `folder` (the test folder by default), with the temporary
  // files of any program.
  std::set<std::wstring> Entries(const std::wstring& folder = {}) const {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const std::wstring where = LongForm(folder.empty() ? dir_ : folder) + L"\\*";
    const HANDLE search = FindFirstFileW(where.c_str(), &found);
    // A folder that cannot be listed yields an empty set, the same result as an empty folder.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  std::wstring PathOf(const std::wstring& name) const { return dir_ + L"\\" + name; }

  // Absolute path of this test's folder, without the long-form prefix, set in SetUp.
  std::wstring dir_;
};

TEST_F(FileWriterWindowsTest, NewAndReplacedFiles) {
  const std::wstring path = PathOf(L"code.bin");
  // The length 10 is given explicitly because the literal contains a NUL. The NUL, CR LF and high
  // byte check that the writer keeps the raw bytes with no text translation.
  const std::string first("binary\0\r\n\xff", 10);
  ASSERT_TRUE(WriteFileSafely(Narrow(path), Bytes(first)));
  EXPECT_EQ(Read(path), first);
  const FileWriteResult replaced = WriteFileSafely(Narrow(path), Bytes("second"));
  ASSERT_TRUE(replaced) << replaced.error;
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"code.bin"});
}

TEST_F(FileWriterWindowsTest, AttributesStay) {
  const std::wstring path = PathOf(L"hidden.txt");
  Write(path, "old");
  // If the writer replaces the file with a new one, these attributes must be carried over to it,
  // as the checks below require.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const FileWriteResult result = WriteFileSafely(Narrow(path), Bytes("new"));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(Read(path), "new");
  const DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM) << attributes;
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"hidden.txt"});
}

TEST_F(FileWriterWindowsTest, TargetHeldForAMomentIsReplacedOnceReleased) {
  const std::wstring path = PathOf(L"scanned.png");
  Write(path, "old");
  // A scanner's open: reading allowed to others, deleting not.
  win::KernelHandle held = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held);
  // The lambda captures `held` by reference; the main thread does not touch it again until after
  // join.
  std::thread scanner([&held] {
    Sleep(200);
    held.reset();
  });
  const FileWriteResult result = WriteFileSafely(Narrow(path), Bytes("new"));
  scanner.join();
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"scanned.png"});
}

TEST_F(FileWriterWindowsTest, TargetHeldThroughoutStaysAsItWas) {
  const std::wstring path = PathOf(L"busy.png");
  // The old content contains a NUL, so the comparison below proves the whole content survived byte
  // for byte.
  const std::string old("old\0bytes", 9);
  Write(path, old);
  const win::KernelHandle held = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held);
  const FileWriteResult result = WriteFileSafely(Narrow(path), Bytes("new"));
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("another program is using the file"), std::string::npos)
      << result.error;
  EXPECT_EQ(Read(path), old);
  // Neither our temporary file nor one of the system's is left behind.
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"busy.png"});
}

TEST_F(FileWriterWindowsTest, LongPaths) {
  // Three folders of 100 characters and a name of 200: far past MAX_PATH.
  std::wstring folder = dir_;
  for (wchar_t letter : {L'a', L'b', L'c'}) {
    folder += L"\\" + std::wstring(100, letter);
    // Each folder is created through the long form because the deeper ones can already pass
    // MAX_PATH.
    ASSERT_TRUE(CreateDirectoryW(LongForm(folder).c_str(), nullptr));
  }
  const std::wstring path = folder + L"\\" + std::wstring(196, L'n') + L".png";
  // Below dir_ the path adds 3 × 101 + 1 + 200 = 504 characters, so any dir_ longer than 16
  // characters puts the total past 520.
  ASSERT_GT(path.size(), 2u * MAX_PATH);
  // The writer gets the plain path, with no prefix, so it has to handle the length itself.
  const FileWriteResult created = WriteFileSafely(Narrow(path), Bytes("first"));
  ASSERT_TRUE(created) << created.error;
  const FileWriteResult replaced = WriteFileSafely(Narrow(path), Bytes("second"));
  ASSERT_TRUE(replaced) << replaced.error;
  EXPECT_EQ(Read(LongForm(path)), "second");
  EXPECT_EQ(Entries(folder), std::set<std::wstring>{std::wstring(196, L'n') + L".png"});
}

TEST_F(FileWriterWindowsTest, ReservedDeviceNamesAreWrittenNotReplaced) {
  // With the test folder as the current directory, a relative "NUL" treated as an ordinary name
  // would create a file there; the empty Entries below shows that none of the four spellings did.
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  for (const std::string& name : {std::string("NUL"), std::string("nul"), Narrow(PathOf(L"NUL")),
                                  std::string("\\\\.\\NUL")}) {
    const FileWriteResult result = WriteFileSafely(name, Bytes("into the device"));
    EXPECT_TRUE(result) << name << ": " << result.error;
  }
  EXPECT_EQ(Entries(), std::set<std::wstring>{});
}

TEST_F(FileWriterWindowsTest, HardLinkedFileIsWrittenInPlace) {
  const std::wstring first = PathOf(L"first"), second = PathOf(L"second");
  Write(first, "old content that is longer");
  ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr));
  // Saving through the second name must change the content both names share. A link count still at
  // 2 shows the file was not swapped for a new one under a single name.
  const FileWriteResult result = WriteFileSafely(Narrow(second), Bytes("new"));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(Read(first), "new");
  EXPECT_EQ(Read(second), "new");
  EXPECT_EQ(LinkCount(first), 2u);
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"first", L"second"}));
}

TEST_F(FileWriterWindowsTest, FailuresChangeNothing) {
  const std::wstring readOnly = PathOf(L"read-only.txt");
  Write(readOnly, "keep");
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // The read-only attribute must refuse the save, and the message must say why.
  const FileWriteResult refused = WriteFileSafely(Narrow(readOnly), Bytes("new"));
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("read-only"), std::string::npos) << refused.error;
  EXPECT_EQ(Read(readOnly), "keep");

  ASSERT_TRUE(CreateDirectoryW(PathOf(L"folder").c_str(), nullptr));
  for (const std::wstring& path : {PathOf(L"folder"), PathOf(L"missing\\x.png")}) {
    const FileWriteResult result = WriteFileSafely(Narrow(path), Bytes("x"));
    EXPECT_FALSE(result) << Narrow(path);
    // The full path has to appear in the message for both the folder and the missing parent.
    EXPECT_NE(result.error.find(Narrow(path)), std::string::npos) << result.error;
  }
  EXPECT_FALSE(WriteFileSafely("", Bytes("x")));
  // Only the two entries the test made remain, so no failed save left a temporary file behind.
  EXPECT_EQ(Entries(), (std::set<std::wstring>{L"folder", L"read-only.txt"}));
  EXPECT_EQ(Entries(PathOf(L"folder")), std::set<std::wstring>{});
}

TEST_F(FileWriterWindowsTest, PathsInTheCodePageOrInUtf8) {
  // Runs only where the ANSI code page is 936. The same name is written once as system-code-page
  // bytes and once as UTF-8, and the second write replaces the first.
  if (GetACP() != 936) GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 936";
  // 福 in GBK and in UTF-8 name the same file.
  const std::string folder = Narrow(dir_) + "\\";
  ASSERT_TRUE(WriteFileSafely(folder + "\xB8\xA3.txt", Bytes("gbk"), PathText::SystemCodePage));
  EXPECT_EQ(Read(dir_ + L"\\\u798F.txt"), "gbk");
  ASSERT_TRUE(WriteFileSafely(folder + "\xE7\xA6\x8F.txt", Bytes("utf-8"), PathText::Utf8));
  EXPECT_EQ(Read(dir_ + L"\\\u798F.txt"), "utf-8");
  // Bytes that are no text in the given encoding name nothing.
  EXPECT_FALSE(WriteFileSafely(folder + "\xFF.txt", Bytes("x"), PathText::Utf8));
  // Both saves landed on one file, and the invalid UTF-8 name created nothing.
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"\u798F.txt"});
}

}  // namespace
}  // namespace varnelo::qr
