// The catalogue data file: how its members are read into the animal records, the name column
// and name voice rules, and the files that keep the game from starting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/controller.h"
#include "support/fixture.h"

namespace {

using game::AnimalRecord;
using game::Controller;
using nlohmann::json;

TEST(CatalogueData, ReadsTextsAndTheHiddenFlagByTheirRules) {
  // One element per case, in this order; the records must come out in file order.
  struct Case {
    const char* element;
    const char* field;  // record field checked
    json expected;
  };
  const Case cases[] = {
      {R"({"music":"cat","skrit":true})", "scrit", true},
      {R"({"skrit":"True"})", "scrit", true},
      {R"({"skrit":" TRUE "})", "scrit", true},
      {R"({"skrit":"yes"})", "scrit", true},
      {R"({"skrit":0})", "scrit", true},
      {R"({"skrit":false})", "scrit", false},
      {R"({"skrit":"false"})", "scrit", false},
      {R"({"skrit":" False\t"})", "scrit", false},
      {R"({"skrit":""})", "scrit", false},
      {R"({"image1":"x"})", "scrit", false},
      {R"({"string1_EN":12})", "Question_EN", "12"},
      {R"({"string1_FR":1.50})", "Question_FR", "1.50"},
      {R"({"text1":true})", "Text_Name", "true"},
      {R"({"string1":"Кот","string1_HI":"बिल्ली"})", "Question_HI", "बिल्ली"},
      {R"({"string1":"Кот"})", "Question_HI", ""},
      {R"({"music":"owl"})", "Text_Name", ""},
      {R"({"music2":"dog","music":"cow"})", "SoundFile_Name", "cow"},
      {R"({"text1":"texts/bee","image1":"bee","music":"b"})", "Image_Name", "bee"},
  };
  std::string file = "[";
  for (const auto& c : cases) file += std::string(file.size() > 1 ? ",\n" : "\n") + c.element;
  file += "\n]";
  support::Pack pack(1);
  pack.writeRawCatalogue(file);
  support::Game game(pack);
  ASSERT_TRUE(game.started()) << game.startError();
  const json qs = game.state()["questions"];
  ASSERT_EQ(qs.size(), std::size(cases));
  for (std::size_t i = 0; i < qs.size(); ++i) {
    SCOPED_TRACE(cases[i].element);
    EXPECT_EQ(qs[i][cases[i].field], cases[i].expected);
    EXPECT_FALSE(qs[i]["Down"]);
  }
  // Every member lands in its own field.
  pack.writeRawCatalogue(
      R"([{"string1":"r","string1_EN":"e","string1_ES":"s","string1_FR":"f","string1_DE":"d",
    "string1_HI":"h","string1_FI":"p","string1_IN":"i","music":"m","image1":"g","text1":"t","skrit":false}])");
  support::Game full(pack);
  EXPECT_EQ(full.state()["questions"][0], (json{{"Question", "r"},
                                                {"Question_EN", "e"},
                                                {"Question_ES", "s"},
                                                {"Question_FR", "f"},
                                                {"Question_DE", "d"},
                                                {"Question_HI", "h"},
                                                {"Question_FI", "p"},
                                                {"Question_IN", "i"},
                                                {"SoundFile_Name", "m"},
                                                {"Image_Name", "g"},
                                                {"Text_Name", "t"},
                                                {"Down", false},
                                                {"scrit", false}}));
}

TEST(CatalogueData, NameColumnAndVoiceSuffixPerLanguage) {
  AnimalRecord q;
  q.Question = "r";
  q.Question_EN = "e";
  q.Question_ES = "s";
  q.Question_FR = "f";
  q.Question_DE = "d";
  q.Question_HI = "h";
  q.Question_FI = "p";
  q.Question_IN = "i";
  struct Case {
    const char* code;
    const char* name;
    const char* suffix;
  };
  const Case cases[] = {{"ru", "r", "_golos"},    {"en", "e", "_golos_en"},
                        {"es", "s", "_golos_es"}, {"fr", "f", "_golos_fr"},
                        {"de", "d", "_golos_de"}, {"hi", "h", "_golos_hi"},
                        {"fi", "p", "_golos_fi"}, {"in", "i", "_golos_in"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Controller::nameFor(q, c.code), c.name);
    EXPECT_EQ(Controller::voiceSuffix(c.code), c.suffix);
  }
}

// A catalogue data file that cannot be used stops the real program before anything starts.
TEST(CatalogueData, UnusableFileStopsTheGameWithStatusOne) {
  struct Case {
    const char* what;
    const char* raw;  // nullptr: no file at all
    std::vector<std::string> inMessage;
  };
  const Case cases[] = {
      {"missing", nullptr, {"music.json", "missing"}},
      {"syntax error",
       "[\n {\"music\": \"a\"},\n {\"music\": }\n]",
       {"music.json", "line 3, column 12"}},
      {"unclosed", "[{\"music\": \"a\"}", {"music.json", "line 1, column 16"}},
      {"not an array", "{\"music\": \"a\"}", {"music.json", "array"}},
      {"element not an object", "[{\"music\": \"a\"}, \"b\"]", {"music.json", "element 1"}},
      {"empty", "[]", {"music.json", "no animal"}},
      {"empty file", "", {"music.json", "line 1, column 1"}},
  };
  support::Pack pack(2);
  const std::filesystem::path prefs = pack.root() / "prefs.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.raw)
      pack.writeRawCatalogue(c.raw);
    else
      pack.removeCatalogue();
    const auto r = support::runAnimals(
        {"--headless", "--assets", pack.root().string(), "--prefs", prefs.string()},
        "call StartGame\nwait 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one error line: " << r.err;
    EXPECT_NE(r.err.find((pack.root() / "music.json").string()), std::string::npos) << r.err;
    for (const auto& part : c.inMessage) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    // Nothing started: no services, no screen request, no build; nothing was stored.
    std::string shown;
    for (std::size_t at = 0; at < r.out.size();) {
      const auto end = r.out.find('\n', at);
      const std::string line = r.out.substr(at, end - at);
      if (line.find("resource missing") == std::string::npos) shown += line + "\n";
      at = end == std::string::npos ? r.out.size() : end + 1;
    }
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(std::filesystem::exists(prefs));
  }
}

TEST(CatalogueData, OneEmptyElementIsEnoughToStart) {
  // The smallest usable file (here behind a byte order mark): one element without any member.
  support::Pack pack(1);
  pack.writeRawCatalogue("\xEF\xBB\xBF[ {} ]");
  support::Game game(pack);
  ASSERT_TRUE(game.started()) << game.startError();
  const json q = game.state()["questions"];
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0]["SoundFile_Name"], "");
  EXPECT_FALSE(q[0]["scrit"]);
}

// A shuffle moves the selected record, flag and all, away from the selected number; the next
// selection must still leave exactly one selected record, so that touching the moved animal
// selects it again instead of opening its card.
TEST(CatalogueData, OneRecordStaysSelectedAcrossAShuffle) {
  support::Pack pack;
  support::Game game(pack);
  game.run("call StartGame");
  game.run("wait 1");
  game.run("click Level3");
  game.run("call Random");
  game.run("wait 1");
  json qs = game.state()["questions"];
  std::size_t moved = 0;
  while (moved < qs.size() && !qs[moved]["Down"].get<bool>()) ++moved;
  ASSERT_LT(moved, qs.size());
  ASSERT_NE(moved, 3u);
  const std::size_t next = moved == 0 ? 1 : 0;
  game.run("click Level" + std::to_string(next));
  qs = game.state()["questions"];
  for (std::size_t i = 0; i < qs.size(); ++i) EXPECT_EQ(qs[i]["Down"], i == next) << i;
}

}  // namespace
