// The sleep timer: reading the typed minutes, the countdown display, the fade of the animal
// source to silence, the end of the time, switching off, and two countdowns at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/controller.h"
#include "support/fixture.h"
#include "support/gate_probe.h"

namespace {

using nlohmann::json;

// The catalogue in English, page 1 built.
struct Timer {
  explicit Timer(const support::Pack& pack) : game(pack) {
    gm = &game.controller();
    game.run("call StartGame");
    game.run("wait 1");
  }
  // Opens the timer panel, types `minutes` and presses start.
  void start(const std::string& minutes) {
    game.run("click ButTimer");
    game.run("type InputText " + minutes);
    game.run("click ButTimerOn");
  }
  std::string display() { return game.dump("Text_TImer2")["text"]; }
  json displayColour() { return game.dump("Text_TImer2")["textColor"]; }
  json palette(int i) { return game.state()["colorar"][static_cast<std::size_t>(i)]; }
  double volume() { return game.state()["audio_src"]["volume"]; }
  bool counting() {
    const json st = game.state();
    for (const auto& r : st["routines"])
      if (r == "Night") return true;
    return false;
  }
  // The volumes set on the animal source since the mark.
  std::vector<double> volumes() {
    std::vector<double> out;
    const std::string key = "audio_src volume ";
    for (const auto& e : game.effects())
      if (e.rfind(key, 0) == 0) out.push_back(std::strtod(e.c_str() + key.size(), nullptr));
    return out;
  }
  support::Game game;
  game::Controller* gm = nullptr;
};

TEST(SleepTimer, ReadsTheTypedMinutes) {
  struct Case {
    const char* typed;
    bool starts;
    int timerSon;  // after the press; 42 is the value before it
  };
  const Case cases[] = {
      {"5", true, 300},         {"  7 ", true, 420},
      {"+3", true, 180},        {"35791394", true, 2147483640},  // the longest whose seconds fit
      {"0", false, 0},          {"-2", false, -2},
      {"", false, 42},          {"   ", false, 42},
      {"abc", false, 42},       {"5x", false, 42},
      {"1 2", false, 42},       {"1.5", false, 42},
      {"+-1", false, 42},       {"- 1", false, 42},
      {"35791395", false, 42},  // its seconds would not fit: refused like a text that is no number
      {"-35791395", false, 42}, {"99999999999", false, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    support::Pack pack;
    Timer t(pack);
    t.gm->sleepTimer.length = 42;
    const std::string before = t.display();
    t.start(c.typed);
    EXPECT_EQ(t.game.state()["TimerSon"], c.timerSon);
    EXPECT_EQ(t.counting(), c.starts);
    EXPECT_EQ(t.game.dump("Pn_Timer")["active"], !c.starts)
        << "the panel closes only when it starts";
    EXPECT_EQ(t.display(), c.starts ? std::to_string(c.timerSon / 60) + ":00" : before);
  }
}

TEST(SleepTimer, CountsDownFadesToSilenceAndStopsEverything) {
  support::Pack pack;
  Timer t(pack);
  t.game.run("click ButAnimRandom");  // the random sequence: sounds one after another
  t.game.run("wait 0.5");
  ASSERT_TRUE(t.game.dump("ButAnimRandom")["anim"]["enabled"]);
  t.game.mark();
  t.start("1");
  EXPECT_EQ(t.display(), "1:00");
  EXPECT_EQ(t.displayColour(), t.palette(4));
  EXPECT_EQ(t.game.state()["TimerSon"], 60);

  t.game.run("wait 0.99");
  EXPECT_EQ(t.display(), "1:00");
  t.game.run("wait 0.01");
  EXPECT_EQ(t.display(), "0 : 59");
  EXPECT_NEAR(t.volume(), 1.0 - 1.0 / 60, 1e-6);
  t.game.run("wait 53");
  EXPECT_EQ(t.display(), "0 : 6");
  EXPECT_NEAR(t.volume(), 6.0 / 60, 1e-5);
  t.game.run("wait 5.99");
  EXPECT_EQ(t.display(), "0 : 1");
  EXPECT_TRUE(t.counting());

  t.game.run("wait 0.01");
  EXPECT_EQ(t.display(), "0 : 0");
  EXPECT_EQ(t.displayColour(), t.palette(4));
  const std::vector<double> v = t.volumes();
  ASSERT_EQ(v.size(), 61u) << "lowered once a second, then restored";
  EXPECT_NEAR(v[59], 0.0, 1e-5) << "silence at the last step";
  EXPECT_EQ(v[60], 1.0);
  const json st = t.game.state();
  EXPECT_FALSE(st["audio_src"]["playing"]);
  EXPECT_EQ(st["routines"], json::array()) << "the random sequence is stopped too";
  EXPECT_EQ(st["TimerSon"], 60);
  EXPECT_FALSE(t.game.dump("ButAnimRandom")["anim"]["enabled"]);
  EXPECT_EQ(st["music_src"]["volume"], 1.0) << "only the animal source fades";
}

TEST(SleepTimer, LongLengthsCountExactly) {
  // Past 2^24 seconds a single-precision count can no longer tell one second from the next.
  support::Pack pack;
  Timer t(pack);
  t.start("300000");
  t.game.run("wait 1");
  EXPECT_EQ(t.display(), "299999 : 59");
  t.game.run("wait 1");
  EXPECT_EQ(t.display(), "299999 : 58");
}

TEST(SleepTimer, StartingTheCountdownAgainCannotOverflowTheLength) {
  // The longest length the timer takes, then the countdown started once more by name: the
  // length (already in seconds) is cut to what it can hold instead of overflowing.
  support::Pack pack;
  Timer t(pack);
  t.start("35791394");
  t.game.run("call Night");
  EXPECT_EQ(t.gm->sleepTimer.length, 2147483647);
  t.game.run("wait 1");
  EXPECT_TRUE(t.counting());
}

TEST(SleepTimer, SwitchingOffRestoresTheVolumeAndKeepsTheSound) {
  support::Pack pack;
  Timer t(pack);
  t.game.run("click Bt4");  // loop, so that the animal sound lasts
  t.game.run("click Level3");
  t.start("5");
  EXPECT_EQ(t.display(), "5:00");
  t.game.run("wait 1");
  EXPECT_EQ(t.display(), "4 : 59");
  t.game.run("wait 2");
  EXPECT_LT(t.volume(), 1.0);

  t.game.run("click ButTimer");
  t.game.run("click ButTimerOff2");
  const json st = t.game.state();
  EXPECT_EQ(t.display(), "00:00");
  EXPECT_EQ(t.displayColour(), t.palette(0));
  EXPECT_EQ(st["audio_src"]["volume"], 1.0);
  EXPECT_TRUE(st["audio_src"]["playing"]);
  EXPECT_EQ(st["TimerSon"], 0);
  EXPECT_FALSE(t.counting());
  EXPECT_FALSE(t.game.dump("Pn_Timer")["active"]);
  t.game.run("wait 2");
  EXPECT_EQ(t.display(), "00:00") << "the countdown has ended";
  EXPECT_EQ(t.volume(), 1.0);
}

TEST(SleepTimer, TwoCountdownsShareTheLengthAndBothFade) {
  support::Pack pack;
  Timer t(pack);
  t.game.run("click Bt4");
  t.game.run("click Level3");
  t.start("1");
  t.game.run("wait 10");
  const double at10 = 1.0 - 10.0 / 60;
  EXPECT_NEAR(t.volume(), at10, 1e-5);
  t.start("1");  // a second countdown beside the first
  EXPECT_EQ(t.game.state()["routines"].size(), 3u);
  t.game.run("wait 1");
  EXPECT_NEAR(t.volume(), at10 - 1.0 / 60 - at10 / 60, 1e-5) << "both lower the volume";
  EXPECT_EQ(t.display(), "0 : 59") << "the later one writes last";
  t.game.run("wait 48.99");
  EXPECT_TRUE(t.counting());
  t.game.run("wait 0.01");  // the first one runs out and stops everything, the second as well
  const json st = t.game.state();
  EXPECT_EQ(st["routines"], json::array());
  EXPECT_EQ(st["audio_src"]["volume"], 1.0);
  EXPECT_FALSE(st["audio_src"]["playing"]);
}

// Another start of the timer rewrites the shared length. When that leaves the running countdown
// with fewer seconds than it has counted, it ends at its next step showing no time left.
TEST(SleepTimer, ALengthShortenedBelowTheCountedSecondsEndsTheCountdown) {
  struct Case {
    const char* first;
    int seconds;  // counted before the second start
    const char* second;
  };
  for (const Case c : {Case{"1", 5, "0"}, Case{"1", 5, "-3"}, Case{"5", 100, "1"}}) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    support::Pack pack;
    Timer t(pack);
    t.game.run("click Bt4");  // loop, so that the animal sound lasts
    t.game.run("click Level3");
    t.start(c.first);
    t.game.run("wait " + std::to_string(c.seconds));
    t.start(c.second);
    t.game.run("wait 1");
    EXPECT_EQ(t.display(), "0 : 0");
    const json st = t.game.state();
    EXPECT_EQ(st["routines"], json::array());
    EXPECT_FALSE(st["audio_src"]["playing"]);
    EXPECT_EQ(st["audio_src"]["volume"], 1.0);
  }
}

// Whatever the child does meanwhile, the timer counts on and the night begins at its end: every
// sound and sequence stops, the night screen stays, and nothing a child touches makes a sound
// until a grown-up ends the night through the gate.
TEST(SleepTimer, TheNightFollowsWhateverIsPlayed) {
  struct Case {
    const char* name;
    std::vector<std::string> play;  // at 5 s
  };
  const Case cases[] = {
      {"nothing", {}},
      {"random play", {"click ButAnimRandom"}},
      {"guess the sound", {"click ButQuizSound"}},
      {"guess the picture", {"click ButQuizPicture"}},
      {"where is it", {"click ButQuizWhere", "click ButModeSound"}},
      {"language", {"click ButLng"}},
      {"page", {"click ArrowRight"}},
      {"shuffle", {"click ButShuffle"}},
      {"loop", {"click Bt4", "click Level3"}},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timer t(pack);
    t.start("1");
    t.game.run("wait 5");
    for (const std::string& step : c.play) t.game.run(step);
    t.game.run("wait 54.9");
    ASSERT_TRUE(t.counting());
    EXPECT_EQ(t.display(), "0 : 1");
    EXPECT_NEAR(t.volume(), 1.0 / 60, 1e-5) << "the fade went on";
    EXPECT_FALSE(t.game.dump("Pn_Night")["active"]);
    t.game.run("wait 0.1");
    EXPECT_TRUE(t.game.dump("Pn_Night")["active"]) << "the night begins";
    json st = t.game.state();
    EXPECT_EQ(st["routines"], json::array());
    EXPECT_FALSE(st["audio_src"]["playing"]);
    EXPECT_FALSE(st["music_src"]["playing"]);
    EXPECT_EQ(st["audio_src"]["volume"], 1.0);
    EXPECT_FALSE(t.game.dump("ButAnimRandom")["anim"]["enabled"]);
    EXPECT_EQ(t.game.dump("NightText")["text"], st["lng"] == "es" ? "Buenas noches" : "Good night");

    // Touches and controls at night: silent.
    t.game.mark();
    for (const char* step : {"click tag:Player#3", "click tag:Player#3", "click ButPlayStop",
                             "click ButAnimRandom", "click ButClick", "tap 960 540", "tap 100 100",
                             "tap 1800 1000", "click ButLng", "click ButTimerOff", "wait 5"})
      t.game.run(step);
    for (const std::string& e : t.game.effects())
      EXPECT_EQ(e.find(" play "), std::string::npos) << e;
    EXPECT_TRUE(t.game.dump("Pn_Night")["active"]) << "only the gate ends the night";

    // A wrong answer leaves the night; the right one ends it: the timer is off and touches sound.
    t.game.run("key back");
    t.game.run("frames 1");
    ASSERT_TRUE(t.game.dump("Pn_Gate")["active"]);
    t.game.run("click Pn_Gate_Close");
    t.game.run("click NightEnd");
    ASSERT_TRUE(t.game.dump("Pn_Gate")["active"]);
    int answer = support::gateAnswer(t.game.engine().scene());
    for (const char d : std::to_string(answer + 1)) t.game.run(std::string("click GateKey") + d);
    t.game.run("click GateOk");
    EXPECT_TRUE(t.game.dump("Pn_Night")["active"]);
    t.game.run("click NightEnd");
    answer = support::gateAnswer(t.game.engine().scene());
    for (const char d : std::to_string(answer)) t.game.run(std::string("click GateKey") + d);
    t.game.run("click GateOk");
    EXPECT_FALSE(t.game.dump("Pn_Night")["active"]);
    EXPECT_EQ(t.display(), "00:00");
    EXPECT_EQ(t.game.state()["TimerSon"], 0);
    t.game.run("wait 1");
    t.game.mark();
    t.game.run("click tag:Player#5");
    t.game.run("wait 0.1");
    const auto fx = t.game.effects();
    EXPECT_TRUE(std::any_of(fx.begin(), fx.end(), [](const std::string& e) {
      return e.rfind("audio_src play", 0) == 0;
    })) << "a touch sounds again";
  }
}

}  // namespace
