// The where-is-it quiz as its tests drive it: the answer buttons and what they show, the panel's
// texts, a language chosen, the quiz opened in a mode, right and wrong presses.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/lists.h"

namespace support::where_is_it {

using nlohmann::json;

// Whether `after` holds the numbers of `before` with none left in its place (a shuffled list of
// two or more).
inline bool noneInPlace(const std::vector<int>& before, const std::vector<int>& after) {
  if (support::sorted(before) != support::sorted(after)) return false;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] == after[i]) return false;
  return true;
}

inline std::string button(int i) {
  return "ImProv" + std::to_string(i);
}

// The animal number on an answer button, read from its picture "Sprites/aN" + variant, and the
// variant; {-1, 0} for an empty button.
struct Shown {
  int animal = -1;
  int variant = 0;
};
inline Shown shown(support::Game& game, int i) {
  const json d = game.dump(button(i));
  if (d["image"].is_null()) return {};
  const std::string pic = d["image"];  // "Sprites/a7" + "2"
  const std::string digits = pic.substr(std::string("Sprites/a").size());
  return {std::stoi(digits.substr(0, digits.size() - 1)), digits.back() - '0'};
}
inline std::array<Shown, 4> shownAll(support::Game& game) {
  return {shown(game, 0), shown(game, 1), shown(game, 2), shown(game, 3)};
}

inline std::string text(support::Game& game, const std::string& sel) {
  return game.dump(sel)["text"];
}

// Chooses a language on the panel and waits for the catalogue page.
inline void chooseLanguage(support::Game& game, const std::string& code) {
  game.run("click Lng_" + code);
  if (code == "ru") game.run("click ButPlay");
  game.run("wait 1");
}

// Opens the quiz and chooses name mode (StartProv1) or sound mode (StartProv2).
enum class Mode { Name, Sound };
inline void startQuiz(support::Game& game, Mode mode) {
  game.run("click ButQuizWhere");
  game.run(mode == Mode::Name ? "click ButModeName" : "click ButModeSound");
}

// Presses the picture of the animal asked for and waits until the next question (or the
// victory) is set up; English needs no prompt wait.
inline void answerRight(support::Game& game, double wait = 2.3) {
  game.run("click " + button(game.state()["WinAnimalID"].get<int>()));
  game.run("wait " + std::to_string(wait));
}

inline int wrongButton(support::Game& game) {
  return (game.state()["WinAnimalID"].get<int>() + 1) % 4;
}

}  // namespace support::where_is_it
