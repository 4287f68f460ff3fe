// The animal button: one per animal on the catalogue page, made from the template "prefab_cat".
#pragma once

#include "core/controller.h"

namespace game {

class AnimalButton final : public eng::Cloneable<AnimalButton, eng::Behaviour> {
 public:
  Controller* controller = nullptr;     // the controller, found when the button wakes
  int animal = 0;                       // animal number of the button's record
  eng::Animation* animation = nullptr;  // the button's own animation

  void Awake() override;
  // A touch on the button (the scene's operation "PlaySndButton"): `how` is the PlayMode (the
  // scene passes Touch, the random sequence Random).
  void touched(int how);
  bool invoke(std::string_view op, std::string_view arg) override;
};

// A second button component without fields or behaviour.
class PlainButton final : public eng::Cloneable<PlainButton, eng::Behaviour> {};

}  // namespace game
