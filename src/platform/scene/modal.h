// Panels that hold the screen while they are open (the dialogs, the animal card). A touch goes
// to an open panel or to what lies in front of it, never to what lies behind it
// (platform/input/hit.h), and for a short while after a panel closes no touch lands at all, so that
// the second tap of a quick double tap on its close control does not reach what the panel covered.
// The engine keeps one watch over the scene's panels; the back key asks it for the panel on top.
#pragma once

#include <limits>
#include <vector>

#include "platform/scene/scene.h"

namespace eng {

// The component that makes its object such a panel; `close` is the control that closes it, if
// it has one (the back key clicks it). With `over`, the panel holds the screen only while that
// object is shown (a panel that is a dialog over the game, but part of a screen of its own
// before the game is shown).
class Modal final : public Cloneable<Modal> {
 public:
  ObjectRef close;
  ObjectRef over;
  // Whether the panel, shown, holds the screen now.
  bool holding() const {
    const GameObject* o = over.get();
    return !over.exists() ? overless_ : o && o->activeInHierarchy();
  }
  void setOver(ObjectRef r) {
    over = r;
    overless_ = !r.exists();
  }
  void remap(const RefRemap& r) override {
    close = r(close);
    over = r(over);
  }

 private:
  bool overless_ = true;  // no `over` was given (as opposed to one that is gone)
};

class ModalWatch {
 public:
  // How long after a panel closes touches are let go of.
  static constexpr double kGuardSeconds = 0.4;

  // Watches `panel` (an object with a Modal component), in scene order.
  void add(GameObject& panel);
  // Notes which panels are open at `now` (seconds of the game clock): one that was open and is
  // not any more closed at `now`.
  void update(double now);
  // Whether a touch going down at `now` comes too soon after a panel closed.
  bool guarding(double now) const { return now - closedAt_ < kGuardSeconds; }
  // The open panel that holds the screen and is drawn on top (the last one in scene order), or
  // null when none is open.
  GameObject* topOpen() const;

 private:
  struct Entry {
    ObjectRef panel;
    bool open = false;
  };
  std::vector<Entry> panels_;
  double closedAt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace eng
