// Timed routines: first step inside start, waits on the simulated clock, stopping, waiting on
// another routine, and the fixed order of the frame phases.
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using eng::NextFrame;
using eng::Routine;
using eng::RoutineId;
using eng::WaitFor;
using eng::WaitSeconds;

struct Routines : ::testing::Test {
  support::SimEnv env;
  std::vector<std::string> trace;
  int owner = 0;

  std::uint64_t frame() { return env.engine.clock().frame(); }
  void note(const std::string& s) { trace.push_back(s + "@" + std::to_string(frame())); }
  RoutineId start(Routine r, const std::string& name = "r", bool byName = false,
                  const void* who = nullptr) {
    return env.engine.routines().start(who ? who : &owner, std::move(r), name, byName);
  }

  Routine waitThenNote(double seconds, std::string label) {
    co_await WaitSeconds{seconds};
    note(label);
  }
  Routine twoSteps(std::string label) {
    note(label + "1");
    co_await NextFrame{};
    note(label + "2");
    co_await WaitSeconds{1};
    note(label + "3");
  }
};

TEST_F(Routines, FirstStepRunsInsideStartAndLaterStepsOnFrames) {
  start(twoSteps("a"));
  EXPECT_EQ(trace, std::vector<std::string>{"a1@0"});
  env.frames(1);
  EXPECT_EQ(trace.back(), "a2@1");
  env.frames(99);
  EXPECT_EQ(trace.size(), 2u);
  env.frames(1);
  EXPECT_EQ(trace.back(), "a3@101");
  EXPECT_EQ(env.engine.routines().count(), 0u);
}

TEST_F(Routines, WaitResumesOnFirstFrameWhoseClockReachedTheTarget) {
  // At 100 frames a second, frame n runs at n/100 s; the wait starts at frame 0.
  const struct {
    double seconds;
    std::uint64_t frame;
  } cases[] = {{0, 1}, {0.005, 1}, {0.01, 1}, {0.015, 2}, {0.07, 7}, {0.3, 30}, {1.0, 100}};
  for (const auto& c : cases) {
    support::SimEnv fresh;
    std::uint64_t at = 0;
    auto r = [&]() -> Routine {
      co_await WaitSeconds{c.seconds};
      at = fresh.engine.clock().frame();
    };
    fresh.engine.routines().start(&owner, r(), "w", false);
    fresh.frames(120);
    EXPECT_EQ(at, c.frame) << "wait " << c.seconds;
  }
}

TEST_F(Routines, RepeatedShortWaitsDoNotDrift) {
  // Twelve waits of 0.07 s end at 0.84 s exactly: integer time has no rounding creep.
  auto r = [&]() -> Routine {
    for (int i = 0; i < 12; ++i) co_await WaitSeconds{0.07};
    note("done");
  };
  start(r());
  env.frames(200);
  EXPECT_EQ(trace, std::vector<std::string>{"done@84"});
}

// A behaviour that starts a one-frame routine from its Update, once.
struct FrameWaiter final : eng::Cloneable<FrameWaiter, eng::Behaviour> {
  std::vector<std::string>* trace = nullptr;
  bool started = false;
  void Update() override {
    if (started) return;
    started = true;
    auto& eng = gameObject().scene().engine();
    auto r = [](std::vector<std::string>* t, eng::Engine* e) -> Routine {
      const auto begun = e->clock().frame();
      co_await NextFrame{};
      t->push_back(std::to_string(begun) + "->" + std::to_string(e->clock().frame()));
    };
    eng.routines().start(this, r(trace, &eng), "r", false);
  }
};

TEST_F(Routines, OneFrameWaitFromUpdateResumesInTheNextFrame) {
  env.scene().create("o").add<FrameWaiter>().trace = &trace;
  env.frames(3);
  EXPECT_EQ(trace, std::vector<std::string>{"1->2"});
}

TEST_F(Routines, OutOfRangeWaitsNeitherOverflowNorHang) {
  // A wait computed from bad input: not a number or negative goes on next frame, a huge one
  // simply never comes within the run.
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), -5.0, 1e300,
                         std::numeric_limits<double>::infinity()}) {
    support::SimEnv fresh;
    std::uint64_t at = 0;
    auto r = [&]() -> Routine {
      co_await WaitSeconds{seconds};
      at = fresh.engine.clock().frame();
    };
    fresh.engine.routines().start(&owner, r(), "w", false);
    fresh.frames(3);
    EXPECT_EQ(at, seconds > 0 ? 0u : 1u) << seconds;
  }
}

TEST_F(Routines, ZeroWaitInTheRoutinePhaseDoesNotLoopWithinAFrame) {
  auto r = [&]() -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await WaitSeconds{0};
      note("tick");
    }
  };
  start(r());
  env.frames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"tick@1", "tick@2", "tick@3"}));
}

TEST_F(Routines, DueRoutinesResumeInTheOrderTheyBeganWaiting) {
  // b is started last but begins its wait first (a waits a frame before its long wait).
  auto a = [&]() -> Routine {
    co_await NextFrame{};
    co_await WaitSeconds{0.04};
    note("a");
  };
  auto b = [&]() -> Routine {
    co_await WaitSeconds{0.05};
    note("b");
  };
  start(a());
  start(b());
  env.frames(10);
  EXPECT_EQ(trace, (std::vector<std::string>{"b@5", "a@5"}));
}

// Sets a flag when the routine's locals are destroyed.
struct Guard {
  bool* gone;
  ~Guard() { *gone = true; }
};

TEST_F(Routines, StopByNameOnlyStopsRoutinesStartedUnderThatName) {
  int other = 0;
  start(waitThenNote(0.1, "byName"), "X", true);
  start(waitThenNote(0.1, "direct"), "X", false);
  start(waitThenNote(0.1, "otherName"), "Y", true);
  start(waitThenNote(0.1, "otherOwner"), "X", true, &other);
  env.engine.routines().stop(&owner, "X");
  EXPECT_EQ(env.engine.routines().names(&owner), (std::vector<std::string>{"X", "Y"}));
  env.frames(10);
  EXPECT_EQ(trace, (std::vector<std::string>{"direct@10", "otherName@10", "otherOwner@10"}));
}

TEST_F(Routines, StopAllEndsEveryRoutineOfItsOwnerAndDestroysItsLocals) {
  int other = 0;
  bool flag = false, gone = false;
  auto r = [&]() -> Routine {
    Guard g{&gone};
    flag = true;
    co_await WaitSeconds{0.1};
    note("mine");
  };
  start(r(), "A", true);
  start(waitThenNote(0.1, "mine2"));
  start(waitThenNote(0.1, "theirs"), "A", true, &other);
  env.engine.routines().stopAll(&owner);
  EXPECT_TRUE(gone);
  EXPECT_TRUE(flag) << "a flag the routine set stays set";
  env.frames(20);
  EXPECT_EQ(trace, std::vector<std::string>{"theirs@10"});
  EXPECT_TRUE(env.engine.routines().names(&owner).empty());
}

TEST_F(Routines, RoutineStoppingItselfFinishesItsStep) {
  auto r = [&]() -> Routine {
    note("before");
    env.engine.routines().stop(&owner, "self");
    note("after");
    co_await NextFrame{};
    note("never");
  };
  start(r(), "self", true);
  env.frames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"before@0", "after@0"}));
  EXPECT_EQ(env.engine.routines().count(), 0u);
}

TEST_F(Routines, AStoppedRoutineEndsAtAWaitForARoutineThatHasEnded) {
  const RoutineId done = start([]() -> Routine { co_return; }());
  auto r = [&]() -> Routine {
    env.engine.routines().stop(&owner, "self");
    co_await WaitFor{done};
    note("never");
  };
  start(r(), "self", true);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(env.engine.routines().count(), 0u);
}

TEST(RoutinesTeardown, LocalsThatCallBackWhileTheRunnerGoesAreSafe) {
  // A routine's local whose destructor stops routines, as a component's cleanup would.
  struct StopsOnExit {
    eng::Routines* runner;
    const void* owner;
    ~StopsOnExit() { runner->stopAll(owner); }
  };
  const eng::Micros now = 0;
  int owner = 0;
  auto runner = std::make_unique<eng::Routines>(now);
  auto r = [](eng::Routines* rs, const void* o) -> Routine {
    StopsOnExit guard{rs, o};
    co_await WaitSeconds{10};
  };
  for (int i = 0; i < 3; ++i) runner->start(&owner, r(runner.get(), &owner), "r", true);
  runner.reset();  // destroys the three routines; no crash, no double destruction
}

TEST_F(Routines, WaiterResumesInThePhaseInWhichTheOtherEnds) {
  const RoutineId build = start(waitThenNote(0.07, "built"), "BuildCat");
  auto waiter = [&](RoutineId other) -> Routine {
    co_await WaitFor{other};
    note("after build");
  };
  start(waiter(build));
  EXPECT_TRUE(env.engine.routines().running(build));
  env.frames(10);
  EXPECT_EQ(trace, (std::vector<std::string>{"built@7", "after build@7"}));
  EXPECT_FALSE(env.engine.routines().running(build));
}

TEST_F(Routines, WaiterOnARoutineStoppedInTheRoutinePhaseResumesInThatPhase) {
  const RoutineId slow = start(waitThenNote(1, "slow"), "slow", true);
  auto waiter = [&]() -> Routine {
    co_await WaitFor{slow};
    note("released");
  };
  auto stopper = [&]() -> Routine {
    co_await WaitSeconds{0.03};
    env.engine.routines().stop(&owner, "slow");
    note("stopped it");
  };
  start(waiter());
  start(stopper());
  env.frames(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"stopped it@3", "released@3"}));
}

TEST_F(Routines, WaitingOnAnEndedRoutineGoesOnAtOnce) {
  const RoutineId quick = start([]() -> Routine { co_return; }());
  auto waiter = [&]() -> Routine {
    co_await WaitFor{quick};
    note("went on");
  };
  start(waiter());
  EXPECT_EQ(trace, std::vector<std::string>{"went on@0"});
}

TEST_F(Routines, WaiterOnAStoppedRoutineResumesInTheNextRoutinePhase) {
  const RoutineId slow = start(waitThenNote(1, "slow"), "slow", true);
  auto waiter = [&]() -> Routine {
    co_await WaitFor{slow};
    note("released");
  };
  start(waiter(), "w", false, reinterpret_cast<const void*>(&trace));
  env.engine.routines().stop(&owner, "slow");
  env.frames(2);
  EXPECT_EQ(trace, std::vector<std::string>{"released@1"});
}

// Logs its life-cycle calls into a shared trace, and on destruction whether the sound still plays.
struct Phases final : eng::Cloneable<Phases, eng::Behaviour> {
  std::vector<std::string>* trace = nullptr;
  const eng::AudioSource* src = nullptr;
  void Start() override { trace->push_back("Start"); }
  void Update() override { trace->push_back("Update"); }
  ~Phases() override {
    if (trace)
      trace->push_back(src->isPlaying() ? "destroyed, sound playing" : "destroyed, sound ended");
  }
};

TEST_F(Routines, FramePhasesRunInTheirFixedOrder) {
  // A 10 ms clip runs out in the audio phase of the next frame: the routine still hears it, the
  // end-of-frame destruction does not.
  eng::AudioSource& src = env.engine.addAudioSource("audio_src");
  src.setClip(std::make_shared<eng::Clip>(eng::Clip{"Music/x", {}, 10'000, 44100, 1}));
  src.play();
  eng::GameObject& o = env.scene().create("o");
  auto& p = o.add<Phases>();
  p.trace = &trace;
  p.src = &src;
  auto r = [&]() -> Routine {
    co_await NextFrame{};
    trace.push_back(src.isPlaying() ? "routine, sound playing" : "routine, sound ended");
  };
  start(r());
  env.scene().destroy(o);
  env.engine.frame(10'000, [&] { trace.push_back("input"); });
  EXPECT_EQ(trace, (std::vector<std::string>{"input", "Start", "Update", "routine, sound playing",
                                             "destroyed, sound ended"}));
  EXPECT_EQ(env.log.lines().back(), "[0.010] audio_src end");
}

}  // namespace
