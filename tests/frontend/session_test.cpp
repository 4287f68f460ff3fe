// The runner's commands on a small scene of its own: selectors, the dump format, typing into a
// field, taps and pointer bindings, the clock of wait and frames, and the errors of bad commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "frontend/session.h"
#include "platform/scene/elements.h"

namespace {

namespace fs = std::filesystem;

// Hidden "Dup" and "Field" under a hidden panel come first in scene order.
const char* const kScene = R"({
  "audio": ["audio_src"],
  "objects": [
    {"name": "Panel", "active": false, "children": [
      {"name": "Dup", "tag": "Player", "text": {"text": "hidden dup"}},
      {"name": "Field", "input": {"text": "12", "max": 4}}]},
    {"name": "Dup", "tag": "Player", "text": {"text": "shown dup"}, "children": [
      {"name": "Kid0"}, {"name": "Kid1", "children": [{"name": "Grandkid"}]}]},
    {"name": "OnlyHidden", "active": false, "text": {"text": "first"}},
    {"name": "OnlyHidden", "active": false, "text": {"text": "second"}},
    {"name": "Entry", "input": {"text": "old", "max": 4}},
    {"name": "Show", "button": [{"show": "Panel"}, {"hide": "Show"}]},
    {"name": "Plain", "tag": "Other"},
    {"name": "Tappable", "pos": [-400, -200], "size": [100, 100], "button": [{"hide": "Tappable"}]},
    {"name": "Card", "tag": "Player", "pos": [10, 20], "size": [40, 30], "scale": [2, 2, 1],
     "text": {"text": "<color=yellow>Кот</color>", "color": [1, 0, 0, 1]},
     "image": {"picture": "Sprites/cat", "color": "#00FF00"},
     "anim": {"an": true, "speed": 0.5, "enabled": false},
     "pointer": {"down": [{"hide": "Plain"}], "up": [{"show": "Plain"}]},
     "children": [{"name": "CardKid", "pos": [5, 0]}]}
  ]})";

struct Dir {
  fs::path path;
  Dir() {
    char t[] = "/tmp/animals-runner-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~Dir() { fs::remove_all(path); }
};

struct Commands : ::testing::Test {
  Dir data, assets;
  std::unique_ptr<frontend::Session> session;

  void startWith(std::vector<std::string> extra = {}) {
    std::ofstream(data.path / "scene.json") << kScene;
    fs::create_directories(assets.path / "Sprites");
    std::ofstream(assets.path / "Sprites/cat.png") << "png";
    std::vector<std::string> args = {"--assets", assets.path.string(), "--data",
                                     data.path.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    auto opt = frontend::parseSessionOptions(args, error);
    ASSERT_TRUE(opt) << error;
    session = std::make_unique<frontend::Session>(*opt, nullptr, true);
    ASSERT_TRUE(session->start(error)) << error;
  }
  void SetUp() override { startWith(); }

  // Runs a command that must work; returns the line it printed, if any.
  std::string run(const std::string& cmd) {
    const auto before = session->lines().size();
    std::string error;
    EXPECT_EQ(session->execute(cmd, error), frontend::Session::Result::Ok) << cmd << ": " << error;
    return session->lines().size() > before ? session->lines().back() : "";
  }
  // Runs a command that must be refused; returns the error.
  std::string refuse(const std::string& cmd) {
    std::string error;
    EXPECT_EQ(session->execute(cmd, error), frontend::Session::Result::Error) << cmd;
    return error;
  }
  nlohmann::json dump(const std::string& sel) { return nlohmann::json::parse(run("dump " + sel)); }
  double now() { return session->engine().clock().time(); }
};

TEST_F(Commands, SelectorsPickTheRightObject) {
  const struct {
    const char* sel;
    const char* name;  // nullptr: nothing matches, dump prints null
    const char* text;
  } cases[] = {
      {"Dup", "Dup", "shown dup"},            // the first one active in the hierarchy
      {"OnlyHidden", "OnlyHidden", "first"},  // none active: the first of the name
      {"Dup#0", "Dup", "hidden dup"},         // K-th in scene order, shown or not
      {"Dup#1", "Dup", "shown dup"},
      {"OnlyHidden#1", "OnlyHidden", "second"},
      {"Dup#2", nullptr, nullptr},
      {"tag:Player#0", "Dup", "hidden dup"},  // tagged objects under a hidden panel count
      {"tag:Player#2", "Card", "<color=yellow>Кот</color>"},
      {"tag:Player", "Dup", "hidden dup"},
      {"tag:Player#3", nullptr, nullptr},
      {"tag:Nobody#0", nullptr, nullptr},
      {"Dup/1", "Kid1", nullptr},
      {"Dup/1/0", "Grandkid", nullptr},
      {"Dup#0/0", nullptr, nullptr},
      {"tag:Player#1/0", "Kid0", nullptr},
      {"Dup/2", nullptr, nullptr},
      {"Dup/x", nullptr, nullptr},
      {"Dup#x", nullptr, nullptr},
      {"Nothing", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto j = dump(c.sel);
    if (!c.name) {
      EXPECT_TRUE(j.is_null()) << c.sel << ": " << j;
      continue;
    }
    EXPECT_EQ(j["name"], c.name) << c.sel;
    if (c.text) {
      EXPECT_EQ(j["text"], c.text) << c.sel;
    }
  }
}

TEST_F(Commands, DumpPrintsOneLineWithEveryField) {
  EXPECT_EQ(
      run("dump Card"),
      R"({"name":"Card","tag":"Player","active":true,"activeInHierarchy":true,)"
      R"("text":"<color=yellow>Кот</color>","textColor":[1.0,0.0,0.0,1.0],"image":"Sprites/cat",)"
      R"("imageColor":[0.0,1.0,0.0,1.0],"localPosition":[10.0,20.0,0.0],"position":[10.0,20.0,0.0],)"
      R"("scale":[2.0,2.0,1.0],"anim":{"an":true,"speed":0.5,"enabled":false},"childCount":1,)"
      // 40 x 30 scaled twice, 10 right of and 20 above the centre of the default 1920 x 1080.
      R"("rect":[930.0,490.0,80.0,60.0]})");
  const auto kid = dump("CardKid");
  EXPECT_EQ(kid["position"], nlohmann::json::parse("[20.0, 20.0, 0.0]"));
  for (const char* field : {"text", "textColor", "image", "imageColor", "anim", "rect"})
    EXPECT_TRUE(kid[field].is_null()) << field;
  const auto hidden = dump("Dup#0");
  EXPECT_TRUE(hidden["active"]);
  EXPECT_FALSE(hidden["activeInHierarchy"]);
}

TEST_F(Commands, DestroyedObjectsDumpAsNullAfterTheirFrame) {
  eng::GameObject* dup = session->select("Dup");
  session->engine().scene().destroy(*dup);
  EXPECT_EQ(dump("Dup")["text"], "shown dup")
      << "a destroy between frames waits for the next frame's end";
  run("frames 1");
  EXPECT_EQ(dump("Dup")["text"], "hidden dup") << "only the hidden one is left";
  EXPECT_TRUE(dump("Dup/0").is_null());
}

TEST_F(Commands, TypeReplacesTheFieldsText) {
  const struct {
    const char* cmd;
    const char* want;
  } cases[] = {{"type Entry 5", "5"},
               {"type Entry  7 ", " 7 "},  // exactly what follows the single space
               {"type Entry", ""},
               {"type Entry ", ""},
               {"type Entry Кот и", "Кот и"}};
  for (const auto& c : cases) {
    run(c.cmd);
    EXPECT_EQ(session->select("Entry")->get<eng::InputField>()->text, c.want) << c.cmd;
  }
  EXPECT_EQ(refuse("type Field 5"), "object 'Field' is not active");
  EXPECT_EQ(refuse("type Card 5"), "object 'Card' is not an input field");
}

TEST_F(Commands, TapsAndPointerBindingsRunTheScenesActions) {
  run("click Show");
  EXPECT_TRUE(dump("Panel")["active"]);
  EXPECT_FALSE(dump("Show")["active"]);
  EXPECT_EQ(refuse("click Show"), "object 'Show' is not active");
  EXPECT_EQ(refuse("click Plain"), "object 'Plain' has no click binding");
  EXPECT_EQ(refuse("click Nothing"), "no object 'Nothing'");
  run("down Card");
  EXPECT_FALSE(dump("Plain")["active"]);
  run("up Card");
  EXPECT_TRUE(dump("Plain")["active"]);
  EXPECT_EQ(refuse("down Plain"), "object 'Plain' has no pointer-down binding");
  run("hide Card");
  EXPECT_FALSE(dump("Card")["active"]);
  run("show Card");
  EXPECT_TRUE(dump("Card")["active"]);
  // Run-time handlers count as a click binding.
  int clicks = 0;
  session->select("Plain")->add<eng::Button>().addHandler([&] { ++clicks; });
  run("click Plain");
  EXPECT_EQ(clicks, 1);
}

// `tap X Y [S]` touches a pixel of the screen as a finger would: the control under it is hit
// tested (down and up at once, or held S seconds), and a touch beside it does nothing.
TEST_F(Commands, TapTouchesTheControlUnderThePixel) {
  run("tap 440 620");  // a corner beside it, outside its rectangle
  EXPECT_TRUE(dump("Tappable")["active"]);
  run("tap 560 740");  // its centre: world (-400, -200) on the reference screen
  EXPECT_FALSE(dump("Tappable")["active"]);
  // Held: the pointer bindings see down, then up S seconds later.
  const double t0 = now();
  run("tap 980 500 0.5");  // the centre of Card, world (10, 20)
  EXPECT_DOUBLE_EQ(now(), t0 + 0.5);
  EXPECT_TRUE(dump("Plain")["active"]) << "down hid it, up showed it again";
  const struct {
    const char* cmd;
    const char* error;
  } cases[] = {
      {"tap", "tap expects X Y [SECONDS], got ''"},
      {"tap 10", "tap expects X Y [SECONDS], got '10'"},
      {"tap 10 y", "tap expects X Y [SECONDS], got '10 y'"},
      {"tap -1 5", "tap expects X Y [SECONDS], got '-1 5'"},
      {"tap 5 5 -1", "tap expects X Y [SECONDS], got '5 5 -1'"},
      {"tap 5 5 1 2", "tap expects X Y [SECONDS], got '5 5 1 2'"},
      {"tap 1920 5", "tap 1920 5 lies outside the screen 1920x1080"},
      {"tap 5 1080", "tap 5 1080 lies outside the screen 1920x1080"},
      {"tap 5 5 86401", "tap 5 5 86401 holds too long: at most 86400 seconds"},
  };
  for (const auto& c : cases) EXPECT_EQ(refuse(c.cmd), c.error);
}

// Notes in every Update whether the back key is down.
struct BackProbe final : eng::Cloneable<BackProbe, eng::Behaviour> {
  std::string seen;
  void Update() override { seen += gameObject().scene().engine().input().backDown() ? 'B' : '.'; }
};

TEST_F(Commands, BackKeyIsDownForTheNextFrameOnly) {
  auto& probe = session->engine().scene().create("probe").add<BackProbe>();
  run("frames 1");
  run("key back");
  run("frames 2");
  // A press inside a frame's input phase (as the desktop delivers it) counts for that frame.
  session->engine().frame(10'000, [&] { session->engine().input().pressBack(); });
  EXPECT_EQ(probe.seen, ".B.B");
  EXPECT_EQ(refuse("key home"), "only 'key back' is known, got 'key home'");
}

TEST_F(Commands, WaitAndFramesRunTheSimulatedClock) {
  EXPECT_EQ(now(), 0);
  run("wait 0.07");
  EXPECT_DOUBLE_EQ(now(), 0.07);
  run("wait 0.005");  // at least the time asked: one whole frame
  EXPECT_DOUBLE_EQ(now(), 0.08);
  run("frames 3");
  EXPECT_DOUBLE_EQ(now(), 0.11);
  run("wait 0");
  run("frames 0");
  EXPECT_DOUBLE_EQ(now(), 0.11);
  EXPECT_EQ(session->engine().clock().frame(), 11u);
}

TEST_F(Commands, FrameTimesStayExactWhenTheRateDoesNotDivideASecond) {
  startWith({"--fps", "30"});
  run("wait 1");
  EXPECT_EQ(session->engine().clock().frame(), 30u);
  EXPECT_DOUBLE_EQ(now(), 1.0);
  run("frames 1");
  EXPECT_EQ(session->engine().clock().now(), 1'033'333);  // frame 31 at 31/30 s
}

TEST_F(Commands, BlankLinesAndCommentsAreSkippedAndBadCommandsRefused) {
  for (const char* line : {"", "   ", "# a comment", "  # indented comment", "\r"}) run(line);
  EXPECT_EQ(now(), 0);
  run("  wait 0.01  ");
  EXPECT_DOUBLE_EQ(now(), 0.01);
  const struct {
    const char* cmd;
    const char* error;
  } cases[] = {
      {"wait", "wait expects a number of seconds, got ''"},
      {"wait -1", "wait expects a number of seconds, got '-1'"},
      {"wait 1s", "wait expects a number of seconds, got '1s'"},
      {"wait nan", "wait expects a number of seconds, got 'nan'"},
      {"wait 1e10", "wait expects a number of seconds, got '1e10'"},
      {"frames -2", "frames expects a number of frames, got '-2'"},
      {"frames 1.5", "frames expects a number of frames, got '1.5'"},
      // Bounded: a simulated day at most (once days of running for one command).
      {"wait 86400.5",
       "wait 86400.5 is too long: at most 86400 seconds and 8640000 frames at a time"},
      {"wait 1e9", "wait 1e9 is too long: at most 86400 seconds and 8640000 frames at a time"},
      {"frames 8640001", "frames 8640001 is too many: at most 8640000 frames at a time"},
      {"frames 999999999", "frames 999999999 is too many: at most 8640000 frames at a time"},
      {"click", "click needs an object"},
      {"dump", "dump needs an object"},
      {"call", "call needs an operation"},
      {"call ChangeLng ru", "no operation 'ChangeLng' (or bad arguments 'ru')"},
      {"state", "the scene has no game controller to report"},
      {"fly away", "unknown command 'fly'"},
  };
  for (const auto& c : cases) EXPECT_EQ(refuse(c.cmd), c.error);
  EXPECT_DOUBLE_EQ(now(), 0.01) << "a refused command runs no frames";
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "-1"}, "--seed expects a whole number, got '-1'"},
      {{"--fps", "0"}, "--fps expects a number of frames per second from 1 to 10000, got '0'"},
      {{"--fps", "60.5"},
       "--fps expects a number of frames per second from 1 to 10000, got '60.5'"},
      {{"--screen", "1920"}, "--screen expects WIDTHxHEIGHT, got '1920'"},
      {{"--screen", "0x10"}, "--screen expects WIDTHxHEIGHT, got '0x10'"},
      {{"--pref", "rate"}, "--pref expects KEY=INT, got 'rate'"},
      {{"--pref", "=1"}, "--pref expects KEY=INT, got '=1'"},
      {{"--pref", "rate=yes"}, "--pref expects KEY=INT, got 'rate=yes'"},
      {{"--ad-load-seconds", "-1"}, "--ad-load-seconds expects a number of seconds, got '-1'"},
      {{"--ad-fill", "sometimes"}, "--ad-fill expects 'never' (or 'always'), got 'sometimes'"},
      {{"--analytics", "maybe"}, "--analytics expects 'available' or 'unavailable', got 'maybe'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"a.txt", "b.txt"}, "only one script can be given"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(frontend::parseSessionOptions(c.args, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  const auto o = frontend::parseSessionOptions(
      {"--system-language", "ru", "--pref", "rate=1", "--pref", "NoAds=-2", "--seed",
       "18446744073709551615", "--fps", "60", "--screen", "800x600", "--ad-fill", "never", "-"},
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->systemLanguage, "ru");
  EXPECT_EQ(o->prefs, (std::map<std::string, int>{{"NoAds", -2}, {"rate", 1}}));
  EXPECT_EQ(o->seed, 18446744073709551615ull);
  EXPECT_EQ(o->fps, 60);
  EXPECT_EQ(o->screenW, 800);
  EXPECT_EQ(o->screenH, 600);
  EXPECT_EQ(o->settings.at("ads.fill"), "never");
  EXPECT_EQ(o->script, "-");
}

}  // namespace
