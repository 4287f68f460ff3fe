#include "platform/sdl/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/sound_file.h"

namespace eng::sdl {

namespace {

// A pitch or volume the game sets that is not a number is taken as silence and standstill.
float finiteOr0(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

PcmRef decodeClip(const std::filesystem::path& file, const std::string& name, std::string* why) {
  auto fail = [&](std::string reason) -> PcmRef {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  SoundReader f;
  std::string reason;
  if (!f.open(file, &reason)) return fail(reason);
  const SoundInfo& info = f.info();
  if (info.rate <= 0 || info.channels <= 0) return fail("no sample rate or no channels");
  const std::int64_t limit = clipFrameLimit(info.rate);
  auto pcm = std::make_shared<Pcm>();
  pcm->name = name;
  pcm->rate = info.rate;
  // Mono and stereo are kept as they are; more channels are folded into the first two.
  const int inCh = info.channels;
  pcm->channels = inCh >= 2 ? 2 : 1;
  // The header's length is a hint: a file cut short or damaged may claim anything.
  if (info.frames > 0 && info.frames <= limit)
    pcm->samples.reserve(static_cast<std::size_t>(info.frames) *
                         static_cast<std::size_t>(pcm->channels));
  constexpr std::int64_t kBlock = 1024;
  std::vector<short> block(static_cast<std::size_t>(kBlock) * static_cast<std::size_t>(inCh));
  for (;;) {
    const std::int64_t got = f.read(block.data(), kBlock);
    if (got <= 0) break;
    if (pcm->frames + got > limit)
      return fail("longer than " + std::to_string(kMaxClipSeconds) + " s or " +
                  std::to_string(kMaxClipFrames) + " frames");
    for (std::int64_t i = 0; i < got; ++i)
      for (int c = 0; c < pcm->channels; ++c)
        pcm->samples.push_back(block[static_cast<std::size_t>(i * inCh + c)]);
    pcm->frames += got;
  }
  pcm->samples.shrink_to_fit();
  return pcm;
}

Mixer::Mixer(int outputRate, std::size_t budgetBytes)
    : rate_(outputRate),
      budget_(budgetBytes),
      fadeFrames_(std::max(1, static_cast<int>(std::lround(outputRate * kFadeSeconds)))),
      holdFrames_(static_cast<int>(std::lround(outputRate * kHoldSeconds))),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * outputRate)))) {}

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
  if (failed_.count(key)) return nullptr;
  PcmRef pcm;
  std::string why;
  try {
    pcm = decodeClip(clip->path, clip->name, &why);
  } catch (const std::exception& e) {  // out of memory within the limit
    why = e.what();
  }
  if (!pcm) {
    // Skipped, and said once: every later play of it is silent at once.
    failed_.insert(key);
    const std::string line = "cannot play " + clip->name + " (" + key + "): " + why + "; skipped";
    if (log_)
      log_(line);
    else
      std::fprintf(stderr, "animals: %s\n", line.c_str());
    return nullptr;
  }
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
  if (voice >= 0 && voice < kVoices) {
    Awaiting& h = awaiting_[static_cast<std::size_t>(voice)];
    h = {};
    if (clip && arrival_ && !arrival_->arrived(clip->path.string())) {
      arrival_->hurry(clip->path.string());
      h = {clip, from, nextStamp_};
      post({Op::Stop, voice, nullptr, 0, 0, 0});  // what the voice played before ends now
      return;
    }
  }
  PcmRef pcm = load(clip);
  Command c{Op::Play, voice, std::move(pcm), 0, 0, nextStamp_};
  if (c.pcm) c.from = toSeconds(from) * c.pcm->rate;
  post(std::move(c));
}
void Mixer::pause(int voice) {
  if (voice >= 0 && voice < kVoices) awaiting_[static_cast<std::size_t>(voice)] = {};
  post({Op::Pause, voice, nullptr, 0, 0, 0});
}
void Mixer::stop(int voice) {
  if (voice >= 0 && voice < kVoices) awaiting_[static_cast<std::size_t>(voice)] = {};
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
  for (int v = 0; v < kVoices; ++v) {
    Awaiting& h = awaiting_[static_cast<std::size_t>(v)];
    if (!h.clip || !arrival_ || !arrival_->arrived(h.clip->path.string())) continue;
    const Awaiting go = std::move(h);
    h = {};
    const std::uint64_t stamp = nextStamp_;
    nextStamp_ = go.stamp;
    play(v, go.clip, go.from);
    nextStamp_ = stamp;
  }
}

bool Mixer::waitingForFiles() const {
  for (const Awaiting& h : awaiting_)
    if (h.clip) return true;
  return false;
}

std::vector<std::uint64_t> Mixer::takeLatencies() {
  std::vector<std::uint64_t> out;
  while (auto l = latencies_.pop()) out.push_back(*l);
  return out;
}

bool Mixer::release(PcmRef& p) {
  // The last reference is never dropped here: the main thread frees clips.
  return !p || spent_.push(std::move(p));
}

void Mixer::fadeOut(Voice& v, bool copy) {
  // A free tail, else the one closest to silence (one waiting to be handed back first).
  Tail* t = &tails_[0];
  for (Tail& c : tails_) {
    if (!c.pcm) {
      t = &c;
      break;
    }
    if (c.env < t->env) t = &c;
  }
  if (!release(t->pcm)) return;
  t->pos = v.pos;
  t->step = static_cast<double>(finiteOr0(v.pitch)) * v.pcm->rate / rate_;
  t->loop = v.loop;
  t->volume = v.volume;
  t->env = v.env;
  if (copy)
    t->pcm = v.pcm;
  else
    t->pcm = std::move(v.pcm);
}

void Mixer::apply(Command& c) {
  if (c.voice < 0 || c.voice >= kVoices) {
    release(c.pcm);
    return;
  }
  Voice& v = voices_[static_cast<std::size_t>(c.voice)];
  // Only a voice that has been heard is faded out; one started and cut off before it was
  // rendered goes at once.
  const bool heard = v.playing && v.sounding && v.pcm;
  switch (c.op) {
    case Op::Play:
      if (heard) fadeOut(v, false);
      release(v.pcm);
      v.pcm = std::move(c.pcm);
      v.pos = c.from;
      v.playing = v.pcm != nullptr;
      v.sounding = false;
      // A fresh start is heard from its first sample; a resumed clip fades in.
      v.env = c.from > 0 ? 0.0f : 1.0f;
      v.stamp = c.stamp;
      break;
    case Op::Pause:
      if (heard) fadeOut(v, true);
      v.playing = false;
      v.sounding = false;
      break;
    case Op::Stop:
      if (heard) fadeOut(v, false);
      release(v.pcm);
      v.playing = false;
      v.sounding = false;
      v.pos = 0;
      break;
    case Op::Pitch:
      v.pitch = finiteOr0(c.value);
      break;
    case Op::Volume:
      v.volume = finiteOr0(c.value);
      break;
    case Op::Loop:
      v.loop = c.value != 0;
      break;
    case Op::None:
      break;
  }
  release(c.pcm);
}

bool Mixer::mix(const Pcm& p, double& pos, double step, bool loop, float volume, float& env,
                float slope, float* out, int frames) const {
  const auto n = static_cast<double>(p.frames);
  const float gain = std::clamp(volume, 0.0f, 1.0f) / 32768.0f;
  const std::int16_t* s = p.samples.data();
  const std::int64_t last = p.frames - 1;
  if (!(step >= 0)) step = 0;
  // Steps such as 1000/48000 are inexact in binary: a position within a millionth of a frame
  // of the end has reached it, as the game's exact clock says. A position past the end (a clip
  // resumed beyond where it decoded, being shorter than its header said) wraps or ends too.
  auto atEnd = [&] {
    if (!(pos >= 0)) pos = 0;
    if (pos < n - 1e-6) return false;
    if (!loop) return true;
    pos = std::fmod(pos + 1e-6, n) - 1e-6;
    if (pos < 0) pos = 0;
    return false;
  };
  for (int i = 0; i < frames; ++i) {
    if (atEnd()) return false;
    const std::int64_t i0 = std::min(static_cast<std::int64_t>(pos), last);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    std::int64_t i1 = i0 + 1;
    if (i1 > last) i1 = loop ? 0 : i0;
    float l, r;
    if (p.channels == 2) {
      l = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * frac;
      r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * frac;
    } else {
      l = r = s[i0] + (s[i1] - s[i0]) * frac;
    }
    const float g = gain * env;
    out[2 * i] += l * g;
    out[2 * i + 1] += r * g;
    env = std::clamp(env + slope, 0.0f, 1.0f);
    pos += step;
    if (env <= 0) return false;
  }
  return !atEnd();
}

void Mixer::limit(float* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    float& l = out[2 * i];
    float& r = out[2 * i + 1];
    const float peak = std::max(std::fabs(l), std::fabs(r));
    float g = gain_;
    if (hold_ > 0)
      --hold_;
    else if (g < 1)
      g = (1 - g) < 1e-5f ? 1.0f : g + (1 - g) * release_;
    // No look-ahead (it would delay every sound): a frame that would pass the ceiling lowers
    // the gain at once, both channels alike.
    if (peak * g > kCeiling) {
      g = kCeiling / peak;
      hold_ = holdFrames_;
    }
    gain_ = g;
    l = std::clamp(l * g, -1.0f, 1.0f);
    r = std::clamp(r * g, -1.0f, 1.0f);
  }
}

void Mixer::render(float* out, int frames) {
  // Every command may hand back up to two clips; with less room than that (the main thread has
  // not collected for a long while) the rest wait, rather than a clip be freed here.
  for (;;) {
    if (!held_) held_ = commands_.pop();
    if (!held_ || spent_.room() < 3) break;
    apply(*held_);
    held_.reset();
  }
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  const float fadeStep = 1.0f / static_cast<float>(fadeFrames_);
  for (std::size_t vi = 0; vi < voices_.size(); ++vi) {
    Voice& v = voices_[vi];
    if (v.playing && v.pcm && v.pcm->frames > 0) {
      if (v.stamp && v.stamp != lastStamp_) {
        // One figure per touch: the first of its sounds to be heard.
        if (counter_) latencies_.push(counter_() - v.stamp);
        lastStamp_ = v.stamp;
      }
      v.stamp = 0;
      const double step = static_cast<double>(v.pitch) * v.pcm->rate / rate_;
      if (!mix(*v.pcm, v.pos, step, v.loop, v.volume, v.env, v.env < 1 ? fadeStep : 0.0f, out,
               frames)) {
        v.playing = false;
        v.pos = 0;
      }
      v.sounding = true;
    } else if (v.playing) {
      v.playing = false;  // an empty clip ends at once
      v.pos = 0;
    }
    Published& pub = published_[vi];
    pub.clip.store(v.pcm.get(), std::memory_order_relaxed);
    pub.seconds.store(v.pcm ? v.pos / v.pcm->rate : 0.0, std::memory_order_relaxed);
    pub.playing.store(v.playing, std::memory_order_release);
  }
  for (Tail& t : tails_) {
    if (t.env > 0 && t.pcm && t.pcm->frames > 0 &&
        mix(*t.pcm, t.pos, t.step, t.loop, t.volume, t.env, -fadeStep, out, frames)) {
      continue;
    }
    t.env = 0;
    release(t.pcm);  // kept, silent, while the queue is full; handed back on a later call
  }
  limit(out, frames);
}

Mixer::VoiceState Mixer::voice(int v) const {
  if (v < 0 || v >= kVoices) return {};
  const Published& p = published_[static_cast<std::size_t>(v)];
  return {p.clip.load(std::memory_order_relaxed), p.seconds.load(std::memory_order_relaxed),
          p.playing.load(std::memory_order_acquire)};
}

}  // namespace eng::sdl
