// The `animals --headless` program as another program sees it: exit statuses with their
// messages, output flushed before the next line is read, repeatable runs from --seed, and the
// file-backed preferences of --prefs.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Starts the program as a child process on an asset pack and checks what comes back. Most tests
// hand a whole script to support::runAnimals and compare the status and the two output streams it
// returns, with any extra options placed after the fixed ones. The pipe test forks its own child
// instead, because it must see replies while the input is still open. Files besides the pack live
// in fresh mkdtemp directories, so runs at the same time do not share them.
std::vector<std::string> withPack(const support::Pack& pack, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--headless", "--assets", pack.root().string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(RunnerProcess, ExitStatusesSayHowTheRunEnded) {
  support::Pack pack(48);
  // mkdtemp writes the final name over the X's in place, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/animals-bad-data-XXXXXX";
  const fs::path badData = ::mkdtemp(tmpl);
  std::ofstream(badData / "scene.json") << "{\"objects\": [}";
  const struct {
    std::vector<std::string> extra;
    std::string script;
    int status;
    std::string err;  // the start of standard error
  } cases[] = {
      {{}, "# nothing to do\n\nwait 0.5\n", 0, ""},
      {{}, "wait 0.1", 0, ""},  // the last line needs no line break
      {{}, "call StartGame\nfly\nwait 1\n", 2, "error: unknown command 'fly'\n"},
      {{}, "call Exit\nfly\n", 0, ""},  // the game quit: the rest of the script is not read
      {{}, "click Pn_Timer\n", 2, "error: object 'Pn_Timer' is not active\n"},
      {{"--fps", "0"}, "", 2, "error: --fps expects"},
      {{"--help"}, "fly\n", 0, ""},  // the usage, and nothing run
      {{"/no/such/script"}, "", 2, "error: cannot read script '/no/such/script'\n"},
      {{"--data", badData.string()},
       "wait 1\n",
       1,
       "error: " + (badData / "scene.json").string() + ": line 1"},
  };
  for (const auto& c : cases) {
    const auto r = support::runAnimals(withPack(pack, c.extra), c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.script;
    // An empty prefix matches any text, so the comparison above proves nothing for these cases;
    // standard error must be checked to be empty as well.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
  fs::remove_all(badData);
}

TEST(RunnerProcess, CommandsAfterAnErrorDoNotRun) {
  support::Pack pack(48);
  const auto r = support::runAnimals(withPack(pack), "dump Pn_Start\nbogus\ndump PnLng\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("{\"name\":\"Pn_Start\""), std::string::npos);
  EXPECT_EQ(r.out.find("{\"name\":\"PnLng\""), std::string::npos);
}

// Drives the program through pipes: each reply must arrive before the next command is sent.
TEST(RunnerProcess, AnswersEachLineBeforeReadingTheNext) {
  support::Pack pack(48);
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child has to close its copy of the write end of its own input, or it would hold that pipe
  // open itself and never see the end of input.
  if (pid == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    std::vector<std::string> args = withPack(pack);
    std::string bin = ANIMALS_BINARY;
    // argv holds bare pointers into bin and args, so neither may change or go away before execv.
    std::vector<char*> argv{bin.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  std::string buffer;
  // Reads until a line starting with `prefix` arrived; fails after 20 s of silence.
  auto awaitLine = [&](const std::string& prefix) {
    for (;;) {
      // The whole buffer is scanned again after each read, so a line split across two reads is
      // still found once its start is complete. Text left from earlier waits is searched too, so
      // each wait needs a prefix that has not appeared before.
      std::istringstream lines(buffer);
      for (std::string l; std::getline(lines, l);)
        if (l.rfind(prefix, 0) == 0) return true;
      pollfd p{fromChild[0], POLLIN, 0};
      if (::poll(&p, 1, 20'000) <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(fromChild[0], chunk, sizeof chunk);
      // Zero means the child closed its output, after which no reply can come.
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
  };
  // ASSERT_EQ returns from the function it stands in, so this lambda must return void, and a
  // failed write leaves only the lambda, not the test.
  auto send = [&](const std::string& line) {
    ASSERT_EQ(::write(toChild[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  // Input stays open during both waits, so a reply held back until exit would not arrive and the
  // wait would time out.
  send("dump PnLng\n");
  EXPECT_TRUE(awaitLine("{\"name\":\"PnLng\"")) << buffer;
  send("call StartGame\nwait 1\ndump Level11\n");
  EXPECT_TRUE(awaitLine("{\"name\":\"Level11\"")) << buffer;
  ::close(toChild[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fromChild[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RunnerProcess, TheSameSeedRepeatsARunExactly) {
  support::Pack pack(48);
  const std::string script =
      "call StartGame\nwait 1\nclick ButShuffle\nwait 1\nclick ButAnimRandom\nwait 5\nstate\n";
  const auto a = support::runAnimals(withPack(pack, {"--seed", "7"}), script);
  const auto b = support::runAnimals(withPack(pack, {"--seed", "7"}), script);
  const auto c = support::runAnimals(withPack(pack, {"--seed", "8"}), script);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out) << "another seed gives another shuffle";
}

TEST(RunnerProcess, PrefsFileKeepsValuesAcrossRunsAndACorruptOneIsReadAsEmpty) {
  support::Pack pack(48);
  char tmpl[] = "/tmp/animals-prefs-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const fs::path file = dir / "prefs.json";
  auto first = support::runAnimals(withPack(pack, {"--prefs", file.string(), "--pref", "rate=3"}),
                                   "wait 0.1\n");
  ASSERT_EQ(first.status, 0) << first.err;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The option was given as text, but the file must hold the number 3: a JSON string "3" would not
  // compare equal.
  EXPECT_EQ(nlohmann::json::parse(text.str())["rate"], 3);
  // A second run starts from the stored value (an option given again would overwrite it).
  auto second = support::runAnimals(withPack(pack, {"--prefs", file.string(), "--pref", "NoAds=1"}),
                                    "wait 0.1\n");
  ASSERT_EQ(second.status, 0) << second.err;
  std::ifstream in2(file);
  std::stringstream text2;
  text2 << in2.rdbuf();
  const auto stored = nlohmann::json::parse(text2.str());
  EXPECT_EQ(stored["rate"], 3);
  EXPECT_EQ(stored["NoAds"], 1);

  // The temporary stream is closed at the end of this statement, so the cut-off text is on disk
  // before the next run starts.
  std::ofstream(file, std::ios::trunc) << "{\"rate\": ";
  const auto corrupt =
      support::runAnimals(withPack(pack, {"--prefs", file.string()}), "wait 0.1\n");
  EXPECT_EQ(corrupt.status, 0) << corrupt.err;
  EXPECT_NE(corrupt.out.find("[0.000] log preferences file " + file.string() +
                             " is corrupt; starting with none"),
            std::string::npos)
      << corrupt.out;
  fs::remove_all(dir);
}

}  // namespace
