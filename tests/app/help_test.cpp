// `animals --help` lists every command and option of the headless runner, and nothing it does
// not know: the lists are read from the usage and set against the runner's own tables.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "frontend/session.h"
#include "frontend/session_options.h"
#include "support/fixture.h"

namespace {

// The first word of each comma-separated item of the usage's section `title` (up to the next
// line that does not start with a blank).
std::set<std::string> listed(const std::string& usage, const std::string& title) {
  const auto at = usage.find(title);
  if (at == std::string::npos) return {};
  std::string section = usage.substr(at + title.size());
  for (std::size_t nl = section.find('\n'); nl != std::string::npos;
       nl = section.find('\n', nl + 1))
    if (nl + 1 >= section.size() || section[nl + 1] != ' ') {
      section.resize(nl);
      break;
    }
  std::set<std::string> words;
  std::stringstream items(section);
  for (std::string item; std::getline(items, item, ',');) {
    std::stringstream one(item);
    std::string word;
    if (one >> word) words.insert(word);
  }
  return words;
}

TEST(Help, ListsEveryCommandAndOptionOfTheRunner) {
  const auto r = support::runAnimals({"--help"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> commands;
  for (std::string_view c : frontend::Session::commandNames()) commands.emplace(c);
  EXPECT_EQ(listed(r.out, "headless commands:"), commands) << r.out;
  const auto options = frontend::sessionOptionNames();
  EXPECT_EQ(listed(r.out, "headless options:"),
            std::set<std::string>(options.begin(), options.end()))
      << r.out;
}

}  // namespace
