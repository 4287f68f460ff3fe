// The advert service with the house-advert client: start-up requests, the stored "NoAds" switch,
// the banner and the full-screen advert shown only when loaded, one live service per scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
