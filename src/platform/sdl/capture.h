// The microphone on SDL's audio capture: the system's default capture device, opened for a
// recording and closed after it (in a browser, emscripten's SDL asks for the microphone with
// getUserMedia when it opens, and lets it go when it closes). The device's thread hands the
// samples over a lock-free ring; read() takes them on the main thread.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/audio/microphone.h"
#include "platform/engine/effect_log.h"
#include "platform/sdl/spsc_queue.h"

namespace eng::sdl {

class SdlMicrophone final : public Microphone {
 public:
  explicit SdlMicrophone(EffectLog& log) : log_(log) {}
  ~SdlMicrophone() override { close(); }
  SdlMicrophone(const SdlMicrophone&) = delete;
  SdlMicrophone& operator=(const SdlMicrophone&) = delete;

  Opened open(int rate) override;
  void close() override;
  bool isOpen() const override { return dev_ != 0; }
  int rate() const override { return rate_; }
  std::size_t read(float* out, std::size_t max) override;
  std::string why() const override { return why_; }
  Opened later() const override;

 private:
  static void callback(void* self, Uint8* stream, int len);
  EffectLog& log_;
  SDL_AudioDeviceID dev_ = 0;
  int rate_ = 0;
  std::string why_;
  // About 2.7 s at 48 kHz: far more than one frame's worth, should the game stall for a moment.
  SpscQueue<float, 1 << 17> heard_;
};

}  // namespace eng::sdl
