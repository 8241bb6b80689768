// The built-in texts are GBK whatever the system's code page for
// non-Unicode programs is. Run with the other application tests (code page
// 936) and again by the app_codepage_* entries under other code pages
// (VARNELO_EXPECT_ACP names the one the run was started for).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/catalogue.h"
#include "tests/app/test_support.h"
#include "tests/support/win_bitmaps.h"

namespace varnelo::app {
namespace {

using testing::IsReddish;
using testing::PumpMessages;

// The source names as UTF-16, converted here from the catalogue's UTF-8 data
// file independently of the program: the names in the list must equal these.
std::wstring Utf8ToWide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                          wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

TEST(AppCodePage, BuiltInTextsShowAsWrittenOnAnyCodePage) {
  if (const char* expected = std::getenv("VARNELO_EXPECT_ACP")) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)))
        << "the run is not under the code page it was made for";
  }
  App app;
  ASSERT_TRUE(app.CreateMainWindow());
  PumpMessages();
  ui::ListBoxControl& list = app.SourceList();
  ASSERT_EQ(list.GetCount(), 53);
  EXPECT_EQ(list.GetItemTextW(0), L"【必得沾副卡】");
  // A few names spelled out, and each against the catalogue's own GBK bytes.
  EXPECT_EQ(list.GetItemTextW(22), L"开屏新闻");
  const std::vector<CatalogueEntry> catalogue = ParseCatalogue(SourceCatalogue());
  for (int n = 1; n <= 52; ++n) {
    const std::wstring shown = list.GetItemTextW(n);
    const std::string& gbk = catalogue[n - 1].name;
    std::wstring expected(gbk.size(), L'\0');
    expected.resize(static_cast<std::size_t>(
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                            expected.data(), static_cast<int>(expected.size()))));
    EXPECT_EQ(shown, expected) << n;
    EXPECT_EQ(shown.find(L'\xFFFD'), std::wstring::npos) << n;
    EXPECT_EQ(shown.find(L'?'), std::wstring::npos) << n;
  }
  EXPECT_EQ(Utf8ToWide("\xE5\xBC\x80\xE5\xB1\x8F\xE6\x96\xB0\xE9\x97\xBB"), list.GetItemTextW(22));

  // The share image has its caption: the font was found by its Chinese name
  // or its English one, and the text is drawn.
  app.ShowEntry(22);
  app.OnPictureLeftButtonDown();
  varnelo::testing::BitmapPixels share;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_BITMAP))
      share = varnelo::testing::ReadBitmap(static_cast<HBITMAP>(data));
    CloseClipboard();
  }
  ASSERT_EQ(share.height, 312);
  int red = 0, rightmost = 0;
  for (int y = 0; y < App::kCaptionBand; ++y) {
    for (int x = 0; x < share.width; ++x) {
      if (IsReddish(share.At(x, y))) {
        ++red;
        rightmost = std::max(rightmost, x);
      }
    }
  }
  EXPECT_GT(red, 300) << "the share image has no caption";
  EXPECT_GT(rightmost, 200) << "the caption is cut short";
}

}  // namespace
}  // namespace varnelo::app
