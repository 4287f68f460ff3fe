// The front-end kit: the parsers take the whole text or nothing, the option reader hands out
// values, and the script loop stops at the first line that does not go on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "frontend/parse.h"
#include "frontend/script.h"

namespace {

TEST(FrontendParse, WholeNumbersSecondsAndSizes) {
  struct Case {
    const char* text;
    bool whole, seconds, size;
  };
  const Case cases[] = {
      {"12", true, true, false},       {"", false, false, false},
      {"1.5", false, true, false},     {"-3", true, false, false},
      {"3x", false, false, false},     {"2s", false, false, false},
      {"nan", false, false, false},    {"inf", false, false, false},
      {"1e10", false, false, false},  // more than a billion seconds
      {"640x480", false, false, true}, {"640x0", false, false, false},
      {"640x-1", false, false, false}, {"640x480x2", false, false, false},
      {" 7", false, true, false},  // stod passes over leading blanks, as the runner always did
  };
  for (const Case& c : cases) {
    int n = 0, w = 0, h = 0;
    double s = 0;
    EXPECT_EQ(frontend::parseWhole(c.text, n), c.whole) << c.text;
    EXPECT_EQ(frontend::parseSeconds(c.text, s), c.seconds) << c.text;
    EXPECT_EQ(frontend::parseSize(c.text, w, h), c.size) << c.text;
  }
  int w = 0, h = 0;
  ASSERT_TRUE(frontend::parseSize("640x480", w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // --quit-after's seconds: a plain number only.
  for (const char* bad : {"", " 2", "2s", "nan", "inf", "-1", "1e999"}) {
    double s = 0;
    EXPECT_FALSE(frontend::parsePlainSeconds(bad, s)) << bad;
  }
  double s = 0;
  ASSERT_TRUE(frontend::parsePlainSeconds("2.5", s));
  EXPECT_EQ(s, 2.5);
  unsigned char small = 0;
  EXPECT_FALSE(frontend::parseWhole("300", small));  // does not fit
}

TEST(FrontendOptions, ValuesAndTheMissingOne) {
  const std::vector<std::string> args{"--fps", "30", "--stats", "--seed"};
  frontend::OptionReader r(args);
  std::string error;
  std::vector<std::string> seen;
  while (r.next()) {
    seen.push_back(r.arg());
    if (r.arg() == "--fps" || r.arg() == "--seed") {
      const std::string* v = r.value(error);
      seen.push_back(v ? *v : "<none>");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"--fps", "30", "--stats", "--seed", "<none>"}));
  EXPECT_EQ(error, "--seed needs a value");
}

TEST(FrontendScript, StopsAtTheFirstLineThatDoesNotGoOn) {
  using frontend::ScriptEnd;
  using frontend::Step;
  struct Case {
    const char* last;
    ScriptEnd end;
    int status, linesRun;
  };
  const Case cases[] = {{"ok", ScriptEnd::Done, 0, 3},
                        {"quit", ScriptEnd::Quit, 0, 2},
                        {"bad", ScriptEnd::Error, 2, 2},
                        {"fail", ScriptEnd::Failed, 1, 2}};
  for (const Case& c : cases) {
    std::istringstream in(std::string("ok\n") + c.last + "\nok\n");
    int run = 0, after = 0;
    std::string error;
    const ScriptEnd end = frontend::playScript(
        in,
        [&](const std::string& line, std::string& err) {
          ++run;
          if (line == "quit") return Step::Quit;
          if (line == "bad") err = "bad line";
          if (line == "bad") return Step::Error;
          if (line == "fail") return Step::Failed;
          return Step::Ok;
        },
        error, [&] { ++after; });
    EXPECT_EQ(end, c.end) << c.last;
    EXPECT_EQ(frontend::exitStatus(end), c.status) << c.last;
    EXPECT_EQ(run, c.linesRun) << c.last;
    EXPECT_EQ(after, run) << c.last;  // the runner flushes after every line, the last one too
  }
}

}  // namespace
