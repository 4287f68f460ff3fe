// Clips decoded for the mixer: a clip's samples (Pcm), which may be played while the rest of it
// is still being decoded, and the decoder that fills them block by block.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng::sdl {

// A decoded clip: interleaved 16-bit samples (mono or stereo) at the file's rate. A clip may
// still be decoding while it plays: the main thread fills `samples` (sized for the whole clip
// beforehand, never moved while shared) and then publishes how many frames are there; the audio
// thread reads no further than that. Once complete, frames() is the clip's length.
struct Pcm {
  std::string name;
  int rate = 48000;
  int channels = 1;
  std::vector<std::int16_t> samples;
  std::int64_t frames() const { return decoded_.load(std::memory_order_acquire); }
  bool complete() const { return complete_.load(std::memory_order_acquire); }
  std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }

 private:
  friend class ClipDecoder;
  std::atomic<std::int64_t> decoded_{0};
  std::atomic<bool> complete_{false};
};
using PcmRef = std::shared_ptr<const Pcm>;

// Decodes an Ogg Vorbis or WAV file block by block, so that a long clip can start playing from
// its first blocks while the rest is decoded in slices (the web build, with no thread to decode
// on). Whole or in slices, the samples are the same.
class ClipDecoder {
 public:
  enum class Result { More, Done, Failed };
  static constexpr std::int64_t kBlock = 1024;

  ClipDecoder();
  ~ClipDecoder();
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;
  // False (and `why`) when the file cannot be read. `knownFrames` (when not negative and within
  // the limit) is the clip's length found before (the game times the clip by it), which is then
  // not looked for again: decoding stops there, or ends sooner where the file holds less.
  bool open(const std::filesystem::path& file, const std::string& name, std::string* why,
            std::int64_t knownFrames = -1);
  // Whether the header gave a length within the limit: then the samples are laid out for it
  // beforehand, and the clip can play while it decodes.
  bool sized() const { return pcm_ && !pcm_->samples.empty(); }
  // Decodes at least `frames` more frames (whole blocks) unless the clip ends first; Failed
  // (and `why`) when it holds more than clipFrameLimit(rate) frames and no length was known.
  Result decode(std::int64_t frames, std::string* why);
  bool done() const { return done_; }
  // Gives up: the clip ends where it is (so that nothing waits for the rest).
  void end();
  // The clip as decoded so far, to be played while decoding goes on: from here on its samples
  // are never moved. Should the file hold more than its header said, decode() goes on into a
  // new clip (this one ends where it was) and pcm() changes: share that one again.
  PcmRef share();
  const std::shared_ptr<Pcm>& pcm() const { return pcm_; }

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
  std::shared_ptr<Pcm> pcm_;
  std::vector<short> block_;
  std::int64_t blockFrames_ = kBlock;  // frames a block holds
  int inChannels_ = 0;
  std::int64_t limit_ = 0;
  bool capped_ = false;  // limit_ is the known length
  bool shared_ = false;
  bool done_ = false;
};

// Decodes an Ogg Vorbis or WAV file; null when it cannot be read or holds more than
// clipFrameLimit(rate) frames (then `why`, if given, says which).
PcmRef decodeClip(const std::filesystem::path& file, const std::string& name,
                  std::string* why = nullptr);

}  // namespace eng::sdl
