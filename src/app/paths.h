// Where the game finds its data (scene, settings) and its asset pack: beside an installed
// binary (../share/animals/), else in the source and build trees it was built from.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

struct Paths {
  std::filesystem::path data;
  std::filesystem::path assets;
};

inline Paths findPaths(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path share = exe.parent_path().parent_path() / "share" / "animals";
  Paths p{ANIMALS_DATA_DIR, ANIMALS_ASSETS_DIR};
  if (fs::exists(share / "data" / "scene.json", ec)) {
    p.data = share / "data";
    p.assets = share / "assets";
  }
  if (const char* d = std::getenv("ANIMALS_DATA")) p.data = d;
  if (const char* a = std::getenv("ANIMALS_ASSETS")) p.assets = a;
  return p;
}

}  // namespace app
