// The options of a simulated run of the game: the headless runner's, and the desktop's
// --screenshot, which runs its script the same way before it draws.
//
//   [--assets DIR] [--data DIR] [--system-language CODE] [--pref KEY=INT]... [--prefs FILE]
//   [--prefs-dir DIR] [--mic FILE] [--seed N] [--fps N] [--screen WxH]
//   [--ad-load-seconds S] [--ad-fill never] [--analytics available|unavailable] [SCRIPT|-]
//
// --prefs-dir DIR keeps the preferences (DIR/prefs.json, unless --prefs names a file) and the
// family's recordings (DIR/voices/) as the desktop keeps them; --mic FILE is a sound file that
// stands for what the microphone hears (without it there is no microphone).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct SessionOptions {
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
std::optional<SessionOptions> parseSessionOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// The options parseSessionOptions knows (each takes a value).
std::vector<std::string> sessionOptionNames();

}  // namespace frontend
