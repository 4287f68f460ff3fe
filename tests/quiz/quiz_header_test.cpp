// The running catalogue quiz in the header: its question in the current language, a control that
// leaves it, and the header back to the prompt or the animal's name once the quiz is over; the
// header after paging.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"

namespace {

using nlohmann::json;

// The catalogue in language `lang` with page 1 built.
struct Catalogue {
  Catalogue(const support::Pack& pack, const std::string& lang)
      : game(pack, {"--system-language", lang, "--screen", "1280x720"}) {
    game.run("call ChangeLng " + lang);
    game.run("hide Pn_Start2");
    game.run("call StartGame");
    game.run("wait 2");
  }
  support::Game game;
};

std::string header(support::Game& game) {
  return game.dump("NamePesnia")["text"];
}

// The centre of `name` as `tap X Y` takes it.
std::string centre(support::Game& game, const std::string& name) {
  const json r = game.dump(name)["rect"];
  return std::to_string(static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2)) + " " +
         std::to_string(static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2));
}

TEST(QuizHeader, ARunningQuizShowsItsQuestionAndIsLeftWithOneControl) {
  struct Case {
    const char* lang;
    const char* button;
    std::string question;  // "%d": the animal asked for
    const char* prompt;    // the header once the quiz is left
  };
  const Case cases[] = {
      {"en", "ButQuizSound", "Who says this?", "Select animal"},
      {"en", "ButQuizName", "Where is the en-a%d?", "Select animal"},
      {"en", "ButQuizPicture", "Who is in the picture?", "Select animal"},
      {"ru", "ButQuizName", "Где ru-a%d?", "Выберите животное"},
      {"ru", "ButQuizSound", "Кто так говорит?", "Выберите животное"},
      {"de", "ButQuizSound", "Wer macht dieses Geräusch?", "Tier auswählen"},
      {"in", "ButQuizName", "Di mana in-a%d?", "pilih binatang"},
  };
  support::Pack pack;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.button);
    Catalogue cat(pack, c.lang);
    support::Game& game = cat.game;
    EXPECT_FALSE(game.dump("QuizLeave")["active"]);
    game.run(std::string("click ") + c.button);
    EXPECT_TRUE(game.dump("QuizLeave")["active"]) << "shown from the press on";
    game.run("wait 2");
    const json s = game.state();
    const int asked = s["chey_i"];
    ASSERT_LT(asked, 12);
    std::string question = c.question;
    if (const auto at = question.find("%d"); at != std::string::npos)
      question.replace(at, 2, std::to_string(asked));
    EXPECT_EQ(header(game), question);
    // Left with a touch on its control: the question is dropped, the pending list stays.
    game.run("tap " + centre(game, "QuizLeave"));
    game.run("frames 1");
    EXPECT_EQ(game.state()["chey_i"], 100);
    EXPECT_EQ(game.state()["azbuka2"], s["azbuka2"]);
    EXPECT_FALSE(game.dump("QuizLeave")["active"]);
    EXPECT_EQ(header(game), c.prompt);
    EXPECT_EQ(game.dump("tag:Finish#0"), json(nullptr)) << "its bubble has gone";
  }
}

// An answer ends the question: the header then names the animal touched, and the leave control
// goes; the next press asks again.
TEST(QuizHeader, AnAnswerEndsTheQuestionInTheHeader) {
  support::Pack pack;
  Catalogue cat(pack, "en");
  support::Game& game = cat.game;
  game.run("click ButQuizName");
  game.run("wait 1");
  const int asked = game.state()["chey_i"];
  const int touched = (asked + 1) % 12;
  game.run("click Level" + std::to_string(touched));
  EXPECT_EQ(header(game), "en-a" + std::to_string(touched));
  game.run("wait 8");
  EXPECT_EQ(game.state()["chey_i"], 100);
  EXPECT_FALSE(game.dump("QuizLeave")["active"]);
  EXPECT_EQ(header(game), "en-a" + std::to_string(touched));
  game.run("click ButQuizName");
  game.run("wait 1");
  EXPECT_EQ(header(game), "Where is the en-a" + std::to_string(asked) + "?") << "asked again";
}

// The header names the selected animal only while its page is shown.
TEST(QuizHeader, PagingAsksForAnAnimalAgain) {
  support::Pack pack;
  Catalogue cat(pack, "en");
  support::Game& game = cat.game;
  game.run("click Level3");
  EXPECT_EQ(header(game), "en-a3");
  for (const auto& [step, expected] :
       {std::pair{"click ArrowRight", "Select animal"},
        std::pair{"click ArrowRight", "Select animal"},
        std::pair{"click ArrowLeft", "Select animal"}, std::pair{"click ArrowLeft", "en-a3"}}) {
    game.run("wait 1");
    game.run(step);
    EXPECT_EQ(header(game), expected) << "page " << game.state()["bc"];
  }
}

}  // namespace
