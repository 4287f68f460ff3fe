// The engine of every front end, built one way: the settings file with the front end's overrides,
// the resources on the asset pack, the preferences, the engine on the front end's own device, the
// family's recordings and the microphone, then the scene booted. The headless runner (with the
// simulated device), the SDL app and through it the web game differ only in what they hand in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/microphone.h"
#include "platform/engine/clock.h"
#include "platform/engine/device.h"
#include "platform/engine/effect_log.h"
#include "platform/engine/engine.h"
#include "platform/storage/arrival.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings.h"
#include "platform/storage/voice_store.h"

namespace frontend {

// What a front end asks of its engine.
struct EngineRecipe {
  std::filesystem::path assets;                    // the asset pack's root
  std::filesystem::path data;                      // scene.json and settings.json
  std::map<std::string, std::string> settings;     // set over the settings file's values
  std::optional<std::filesystem::path> prefsFile;  // none: the preferences are kept in memory
  std::map<std::string, int> prefs;                // preferences set before start-up
  std::optional<std::filesystem::path> voicesDir;  // the family's recordings; none: in memory
  std::uint64_t seed = 1;                          // the game's random numbers
  eng::Screen screen;                              // the screen (or window) the layout is for
  const eng::RealTimeSource* realTime = nullptr;   // null: real time is the game clock
  eng::PackArrival* arrival = nullptr;             // the pack still arriving (the web), or null
};

class EngineBuilder {
 public:
  // Every part reports on `log`; a printing log has its lines stamped with the engine's clock.
  explicit EngineBuilder(eng::EffectLog& log) : log_(log) {}
  ~EngineBuilder();
  EngineBuilder(const EngineBuilder&) = delete;
  EngineBuilder& operator=(const EngineBuilder&) = delete;

  // Makes the engine on `device` (kept for as long as the engine). False when the settings file
  // cannot be read: `error` says why.
  bool build(const EngineRecipe& recipe, std::unique_ptr<eng::Device> device, std::string& error);
  // The microphone, made once the engine's clock exists; kept until the engine goes.
  void useMicrophone(std::unique_ptr<eng::Microphone> microphone);
  // Loads the scene and runs start-up and the first frame. False: `error` says why.
  bool boot(std::string& error);
  // The engine, then the microphone, go before the rest (the scene and its sources first).
  void shutDown();

  bool built() const { return engine_ != nullptr; }
  eng::Engine& engine() { return *engine_; }
  eng::EffectLog& log() { return log_; }
  eng::Resources& resources() { return *resources_; }
  eng::Prefs& prefs() { return *prefs_; }
  eng::VoiceStore* voices() { return voices_.get(); }

 private:
  eng::EffectLog& log_;
  std::filesystem::path data_;
  eng::Settings settings_;
  std::unique_ptr<eng::Resources> resources_;
  std::unique_ptr<eng::Prefs> prefs_;
  std::unique_ptr<eng::Device> device_;
  std::unique_ptr<eng::VoiceStore> voices_;
  std::unique_ptr<eng::Microphone> microphone_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace frontend
