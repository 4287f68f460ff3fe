// The player controls: the three-state speed button, the slower and faster toggles with their
// marks and animation speeds, and the loop toggle, on the real game with a generated pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using nlohmann::json;

// Drives the game by text commands and checks the JSON state, object dumps and effect log that
// follow. Each test builds its own pack and player, so no rate, mark or loop flag carries over.
// Most tests first click Level3, because the slower and faster toggles act only while the animal
// source is playing. The tests then compare source pitches, the gspeed value, button scales and
// animation speeds with fixed numbers.
const json kNormal = json::array({1, 1, 1});
const json kMarked = json::array({1.3, 1.3, 1});

// The catalogue in English, page 1 built, nothing playing.
struct Player {
  explicit Player(const support::Pack& pack) : game(pack) {
    game.run("call StartGame");
    game.run("wait 1");
  }
  // Looks the expected text colour up in the game's own colour list, so the loop test holds no
  // colour values.
  json palette(int i) { return game.state()["colorar"][static_cast<std::size_t>(i)]; }
  support::Game game;
};

TEST(SpeedButton, CyclesFastSlowNormalOnBothSources) {
  support::Pack pack;
  Player p(pack);
  // Must come before Bt2, which does nothing while the animal source is silent.
  p.game.run("click Level3");
  p.game.run("click Bt2");  // slower on: the speed button leaves its rate and marks alone
  struct Step {
    int speed;
    double pitch;
    const char* sprite;
  };
  for (const Step s : {Step{1, 1.5, "Sprites/ui/speed_fast"}, Step{2, 0.6, "Sprites/ui/speed_slow"},
                       Step{0, 1.0, "Sprites/ui/speed_normal"}}) {
    SCOPED_TRACE(s.speed);
    // Limits the log to this round; otherwise the button2 line of an earlier round would satisfy
    // the check below.
    p.game.mark();
    p.game.run("click SpeedButton");
    p.game.run("click ButClick");  // an effect through the music source, pitched with it
    const json st = p.game.state();
    EXPECT_EQ(st["speed"], s.speed);
    EXPECT_EQ(st["audio_src"]["pitch"], s.pitch);
    // The speed button sets both sources, while Bt1 and Bt2 change only the animal source. After
    // the first press the pitch is 1.5 although gspeed is still 0.6.
    EXPECT_EQ(st["music_src"]["pitch"], s.pitch);
    EXPECT_TRUE(p.game.saw("music_src play Music/button2"));
    EXPECT_EQ(p.game.dump("SpeedButton")["image"], s.sprite);
    EXPECT_EQ(st["gspeed"], 0.6);
    EXPECT_EQ(p.game.dump("Bt2")["scale"], kMarked);
    EXPECT_EQ(p.game.dump("NamePesnia")["anim"]["speed"], 0.6);
  }
  p.game.run("wait 5");  // nothing playing: it works all the same
  p.game.run("click SpeedButton");
  // The fourth press wraps from normal back to fast.
  EXPECT_EQ(p.game.state()["music_src"]["pitch"], 1.5);
}

TEST(SlowerFaster, TogglesRateMarksAndAnimationSpeeds) {
  struct Case {
    std::vector<const char*> presses;
    double rate;
    json bt1, bt2;
    double nameSpeed, buttonSpeed;
  };
  // Pressing the same toggle twice returns to 1.0 and clears its mark. Pressing the other one
  // switches straight over: Bt2 then Bt1 gives 1.5, with only Bt1 marked.
  const Case cases[] = {
      {{"Bt2"}, 0.6, kNormal, kMarked, 0.6, 0.6},
      {{"Bt2", "Bt2"}, 1.0, kNormal, kNormal, 2.0, 1.2},
      {{"Bt1"}, 1.5, kMarked, kNormal, 6.0, 2.0},
      {{"Bt1", "Bt1"}, 1.0, kNormal, kNormal, 2.0, 1.2},
      {{"Bt2", "Bt1"}, 1.5, kMarked, kNormal, 6.0, 2.0},
      {{"Bt1", "Bt2"}, 0.6, kNormal, kMarked, 0.6, 0.6},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* b : c.presses) trace += std::string(b) + " ";
    SCOPED_TRACE(trace);
    support::Pack pack;
    Player p(pack);
    p.game.run("click Level3");
    // No waits between presses, so the 2 s sound is still playing when the second one arrives.
    for (const char* b : c.presses) p.game.run(std::string("click ") + b);
    const json st = p.game.state();
    EXPECT_EQ(st["gspeed"], c.rate);
    EXPECT_EQ(st["audio_src"]["pitch"], c.rate);
    EXPECT_EQ(st["music_src"]["pitch"], 1.0) << "only the animal source";
    EXPECT_EQ(p.game.dump("Bt1")["scale"], c.bt1);
    EXPECT_EQ(p.game.dump("Bt2")["scale"], c.bt2);
    EXPECT_EQ(p.game.dump("NamePesnia")["anim"]["speed"], c.nameSpeed);
    EXPECT_EQ(p.game.dump("Level3")["anim"]["speed"], c.buttonSpeed);
  }
}

TEST(SlowerFaster, ResumesTheSoundAtTheNewPitch) {
  support::Pack pack;
  Player p(pack);
  p.game.run("click Level3");
  p.game.run("wait 0.5");
  p.game.mark();
  p.game.run("click Bt2");
  // The whole list is compared, so the order counts and an extra effect would fail too.
  EXPECT_EQ(p.game.effects(), (std::vector<std::string>{"audio_src pause", "audio_src pitch 0.6",
                                                        "audio_src play Music/a31"}));
  const json src = p.game.state()["audio_src"];
  EXPECT_TRUE(src["playing"]);
  EXPECT_NEAR(src["time"].get<double>(), 0.5, 1e-6) << "goes on where it was";
  p.game.run("wait 1");
  // One second at pitch 0.6 moves the clip by 0.6 s, from 0.5 to 1.1.
  EXPECT_NEAR(p.game.state()["audio_src"]["time"].get<double>(), 0.5 + 0.6, 1e-6);
}

TEST(SlowerFaster, DoNothingWhileTheAnimalSourceIsSilent) {
  support::Pack pack;
  Player p(pack);
  p.game.run("click Level3");
  p.game.run("wait 3");  // the 2 s sound has ended
  for (const char* b : {"Bt2", "Bt1"}) {
    SCOPED_TRACE(b);
    p.game.mark();
    p.game.run(std::string("click ") + b);
    // An ignored press leaves no trace in the log, not even a click sound.
    EXPECT_EQ(p.game.effects(), std::vector<std::string>{});
    EXPECT_EQ(p.game.state()["gspeed"], 1.0);
    EXPECT_EQ(p.game.dump("Bt1")["scale"], kNormal);
    EXPECT_EQ(p.game.dump("Bt2")["scale"], kNormal);
  }
}

TEST(SlowerFaster, SelectedButtonGoneLeavesTheAnimationsAlone) {
  support::Pack pack;
  Player p(pack);
  p.game.run("click Level3");
  // Read before paging, as the value that must survive the later presses.
  const json nameSpeed = p.game.dump("NamePesnia")["anim"]["speed"];
  p.game.run("click ArrowRight");  // page 2: the selected button is destroyed
  p.game.run("wait 1");
  // With a silent source the toggles would do nothing, and the unchanged name speed would prove
  // nothing. Only 1 s of the 2 s sound has passed here.
  ASSERT_TRUE(p.game.state()["audio_src"]["playing"]);
  p.game.run("click Bt1");
  EXPECT_EQ(p.game.state()["gspeed"], 1.5);
  EXPECT_EQ(p.game.dump("NamePesnia")["anim"]["speed"], nameSpeed);
  EXPECT_EQ(p.game.dump("Bt1")["scale"], kMarked);
  p.game.run("click Bt2");
  EXPECT_EQ(p.game.state()["gspeed"], 0.6);
  EXPECT_EQ(p.game.dump("NamePesnia")["anim"]["speed"], nameSpeed);
  p.game.run("click Bt2");
  EXPECT_EQ(p.game.state()["gspeed"], 1.0);
  EXPECT_EQ(p.game.dump("NamePesnia")["anim"]["speed"], nameSpeed);
}

TEST(SlowerFaster, NormalHasNoGuardAndKeepsTheMarks) {
  support::Pack pack;
  Player p(pack);
  p.game.run("click Level3");
  p.game.run("click Bt2");
  // At pitch 0.6 the 2 s sound lasts about 3.3 s, so 5 s is enough.
  p.game.run("wait 5");  // the slowed sound ends
  // Called directly, since a click on Bt2 is ignored once the source is silent. The rate and pitch
  // return to 1.0, but the mark on Bt2 stays.
  p.game.run("call SndNormal");
  const json st = p.game.state();
  EXPECT_EQ(st["gspeed"], 1.0);
  EXPECT_EQ(st["audio_src"]["pitch"], 1.0);
  EXPECT_EQ(p.game.dump("Bt2")["scale"], kMarked);
}

TEST(LoopToggle, SwitchesLoopingWithSoundMarkAndColour) {
  support::Pack pack;
  Player p(pack);
  p.game.mark();
  p.game.run("click Bt4");  // nothing playing: it switches all the same
  EXPECT_TRUE(p.game.state()["audio_src"]["loop"]);
  EXPECT_TRUE(p.game.saw("music_src play Music/button2"));
  // This mark grows on all three axes, unlike kMarked, which leaves z at 1.
  EXPECT_EQ(p.game.dump("Bt4")["scale"], json::array({1.3, 1.3, 1.3}));
  EXPECT_EQ(p.game.dump("Text_TImer1")["textColor"], p.palette(4));

  // While looping the animal sound does not end by itself.
  p.game.run("click Level3");
  p.game.mark();
  // Longer than two full runs of the 2 s clip.
  p.game.run("wait 5");
  EXPECT_FALSE(p.game.saw("audio_src end"));
  EXPECT_TRUE(p.game.state()["audio_src"]["playing"]);

  p.game.mark();
  p.game.run("click Bt4");
  EXPECT_FALSE(p.game.state()["audio_src"]["loop"]);
  // Only switching on plays the button sound; the fresh mark keeps that earlier sound out of this
  // check.
  EXPECT_FALSE(p.game.saw("music_src play Music/button2"));
  EXPECT_EQ(p.game.dump("Bt4")["scale"], kNormal);
  EXPECT_EQ(p.game.dump("Text_TImer1")["textColor"], p.palette(0));
}

// Locking makes playback calm, whatever the child had set: loop off and every speed normal, with
// their buttons, and so it stays while the lock hides the controls.
TEST(Locking, TurnsLoopOffAndSpeedToNormal) {
  struct Case {
    const char* name;
    std::vector<const char*> set;
  };
  const Case cases[] = {
      {"loop", {"click Bt4"}},
      {"fast", {"click SpeedButton"}},
      {"slow", {"click SpeedButton", "click SpeedButton"}},
      {"faster", {"click Level3", "click Bt1"}},
      {"slower and loop", {"click Level3", "click Bt2", "click Bt4", "click SpeedButton"}},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p(pack);
    for (const char* step : c.set) p.game.run(step);
    p.game.run("down LockButton");
    p.game.run("wait 2");
    p.game.run("up LockButton");
    ASSERT_FALSE(p.game.dump("Pn_Block2")["active"]);
    auto calm = [&](const std::string& when) {
      SCOPED_TRACE(when);
      const json st = p.game.state();
      EXPECT_FALSE(st["audio_src"]["loop"]);
      EXPECT_EQ(st["audio_src"]["pitch"], 1.0);
      EXPECT_EQ(st["music_src"]["pitch"], 1.0);
      EXPECT_EQ(st["speed"], 0);
      EXPECT_EQ(st["gspeed"], 1.0);
      EXPECT_EQ(p.game.dump("SpeedButton")["image"], "Sprites/ui/speed_normal");
      for (const char* b : {"Bt1", "Bt2", "Bt4"}) EXPECT_EQ(p.game.dump(b)["scale"], kNormal) << b;
      EXPECT_EQ(p.game.dump("Text_TImer1")["textColor"], p.palette(0));
    };
    calm("locked");
    // Hidden, the controls cannot be reached; called all the same, they change nothing.
    p.game.run("click Level5");
    for (const char* op : {"SndLoop", "Speed", "SndFast", "SndBad"})
      p.game.run(std::string("call ") + op);
    calm("pressed while locked");
    p.game.mark();
    p.game.run("wait 10");
    EXPECT_TRUE(p.game.saw("audio_src end")) << "the animal touched sounds once";
  }
}

}  // namespace
