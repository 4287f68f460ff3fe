#include "headless/headless.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "frontend/script.h"
#include "frontend/session.h"
#include "frontend/session_options.h"

namespace headless {

namespace fs = std::filesystem;

int run(const std::vector<std::string>& args, const fs::path& defaultAssets,
        const fs::path& dataDir) {
  std::string error;
  auto opt = frontend::parseSessionOptions(args, error);
  if (!opt) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  if (opt->assets.empty()) opt->assets = defaultAssets;
  if (opt->dataDir.empty()) opt->dataDir = dataDir;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!opt->script.empty() && opt->script != "-") {
    file.open(opt->script);
    if (!file) {
      std::cerr << "error: cannot read script '" << opt->script << "'\n";
      return 2;
    }
    in = &file;
  }
  frontend::Session session(*opt, stdout);
  if (!session.start(error)) {
    std::fflush(stdout);
    std::cerr << "error: " << error << "\n";
    return 1;
  }
  std::fflush(stdout);
  const auto end = frontend::playScript(
      *in, [&](const std::string& line, std::string& err) { return session.execute(line, err); },
      error, [] { std::fflush(stdout); });
  if (end == frontend::ScriptEnd::Error || end == frontend::ScriptEnd::Failed)
    std::cerr << "error: " << error << "\n";
  return frontend::exitStatus(end);
}

}  // namespace headless
