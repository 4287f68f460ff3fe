// Choosing the language on the panel and with the language button: the code, the dialog texts,
// the prompt, the flag, the sounds and the catalogue that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"
#include "support/game_texts.h"

namespace {

using nlohmann::json;

// The texts of the data file that each choice writes.
const game::GameTexts& russian() {
  return support::gameTextsOf("ru");
}
const game::GameTexts& english() {
  return support::gameTextsOf("en");
}
std::string prompt(const std::string& code) {
  return support::gameTextsOf(code).selectAnimal;
}

std::string text(support::Game& game, const std::string& sel) {
  return game.dump(sel)["text"];
}

void setText(support::Game& game, const std::string& name, const std::string& t) {
  game.engine().scene().findAny(name)->get<eng::Text>()->text = t;
}

// The clips that the music source started since the mark, in order.
std::vector<std::string> musicPlays(const support::Game& game) {
  std::vector<std::string> out;
  const std::string prefix = "music_src play Music/";
  for (const std::string& e : game.effects())
    if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
  return out;
}

std::string flagShown(support::Game& game) {
  return game.dump("ButLng")["image"];
}
std::string sprite(support::Game& game, int n) {
  return game.state()["buttonSprites"][static_cast<std::size_t>(n)];
}

TEST(LanguagePanel, EachChoiceRunsItsOwnSteps) {
  struct Case {
    const char* code;
    int position, flag;
    bool russianTexts, showsStart2, buildsCatalogue;
    std::vector<std::string> firstSounds;  // what the music source starts with the choice
  };
  const Case cases[] = {
      {"ru", 0, 8, true, true, false, {"Victory"}},
      {"en", 1, 9, false, false, true, {"Victory", "PLAY"}},
      {"es", 2, 10, false, true, true, {"PLAY", "Victory"}},
      {"de", 3, 12, false, true, true, {"PLAY", "Victory"}},
      {"fr", 4, 11, false, true, true, {"PLAY", "Victory"}},
      {"hi", 5, 13, false, true, true, {"PLAY", "Victory"}},
      {"fi", 6, 15, false, true, true, {"PLAY", "Victory"}},
      {"in", 7, 14, false, true, true, {"PLAY", "Victory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    support::Pack pack;
    support::Game game(pack, {"--system-language", "ru"});
    // Texts that no choice writes, so that every text the choice leaves alone shows up.
    for (const char* t :
         {"TextExit1", "TextExit2", "TextExit3", "TextRate", "TextRate2b", "NamePesnia"})
      setText(game, t, "old");
    game.mark();
    game.run(std::string("click Lng_") + c.code);
    const std::vector<std::string> sounds = musicPlays(game);
    ASSERT_GE(sounds.size(), c.firstSounds.size());
    EXPECT_EQ(std::vector<std::string>(sounds.begin(), sounds.begin() + static_cast<std::ptrdiff_t>(
                                                                            c.firstSounds.size())),
              c.firstSounds);

    const json s = game.state();
    EXPECT_EQ(s["lng"], c.code);
    EXPECT_EQ(s["lngchetchik"], c.position);
    EXPECT_EQ(flagShown(game), sprite(game, c.flag));
    EXPECT_EQ(text(game, "NamePesnia"), prompt(c.code));
    // Russian and English have their own texts; every other language its own translation.
    const std::string code = c.code;
    if (code == "ru" || code == "en") {
      const game::GameTexts& t = c.russianTexts ? russian() : english();
      EXPECT_EQ(text(game, "TextExit1"), t.exit);
      EXPECT_EQ(text(game, "TextExit2"), t.exit);
      EXPECT_EQ(text(game, "TextExit3"), t.rateNote);
      EXPECT_EQ(text(game, "TextRate"), t.rate);
      EXPECT_EQ(text(game, "TextRate2b"), t.rateAsk);
    } else {
      EXPECT_EQ(text(game, "TextExit2"), text(game, "TextExit1"));
      for (const auto& [t, inEnglish, inRussian] :
           {std::tuple{"TextExit1", english().exit, russian().exit},
            {"TextExit3", english().rateNote, russian().rateNote},
            {"TextRate", english().rate, russian().rate},
            {"TextRate2b", english().rateAsk, russian().rateAsk}}) {
        EXPECT_NE(text(game, t), inEnglish) << t;
        EXPECT_NE(text(game, t), inRussian) << t;
        EXPECT_NE(text(game, t), "old") << t;
      }
    }
    EXPECT_FALSE(game.dump("PnLng")["active"]);
    EXPECT_EQ(game.dump("Pn_Start2")["active"], c.showsStart2);
    EXPECT_EQ(game.dump("Pn_Start")["active"], c.buildsCatalogue);
    game.run("wait 1");
    EXPECT_EQ(game.dump("Level11").is_null(), !c.buildsCatalogue);
    EXPECT_EQ(game.state()["page"], c.buildsCatalogue ? 1 : 0);
  }
}

TEST(LanguagePanel, TheFirstCodeFoundInTheArgumentWins) {
  struct Case {
    const char* arg;
    const char* code;
    int position;
  };
  const Case cases[] = {
      {"xx", "en", 1},    {"RU", "en", 1},   {"hi_in", "hi", 5},   {"fi_hi", "hi", 5},
      {"in_hi", "hi", 5}, {"fin", "fi", 6},  {"dein", "de", 3},    {"de_fr", "de", 3},
      {"fr_es", "es", 2}, {"enru", "ru", 0}, {"lang_in", "in", 7}, {"french", "fr", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    support::Pack pack(12);
    support::Game game(pack);
    game.run(std::string("call ChangeLng ") + c.arg);
    EXPECT_EQ(game.state()["lng"], c.code);
    EXPECT_EQ(game.state()["lngchetchik"], c.position);
  }
}

// The first press after start-up gives English even when the device is English already; eight
// presses walk the whole cycle, each rebuilding the current page.
TEST(LanguageButton, StepsThroughTheCycleAndRebuildsThePage) {
  struct Step {
    const char* code;
    int flag;
    bool ownNote;  // the button writes a note of its own, not the panel's
  };
  // Russian and English have their own note; the other languages' are translations.
  const Step steps[] = {
      {"en", 9, true},   {"es", 10, false}, {"fr", 11, false}, {"de", 12, false},
      {"hi", 13, false}, {"in", 14, false}, {"fi", 15, false}, {"ru", 8, true},
  };
  support::Pack pack;
  support::Game game(pack, {"--system-language", "en"});
  game.run("call RightPesni");  // page 2
  game.run("call Start_UgadaiZvuk 1");
  ASSERT_LT(game.state()["chey_i"].get<int>(), 100);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.code);
    const bool ru = std::string(st.code) == "ru";
    game.mark();
    game.run("call NewChangeLng");
    json s = game.state();
    EXPECT_EQ(s["chey_i"], 100);
    EXPECT_EQ(s["routines"], json::parse("[\"BuildCat\"]"));
    EXPECT_EQ(s["lng"], st.code);
    EXPECT_EQ(flagShown(game), sprite(game, st.flag));
    EXPECT_EQ(text(game, "NamePesnia"), prompt(st.code));
    if (st.ownNote) {
      const game::GameTexts& t = ru ? russian() : english();
      EXPECT_EQ(text(game, "TextExit1"), t.exit);
      EXPECT_EQ(text(game, "TextExit2"), t.exit);
      EXPECT_NE(t.rateNoteByButton, t.rateNote);
      EXPECT_EQ(text(game, "TextExit3"), t.rateNoteByButton);
      EXPECT_EQ(text(game, "TextRate"), ru ? t.rateByButton : t.rate);
      EXPECT_EQ(text(game, "TextRate2b"), t.rateAsk);
    } else {
      // The same translations as the panel writes.
      support::Game panel(pack);
      panel.run(std::string("click Lng_") + st.code);
      for (const char* t : {"TextExit1", "TextExit2", "TextExit3", "TextRate", "TextRate2b"})
        EXPECT_EQ(text(game, t), text(panel, t)) << t;
    }
    const std::vector<std::string> sounds = musicPlays(game);
    const std::vector<std::string> expected =
        ru ? std::vector<std::string>{"PLAY"} : std::vector<std::string>{st.code, "PLAY"};
    EXPECT_EQ(sounds, expected);
    game.run("wait 1");
    s = game.state();
    EXPECT_EQ(s["page"], 2);
    EXPECT_FALSE(s["buildcat"]);
    EXPECT_FALSE(game.dump("Level23").is_null());
  }
  EXPECT_EQ(game.state()["lngchetchik"], 0);
}

// The panel sets the position by its own order, which is not the cycle's: one press after it
// can give the same language again.
TEST(LanguageButton, StepsOnFromThePositionThePanelSet) {
  struct Case {
    const char* panel;
    const char* next;
    int position;
  };
  const Case cases[] = {
      {"ru", "en", 1}, {"en", "es", 2}, {"es", "fr", 3}, {"de", "de", 4},
      {"fr", "hi", 5}, {"hi", "in", 6}, {"fi", "fi", 7}, {"in", "ru", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    support::Pack pack(12);
    support::Game game(pack);
    game.run(std::string("click Lng_") + c.panel);
    game.run("call NewChangeLng");
    EXPECT_EQ(game.state()["lng"], c.next);
    EXPECT_EQ(game.state()["lngchetchik"], c.position);
  }
}

// The sleep timer is no routine of the game's that a language change stops: it counts and
// fades on.
TEST(LanguageButton, LeavesTheSleepTimerRunning) {
  support::Pack pack;
  support::Game game(pack);
  game.run("click Lng_en");
  game.run("wait 1");
  game.run("click ButTimer");
  game.run("type InputText 1");
  game.run("click ButTimerOn");
  game.run("wait 10");
  const double faded = game.state()["audio_src"]["volume"];
  ASSERT_LT(faded, 0.9);
  ASSERT_GT(faded, 0.7);

  game.run("click ButLng");
  game.run("wait 5");
  const json s = game.state();
  EXPECT_NEAR(s["audio_src"]["volume"].get<double>(), faded - 5.0 / 60, 1e-5);
  EXPECT_EQ(text(game, "Text_TImer2"), "0 : 45");
  EXPECT_EQ(s["routines"], json::array({"Night"}));
}

TEST(LanguageScreens, ShowLngReopensThePanelAndChangeStartShowsTheSecondScreen) {
  support::Pack pack(12);
  support::Game game(pack);
  game.run("click Lng_en");
  ASSERT_FALSE(game.dump("PnLng")["active"]);
  game.run("click ButShowLng");
  EXPECT_TRUE(game.dump("PnLng")["active"]);
  game.mark();
  game.run("call ChangeStart");
  EXPECT_TRUE(game.dump("Pn_Start2")["active"]);
  EXPECT_EQ(musicPlays(game), std::vector<std::string>({"Victory"}));
}

// The scene's own labels speak the chosen language only: at start-up the system's, then the
// panel's or the language button's choice. A label the game has emptied stays empty.
TEST(LanguageLabels, FollowTheChosenLanguage) {
  support::Pack pack(12);
  struct Step {
    const char* command;
    const char* title;
    const char* loop;
  } steps[] = {
      {"", "Минуты", "ПОВТОР"},
      {"click Lng_en", "Minutes", "LOOP"},
      {"call NewChangeLng", "Minutos", "BUCLE"},  // en -> es
      {"call ChangeLng hi", "मिनट", "दोहराएँ"},
      {"call ChangeLng ru", "Минуты", "ПОВТОР"},
  };
  support::Game game(pack, {"--system-language", "ru"});
  for (const Step& s : steps) {
    if (*s.command) game.run(s.command);
    EXPECT_EQ(text(game, "TimerTitle"), s.title) << s.command;
    EXPECT_EQ(text(game, "Text_TImer1"), s.loop) << s.command;
  }
  setText(game, "BlockText", "");
  game.run("call ChangeLng en");
  EXPECT_EQ(text(game, "BlockText"), "");
}

}  // namespace

namespace {

// The texts that the scene shows, by object name, after choosing `code` on a device
// in that language and opening the where-is-it quiz.
std::map<std::string, std::string> shownTexts(const support::Pack& pack, const std::string& code,
                                              const std::string& system) {
  support::Game game(pack, {"--system-language", system});
  game.run("click Lng_" + code);
  game.run("call StartProverkaNew");
  std::map<std::string, std::string> out;
  game.engine().scene().forEach([&](eng::GameObject& o) {
    const auto* t = o.get<eng::Text>();
    if (t) out[o.name()] = t->text;
    return true;
  });
  return out;
}

}  // namespace

// Every text of the interface (dialogs, gate, timer, lock hint, quiz header, greeting, adverts)
// is shown in each of the eight languages: none stays as it is in English, but for words the two
// languages share.
TEST(LanguageTexts, EveryTextIsShownInTheChosenLanguage) {
  support::Pack pack(12);
  const auto english = shownTexts(pack, "en", "en");
  ASSERT_GE(english.size(), 30u);
  const std::set<std::pair<std::string, std::string>> same = {{"fr", "TimerTitle"}};  // "Minutes"
  for (const auto& [code, system] :
       std::vector<std::pair<std::string, std::string>>{{"ru", "ru"},
                                                        {"es", "es"},
                                                        {"fr", "fr"},
                                                        {"de", "de"},
                                                        {"hi", "hi"},
                                                        {"fi", "fil"},
                                                        {"in", "id"}}) {
    SCOPED_TRACE(code);
    const auto shown = shownTexts(pack, code, system);
    for (const auto& [name, text] : english) {
      const bool words = std::any_of(text.begin(), text.end(), [](char ch) {
        return std::isalpha(static_cast<unsigned char>(ch));
      });
      if (!words) continue;  // digits and symbols
      const auto it = shown.find(name);
      ASSERT_NE(it, shown.end()) << name;
      if (!same.count({code, name})) {
        EXPECT_NE(it->second, text) << name;
      }
    }
  }
}
