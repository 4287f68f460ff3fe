// The child lock's state (its operations, with the rating and the exit, are the controller's, in
// core/lock_rating.cpp).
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

}  // namespace game
