// The random sequence on the simulated clock (from the page shown, then drawn from page one, on
// for minutes, only shown buttons, ended by a quiz, a stop or a touch) and the play/stop controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/catalogue_rig.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;
using support::animalSounds;
using support::Catalogue;

TEST(RandomSequence, StartsFromTheShownPageThenDrawsFromPageOne) {
  for (const std::string seed : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE("seed " + seed);
    support::Pack pack(48, 0.5);
    Catalogue c(pack, "en", {"--seed", seed});
    for (int i = 0; i < 2; ++i) {
      c.game.run("call RightPesni");
      c.game.run("wait 1");
    }
    c.touch(25);
    c.game.run("wait 0.1");
    c.game.run("call SndLoop");  // looping on, and the faster speed marked
    c.game.run("call SndFast");
    c.game.run("wait 3");
    c.game.mark();
    c.game.run("call SndRandom");

    json s = c.state();
    EXPECT_EQ(s["chey_i"], 100);
    EXPECT_TRUE(s["bsound"]);
    EXPECT_EQ(s["TypePesnia"], 2);
    EXPECT_FALSE(s["audio_src"]["loop"]);
    EXPECT_EQ(s["audio_src"]["pitch"], 1.0);
    EXPECT_EQ(c.game.dump("Text_TImer1")["textColor"], c.palette(0));
    for (const char* b : {"Bt1", "Bt2", "Bt4"})
      EXPECT_EQ(c.game.dump(b)["scale"], json::array({1, 1, 1})) << b;
    EXPECT_EQ(c.game.dump("soundman")["image"], s["buttonSprites"][7]);
    EXPECT_TRUE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
    EXPECT_EQ(c.game.dump("Level25/1")["imageColor"], c.palette(3));
    EXPECT_FALSE(c.an(25));

    c.game.run("wait 60");
    const auto sounds = animalSounds(c.game);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_GE(sounds[0].animal, 24);
    EXPECT_LE(sounds[0].animal, 35);
    EXPECT_NE(sounds[0].animal, 25) << "never the animal that has just played";
    EXPECT_NEAR(sounds[0].at - s["time"].get<double>(), 0.84, 1e-9) << "after page 3 was rebuilt";
    for (std::size_t i = 1; i < sounds.size(); ++i) {
      EXPECT_GE(sounds[i].animal, 0);
      EXPECT_LE(sounds[i].animal, 11) << "page 1";
      EXPECT_NEAR(sounds[i].at - sounds[i - 1].at, 2.5 + 0.84, 1e-9)
          << "played, stilled, page 1 rebuilt";
    }
    EXPECT_EQ(c.state()["page"], 1);
    EXPECT_EQ(c.state()["bc"], 3);
  }
}

TEST(RandomSequence, EndsOnStopOnATouchAndHoldsWhileLooping) {
  support::Pack pack(48, 0.5);
  {
    SCOPED_TRACE("stop");
    Catalogue c(pack);
    c.game.run("call SndRandom");
    c.game.run("wait 1");
    c.game.mark();
    c.game.run("call Stop");
    EXPECT_TRUE(c.game.saw("audio_src stop"));
    EXPECT_FALSE(c.state()["bsound"]);
    EXPECT_FALSE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
    c.game.run("wait 10");
    EXPECT_TRUE(animalSounds(c.game).empty());
    EXPECT_EQ(c.state()["routines"], json::array());
  }
  {
    SCOPED_TRACE("touch");
    Catalogue c(pack);
    c.game.run("call SndRandom");
    c.game.run("wait 1");
    const int playing = c.state()["ID2"];
    c.game.mark();
    c.touch(playing == 11 ? 10 : 11);
    c.game.run("wait 10");
    EXPECT_EQ(animalSounds(c.game).size(), 1u);
    EXPECT_EQ(c.state()["routines"], json::array());
  }
  {
    SCOPED_TRACE("loop");
    Catalogue c(pack);
    c.game.run("call SndRandom");
    c.game.run("wait 1");
    c.game.run("call SndLoop");
    c.game.mark();
    c.game.run("wait 10");
    EXPECT_TRUE(animalSounds(c.game).empty());
    EXPECT_EQ(c.state()["routines"], json::array({"PlaySndPesnia"}));
    c.game.run("call SndLoop");
    c.game.run("wait 2");
    EXPECT_EQ(animalSounds(c.game).size(), 1u) << "the sequence goes on once the clip has ended";
  }
}

// Random play goes on until something stops it: over minutes it reaches every animal of the page,
// never plays the same one twice in a row and never opens a card. With the sleep timer it goes
// on until the time is up.
TEST(RandomSequence, GoesOnForMinutesThroughEveryAnimalOfThePage) {
  struct Case {
    const char* seed;
    const char* timer;  // minutes of the sleep timer, or "" for none
  };
  const Case cases[] = {{"1", ""}, {"2", ""}, {"3", ""},  {"4", ""},
                        {"5", ""}, {"6", ""}, {"7", "1"}, {"8", "1"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("seed ") + k.seed + (*k.timer ? ", sleep timer" : ""));
    support::Pack pack(48, 0.5);
    Catalogue c(pack, "en", {"--seed", k.seed});
    c.touch(3);  // an animal selected before: it is never drawn while it stays selected
    c.game.run("wait 5");
    c.game.mark();
    const double t0 = c.now();
    c.game.run("call SndRandom");
    if (*k.timer) {  // set while the sequence plays (starting it stops every routine)
      c.game.run("call ShowTimer");
      c.game.run(std::string("type InputText ") + k.timer);
      c.game.run("call TimerOn");
    }
    bool cardSeen = false;
    for (int s = 0; s < 300 && !cardSeen; ++s) {
      c.game.run("wait 1");
      cardSeen = c.game.dump("PnAnimal")["active"] || c.state()["spaunimage"];
    }
    EXPECT_FALSE(cardSeen) << "a draw never opens a card";
    const auto sounds = animalSounds(c.game);
    std::set<int> reached;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      reached.insert(sounds[i].animal);
      if (i > 0) {
        EXPECT_NE(sounds[i].animal, sounds[i - 1].animal) << "at " << sounds[i].at;
      }
    }
    if (*k.timer) {
      ASSERT_FALSE(sounds.empty());
      EXPECT_GT(sounds.back().at - t0, 55) << "it played until the timer's end";
      EXPECT_LT(sounds.back().at - t0, 60);
      EXPECT_EQ(c.state()["routines"], json::array());
    } else {
      EXPECT_GE(sounds.size(), 80u) << "five minutes of animals";
      EXPECT_EQ(reached, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
      EXPECT_TRUE(c.game.dump("ButAnimRandom")["anim"]["enabled"]) << "still running";
    }
  }
}

// Only shown buttons are drawn; a page with one shown animal plays it again and again (even the
// selected one: played, never opened); with none shown the sequence ends.
TEST(RandomSequence, DrawsOnlyShownButtons) {
  struct Case {
    std::vector<int> shown;  // of animals 0..11
    int selected = -1;       // touched before the sequence
  };
  for (const Case& k : {Case{{4, 11}}, Case{{4}, 4}, Case{{}}}) {
    SCOPED_TRACE(k.shown.size());
    support::Pack pack(48, 0.5);
    for (int i = 0; i <= 11; ++i)
      if (std::find(k.shown.begin(), k.shown.end(), i) == k.shown.end())
        pack.animals()[static_cast<std::size_t>(i)].skrit = true;
    pack.writeCatalogue();
    Catalogue c(pack, "en", {"--seed", "7"});
    if (k.selected >= 0) {
      c.touch(k.selected);
      c.game.run("wait 5");
    }
    c.game.mark();
    c.game.run("call SndRandom");
    c.game.run("wait 60");
    const auto sounds = animalSounds(c.game);
    if (k.shown.empty()) {
      EXPECT_TRUE(sounds.empty());
      EXPECT_FALSE(c.game.dump("ButAnimRandom")["anim"]["enabled"]) << "the sequence has ended";
      EXPECT_EQ(c.state()["routines"], json::array());
    } else {
      EXPECT_GE(sounds.size(), 15u);
      for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_NE(std::find(k.shown.begin(), k.shown.end(), sounds[i].animal), k.shown.end())
            << sounds[i].animal;
        if (k.shown.size() > 1 && i > 0) {
          EXPECT_NE(sounds[i].animal, sounds[i - 1].animal);
        }
      }
      EXPECT_FALSE(c.state()["spaunimage"]);
      EXPECT_FALSE(c.game.dump("PnAnimal")["active"]);
    }
  }
}

// What ends the sequence besides play/stop and a touch: a quiz, the where-is-it quiz and the
// language button; each leaves the random button at rest, and no animal plays after it.
TEST(RandomSequence, AQuizOrTheLanguageButtonEndsIt) {
  for (const char* what :
       {"click ButQuizSound", "click ButQuizPicture", "click ButQuizWhere", "click ButLng"}) {
    SCOPED_TRACE(what);
    support::Pack pack(48, 0.5);
    Catalogue c(pack);
    c.game.run("call SndRandom");
    c.game.run("wait 2");
    ASSERT_TRUE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
    c.game.mark();
    c.game.run(what);
    EXPECT_FALSE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
    c.game.run("wait 20");
    EXPECT_TRUE(animalSounds(c.game).empty());
  }
}

// Missing animal sounds and prompts leave a source silent; the routine does not wait for them.
TEST(RandomSequence, MissingClipsDoNotHoldIt) {
  support::Pack pack(48, 0.5);
  for (int i = 0; i < 12; ++i) pack.remove("Music/a" + std::to_string(i) + "1.wav");
  Catalogue c(pack, "en", {"--seed", "3"});
  c.game.mark();
  c.game.run("call SndRandom");
  c.game.run("wait 30");
  std::vector<double> missing;
  for (const auto& l : c.game.since())
    if (l.find("] resource missing Music/a") != std::string::npos)
      missing.push_back(std::stod(l.substr(1)));
  ASSERT_GE(missing.size(), 2u);
  for (std::size_t i = 1; i < missing.size(); ++i)
    EXPECT_NEAR(missing[i] - missing[i - 1], 2.5 + 0.84, 1e-9);
  EXPECT_TRUE(animalSounds(c.game).empty());
}

/* PLAY/STOP */

TEST(PlayStop, StopsPlayingOrPlaysTheSelectedAnimalWithoutTheRoutine) {
  support::Pack pack(48, 4.0);
  Catalogue c(pack);
  c.touch(3);
  c.game.run("wait 0.5");
  c.game.mark();
  c.game.run("call Stop");
  EXPECT_EQ(c.game.effects(), std::vector<std::string>{"audio_src stop"});
  EXPECT_FALSE(c.state()["bsound"]);

  c.game.run("wait 5");
  ASSERT_FALSE(c.an(3));
  c.game.mark();
  c.game.run("call Stop");
  EXPECT_EQ(c.game.effects(), std::vector<std::string>{"audio_src play Music/a31"});
  const json s = c.state();
  EXPECT_TRUE(s["bsound"]);
  EXPECT_EQ(s["routines"], json::array());
  c.game.run("wait 3");
  EXPECT_FALSE(c.an(3)) << "no routine animates the button";
}

// During random play the button always ends it, whether an animal sounds or the sequence is
// between two animals (its page build, its waits): pressed at 24 moments over two cycles, no
// animal plays after the press and nothing of the sequence runs on.
TEST(PlayStop, EndsRandomPlayAtAnyMoment) {
  support::Pack pack;
  for (int moment = 0; moment < 24; ++moment) {
    const double at = 0.3 * moment;
    SCOPED_TRACE("pressed " + std::to_string(at) + " s into random play");
    Catalogue c(pack);
    c.game.run("click ButAnimRandom");
    c.game.run("wait " + std::to_string(at));
    c.game.mark();
    c.game.run("click ButPlayStop");
    EXPECT_FALSE(c.state()["audio_src"]["playing"]);
    c.game.run("wait 12");
    EXPECT_TRUE(animalSounds(c.game).empty());
    const json s = c.state();
    EXPECT_FALSE(s["bsound"]);
    for (const auto& r : s["routines"])
      EXPECT_EQ(r.get<std::string>().rfind("PlaySndPesnia", 0), std::string::npos) << r;
    EXPECT_FALSE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
  }
}

TEST(PlayStop, StopikStopsTheRoutineAndLeavesTheSound) {
  support::Pack pack(48, 4.0);
  Catalogue c(pack);
  c.touch(3);
  c.game.run("wait 0.5");
  c.game.mark();
  c.game.run("call Stopik");
  const json s = c.state();
  EXPECT_EQ(s["routines"], json::array());
  EXPECT_TRUE(s["audio_src"]["playing"]);
  c.game.run("wait 5");
  EXPECT_TRUE(c.game.saw("audio_src end"));
  EXPECT_TRUE(c.an(3)) << "nothing stills the button any more";
}

}  // namespace
