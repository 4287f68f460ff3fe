// The guess-the-picture quiz: the prompt per language, the question drawn from the current page,
// the picture bubble on the game panel, and bubbles added by further presses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/controller.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;

// The catalogue in language `lang`, page 1 built.
struct Quiz {
  explicit Quiz(const support::Pack& pack, const std::string& lang = "en") : game(pack) {
    gm = &game.controller();
    game.run("click Lng_" + lang);
    if (lang == "ru") game.run("click ButPlay");  // Russian starts from the second start screen
    game.run("wait 1");
  }
  // Presses the quiz button and lets the prompt wait run out; returns the question.
  int ask() {
    game.run("click ButQuizPicture");
    game.run("wait 0.5");
    return game.state()["chey_i"];
  }
  int bubbles() {
    int n = 0;
    game.engine().scene().forEachWithTag("Finish", [&](eng::GameObject&) { ++n; });
    return n;
  }
  support::Game game;
  game::Controller* gm = nullptr;
};

TEST(GuessPicture, PromptPerLanguageThenQuestionAndPictureBubble) {
  struct Case {
    const char* lang;
    bool packHasOtherLanguages;
    const char* prompt;  // "" for none
  };
  // Each language asks in its own words; a pack without the prompt of a language asks nothing
  // aloud (never in English).
  for (const Case c : {Case{"ru", false, "why_photo_ru"}, Case{"en", false, "why_photo_en"},
                       Case{"de", true, "why_photo_de"}, Case{"hi", true, "why_photo_hi"},
                       Case{"fi", false, ""}}) {
    SCOPED_TRACE(c.lang);
    support::Pack pack;
    if (c.packHasOtherLanguages) pack.addSpeech(1.0);
    Quiz q(pack, c.lang);
    q.game.mark();
    const double pressed = q.game.state()["time"];
    q.game.run("click ButQuizPicture");
    if (*c.prompt)
      EXPECT_EQ(q.game.when(std::string("music_src play Music/") + c.prompt), pressed);
    else
      EXPECT_FALSE(q.game.saw("music_src play Music/why_photo_en"));
    EXPECT_TRUE(q.game.dump("Pn_game")["active"]);

    q.game.run("wait 0.49");
    EXPECT_EQ(q.game.state()["chey_i"], 100) << "nothing is asked during the prompt";
    EXPECT_EQ(q.bubbles(), 0);

    q.game.run("wait 0.01");
    const int asked = q.game.state()["chey_i"];
    ASSERT_GE(asked, 0);
    ASSERT_LT(asked, 12);
    const std::string base = "Sprites/a" + std::to_string(asked);
    // Made under the game panel at the origin, 1.4 times the template, with the picture asked.
    json b = q.game.dump("tag:Finish#0");
    EXPECT_EQ(b["position"], json::array({0, 0, 0}));
    EXPECT_EQ(b["scale"], json::array({1.4, 1.4, 1}));
    EXPECT_EQ(b["image"], base + "1");
    EXPECT_EQ(q.gm->Pn_game->childCount(), 1u);

    // From its first frame the bubble runs by itself, showing the animal it asks about.
    q.game.run("frames 1");
    b = q.game.dump("tag:Finish#0");
    EXPECT_TRUE(b["image"] == base + "1" || b["image"] == base + "2") << b["image"];
    EXPECT_LT(b["scale"][0].get<double>(), 0.4);
  }
}

TEST(GuessPicture, DrawsFromTheCurrentPage) {
  support::Pack pack;
  Quiz q(pack);
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    if (page > 1) {
      q.game.run("click ArrowRight");
      q.game.run("wait 1");
    }
    ASSERT_EQ(q.game.state()["bc"], page);
    // On page 3 enough presses to see every animal of the page come up, and none beyond it.
    const int presses = page == 3 ? 80 : 10;
    std::set<int> drawn;
    for (int i = 0; i < presses; ++i) {
      const int asked = q.ask();
      EXPECT_GE(asked, 12 * (page - 1));
      EXPECT_LT(asked, 12 * page);
      drawn.insert(asked);
      q.game.run("wait 0.13");  // the draw is reseeded from the clock: vary it
    }
    EXPECT_GE(drawn.size(), page == 3 ? 12u : 3u);
  }
}

TEST(GuessPicture, PageOutsideTheCatalogueKeepsTheQuestion) {
  support::Pack pack;
  Quiz q(pack);
  for (const int page : {0, 5}) {
    q.gm->catalogue.shownPage = page;
    q.gm->quizzes.question = 42;
    EXPECT_EQ(q.ask(), 42);
  }
  EXPECT_EQ(q.bubbles(), 2) << "the bubble comes all the same";
}

TEST(GuessPicture, TwoPressesLeaveTwoBubblesAndATouchRemovesBoth) {
  support::Pack pack;
  Quiz q(pack);
  q.ask();
  q.game.run("wait 0.2");
  ASSERT_EQ(q.bubbles(), 1);
  const std::string firstName = q.game.dump("tag:Finish#0")["name"];
  const int second = q.ask();
  EXPECT_EQ(q.bubbles(), 2);
  EXPECT_EQ(q.game.dump("tag:Finish#0")["name"], firstName) << "the earlier bubble stays";

  // While the question is pending the bubbles float about and the question stays.
  const json before = q.game.dump("tag:Finish#1")["localPosition"];
  q.game.run("wait 3");
  EXPECT_EQ(q.game.state()["chey_i"], second);
  EXPECT_NE(q.game.dump("tag:Finish#1")["localPosition"], before);

  q.game.run("click Level" + std::to_string(second));
  q.game.run("frames 1");
  EXPECT_EQ(q.bubbles(), 0);
  EXPECT_EQ(q.gm->Pn_game->childCount(), 0u);
}

// Every routine of the game stops, but the sleep timer's own countdown goes on.
TEST(GuessPicture, StopsEveryRoutineFirst) {
  support::Pack pack;
  Quiz q(pack);
  q.game.run("click ButTimer");
  q.game.run("type InputText 3");
  q.game.run("click ButTimerOn");
  q.game.run("click Level2");
  ASSERT_EQ(q.game.state()["routines"], json::array({"PlaySndPesnia", "Night"}));
  q.game.run("click ButQuizPicture");
  EXPECT_EQ(q.game.state()["routines"], json::array({"Start_UgadaiKartinkuIE", "Night"}));
  q.game.run("wait 0.5");
  EXPECT_EQ(q.game.state()["routines"], json::array({"Night"}));
}

TEST(GuessPicture, MissingPromptStillAsks) {
  support::Pack pack;
  pack.remove("Music/why_photo_en.wav");
  Quiz q(pack);
  const int asked = q.ask();
  EXPECT_LT(asked, 12);
  EXPECT_EQ(q.bubbles(), 1);
}

}  // namespace
