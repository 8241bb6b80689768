// The version resources of varnelo.exe and qrgen.exe, read as Explorer reads
// them for Properties > Details: the product name, a description and the
// project's version, in the fixed part and in the strings.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The programs are built into the same folder as this test.
std::wstring ProgramPath(const std::wstring& name) {
  // The buffer holds MAX_PATH characters, and GetModuleFileNameW returns how many it copied;
  // resizing to that count drops the trailing nulls, so the separator search below runs on the
  // real path only.
  std::wstring self(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
  self.resize(length);
  // The +1 keeps the last separator on the folder part. With no separator, npos + 1 wraps to 0 and
  // the bare name is returned.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

std::vector<BYTE> ReadVersionInfo(const std::wstring& path) {
  DWORD ignored = 0;
  // A size of zero means the file is missing or carries no version resource; callers take the
  // empty vector as that failure.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  return data;
}

// A string of the first translation the resource lists; empty when missing.
std::wstring StringValue(std::vector<BYTE>& info, const wchar_t* name) {
  // Each entry of the Translation value is a language id followed by a code page, two WORDs, laid
  // out as VerQueryValueW points into the resource.
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT bytes = 0;
  // Fewer bytes than one entry means the list is empty, so there is no language and code page to
  // build a string path from.
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &bytes) ||
      bytes < sizeof(Translation)) {
    return {};
  }
  wchar_t block[64];
  // The path is the language and code page as eight hex digits; for example, language 0x0409 and
  // code page 0x04b0 give \StringFileInfo\040904b0\ProductName.
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
                translations[0].codePage, name);
  wchar_t* value = nullptr;
  UINT characters = 0;
  if (!VerQueryValueW(info.data(), block, reinterpret_cast<void**>(&value), &characters) ||
      characters == 0) {
    return {};
  }
  // The value points into info, so it is copied into its own string before returning.
  return std::wstring(value);
}

std::wstring Widen(const char* text) { return std::wstring(text, text + std::strlen(text)); }

class VersionResource : public testing::TestWithParam<const wchar_t*> {};

TEST_P(VersionResource, NamesTheProductAndTheProjectVersion) {
  const std::wstring name = GetParam();
  std::vector<BYTE> info = ReadVersionInfo(ProgramPath(name + L".exe"));
  ASSERT_FALSE(info.empty()) << "no version resource";

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &bytes));
  ASSERT_GE(bytes, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG puts its second argument in the high word, so MS holds major.minor and LS holds
  // patch.0; for example, 1.4.2 gives MS 0x00010004 and LS 0x00020000.
  const DWORD versionMs = MAKELONG(VARNELO_VERSION_MINOR, VARNELO_VERSION_MAJOR);
  const DWORD versionLs = MAKELONG(0, VARNELO_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
  EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
  EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
  EXPECT_EQ(fixed->dwProductVersionLS, versionLs);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const std::wstring version = Widen(VARNELO_VERSION_TEXT);
  EXPECT_EQ(StringValue(info, L"ProductName"), L"Varnelo");
  EXPECT_EQ(StringValue(info, L"ProductVersion"), version);
  EXPECT_EQ(StringValue(info, L"FileVersion"), version);
  EXPECT_EQ(StringValue(info, L"OriginalFilename"), name + L".exe");
  // rfind from position 0 can only match at the start, so this checks that the description begins
  // with the product name and a space.
  EXPECT_EQ(StringValue(info, L"FileDescription").rfind(L"Varnelo ", 0), 0u)
      << "the description names the product";
  EXPECT_NE(StringValue(info, L"LegalCopyright").find(L"MIT"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionResource, testing::Values(L"varnelo", L"qrgen"));

TEST(VersionResource, DescriptionsTellTheProgramsApart) {
  std::vector<BYTE> tool = ReadVersionInfo(ProgramPath(L"varnelo.exe"));
  std::vector<BYTE> generator = ReadVersionInfo(ProgramPath(L"qrgen.exe"));
  ASSERT_FALSE(tool.empty());
  ASSERT_FALSE(generator.empty());
  // Both programs share the product name and version, so the description is the string left to
  // tell them apart.
  EXPECT_NE(StringValue(tool, L"FileDescription"), StringValue(generator, L"FileDescription"));
}

}  // namespace
