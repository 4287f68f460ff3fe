// The one engine builder every front end uses: the settings file with the front end's values
// over it (a broken file stops it with the file named), preferences set before start-up kept in
// the file given, the family's recordings in their folder, and a printing log stamped with the
// engine's own clock once the game runs.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend/engine_builder.h"
#include "platform/engine/printing_log.h"
#include "platform/sim/sim_device.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

struct Builder : ::testing::Test {
  support::Pack pack;
  fs::path dir = pack.root() / "front-end";
  eng::PrintingLog log{nullptr, true};
  frontend::EngineBuilder builder{log};
  frontend::EngineRecipe recipe;

  void SetUp() override {
    fs::create_directories(dir / "data");
    for (const char* file : {"scene.json", "texts.json"})
      fs::copy_file(fs::path(ANIMALS_SOURCE_DIR) / "data" / file, dir / "data" / file);
    std::ofstream(dir / "data" / "settings.json") << R"({"ads": {"fill": "always", "x": "file"}})";
    recipe.assets = pack.root();
    recipe.data = dir / "data";
    recipe.screen = {640, 360};
  }
  bool build(std::string& error) {
    return builder.build(recipe, std::make_unique<eng::sim::SimDevice>("en", log), error);
  }
};

TEST_F(Builder, FrontEndSettingsGoOverTheFile) {
  recipe.settings["ads.fill"] = "never";
  std::string error;
  ASSERT_TRUE(build(error)) << error;
  EXPECT_EQ(builder.engine().settings().get("ads.fill"), "never");
  EXPECT_EQ(builder.engine().settings().get("ads.x"), "file");
}

TEST_F(Builder, ABrokenSettingsFileStopsItNamingTheFile) {
  std::ofstream(dir / "data" / "settings.json") << "{\"ads\": ";
  std::string error;
  EXPECT_FALSE(build(error));
  EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
  EXPECT_FALSE(builder.built());
}

TEST_F(Builder, PreferencesAndRecordingsWhereTheRecipeKeepsThem) {
  recipe.prefsFile = dir / "prefs.json";
  recipe.voicesDir = dir / "voices";
  recipe.prefs["lock"] = 1;
  std::string error;
  ASSERT_TRUE(build(error)) << error;
  EXPECT_EQ(builder.engine().prefs().getInt("lock", 0), 1);
  ASSERT_NE(builder.voices(), nullptr);
  EXPECT_EQ(&builder.engine().voices(), builder.voices());
  ASSERT_TRUE(builder.boot(error)) << error;
  builder.engine().prefs().setInt("lock", 0);
  std::ifstream in(dir / "prefs.json");
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(stored.find("\"lock\""), std::string::npos) << stored;
  // The log's lines carry the game clock's time.
  for (int i = 0; i < 50; ++i) builder.engine().frame(eng::toMicros(0.01));
  log.effect("test", "mark");
  EXPECT_EQ(log.lines().back(), "[0.500] test mark");
}

}  // namespace
