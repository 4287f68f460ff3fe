// --screenshot: the game on the simulated clock, one frame drawn in software into a PNG.
#include <fstream>
#include <iostream>

#include "desktop/desktop.h"
#include "frontend/script.h"
#include "frontend/session.h"
#include "sdl_frontend/snapshot.h"

namespace desktop {

namespace fs = std::filesystem;

int screenshot(const fs::path& file, const std::string& scriptFile,
               std::vector<std::string> runnerArgs, const fs::path& assets, const fs::path& data,
               const std::string& picturesFile) {
  std::string error;
  auto opt = frontend::parseSessionOptions(runnerArgs, error);
  if (!opt) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  if (!opt->script.empty()) {
    std::cerr << "error: the screenshot's script is given with --script\n";
    return 2;
  }
  if (opt->assets.empty()) opt->assets = assets;
  if (opt->dataDir.empty()) opt->dataDir = data;
  std::ifstream script;
  if (!scriptFile.empty()) {
    script.open(scriptFile);
    if (!script) {
      std::cerr << "error: cannot read script '" << scriptFile << "'\n";
      return 2;
    }
  }
  frontend::Session session(*opt, nullptr);
  if (!session.start(error)) {
    std::cerr << "error: " << error << "\n";
    return 1;
  }
  if (script.is_open()) {
    const auto end = frontend::playScript(
        script,
        [&](const std::string& line, std::string& err) { return session.execute(line, err); },
        error);
    if (end == frontend::ScriptEnd::Error || end == frontend::ScriptEnd::Failed) {
      std::cerr << "error: " << error << "\n";
      return frontend::exitStatus(end);
    }
  }

  std::vector<std::string> pictures;
  const auto drawn = sdl_frontend::drawSnapshot(session.engine(), file, pictures, error);
  if (drawn == sdl_frontend::Snapshot::NotDrawn) {
    std::cerr << "error: " << error << "\n";
    return 1;
  }
  int status = 0;
  if (!picturesFile.empty()) {
    // The pictures by their paths under the asset root, one a line. Both sides are resolved
    // through links: the resources find a picture under the pack's real folder, which a root
    // given through a link (build/assets pointing at a pack kept elsewhere) is not written as.
    std::ofstream list(picturesFile);
    const fs::path root = fs::weakly_canonical(fs::absolute(opt->assets));
    for (const std::string& p : pictures)
      list << fs::weakly_canonical(fs::absolute(p)).lexically_relative(root).generic_string()
           << "\n";
    if (!list.flush()) {
      std::cerr << "error: cannot write '" << picturesFile << "'\n";
      status = 1;
    }
  }
  if (drawn == sdl_frontend::Snapshot::NotSaved) {
    std::cerr << "error: " << error << "\n";
    status = 1;
  }
  return status;
}

}  // namespace desktop
