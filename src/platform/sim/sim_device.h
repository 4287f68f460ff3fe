// The simulated device of headless runs: a fixed system language, and every request (keep the
// screen awake, open a link, quit) reported on the effect log instead of carried out.
#pragma once

#include <string>

#include "platform/engine/device.h"
#include "platform/engine/effect_log.h"

namespace eng::sim {

class SimDevice final : public Device {
 public:
  SimDevice(std::string language, EffectLog& log) : language_(std::move(language)), log_(log) {}
  std::string systemLanguage() const override { return language_; }
  void keepScreenAwake() override { log_.effect("device", "keep-awake"); }
  void openLink(std::string_view url) override {
    log_.effect("device", "link " + std::string(url));
  }
  void quit() override {
    log_.effect("device", "quit");
    quit_ = true;
  }
  bool quitRequested() const override { return quit_; }

 private:
  std::string language_;
  EffectLog& log_;
  bool quit_ = false;
};

}  // namespace eng::sim
