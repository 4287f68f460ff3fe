#include "platform/sdl/capture.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::sdl {

#ifdef __EMSCRIPTEN__
namespace {
// In a browser SDL opens the device at once and asks for the microphone (getUserMedia) beside
// it; when the player refuses, or there is none, SDL only hears nothing. The answer is watched
// here: 0 asked or granted, 1 refused, 2 no microphone.
EM_JS(void, animals_watch_mic, (), {
  Module["animalsMic"] = 0;
  var md = navigator.mediaDevices;
  if (!md || !md.getUserMedia || md["animalsWatched"]) return;
  var ask = md.getUserMedia.bind(md);
  md.getUserMedia = function(c) {
    return ask(c).catch(function(e) {
      var none = e && e.name == "NotFoundError";
      Module["animalsMic"] = none ? 2 : 1;
      throw e;
    });
  };
  md["animalsWatched"] = true;
});
EM_JS(int, animals_mic_answer, (), {
  var a = Module["animalsMic"];
  return a ? a : 0;
});
}  // namespace
#endif

Microphone::Opened SdlMicrophone::later() const {
#ifdef __EMSCRIPTEN__
  if (dev_) {
    const int answer = animals_mic_answer();
    if (answer == 1) return Opened::Refused;
    if (answer == 2) return Opened::NoDevice;
  }
#endif
  return Opened::Yes;
}

Microphone::Opened SdlMicrophone::open(int rate) {
  if (dev_) return Opened::Yes;
  why_.clear();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why_ = SDL_GetError();
    return Opened::NoDevice;
  }
  while (heard_.pop()) {
  }
#ifdef __EMSCRIPTEN__
  animals_watch_mic();
#endif
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlMicrophone::callback;
  want.userdata = this;
  // Mono floats are ours to choose; the device's own rate is kept (the take keeps it too).
  dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!dev_) {
    why_ = SDL_GetError();
    log_.effect("mic", "unavailable " + why_);
    return SDL_GetNumAudioDevices(1) == 0 ? Opened::NoDevice : Opened::Refused;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(dev_, 0);
  log_.effect("mic", "open");
  return Opened::Yes;
}

void SdlMicrophone::close() {
  if (!dev_) return;
  SDL_CloseAudioDevice(dev_);  // waits for the callback to end
  dev_ = 0;
  log_.effect("mic", "close");
}

std::size_t SdlMicrophone::read(float* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max) {
    auto v = heard_.pop();
    if (!v) break;
    out[n++] = *v;
  }
  return n;
}

void SdlMicrophone::callback(void* self, Uint8* stream, int len) {
  auto* m = static_cast<SdlMicrophone*>(self);
  const auto* samples = reinterpret_cast<const float*>(stream);
  const int n = len / static_cast<int>(sizeof(float));
  for (int i = 0; i < n; ++i) {
    float v = samples[i];
    if (!m->heard_.push(std::move(v))) break;  // the game has stalled: the rest is lost
  }
}

}  // namespace eng::sdl
