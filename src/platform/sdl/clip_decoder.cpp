#include "platform/sdl/clip_decoder.h"

#include <algorithm>

#include "platform/audio/sound_file.h"
#include "platform/storage/resources.h"

namespace eng::sdl {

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

}  // namespace eng::sdl
