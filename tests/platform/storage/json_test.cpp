// The JSON reader: node access, text and truth values, parse errors that say where, and the
// bounds on nesting and size.
#include "platform/storage/json.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fixture.h"

namespace {

eng::JsonDoc parse(const std::string& text) {
  std::string error;
  auto doc = eng::JsonDoc::parse(text, error);
  EXPECT_TRUE(doc) << error;
  return doc ? std::move(*doc) : eng::JsonDoc();
}

TEST(Json, NodesGiveCountsElementsAndMembers) {
  const auto doc = parse(R"([{"image1": "cat", "n": 12}, [1, 2], "x"])");
  const eng::JsonNode root = doc.root();
  EXPECT_EQ(root.count(), 3u);
  EXPECT_EQ(root.at(0).count(), 2u);
  EXPECT_EQ(root.at(0).member("image1").text(), "cat");
  EXPECT_EQ(root.at(0).member("n").text(), "12");
  EXPECT_FALSE(root.at(0).member("missing").exists());
  EXPECT_FALSE(root.at(3).exists());
  EXPECT_FALSE(root.member("image1").exists()) << "an array has no members";
  EXPECT_EQ(root.at(2).count(), 0u);
  // Walking on from a missing node stays missing instead of failing.
  EXPECT_FALSE(root.at(9).member("a").at(0).text());
}

TEST(Json, TextOfValues) {
  // Numbers read back as they are written, also where the parsed value would print otherwise.
  const auto doc = parse(R"({"s": "Кот и пёс", "i": 12, "f": 1.5, "t": true, "z": null, "a": [],
    "o": {}, "f0": 1.50, "e": 1E2, "big": 123456789012345678901234567890,
    "dup": 2.50, "dup": 7, "shape": {"x": 1.50}, "shape": [2.5], "deep": [{"x": [0, 3.10]}]})");
  const auto r = doc.root();
  const struct {
    const char* key;
    std::optional<std::string> want;
  } cases[] = {{"s", "Кот и пёс"},
               {"i", "12"},
               {"f", "1.5"},
               {"t", "true"},
               {"z", std::nullopt},
               {"a", std::nullopt},
               {"o", std::nullopt},
               {"missing", std::nullopt},
               {"f0", "1.50"},
               {"e", "1E2"},
               {"big", "123456789012345678901234567890"},
               {"dup", "7"}};
  EXPECT_EQ(r.member("shape").at(0).text(), "2.5");
  for (const auto& c : cases) EXPECT_EQ(r.member(c.key).text(), c.want) << c.key;
  EXPECT_EQ(r.member("deep").at(0).member("x").at(1).text(), "3.10");
  EXPECT_EQ(r.member("f0").number(), 1.5) << "the value itself is the number";
}

TEST(Json, TruthValues) {
  const auto doc = parse(R"({"T": true, "F": false, "sTrue": "True", "sFalse": " FALSE ",
    "empty": "", "yes": "yes", "zero": 0, "one": 1, "null": null})");
  const auto r = doc.root();
  const struct {
    const char* key;
    bool want;
  } cases[] = {{"T", true},      {"F", false},      {"sTrue", true}, {"sFalse", false},
               {"empty", false}, {"yes", true},     {"zero", true},  {"one", true},
               {"null", false},  {"missing", false}};
  for (const auto& c : cases) EXPECT_EQ(r.member(c.key).truth(), c.want) << c.key;
}

TEST(Json, ParseErrorsSayWhereAndWhatOnce) {
  const struct {
    std::string text, want;
  } cases[] = {
      {"{\n  \"a\": 1,\n  \"b\": x\n}",
       "line 3, column 8: syntax error while parsing value - invalid literal; last read: '\"b\": "
       "x'"},
      // Columns count characters: the Cyrillic name is four characters of two bytes.
      {"{\"кошк\": ]}",
       "line 1, column 10: syntax error while parsing value - unexpected ']'; "
       "expected '[', '{', or a literal"},
      {"",
       "line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      // Beyond the range of a double: an error with its place, not an abort.
      {"{\n  \"a\": [1, 1e400]\n}", "line 2, column 12: number overflow parsing '1e400'"},
      {"-1e400", "line 1, column 1: number overflow parsing '-1e400'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(eng::JsonDoc::parse(c.text, error));
    EXPECT_EQ(error, c.want);
    EXPECT_EQ(error.find("parse error"), std::string::npos) << error;
  }
}

TEST(Json, NestingAndSizeAreBoundedBeforeAnythingIsBuilt) {
  std::string error;
  // As deep as allowed parses; one level more is refused at the bracket that goes too deep, also
  // with brackets inside strings that do not count.
  const std::string ok =
      std::string(eng::kJsonMaxDepth, '[') + std::string(eng::kJsonMaxDepth, ']');
  EXPECT_TRUE(eng::JsonDoc::parse(ok, error)) << error;
  EXPECT_TRUE(eng::JsonDoc::parse("[\"[[[[\\\"[[[[\"]", error)) << error;
  const std::string deep = "{\"a\":\n" + std::string(eng::kJsonMaxDepth, '[');
  EXPECT_FALSE(eng::JsonDoc::parse(deep, error));
  EXPECT_EQ(error, "line 2, column 128: nested deeper than 128 levels");
  // A hundred megabytes of brackets: refused by its size, at once and without reading it whole.
  support::TempDir dir;
  const auto file = dir.path / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    const std::string chunk(1 << 20, '[');
    for (int i = 0; i < 100; ++i) out << chunk;
  }
  EXPECT_FALSE(eng::JsonDoc::parseFile(file, error));
  EXPECT_EQ(error, file.string() + ": larger than 8 MB, too large for a data file");
  // Under the size bound, the nesting bound turns such a text away.
  EXPECT_FALSE(eng::JsonDoc::parse(std::string(eng::kJsonMaxBytes, '['), error));
  EXPECT_EQ(error, "line 1, column 129: nested deeper than 128 levels");
}

TEST(Json, IntegersAreTold) {
  std::string error;
  auto doc = eng::JsonDoc::parse(
      R"({"i": -3, "u": 18446744073709551615, "f": 1.0, "e": 1e2, "s": "1"})", error);
  ASSERT_TRUE(doc) << error;
  const auto r = doc->root();
  EXPECT_EQ(r.member("i").integer(), -3);
  EXPECT_FALSE(r.member("u").integer()) << "beyond a long long";
  EXPECT_FALSE(r.member("f").integer());
  EXPECT_FALSE(r.member("e").integer());
  EXPECT_FALSE(r.member("s").integer());
}

}  // namespace
