// The where-is-it quiz's pending list played through the real game: a game left half-way goes on
// with the animals left, fewer than four are filled from their page, a new page refills it, the
// guess-the-sound quiz shares it, a short catalogue, and the shuffle it draws with.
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
