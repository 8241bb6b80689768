// A clipboard that another program holds for a moment is waited for, within
// a bound; one held longer is a clean failure.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/clipboard_holder.h"
#include "win/handles.h"

namespace varnelo::win {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(ClipboardSession, WaitsForAClipboardHeldForAMoment) {
  testing::ClipboardHolder holder(milliseconds(100));
  ASSERT_TRUE(holder.held());
  // Held by the other thread: a single attempt fails now.
  EXPECT_FALSE(ClipboardSession(nullptr, 0).open());
  const auto start = Clock::now();
  ClipboardSession session(nullptr);
  EXPECT_TRUE(session.open());
  EXPECT_GE(Clock::now() - start, milliseconds(50)) << "it was held: the session must have waited";
}

TEST(ClipboardSession, GivesUpAfterItsBound) {
  testing::ClipboardHolder holder(milliseconds(1500));
  ASSERT_TRUE(holder.held());
  const auto start = Clock::now();
  ClipboardSession session(nullptr, 300);
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(session.open());
  // The bound is measured with the system's tick count, which moves in
  // steps of up to some 16 ms.
  EXPECT_GE(waited, milliseconds(280));
  EXPECT_LT(waited, milliseconds(1400)) << "the bound, not the holder, ends the wait";
}

}  // namespace
}  // namespace varnelo::win
