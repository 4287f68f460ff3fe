// The engine: one scene with its clock, routines, audio sources, resources, preferences, random
// numbers, device and input, run one frame at a time in a fixed order:
//
//   1. commands and input  (the clock has moved on; the front end delivers taps and keys)
//   2. Start of new behaviours
//   3. Update of every active behaviour
//   4. timed routines whose wait is over, in the order they began waiting
//   5. audio: playing sources advance by the frame time
//   6. end-of-frame destruction; the modal watch notes which panels have closed
//
// Front ends (headless simulator, SDL desktop) own the platform pieces and hand them in.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/microphone.h"
#include "platform/engine/clock.h"
#include "platform/engine/device.h"
#include "platform/engine/effect_log.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/scene/layout.h"
#include "platform/scene/modal.h"
#include "platform/scene/scene.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings.h"
#include "platform/storage/voice_store.h"

namespace eng {

// Keys and buttons the game reads, latched per frame.
class Input {
 public:
  // The device's back key went down; seen by the game during the frame being run, or the next
  // one when pressed between frames.
  void pressBack() { backQueued_ = true; }
  bool backDown() const { return backDown_; }
  void latch() {
    backDown_ = backQueued_;
    backQueued_ = false;
  }

 private:
  bool backQueued_ = false;
  bool backDown_ = false;
};

// Screen size in pixels as the game sees it.
struct Screen {
  int width = 1920;
  int height = 1080;
};

struct Platform {
  EffectLog& log;
  Resources& resources;
  Prefs& prefs;
  Device& device;
  const Settings& settings;
  std::uint64_t seed = 1;
  const RealTimeSource* realTime = nullptr;  // null: real time is the game clock
  Screen screen;
};

class Engine {
 public:
  explicit Engine(const Platform& p);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EffectLog& log() const { return log_; }
  Resources& resources() const { return resources_; }
  Prefs& prefs() const { return prefs_; }
  Device& device() const { return device_; }
  const Settings& settings() const { return settings_; }
  RandomService& random() { return random_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Routines& routines() { return routines_; }
  Scene& scene() { return *scene_; }
  Input& input() { return input_; }
  // The panels that hold the screen while open; brought up to date at the end of every frame.
  ModalWatch& modals() { return modals_; }
  const Screen& screen() const { return screen_; }
  // A new screen size (a window resized, a device turned): the scene is laid out again when its
  // layout changes.
  void setScreen(Screen s);

  /* LAYOUT */
  // The scene's layout variants and its reference size (used when it has no variants); lays the
  // scene out for the current screen.
  void setLayouts(std::vector<LayoutVariant> variants, Vec3 reference);
  // The variant in use and the world rectangle the screen shows.
  const LayoutState& layout() const { return layout_; }

  /* AUDIO */
  // Adds an audio source (the scene declares them by name); voices are numbered in order.
  AudioSource& addAudioSource(std::string name);
  AudioSource* audioSource(std::string_view name);
  std::deque<AudioSource>& audioSources() { return audio_; }
  void setAudioSink(AudioSink* sink);

  /* RECORDINGS */
  // The microphone and the family's own recordings of the names. Until a front end gives its
  // own (before the scene loads), there is no microphone and recordings last for the run only.
  Microphone& microphone() const { return *microphone_; }
  VoiceStore& voices() const { return *voices_; }
  void useMicrophone(Microphone* m) { microphone_ = m ? m : &noMicrophone_; }
  void useVoices(VoiceStore* v) { voices_ = v ? v : ownVoices_.get(); }

  /* FRAMES */
  // Runs one frame `dt` after the previous one; `input` is called in the input phase. Keys
  // pressed before the frame or inside `input` are seen by this frame's game code.
  template <class F>
  void frame(Micros dt, F&& input) {
    clock_.beginFrame(dt);
    input();
    input_.latch();
    runPhases();
  }
  void frame(Micros dt) {
    frame(dt, [] {});
  }
  // The first frame, at the clock's start, right after the scene was loaded.
  void firstFrame();

  /* FAILURE */
  // A fatal error in the game's data: the front end reports `message` and stops.
  void fail(std::string message);
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

 private:
  void runPhases();

  EffectLog& log_;
  Resources& resources_;
  Prefs& prefs_;
  Device& device_;
  const Settings& settings_;
  RandomService random_;
  Clock clock_;
  Routines routines_;
  Input input_;
  ModalWatch modals_;
  Screen screen_;
  std::vector<LayoutVariant> variants_;
  Vec3 reference_{1920, 1080, 0};
  LayoutState layout_;
  std::deque<AudioSource> audio_;
  NoMicrophone noMicrophone_;
  Microphone* microphone_ = &noMicrophone_;
  std::unique_ptr<VoiceStore> ownVoices_;
  VoiceStore* voices_ = nullptr;
  std::unique_ptr<Scene> scene_;
  std::string failure_;
};

}  // namespace eng
