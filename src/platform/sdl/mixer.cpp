#include "platform/sdl/mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace eng::sdl {

PcmRef decodeClip(const std::filesystem::path& file, const std::string& name) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return nullptr;
  auto pcm = std::make_shared<Pcm>();
  pcm->name = name;
  pcm->rate = info.samplerate > 0 ? info.samplerate : 48000;
  // Mono and stereo are kept as they are; more channels are folded into the first two.
  const int inCh = std::max(1, info.channels);
  pcm->channels = inCh >= 2 ? 2 : 1;
  std::vector<short> block(static_cast<std::size_t>(4096 * inCh));
  pcm->samples.reserve(static_cast<std::size_t>(std::max<sf_count_t>(0, info.frames)) *
                       pcm->channels);
  for (;;) {
    const sf_count_t got = sf_readf_short(f, block.data(), 4096);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < pcm->channels; ++c)
        pcm->samples.push_back(block[static_cast<std::size_t>(i * inCh + c)]);
    pcm->frames += got;
  }
  sf_close(f);
  pcm->samples.shrink_to_fit();
  return pcm;
}

Mixer::Mixer(int outputRate, std::size_t budgetBytes) : rate_(outputRate), budget_(budgetBytes) {}

Mixer::~Mixer() = default;

void Mixer::attach(Engine& engine) {
  // Sources may have been set up or started during start-up, before the sink was attached.
  int v = 0;
  for (AudioSource& s : engine.audioSources()) {
    s.setSink(this);
    setPitch(v, s.pitch());
    setVolume(v, s.volume());
    setLoop(v, s.loop());
    if (s.isPlaying() && s.clip()) play(v, s.clip(), toMicros(s.time()));
    ++v;
  }
}

PcmRef Mixer::load(const ClipRef& clip) {
  if (!clip) return nullptr;
  const std::string key = clip->path.string();
  if (auto it = cache_.find(key); it != cache_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
  }
  PcmRef pcm = decodeClip(clip->path, clip->name);
  if (!pcm) return nullptr;
  lru_.emplace_front(key, pcm);
  cache_[key] = lru_.begin();
  cachedBytes_ += pcm->bytes();
  // Over budget: forget the least recently used clips that no voice holds.
  for (auto it = std::prev(lru_.end()); cachedBytes_ > budget_ && it != lru_.begin();) {
    auto prev = std::prev(it);
    if (it->second.use_count() == 1) {
      cachedBytes_ -= it->second->bytes();
      cache_.erase(it->first);
      lru_.erase(it);
    }
    it = prev;
  }
  return pcm;
}

void Mixer::post(Command&& c) {
  // The queue is far larger than what a frame sends; should the audio thread stall, wait for
  // it here rather than lose a command (the callback itself never waits).
  for (int tries = 0; !commands_.push(std::move(c)); ++tries) {
    if (tries > 2000) return;
    std::this_thread::yield();
  }
}

void Mixer::play(int voice, const ClipRef& clip, Micros from) {
  PcmRef pcm = load(clip);
  Command c{Op::Play, voice, std::move(pcm), 0, 0, nextStamp_};
  if (c.pcm) c.from = toSeconds(from) * c.pcm->rate;
  post(std::move(c));
}
void Mixer::pause(int voice) {
  post({Op::Pause, voice, nullptr, 0, 0, 0});
}
void Mixer::stop(int voice) {
  post({Op::Stop, voice, nullptr, 0, 0, 0});
}
void Mixer::setPitch(int voice, float pitch) {
  post({Op::Pitch, voice, nullptr, 0, pitch, 0});
}
void Mixer::setVolume(int voice, float volume) {
  post({Op::Volume, voice, nullptr, 0, volume, 0});
}
void Mixer::setLoop(int voice, bool loop) {
  post({Op::Loop, voice, nullptr, 0, loop ? 1.0f : 0.0f, 0});
}

void Mixer::collect() {
  while (spent_.pop()) {
  }
}

std::vector<std::uint64_t> Mixer::takeLatencies() {
  std::vector<std::uint64_t> out;
  while (auto l = latencies_.pop()) out.push_back(*l);
  return out;
}

void Mixer::release(PcmRef& p) {
  // The last reference is never dropped here: the main thread frees clips.
  if (p && !spent_.push(std::move(p))) p.reset();
  p.reset();
}

void Mixer::apply(Command& c) {
  if (c.voice < 0 || c.voice >= kVoices) {
    release(c.pcm);
    return;
  }
  Voice& v = voices_[static_cast<std::size_t>(c.voice)];
  switch (c.op) {
    case Op::Play:
      release(v.pcm);
      v.pcm = std::move(c.pcm);
      v.pos = c.from;
      v.playing = v.pcm != nullptr;
      v.stamp = c.stamp;
      break;
    case Op::Pause:
      v.playing = false;
      break;
    case Op::Stop:
      v.playing = false;
      v.pos = 0;
      release(v.pcm);
      break;
    case Op::Pitch:
      v.pitch = c.value;
      break;
    case Op::Volume:
      v.volume = c.value;
      break;
    case Op::Loop:
      v.loop = c.value != 0;
      break;
    case Op::None:
      break;
  }
}

void Mixer::render(float* out, int frames) {
  while (auto c = commands_.pop()) apply(*c);
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  for (std::size_t vi = 0; vi < voices_.size(); ++vi) {
    Voice& v = voices_[vi];
    if (v.playing && v.pcm && v.pcm->frames > 0) {
      if (v.stamp && v.stamp != lastStamp_) {
        // One figure per touch: the first of its sounds to be heard.
        if (counter_) latencies_.push(counter_() - v.stamp);
        lastStamp_ = v.stamp;
      }
      v.stamp = 0;
      const Pcm& p = *v.pcm;
      const double step = static_cast<double>(v.pitch) * p.rate / rate_;
      const auto n = static_cast<double>(p.frames);
      const float gain = std::clamp(v.volume, 0.0f, 1.0f) / 32768.0f;
      const std::int16_t* s = p.samples.data();
      for (int i = 0; i < frames; ++i) {
        if (v.pos < 0) v.pos = 0;
        const auto i0 = static_cast<std::int64_t>(v.pos);
        const float frac = static_cast<float>(v.pos - static_cast<double>(i0));
        std::int64_t i1 = i0 + 1;
        if (i1 >= p.frames) i1 = v.loop ? 0 : i0;
        float l, r;
        if (p.channels == 2) {
          l = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * frac;
          r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * frac;
        } else {
          l = r = s[i0] + (s[i1] - s[i0]) * frac;
        }
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        v.pos += step;
        // Steps such as 1000/48000 are inexact in binary: a position within a millionth of a
        // frame of the end has reached it, as the game's exact clock says.
        if (v.pos >= n - 1e-6) {
          if (v.loop) {
            v.pos = std::fmod(v.pos + 1e-6, n) - 1e-6;
            if (v.pos < 0) v.pos = 0;
          } else {
            v.playing = false;
            v.pos = 0;
            break;
          }
        }
      }
    }
    Published& pub = published_[vi];
    pub.clip.store(v.pcm.get(), std::memory_order_relaxed);
    pub.seconds.store(v.pcm ? v.pos / v.pcm->rate : 0.0, std::memory_order_relaxed);
    pub.playing.store(v.playing, std::memory_order_release);
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

Mixer::VoiceState Mixer::voice(int v) const {
  if (v < 0 || v >= kVoices) return {};
  const Published& p = published_[static_cast<std::size_t>(v)];
  return {p.clip.load(std::memory_order_relaxed), p.seconds.load(std::memory_order_relaxed),
          p.playing.load(std::memory_order_acquire)};
}

}  // namespace eng::sdl
