// Handles that cross 32-bit slots come back sign-extended, as x64 Windows
// hands them out; real handles survive the round trip.
#include "win/handle_cast.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>

#include "win/handles.h"

namespace varnelo::win {
namespace {

TEST(HandleCast, ThirtyTwoBitValuesComeBackSignExtended) {
  struct Case {
    std::uint32_t value;
    std::uintptr_t handle;
  };
  const Case cases[] = {
      {0x00000000u, 0},
      {0x00000004u, 0x4},
      {0x7FFFFFFFu, 0x7FFFFFFF},
      // Bit 31 set: the upper half of the pointer is all ones, never zero.
      {0x80000000u, 0xFFFFFFFF80000000u},
      {0x8A0512C4u, 0xFFFFFFFF8A0512C4u},
      {0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const HBITMAP bitmap = HandleFromUInt32<HBITMAP>(c.value);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap), c.handle) << std::hex << c.value;
    EXPECT_EQ(HandleToUInt32(bitmap), c.value);
    EXPECT_EQ(HandleFromUInt32<HWND>(HandleToUInt32(reinterpret_cast<HWND>(c.handle))),
              reinterpret_cast<HWND>(c.handle));
  }
  // What a zero-extending conversion would give is not the handle.
  EXPECT_NE(HandleFromUInt32<HBITMAP>(0x8A0512C4u),
            reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x8A0512C4u)));
}

TEST(HandleCast, RealHandlesSurviveTheRoundTrip) {
  Bitmap bitmap(CreateBitmap(8, 8, 1, 32, nullptr));
  ASSERT_TRUE(bitmap);
  Brush brush(CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(brush);
  const HBITMAP back = HandleFromUInt32<HBITMAP>(HandleToUInt32(bitmap.get()));
  EXPECT_EQ(back, bitmap.get());
  BITMAP info{};
  ASSERT_EQ(GetObjectW(back, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(HandleFromUInt32<HBRUSH>(HandleToUInt32(brush.get())), brush.get());
  const HWND desktop = GetDesktopWindow();
  EXPECT_EQ(HandleFromUInt32<HWND>(HandleToUInt32(desktop)), desktop);
}

// Handles with bit 31 set come after enough allocations (sign-extended on
// Windows, zero-extended on some other systems): they are found, used and
// compared like any other.
TEST(HandleCast, HandlesWithBitThirtyOneSetAreTheSameHandleInEitherForm) {
  Bitmap found;
  for (int i = 0; i < 200000 && !found; ++i) {
    Bitmap bitmap(CreateBitmap(1, 1, 1, 32, nullptr));
    ASSERT_TRUE(bitmap);
    if (HandleToUInt32(bitmap.get()) & 0x80000000u) found = std::move(bitmap);
  }
  ASSERT_TRUE(found) << "no handle with bit 31 set after 200000 bitmaps";
  const std::uint32_t value = HandleToUInt32(found.get());
  EXPECT_TRUE(SameHandle(found.get(), value));
  const HBITMAP sign = HandleFromUInt32<HBITMAP>(value);
  const auto zero = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(value));
  EXPECT_TRUE(SameHandle(sign, value));
  EXPECT_TRUE(SameHandle(zero, value));
  // The platform reads the bitmap through either form.
  for (HBITMAP form : {sign, zero}) {
    BITMAP info{};
    EXPECT_EQ(GetObjectW(form, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
  }
}

TEST(HandleCast, IntsInPointerSizedSlotsKeepTheirSign) {
  for (int value : {0, 1, -1, 288, -288, INT_MAX, INT_MIN}) {
    EXPECT_EQ(IntFromSlot(IntToSlot(value)), value);
  }
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(IntToSlot(-1)), -1);
}

}  // namespace
}  // namespace varnelo::win
