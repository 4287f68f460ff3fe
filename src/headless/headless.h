// The headless runner: drives the real game on the simulated platform and a simulated clock,
// reading one command per line and printing every observable effect as "[T] SUBJECT EVENT".
//
//   animals --headless [simulated-run options] [SCRIPT|-]
//
// The options are frontend/session_options.h's, the commands frontend/session.h's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace headless {

// Entry point of `animals --headless ...`; returns the process exit status (0 end of input or
// quit, 1 bad game data, 2 a bad command or option).
int run(const std::vector<std::string>& args, const std::filesystem::path& defaultAssets,
        const std::filesystem::path& dataDir);

}  // namespace headless
