// The child lock's and the language's state (their operations are the controller's, in
// core/lock_rating.cpp and core/languages.cpp).
#pragma once

#include <string>

namespace game {

// The child lock: a long press on the lock button hides the controls (and, while locked, asks
// the grown-ups' gate to show them again).
struct ChildLock {
  // How long the lock button is held to lock or unlock.
  static constexpr double kHoldSeconds = 1.5;
  // Real-time seconds when the lock button was pressed (0 when it is not held); kept as a float
  // as the runner's state has always shown it.
  float pressedAt = 0;
};

// The game's language beyond its code (Controller::lng).
struct LanguageChoice {
  // Where the language button steps on from: the place in the languages' order of the one it
  // gave last, or the panel's place of the one chosen there.
  int place = 0;
  std::string told;  // the language last told to the device
};

}  // namespace game
