/*
 * Tests TQtTimers against a real event loop that the tests pump with ProcessUntil and ProcessFor.
 * Timers are created under a tag with an interval and a handler, fire repeatedly, and are freed by
 * tag. Handlers free their own or another tag, start new timers, or destroy the whole object, and
 * each test then checks that no freed timer fires again. A parameterised suite checks how the time
 * scale given to the constructor turns an interval into the one used, and a last test runs a
 * scaled and an unscaled object side by side.
 */
#include "platform/qt/qt_timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/qt_test_app.h"

namespace zervik {
namespace {

using test::ProcessFor;
using test::ProcessUntil;

// Short enough to keep the tests quick, long enough that a timer which
// should be silent has had many chances to fire.
constexpr int kTickMs = 5;
constexpr int kQuietMs = 150;

class QtTimersTest : public ::testing::Test {
 protected:
  // Timers here only fire while an event loop runs, so the shared test application is made before
  // every test.
  void SetUp() override { test::TestApp(); }
};

// After the first fire the handler frees its own repeating timer; kQuietMs then gives about 30
// more 5 ms intervals in which a second fire would show, and the object must count no timer left.
TEST_F(QtTimersTest, HandlerThatFreesItsOwnTagRunsOnce) {
  TQtTimers timers;
  int fired = 0;
  timers.CreateTimer(tagRefusalNotice, kTickMs, [&] {
    ++fired;
    timers.FreeTimers(tagRefusalNotice);
  });
  ASSERT_TRUE(timers.HasTimer(tagRefusalNotice));
  ASSERT_TRUE(ProcessUntil([&] { return fired > 0; }));
  ProcessFor(kQuietMs);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timers.HasTimer(tagRefusalNotice));
  EXPECT_EQ(timers.Count(), 0);
}

// Two animation timers with slightly different intervals and one keep-alive timer each run at
// least twice; freeing the animation tag removes both and leaves the count at one.
TEST_F(QtTimersTest, FreeingATagStopsEveryTimerWithItAndNoOther) {
  TQtTimers timers;
  int first = 0, second = 0, other = 0;
  timers.CreateTimer(tagAnimation, kTickMs, [&] { ++first; });
  timers.CreateTimer(tagAnimation, kTickMs + 2, [&] { ++second; });
  timers.CreateTimer(tagKeepAlive, kTickMs, [&] { ++other; });
  EXPECT_EQ(timers.Count(), 3);
  ASSERT_TRUE(ProcessUntil([&] { return first >= 2 && second >= 2 && other >= 2; }));

  timers.FreeTimers(tagAnimation);
  EXPECT_FALSE(timers.HasTimer(tagAnimation));
  EXPECT_TRUE(timers.HasTimer(tagKeepAlive));
  EXPECT_EQ(timers.Count(), 1);
  const int firstAtFree = first, secondAtFree = second, otherAtFree = other;
  // Waiting for three more keep-alive fires shows the loop kept running while the two freed timers
  // stayed silent.
  ASSERT_TRUE(ProcessUntil([&] { return other >= otherAtFree + 3; }));
  EXPECT_EQ(first, firstAtFree);
  EXPECT_EQ(second, secondAtFree);
}

// Both timers fall due in the same pass of the event loop; the first frees
// the second, which must not run although it was already due.
TEST_F(QtTimersTest, TimerFreedByAnEarlierHandlerInTheSamePassNeverFires) {
  TQtTimers timers;
  int freer = 0, victim = 0;
  timers.CreateTimer(tagBannerGrow, kTickMs, [&] {
    ++freer;
    timers.FreeTimers(tagBannerHold);
  });
  timers.CreateTimer(tagBannerHold, kTickMs, [&] { ++victim; });
  // Three fires of the freer make sure the loop ran well past the moment the victim was first due.
  ASSERT_TRUE(ProcessUntil([&] { return freer >= 3; }));
  EXPECT_EQ(victim, 0);
  EXPECT_FALSE(timers.HasTimer(tagBannerHold));
}

TEST_F(QtTimersTest, HandlerMayFreeItsTagAndStartItAgain) {
  TQtTimers timers;
  std::vector<std::string> log;
  timers.CreateTimer(tagBannerGrow, kTickMs, [&] {
    log.push_back("grow");
    timers.FreeTimers(tagBannerGrow);
    timers.CreateTimer(tagBannerHold, kTickMs, [&] {
      log.push_back("hold");
      timers.FreeTimers(tagBannerHold);
      timers.CreateTimer(tagBannerShrink, kTickMs, [&] {
        log.push_back("shrink");
        timers.FreeTimers(tagBannerShrink);
      });
    });
  });
  // Each stage frees its own tag before it starts the next, so grow, hold and shrink each run
  // once; the quiet period after catches any stage that would repeat.
  ASSERT_TRUE(ProcessUntil([&] { return log.size() >= 3; }));
  ProcessFor(kQuietMs);
  EXPECT_EQ(log, (std::vector<std::string>{"grow", "hold", "shrink"}));
  EXPECT_EQ(timers.Count(), 0);
}

// A handler that ends the whole program copy (and with it the timers) must
// not leave a timer behind that calls into freed memory.
TEST_F(QtTimersTest, HandlerMayDestroyTheTimersObject) {
  // Held through unique_ptr so the handler can destroy the object from inside its own call.
  auto timers = std::make_unique<TQtTimers>();
  int fired = 0, sibling = 0;
  timers->CreateTimer(tagLinkWatch, kTickMs, [&] {
    ++fired;
    timers.reset();
  });
  timers->CreateTimer(tagKeepAlive, kTickMs, [&] { ++sibling; });
  // The reset inside the handler is seen here as the pointer turning null.
  ASSERT_TRUE(ProcessUntil([&] { return timers == nullptr; }));
  const int siblingAtEnd = sibling;
  ProcessFor(kQuietMs);
  EXPECT_EQ(fired, 1);
  // The keep-alive sibling, due at the same interval, must not fire once its owner is gone.
  EXPECT_EQ(sibling, siblingAtEnd);
}

TEST_F(QtTimersTest, DestroyedOutsideAHandlerNoTimerFiresAgain) {
  int fired = 0;
  {
    TQtTimers timers;
    timers.CreateTimer(tagAnimation, kTickMs, [&] { ++fired; });
    // fired lives outside the block, so a fire after the object is destroyed would still be
    // counted.
    ASSERT_TRUE(ProcessUntil([&] { return fired > 0; }));
  }
  const int atEnd = fired;
  ProcessFor(kQuietMs);
  EXPECT_EQ(fired, atEnd);
}

// One row: the scale passed to the constructor, the raw interval, and what ScaledInterval must
// return; name becomes the test's name.
struct TScaleRow {
  const char* name;
  double timeScale;
  int intervalMs;
  int expectedMs;
};

class QtTimersScaleTest : public ::testing::TestWithParam<TScaleRow> {};

TEST_P(QtTimersScaleTest, IntervalIsScaledAndAtLeastOneMillisecond) {
  const TScaleRow& row = GetParam();
  TQtTimers timers(row.timeScale);
  EXPECT_EQ(timers.ScaledInterval(row.intervalMs), row.expectedMs);
}

// Worked rows: 20000 × 0.1 gives 2000; the animation tick at 0.1 rounds to the nearest
// millisecond, 2; a result below one, or a zero or negative interval, gives 1; a scale of 0 counts
// as 1, so 8000 stays 8000.
INSTANTIATE_TEST_SUITE_P(
    Rows, QtTimersScaleTest,
    ::testing::Values(TScaleRow{"RealTimeKeepsInterval", 1.0, kLinkWatchMs, 20000},
                      TScaleRow{"TenthOfLinkWatch", 0.1, kLinkWatchMs, 2000},
                      TScaleRow{"TenthOfTickRoundsToNearest", 0.1, kAnimationTickMs, 2},
                      TScaleRow{"TinyScaleGivesOneMs", 0.001, kAnimationTickMs, 1},
                      TScaleRow{"ZeroIntervalGivesOneMs", 1.0, 0, 1},
                      TScaleRow{"NegativeIntervalGivesOneMs", 1.0, -5, 1},
                      TScaleRow{"SlowerThanRealTime", 2.0, kKeepAliveMs, 16000},
                      TScaleRow{"NonPositiveScaleMeansRealTime", 0.0, kKeepAliveMs, 8000}),
    [](const ::testing::TestParamInfo<TScaleRow>& info) { return info.param.name; });

// At 1/100 of real time the link watch (20 s) falls due long before the
// real-time one, and the restore prompt (1.5 s) before the scaled watch.
TEST_F(QtTimersTest, ScaledTimersFireInScaledOrder) {
  // At 0.01 the 20000 ms link watch falls due after about 200 ms and the 1500 ms prompt after
  // about 15 ms.
  TQtTimers fast(0.01);
  TQtTimers real;
  std::vector<std::string> order;
  int realFired = 0;
  real.CreateTimer(tagLinkWatch, kLinkWatchMs, [&] { ++realFired; });
  fast.CreateTimer(tagLinkWatch, kLinkWatchMs, [&] {
    order.push_back("watch");
    fast.FreeTimers(tagLinkWatch);
  });
  fast.CreateTimer(tagRestorePrompt, kRestorePromptMs, [&] {
    order.push_back("prompt");
    fast.FreeTimers(tagRestorePrompt);
  });
  ASSERT_TRUE(ProcessUntil([&] { return order.size() >= 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"prompt", "watch"}));
  // The real-time watch stays created and unfired, so the scale belongs to each object and not to
  // the loop.
  EXPECT_EQ(realFired, 0);
  EXPECT_TRUE(real.HasTimer(tagLinkWatch));
}

}  // namespace
}  // namespace zervik
