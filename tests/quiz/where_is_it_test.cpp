// The where-is-it quiz played through the real game: the mode choice, the four answer pictures,
// the judging of presses, the score line, the victory and the pending list it shares.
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

namespace {

using nlohmann::json;

using support::ints;
using support::pageNumbers;
using support::sorted;

// Whether `after` holds the numbers of `before` with none left in its place (a shuffled list of
// two or more).
bool noneInPlace(const std::vector<int>& before, const std::vector<int>& after) {
  if (sorted(before) != sorted(after)) return false;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] == after[i]) return false;
  return true;
}

std::string button(int i) {
  return "ImProv" + std::to_string(i);
}

// The animal number on an answer button, read from its picture "Sprites/aN" + variant, and the
// variant; {-1, 0} for an empty button.
struct Shown {
  int animal = -1;
  int variant = 0;
};
Shown shown(support::Game& game, int i) {
  const json d = game.dump(button(i));
  if (d["image"].is_null()) return {};
  const std::string pic = d["image"];  // "Sprites/a7" + "2"
  const std::string digits = pic.substr(std::string("Sprites/a").size());
  return {std::stoi(digits.substr(0, digits.size() - 1)), digits.back() - '0'};
}
std::array<Shown, 4> shownAll(support::Game& game) {
  return {shown(game, 0), shown(game, 1), shown(game, 2), shown(game, 3)};
}

std::string text(support::Game& game, const std::string& sel) {
  return game.dump(sel)["text"];
}

// Chooses a language on the panel and waits for the catalogue page.
void chooseLanguage(support::Game& game, const std::string& code) {
  game.run("click Lng_" + code);
  if (code == "ru") game.run("click ButPlay");
  game.run("wait 1");
}

// Opens the quiz and chooses name mode (StartProv1) or sound mode (StartProv2).
enum class Mode { Name, Sound };
void startQuiz(support::Game& game, Mode mode) {
  game.run("click ButQuizWhere");
  game.run(mode == Mode::Name ? "click ButModeName" : "click ButModeSound");
}

// Presses the picture of the animal asked for and waits until the next question (or the
// victory) is set up; English needs no prompt wait.
void answerRight(support::Game& game, double wait = 2.3) {
  game.run("click " + button(game.state()["WinAnimalID"].get<int>()));
  game.run("wait " + std::to_string(wait));
}

int wrongButton(support::Game& game) {
  return (game.state()["WinAnimalID"].get<int>() + 1) % 4;
}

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

TEST(WhereIsItResume, AGameLeftHalfWayGoesOnWithTheAnimalsLeft) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  startQuiz(game, Mode::Name);
  for (int q = 0; q < 4; ++q) answerRight(game);
  const json s = game.state();
  ASSERT_EQ(s["countgame"], 5);
  // The fifth question's animal is taken; seven are left.
  const std::vector<int> left = ints(s["azbuka2"]);
  ASSERT_EQ(left.size(), 7u);
  game.run("click PnProverNew_Close");

  startQuiz(game, Mode::Name);
  EXPECT_EQ(text(game, "WinText"), "1/12 (0)");
  // No refill, but a reshuffle of the seven before the first question takes one of them.
  std::vector<int> reshuffled = ints(game.state()["azbuka2"]);
  reshuffled.insert(reshuffled.begin() + game.state()["WinAnimalID"].get<int>(),
                    game.state()["WinAnimal"].get<int>());
  EXPECT_TRUE(noneInPlace(left, reshuffled));
  std::set<int> asked;
  for (int q = 1; q <= 7; ++q) {
    asked.insert(game.state()["WinAnimal"].get<int>());
    game.mark();
    answerRight(game, q == 7 ? 4.5 : 2.3);
  }
  EXPECT_EQ(asked, std::set<int>(left.begin(), left.end()));
  EXPECT_TRUE(game.saw("music_src play Music/pobeda"));
  EXPECT_EQ(text(game, "WinText"), "7/12 (0)");
}

// With fewer than four animals pending, the first question shows them all and fills the other
// buttons with distinct animals of the page; the asked one can stand on any button.
TEST(WhereIsItResume, FewerThanFourPendingFillTheButtonsFromThePage) {
  std::set<int> positions;
  for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    SCOPED_TRACE(seed);
    support::Pack pack;
    support::Game game(pack, {"--seed", seed});
    chooseLanguage(game, "en");
    startQuiz(game, Mode::Name);
    for (int q = 0; q < 9; ++q) answerRight(game);
    const std::vector<int> left = ints(game.state()["azbuka2"]);
    ASSERT_EQ(left.size(), 2u);
    game.run("click PnProverNew_Close");

    startQuiz(game, Mode::Name);
    const json s = game.state();
    const int win = s["WinAnimal"], winAt = s["WinAnimalID"];
    EXPECT_TRUE(std::find(left.begin(), left.end(), win) != left.end());
    const auto pics = shownAll(game);
    std::set<int> distinct;
    for (const Shown& p : pics) {
      EXPECT_GE(p.animal, 0);
      EXPECT_LT(p.animal, 12);
      distinct.insert(p.animal);
    }
    EXPECT_EQ(distinct.size(), 4u);
    for (int a : left) EXPECT_TRUE(distinct.count(a)) << a;
    EXPECT_EQ(pics[static_cast<std::size_t>(winAt)].animal, win);
    positions.insert(winAt);
    // Both pending animals are asked, then the game is won.
    answerRight(game);
    EXPECT_EQ(game.state()["WinAnimal"], left[0] == win ? left[1] : left[0]);
    game.mark();
    answerRight(game, 4.5);
    EXPECT_TRUE(game.saw("music_src play Music/pobeda"));
  }
  EXPECT_GE(positions.size(), 3u);
}

// With fewer than four pending, the other buttons come from the page the pending list was built
// for, also when the catalogue is paged during the Russian prompt.
TEST(WhereIsItResume, FillersComeFromThePageOfThePendingList) {
  support::Pack pack;
  support::Game game(pack);
  auto* gm = &game.controller();
  chooseLanguage(game, "ru");
  gm->quizzes.pendingPage = 1;
  gm->quizzes.pending = {3, 7};
  startQuiz(game, Mode::Sound);  // "why_sound_ru" and 1.6 s before the question
  game.run("click PnProverNew_Close");
  game.run("click ArrowRight");
  ASSERT_EQ(game.state()["bc"], 2);
  game.run("wait 1.7");
  std::set<int> onButtons;
  for (const Shown& p : shownAll(game)) {
    EXPECT_GE(p.animal, 0);
    EXPECT_LT(p.animal, 12);
    onButtons.insert(p.animal);
  }
  EXPECT_EQ(onButtons.size(), 4u);
  EXPECT_TRUE(onButtons.count(3) && onButtons.count(7));
}

TEST(WhereIsItRefill, ANewPageRefillsWhateverWasPending) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  startQuiz(game, Mode::Name);
  answerRight(game);
  game.run("click PnProverNew_Close");
  game.run("click ArrowRight");
  game.run("wait 1");
  startQuiz(game, Mode::Name);
  const json s = game.state();
  EXPECT_EQ(s["bc_ugadai"], 2);
  EXPECT_EQ(sorted(ints(s["azbuka22"])), pageNumbers(2));
  EXPECT_EQ(ints(s["azbuka2"]).size(), 11u);
  for (const Shown& p : shownAll(game)) {
    EXPECT_GE(p.animal, 12);
    EXPECT_LT(p.animal, 24);
  }
  EXPECT_EQ(text(game, "WinText"), "1/12 (0)");
}

// The guess-the-sound quiz fills only the pending list; the where-is-it game on the same page goes
// on with it and fills the page list of the current page when a later question needs it.
TEST(WhereIsItShared, GoesOnWithThePendingListOfTheGuessTheSoundQuiz) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.run("click ButQuizSound");
  const std::vector<int> fromSound = ints(game.state()["azbuka2"]);
  ASSERT_EQ(fromSound.size(), 12u);
  ASSERT_TRUE(ints(game.state()["azbuka22"]).empty());

  startQuiz(game, Mode::Name);
  json s = game.state();
  EXPECT_EQ(ints(s["azbuka2"]).size(), 11u);  // no refill: the twelve minus the one asked
  EXPECT_TRUE(ints(s["azbuka22"]).empty());
  answerRight(game);
  s = game.state();
  EXPECT_EQ(s["countgame"], 2);
  EXPECT_EQ(sorted(ints(s["azbuka22"])), pageNumbers(1));
  std::set<int> distinct;
  for (const Shown& p : shownAll(game)) distinct.insert(p.animal);
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_TRUE(distinct.count(s["WinAnimal"].get<int>()));
}

// Leaving card mode keeps the pending list: when that happens during the Russian prompt before
// the next question, the quiz goes on with that question.
TEST(WhereIsItShared, LeavingCardModeDuringThePromptKeepsThePendingList) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "ru");
  startQuiz(game, Mode::Name);
  game.run("wait 0.6");
  answerRight(game, 2.3);  // the prompt "gde" of the next question is playing
  ASSERT_EQ(ints(game.state()["azbuka2"]).size(), 11u);
  game.run("call NoSpaun");
  game.run("wait 2");
  const json s = game.state();
  EXPECT_EQ(s["countgame"], 2);
  EXPECT_EQ(ints(s["azbuka2"]).size(), 10u) << "the next animal was asked";
  for (int i = 0; i < 4; ++i) EXPECT_NE(game.dump(button(i))["image"], nullptr);
}

// A catalogue shorter than the page: numbers without a record are never asked or shown.
TEST(WhereIsItShortCatalogue, AsksOnlyTheAnimalsThatHaveARecord) {
  support::Pack pack(38);  // page 4 holds only 36 and 37
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.run("click ArrowLeft");
  game.run("wait 1");
  game.mark();
  startQuiz(game, Mode::Name);
  json s = game.state();
  EXPECT_EQ(sorted(ints(s["azbuka22"])), std::vector<int>({36, 37}));
  std::set<int> onButtons;
  for (int i = 0; i < 4; ++i) {
    const Shown p = shown(game, i);
    if (p.animal >= 0) onButtons.insert(p.animal);
  }
  EXPECT_EQ(onButtons, std::set<int>({36, 37}));
  answerRight(game);
  answerRight(game, 4.5);
  EXPECT_TRUE(game.saw("music_src play Music/pobeda"));
  for (const std::string& e : game.effects())
    EXPECT_EQ(e.find("resource missing"), std::string::npos) << e;
}

// Sattolo's shuffle: every result is one cycle through all places, so nothing keeps its place,
// and every such cycle turns up.
TEST(QuizShuffle, GivesAUniformRandomCycle) {
  support::Pack pack(1);
  support::Game game(pack);
  auto* gm = &game.controller();
  ASSERT_NE(gm, nullptr);

  for (std::vector<int> small : {std::vector<int>{}, std::vector<int>{7}}) {
    const auto before = small;
    game::quiz::shuffle(*gm, small);
    EXPECT_EQ(small, before);
  }
  std::set<std::vector<int>> seen;
  for (int run = 0; run < 600; ++run) {
    std::vector<int> two{0, 1};
    game::quiz::shuffle(*gm, two);
    EXPECT_EQ(two, std::vector<int>({1, 0}));

    std::vector<int> v{0, 1, 2, 3};
    game::quiz::shuffle(*gm, v);
    // Follow the cycle from 0: it must visit all four places before coming back.
    int at = 0, steps = 0;
    do {
      at = v[static_cast<std::size_t>(at)];
      ++steps;
    } while (at != 0 && steps < 10);
    EXPECT_EQ(steps, 4) << v[0] << v[1] << v[2] << v[3];
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);  // (4-1)! cycles
}

}  // namespace
