// Fonts, brushes, string formats, font families and collections.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "draw/bitmap.h"
#include "draw/brush.h"
#include "draw/font.h"
#include "draw/font_collection.h"
#include "draw/font_family.h"
#include "draw/graphics.h"
#include "draw/native.h"
#include "draw/string_format.h"
#include "tests/draw/draw_fixture.h"

namespace varnelo::draw {
namespace {

// A format created with no arguments starts with flags 0. Each setter's value reads back through
// its getter, and CloneTo gives the copy its own native object that still carries the alignment.
TEST(StringFormats, CreateWithArgumentsOmittedHasNoFlags) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  EXPECT_EQ(format.GetFormatFlags(), 0);
  ASSERT_TRUE(format.SetFormatFlags(0x1000));
  EXPECT_EQ(format.GetFormatFlags(), 0x1000);
  ASSERT_TRUE(format.SetAlignment(1));
  EXPECT_EQ(format.GetAlignment(), 1);
  ASSERT_TRUE(format.SetLineAlignment(2));
  EXPECT_EQ(format.GetLineAlignment(), 2);

  StringFormat copy;
  ASSERT_TRUE(format.CloneTo(copy));
  EXPECT_NE(copy.GetNativeHandle(), format.GetNativeHandle());
  EXPECT_EQ(copy.GetAlignment(), 1);
}

TEST(StringFormats, TabStopsComeBackWithTheirOffset) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  ASSERT_TRUE(format.SetTabStops(4, {10, 20, 30}));
  float offset = -1;
  // The -1 offset and the stale 99 show that GetTabStops overwrites both outputs rather than
  // appending to the vector; it returns the number of stops, 3.
  std::vector<float> stops = {99};
  EXPECT_EQ(format.GetTabStops(offset, stops), 3);
  EXPECT_EQ(stops, (std::vector<float>{10, 20, 30}));
  EXPECT_FLOAT_EQ(offset, 4);

  // A format that was never created has no native object: the call returns 0 stops and leaves a
  // failing last status.
  const StringFormat none;
  EXPECT_EQ(none.GetTabStops(offset, stops), 0);
  EXPECT_NE(LastStatus(), kStatusOk);
}

TEST(StringFormats, DigitSubstitutionRoundTrips) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  // Both values must come back unchanged through the DigitSubstitution record.
  ASSERT_TRUE(format.SetDigitSubstitution(3, 0x0804));
  DigitSubstitution read;
  ASSERT_TRUE(format.GetDigitSubstitution(read));
  EXPECT_EQ(read.method, 3);
  EXPECT_EQ(read.language, 0x0804);
}

TEST(Fonts, CaptionFontReportsItsSettings) {
  Font font;
  // The arguments after the name are size 12, style 1 and unit 2, as the three getters below
  // confirm.
  ASSERT_TRUE(font.CreateFromName(testing::kSongTi, 12, 1, 2));
  EXPECT_FLOAT_EQ(font.GetSize(), 12);
  EXPECT_EQ(font.GetStyle(), 1);
  EXPECT_EQ(font.GetUnit(), 2);
  // The line height at 96 DPI is expected to exceed the nominal size of 12.
  EXPECT_GT(font.GetHeightGivenDPI(96), 12);

  FontFamily family;
  ASSERT_TRUE(font.GetFamily(family));
  EXPECT_FALSE(family.GetName().empty());
  // The family obtained from the font is given back explicitly; its name was read before that.
  EXPECT_TRUE(family.Delete());

  Font clone;
  ASSERT_TRUE(font.CloneTo(clone));
  EXPECT_FLOAT_EQ(clone.GetSize(), 12);
}

TEST(Fonts, CreateFromGdiFonts) {
  Font byDefault;
  EXPECT_TRUE(byDefault.CreateDefault());
  EXPECT_GT(byDefault.GetSize(), 0);

  // A memory DC compatible with the screen is enough to resolve GDI fonts without a window.
  const win::MemoryDc dc(CreateCompatibleDC(nullptr));
  LOGFONTA logFont{};
  // In GDI a negative height asks for a character height of 20 logical units.
  logFont.lfHeight = -20;
  // Only the name's bytes are copied; the zeroed record supplies the terminator, so the name must
  // be shorter than the face-name field.
  std::memcpy(logFont.lfFaceName, testing::kSongTi.c_str(), testing::kSongTi.size());
  const win::Font gdiFont(CreateFontIndirectA(&logFont));
  Font fromHandle;
  ASSERT_TRUE(fromHandle.CreateFromHDCFont(dc.get(), gdiFont.get()));
  Font fromRecord;
  ASSERT_TRUE(fromRecord.CreateFromLogFontA(dc.get(), &logFont));
  // The same LOGFONT, reached once through an HFONT and once directly, must yield the same size.
  EXPECT_FLOAT_EQ(fromHandle.GetSize(), fromRecord.GetSize());
  // Without a usable font handle the DC's own font serves.
  Font fromDc;
  EXPECT_TRUE(fromDc.CreateFromHDCFont(dc.get(), nullptr));
}

TEST(Brushes, SolidFillColourTypeAndClone) {
  Brush brush;
  ASSERT_TRUE(brush.CreateSolid(0xF4FF0000));
  EXPECT_EQ(brush.GetType(), 0);  // solid colour
  EXPECT_EQ(brush.GetColor(), 0xF4FF0000u);
  ASSERT_TRUE(brush.SetColor(0xFF00FF00));
  Brush clone;
  ASSERT_TRUE(brush.CloneTo(clone));
  // Changing the original after cloning must not reach the clone, which keeps the green it copied.
  ASSERT_TRUE(brush.SetColor(0xFF0000FF));
  EXPECT_EQ(clone.GetColor(), 0xFF00FF00u);
}

TEST(FontFamilies, NamesAndMetrics) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName(testing::kSongTi));
  const ByteBuffer wide = family.GetNameW();
  // GetNameW gives back a fixed buffer of 64 bytes, not just the bytes of the name, and the name
  // starts at its first byte.
  EXPECT_EQ(wide.size(), 64u);
  EXPECT_NE(wide[0], 0);
  EXPECT_TRUE(family.IsStyleAvailable(0));
  EXPECT_GT(family.GetEmHeight(0), 0);
  EXPECT_GT(family.GetLineSpacing(0), 0);
  EXPECT_GT(family.GetCellAscent(0), 0);
  EXPECT_TRUE(family.Delete());

  FontFamily missing;
  // An unknown family name fails and leaves the wrapper with no native handle.
  EXPECT_FALSE(missing.CreateFromName("No Such Family 7f3a"));
  EXPECT_EQ(missing.GetNativeHandle(), nullptr);
}

TEST(FontFamilies, NameRoundTripsAsAnsiText) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName(testing::kSongTi));
  const TextBytes name = family.GetName();
  ASSERT_FALSE(name.empty());
  FontFamily again;
  ASSERT_TRUE(again.CreateFromName(name));
  EXPECT_EQ(again.GetName(), name);
  family.Delete();
  again.Delete();
}

TEST(FontFamilies, ReleaseGivesTheFamilyBackOnce) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName(testing::kSongTi));
  // The error preset makes an OK status afterwards prove that Release ran the native delete call.
  SetLastStatus(kStatusGenericError);
  family.Release();
  EXPECT_EQ(family.GetNativeHandle(), nullptr);
  EXPECT_EQ(LastStatus(), kStatusOk) << "the delete call ran";
  // With the handle already gone, Delete returns false and makes no native call, so the preset
  // error survives.
  SetLastStatus(kStatusGenericError);
  EXPECT_FALSE(family.Delete());  // nothing left to give back
  EXPECT_EQ(LastStatus(), kStatusGenericError);
}

class InstalledFonts : public ::testing::Test {
 protected:
  // Asks the flat API for the installed collection and hands the raw handle to the wrapper used by
  // every test here.
  void SetUp() override {
    native::FontCollection* installed = nullptr;
    ASSERT_EQ(native::flat::GdipNewInstalledFontCollection(&installed), native::Ok);
    collection.SetNativeHandle(installed);
  }
  FontCollection collection;
};

TEST_F(InstalledFonts, GetFamiliesWantsAtLeastOne) {
  std::vector<std::unique_ptr<FontFamily>> families;
  families.push_back(std::make_unique<FontFamily>());
  SetLastStatus(kStatusOk);
  // A wanted count of 0 returns no families and sets an invalid-parameter status, even though the
  // vector already holds an entry.
  EXPECT_EQ(collection.GetFamilies(0, families), 0);
  EXPECT_EQ(LastStatus(), kStatusInvalidParameter);
}

// Families handed out by the collection, a font or the generic calls go back
// to the library with their objects. (Wine shares family objects by a count
// of references, so no memory figure shows a family that is never given
// back; the library's delete call does, through the last status it leaves.)
TEST_F(InstalledFonts, DroppedFamiliesAreGivenBack) {
  Font font;
  ASSERT_TRUE(font.CreateFromName(testing::kSongTi, 12));
  // Fills a fresh family, presets an error, then destroys it: the result is true only when the
  // destructor's delete call left an OK status. A fill that fails or leaves no handle counts as
  // false.
  const auto deletedOnDrop = [](auto fill) {
    auto family = std::make_unique<FontFamily>();
    if (!fill(*family) || !family->GetNativeHandle()) return false;
    SetLastStatus(kStatusGenericError);
    family.reset();
    return LastStatus() == kStatusOk;
  };
  EXPECT_TRUE(deletedOnDrop([&](FontFamily& f) { return font.GetFamily(f); }));
  EXPECT_TRUE(deletedOnDrop([](FontFamily& f) { return f.GenericSerif(); }));
  EXPECT_TRUE(deletedOnDrop([](FontFamily& f) { return f.GenericSansSerif(); }));
  EXPECT_TRUE(deletedOnDrop([](FontFamily& f) { return f.GenericMonospace(); }));
  EXPECT_TRUE(deletedOnDrop([](FontFamily& f) { return f.CreateFromName(testing::kSongTi); }));
  std::vector<std::unique_ptr<FontFamily>> families;
  ASSERT_EQ(collection.GetFamilies(1, families), 1);
  SetLastStatus(kStatusGenericError);
  families.clear();
  EXPECT_EQ(LastStatus(), kStatusOk);
}

TEST_F(InstalledFonts, FamiliesAreOwnedCopies) {
  const int count = collection.GetFamilyCount();
  ASSERT_GT(count, 0);
  std::vector<std::unique_ptr<FontFamily>> families;
  // The wanted count is only a cap: asking for five more than exist returns exactly count
  // families.
  ASSERT_EQ(collection.GetFamilies(count + 5, families), count);
  ASSERT_EQ(families.size(), static_cast<std::size_t>(count));
  for (auto& family : families) {
    EXPECT_FALSE(family->GetName().empty());
    EXPECT_TRUE(family->Delete());
  }
  // A wanted count far beyond the collection costs nothing extra.
  std::vector<std::unique_ptr<FontFamily>> all;
  // Even the largest int returns just count families.
  ASSERT_EQ(collection.GetFamilies(std::numeric_limits<int>::max(), all), count);
  for (auto& family : all) family->Delete();
  // Deleting the copies left the collection's own families intact.
  std::vector<std::unique_ptr<FontFamily>> again;
  ASSERT_EQ(collection.GetFamilies(1, again), 1);
  EXPECT_FALSE(again[0]->GetName().empty());
  again[0]->Delete();
}

}  // namespace
}  // namespace varnelo::draw
