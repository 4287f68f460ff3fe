// The mixer's audio thread: commands applied to the voices, cut-off clips faded out beside them,
// every voice resampled at its pitch and mixed, and the limiter on the sum.
#include <algorithm>
#include <cmath>

#include "platform/sdl/mixer.h"

namespace eng::sdl {

namespace {

// A pitch or volume the game sets that is not a number is taken as silence and standstill.
float finiteOr0(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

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
                float slope, bool wait, float* out, int frames) const {
  // Whether it is complete is read first: then the frames read after it are all there are.
  const bool complete = p.complete();
  const std::int64_t have = p.frames();
  const auto n = static_cast<double>(have);
  const float gain = std::clamp(volume, 0.0f, 1.0f) / 32768.0f;
  const std::int16_t* s = p.samples.data();
  const std::int64_t last = have - 1;
  if (!(step >= 0)) step = 0;
  // Steps such as 1000/48000 are inexact in binary: a position within a millionth of a frame
  // of the end has reached it, as the game's exact clock says. A position past the end (a clip
  // resumed beyond where it decoded, being shorter than its header said) wraps or ends too.
  auto atEnd = [&] {
    if (!(pos >= 0)) pos = 0;
    // Still decoding: the next frame must be there too, to blend towards it.
    if (!complete) return !(pos < n - 1);
    if (pos < n - 1e-6) return false;
    if (!loop) return true;
    pos = std::fmod(pos + 1e-6, n) - 1e-6;
    if (pos < 0) pos = 0;
    return false;
  };
  for (int i = 0; i < frames; ++i) {
    if (atEnd()) return !complete && wait;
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
  return !atEnd() || (!complete && wait);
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
    if (v.playing && v.pcm && (v.pcm->frames() > 0 || !v.pcm->complete())) {
      if (v.stamp && v.stamp != lastStamp_) {
        // One figure per touch: the first of its sounds to be heard.
        if (counter_) latencies_.push(counter_() - v.stamp);
        lastStamp_ = v.stamp;
      }
      v.stamp = 0;
      const double step = static_cast<double>(v.pitch) * v.pcm->rate / rate_;
      if (!mix(*v.pcm, v.pos, step, v.loop, v.volume, v.env, v.env < 1 ? fadeStep : 0.0f, true, out,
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
    if (t.env > 0 && t.pcm && t.pcm->frames() > 0 &&
        mix(*t.pcm, t.pos, t.step, t.loop, t.volume, t.env, -fadeStep, false, out, frames)) {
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
