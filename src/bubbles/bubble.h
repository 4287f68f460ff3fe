// A bubble: shows an animal, floats and bounces (or glides to the panel's centre), grows, and
// answers touches with the animal's name voice or an effect. Made from the template "sharik".
#pragma once

#include <vector>

#include "core/controller.h"

namespace game {

class Bubble final : public eng::Cloneable<Bubble, eng::Behaviour> {
 public:
  std::vector<eng::PictureRef> spr;  // only its length is used: it bounds the name's number
  eng::GameObject* rt = nullptr;     // the bubble's own transform
  bool gotov = false;                // held: does not float
  bool photo = false;                // photo bubble: a touch pops it
  float max_size = 1.8f;
  float x = 0, y = 0;
  float speedy = 60, speedx = 60;
  float xscale = 0.3f, yscale = 0.3f;

  void Start() override;
  void Update() override;
  // The touch handler.
  void death();
  bool invoke(std::string_view op, std::string_view arg) override;

  // The animal the bubble shows, fixed at start-up.
  int animal() const { return animal_; }
  int zz() const { return zz_; }

  static std::unique_ptr<eng::Component> load(const eng::JsonNode& n, eng::SceneLinker& link);

 private:
  const Controller::AnimalRecord* record() const;
  void showVariant(const char* digit);

  Controller* gm = nullptr;
  int zz_ = 1;
  int animal_ = 0;
};

}  // namespace game
