// The device services, the real-time clock and the sound device of the desktop game on SDL2.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/engine/clock.h"
#include "platform/engine/device.h"
#include "platform/engine/effect_log.h"
#include "platform/sdl/mixer.h"

namespace eng::sdl {

// The language from the system's preferred locales; keeping awake by holding off the screen
// saver; links handed to the system's opener; the game's language told to the web page.
class SdlDevice final : public Device {
 public:
  // `language`: a fixed answer instead of the system's (empty: ask the system).
  explicit SdlDevice(EffectLog& log, std::string language = {})
      : log_(log), fixed_(std::move(language)) {}
  std::string systemLanguage() const override;
  void keepScreenAwake() override;
  void openLink(std::string_view url) override;
  // In the browser, tells the page (Module.onLanguage), which names its language after it.
  void languageChanged(std::string_view code) override;
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }

 private:
  EffectLog& log_;
  std::string fixed_;
  bool quit_ = false;
};

// Real time since the object was made, from SDL's performance counter.
class SdlRealTime final : public RealTimeSource {
 public:
  SdlRealTime() : start_(SDL_GetPerformanceCounter()), freq_(SDL_GetPerformanceFrequency()) {}
  Micros sinceStart() const override {
    return static_cast<Micros>(static_cast<double>(SDL_GetPerformanceCounter() - start_) * 1e6 /
                               static_cast<double>(freq_));
  }

 private:
  Uint64 start_, freq_;
};

// The sound device: float stereo at 48 kHz in buffers of at most 256 frames, fed by a Mixer.
class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  // Opens the default device and starts it; false (with SDL's reason in `error`) when there is
  // none, and the game then plays silently.
  bool open(std::string& error);
  // Whether a device is open and pulls the mixer's sound.
  bool isOpen() const { return dev_ != 0; }
  int rate() const { return rate_; }
  int bufferFrames() const { return frames_; }
  Mixer& mixer() { return *mixer_; }

 private:
  static void callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID dev_ = 0;
  int rate_ = 48000;
  int frames_ = 256;
  std::unique_ptr<Mixer> mixer_ = std::make_unique<Mixer>();
};

}  // namespace eng::sdl
