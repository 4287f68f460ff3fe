// A touch on an animal button (select and play, or open the card), the card picture, the repeat
// button and the information panel, on the real game with a generated pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace {

using nlohmann::json;

// The game on the catalogue's page 1, fully built, in the system language `lang`.
struct Catalogue {
  explicit Catalogue(const support::Pack& pack, const std::string& lang = "en")
      : game(pack, {"--system-language", lang}) {
    game.run("call StartGame");
    game.run("wait 1");
  }
  json palette(int i) { return game.state()["colorar"][static_cast<std::size_t>(i)]; }
  json sprite(int i) { return game.state()["buttonSprites"][static_cast<std::size_t>(i)]; }
  bool down(int animal) {
    return game.state()["questions"][static_cast<std::size_t>(animal)]["Down"];
  }
  // Lines since the mark that play something on either audio source.
  std::vector<std::string> plays() {
    std::vector<std::string> out;
    for (const auto& e : game.effects())
      if (e.find(" play ") != std::string::npos) out.push_back(e);
    return out;
  }
  // Opens the card of `animal` (selecting it first) until its picture variant toggle `kr` is
  // `wanted`; the selecting playback is let run out each time so that it cannot reset `kr`.
  void openCardWith(int animal, int wanted) {
    const std::string button = "click Level" + std::to_string(animal);
    for (int tries = 0; tries < 30; ++tries) {
      if (!down(animal)) game.run(button);
      game.run("wait 5");
      game.run(button);
      if (game.state()["kr"] == wanted) return;
    }
    FAIL() << "the card never opened with kr=" << wanted;
  }
  eng::Scene& scene() { return game.engine().scene(); }
  void setText(const char* object, const std::string& text) {
    scene().findAny(object)->get<eng::Text>()->text = text;
  }
  support::Game game;
};

TEST(AnimalButton, FirstTouchSelectsHighlightsAndPlays) {
  support::Pack pack;
  Catalogue c(pack);
  c.game.run("click Level3");
  c.game.run("call SndBad");  // slower: gspeed 0.6 while the sound plays
  ASSERT_EQ(c.game.state()["gspeed"], 0.6);
  c.game.mark();
  c.game.run("click Level5");

  const json s = c.game.state();
  EXPECT_EQ(s["ID2"], 5);
  EXPECT_TRUE(s["bsound"]);
  EXPECT_EQ(s["TypePesnia"], 0);  // the template's play type
  EXPECT_EQ(s["gspeed"], 1.0);
  EXPECT_EQ(s["audio_src"]["pitch"], 0.6) << "a touch leaves the pitch alone";
  EXPECT_EQ(s["Last"], "Level5");
  EXPECT_EQ(s["routines"], json::array({"PlaySndPesnia"}));
  EXPECT_TRUE(c.game.saw("audio_src play Music/a51", "1.000"));
  EXPECT_EQ(c.game.dump("Bt2")["scale"], json::array({1, 1, 1}))
      << "speed marks cleared, pitch kept";

  const json name = c.game.dump("NamePesnia");
  EXPECT_EQ(name["text"], "en-a5");
  EXPECT_EQ(name["textColor"], c.palette(2));
  EXPECT_EQ(name["anim"]["speed"], 1.0);
  EXPECT_TRUE(name["anim"]["enabled"]);
  const json indicator = c.game.dump("soundman");
  EXPECT_TRUE(indicator["active"]);
  EXPECT_EQ(indicator["image"], c.sprite(6));
  EXPECT_TRUE(c.game.dump("Level5")["anim"]["an"]);

  // The button that lost the selection: still, framed in palette colour 7, flag cleared.
  EXPECT_FALSE(c.game.dump("Level3")["anim"]["an"]);
  EXPECT_EQ(c.game.dump("Level3/1")["imageColor"], c.palette(7));
  EXPECT_FALSE(c.down(3));
  EXPECT_TRUE(c.down(5));
  EXPECT_FALSE(c.game.saw("analytics event level_up level=en-a5"));
}

TEST(AnimalButton, SecondTouchOpensTheCardSilentlyAndReportsTheName) {
  for (const std::string lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    support::Pack pack;
    Catalogue c(pack, lang);
    c.game.run("click Level3");
    c.game.run("wait 5");
    c.scene().findAny("ButAnimRandom")->get<eng::Animation>()->enabled = true;  // as in a sequence
    ASSERT_TRUE(c.down(3));
    c.game.mark();
    c.game.run("click Level3");

    const json s = c.game.state();
    EXPECT_TRUE(s["spaunimage"]);
    EXPECT_FALSE(c.down(3));
    EXPECT_TRUE(c.game.dump("PnAnimal")["active"]);
    const std::string variant = s["kr"] == 1 ? "2" : "1";
    EXPECT_EQ(c.game.dump("PnAnimal_Image")["image"], "Sprites/a3" + variant);
    EXPECT_EQ(c.game.dump("PnAnimal_Text")["text"], lang + "-a3");
    EXPECT_FALSE(c.game.dump("ButAnimRandom")["anim"]["enabled"]);
    EXPECT_EQ(c.game.effects(),
              std::vector<std::string>{"analytics event level_up level=" + lang + "-a3"})
        << "the card starts no sound";
    EXPECT_EQ(s["routines"], json::array());

    // A third touch selects and plays it again; the card stays open.
    c.game.mark();
    c.game.run("click Level3");
    EXPECT_TRUE(c.down(3));
    EXPECT_EQ(c.plays().size(), 1u);
    EXPECT_TRUE(c.game.dump("PnAnimal")["active"]);
  }
}

TEST(AnimalButton, AnyTouchRemovesTheBubbles) {
  support::Pack pack;
  Catalogue c(pack);
  c.game.run("click ButQuizPicture");
  c.game.run("wait 1");
  ASSERT_NE(c.game.dump("tag:Finish#0"), json()) << "the picture quiz put a bubble on the panel";
  c.game.run("click Level4");
  c.game.run("frames 1");
  EXPECT_EQ(c.game.dump("tag:Finish#0"), json());
}

// Card picture touches alternate variant 1 with the name voice and variant 2 with the effect,
// from whichever variant the card opened with.
TEST(AnimalButton, CardPictureAlternatesFromBothStartingVariants) {
  struct Case {
    int openedWith;
    std::vector<std::pair<std::string, std::string>> touches;  // picture, what plays
  };
  const std::vector<Case> cases = {
      {0,
       {{"Sprites/a61", "music_src play Music/a6_golos_en"},
        {"Sprites/a62", "music_src play Music/DM-CGS-01"},
        {"Sprites/a61", "music_src play Music/a6_golos_en"}}},
      {1,
       {{"Sprites/a62", "music_src play Music/DM-CGS-01"},
        {"Sprites/a61", "music_src play Music/a6_golos_en"},
        {"Sprites/a62", "music_src play Music/DM-CGS-01"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("opened with kr=" + std::to_string(k.openedWith));
    support::Pack pack;
    Catalogue c(pack);
    c.openCardWith(6, k.openedWith);
    EXPECT_EQ(c.game.dump("PnAnimal_Image")["image"],
              k.openedWith == 1 ? "Sprites/a62" : "Sprites/a61");
    c.setText("PnAnimal_Text", "");  // the name is written again with the effect only
    for (const auto& [picture, sound] : k.touches) {
      c.game.mark();
      c.game.run("click PnAnimal_Image");
      EXPECT_EQ(c.game.dump("PnAnimal_Image")["image"], picture);
      EXPECT_EQ(c.plays(), std::vector<std::string>{sound});
      EXPECT_EQ(c.game.dump("PnAnimal_Text")["text"], sound.ends_with("DM-CGS-01") ? "en-a6" : "");
      c.setText("PnAnimal_Text", "");
    }
  }
}

TEST(AnimalButton, RepeatButtonFollowsTheQuestionMode) {
  {
    support::Pack pack;
    Catalogue c(pack);
    c.game.mark();
    c.game.run("call Povtori");
    EXPECT_TRUE(c.plays().empty()) << "no question mode yet";
  }
  struct Case {
    const char* mode;  // where-is-it mode button
    int uzvuk;
    std::string suffix;
  };
  for (const Case& k : {Case{"ButModeSound", 1, "1"}, Case{"ButModeName", 2, "_golos_en"}}) {
    SCOPED_TRACE(k.mode);
    support::Pack pack;
    Catalogue c(pack);
    c.game.run("click ButQuizWhere");
    c.game.run(std::string("click ") + k.mode);
    c.game.run("wait 3");
    const json s = c.game.state();
    ASSERT_EQ(s["UZvuk"], k.uzvuk);
    const int asked = s["WinAnimal"];
    c.game.run("click Level" + std::to_string(asked == 1 ? 2 : 1));  // ID2 differs from WinAnimal
    c.game.mark();
    c.game.run("click ButPovtori");
    EXPECT_EQ(c.plays(), std::vector<std::string>{"music_src play Music/a" + std::to_string(asked) +
                                                  k.suffix});
  }
}

TEST(AnimalButton, InformationPanelShowsPictureAndText) {
  support::Pack pack;
  pack.remove("texts/a7.txt");
  Catalogue c(pack);
  c.game.run("click Level5");
  c.game.mark();
  c.game.run("click ButInfo");
  EXPECT_TRUE(c.game.dump("Pn_Pesni")["active"]);
  EXPECT_EQ(c.game.dump("Img_Pesni")["image"], "Sprites/a51") << "the photograph";
  EXPECT_EQ(c.game.dump("Text_Pesni")["text"], "About a5.");
  EXPECT_TRUE(c.game.saw("music_src play Music/a5_desc_en")) << "the description, spoken";

  // No description for a7: the picture changes, the text stays.
  c.game.run("click Pn_Pesni_Close");
  c.game.run("click Level7");
  c.game.mark();
  c.game.run("click ButInfo");
  EXPECT_TRUE(c.game.dump("Pn_Pesni")["active"]);
  EXPECT_EQ(c.game.dump("Img_Pesni")["image"], "Sprites/a71");
  EXPECT_EQ(c.game.dump("Text_Pesni")["text"], "About a5.");
  EXPECT_TRUE(c.game.saw("resource missing texts/a7"));
}

TEST(AnimalButton, InformationPanelTextIsInTheChosenLanguage) {
  support::Pack pack;
  pack.addText("texts/a5.ru.txt", "Про a5.");
  Catalogue c(pack, "ru");
  c.game.run("click Level5");
  c.game.mark();
  c.game.run("click ButInfo");
  EXPECT_EQ(c.game.dump("Text_Pesni")["text"], "Про a5.");
  EXPECT_TRUE(c.game.saw("music_src play Music/a5_desc_ru"));
  c.game.run("click Pn_Pesni_Close");
  c.game.run("call ChangeLng fr");  // no French variant: the text itself
  c.game.mark();
  c.game.run("click ButInfo");
  EXPECT_EQ(c.game.dump("Text_Pesni")["text"], "About a5.");
  EXPECT_TRUE(c.game.saw("music_src play Music/a5_desc_fr"));
}

}  // namespace
