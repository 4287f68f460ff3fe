// The mixer's queues between the threads: commands to the audio thread (with a backlog per voice
// while it stalls) and clips handed back to the main thread, which frees them.
#include "platform/sdl/mixer.h"

namespace eng::sdl {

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

bool Mixer::release(PcmRef& p) {
  // The last reference is never dropped here: the main thread frees clips.
  return !p || spent_.push(std::move(p));
}

}  // namespace eng::sdl
