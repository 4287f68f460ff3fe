#include "platform/engine.h"

namespace eng {

Engine::Engine(const Platform& p)
    : log_(p.log),
      resources_(p.resources),
      prefs_(p.prefs),
      device_(p.device),
      settings_(p.settings),
      random_(p.seed),
      clock_(p.realTime),
      routines_(clock_.nowRef(), &clock_.frameRef()),
      screen_(p.screen),
      scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
  // Behaviours stop their routines when destroyed: the scene goes before the routines.
  scene_.reset();
}

AudioSource& Engine::addAudioSource(std::string name) {
  // The voice is the source's index; the deque keeps earlier references valid as it grows at the
  // end.
  const int voice = static_cast<int>(audio_.size());
  return audio_.emplace_back(std::move(name), voice, log_);
}

AudioSource* Engine::audioSource(std::string_view name) {
  for (auto& a : audio_)
    if (a.name() == name) return &a;
  return nullptr;
}

void Engine::setAudioSink(AudioSink* sink) {
  // Reaches only the sources added so far, so add them before setting the sink.
  for (auto& a : audio_) a.setSink(sink);
}

void Engine::firstFrame() {
  input_.latch();
  runPhases();
}

void Engine::runPhases() {
  scene_->startPhase();
  scene_->updatePhase();
  routines_.resumeDue(clock_.frame());
  for (auto& a : audio_) a.advance(clock_.delta());
  scene_->destroyDue(clock_.now());
}

void Engine::fail(std::string message) {
  // The first non-empty message is kept; later ones are dropped.
  if (failure_.empty()) failure_ = std::move(message);
}

}  // namespace eng
