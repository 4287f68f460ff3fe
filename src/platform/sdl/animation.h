// How animations ("bounce", "pulse", "spin") and presses move what is drawn, and where an object
// lands once they have: the scene is never written.
#pragma once

#include <limits>

#include "platform/engine/types.h"
#include "platform/scene/scene.h"
#include "platform/sdl/pointers.h"

namespace eng::sdl {

// How an animation moves what is drawn at game time `t` (seconds).
struct Tweak {
  float dy = 0;     // reference pixels up
  float scale = 1;  // about the object's centre
  float turn = 0;   // degrees, counter-clockwise, about the object's centre
  bool moving = false;
};
// When decorations that loop (a title pulsing, a dial spinning) are at rest: from game time
// `from` on (some seconds after the latest input, so that a game left alone stops drawing), and
// from `before` until `woke` (the rest that the latest input ended), each time from the end of
// the cycle they are in to the start of a cycle. Bounces, which show what the game does, go on.
struct Rest {
  double from = std::numeric_limits<double>::infinity();
  double before = std::numeric_limits<double>::infinity();
  double woke = -std::numeric_limits<double>::infinity();
  bool holds(double t, double speed, double cycle) const;
  // Input at game time `now`: the decorations move again (from the start of their next cycle)
  // and rest again from `next`.
  void wake(double now, double next);
};
Tweak animationAt(const GameObject& o, double t, const Rest& rest = {});

// Where an object is drawn: its rectangle's centre, size and turn after every animation of it
// and its ancestors (innermost first, each about its own object's centre), and whether any of
// them (or a press) moved it.
struct Placed {
  Vec3 centre;
  float w = 0, h = 0;  // may be negative: mirrored
  float turn = 0;
  float scale = 1;
  bool moving = false;
};

// How much smaller a pressed control is drawn, and how much darker.
inline constexpr float kPressedScale = 0.9f;
inline constexpr float kPressedShade = 0.72f;

// Where `o` is drawn at game time `t`: its rectangle moved by every animation of it and its
// ancestors and by the presses `presses` holds (null: none).
Placed place(const GameObject& o, double t, const Pointers* presses, const Rest& rest);

}  // namespace eng::sdl
