// The catalogue driven as the playback tests drive it: a game on the catalogue screen with its
// state, palette, buttons and sounds at hand, and the animal sounds started since the mark.
#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace support {

struct Catalogue {
  explicit Catalogue(const Pack& pack, const std::string& lang = "en",
                     std::vector<std::string> args = {})
      : game(pack, withLanguage(lang, std::move(args))) {
    game.run("call StartGame");
    game.run("wait 1");
  }
  static std::vector<std::string> withLanguage(const std::string& lang,
                                               std::vector<std::string> args) {
    args.insert(args.begin(), {"--system-language", lang});
    return args;
  }
  nlohmann::json state() { return game.state(); }
  nlohmann::json palette(int i) { return state()["colorar"][static_cast<std::size_t>(i)]; }
  bool down(int animal) { return state()["questions"][static_cast<std::size_t>(animal)]["Down"]; }
  double now() { return state()["time"]; }
  bool an(int animal) { return game.dump("Level" + std::to_string(animal))["anim"]["an"]; }
  eng::Animation& anim(int animal) {
    return *game.engine().scene().findAny("Level" + std::to_string(animal))->get<eng::Animation>();
  }
  void touch(int animal) { game.run("click Level" + std::to_string(animal)); }
  // What a source started since the mark, each as "OFFSET CLIP" with OFFSET the seconds after `t0`.
  std::vector<std::string> plays(const std::string& source, double t0) {
    std::vector<std::string> out;
    const std::string key = "] " + source + " play ";
    for (const auto& l : game.since()) {
      const auto p = l.find(key);
      if (p == std::string::npos) continue;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2f", std::stod(l.substr(1, p - 1)) - t0);
      out.push_back(std::string(buf) + " " + l.substr(p + key.size()));
    }
    return out;
  }
  // Opens the card of `animal` until its variant toggle `kr` is `wanted` (see the button tests).
  void openCardWith(int animal, int wanted) {
    for (int tries = 0; tries < 30; ++tries) {
      if (!down(animal)) touch(animal);
      game.run("wait 5");
      touch(animal);
      if (state()["kr"] == wanted) return;
    }
    FAIL() << "the card never opened with kr=" << wanted;
  }
  // One playback past its closing step, so that answers are judged from now on; no animal stays
  // selected (the card of the warm-up animal was opened).
  void warmUp() {
    touch(0);
    game.run("wait 5");
    touch(0);
    game.run("call NoSpaun");
    game.run("hide PnAnimal");
  }
  Game game;
};

// Animal numbers and variants of the animal sounds started on the animal source since the mark,
// with their start times.
struct Played {
  int animal;
  int variant;
  double at;
};
inline std::vector<Played> animalSounds(const Game& game) {
  static const std::regex re(R"(^\[([0-9.]+)\] audio_src play Music/a([0-9]+)([12])$)");
  std::vector<Played> out;
  std::smatch m;
  for (const auto& l : game.since())
    if (std::regex_match(l, m, re))
      out.push_back({std::stoi(m[2]), std::stoi(m[3]), std::stod(m[1])});
  return out;
}

}  // namespace support
