// Settings: nested objects flattened to dotted keys, numbers read strictly, command-line
// overrides, and load errors that name the file.
#include "platform/storage/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fixture.h"

namespace {

TEST(Settings, FlattensNestedObjectsAndReadsNumbersStrictly) {
  support::TempDir dir;
  std::ofstream(dir.path / "settings.json")
      << R"({"ads": {"banner_id": "ca-1", "load_seconds": 1.5, "odd": "2s", "nested": {"deep": true}},
            "store": "https://example.org/app", "list": [1, 2]})";
  eng::Settings s;
  std::string error;
  ASSERT_TRUE(s.load(dir.path / "settings.json", error)) << error;
  EXPECT_EQ(s.get("ads.banner_id"), "ca-1");
  EXPECT_EQ(s.get("ads.nested.deep"), "true");
  EXPECT_EQ(s.get("store"), "https://example.org/app");
  EXPECT_FALSE(s.has("list")) << "arrays are not settings";
  EXPECT_EQ(s.get("missing", "fallback"), "fallback");
  EXPECT_DOUBLE_EQ(s.number("ads.load_seconds", 0), 1.5);
  EXPECT_DOUBLE_EQ(s.number("ads.odd", 9), 9) << "a number with trailing text is not a number";
  EXPECT_DOUBLE_EQ(s.number("ads.banner_id", 9), 9);
  EXPECT_DOUBLE_EQ(s.number("missing", 4), 4);
  s.set("ads.load_seconds", "3");  // as --ad-load-seconds does
  EXPECT_DOUBLE_EQ(s.number("ads.load_seconds", 0), 3);
}

TEST(Settings, LoadErrorsNameTheFile) {
  support::TempDir dir;
  const auto bad = dir.path / "bad.json", list = dir.path / "list.json",
             none = dir.path / "none.json";
  const auto huge = dir.path / "huge.json", deep = dir.path / "deep.json";
  std::ofstream(bad) << "{\"a\": }";
  std::ofstream(list) << "[1]";
  std::ofstream(huge) << "{\"ads\": {\"load_seconds\": 1e400}}";
  // Twenty thousand levels of objects (once half a gigabyte while flattened).
  {
    std::ofstream out(deep);
    for (int i = 0; i < 20000; ++i) out << "{\"k\":";
    out << "1" << std::string(20000, '}');
  }
  const struct {
    std::filesystem::path file;
    std::string want;
  } cases[] = {
      {bad, bad.string() + ": line 1, column 7: syntax error while parsing value - unexpected '}'; "
                           "expected '[', '{', or a literal"},
      {list, list.string() + ": the settings must be a JSON object"},
      {huge, huge.string() + ": line 1, column 26: number overflow parsing '1e400'"},
      {deep, deep.string() + ": line 1, column 641: nested deeper than 128 levels"},
      {none, none.string() + ": cannot be read"},
  };
  for (const auto& c : cases) {
    eng::Settings s;
    std::string error;
    EXPECT_FALSE(s.load(c.file, error));
    EXPECT_EQ(error, c.want);
  }
}

}  // namespace
