// The game's texts file: the game's own reads whole, a broken one is refused with what is wrong,
// and a game whose texts cannot be read does not start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/texts.h"
#include "support/fixture.h"
#include "support/game_texts.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

ordered_json gameFile() {
  std::ifstream in(fs::path(ANIMALS_SOURCE_DIR) / "data" / "texts.json");
  return ordered_json::parse(in);
}

TEST(Texts, TheGamesOwnFileHasEveryLanguageOnceWithItsOwnTexts) {
  const game::Texts& t = support::gameTexts();
  ASSERT_EQ(t.count(), 8u);
  std::set<std::string> codes, prompts, pages;
  for (std::size_t i = 0; i < t.count(); ++i) {
    codes.insert(t.at(i).code);
    prompts.insert(t.at(i).game.selectAnimal);
    pages.insert(t.at(i).page);
  }
  EXPECT_EQ(codes, (std::set<std::string>{"ru", "en", "es", "fr", "de", "hi", "fi", "in"}));
  EXPECT_EQ(prompts.size(), t.count());
  EXPECT_EQ(pages, (std::set<std::string>{"ru", "en", "es", "fr", "de", "hi", "fil", "id"}));
  // A code of no language gives the default one.
  EXPECT_EQ(&t.of("pl"), &t.fallback());
  EXPECT_EQ(t.fallback().code, "en");
  EXPECT_EQ(t.indexOf("ru"), 0u);
  EXPECT_FALSE(t.indexOf("pl"));
}

TEST(Texts, ABrokenFileIsRefusedWithWhatIsWrong) {
  struct Case {
    const char* what;
    void (*spoil)(ordered_json&);
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {"no languages", [](ordered_json& j) { j["languages"] = ordered_json::array(); },
       "\"languages\" must be a non-empty array"},
      {"a text missing", [](ordered_json& j) { j["languages"][2]["game"].erase("gate_hint"); },
       "language 2 (es): game.gate_hint is missing"},
      {"a text that is a number",
       [](ordered_json& j) { j["languages"][1]["recorder"]["kept"] = 3; },
       "language 1 (en): recorder.kept is missing or not a text"},
      {"a word missing",
       [](ordered_json& j) { j["languages"][7]["recorder"]["words"].erase("praise2"); },
       "recorder.words.praise2 is missing"},
      {"a code twice", [](ordered_json& j) { j["languages"][3]["code"] = "es"; },
       "the code es is listed twice"},
      {"two at one place of the panel", [](ordered_json& j) { j["languages"][3]["panel"] = 0; },
       "panel places must be 0 to 7, each once"},
      {"a default of no language", [](ordered_json& j) { j["default"] = "pl"; },
       "\"default\" must be the code of one of the languages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ordered_json j = gameFile();
    c.spoil(j);
    std::string error;
    EXPECT_FALSE(game::Texts::read(j.dump(), error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(game::Texts::read("{\"languages\": [", error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

TEST(Texts, AGameWhoseTextsCannotBeReadDoesNotStart) {
  const fs::path data = fs::temp_directory_path() / ("animals-texts-" + std::to_string(::getpid()));
  fs::create_directories(data);
  for (const char* f : {"scene.json", "settings.json"})
    fs::copy_file(fs::path(ANIMALS_SOURCE_DIR) / "data" / f, data / f,
                  fs::copy_options::overwrite_existing);
  support::Pack pack(12);
  {
    support::Game game(pack, {"--data", data.string()});
    EXPECT_FALSE(game.started());
    EXPECT_NE(game.startError().find("texts.json"), std::string::npos) << game.startError();
  }
  std::ofstream(data / "texts.json") << "{\"default\": \"en\", \"languages\": []}";
  {
    support::Game game(pack, {"--data", data.string()});
    EXPECT_FALSE(game.started());
    EXPECT_NE(game.startError().find("texts.json: \"languages\""), std::string::npos)
        << game.startError();
  }
  fs::remove_all(data);
}

}  // namespace
