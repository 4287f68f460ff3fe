// The playback routine on the simulated clock: its timeline, the sound variant, the banner point
// and the answer check of the catalogue quizzes (the random sequence and the play/stop controls:
// random_play_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/catalogue_rig.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;
using support::animalSounds;
using support::Catalogue;
using support::Played;

/* TIMELINE */

// The sound starts with the touch; the button is flagged again 2.5 s later and stilled when the
// animal source falls silent, or right then if it already has.
TEST(Playback, TimelineOfOneAnimal) {
  struct Case {
    double soundSeconds;
    const char* stillAt;  // clock when the button stops animating
  };
  for (const Case& k : {Case{0.5, "3.50"}, Case{4.0, "5.01"}}) {
    SCOPED_TRACE(k.soundSeconds);
    support::Pack pack(48, k.soundSeconds);
    Catalogue c(pack);
    c.game.mark();
    c.touch(3);
    EXPECT_TRUE(c.game.saw("audio_src play Music/a31", "1.000"));
    EXPECT_EQ(c.game.dump("Level3/1")["imageColor"], c.palette(2));
    c.game.run("wait 2");
    c.anim(3).an = false;
    c.game.run("wait 0.49");
    EXPECT_FALSE(c.an(3)) << "not yet flagged again at 3.49";
    c.game.run("wait 0.01");
    const std::string still = k.stillAt;
    if (still == "3.50") {
      EXPECT_FALSE(c.an(3));
      EXPECT_EQ(c.state()["routines"], json::array());
    } else {
      EXPECT_TRUE(c.an(3)) << "flagged again at 3.5 while it sounds";
      c.game.run("wait 1.49");  // 4.99
      EXPECT_TRUE(c.an(3));
      EXPECT_EQ(c.state()["routines"], json::array({"PlaySndPesnia"}));
      c.game.run("wait 0.02");  // 5.01
      EXPECT_TRUE(c.game.saw("audio_src end", "5.000"));
      EXPECT_FALSE(c.an(3));
      EXPECT_EQ(c.state()["routines"], json::array());
    }
  }
}

TEST(Playback, CardVariantTwoCarriesOverToTheNextAnimalOnce) {
  support::Pack pack;
  Catalogue c(pack);
  c.openCardWith(2, 1);
  c.game.mark();
  c.touch(5);
  c.game.run("wait 1.49");
  EXPECT_EQ(c.state()["kr"], 1);
  c.game.run("wait 0.01");
  EXPECT_EQ(c.state()["kr"], 0) << "the check step resets the toggle";
  c.game.run("wait 3");
  c.touch(6);
  const auto sounds = animalSounds(c.game);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].animal, 5);
  EXPECT_EQ(sounds[0].variant, 2);
  EXPECT_EQ(sounds[1].animal, 6);
  EXPECT_EQ(sounds[1].variant, 1);
}

TEST(Playback, TouchDuringABuildSelectsButPlaysNothing) {
  support::Pack pack;
  Catalogue c(pack);
  c.game.run("call BuildCat 1");
  c.game.mark();
  c.touch(3);  // the old button, still there until the end of the frame
  const json s = c.state();
  EXPECT_EQ(s["ID2"], 3);
  EXPECT_EQ(s["reccountik"], 1);
  EXPECT_TRUE(animalSounds(c.game).empty());
  EXPECT_EQ(s["routines"], json::array({"BuildCat"}));
}

/* THE BANNER POINT */

TEST(Playback, BannerAtTheSecondPlaybackOnly) {
  support::Pack pack;
  Catalogue c(pack);
  c.game.run("wait 1");  // the banner has loaded
  c.game.mark();
  c.touch(3);
  c.game.run("wait 3");
  c.touch(3);  // the card: no playback
  EXPECT_FALSE(c.game.saw("ad banner show"));
  EXPECT_FALSE(c.game.dump("AdBanner")["active"]);
  c.touch(3);  // the second playback
  EXPECT_EQ(c.game.when("ad banner show"), c.now());
  EXPECT_TRUE(c.game.dump("AdBanner")["active"]);
  c.game.mark();
  c.touch(5);
  c.touch(7);
  EXPECT_FALSE(c.game.saw("ad banner show"));
  EXPECT_EQ(c.state()["reccountik"], 4);
}

/* THE ANSWER CHECK */

// A guess-the-sound question about page 1: returns the animal asked for.
int askSoundQuestion(Catalogue& c) {
  c.game.run("click ButQuizSound");
  c.game.run("wait 2");
  const int asked = c.state()["chey_i"];
  EXPECT_LT(asked, 12);
  return asked;
}

TEST(AnswerCheck, RightAndWrongAnswersWithTheirPromptsAndWaits) {
  struct Case {
    std::string lang;
    bool right;
    std::vector<std::string> prompts;  // on the music source, seconds after the touch
    bool speech = false;               // the pack has every language's praise and reproach
  };
  // Each language praises and reproaches in its own words; where the pack has no clip for a
  // language, nothing is said (never another language's).
  const std::vector<Case> cases = {
      {"ru", true, {"1.50 Music/умничка", "2.70 Music/victory"}},
      {"en", true, {"1.50 Music/good2", "2.70 Music/victory"}},
      {"ru", false, {"1.50 Music/DM-CGS-02", "2.70 Music/плохо1"}},
      {"en", false, {"1.50 Music/DM-CGS-02"}},
      {"en", false, {"1.50 Music/DM-CGS-02", "2.70 Music/retry_en"}, true},
      {"de", true, {"1.50 Music/good2_de", "2.70 Music/victory"}, true},
      {"fi", false, {"1.50 Music/DM-CGS-02", "2.70 Music/retry_fi"}, true},
      {"fr", true, {"2.70 Music/victory"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lang + (k.right ? " right" : " wrong") + (k.speech ? " speech" : ""));
    support::Pack pack;
    if (k.speech) pack.addSpeech(0.5);
    Catalogue c(pack, k.lang);
    if (k.lang != "ru" && k.lang != "en") {  // a device starts in one of these two
      c.game.run("call ChangeLng " + k.lang);
      c.game.run("wait 1");
    }
    c.warmUp();
    const int asked = askSoundQuestion(c);
    const std::vector<int> pending = c.state()["azbuka2"];
    ASSERT_EQ(pending.size(), 12u);
    ASSERT_EQ(pending.front(), asked);
    const int touched = k.right ? asked : (asked + 1) % 12;
    c.game.mark();
    const double t0 = c.now();
    c.touch(touched);
    const std::string voice = k.lang == "ru" ? "_golos" : "_golos_" + k.lang;
    EXPECT_EQ(c.plays("audio_src", t0),
              std::vector<std::string>{"0.00 Music/a" + std::to_string(touched) + voice});
    c.game.run("wait 1.49");
    EXPECT_EQ(c.state()["chey_i"], asked) << "pending until the check";
    c.game.run("wait 8");
    EXPECT_EQ(c.plays("music_src", t0), k.prompts);
    const json s = c.state();
    EXPECT_EQ(s["chey_i"], 100);
    const std::string button = "Level" + std::to_string(touched);
    if (k.right) {
      EXPECT_EQ(s["azbuka2"], json(std::vector<int>(pending.begin() + 1, pending.end())));
      EXPECT_EQ(c.game.dump(button + "/0")["imageColor"], c.palette(3));
    } else {
      EXPECT_EQ(s["azbuka2"], json(pending));
      EXPECT_EQ(c.game.dump(button + "/1")["imageColor"], c.palette(6));
    }
  }
}

// Every answer counts: the first one after start-up, and a touch on the animal that is already
// selected, which answers instead of opening its card.
TEST(AnswerCheck, TheFirstAnswerAndTheSelectedAnimalAreJudged) {
  struct Case {
    const char* name;
    bool warmUp;       // an animal played (and its card shown) before the question
    bool selectFirst;  // the touched animal is the selected one when the question is asked
    bool right;
  };
  const Case cases[] = {
      {"first answer after start-up, right", false, false, true},
      {"first answer after start-up, wrong", false, false, false},
      {"the selected animal, right", true, true, true},
      {"the selected animal, wrong", true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    support::Pack pack;
    Catalogue c(pack);
    if (k.warmUp) c.warmUp();
    int asked = -1, touched = -1;
    if (k.selectFirst) {
      // The question is posed and left; the animal is selected; the same question comes again.
      asked = askSoundQuestion(c);
      c.game.run("call LeaveQuiz");
      touched = k.right ? asked : (asked + 1) % 12;
      c.touch(touched);
      c.game.run("wait 5");
      ASSERT_TRUE(c.down(touched));
      ASSERT_EQ(askSoundQuestion(c), asked) << "the pending list keeps its order";
    } else {
      asked = askSoundQuestion(c);
      touched = k.right ? asked : (asked + 1) % 12;
    }
    const std::vector<int> pending = c.state()["azbuka2"];
    c.game.mark();
    const double t0 = c.now();
    c.touch(touched);
    c.game.run("wait 8");
    EXPECT_EQ(c.plays("audio_src", t0),
              std::vector<std::string>{"0.00 Music/a" + std::to_string(touched) + "_golos_en"});
    const std::vector<std::string> praise = {"1.50 Music/good2", "2.70 Music/victory"},
                                   reproach = {"1.50 Music/DM-CGS-02"};
    EXPECT_EQ(c.plays("music_src", t0), k.right ? praise : reproach);
    const json s = c.state();
    EXPECT_EQ(s["chey_i"], 100);
    EXPECT_FALSE(s["spaunimage"]) << "no card opened";
    EXPECT_FALSE(c.game.dump("PnAnimal")["active"]);
    EXPECT_EQ(s["azbuka2"],
              json(k.right ? std::vector<int>(pending.begin() + 1, pending.end()) : pending));
    EXPECT_TRUE(c.down(touched));
  }
}

// An animal card opened and closed in the middle of a quiz: its pending list stays, and the next
// question goes on with the animals still to ask (no refill).
TEST(AnswerCheck, ACardOpenedAndClosedMidQuizKeepsThePendingList) {
  struct Case {
    const char* close;
  };
  for (const Case& k : {Case{"click CardClose"}, Case{"key back"}}) {
    SCOPED_TRACE(k.close);
    support::Pack pack;
    Catalogue c(pack);
    c.game.run("hide PnLng");  // as choosing the language does
    const int asked = askSoundQuestion(c);
    c.touch(asked);
    c.game.run("wait 8");
    const std::vector<int> left = c.state()["azbuka2"];
    ASSERT_EQ(left.size(), 11u);
    c.touch(asked);  // no question pending: the selected animal opens its card
    ASSERT_TRUE(c.game.dump("PnAnimal")["active"]);
    c.game.run(k.close);
    c.game.run("frames 1");
    EXPECT_FALSE(c.game.dump("PnAnimal")["active"]);
    EXPECT_FALSE(c.state()["spaunimage"]);
    EXPECT_EQ(c.state()["azbuka2"], json(left));
    EXPECT_EQ(askSoundQuestion(c), left.front()) << "the quiz goes on where it was";
    EXPECT_EQ(c.state()["azbuka2"], json(left));
  }
}

// Answering every animal of the page: the last right answer plays the applause and, 3 s later,
// rebuilds the page and shows a full-screen advert if one has loaded.
TEST(AnswerCheck, LastAnimalOfThePendingListEndsTheList) {
  for (const std::string fill : {"always", "never"}) {
    SCOPED_TRACE(fill);
    support::Pack pack;
    Catalogue c(pack, "en", {"--ad-fill", fill});
    c.warmUp();
    for (int round = 0; round < 11; ++round) {
      c.touch(askSoundQuestion(c));
      c.game.run("wait 8");
    }
    const int last = askSoundQuestion(c);
    ASSERT_EQ(c.state()["azbuka2"], json::array({last}));
    c.game.mark();
    const double t0 = c.now();
    c.touch(last);
    c.game.run("wait 8");
    EXPECT_EQ(c.plays("music_src", t0),
              (std::vector<std::string>{"1.50 Music/good2", "2.70 Music/aplodis", "5.70 Music/PLAY",
                                        "5.77 Music/PLAY", "5.84 Music/PLAY", "5.91 Music/PLAY",
                                        "5.98 Music/PLAY", "6.05 Music/PLAY", "6.12 Music/PLAY",
                                        "6.19 Music/PLAY", "6.26 Music/PLAY", "6.33 Music/PLAY",
                                        "6.40 Music/PLAY", "6.47 Music/PLAY", "6.54 Music/PLAY"}));
    EXPECT_EQ(c.state()["azbuka2"], json::array());
    if (fill == "always") {
      EXPECT_DOUBLE_EQ(c.game.when("ad interstitial show"), t0 + 5.7);
      EXPECT_TRUE(c.game.dump("AdFull")["active"]);
    } else {
      EXPECT_FALSE(c.game.saw("ad interstitial show"));
      EXPECT_FALSE(c.game.dump("AdFull")["active"]);
    }
  }
}

// The animal asked for is chey_i, whatever the pending list holds: the picture quiz asks without
// touching the list, and a list emptied by leaving card mode leaves nothing to compare with.
TEST(AnswerCheck, PictureQuestionsAreJudgedByTheAnimalAskedFor) {
  struct Case {
    bool keepSoundList;  // a guess-the-sound list is pending beside the picture question
    bool right;
  };
  for (const Case& k :
       {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(k.keepSoundList ? "with a sound list" : "empty list") +
                 (k.right ? " right" : " wrong"));
    support::Pack pack;
    Catalogue c(pack);
    c.warmUp();
    if (k.keepSoundList) askSoundQuestion(c);
    c.game.run("click ButQuizPicture");
    c.game.run("wait 1");
    const json before = c.state();
    const int asked = before["chey_i"];
    const std::vector<int> pending = before["azbuka2"];
    ASSERT_EQ(pending.empty(), !k.keepSoundList);
    int touched = asked;
    if (!k.right) {
      // A wrong answer; with a sound list, the animal that stands first there.
      touched = k.keepSoundList && pending.front() != asked ? pending.front() : (asked + 1) % 12;
    }
    c.game.mark();
    const double t0 = c.now();
    c.touch(touched);
    c.game.run("wait 8");
    const auto prompts = c.plays("music_src", t0);
    if (k.right) {
      EXPECT_EQ(prompts, (std::vector<std::string>{"1.50 Music/good2", "2.70 Music/victory"}));
      std::vector<int> expected = pending;
      if (!expected.empty() && expected.front() == asked) expected.erase(expected.begin());
      EXPECT_EQ(c.state()["azbuka2"], json(expected));
    } else {
      EXPECT_EQ(prompts, std::vector<std::string>{"1.50 Music/DM-CGS-02"});
      EXPECT_EQ(c.state()["azbuka2"], json(pending));
    }
    EXPECT_FALSE(c.game.saw("ad interstitial show"));
    EXPECT_EQ(c.state()["chey_i"], 100);
  }
}

/* THE RANDOM SEQUENCE */

}  // namespace
