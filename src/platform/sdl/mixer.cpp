#include "platform/sdl/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/audio/sound_file.h"

namespace eng::sdl {

namespace {

// A pitch or volume the game sets that is not a number is taken as silence and standstill.
float finiteOr0(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

struct ClipDecoder::Reader {
  SoundReader file;
};

ClipDecoder::ClipDecoder() = default;
ClipDecoder::~ClipDecoder() = default;

bool ClipDecoder::open(const std::filesystem::path& file, const std::string& name, std::string* why,
                       std::int64_t knownFrames) {
  reader_ = std::make_unique<Reader>();
  std::string reason;
  // A length found before (when the clip's length was read) is not looked for again.
  if (!reader_->file.open(file, &reason, knownFrames < 0)) {
    if (why) *why = reason;
    return false;
  }
  SoundInfo info = reader_->file.info();
  if (info.rate <= 0 || info.channels <= 0 || info.channels > kMaxChannels) {
    if (why) *why = "no sample rate, or no channels or more than " + std::to_string(kMaxChannels);
    return false;
  }
  limit_ = clipFrameLimit(info.rate);
  // The length the game times the clip by: a file that holds more stops there.
  capped_ = knownFrames >= 0 && knownFrames <= limit_;
  if (capped_) limit_ = info.frames = knownFrames;
  pcm_ = std::make_shared<Pcm>();
  pcm_->name = name;
  pcm_->rate = info.rate;
  // Mono and stereo are kept as they are; more channels are folded into the first two.
  inChannels_ = info.channels;
  pcm_->channels = inChannels_ >= 2 ? 2 : 1;
  // The header's length is a hint: a file cut short or damaged may claim anything.
  if (info.frames > 0 && info.frames <= limit_)
    pcm_->samples.resize(static_cast<std::size_t>(info.frames) *
                         static_cast<std::size_t>(pcm_->channels));
  // A block is kBlock frames, and holds no more samples than kBlock stereo frames whatever the
  // channels.
  blockFrames_ = std::clamp<std::int64_t>(2 * kBlock / inChannels_, 1, kBlock);
  block_.resize(static_cast<std::size_t>(blockFrames_) * static_cast<std::size_t>(inChannels_));
  return true;
}

void ClipDecoder::end() {
  if (pcm_) pcm_->complete_.store(true, std::memory_order_release);
  done_ = true;
}

PcmRef ClipDecoder::share() {
  shared_ = true;
  return pcm_;
}

ClipDecoder::Result ClipDecoder::decode(std::int64_t frames, std::string* why) {
  if (!pcm_ || done_) return done_ ? Result::Done : Result::Failed;
  const auto ch = static_cast<std::size_t>(pcm_->channels);
  std::int64_t have = pcm_->decoded_.load(std::memory_order_relaxed);
  auto finish = [&] {
    if (!shared_) {
      pcm_->samples.resize(static_cast<std::size_t>(have) * ch);
      pcm_->samples.shrink_to_fit();
    }
    pcm_->complete_.store(true, std::memory_order_release);
    done_ = true;
  };
  for (std::int64_t left = frames; left > 0;) {
    std::int64_t got = reader_->file.read(block_.data(), blockFrames_);
    if (capped_) got = std::min(got, limit_ - have);
    if (got <= 0) {
      finish();
      return Result::Done;
    }
    if (have + got > limit_) {
      if (why)
        *why = "longer than " + std::to_string(kMaxClipSeconds) + " s or " +
               std::to_string(kMaxClipFrames) + " frames";
      pcm_->complete_.store(true, std::memory_order_release);  // ends where it is
      done_ = true;
      return Result::Failed;
    }
    const std::size_t need = static_cast<std::size_t>(have + got) * ch;
    if (need > pcm_->samples.size()) {
      const std::size_t room =
          std::min(std::max(need, 2 * pcm_->samples.size()), static_cast<std::size_t>(limit_) * ch);
      if (shared_) {
        // Being played: it ends where it is, and decoding goes on into a copy.
        auto next = std::make_shared<Pcm>();
        next->name = pcm_->name;
        next->rate = pcm_->rate;
        next->channels = pcm_->channels;
        next->samples.reserve(room);
        next->samples.assign(pcm_->samples.begin(),
                             pcm_->samples.begin() + static_cast<std::ptrdiff_t>(have) *
                                                         static_cast<std::ptrdiff_t>(ch));
        next->decoded_.store(have, std::memory_order_relaxed);
        pcm_->complete_.store(true, std::memory_order_release);
        pcm_ = std::move(next);
        shared_ = false;
      }
      pcm_->samples.resize(room);
    }
    std::int16_t* to = pcm_->samples.data() + static_cast<std::size_t>(have) * ch;
    for (std::int64_t i = 0; i < got; ++i)
      for (std::size_t c = 0; c < ch; ++c)
        *to++ = block_[static_cast<std::size_t>(i * inChannels_) + c];
    have += got;
    pcm_->decoded_.store(have, std::memory_order_release);
    left -= got;
  }
  return Result::More;
}

PcmRef decodeClip(const std::filesystem::path& file, const std::string& name, std::string* why) {
  ClipDecoder d;
  if (!d.open(file, name, why)) return nullptr;
  for (;;) {
    switch (d.decode(std::int64_t{1} << 40, why)) {
      case ClipDecoder::Result::More:
        continue;
      case ClipDecoder::Result::Done:
        return d.pcm();
      case ClipDecoder::Result::Failed:
        return nullptr;
    }
  }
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

void Mixer::skip(const std::string& key, const std::string& name, const std::string& why) {
  // Skipped, and said once: every later play of it is silent at once.
  failed_.insert(key);
  const std::string line = "cannot play " + name + " (" + key + "): " + why + "; skipped";
  if (log_)
    log_(line);
  else
    std::fprintf(stderr, "animals: %s\n", line.c_str());
}

void Mixer::forget(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return;
  cachedBytes_ -= it->second->second->bytes();
  lru_.erase(it->second);
  cache_.erase(it);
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
    auto d = std::make_unique<ClipDecoder>();
    if (d->open(clip->path, clip->name, &why, clip->frames)) {
      // In slices only where the header says how long it is (else it decodes whole, now).
      const bool sliced = slices_.on && d->sized();
      const auto first = sliced
                             ? std::max<std::int64_t>(
                                   ClipDecoder::kBlock,
                                   static_cast<std::int64_t>(slices_.firstSeconds * d->pcm()->rate))
                             : std::int64_t{1} << 40;
      ClipDecoder::Result r;
      while ((r = d->decode(first, &why)) == ClipDecoder::Result::More && !sliced) {
      }
      if (r == ClipDecoder::Result::Done) {
        pcm = d->pcm();
      } else if (r == ClipDecoder::Result::More) {
        decoding_.push_back({key, std::move(d)});
        pcm = decoding_.back().decoder->share();
      }
    }
  } catch (const std::exception& e) {  // out of memory within the limit
    why = e.what();
    pcm = nullptr;
  }
  if (!pcm) {
    skip(key, clip->name, why);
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
  if (c.voice < 0 || c.voice >= kVoices || c.op == Op::None) return;
  // Straight to the audio thread unless older commands still wait: they go first.
  if (!backlogged_ && commands_.push(std::move(c))) return;
  // The audio thread has stalled (its device is not running): the command waits here, merged
  // with what already waits for its voice, rather than being lost or the main thread waiting.
  Backlog& b = backlog_[static_cast<std::size_t>(c.voice)];
  switch (c.op) {
    case Op::Play:
    case Op::Stop:  // either sets the whole of the voice's playing state
      b.transport = std::move(c);
      b.pauseAfter = false;
      break;
    case Op::Pause:
      if (b.transport)
        b.pauseAfter = true;
      else
        b.transport = std::move(c);
      break;
    case Op::Pitch:
      b.pitch = std::move(c);
      break;
    case Op::Volume:
      b.volume = std::move(c);
      break;
    case Op::Loop:
      b.loop = std::move(c);
      break;
    case Op::None:
      break;
  }
  backlogged_ = true;
  flush();
}

void Mixer::flush() {
  if (!backlogged_) return;
  const auto send = [this](std::optional<Command>& c) {
    if (c && commands_.push(std::move(*c))) c.reset();
    return !c;
  };
  bool all = true;
  for (int v = 0; v < kVoices; ++v) {
    Backlog& b = backlog_[static_cast<std::size_t>(v)];
    if (b.empty()) continue;
    // The settings do not depend on what plays, so they may go before it.
    if (!send(b.pitch) || !send(b.volume) || !send(b.loop) || !send(b.transport)) {
      all = false;
      break;
    }
    if (b.pauseAfter) {
      if (!commands_.push({Op::Pause, v, nullptr, 0, 0, 0})) {
        all = false;
        break;
      }
      b.pauseAfter = false;
    }
  }
  backlogged_ = !all;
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
  // A clip still decoding that starts further in (a resumed one) has decoded that far first.
  if (c.pcm && !c.pcm->complete() && c.pcm->frames() < static_cast<std::int64_t>(c.from) + 2) {
    for (std::size_t i = 0; i < decoding_.size(); ++i) {
      if (decoding_[i].decoder->pcm() != c.pcm) continue;
      const auto need = static_cast<std::int64_t>(c.from) + 2 - c.pcm->frames() +
                        static_cast<std::int64_t>(slices_.firstSeconds * c.pcm->rate);
      if (!decodeMore(decoding_[i], need))
        decoding_.erase(decoding_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    // A clip that outgrew its header goes on in a copy: play that.
    if (auto it = cache_.find(clip->path.string()); it != cache_.end())
      c.pcm = it->second->second;
    else if (failed_.count(clip->path.string()))
      c.pcm = nullptr;
  }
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

bool Mixer::decodeMore(Decoding& d, std::int64_t frames) {
  std::string why;
  ClipDecoder::Result r = ClipDecoder::Result::Failed;
  try {
    r = d.decoder->decode(frames, &why);
  } catch (const std::exception& e) {  // out of memory within the limit
    why = e.what();
  }
  auto it = cache_.find(d.key);
  if (r == ClipDecoder::Result::Failed) {
    d.decoder->end();
    forget(d.key);
    skip(d.key, d.decoder->pcm() ? d.decoder->pcm()->name : d.key, why);
    return false;
  }
  // Went on into a copy (more than the header said): the cache holds that one from now on.
  if (it != cache_.end() && it->second->second != d.decoder->pcm()) {
    cachedBytes_ -= it->second->second->bytes();
    it->second->second = d.decoder->share();
    cachedBytes_ += it->second->second->bytes();
  }
  return r == ClipDecoder::Result::More;
}

void Mixer::collect() {
  while (spent_.pop()) {
  }
  flush();
  if (!decoding_.empty()) {
    // Oldest first, at least a block of each, within the frame's budget; none in the frame that
    // started it, which has decoded its first blocks already.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double, std::milli>(slices_.budgetMs);
    for (std::size_t i = 0; i < decoding_.size();) {
      if (decoding_[i].fresh) {
        decoding_[i].fresh = false;
        ++i;
        continue;
      }
      bool more = true;
      do {
        more = decodeMore(decoding_[i], ClipDecoder::kBlock);
      } while (more && std::chrono::steady_clock::now() < until);
      if (more)
        ++i;
      else
        decoding_.erase(decoding_.begin() + static_cast<std::ptrdiff_t>(i));
    }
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
