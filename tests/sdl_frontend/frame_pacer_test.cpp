// The desktop loop's pacing on a clock set by hand: the period for what goes on, frames that
// come due (a little early, at once on input, never claiming more than a quarter second after a
// stall), a game left alone drawing nothing, and animations alone drawn at the gentle rate while
// the game keeps its full one.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include "sdl_frontend/frame_pacer.h"

namespace {

using sdl_frontend::FramePacer;
using sdl_frontend::FrameSeen;

struct HandClock final : sdl_frontend::FrameClock {
  double ms = 1000;
  double nowMs() const override { return ms; }
};

struct Pacing : ::testing::Test {
  HandClock clock;
  FramePacer pacer{clock};
  // The first frame drawn, then one frame run that found nothing going on.
  void SetUp() override {
    pacer.start();
    pacer.presented();
    pacer.ended(FrameSeen{});
  }
  // Runs the clock to the next due frame and begins it; its time step.
  double nextFrame(bool animating, bool busy) {
    clock.ms += pacer.dueInMs(animating, busy, false) + 1e-6;  // past it, not short by rounding
    const auto dt = pacer.begin(animating, busy, false);
    EXPECT_TRUE(dt);
    return dt.value_or(-1);
  }
};

TEST_F(Pacing, PeriodFollowsWhatGoesOn) {
  struct Case {
    const char* what;
    bool animating, busy, dirty;
    double periodMs;
  } cases[] = {
      {"nothing at all", false, false, false, FramePacer::kIdleFrameMs},
      {"routines or sounds", false, true, false, FramePacer::kBusyFrameMs},
      {"an animation", true, false, false, FramePacer::kAnimatedFrameMs},
      {"a picture out of date", false, false, true, FramePacer::kAnimatedFrameMs},
  };
  for (const Case& c : cases) {
    FramePacer p(clock);
    p.start();
    if (!c.dirty) p.presented();
    EXPECT_DOUBLE_EQ(p.periodMs(c.animating, c.busy), c.periodMs) << c.what;
  }
}

TEST_F(Pacing, FrameComesDueAtItsPeriodLessTheEarlyMargin) {
  const double due = FramePacer::kIdleFrameMs - FramePacer::kEarlyMs;
  EXPECT_DOUBLE_EQ(pacer.dueInMs(false, false, false), due);
  clock.ms += due - 0.5;
  EXPECT_FALSE(pacer.begin(false, false, false));
  EXPECT_DOUBLE_EQ(pacer.dueInMs(false, false, false), 0.5);
  clock.ms += 0.5;
  const auto dt = pacer.begin(false, false, false);
  ASSERT_TRUE(dt);
  EXPECT_NEAR(*dt, due / 1000, 1e-9);
  // The next one counts from this one.
  EXPECT_DOUBLE_EQ(pacer.dueInMs(false, false, false), due);
}

TEST_F(Pacing, InputRunsAFrameAtOnce) {
  clock.ms += 1;
  EXPECT_DOUBLE_EQ(pacer.dueInMs(false, false, true), 0);
  const auto dt = pacer.begin(false, false, true);
  ASSERT_TRUE(dt);
  EXPECT_NEAR(*dt, 0.001, 1e-9);
}

TEST_F(Pacing, AStallMovesTheGameOnByAQuarterSecondAtMost) {
  clock.ms += 5000;
  const auto dt = pacer.begin(false, false, false);
  ASSERT_TRUE(dt);
  EXPECT_DOUBLE_EQ(*dt, FramePacer::kMaxFrameSeconds);
  EXPECT_GT(pacer.dueInMs(false, false, false), 0);  // and counts on from now
}

TEST_F(Pacing, AGameLeftAloneDrawsNothing) {
  for (int i = 0; i < 10; ++i) {
    nextFrame(false, false);
    EXPECT_FALSE(pacer.draws(FrameSeen{})) << i;
    pacer.ended(FrameSeen{});
  }
  EXPECT_FALSE(pacer.drawsNext());
  // Something that changes the picture is drawn on the next frame, at the full rate.
  pacer.invalidate();
  EXPECT_TRUE(pacer.drawsNext());
  EXPECT_DOUBLE_EQ(pacer.periodMs(false, false), FramePacer::kAnimatedFrameMs);
  nextFrame(false, false);
  EXPECT_TRUE(pacer.draws(FrameSeen{}));
}

TEST_F(Pacing, AnimationsAloneAreDrawnAtTheGentleRate) {
  const FrameSeen animationOnly{true, false, false, false};
  // The first frame of an animation is drawn; drawn in part with the scene the same, it makes
  // the frames that follow gentle ones.
  nextFrame(true, false);
  ASSERT_TRUE(pacer.draws(animationOnly));
  pacer.drawn(true);
  pacer.presented();
  pacer.ended(animationOnly);
  EXPECT_DOUBLE_EQ(pacer.periodMs(true, false), FramePacer::kGentleFrameMs);

  // With a sound playing the game keeps its full rate, but draws only every gentle period.
  const double drawnAt = clock.ms;
  int drawn = 0, run = 0;
  while (clock.ms - drawnAt < 1000) {
    nextFrame(true, true);
    ++run;
    if (pacer.draws(animationOnly)) {
      ++drawn;
      pacer.drawn(true);
      pacer.presented();
    }
    pacer.ended(animationOnly);
  }
  EXPECT_GE(run, 60);
  EXPECT_GE(drawn, 12);  // a frame run every 14.7 ms: each fifth is past the gentle period
  EXPECT_LE(drawn, 15);

  // Input, a changed scene or pictures still arriving are drawn at once, within the gentle
  // period too.
  struct Case {
    const char* what;
    FrameSeen seen;
  } cases[] = {
      {"input", {true, false, true, false}},
      {"a changed scene", {true, true, false, false}},
      {"pictures pending", {true, false, false, true}},
  };
  for (const Case& c : cases) {
    HandClock hand;
    FramePacer p(hand);
    p.start();
    p.presented();
    hand.ms += 17;
    ASSERT_TRUE(p.begin(true, false, false));
    p.drawn(true);
    p.presented();
    p.ended(animationOnly);
    hand.ms += 17;
    ASSERT_TRUE(p.begin(true, true, false)) << c.what;
    EXPECT_FALSE(p.draws(animationOnly)) << c.what;
    EXPECT_TRUE(p.draws(c.seen)) << c.what;
  }
}

}  // namespace
#endif
