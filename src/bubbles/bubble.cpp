#include "bubbles/bubble.h"

#include <string>

namespace game {

std::unique_ptr<eng::Component> Bubble::load(const eng::JsonNode& n, eng::SceneLinker& link) {
  auto p = std::make_unique<Bubble>();
  p->held = n.member("gotov").truth();
  p->photo = n.member("photo").truth();
  const eng::JsonNode s = n.member("spr");
  for (std::size_t i = 0; i < s.count(); ++i)
    if (auto name = s.at(i).text()) p->nameSprites.push_back(link.picture(*name));
  return p;
}

bool Bubble::invoke(std::string_view op, std::string_view arg) {
  if (op != "death" || !arg.empty()) return false;
  touched();
  return true;
}

const AnimalRecord* Bubble::record() const {
  return gm ? gm->catalogue.record(animal_) : nullptr;
}

void Bubble::showVariant(const char* digit) {
  const auto* q = record();
  Controller::setPicture(&gameObject(),
                         q ? gm->picture("Sprites/" + q->Image_Name + digit) : nullptr);
}

void Bubble::Start() {
  if (eng::GameObject* o = gameObject().scene().findAny("GameManager")) gm = o->get<Controller>();
  self_ = &gameObject();
  if (!gm) return;
  eng::Rng& rng = gm->random();
  nextTouch_ = rng.range(0, 2);
  // The bubble shows the animal of a pending question, else the selected animal.
  const bool asking = gm->quizzes.question >= 0 && gm->quizzes.question < QuizState::kNoQuestion &&
                      gm->quizzes.question < static_cast<int>(gm->catalogue.records.size());
  animal_ = asking ? gm->quizzes.question : gm->catalogue.selected;
  showVariant(nextTouch_ == 1 ? "2" : "1");
  x = self_->localPosition().x;
  y = self_->localPosition().y;
  xscale = yscale = 0.3f;
  const float v = rng.range(0, 2) == 1 ? -60.0f : 60.0f;
  speedx = speedy = v;
  const int r = rng.range(0, static_cast<int>(nameSprites.size()));
  self_->setName(self_->name() + "_" + std::to_string(r));
  maxScale = gm->quizzes.question == QuizState::kNoQuestion ? 1.8f : 1.2f;
}

void Bubble::Update() {
  if (!gm || !self_) return;
  const float dt = gm->engine().clock().deltaTime();
  if (gm->quizzes.question == QuizState::kNoQuestion) {
    const eng::Vec3 p = self_->localPosition();
    self_->setLocalPosition(p + (eng::Vec3{} - p) * 0.05f);
  } else if (!held) {
    const float f = gm->player.animalSpeed < 1 ? 0.1f : gm->player.animalSpeed > 1 ? 2.5f : 1.0f;
    y += dt * speedy * f;
    x += dt * speedx * f;
    const auto& screen = gm->engine().screen();
    const auto wb = static_cast<float>(screen.width / 9);
    const auto hb = static_cast<float>(screen.height / 4);
    if (x > wb || x < -wb) speedx = -speedx;
    if (y > hb || y < -hb) speedy = -speedy;
    self_->setLocalPosition({x, y, 0});
  }
  if (xscale < maxScale) {
    xscale += 1.1f * dt;
    yscale += 1.1f * dt;
  }
  self_->setLocalScale({xscale, yscale, 0});
}

void Bubble::touched() {
  if (!gm) return;
  if (photo) {
    gm->PlaySnd("DM-CGS-01");
    gameObject().scene().destroy(gameObject(), 0.1);
    return;
  }
  if (gm->audio_src) gm->audio_src->stop();
  const auto* q = record();
  if (nextTouch_ == 1) {
    showVariant("1");
    if (q) gm->PlaySnd(Controller::nameVoice(*q, gm->lng));
  } else {
    showVariant("2");
    gm->PlaySnd("DM-CGS-01");
  }
  nextTouch_ = nextTouch_ + 1 == 2 ? 0 : nextTouch_ + 1;
}

}  // namespace game
