#include "platform/engine/engine.h"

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
      layout_(chooseLayout({}, p.screen.width, p.screen.height, reference_)),
      ownVoices_(std::make_unique<VoiceStore>(std::filesystem::path(), p.log)),
      voices_(ownVoices_.get()),
      scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
  // Behaviours stop their routines when destroyed: the scene goes before the routines.
  scene_.reset();
}

AudioSource& Engine::addAudioSource(std::string name) {
  const int voice = static_cast<int>(audio_.size());
  return audio_.emplace_back(std::move(name), voice, log_);
}

AudioSource* Engine::audioSource(std::string_view name) {
  for (auto& a : audio_)
    if (a.name() == name) return &a;
  return nullptr;
}

void Engine::setAudioSink(AudioSink* sink) {
  for (auto& a : audio_) a.setSink(sink);
}

void Engine::setScreen(Screen s) {
  screen_ = s;
  const LayoutState next = chooseLayout(variants_, s.width, s.height, reference_);
  if (next == layout_) return;
  layout_ = next;
  applyLayout(*scene_, layout_);
}

void Engine::setLayouts(std::vector<LayoutVariant> variants, Vec3 reference) {
  variants_ = std::move(variants);
  reference_ = reference;
  layout_ = chooseLayout(variants_, screen_.width, screen_.height, reference_);
  applyLayout(*scene_, layout_);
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
  modals_.update(clock_.time());
}

void Engine::fail(std::string message) {
  if (failure_.empty()) failure_ = std::move(message);
}

}  // namespace eng
