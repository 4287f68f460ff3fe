// The simulated microphone of headless runs: a WAV (or Ogg) file stands for what the room sounds
// like. Opening it starts the file from its beginning; what it hears follows the game clock, one
// sample per sample period that has passed, and after the file's end the room is quiet. Opening
// and closing are reported on the effect log ("mic open", "mic close").
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/microphone.h"
#include "platform/engine/clock.h"
#include "platform/engine/effect_log.h"

namespace eng::sim {

class SimMicrophone final : public Microphone {
 public:
  SimMicrophone(const Clock& clock, EffectLog& log) : clock_(clock), log_(log) {}
  // Reads the file the microphone hears (mixed down to mono, the first ten minutes at most);
  // false, with `error`, when it cannot be read as a sound.
  bool load(const std::filesystem::path& file, std::string& error);

  Opened open(int rate) override;
  void close() override;
  bool isOpen() const override { return open_; }
  int rate() const override { return rate_; }
  std::size_t read(float* out, std::size_t max) override;

 private:
  const Clock& clock_;
  EffectLog& log_;
  std::vector<float> heard_;  // the file, mono
  int rate_ = 0;
  bool loaded_ = false;
  bool open_ = false;
  Micros openedAt_ = 0;
  std::uint64_t delivered_ = 0;
};

}  // namespace eng::sim
