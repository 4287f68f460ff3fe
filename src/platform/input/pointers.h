// Touches and the mouse on the scene, one pointer at a time or several at once. A pointer going
// down presses the control under it (its pointer-down bindings run) and shows it pressed until it
// goes up; going up runs that control's pointer-up bindings and, when it is still over the same
// control, clicks it. A pointer that travels sideways becomes a swipe: its press is let go at once
// (no click follows) and, released far enough from where it began, it runs the swipe bindings of
// what lay under its start. Distances are shares of the screen's shorter side, so that a swipe
// means the same on a phone and on a large window. A pointer that goes down less than
// ModalWatch::kGuardSeconds after a panel closed presses nothing (platform/scene/modal.h).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/scene/view.h"

namespace eng {

class Pointers {
 public:
  // Sideways travel after which a press becomes a swipe, and the travel a swipe needs to count.
  static constexpr float kSlop = 0.05f;
  static constexpr float kSwipe = 0.10f;

  enum class Outcome { None, Pressed, Click, Swipe };

  // Pointer `id` goes down at pixel (x, y). Pressed: a control is now pressed.
  Outcome down(Scene& scene, const View& view, std::int64_t id, float x, float y);
  // Pointer `id` is now at (x, y). Returns true when this turned its press into a swipe.
  bool move(const View& view, std::int64_t id, float x, float y);
  // Pointer `id` goes up at (x, y): Click or Swipe when one was made.
  Outcome up(Scene& scene, const View& view, std::int64_t id, float x, float y);
  // Every pointer let go (the window lost its focus): releases run, nothing is clicked.
  void cancelAll();

  // Whether `o` is shown pressed: a pointer holds it (or a control it belongs to) down.
  bool pressed(const GameObject& o) const;
  bool anyPressed() const;
  // Whether a pointer holds `o` itself down.
  bool holds(const GameObject& o) const;

 private:
  struct Pointer {
    ObjectRef pressed;
    ObjectRef swipe;  // what a swipe from here would page
    float x0 = 0, y0 = 0;
    bool swiping = false;
  };
  void release(Pointer& p);
  std::map<std::int64_t, Pointer> pointers_;
};

}  // namespace eng
