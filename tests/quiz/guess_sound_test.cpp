// The guess-the-sound quiz played through the real game: posing a question, the pending list it
// keeps across presses and games, and the list it shares with the where-is-it quiz.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/lists.h"

namespace {

using nlohmann::json;

using support::ints;
using support::pageNumbers;
using support::sorted;

void chooseLanguage(support::Game& game, const std::string& code) {
  game.run("click Lng_" + code);
  if (code == "ru") game.run("click ButPlay");
  game.run("wait 1");
}

// Touches animal `a` on the catalogue page; the selected animal is touched twice, since its
// first touch opens the card instead.
void touch(support::Game& game, int a) {
  const std::string sel = "Level" + std::to_string(a);
  if (game.state()["questions"][static_cast<std::size_t>(a)]["Down"].get<bool>())
    game.run("click " + sel);
  game.run("click " + sel);
}

// The first playback after start-up is never judged: play one animal to the end first.
void warmUp(support::Game& game) {
  touch(game, 0);
  game.run("wait 3");
}

TEST(GuessSoundQuestion, PlaysThePromptThenTheFirstPendingAnimal) {
  struct Case {
    const char* lng;
    const char* button;
    const char* prompt;  // "" for none
    double wait;
    const char* clipSuffix;
    double speech = 0;  // the length of every other language's prompts in the pack (0: none)
  };
  // Every language asks in its own words, as long as its prompt lasts and at least 0.6 s
  // ("Where?") or 1.6 s ("Who says this?"); a pack without a language's prompt asks at once.
  const Case cases[] = {
      {"ru", "ButQuizSound", "why_sound_ru", 1.6, "1"},
      {"ru", "ButQuizName", "gde", 0.6, "_golos"},
      {"fr", "ButQuizName", "", 0, "_golos_fr"},
      {"en", "ButQuizSound", "", 0, "1"},
      {"fr", "ButQuizName", "gde_fr", 0.6, "_golos_fr", 0.5},
      {"hi", "ButQuizName", "gde_hi", 0.9, "_golos_hi", 0.9},
      {"en", "ButQuizSound", "why_sound_en", 1.6, "1", 0.5},
      {"in", "ButQuizSound", "why_sound_in", 1.75, "1", 1.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lng) + " " + c.button + " " + std::to_string(c.speech));
    support::Pack pack;
    if (c.speech > 0) pack.addSpeech(c.speech);
    support::Game game(pack);
    chooseLanguage(game, c.lng);
    game.mark();
    const double t0 = game.state()["time"];
    game.run(std::string("click ") + c.button);
    if (*c.prompt) {
      EXPECT_EQ(game.when(std::string("music_src play Music/") + c.prompt), t0);
      EXPECT_EQ(game.state()["chey_i"], 100);  // asked only after the prompt
    }
    game.run("wait 2");
    const json s = game.state();
    const std::vector<int> pending = ints(s["azbuka2"]);
    ASSERT_EQ(sorted(pending), pageNumbers(1));
    // Shuffled from ascending order: no number kept its place.
    for (std::size_t i = 0; i < pending.size(); ++i) EXPECT_NE(pending[i], static_cast<int>(i));
    EXPECT_EQ(s["bc_ugadai"], 1);
    EXPECT_TRUE(ints(s["azbuka22"]).empty());
    EXPECT_EQ(s["chey_i"], pending[0]);
    EXPECT_NEAR(game.when("music_src play Music/a" + std::to_string(pending[0]) + c.clipSuffix),
                t0 + c.wait, 1e-9);
  }
}

TEST(GuessSoundGame, AsksUntilEveryAnimalIsAnsweredRightThenRefills) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  warmUp(game);

  game.run("click ButQuizSound");
  const std::vector<int> order = ints(game.state()["azbuka2"]);
  // Pressing again without an answer asks the same animal; the list keeps its order.
  game.mark();
  game.run("click ButQuizSound");
  EXPECT_EQ(ints(game.state()["azbuka2"]), order);
  EXPECT_EQ(game.state()["chey_i"], order[0]);
  EXPECT_TRUE(game.saw("music_src play Music/a" + std::to_string(order[0]) + "1"));

  // A wrong answer leaves the list as it was and ends the question.
  touch(game, order[1]);
  game.run("wait 3");
  EXPECT_EQ(ints(game.state()["azbuka2"]), order);
  EXPECT_EQ(game.state()["chey_i"], 100);

  for (std::size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(k);
    game.run("click ButQuizSound");
    EXPECT_EQ(game.state()["chey_i"], order[k]);
    game.mark();
    touch(game, order[k]);
    game.run("wait 3");
    EXPECT_EQ(ints(game.state()["azbuka2"]),
              std::vector<int>(order.begin() + static_cast<std::ptrdiff_t>(k) + 1, order.end()));
    const bool last = k + 1 == order.size();
    EXPECT_EQ(game.saw("music_src play Music/aplodis"), last);
    EXPECT_EQ(game.saw("music_src play Music/victory"), !last);
  }
  game.run("wait 3");
  game.run("click ButQuizSound");
  EXPECT_EQ(sorted(ints(game.state()["azbuka2"])), pageNumbers(1));
}

TEST(GuessSoundGame, PagingEndsTheQuestionAndTheNextPressRefillsFromTheNewPage) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.run("click ButQuizName");
  ASSERT_LT(game.state()["chey_i"].get<int>(), 100);
  game.run("click ArrowRight");
  EXPECT_EQ(game.state()["chey_i"], 100);
  game.run("wait 1");
  game.run("click ButQuizName");
  const json s = game.state();
  EXPECT_EQ(s["bc_ugadai"], 2);
  EXPECT_EQ(sorted(ints(s["azbuka2"])), pageNumbers(2));
  EXPECT_EQ(s["chey_i"], ints(s["azbuka2"])[0]);
}

TEST(GuessSoundQuestion, StopsEveryRoutineOfTheController) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.run("click ButTimer");
  game.run("type InputText 5");
  game.run("click ButTimerOn");
  game.run("click ButQuizWhere");
  game.run("click ButModeName");
  game.run("click ImProv" + std::to_string(game.state()["WinAnimalID"].get<int>()));
  const json before = game.state()["routines"];
  ASSERT_NE(std::find(before.begin(), before.end(), "Prava"), before.end());
  ASSERT_NE(std::find(before.begin(), before.end(), "Night"), before.end());

  game.mark();
  game.run("click ButQuizSound");
  EXPECT_EQ(game.state()["routines"], json::array({"Night"})) << "the sleep timer runs on";
  game.run("wait 3");
  EXPECT_FALSE(game.saw("music_src play Music/line_open (1)"));
}

// The where-is-it quiz takes its asked animals out of the shared list; the next question here
// goes on with what it left, in the order it left it.
TEST(GuessSoundShared, GoesOnWithTheAnimalsTheWhereIsItQuizLeft) {
  support::Pack pack;
  support::Game game(pack);
  chooseLanguage(game, "en");
  game.run("click ButQuizWhere");
  game.run("click ButModeName");
  for (int q = 0; q < 4; ++q) {
    game.run("click ImProv" + std::to_string(game.state()["WinAnimalID"].get<int>()));
    game.run("wait 2.3");
  }
  const std::vector<int> left = ints(game.state()["azbuka2"]);
  ASSERT_EQ(left.size(), 7u);
  game.run("click PnProverNew_Close");

  game.run("click ButQuizSound");
  EXPECT_EQ(ints(game.state()["azbuka2"]), left);
  EXPECT_EQ(game.state()["chey_i"], left[0]);
}

}  // namespace
