// The where-is-it quiz played through the real game: the mode choice, the four answer pictures,
// the judging of presses, the score line and the victory (the pending list it goes on with and
// shares: where_is_it_pending_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/controller.h"
#include "quiz/quiz_common.h"
#include "support/fixture.h"
#include "support/lists.h"
#include "support/where_is_it_rig.h"

namespace {

using nlohmann::json;

using support::ints;
using support::pageNumbers;
using support::sorted;

using namespace support::where_is_it;

TEST(WhereIsItOpening, ShowsPanelHeaderAndModeChoiceAndReportsTheStart) {
  struct Case {
    const char* lng;
    const char* header;
  };
  for (const Case c : {Case{"ru", "Где?"}, Case{"en", "Where?"}, Case{"hi", "कहाँ?"},
                       Case{"es", "¿Dónde?"}, Case{"fi", "Nasaan?"}}) {
    SCOPED_TRACE(c.lng);
    support::Pack pack;
    support::Game game(pack);
    chooseLanguage(game, c.lng);
    game.run("show PnAnimal");
    game.mark();
    game.run("click ButQuizWhere");
    EXPECT_TRUE(game.saw("analytics event Start_Proverka"));
    EXPECT_TRUE(game.saw("ad banner show"));
    EXPECT_EQ(game.state()["reccountik"], 3);
    EXPECT_TRUE(game.dump("PnProverNew")["active"]);
    EXPECT_TRUE(game.dump("Pn_Vibor")["active"]);
    EXPECT_FALSE(game.dump("PnAnimal")["active"]);
    EXPECT_EQ(text(game, "Vopros"), c.header);

    // Choosing a mode hides the choice; the banner is not asked for again while the counter is 3.
    game.run("click ButModeName");
    EXPECT_FALSE(game.dump("Pn_Vibor")["active"]);
    EXPECT_EQ(game.state()["UZvuk"], 2);
    game.run("click PnProverNew_Close");
    game.mark();
    game.run("click ButQuizWhere");
    game.run("click ButModeSound");
    EXPECT_EQ(game.state()["UZvuk"], 1);
    EXPECT_FALSE(game.saw("ad banner show"));
    EXPECT_TRUE(game.saw("analytics event Start_Proverka"));
  }
}

TEST(WhereIsItFirstQuestion, ShowsTheFirstFourPendingAnimalsInVariantTwo) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.mark();
  startQuiz(game, Mode::Name);
  const json s = game.state();
  const double t0 = s["time"];
  const int asked = s["WinAnimal"], askedAt = s["WinAnimalID"];
  const std::vector<int> pending = ints(s["azbuka2"]), pageList = ints(s["azbuka22"]);

  EXPECT_EQ(text(game, "WinText"), "1/12 (0)");
  EXPECT_EQ(s["bc_ugadai"], 1);
  EXPECT_EQ(sorted(pageList), pageNumbers(1));
  // The page list was shuffled from ascending order: no number stays where it was.
  for (std::size_t i = 0; i < pageList.size(); ++i) EXPECT_NE(pageList[i], static_cast<int>(i));
  // The asked animal left the pending list; the others on the buttons are its first three, in
  // button order (they were elements 0 to 3 before the asked one was taken out).
  std::vector<int> expected = pending;
  expected.insert(expected.begin() + askedAt, asked);
  EXPECT_TRUE(noneInPlace(pageNumbers(1), expected));
  const auto pics = shownAll(game);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pics[i].animal, expected[static_cast<std::size_t>(i)]) << "button " << i;
    EXPECT_EQ(pics[i].variant, 2) << "button " << i;
  }
  EXPECT_EQ(pics[static_cast<std::size_t>(askedAt)].animal, asked);
  EXPECT_EQ(text(game, "VoprosText"), "en-a" + std::to_string(asked));
  EXPECT_EQ(text(game, "Vopros"), "Where?");
  // English has no opening prompt: the name voice starts with the choice of the mode.
  EXPECT_EQ(game.when("music_src play Music/a" + std::to_string(asked) + "_golos_en"), t0);
  EXPECT_FALSE(game.saw("music_src play Music/gde"));
}

// The Russian opening prompt and its wait, before the first and before every later question.
TEST(WhereIsItPrompt, RussianPromptsWaitBeforeTheQuestionClip) {
  struct Case {
    const char* lng;
    Mode mode;
    const char* prompt;  // "" for none
    double wait;
    const char* clipSuffix;   // of the question clip
    const char* voiceSuffix;  // of the name voice after a press
    const char* namePrefix;
  };
  const Case cases[] = {
      {"ru", Mode::Name, "gde", 0.6, "_golos", "_golos", "ru-a"},
      {"ru", Mode::Sound, "why_sound_ru", 1.6, "1", "_golos", "ru-a"},
      {"en", Mode::Sound, "", 0, "1", "_golos_en", "en-a"},
      {"de", Mode::Name, "", 0, "_golos_de", "_golos_de", "de-a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lng) + " " + c.clipSuffix);
    support::Pack pack;
    support::Game game(pack);
    chooseLanguage(game, c.lng);
    game.mark();
    startQuiz(game, c.mode);
    const double t0 = game.state()["time"];
    if (*c.prompt) {
      EXPECT_EQ(game.when(std::string("music_src play Music/") + c.prompt), t0);
      // Nothing is asked during the prompt.
      EXPECT_EQ(game.dump("ImProv0")["image"], nullptr);
    }
    game.run("wait 1.7");
    const int asked = game.state()["WinAnimal"];
    const std::string clip = "music_src play Music/a" + std::to_string(asked) + c.clipSuffix;
    EXPECT_NEAR(game.when(clip), t0 + c.wait, 1e-9);
    EXPECT_EQ(text(game, "VoprosText"), c.namePrefix + std::to_string(asked));

    // A right press: name voice at once, "line_open (1)" 1.2 s later, then the prompt again and
    // the next question 2.2 s plus the prompt's wait after the press.
    game.mark();
    const double press = game.state()["time"];
    const int pressed = asked;
    game.run("click " + button(game.state()["WinAnimalID"].get<int>()));
    game.run("wait 4");
    EXPECT_EQ(game.when("music_src play Music/a" + std::to_string(pressed) + c.voiceSuffix), press);
    EXPECT_NEAR(game.when("music_src play Music/line_open (1)"), press + 1.2, 1e-9);
    if (*c.prompt) {
      EXPECT_NEAR(game.when(std::string("music_src play Music/") + c.prompt), press + 2.2, 1e-9);
    }
    const int next = game.state()["WinAnimal"];
    EXPECT_NEAR(game.when("music_src play Music/a" + std::to_string(next) + c.clipSuffix),
                press + 2.2 + c.wait, 1e-9);
  }
}

TEST(WhereIsItWrongPress, CountsEveryPressTintsThePictureAndSaysThePressedName) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  startQuiz(game, Mode::Name);
  const std::vector<int> pendingBefore = ints(game.state()["azbuka2"]);
  const int wrong = wrongButton(game);
  const int wrongAnimal = shown(game, wrong).animal;

  for (const char* score : {"1/12 (-1)", "1/12 (-2)"}) {
    game.mark();
    const double press = game.state()["time"];
    game.run("click " + button(wrong));
    EXPECT_EQ(text(game, "WinText"), score);
    EXPECT_EQ(game.when("music_src play Music/close"), press);
    game.run("wait 0.5");
    // The name of the animal that was pressed, not of the one asked for.
    EXPECT_NEAR(game.when("music_src play Music/a" + std::to_string(wrongAnimal) + "_golos_en"),
                press + 0.3, 1e-9);
    EXPECT_EQ(game.dump(button(wrong))["imageColor"],
              json::parse("[1.0, 0.607843, 0.607843, 1.0]"));
    for (int i = 0; i < 4; ++i)
      if (i != wrong) {
        EXPECT_EQ(game.dump(button(i))["imageColor"], json::parse("[1.0, 1.0, 1.0, 1.0]"));
      }
  }
  const json s = game.state();
  EXPECT_EQ(s["countlost"], -2);
  EXPECT_EQ(s["NajalID"], wrongAnimal);
  EXPECT_EQ(s["NajalBut"], wrong);
  EXPECT_EQ(ints(s["azbuka2"]), pendingBefore);

  // The tint stays until the next question is set up.
  answerRight(game, 2.0);
  EXPECT_EQ(game.dump(button(wrong))["imageColor"], json::parse("[1.0, 0.607843, 0.607843, 1.0]"));
  game.run("wait 0.3");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(game.dump(button(i))["imageColor"], json::parse("[1.0, 1.0, 1.0, 1.0]"));
  EXPECT_EQ(text(game, "WinText"), "2/12 (-2)");
}

TEST(WhereIsItRightPress, ShowsTheRewardAndTakesTheButtonsAwayUntilTheNextQuestion) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "ru");
  startQuiz(game, Mode::Name);
  game.run("wait 0.6");
  const int asked = game.state()["WinAnimal"];
  game.run("click " + button(game.state()["WinAnimalID"].get<int>()));
  // A fresh controller still holds variant 1, while the buttons showed variant 2.
  EXPECT_TRUE(game.dump("WinImage")["active"]);
  EXPECT_EQ(game.dump("WinImage")["image"], "Sprites/a" + std::to_string(asked) + "1");
  // No button answers during the right-answer routine.
  for (int i = 0; i < 4; ++i) EXPECT_NE(game.tryRun("click " + button(i)), "") << "button " << i;
  game.run("wait 2.1");
  EXPECT_TRUE(game.dump("WinImage")["active"]);
  // After 2.2 s the reward and the pictures are gone while the Russian prompt plays.
  game.run("wait 0.2");
  EXPECT_FALSE(game.dump("WinImage")["active"]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game.dump(button(i))["image"], nullptr) << "button " << i;
  game.run("wait 0.5");

  // Later questions: the reward uses the same variant as the buttons.
  for (int q = 0; q < 3; ++q) {
    const json s = game.state();
    const int vvvv = s["vvvv"], win = s["WinAnimal"];
    for (const Shown& p : shownAll(game)) EXPECT_EQ(p.variant, vvvv);
    game.run("click " + button(s["WinAnimalID"].get<int>()));
    EXPECT_EQ(game.dump("WinImage")["image"],
              "Sprites/a" + std::to_string(win) + std::to_string(vvvv));
    game.run("wait 2.9");
  }
}

// A whole game on page 1 in sound mode, every question answered right, with two
// wrong presses in the third. `question` sees each question as it is asked (its number, the
// state, the pictures on the buttons), before it is answered.
template <class Question>
void playWholeGame(support::Game& game, Question question) {
  chooseLanguage(game, "en");
  startQuiz(game, Mode::Sound);
  for (int q = 1; q <= 12; ++q) {
    SCOPED_TRACE(q);
    question(q, game.state(), shownAll(game));
    if (q == 3) {
      game.run("click " + button(wrongButton(game)));
      game.run("click " + button(wrongButton(game)));
      EXPECT_EQ(text(game, "WinText"), "3/12 (-2)");
      game.run("wait 0.5");
    }
    game.mark();
    answerRight(game, q == 12 ? 4.5 : 2.3);
  }
}

constexpr const char* kGameSeeds[] = {"1", "2", "3"};

TEST(WhereIsItGame, AsksEveryAnimalOfThePageOnceInAReshuffledOrder) {
  for (const char* seed : kGameSeeds) {
    SCOPED_TRACE(seed);
    support::Pack pack;
    support::Game game(pack, {"--seed", seed});
    std::set<int> asked;
    std::vector<int> pendingBefore;
    playWholeGame(game, [&](int q, const json& s, const std::array<Shown, 4>& pics) {
      const int win = s["WinAnimal"], winAt = s["WinAnimalID"];
      EXPECT_EQ(s["countgame"], q);
      const std::vector<int> pending = ints(s["azbuka2"]);
      EXPECT_EQ(pending.size(), static_cast<std::size_t>(12 - q));
      // A later question reshuffles the pending list and asks its first animal.
      if (q > 1 && pendingBefore.size() >= 2) {
        std::vector<int> reshuffled{win};
        reshuffled.insert(reshuffled.end(), pending.begin(), pending.end());
        EXPECT_TRUE(noneInPlace(pendingBefore, reshuffled));
      }
      pendingBefore = pending;
      EXPECT_TRUE(asked.insert(win).second) << "asked twice: " << win;
      std::set<int> distinct;
      for (const Shown& p : pics) distinct.insert(p.animal);
      EXPECT_EQ(distinct.size(), 4u);
      EXPECT_EQ(pics[static_cast<std::size_t>(winAt)].animal, win);
    });
    EXPECT_EQ(asked, std::set<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  }
}

// Every question after the first shows the first four of the reshuffled page list, the asked
// animal put in where it is not among them.
TEST(WhereIsItGame, LaterQuestionsShowTheTopOfThePageListWithTheAskedAnimal) {
  int replaced = 0, kept = 0;
  for (const char* seed : kGameSeeds) {
    SCOPED_TRACE(seed);
    support::Pack pack;
    support::Game game(pack, {"--seed", seed});
    playWholeGame(game, [&](int q, const json& s, const std::array<Shown, 4>& pics) {
      if (q == 1) return;
      const int win = s["WinAnimal"], winAt = s["WinAnimalID"];
      const std::vector<int> page = ints(s["azbuka22"]), choice = ints(s["mas_proverka2"]);
      ASSERT_EQ(choice.size(), 4u);
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pics[static_cast<std::size_t>(i)].animal, choice[static_cast<std::size_t>(i)]);
      const std::vector<int> top(page.begin(), page.begin() + 4);
      if (std::find(top.begin(), top.end(), win) != top.end()) {
        ++kept;
        EXPECT_EQ(choice, top);
      } else {
        // The first candidate is dropped and the asked animal stands on button 0, 1 or 2.
        ++replaced;
        EXPECT_LT(winAt, 3);
        std::vector<int> rest = choice;
        rest.erase(rest.begin() + winAt);
        EXPECT_EQ(rest, std::vector<int>(page.begin() + 1, page.begin() + 4));
      }
    });
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(replaced, 0);
}

TEST(WhereIsItGame, TheLastRightAnswerEndsWithTheVictoryAndTheScore) {
  for (const char* seed : kGameSeeds) {
    SCOPED_TRACE(seed);
    support::Pack pack;
    support::Game game(pack, {"--seed", seed});
    playWholeGame(game, [](int, const json&, const std::array<Shown, 4>&) {});
    EXPECT_TRUE(game.saw("music_src play Music/pobeda"));
    EXPECT_TRUE(game.dump("WinImage")["active"]);
    EXPECT_EQ(game.dump("WinImage")["image"], "Sprites/pobedaa");
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(game.dump(button(i))["image"], nullptr);
      EXPECT_NE(game.tryRun("click " + button(i)), "");
    }
    EXPECT_EQ(text(game, "WinText"), "12/12 (-2)");
  }
}

TEST(WhereIsItGame, TheNextGameRefillsThePage) {
  for (const char* seed : kGameSeeds) {
    SCOPED_TRACE(seed);
    support::Pack pack;
    support::Game game(pack, {"--seed", seed});
    playWholeGame(game, [](int, const json&, const std::array<Shown, 4>&) {});
    startQuiz(game, Mode::Sound);
    EXPECT_EQ(text(game, "WinText"), "1/12 (0)");
    EXPECT_EQ(ints(game.state()["azbuka2"]).size(), 11u);
    EXPECT_FALSE(game.dump("WinImage")["active"]);
  }
}

}  // namespace
