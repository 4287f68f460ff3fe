// The web's pack loader, run natively on a page of the test's own (its clock and its calls out):
// the order files are fetched in, what the game asks for going first, the pauses after failures
// (each file's, and the whole loader's while the server fails), and what it reads of the index.
#include "web/pack_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// The page: a clock the test moves, and every call the loader makes, kept.
struct FakePage final : web::PackPage {
  struct Fetch {
    std::size_t id;
    std::string url, file;
    double at;
  };
  double clock = 0;
  std::vector<Fetch> fetches;
  std::vector<bool> troubles;
  std::uint64_t arrived = 0, total = 0;
  double wakeAt = -1;  // when the loader asked to be pumped again (-1: not asked)

  double now() override { return clock; }
  void fetch(std::size_t id, const std::string& url, const std::string& file, std::uint64_t,
             const std::string&) override {
    fetches.push_back({id, url, file, clock});
  }
  void progress(std::uint64_t a, std::uint64_t t) override {
    arrived = a;
    total = t;
  }
  void trouble(bool failing) override { troubles.push_back(failing); }
  void wake(double ms) override { wakeAt = clock + ms; }
};

// A pack of files "f0", "f1", ... of 10 bytes each (file i is "f" + i) in the index, the files
// in `here` already under the root (they came with the page).
struct Site {
  support::TempDir dir;
  FakePage page;
  web::PackLoader loader{page};
  std::string root = (dir.path / "pack").string();

  explicit Site(int files, bool saveData = false, int early = -1,
                const std::vector<int>& here = {}) {
    nlohmann::json index{{"version", "v1"}, {"files", nlohmann::json::array()}};
    for (int i = 0; i < files; ++i)
      index["files"].push_back({{"path", name(i)}, {"bytes", 10}, {"sha256", "h"}});
    if (early >= 0) index["early"] = early;
    std::ofstream(dir.path / "index.json") << index.dump();
    fs::create_directories(root);
    for (int i : here) std::ofstream(fs::path(root) / name(i)) << "0123456789";
    std::string error;
    EXPECT_TRUE(loader.open((dir.path / "index.json").string(), root, "pack", saveData, error))
        << error;
  }
  static std::string name(int i) { return "f" + std::to_string(i); }
  std::string file(int i) const { return root + "/" + name(i); }

  // The files fetched so far, by number, in the order they were started.
  std::vector<int> fetched() const {
    std::vector<int> out;
    for (const auto& f : page.fetches) out.push_back(std::stoi(f.file.substr(root.size() + 2)));
    return out;
  }
  // Answers the latest fetch of file `i`.
  void answer(int i, bool ok) {
    for (auto f = page.fetches.rbegin(); f != page.fetches.rend(); ++f)
      if (f->file == file(i)) return loader.finished(f->id, ok);
    ADD_FAILURE() << "file " << i << " was not fetched";
  }
  // Moves the clock to the pump the loader asked for, until a fetch starts; the time it started.
  double untilNextFetch() {
    const std::size_t before = page.fetches.size();
    for (int k = 0; k < 10 && page.fetches.size() == before; ++k) {
      if (page.wakeAt < 0) break;
      page.clock = page.wakeAt;
      page.wakeAt = -1;
      loader.pump();
    }
    EXPECT_GT(page.fetches.size(), before) << "no fetch started";
    return page.fetches.empty() ? -1 : page.fetches.back().at;
  }
};

TEST(PackLoader, FetchesInIndexOrderFourAtATimeAndNotWhatCameWithThePage) {
  Site site(8, false, -1, {1});
  EXPECT_EQ(site.page.arrived, 10u);  // the file that came with the page
  EXPECT_EQ(site.page.total, 80u);
  EXPECT_TRUE(site.loader.arrived(site.file(1)));
  EXPECT_FALSE(site.loader.arrived(site.file(0)));
  site.loader.pump();
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(site.page.fetches[0].url, "pack/f0?v=v1");
  site.answer(0, true);  // one done: the next in order starts
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_TRUE(site.loader.arrived(site.file(0)));
  EXPECT_EQ(site.page.arrived, 20u);
  for (int i : {2, 3, 4, 5, 6, 7}) site.answer(i, true);
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(site.loader.done());
  EXPECT_EQ(site.page.arrived, 80u);
  EXPECT_TRUE(site.page.troubles.empty());
}

TEST(PackLoader, WhatTheGameAsksForGoesFirstTheLatestAskedFirst) {
  Site site(10);
  site.loader.pump();  // 0 to 3 under way
  site.loader.hurry(site.file(8));
  site.loader.hurry(site.file(6));
  site.loader.hurry(site.file(2));  // under way already: nothing more
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1, 2, 3}));
  site.answer(0, true);
  site.answer(1, true);
  site.answer(2, true);
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1, 2, 3, 6, 8, 4}));
}

TEST(PackLoader, WithSaveDataOnlyTheEarlyFilesComeUnasked) {
  Site site(6, true, 2);
  EXPECT_EQ(site.page.total, 20u);
  site.loader.pump();
  site.answer(0, true);
  site.answer(1, true);
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(site.loader.done());
  site.loader.hurry(site.file(4));  // asked for: fetched, and counted from now on
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(site.page.total, 30u);
  EXPECT_FALSE(site.loader.done());
  site.answer(4, true);
  EXPECT_TRUE(site.loader.done());
}

TEST(PackLoader, WhileTheServerFailsOneFetchBetweenPausesThatDouble) {
  // With many files each probe is another file; with one, the same file tried while the server
  // fails waits for the server and no longer.
  for (const int files : {12, 1}) {
    SCOPED_TRACE(files);
    Site site(files);
    site.loader.pump();
    // The fetches under way meet the same outage: one failure, one pause of 0.5 s.
    for (int i = 0; i < std::min(files, 4); ++i) site.answer(i, false);
    EXPECT_TRUE(site.page.troubles.empty());
    std::vector<double> gaps;
    double last = 0;
    for (int round = 0; round < 6; ++round) {
      const std::size_t before = site.page.fetches.size();
      const double at = site.untilNextFetch();
      EXPECT_EQ(site.page.fetches.size(), before + 1) << "one fetch at a time";
      gaps.push_back(at - last);
      last = at;
      site.loader.finished(site.page.fetches.back().id, false);
    }
    EXPECT_EQ(gaps, (std::vector<double>{500, 1000, 2000, 4000, 5000, 5000}));
    // Told once after three failures in a row, and once more when the server answers.
    EXPECT_EQ(site.page.troubles, (std::vector<bool>{true}));
    const std::size_t before = site.page.fetches.size();
    site.untilNextFetch();
    site.loader.finished(site.page.fetches.back().id, true);
    EXPECT_EQ(site.page.troubles, (std::vector<bool>{true, false}));
    const std::size_t more = files > 1 ? 4 : 0;  // four at a time again
    EXPECT_EQ(site.page.fetches.size(), before + 1 + more);
  }
}

TEST(PackLoader, AFileThatKeepsComingWrongWaitsLongerEachTime) {
  // Only file 0 comes ahead; each time it fails, another file the game asks for comes right, so
  // that the server is seen to answer and file 0's own pause is what holds it back.
  Site site(12, true, 1);
  site.loader.pump();
  std::vector<double> gaps;
  double last = 0;
  for (int round = 1; round <= 8; ++round) {
    site.answer(0, false);
    site.loader.hurry(site.file(round));
    site.page.clock += 500;  // the loader's own pause after the failure
    site.loader.pump();
    ASSERT_EQ(site.page.fetches.back().file, site.file(round));
    site.answer(round, true);
    const double at = site.page.fetches.back().file == site.file(0) ? site.page.fetches.back().at
                                                                    : site.untilNextFetch();
    ASSERT_EQ(site.page.fetches.back().file, site.file(0));
    gaps.push_back(at - last);
    last = at;
  }
  EXPECT_EQ(gaps, (std::vector<double>{500, 1000, 2000, 4000, 8000, 16000, 30000, 30000}));
}

TEST(PackLoader, BackOnlineEveryPauseEndsAtOnce) {
  Site site(8);
  site.loader.pump();
  for (int i : {0, 1, 2, 3}) site.answer(i, false);
  site.page.clock = 100;        // every file's pause and the loader's run to 500 ms
  site.loader.setOnline(true);  // at once, though the server failed last: one fetch to see
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1, 2, 3, 0}));
  site.answer(0, true);
  EXPECT_EQ(site.fetched(), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 4}));

  Site offline(8);
  offline.loader.setOnline(false);
  offline.loader.pump();
  offline.loader.hurry(offline.file(5));
  EXPECT_TRUE(offline.page.fetches.empty()) << "nothing starts offline";
  offline.loader.setOnline(true);
  EXPECT_EQ(offline.fetched(), (std::vector<int>{5, 0, 1, 2}));
}

TEST(PackLoader, ReadsTheIndexAndKeepsItsPathsInTheRoot) {
  support::TempDir dir;
  const std::string root = (dir.path / "pack").string();
  std::ofstream(dir.path / "index.json") << R"({"files": [
    {"path": "Music/cat.ogg", "bytes": 5, "rate": 44100, "channels": 1, "frames": 88200},
    {"path": "Sprites/a b.png", "bytes": 5},
    {"path": "/etc/passwd"}, {"path": "../out"}, {"path": "a/../../out"}, {"path": ""},
    {"path": 7}, "text"]})";
  FakePage page;
  web::PackLoader loader(page);
  std::string error;
  ASSERT_TRUE(loader.open((dir.path / "index.json").string(), root, "pack", false, error));
  EXPECT_TRUE(loader.listed(root + "/Music/cat.ogg"));
  for (const char* p : {"//etc/passwd", "/../out", "/a/../../out"})
    EXPECT_FALSE(loader.listed(root + p)) << p;
  EXPECT_FALSE(loader.listed("/etc/passwd"));
  EXPECT_TRUE(loader.arrived("/elsewhere/not-listed.png"))
      << "a file not in the pack waits for nothing";
  eng::SoundInfo info;
  ASSERT_TRUE(loader.sound(root + "/Music/cat.ogg", info));
  EXPECT_EQ(info.rate, 44100);
  EXPECT_EQ(info.frames, 88200);
  EXPECT_FALSE(loader.sound(root + "/Sprites/a b.png", info));
  loader.pump();
  ASSERT_EQ(page.fetches.size(), 2u);
  EXPECT_EQ(page.fetches[1].url, "pack/Sprites/a%20b.png");
  EXPECT_TRUE(fs::is_directory(root + "/Music"));

  for (const char* bad : {"", "not json", R"({"files": 3})", "[]"}) {
    std::ofstream(dir.path / "bad.json") << bad;
    web::PackLoader other(page);
    EXPECT_FALSE(other.open((dir.path / "bad.json").string(), root, "pack", false, error)) << bad;
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
  }
  web::PackLoader missing(page);
  EXPECT_FALSE(missing.open((dir.path / "none.json").string(), root, "pack", false, error));
}

}  // namespace
