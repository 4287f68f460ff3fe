// The controller's start-up: the language picked from the system language with its greeting,
// the stored "rate" preference, the screens and flags of the first frame, the back key and the
// effect player on the music source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using nlohmann::json;

// The test compares this text as a whole, so its line breaks and the space before the color tag
// count as much as the words.
const std::string kRussianGreeting =
    "Игру сделал \nсвоей доченьке,\nнадеюсь Вашим\nдеткам тоже\nпонравится!\n\n "
    "<color=yellow>ВЫБЕРИТЕ ЯЗЫК</color>";
// Here a line break stands between the opening color tag and the last line, so the tag-plus-text
// search used for the other languages would not find it; the full string is compared instead.
const std::string kEnglishGreeting =
    "I made this game\n for my kids and hope yours are gonna love it too!\t\n\n "
    "<color=yellow>\nChoose language:</color>";

// The chosen language and the greeting are checked apart because they can differ: "de" gives lng
// "en" under a German greeting.
TEST(StartUp, LanguageAndGreetingFollowTheSystemLanguage) {
  struct Case {
    const char* system;
    const char* lng;
    const char* greeting;  // the language of the greeting's last line
  };
  // Russian, Ukrainian, Belarusian and Latvian devices get Russian; every other gets English,
  // also when the device reports its region or upper-case letters. The greeting speaks the
  // device's language where it is one of the eight (Filipino as "fil" or "tl", Indonesian as
  // "id" or "in"; "fi" is Finnish).
  const Case cases[] = {{"ru", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"uk", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"be", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"lv", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"ru_RU.UTF-8", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"LV", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"uk-UA", "ru", "ВЫБЕРИТЕ ЯЗЫК"},
                        {"en", "en", "Choose language:"},
                        {"de", "en", "Sprache wählen:"},
                        {"pl", "en", "Choose language:"},
                        {"fr_FR", "en", "Choisissez la langue :"},
                        {"es", "en", "Elige el idioma:"},
                        {"hi", "en", "भाषा चुनें:"},
                        {"fil", "en", "Pumili ng wika:"},
                        {"tl_PH", "en", "Pumili ng wika:"},
                        {"id", "en", "Pilih bahasa:"},
                        {"in", "en", "Pilih bahasa:"},
                        {"fi", "en", "Choose language:"},
                        {"lt", "en", "Choose language:"},
                        {"", "en", "Choose language:"}};
  support::Pack pack(4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    // The pack is shared, but the game is new for each row, so a language picked in one row cannot
    // carry over to the next.
    support::Game game(pack, {"--system-language", c.system});
    ASSERT_TRUE(game.started()) << game.startError();
    EXPECT_EQ(game.state()["lng"], c.lng);
    const std::string shown = game.dump("Text_Begin")["text"];
    // Both sides of a bare == would be char pointers and compare addresses, hence the std::string.
    if (std::string(c.greeting) == "ВЫБЕРИТЕ ЯЗЫК")
      EXPECT_EQ(shown, kRussianGreeting);
    else if (std::string(c.greeting) == "Choose language:")
      EXPECT_EQ(shown, kEnglishGreeting);
    else
      EXPECT_NE(shown.find(std::string("<color=yellow>") + c.greeting + "</color>"),
                std::string::npos)
          << shown;
  }
}

// No command runs before the state is read, so these are the values the start itself leaves; a
// wait or a click put first would test something else.
TEST(StartUp, FirstFrameShowsTheGreetingWithCatalogueAndBubblesHidden) {
  // The pack is made with 3, and the state must list as many questions.
  support::Pack pack(3);
  support::Game game(pack, {"--system-language", "de"});
  const json s = game.state();
  EXPECT_EQ(s["time"], 0.0);
  EXPECT_EQ(s["questions"].size(), 3u);
  EXPECT_TRUE(s["bfirststart"]);
  EXPECT_EQ(s["chey_i"], 100);
  EXPECT_FALSE(s["bsound"]);
  EXPECT_FALSE(s["buildcat"]);
  EXPECT_EQ(s["bc"], 1);
  // An empty array and null are unequal in nlohmann json, so the entry must be present and empty.
  EXPECT_EQ(s["routines"], json::array());
  EXPECT_FALSE(game.dump("Pn_Start")["active"]);
  EXPECT_FALSE(game.dump("Pn_game")["active"]);
  EXPECT_TRUE(game.dump("Text_Begin")["activeInHierarchy"]);
  EXPECT_TRUE(game.dump("PnLng")["activeInHierarchy"]) << "the greeting asks for a language";
  // The second argument is the game time: the request has to come at 0.000, before the clock
  // moves.
  EXPECT_TRUE(game.saw("device keep-awake", "0.000"));
}

// Only the value 1 hides the button. The rows 2 and -1 rule out a test for non-zero, and 0 rules
// out a test for the mere presence of the key.
TEST(StartUp, StoredRatingHidesTheRateButton) {
  struct Case {
    // Either empty or a flag followed by its value; the trace below reads element 1, so a lone
    // flag would be read past its end.
    std::vector<std::string> prefs;
    bool shown;
  };
  const Case cases[] = {{{}, true},
                        {{"--pref", "rate=1"}, false},
                        {{"--pref", "rate=0"}, true},
                        {{"--pref", "rate=2"}, true},
                        {{"--pref", "rate=-1"}, true},
                        {{"--pref", "NoAds=1"}, true}};
  support::Pack pack(2);
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--system-language", "en"};
    args.insert(args.end(), c.prefs.begin(), c.prefs.end());
    SCOPED_TRACE(c.prefs.empty() ? "no preference" : c.prefs[1]);
    support::Game game(pack, args);
    EXPECT_EQ(game.dump("buttonrate")["active"], c.shown);
  }
}

// The presses open, close and open the dialog again. It must be closed when the catalogue part
// begins, or the third press would close it.
TEST(StartUp, BackKeyTogglesTheExitDialogOncePerPress) {
  support::Pack pack(2);
  support::Game game(pack);
  ASSERT_FALSE(game.dump("Pn_Exit")["active"]);
  game.run("key back");
  game.run("frames 1");
  EXPECT_TRUE(game.dump("Pn_Exit")["active"]);
  game.run("wait 0.5");
  EXPECT_TRUE(game.dump("Pn_Exit")["active"]) << "frames without a press leave it alone";
  game.run("key back");
  game.run("frames 1");
  EXPECT_FALSE(game.dump("Pn_Exit")["active"]);

  // Also over the catalogue: the key touches nothing but the dialog.
  game.run("call StartGame");
  game.run("wait 1");
  // Taken after the wait, so that what StartGame changes during that second is not put down to the
  // key.
  const json before = game.state();
  game.run("key back");
  game.run("frames 1");
  EXPECT_TRUE(game.dump("Pn_Exit")["active"]);
  json after = game.state();
  EXPECT_TRUE(game.dump("Pn_Start")["active"]);
  // These entries may move while the frame runs, so they are set back before the whole states are
  // compared. A new entry that changes with time belongs in this list. Each name must exist in the
  // state, since reading a missing key from a const json is undefined.
  for (const char* moving : {"time", "audio_src", "music_src", "ads", "analytics"})
    after[moving] = before[moving];
  EXPECT_EQ(after, before);
}

// The effect starts at 0, the voice replaces it at 0.2 and, lasting 1 s, ends at 1.2; the wait
// runs on to 2.2, well past that.
TEST(PlaySnd, ANewClipCutsOffTheOneBeforeAtOnce) {
  support::Pack pack(2);
  support::Game game(pack);
  game.mark();
  game.run("call PlaySnd close");
  game.run("wait 0.2");
  game.run("call PlaySnd a1_golos_en");
  game.run("wait 2");
  std::vector<std::string> music;
  for (const auto& e : game.effects())
    if (e.rfind("music_src ", 0) == 0) music.push_back(e);
  // There is no end line between the two plays: the clip that is cut off does not report one.
  EXPECT_EQ(music, (std::vector<std::string>{"music_src play Music/close",
                                             "music_src play Music/a1_golos_en", "music_src end"}));
  EXPECT_TRUE(game.saw("music_src play Music/a1_golos_en", "0.200"));
  EXPECT_TRUE(game.saw("music_src end", "1.200"))
      << "the voice lasts 1 s; the effect never ends by itself";
  EXPECT_TRUE(game.state()["audio_src"]["clip"].is_null()) << "the animal source is left alone";
}

TEST(PlaySnd, AMissingClipLeavesTheMusicSourceSilent) {
  support::Pack pack(2);
  support::Game game(pack);
  // Something must be playing first, or the silence checked below would prove nothing about the
  // failed call.
  game.run("call PlaySnd close");
  game.mark();
  game.run("call PlaySnd no_such_clip");
  EXPECT_TRUE(game.saw("resource missing Music/no_such_clip"));
  const json src = game.state()["music_src"];
  EXPECT_TRUE(src["clip"].is_null());
  EXPECT_FALSE(src["playing"]);
}

}  // namespace
