// The playback routine on the simulated clock: its timeline, the sound variant, the banner point,
// the answer check of the catalogue quizzes, the random sequence and the play/stop controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;

struct Catalogue {
  explicit Catalogue(const support::Pack& pack, const std::string& lang = "en",
                     std::vector<std::string> args = {})
      : game(pack, withLanguage(lang, std::move(args))) {
    game.run("call StartGame");
    game.run("wait 1");
  }
  static std::vector<std::string> withLanguage(const std::string& lang,
                                               std::vector<std::string> args) {
    args.insert(args.begin(), {"--system-language", lang});
    return args;
  }
  json state() { return game.state(); }
  json palette(int i) { return state()["colorar"][static_cast<std::size_t>(i)]; }
  bool down(int animal) { return state()["questions"][static_cast<std::size_t>(animal)]["Down"]; }
  double now() { return state()["time"]; }
  bool an(int animal) { return game.dump("Level" + std::to_string(animal))["anim"]["an"]; }
  eng::Animation& anim(int animal) {
    return *game.engine().scene().findAny("Level" + std::to_string(animal))->get<eng::Animation>();
  }
  void touch(int animal) { game.run("click Level" + std::to_string(animal)); }
  // What a source started since the mark, each as "OFFSET CLIP" with OFFSET the seconds after `t0`.
  std::vector<std::string> plays(const std::string& source, double t0) {
    std::vector<std::string> out;
    const std::string key = "] " + source + " play ";
    for (const auto& l : game.since()) {
      const auto p = l.find(key);
      if (p == std::string::npos) continue;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2f", std::stod(l.substr(1, p - 1)) - t0);
      out.push_back(std::string(buf) + " " + l.substr(p + key.size()));
    }
    return out;
  }
  // Opens the card of `animal` until its variant toggle `kr` is `wanted` (see the button tests).
  void openCardWith(int animal, int wanted) {
    for (int tries = 0; tries < 30; ++tries) {
      if (!down(animal)) touch(animal);
      game.run("wait 5");
      touch(animal);
      if (state()["kr"] == wanted) return;
    }
    FAIL() << "the card never opened with kr=" << wanted;
  }
  // One playback past its closing step, so that answers are judged from now on; no animal stays
  // selected (the card of the warm-up animal was opened).
  void warmUp() {
    touch(0);
    game.run("wait 5");
    touch(0);
    game.run("call NoSpaun");
    game.run("hide PnAnimal");
  }
  support::Game game;
};

// Animal numbers and variants of the animal sounds started on the animal source since the mark,
// with their start times.
struct Played {
  int animal;
  int variant;
  double at;
};
std::vector<Played> animalSounds(const support::Game& game) {
  static const std::regex re(R"(^\[([0-9.]+)\] audio_src play Music/a([0-9]+)([12])$)");
  std::vector<Played> out;
  std::smatch m;
  for (const auto& l : game.since())
    if (std::regex_match(l, m, re))
      out.push_back({std::stoi(m[2]), std::stoi(m[3]), std::stod(m[1])});
  return out;
}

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
