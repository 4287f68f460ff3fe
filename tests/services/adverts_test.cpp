// The advert service with the house-advert client: start-up requests, the stored "NoAds" switch,
// the banner and the full-screen advert shown only when loaded, one live service per scene; the
// house adverts in the player's language, their controls, and the banner's strip kept clear.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "services/ad_handler.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The advert lines of the whole run so far, "T ad EVENT".
std::vector<std::string> adLines(const support::Game& game) {
  std::vector<std::string> out;
  for (const auto& l : game.all()) {
    const auto p = l.find("] ad ");
    if (!l.empty() && l[0] == '[' && p != std::string::npos)
      out.push_back(l.substr(1, p - 1) + l.substr(p + 1));
  }
  return out;
}

std::vector<std::string> adLinesSinceMark(const support::Game& game) {
  std::vector<std::string> out;
  for (const auto& e : game.effects())
    if (e.rfind("ad ", 0) == 0) out.push_back(e);
  return out;
}

TEST(Adverts, StartUpRequestsBothAndKeepsTheBannerHidden) {
  support::Pack pack;
  support::Game game(pack, {"--ad-load-seconds", "2"});
  game.run("wait 2");
  EXPECT_EQ(adLines(game),
            (std::vector<std::string>{"0.000 ad init", "0.000 ad interstitial request",
                                      "0.000 ad banner request", "0.000 ad banner hide",
                                      "2.000 ad banner loaded", "2.000 ad interstitial loaded"}));
  EXPECT_EQ(game.state()["ads"],
            (json{{"noAds", false}, {"banner", "hidden"}, {"interstitial", "loaded"}}));
  EXPECT_FALSE(game.dump("AdBanner")["active"]);
}

// "NoAds" 1 switches every advert off (the client is still started); any other value leaves
// them on.
TEST(Adverts, NoAdsPreference) {
  struct Case {
    std::vector<std::string> args;
    bool adsOn;
  };
  for (const Case& k : {Case{{"--pref", "NoAds=1"}, false}, Case{{"--pref", "NoAds=2"}, true},
                        Case{{"--pref", "NoAds=0"}, true}, Case{{}, true}}) {
    SCOPED_TRACE(k.args.empty() ? "absent" : k.args[1]);
    support::Pack pack;
    support::Game game(pack, k.args);
    game.run("wait 1");
    game.run("call Play_ReklamaMini");
    game.run("call Play_ReklamaBig");
    game.run("wait 1");
    const auto lines = adLines(game);
    if (k.adsOn) {
      EXPECT_TRUE(game.saw("ad banner request", "0.000"));
      EXPECT_TRUE(game.saw("ad interstitial request", "0.000"));
      EXPECT_TRUE(game.saw("ad banner show"));
      EXPECT_TRUE(game.saw("ad interstitial show"));
      EXPECT_TRUE(game.dump("AdBanner")["active"]);
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{"0.000 ad init"});
      EXPECT_EQ(game.state()["ads"],
                (json{{"noAds", true}, {"banner", "none"}, {"interstitial", "none"}}));
      EXPECT_FALSE(game.dump("AdBanner")["active"]);
      EXPECT_FALSE(game.dump("AdFull")["active"]);
    }
  }
}

TEST(Adverts, ShowOperationsReadNoAdsAgain) {
  support::Pack pack;
  support::Game game(pack);
  game.run("wait 1");
  game.engine().prefs().setInt("NoAds", 1);
  game.mark();
  game.run("call Play_ReklamaMini");
  game.run("call Play_ReklamaBig");
  EXPECT_EQ(adLinesSinceMark(game), std::vector<std::string>{});
  EXPECT_TRUE(game.state()["ads"]["noAds"]);
}

TEST(Adverts, FullScreenAdvertOnlyWhenLoaded) {
  support::Pack pack;
  support::Game game(pack, {"--ad-load-seconds", "2"});
  game.run("wait 1");
  game.mark();
  game.run("call Play_ReklamaBig");  // still loading: nothing, and no second request
  EXPECT_EQ(adLinesSinceMark(game), std::vector<std::string>{});

  game.run("wait 1");
  game.mark();
  game.run("call Play_ReklamaBig");
  EXPECT_EQ(adLinesSinceMark(game),
            (std::vector<std::string>{"ad interstitial show", "ad interstitial request"}));
  EXPECT_TRUE(game.dump("AdFull")["active"]);
  EXPECT_EQ(game.state()["ads"]["interstitial"], "loading");
  game.run("click AdFull_Close");
  EXPECT_FALSE(game.dump("AdFull")["active"]);

  game.mark();
  game.run("call Play_ReklamaBig");  // the next one is loading
  game.run("wait 2");
  game.run("call Play_ReklamaBig");
  EXPECT_EQ(adLinesSinceMark(game),
            (std::vector<std::string>{"ad interstitial loaded", "ad interstitial show",
                                      "ad interstitial request"}));
}

// Adverts that never fill: nothing is shown, and a failed load is not retried.
TEST(Adverts, FailedLoadsShowNothingAndAreNotRetried) {
  support::Pack pack;
  support::Game game(pack, {"--ad-fill", "never"});
  game.run("wait 1");
  game.run("call Play_ReklamaMini");
  game.run("call Play_ReklamaBig");
  game.run("wait 5");
  game.run("call Play_ReklamaBig");
  EXPECT_EQ(adLines(game),
            (std::vector<std::string>{"0.000 ad init", "0.000 ad interstitial request",
                                      "0.000 ad banner request", "0.000 ad banner hide",
                                      "1.000 ad banner failed", "1.000 ad interstitial failed",
                                      "1.000 ad banner show"}));
  EXPECT_FALSE(game.dump("AdBanner")["active"]);
  EXPECT_FALSE(game.dump("AdFull")["active"]);
}

// A banner asked for before it has loaded appears when it loads.
TEST(Adverts, BannerShownBeforeItLoadsAppearsOnLoad) {
  support::Pack pack;
  support::Game game(pack, {"--ad-load-seconds", "2"});
  game.run("wait 1");
  game.run("call Play_ReklamaMini");
  EXPECT_FALSE(game.dump("AdBanner")["active"]);
  EXPECT_EQ(game.state()["ads"]["banner"], "shown");
  game.run("wait 1");
  EXPECT_TRUE(game.dump("AdBanner")["active"]);
}

// The where-is-it quiz opened first shows the banner; later playbacks do not ask again.
TEST(Adverts, QuizOpenedFirstTakesTheBannerPoint) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 1");
  game.mark();
  game.run("click ButQuizWhere");
  EXPECT_TRUE(game.saw("ad banner show"));
  game.run("click PnProverNew_Close");
  game.mark();
  for (const char* b : {"Level3", "Level5", "Level7"}) {
    game.run(std::string("click ") + b);
    game.run("wait 3");
  }
  EXPECT_FALSE(game.saw("ad banner show"));
}

// A second service in the scene removes itself; the first one keeps serving.
TEST(Adverts, SecondServiceRemovesItself) {
  support::Pack pack;
  std::random_device rd;
  const fs::path data = fs::temp_directory_path() / ("animals-ads-" + std::to_string(rd()));
  fs::create_directories(data);
  std::ofstream(data / "scene.json") << R"({"objects": [
      {"name": "First", "components": [{"type": "AdHandler"}]},
      {"name": "Second", "components": [{"type": "AdHandler"}]},
      {"name": "AdFull", "active": false}]})";
  {
    support::Game game(pack, {"--data", data.string()});
    ASSERT_TRUE(game.started()) << game.startError();
    eng::Scene& scene = game.engine().scene();
    EXPECT_EQ(scene.findAny("Second"), nullptr);
    ASSERT_NE(scene.findAny("First"), nullptr);
    auto* live = Ad::AdHandler::instance(scene);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live, scene.findAny("First")->get<Ad::AdHandler>());
    EXPECT_EQ(adLines(game),
              (std::vector<std::string>{"0.000 ad init", "0.000 ad interstitial request",
                                        "0.000 ad banner request", "0.000 ad banner hide"}));
    game.run("wait 1");
    live->ShowInterstitialAd();
    EXPECT_TRUE(game.dump("AdFull")["active"]);
  }
  fs::remove_all(data);
}

// The house adverts speak the player's language: each of the eight has texts of its own.
TEST(HouseAdverts, TextsFollowTheLanguage) {
  support::Pack pack;
  std::set<std::string> banner, title, play;
  for (const char* code : {"ru", "en", "es", "fr", "de", "hi", "fi", "in"}) {
    SCOPED_TRACE(code);
    support::Game game(pack);
    game.run(std::string("click Lng_") + code);
    game.run("wait 1");
    game.run("call Play_ReklamaMini");
    game.run("call Play_ReklamaBig");
    ASSERT_TRUE(game.dump("AdBanner")["active"]);
    ASSERT_TRUE(game.dump("AdFull")["active"]);
    banner.insert(game.dump("AdBanner_Text")["text"].get<std::string>());
    title.insert(game.dump("AdFull_Title")["text"].get<std::string>());
    play.insert(game.dump("AdFull_Play_Text")["text"].get<std::string>());
    if (std::string(code) == "fr") {
      EXPECT_EQ(game.dump("AdBanner_Text")["text"], "Nos autres jeux pour enfants");
      EXPECT_EQ(game.dump("AdFull_Play_Text")["text"], "Continuer à jouer");
    }
  }
  EXPECT_EQ(banner.size(), 8u);
  EXPECT_EQ(title.size(), 8u);
  EXPECT_EQ(play.size(), 8u);
}

void controlsUnder(eng::GameObject& root, std::vector<std::string>& out) {
  if (eng::isControl(root)) out.push_back(root.name());
  for (eng::GameObject* c : root.children()) controlsUnder(*c, out);
}

// Every control of the full-screen advert takes the child back to the game, nothing leaves it,
// and one of them is a large target (at least a quarter of the screen wide, a sixth high). The
// banner has no control at all.
TEST(HouseAdverts, FullScreenAdvertClosesWithALargeTarget) {
  support::Pack pack;
  support::Game game(pack);
  eng::Scene& scene = game.engine().scene();
  std::vector<std::string> controls, bannerControls;
  controlsUnder(*scene.findAny("AdFull"), controls);
  controlsUnder(*scene.findAny("AdBanner"), bannerControls);
  EXPECT_EQ(bannerControls, std::vector<std::string>{});
  ASSERT_FALSE(controls.empty());
  game.run("call StartGame");
  game.run("wait 1");
  bool large = false;
  for (const std::string& name : controls) {
    SCOPED_TRACE(name);
    game.run("call Play_ReklamaBig");
    ASSERT_TRUE(game.dump("AdFull")["active"]);
    game.mark();
    game.run("click " + name);
    game.run("frames 1");
    EXPECT_FALSE(game.dump("AdFull")["active"]);
    EXPECT_TRUE(game.dump("Pn_Start")["active"]) << "back on the catalogue";
    for (const std::string& e : game.effects()) EXPECT_NE(e.rfind("device", 0), 0u) << e;
    const eng::GameObject* o = scene.findAny(name);
    const eng::Vec3 size = eng::scaled(o->size(), o->lossyScale());
    large = large || (size.x >= 1920 / 4.0f && size.y >= 1080 / 6.0f);
    game.run("wait 1");  // the next advert loads
  }
  EXPECT_TRUE(large);
}

// On every screen shape, with every element of the layout shown (a built catalogue page
// included), no control and no text of the game reaches into the banner's strip.
TEST(HouseAdverts, TheBannerStripIsKeptClear) {
  support::Pack pack;
  for (const char* screen : {"720x1280", "1024x768", "1280x720", "1920x1080"}) {
    SCOPED_TRACE(screen);
    support::Game game(pack, {"--screen", screen});
    ASSERT_TRUE(game.started()) << game.startError();
    game.run("call StartGame");
    game.run("wait 2");
    eng::Scene& scene = game.engine().scene();
    eng::GameObject* banner = scene.findAny("AdBanner");
    eng::GameObject* full = scene.findAny("AdFull");
    auto rect = [](const eng::GameObject& o) {
      const eng::Vec3 p = o.position(), s = eng::scaled(o.size(), o.lossyScale());
      return std::array<float, 4>{p.x - s.x / 2, p.x + s.x / 2, p.y - s.y / 2, p.y + s.y / 2};
    };
    scene.forEach([&](eng::GameObject& o) {
      o.setActive(true);
      return true;
    });
    const auto b = rect(*banner);
    int checked = 0;
    scene.forEach([&](eng::GameObject& o) {
      for (const eng::GameObject* p = &o; p; p = p->parent())
        if (p == banner || p == full) return true;  // the adverts themselves
      if (!eng::isControl(o) && !o.get<eng::Text>()) return true;
      ++checked;
      const auto r = rect(o);
      EXPECT_FALSE(r[0] < b[1] && r[1] > b[0] && r[2] < b[3] && r[3] > b[2])
          << o.name() << " [" << r[0] << " " << r[1] << " " << r[2] << " " << r[3]
          << "] reaches into the banner's strip [" << b[0] << " " << b[1] << " " << b[2] << " "
          << b[3] << "]";
      return true;
    });
    EXPECT_GT(checked, 100);
  }
}

}  // namespace
