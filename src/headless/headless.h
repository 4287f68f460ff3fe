// The headless runner: drives the real game on the simulated platform and a simulated clock,
// reading one command per line and printing every observable effect as "[T] SUBJECT EVENT".
//
//   animals --headless [--assets DIR] [--system-language CODE] [--pref KEY=INT]... [--prefs FILE]
//                      [--prefs-dir DIR] [--mic FILE] [--seed N] [--fps N] [--screen WxH]
//                      [--ad-load-seconds S] [--ad-fill never] [--analytics available|unavailable]
//                      [SCRIPT|-]
//
// --prefs-dir DIR keeps the preferences (DIR/prefs.json, unless --prefs names a file) and the
// family's recordings (DIR/voices/) as the desktop keeps them; --mic FILE is a sound file that
// stands for what the microphone hears (without it there is no microphone).
//
// Commands: wait S | frames N | click SEL | down SEL | up SEL | tap X Y [S] | key back |
//           type SEL TEXT | show SEL | hide SEL | call OP [ARGS] | dump SEL | state
// `tap X Y` touches the screen pixel (X, Y) of --screen, hit-tested as the desktop does (down
// and up at once; with S, held down S seconds); `click` runs a control's bindings directly.
// Selectors: NAME | NAME#K | tag:TAG#K, each optionally followed by /I/J... (children by index).
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/script.h"
#include "platform/engine/effect_log.h"
#include "platform/engine/engine.h"
#include "platform/engine/printing_log.h"
#include "platform/input/pointers.h"
#include "platform/scene/view.h"
#include "platform/sim/sim_device.h"
#include "platform/sim/sim_microphone.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings.h"
#include "platform/storage/voice_store.h"

namespace headless {

struct Options {
  std::filesystem::path assets;
  std::filesystem::path dataDir;  // scene.json and settings.json
  std::string systemLanguage = "en";
  std::map<std::string, int> prefs;
  std::optional<std::filesystem::path> prefsFile;
  std::optional<std::filesystem::path> prefsDir;
  std::optional<std::filesystem::path> mic;
  std::uint64_t seed = 1;
  int fps = 100;
  int screenW = 1920, screenH = 1080;
  std::map<std::string, std::string> settings;  // overrides of the settings file
  std::string script;                           // empty or "-": standard input
};

// Parses the command line (without the program name and --headless). On failure sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// One simulated run of the game.
class Session {
 public:
  // `out` receives the transcript and command output (null: keep lines in memory only).
  Session(const Options& o, std::FILE* out, bool keepLines = false);
  ~Session();

  // Loads the scene and runs the start-up and the first frame. False: `error` says why.
  bool start(std::string& error);
  using Result = frontend::Step;
  // Runs one command line. Error: `error` says what was wrong with it; Failed: the game stopped
  // on bad data (`error` says why); Quit: the game asked to end.
  Result execute(const std::string& line, std::string& error);

  eng::Engine& engine() { return *engine_; }
  std::vector<std::string>& lines() { return log_.lines(); }
  // Resolves a selector; null when nothing matches.
  eng::GameObject* select(const std::string& sel) const;

 private:
  void print(const std::string& line);
  void runFor(eng::Micros us);
  void nextFrame();

  Options opt_;
  std::FILE* out_;
  bool keep_;
  eng::PrintingLog log_;
  eng::Settings settings_;
  std::unique_ptr<eng::Resources> resources_;
  std::unique_ptr<eng::Prefs> prefs_;
  std::unique_ptr<eng::sim::SimDevice> device_;
  std::unique_ptr<eng::VoiceStore> voices_;
  std::unique_ptr<eng::sim::SimMicrophone> mic_;
  std::unique_ptr<eng::Engine> engine_;
  eng::Pointers pointers_;  // the touches of `tap`
};

// The object as one JSON line (the `dump` command); "null" for no object. Its "rect" is where
// `view` puts it on the screen (null without a view or a size).
std::string dumpObject(const eng::GameObject* o, const eng::View* view = nullptr);

// Entry point of `animals --headless ...`; returns the process exit status.
int run(const std::vector<std::string>& args, const std::filesystem::path& defaultAssets,
        const std::filesystem::path& dataDir);

}  // namespace headless
