// The animal button: one per animal on the catalogue page, made from the template "prefab_cat".
#pragma once

#include "core/controller.h"

namespace game {

class AnimalButton final : public eng::Cloneable<AnimalButton, eng::Behaviour> {
 public:
  Controller* GM = nullptr;        // the controller, found when the button is created
  int ID = 0;                      // animal number of the button's record
  eng::Animation* anim = nullptr;  // the button's own animation

  void Awake() override;
  // A touch on the button (the scene passes the play type; the random sequence passes 2).
  void PlaySndButton(int typepesnia);
  bool invoke(std::string_view op, std::string_view arg) override;
};

// A second button component without fields or behaviour.
class PlainButton final : public eng::Cloneable<PlainButton, eng::Behaviour> {};

}  // namespace game
