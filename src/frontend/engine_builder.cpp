#include "frontend/engine_builder.h"

#include "game/boot.h"
#include "platform/engine/printing_log.h"

namespace frontend {

namespace fs = std::filesystem;

EngineBuilder::~EngineBuilder() {
  shutDown();
}

bool EngineBuilder::build(const EngineRecipe& r, std::unique_ptr<eng::Device> device,
                          std::string& error) {
  data_ = r.data;
  const fs::path settingsFile = r.data / "settings.json";
  if (fs::exists(settingsFile) && !settings_.load(settingsFile, error)) return false;
  for (const auto& [k, v] : r.settings) settings_.set(k, v);
  resources_ = std::make_unique<eng::Resources>(r.assets, log_);
  resources_->setArrival(r.arrival);
  if (r.prefsFile)
    prefs_ = std::make_unique<eng::FilePrefs>(*r.prefsFile, log_);
  else
    prefs_ = std::make_unique<eng::MemoryPrefs>();
  for (const auto& [k, v] : r.prefs) prefs_->setInt(k, v);
  device_ = std::move(device);
  const eng::Platform p{log_,      *resources_, *prefs_,    *device_,
                        settings_, r.seed,      r.realTime, r.screen};
  engine_ = std::make_unique<eng::Engine>(p);
  if (auto* printing = dynamic_cast<eng::PrintingLog*>(&log_))
    printing->setClock(&engine_->clock());
  if (r.voicesDir) {
    voices_ = std::make_unique<eng::VoiceStore>(*r.voicesDir, log_);
    engine_->useVoices(voices_.get());
  }
  return true;
}

void EngineBuilder::useMicrophone(std::unique_ptr<eng::Microphone> microphone) {
  microphone_ = std::move(microphone);
  engine_->useMicrophone(microphone_.get());
}

bool EngineBuilder::boot(std::string& error) {
  eng::SceneInfo info;
  return game::boot(*engine_, data_, info, error);
}

void EngineBuilder::shutDown() {
  engine_.reset();
  microphone_.reset();
}

}  // namespace frontend
