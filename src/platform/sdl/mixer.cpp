// The mixer's main-thread side: the cache of decoded clips, the sink's calls turned into commands,
// sounds waiting for their files, and the slices of clips still decoding.
#include "platform/sdl/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace eng::sdl {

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

}  // namespace eng::sdl
