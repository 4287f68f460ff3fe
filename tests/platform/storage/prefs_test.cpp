// Stored integer preferences: the in-memory store, and the file store that survives a crash in
// the middle of a write and reads a corrupt file as empty.
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/engine/printing_log.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

struct FilePrefsTest : ::testing::Test {
  support::TempDir dir;
  eng::PrintingLog log{nullptr, true};
  fs::path file = dir.path / "prefs" / "prefs.json";
  void write(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

TEST(MemoryPrefs, KeepsIntegersByKey) {
  eng::MemoryPrefs p;
  EXPECT_FALSE(p.getInt("rate"));
  EXPECT_EQ(p.getInt("rate", 3), 3);
  p.setInt("rate", 0);
  p.setInt("NoAds", -1);
  EXPECT_EQ(p.getInt("rate"), 0);
  EXPECT_EQ(p.getInt("NoAds", 5), -1);
}

TEST_F(FilePrefsTest, ValuesSurviveARestart) {
  {
    eng::FilePrefs p(file, log);  // the folder does not exist yet
    p.setInt("rate", 1);
    p.setInt("NoAds", 2147483647);
    p.setInt("rate", 2);
    EXPECT_TRUE(p.lastWriteOk());
  }
  eng::FilePrefs again(file, log);
  EXPECT_EQ(again.getInt("rate"), 2);
  EXPECT_EQ(again.getInt("NoAds"), 2147483647);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FilePrefsTest, CorruptFilesReadAsEmptyAndAreReplacedOnTheNextWrite) {
  for (const std::string& text :
       std::vector<std::string>{"", "{\"rate\": 1", "[1, 2]", "\xff\xfe garbage", "42",
                                "{\"rate\": 1, \"big\": 1e400}", std::string(100000, '[')}) {
    write(text);
    log.lines().clear();
    eng::FilePrefs p(file, log);
    EXPECT_FALSE(p.getInt("rate")) << text;
    ASSERT_EQ(log.lines().size(), 1u) << text;
    EXPECT_EQ(log.lines()[0],
              "[0.000] log preferences file " + file.string() + " is corrupt; starting with none");
    p.setInt("rate", 1);
    EXPECT_EQ(eng::FilePrefs(file, log).getInt("rate"), 1) << text;
  }
}

TEST_F(FilePrefsTest, ValuesThatAreNotStoredIntegersAreSkipped) {
  write(R"({"rate": 1, "name": "x", "big": 4294967296, "half": 1.5, "neg": -3})");
  eng::FilePrefs p(file, log);
  EXPECT_EQ(p.getInt("rate"), 1);
  EXPECT_EQ(p.getInt("neg"), -3);
  EXPECT_FALSE(p.getInt("name"));
  EXPECT_FALSE(p.getInt("big"));
  EXPECT_FALSE(p.getInt("half"));
}

TEST_F(FilePrefsTest, ALeftoverTemporaryFileDoesNotMatter) {
  write(R"({"rate": 1})");
  std::ofstream(file.string() + ".tmp") << "{\"rate\": 9, trunc";
  eng::FilePrefs p(file, log);
  EXPECT_EQ(p.getInt("rate"), 1);
  p.setInt("NoAds", 1);
  EXPECT_EQ(eng::FilePrefs(file, log).getInt("rate"), 1);
}

TEST_F(FilePrefsTest, ACrashMidWriteLeavesAWholeFile) {
  // A child process rewrites the file as fast as it can and is killed at different moments; the
  // file it leaves always reads back as one of the values it wrote. Each round starts from a
  // file holding rate 0 only, so that what a round leaves cannot mix with an earlier round's.
  for (int round = 0; round < 12; ++round) {
    fs::remove(file);
    {
      eng::FilePrefs seed(file, log);
      seed.setInt("rate", 0);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      eng::SilentLog quiet;
      eng::FilePrefs p(file, quiet);
      for (int i = 1;; ++i) {
        p.setInt("rate", i);
        p.setInt("NoAds", i);
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + 1500 * round));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    log.lines().clear();
    eng::FilePrefs p(file, log);
    EXPECT_TRUE(log.lines().empty()) << "round " << round << ": " << support::fileBytes(file);
    ASSERT_TRUE(p.getInt("rate")) << support::fileBytes(file);
    const int rate = *p.getInt("rate");
    // NoAds is written right after rate: it is the same value or one less.
    const int noAds = p.getInt("NoAds", 0);
    EXPECT_TRUE(noAds == rate || noAds == rate - 1) << support::fileBytes(file);
  }
}

TEST_F(FilePrefsTest, AFailedWriteIsReportedAndTheValueKeptForThisRun) {
  fs::create_directories(dir.path);
  std::ofstream(dir.path / "blocker") << "a file where a folder should be";
  eng::FilePrefs p(dir.path / "blocker" / "prefs.json", log);
  p.setInt("rate", 1);
  EXPECT_FALSE(p.lastWriteOk());
  EXPECT_EQ(p.getInt("rate"), 1);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "[0.000] log could not write preferences file " +
                                    (dir.path / "blocker" / "prefs.json").string());
}

}  // namespace
