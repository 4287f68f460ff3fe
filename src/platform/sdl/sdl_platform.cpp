#include "platform/sdl/sdl_platform.h"

#include <cctype>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::sdl {

#ifdef __EMSCRIPTEN__
namespace {

// The game's language, for the page's `lang` (the game's codes, as they are).
EM_JS(void, animals_language_changed, (const char* code), {
  if (Module.onLanguage) Module.onLanguage(UTF8ToString(code));
});

}  // namespace
#endif

std::string SdlDevice::systemLanguage() const {
  if (!fixed_.empty()) return fixed_;
  std::string lang;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) lang = locales[0].language;
    SDL_free(locales);
  }
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lang.size() < 2) lang = "en";
  return lang;
}

void SdlDevice::keepScreenAwake() {
  SDL_DisableScreenSaver();
  log_.effect("device", "keep-awake");
}

void SdlDevice::languageChanged(std::string_view code) {
#ifdef __EMSCRIPTEN__
  const std::string c(code);
  animals_language_changed(c.c_str());
#else
  (void)code;  // a window has no language of its own to set
#endif
}

void SdlDevice::openLink(std::string_view url) {
  // Handed to the system as written; SDL runs the opener without a shell.
  const std::string u(url);
  if (SDL_OpenURL(u.c_str()) != 0)
    log_.effect("log", "could not open link: " + std::string(SDL_GetError()));
  log_.effect("device", "link " + u);
}

namespace {
#ifdef __EMSCRIPTEN__
constexpr Uint16 kBrowserAudioFrames = 1024;
#endif
std::uint64_t counter() {
  return SDL_GetPerformanceCounter();
}
}  // namespace

AudioDevice::~AudioDevice() {
  if (dev_) SDL_CloseAudioDevice(dev_);
}

bool AudioDevice::open(std::string& error) {
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
#ifdef __EMSCRIPTEN__
  // In the browser the callback runs on the page's one thread, between frames: a longer buffer
  // rides out a slow frame on a slow phone instead of leaving a gap in the sound.
  want.samples = kBrowserAudioFrames;
#else
  want.samples = 256;
#endif
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  // The format and channels are ours to choose; a device that wants another rate or a smaller
  // buffer gets it and the mixer follows.
  dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!dev_) {
    error = SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  frames_ = have.samples;
  mixer_ = std::make_unique<Mixer>(rate_);
  mixer_->setCounter(&counter);
  SDL_PauseAudioDevice(dev_, 0);
  return true;
}

void AudioDevice::callback(void* self, Uint8* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  d->mixer_->render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace eng::sdl
