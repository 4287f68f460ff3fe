// The desktop game on SDL2: a window that plays the whole game with mouse, touch and real sound
// on the same engine and game logic as the headless runner.
//
//   animals [--assets DIR] [--data DIR] [--fullscreen] [--window WxH] [--stats] [--verbose]
//           [--system-language CODE] [--quit-after SECONDS]
//   animals --screenshot FILE [--script SCRIPT] [--pictures LIST] [headless runner options]
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

// Entry point of `animals` without --headless; returns the process exit status.
int run(const std::vector<std::string>& args, const std::filesystem::path& assets,
        const std::filesystem::path& data);

// Runs start-up and `script` (headless runner commands) on the simulated clock, then draws one
// frame with the software renderer into the PNG `file`; with `picturesFile`, also writes there
// the pictures that frame drew (their paths under the asset root, one a line: the web's boot
// bundle brings the first screen's with it). Returns the process exit status and prints what
// went wrong to standard error.
int screenshot(const std::filesystem::path& file, const std::string& scriptFile,
               std::vector<std::string> runnerArgs, const std::filesystem::path& assets,
               const std::filesystem::path& data, const std::string& picturesFile = {});

}  // namespace desktop
