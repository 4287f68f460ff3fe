// A bubble: shows an animal, floats and bounces (or glides to the panel's centre), grows, and
// answers touches with the animal's name voice or an effect. Made from the template "sharik".
#pragma once

#include <vector>

#include "core/controller.h"

namespace game {

class Bubble final : public eng::Cloneable<Bubble, eng::Behaviour> {
 public:
  // The scene's "spr": only its length is used, as the bound of the number added to the name.
  std::vector<eng::PictureRef> nameSprites;
  bool held = false;                   // the scene's "gotov": does not float
  bool photo = false;                  // photo bubble: a touch pops it
  float maxScale = 1.8f;               // the scale it grows to (less while a quiz asks)
  float x = 0, y = 0;                  // where it floats, in its parent
  float speedy = 60, speedx = 60;      // its floating speed, each axis bouncing on its own
  float xscale = 0.3f, yscale = 0.3f;  // its scale while it grows

  void Start() override;
  void Update() override;
  // A touch (the scene's operation "death"): a photo bubble pops; any other says the animal's
  // name or plays an effect, in turn, swapping its picture.
  void touched();
  bool invoke(std::string_view op, std::string_view arg) override;

  // The animal the bubble shows, fixed at start-up.
  int animal() const { return animal_; }
  // 1 when the next touch says the name (and shows picture 1), 0 when it plays the effect.
  int nextTouch() const { return nextTouch_; }

  static std::unique_ptr<eng::Component> load(const eng::JsonNode& n, eng::SceneLinker& link);

 private:
  const AnimalRecord* record() const;
  void showVariant(const char* digit);

  Controller* gm = nullptr;
  eng::GameObject* self_ = nullptr;  // the bubble's own object, once it has started
  int nextTouch_ = 1;
  int animal_ = 0;
};

}  // namespace game
