// Playback speed (the three-state speed button and the slower/faster toggles) and the loop toggle.
// While the game is locked (the controls hidden) playback stays calm: loop off, normal speed.
#include "core/controller.h"

namespace game {

namespace {

void scale(eng::GameObject* o, eng::Vec3 s) {
  if (o) o->setLocalScale(s);
}
constexpr eng::Vec3 kNormal{1, 1, 1};
constexpr eng::Vec3 kMarked{1.3f, 1.3f, 1};

void animSpeed(eng::GameObject* o, float speed) {
  if (!o) return;
  if (auto* a = o->get<eng::Animation>()) a->speed = speed;
}

// Pauses the animal source, changes its pitch and plays it again (resuming where it was).
void repitch(Controller& g, float pitch) {
  if (!g.audio_src) return;
  g.audio_src->pause();
  g.audio_src->setPitch(pitch);
  g.audio_src->play();
}

}  // namespace

void Controller::stepSpeed() {
  if (locked()) return;
  player.speedStep = player.speedStep + 1 == 3 ? 0 : player.speedStep + 1;
  static constexpr float kPitch[3] = {1.0f, 1.5f, 0.6f};
  static constexpr int kSprite[3] = {17, 18, 19};
  for (eng::AudioSource* s : {audio_src, music_src})
    if (s) s->setPitch(kPitch[player.speedStep]);
  setPicture(SpeedButton, sprite(static_cast<std::size_t>(kSprite[player.speedStep])));
}

void Controller::slower() {
  if (locked()) return;
  if (!audio_src || !audio_src->isPlaying()) return;
  if (player.animalSpeed < 1.0f) {
    normalSpeed();
    scale(Bt1, kNormal);
    scale(Bt2, kNormal);
    return;
  }
  scale(Bt2, kMarked);
  scale(Bt1, kNormal);
  player.animalSpeed = 0.6f;
  repitch(*this, 0.6f);
  if (eng::GameObject* last = catalogue.lastTouched.get()) {
    animSpeed(NamePesnia, 0.6f);
    animSpeed(last, 0.6f);
  }
}

void Controller::faster() {
  if (locked()) return;
  if (!audio_src || !audio_src->isPlaying()) return;
  if (player.animalSpeed == 1.5f) {
    normalSpeed();
    scale(Bt1, kNormal);
    scale(Bt2, kNormal);
    return;
  }
  player.animalSpeed = 1.5f;
  repitch(*this, 1.5f);
  if (eng::GameObject* last = catalogue.lastTouched.get()) {
    animSpeed(NamePesnia, 6.0f);
    animSpeed(last, 2.0f);
  }
  scale(Bt2, kNormal);
  scale(Bt1, kMarked);
}

void Controller::normalSpeed() {
  player.animalSpeed = 1.0f;
  repitch(*this, 1.0f);
  if (eng::GameObject* last = catalogue.lastTouched.get()) {
    animSpeed(last, 1.2f);
    animSpeed(NamePesnia, 2.0f);
  }
}

void Controller::toggleLoop() {
  if (!audio_src || locked()) return;
  if (audio_src->loop()) {
    audio_src->setLoop(false);
    if (Text_TImer1) Text_TImer1->color = palette(0);
    scale(Bt4, kNormal);
  } else {
    audio_src->setLoop(true);
    PlaySnd("button2");
    scale(Bt4, {1.3f, 1.3f, 1.3f});
    if (Text_TImer1) Text_TImer1->color = palette(4);
  }
}

void Controller::calmPlayback() {
  if (audio_src) audio_src->setLoop(false);
  if (Text_TImer1) Text_TImer1->color = palette(0);
  scale(Bt4, kNormal);
  player.speedStep = 0;
  player.animalSpeed = 1.0f;
  for (eng::AudioSource* s : {audio_src, music_src})
    if (s) s->setPitch(1.0f);
  setPicture(SpeedButton, sprite(17));
  scale(Bt1, kNormal);
  scale(Bt2, kNormal);
  if (eng::GameObject* last = catalogue.lastTouched.get()) {
    animSpeed(last, 1.2f);
    animSpeed(NamePesnia, 2.0f);
  }
}

void Controller::clickOnly() {
  PlaySnd("button2");
}

}  // namespace game
