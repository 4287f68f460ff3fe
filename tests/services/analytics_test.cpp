// The analytics wrapper (its guard, its events, one live wrapper per scene) and the local client
// the game ships with (the readiness check on a worker thread, the events file).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/printing_log.h"
#include "platform/sim/sim_device.h"
#include "platform/storage/prefs.h"
#include "services/game_analytics.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A temporary folder, removed with the object.
struct TempDir {
  TempDir() {
    std::random_device rd;
    // The random number keeps the folders of different tests, or of test runs going on together,
    // apart.
    path = fs::temp_directory_path() / ("animals-analytics-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    // With an error code, remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// A game data folder: the game's scene and settings, edited, and its texts.
void writeData(const fs::path& dir, const std::function<void(json& scene, json& settings)>& edit) {
  const fs::path src = fs::path(ANIMALS_SOURCE_DIR) / "data";
  json scene = json::parse(std::ifstream(src / "scene.json"));
  json settings = json::parse(std::ifstream(src / "settings.json"));
  edit(scene, settings);
  std::ofstream(dir / "scene.json") << scene.dump(1);
  std::ofstream(dir / "settings.json") << settings.dump(1);
  fs::copy_file(src / "texts.json", dir / "texts.json", fs::copy_options::overwrite_existing);
}

// Sets the flag on the first component of each object named GameAnalytics, so the wrapper has to
// stay first in that object's component list.
void setDisabled(json& scene, bool disabled) {
  for (auto& o : scene["objects"])
    if (o["name"] == "GameAnalytics") o["components"][0]["disableAnalytics"] = disabled;
}

// Selects animal 3 and opens its card, which reports the level-up event.
void openCard(support::Game& game) {
  game.run("call StartGame");
  game.run("wait 1");
  // The same button is clicked twice: the first click selects the animal, the second, 3 simulated
  // seconds later, opens the card.
  game.run("click Level3");
  game.run("wait 3");
  game.run("click Level3");
}

TEST(Analytics, GuardDropsEventsWhenDisabledOrUnavailable) {
  struct Case {
    bool disabled;
    const char* status;
    bool sent;
  };
  // All four combinations of flag and status; events are expected only where the wrapper is
  // enabled and the client available.
  for (const Case& k : {Case{false, "available", true}, Case{true, "available", false},
                        Case{false, "unavailable", false}, Case{true, "unavailable", false}}) {
    SCOPED_TRACE(std::string(k.disabled ? "disabled, " : "enabled, ") + k.status);
    support::Pack pack;
    TempDir data;
    writeData(data.path, [&](json& scene, json&) { setDisabled(scene, k.disabled); });
    support::Game game(pack, {"--data", data.path.string(), "--analytics", k.status});
    EXPECT_TRUE(game.saw(std::string("analytics status ") + k.status, "0.000"));
    // canUse follows the client's status alone: in the disabled but available case it is true
    // although no event goes out.
    EXPECT_EQ(game.state()["analytics"]["canUse"], std::string(k.status) == "available");
    openCard(game);
    game.run("click ButQuizWhere");
    EXPECT_EQ(game.saw("analytics event level_up level=en-a3"), k.sent);
    EXPECT_EQ(game.saw("analytics event Start_Proverka"), k.sent);
  }
}

TEST(Analytics, EventsFileHoldsOneJsonLinePerEvent) {
  support::Pack pack;
  TempDir data;
  // The player folder is made by the test because a missing parent folder makes the client
  // unavailable instead of being created.
  const fs::path events = data.path / "player" / "events.jsonl";
  fs::create_directories(events.parent_path());
  writeData(data.path,
            [&](json&, json& settings) { settings["analytics"]["file"] = events.string(); });
  support::Game game(pack, {"--data", data.path.string()});
  openCard(game);
  // Read before any further wait, so it equals the simulated time at which the level_up event was
  // logged.
  const double cardAt = game.state()["time"];
  game.run("wait 1");
  game.run("click ButQuizWhere");
  // Closing the panel lets the next click start the quiz again, which gives two Start_Proverka
  // lines after the level_up line, three in all.
  game.run("click PnProverNew_Close");
  game.run("click ButQuizWhere");

  std::ifstream in(events);
  std::vector<json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
  // An ASSERT, because the checks below index the vector up to 2.
  ASSERT_EQ(lines.size(), 3u);
  // Whole objects are compared, so an extra or a missing member fails as well.
  EXPECT_EQ(lines[0],
            (json{{"time", cardAt}, {"name", "level_up"}, {"params", {{"level", "en-a3"}}}}));
  EXPECT_EQ(lines[1]["name"], "Start_Proverka");
  EXPECT_EQ(lines[1]["params"], json::object());
  EXPECT_DOUBLE_EQ(lines[1]["time"].get<double>(), cardAt + 1);
  EXPECT_EQ(lines[2]["name"], "Start_Proverka") << "each start of the quiz is reported";
}

TEST(Analytics, EventsFileKeepsTheNewestEventsWithinItsBounds) {
  // An events file left by earlier runs, at or past a bound; the card's event then goes in.
  const struct {
    const char* name;
    std::size_t lines, lineBytes;
    std::size_t wantLines;  // the old lines kept
  } cases[] = {
      {"below both bounds", 999, 60, 999},
      {"a thousand events", 1000, 60, 749},
      {"256 KB", 300, 1000, 196},
      {"one event larger than the bounds", 1, 300 * 1024, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::Pack pack;
    TempDir data;
    const fs::path events = data.path / "events.jsonl";
    {
      std::ofstream out(events);
      for (std::size_t i = 0; i < c.lines; ++i) {
        std::string l = json{{"name", "old"}, {"n", i}}.dump();
        // Pads each line to exactly lineBytes, newline included: the 20 characters of
        // {"n":0,"name":"old"} get 39 spaces for a 60-byte line. JSON allows trailing spaces, so
        // padded lines still parse. lineBytes must exceed the text's length, as the subtraction is
        // unsigned.
        out << l << std::string(c.lineBytes - l.size() - 1, ' ') << "\n";
      }
    }
    writeData(data.path,
              [&](json&, json& settings) { settings["analytics"]["file"] = events.string(); });
    support::Game game(pack, {"--data", data.path.string()});
    openCard(game);
    std::ifstream in(events);
    std::vector<json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), c.wantLines + 1);
    EXPECT_EQ(lines.back()["name"], "level_up");
    // Old lines are numbered from 0, so the first one left shows how many were dropped: 1000 - 749
    // = 251, or 300 - 196 = 104. With none kept, the front line is the new event, which has no
    // "n".
    if (c.wantLines > 0) {
      EXPECT_EQ(lines.front()["n"], c.lines - c.wantLines) << "the newest are kept";
    }
    EXPECT_LE(fs::file_size(events), 256u * 1024);
  }
}

long peakMemoryKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(Analytics, DamagedEventsFileIsReadInBoundedMemoryAndNeverSwallowsTheNextEvent) {
  const std::string old = json{{"name", "old"}}.dump();
  const struct {
    const char* name;
    std::string bytes;           // what the file holds before the card's event
    std::uint64_t sparseTo = 0;  // then made this long with zeros, taking no room
    std::size_t eventsAfter;     // the events it holds after, the card's included
  } cases[] = {
      {"a line longer than an event", old + "\n" + std::string(10000, 'x') + "\n", 0, 2},
      {"a last line with no newline", old + "\n{\"name\": \"cut", 0, 2},
      {"binary", std::string("\x00\xff\x01{\n\x00\x7f\n", 8) + old + "\n" + std::string(2, '\0'), 0,
       2},
      {"one line of 300 MB", old + "\n", 300u << 20, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::Pack pack;
    TempDir data;
    const fs::path events = data.path / "events.jsonl";
    std::ofstream(events, std::ios::binary) << c.bytes;
    if (c.sparseTo) fs::resize_file(events, c.sparseTo);
    writeData(data.path,
              [&](json&, json& settings) { settings["analytics"]["file"] = events.string(); });
    const long before = peakMemoryKb();
    support::Game game(pack, {"--data", data.path.string()});
    openCard(game);
    EXPECT_LT(peakMemoryKb() - before, 64 * 1024) << "KB more at the peak";
    std::ifstream in(events, std::ios::binary);
    std::vector<json> parsed;
    for (std::string l; std::getline(in, l);)
      if (json::accept(l)) parsed.push_back(json::parse(l));
    ASSERT_EQ(parsed.size(), c.eventsAfter);
    EXPECT_EQ(parsed.front()["name"], "old");
    EXPECT_EQ(parsed.back()["name"], "level_up") << "the card's event is a line of its own";
    EXPECT_LE(fs::file_size(events), 256u * 1024);
  }
}

TEST(Analytics, EventsFileThatCannotBeWrittenMakesTheClientUnavailable) {
  support::Pack pack;
  TempDir data;
  writeData(data.path, [&](json&, json& settings) {
    // The folder is deliberately not made, so the events file cannot be opened; the last check
    // makes sure the client did not create it either.
    settings["analytics"]["file"] = (data.path / "no-such-folder" / "events.jsonl").string();
  });
  support::Game game(pack, {"--data", data.path.string()});
  EXPECT_TRUE(game.saw("analytics status unavailable"));
  openCard(game);
  EXPECT_FALSE(game.saw("analytics event level_up level=en-a3"));
  EXPECT_FALSE(fs::exists(data.path / "no-such-folder"));
}

// A second wrapper in the scene removes itself; the first one keeps serving.
TEST(Analytics, SecondWrapperRemovesItself) {
  support::Pack pack;
  TempDir data;
  // The folder gets a scene file and no settings.json, and the scene holds nothing but the two
  // wrappers.
  std::ofstream(data.path / "scene.json") << R"({"objects": [
      {"name": "First", "components": [{"type": "GameAnalytics"}]},
      {"name": "Second", "components": [{"type": "GameAnalytics"}]}]})";
  support::Game game(pack, {"--data", data.path.string()});
  ASSERT_TRUE(game.started()) << game.startError();
  eng::Scene& scene = game.engine().scene();
  // The whole object is gone, not just its component.
  EXPECT_EQ(scene.findAny("Second"), nullptr);
  ASSERT_NE(scene.findAny("First"), nullptr);
  auto* live = Analytics::GameAnalytics::gameAnalytics(scene);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live, scene.findAny("First")->get<Analytics::GameAnalytics>());
  int checks = 0;
  // One check in the entire run shows that the removed wrapper never started one of its own.
  for (const auto& l : game.all()) checks += l.ends_with("analytics check");
  EXPECT_EQ(checks, 1);
  // Start-up lines are left out from here on, so effects() can be compared with an exact list.
  game.mark();
  live->LogEvent("Start_Proverka");
  EXPECT_EQ(game.effects(), std::vector<std::string>{"analytics event Start_Proverka"});
}

/* THE WRAPPER ON A CLIENT OF THE TEST'S OWN */

// Records what the wrapper sends; the test completes the readiness check when it likes.
class FakeClient final : public Analytics::AnalyticsClient {
 public:
  struct Sent {
    std::string name;
    std::vector<Analytics::Parameter> params;
    // Parameters are compared by name and value in order; the sizes are compared first, which
    // keeps the index within both vectors.
    bool operator==(const Sent& o) const {
      if (name != o.name || params.size() != o.params.size()) return false;
      for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name != o.params[i].name || params[i].value != o.params[i].value)
          return false;
      return true;
    }
  };
  void CheckAndFixDependenciesAsync(
      std::function<void(Analytics::DependencyStatus)> done) override {
    // The callback is only stored, so the check stays pending until a test calls done_, from
    // whichever thread it likes.
    done_ = std::move(done);
  }
  void poll() override {}
  void LogEvent(const std::string& name) override { sent.push_back({name, {}}); }
  void LogEvent(const std::string& name, const std::vector<Analytics::Parameter>& params) override {
    sent.push_back({name, params});
  }
  std::function<void(Analytics::DependencyStatus)> done_;
  std::vector<Sent> sent;
};

// An engine with one wrapper object and the fake client, started.
struct Wrapper {
  // The order matters: the wrapper is added and awakened, then given the fake client, and only
  // then does the first frame run. The check starts at scene start-up, so a client handed over
  // later would miss it.
  explicit Wrapper(bool disabled = false) {
    engine = std::make_unique<eng::Engine>(
        eng::Platform{log, *resources, prefs, device, settings, 1, nullptr, eng::Screen{}});
    log.setClock(&engine->clock());
    auto& ga = engine->scene().create("GameAnalytics").add<Analytics::GameAnalytics>();
    ga.disableAnalytics = disabled;
    engine->scene().awakeAll();
    auto c = std::make_unique<FakeClient>();
    // The plain pointer is taken before the unique_ptr is moved away; it lets the tests inspect
    // the client but owns nothing.
    client = c.get();
    ga.useClient(std::move(c));
    engine->firstFrame();
    wrapper = &ga;
  }
  TempDir root;
  eng::PrintingLog log{nullptr, true};
  eng::Settings settings;
  std::unique_ptr<eng::Resources> resources = std::make_unique<eng::Resources>(root.path, log);
  eng::MemoryPrefs prefs;
  eng::sim::SimDevice device{"en", log};
  // Declared after the log, resources, prefs, device and settings it is built from, so it is
  // destroyed before them.
  std::unique_ptr<eng::Engine> engine;
  Analytics::GameAnalytics* wrapper = nullptr;
  FakeClient* client = nullptr;
};

TEST(AnalyticsWrapper, SendsEachEventWithItsPredefinedNameAndParameter) {
  using Sent = FakeClient::Sent;
  using Client = Analytics::AnalyticsClient;
  // The check is never completed here, so these events also show that a pending check does not
  // hold anything back.
  Wrapper w;
  w.wrapper->LogEvent("Start_Proverka");
  w.wrapper->MyLevelUp("Кошка");
  w.wrapper->InterstitialAd();
  w.wrapper->RewardedAd();
  w.wrapper->BannerAd();
  w.wrapper->InAppPurchaseEvent();
  const std::vector<Sent> expected = {
      {"Start_Proverka", {}},
      {Client::kEventLevelUp, {{Client::kParameterLevel, "Кошка"}}},
      {Client::kEventAdImpression, {{"Ad_Type", "Interstitial_Ad"}}},
      {Client::kEventAdImpression, {{"Ad_Type", "Rewarded_Video_Ad"}}},
      {Client::kEventAdImpression, {{"Ad_Type", "Banner_Ad"}}},
      {Client::kEventPurchase, {}},
  };
  EXPECT_EQ(w.client->sent, expected);

  Wrapper off(true);
  // The client is reported available, which leaves disableAnalytics as the only reason for the
  // empty list.
  off.client->done_(Analytics::DependencyStatus::Available);
  off.wrapper->LogEvent("Start_Proverka");
  off.wrapper->MyLevelUp("x");
  off.wrapper->BannerAd();
  off.wrapper->InAppPurchaseEvent();
  EXPECT_TRUE(off.client->sent.empty());
}

// Events go out while the check runs; once it reports from its own thread that the client is
// not available, nothing more is sent, and an available report changes nothing.
TEST(AnalyticsWrapper, CheckCompletingOnAnotherThreadStopsLaterEvents) {
  for (const auto status :
       {Analytics::DependencyStatus::UnavailableOther, Analytics::DependencyStatus::Available}) {
    const bool available = status == Analytics::DependencyStatus::Available;
    SCOPED_TRACE(available ? "available" : "unavailable");
    Wrapper w;
    ASSERT_TRUE(w.client->done_) << "the check starts at scene start-up";
    w.wrapper->MyLevelUp("before");
    std::thread worker([&] { w.client->done_(status); });
    // Joining first makes the worker's report visible to this thread, so canUse can be read
    // without a frame in between.
    worker.join();
    EXPECT_EQ(w.wrapper->canUse(), available);
    w.wrapper->MyLevelUp("after");
    // The last event follows a further frame, to show that the verdict still holds after the
    // engine has run.
    w.engine->frame(10000);
    w.wrapper->LogEvent("later");
    std::vector<std::string> names;
    // Level-up events are told apart by their parameter value, the event without parameters by its
    // name.
    for (const auto& s : w.client->sent)
      names.push_back(s.params.empty() ? s.name : s.params[0].value);
    const std::vector<std::string> expected =
        available ? std::vector<std::string>{"before", "after", "later"}
                  : std::vector<std::string>{"before"};
    EXPECT_EQ(names, expected);
  }
}

/* THE LOCAL CLIENT */

TEST(LocalAnalytics, CheckCompletesOnAWorkerThread) {
  struct Case {
    std::string forced;  // the setting "analytics.status"
    Analytics::DependencyStatus expected;
  };
  for (const Case& k : {Case{"", Analytics::DependencyStatus::Available},
                        Case{"unavailable", Analytics::DependencyStatus::UnavailableOther}}) {
    SCOPED_TRACE(k.forced);
    TempDir root;
    eng::PrintingLog log{nullptr, true};
    eng::Settings settings;
    // The empty case leaves the setting absent, so it covers the client's own verdict.
    if (!k.forced.empty()) settings.set("analytics.status", k.forced);
    eng::Resources resources(root.path, log);
    eng::MemoryPrefs prefs;
    eng::sim::SimDevice device{"en", log};
    eng::Engine engine(
        eng::Platform{log, resources, prefs, device, settings, 1, nullptr, eng::Screen{}});
    auto client = Analytics::makeLocalAnalyticsClient(engine);
    // Guards ran and got, which the callback writes on the worker thread and the test reads on its
    // own.
    std::mutex m;
    std::thread::id ran;
    Analytics::DependencyStatus got{};
    client->CheckAndFixDependenciesAsync([&](Analytics::DependencyStatus s) {
      std::lock_guard lock(m);
      ran = std::this_thread::get_id();
      got = s;
    });
    // Nothing else waits for the worker, so the checks below need the callback to have run by the
    // time poll() returns.
    client->poll();
    std::lock_guard lock(m);
    // A default id would mean that the callback never ran; the next check rules out a call made
    // directly on the test's thread.
    EXPECT_NE(ran, std::thread::id());
    EXPECT_NE(ran, std::this_thread::get_id());
    EXPECT_EQ(got, k.expected);
  }
}

}  // namespace
