// What the fuzz targets share: a small asset pack made once per process, a scratch data folder,
// and a headless game started on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/session.h"
#include "support/fixture.h"

namespace fuzz {

inline support::Pack& pack() {
  static support::Pack p(24, 0.2, 0.1, 0.1);
  return p;
}

// A folder of its own for the data files a target rewrites (the pack's root holds the assets).
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    auto d = pack().root() / "fuzz-data";
    std::filesystem::create_directories(d);
    std::filesystem::copy_file(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "settings.json",
                               d / "settings.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "scene.json",
                               d / "scene.json", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(ANIMALS_SOURCE_DIR) / "data" / "texts.json",
                               d / "texts.json", std::filesystem::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

inline void writeFile(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A game on the pack and the scratch data folder, started (or failed to start: both are fine,
// only a crash, a hang or a sanitizer report is a finding).
inline std::unique_ptr<frontend::Session> startGame(bool& started) {
  frontend::SessionOptions o;
  o.assets = pack().root();
  o.dataDir = scratch();
  o.fps = 30;
  auto s = std::make_unique<frontend::Session>(o, nullptr, false);
  std::string error;
  started = s->start(error);
  return s;
}

// One started game that inputs share, made again only when one ends it (it failed or quit):
// starting a game takes tens of milliseconds here, an input a fraction of one. What an input
// leaves (a screen, a timer, preferences) is where the next one begins, as in a long session.
class LiveGame {
 public:
  frontend::Session& get() {
    if (!game_) {
      bool started = false;
      game_ = startGame(started);
      if (!started) std::abort();  // the pack and the data are the game's own: this must start
    }
    return *game_;
  }
  void reset() { game_.reset(); }
  // Runs `line`; false (and the game let go) when the game ended.
  bool run(const std::string& line) {
    std::string error;
    const auto r = get().execute(line, error);
    if (r == frontend::Session::Result::Failed || r == frontend::Session::Result::Quit) {
      game_.reset();
      return false;
    }
    return true;
  }

 private:
  std::unique_ptr<frontend::Session> game_;
};

}  // namespace fuzz
