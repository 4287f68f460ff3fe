// The mixer: renders the game's audio sources to float stereo samples.
//
// The game's AudioSource keeps the logical state on the game clock and forwards every change to
// its sink; the Mixer is that sink. The main thread decodes clips (once, cached) and posts
// commands on a lock-free queue; render() runs on the audio thread, applies the commands and
// mixes every voice with its pitch (by resampling), volume and loop. A voice reproduces the
// simulated source: it starts at the position it was given, moves on by pitch times the time
// rendered, wraps when it loops and stops (back at 0) at the end otherwise.
//
// Clean sound: a clip that is cut off (stopped, paused or replaced) is faded out over a few
// milliseconds beside the voice, which is free at once for its next clip, so that the new sound
// still starts on the next buffer; a resumed clip fades in as briefly. A limiter on the mixed
// output keeps any sum of voices within full scale: it lowers the gain at once when a frame
// would exceed it, holds it briefly and lets it back up slowly (no effect below full scale).
//
// Decoding in slices (the web build, where decoding runs on the page's only thread and a whole
// clip would hold up the frame that starts it): a clip starts from its first blocks, decoded at
// once, and the rest is decoded a slice each later frame within a time budget, far faster than
// it plays. A voice that catches up with the decoding waits there rather than end. The desktop
// decodes every clip whole when it first plays.
//
// Bad files: a clip is decoded to at most the length the game has for it (so that what plays is
// what the game times; a file that holds less ends sooner), else to at most kMaxClipFrames (its
// header's length is only a hint), and a clip that does not decode or is too long is skipped
// with a log line, once.
//
// The audio thread never allocates nor frees: clips it lets go are handed back through a queue,
// and while that queue is full it leaves the commands that would let go of one for later.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/sdl/clip_decoder.h"
#include "platform/sdl/spsc_queue.h"
#include "platform/storage/arrival.h"

namespace eng::sdl {

// The browser decodes in slices (its one thread runs the game, the sound and the decoding); the
// desktop decodes whole.
#ifdef __EMSCRIPTEN__
inline constexpr bool kDecodeInSlices = true;
#else
inline constexpr bool kDecodeInSlices = false;
#endif

class Mixer final : public AudioSink {
 public:
  static constexpr int kVoices = 8;
  // Clips fading out after a cut-off, at most (a fade that finds none free takes the quietest).
  static constexpr int kTails = 2 * kVoices;
  static constexpr double kFadeSeconds = 0.005;
  // The limiter's ceiling, its hold and its release time constant.
  static constexpr float kCeiling = 0.98f;
  static constexpr double kHoldSeconds = 0.02;
  static constexpr double kReleaseSeconds = 0.15;

  // Decoded audio kept, counting the clips that play: some twelve seconds of 44.1 kHz mono, enough
  // for the sounds heard again and again (a page being built, button clicks, the latest animal);
  // any other clip decodes again when it next plays, which takes a few milliseconds.
  static constexpr std::size_t kDefaultBudget = std::size_t{1} << 20;

  // `outputRate`: samples per second of the device; `budgetBytes`: how much decoded audio the
  // cache keeps, counting the clips in use (which stay whatever it holds).
  explicit Mixer(int outputRate = 48000, std::size_t budgetBytes = kDefaultBudget);
  ~Mixer() override;

  // Decoding in slices: what a clip decodes before it starts (seconds of it), and how long each
  // collect() may spend decoding the rest (at least a block of each clip). Off: whole at once.
  struct Slices {
    bool on = kDecodeInSlices;
    double firstSeconds = 0.1;
    double budgetMs = 1.5;
  };
  void setSlices(Slices s) { slices_ = s; }
  // Clips still decoding.
  std::size_t decoding() const { return decoding_.size(); }

  // Becomes the sink of every source of `engine` and takes over what they are playing now.
  void attach(Engine& engine);

  /* AudioSink: main thread */
  void play(int voice, const ClipRef& clip, Micros from) override;
  void pause(int voice) override;
  void stop(int voice) override;
  void setPitch(int voice, float pitch) override;
  void setVolume(int voice, float volume) override;
  void setLoop(int voice, bool loop) override;

  // Main thread, once a frame: frees what the audio thread has let go of, starts the sounds
  // that were waiting for their files and decodes a slice of the clips still decoding.
  void collect();
  // A pack still arriving: a sound whose file is not here yet waits for it (asking for it first)
  // and then starts where the game started it, rather than being lost.
  void setArrival(PackArrival* arrival) { arrival_ = arrival; }
  bool waitingForFiles() const;
  // Latency probe: the play() calls made until the stamp is cleared (0) carry `stamp` (a
  // performance-counter value); the audio thread reports the time from it to the first sample
  // it mixes of the first of those sounds to be heard.
  void stampNextPlay(std::uint64_t stamp) { nextStamp_ = stamp; }
  // Latencies measured so far, in performance-counter ticks (drained).
  std::vector<std::uint64_t> takeLatencies();
  // The performance counter, set by the device backend (tests leave it at zero).
  void setCounter(std::uint64_t (*counter)()) { counter_ = counter; }
  // Where the lines about skipped clips go (main thread; standard error unless set).
  void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  /* Audio thread */
  // Mixes `frames` stereo frames into `out` (overwriting it).
  void render(float* out, int frames);

  /* What a voice is doing, as of the last render (for tests and stats) */
  struct VoiceState {
    const Pcm* clip = nullptr;
    double seconds = 0;
    bool playing = false;
  };
  VoiceState voice(int v) const;
  std::size_t cachedBytes() const { return cachedBytes_; }

 private:
  enum class Op : std::uint8_t { None, Play, Pause, Stop, Pitch, Volume, Loop };
  struct Command {
    Op op = Op::None;
    int voice = 0;
    PcmRef pcm;
    double from = 0;  // frames into the clip
    float value = 0;
    std::uint64_t stamp = 0;
  };
  struct Voice {
    PcmRef pcm;
    double pos = 0;
    bool playing = false;
    bool sounding = false;  // has rendered since it (re)started: a cut-off fades it out
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    float env = 1;  // fade-in, 0..1
    std::uint64_t stamp = 0;
  };
  // A clip fading out after a cut-off.
  struct Tail {
    PcmRef pcm;  // kept (silent) until the hand-back queue takes it
    double pos = 0;
    double step = 0;
    bool loop = false;
    float volume = 0;
    float env = 0;  // 0: done
  };
  struct Published {
    std::atomic<const Pcm*> clip{nullptr};
    std::atomic<double> seconds{0};
    std::atomic<bool> playing{false};
  };

  // What waits on the main thread for room in the command queue, one voice's worth: its last
  // Play or Stop (or a lone Pause), whether a Pause came after it, and its latest settings. The
  // fields are independent, so only the last of each kind matters, and the backlog stays this
  // small however long the audio thread stalls (a device not started yet, a suspended page).
  struct Backlog {
    std::optional<Command> transport;
    bool pauseAfter = false;
    std::optional<Command> pitch, volume, loop;
    bool empty() const { return !transport && !pauseAfter && !pitch && !volume && !loop; }
  };

  struct Awaiting {
    ClipRef clip;
    Micros from = 0;
    std::uint64_t stamp = 0;
  };

  // A clip still decoding, in the cache under `key`; `fresh` until the first collect() after
  // it started, which leaves it be (the frame that started it has decoded enough of it).
  struct Decoding {
    std::string key;
    std::unique_ptr<ClipDecoder> decoder;
    bool fresh = true;
  };

  PcmRef load(const ClipRef& clip);
  // Decodes clip `d` by at least `frames`; false when it is done (or failed and was dropped).
  bool decodeMore(Decoding& d, std::int64_t frames);
  void forget(const std::string& key);
  void skip(const std::string& key, const std::string& name, const std::string& why);
  void post(Command&& c);
  // Sends what waits in the backlog, in order, as far as the queue has room.
  void flush();
  void apply(Command& c);
  // Hands `p` back to the main thread; false (and `p` kept) when the queue is full.
  bool release(PcmRef& p);
  // Moves what voice `v` plays to a tail that fades it out (`copy`: the voice keeps its clip).
  void fadeOut(Voice& v, bool copy);
  // Adds `frames` frames of `p` from `pos` at `volume` times a fade `env` moving by `slope` a
  // frame; false when the clip ran out (or the fade ended) before. At the end of what has
  // decoded of a clip still decoding, a voice waits (`wait`: true, position kept) or ends.
  bool mix(const Pcm& p, double& pos, double step, bool loop, float volume, float& env, float slope,
           bool wait, float* out, int frames) const;
  void limit(float* out, int frames);

  int rate_;
  std::size_t budget_;
  PackArrival* arrival_ = nullptr;
  std::array<Awaiting, kVoices> awaiting_{};
  std::array<Backlog, kVoices> backlog_{};
  bool backlogged_ = false;
  // Main thread: the decoded clips, most recently used first.
  std::list<std::pair<std::string, PcmRef>> lru_;
  std::unordered_map<std::string, std::list<std::pair<std::string, PcmRef>>::iterator> cache_;
  std::size_t cachedBytes_ = 0;
  std::unordered_set<std::string> failed_;  // clips skipped, reported once
  Slices slices_;
  std::vector<Decoding> decoding_;  // oldest first
  std::function<void(const std::string&)> log_;
  std::uint64_t nextStamp_ = 0;
  std::uint64_t (*counter_)() = nullptr;

  // Audio thread.
  std::array<Voice, kVoices> voices_;
  std::array<Tail, kTails> tails_;
  std::optional<Command> held_;  // waits for room in the hand-back queue
  int fadeFrames_;
  float gain_ = 1;  // the limiter's
  int hold_ = 0;
  int holdFrames_;
  float release_;
  std::uint64_t lastStamp_ = 0;
  std::array<Published, kVoices> published_;

  SpscQueue<Command, 1024> commands_;
  SpscQueue<PcmRef, 1024> spent_;
  SpscQueue<std::uint64_t, 256> latencies_;
};

}  // namespace eng::sdl
