// Clocks: the game clock (frame time, advanced by the frame loop) and a real-time clock since
// start-up. Game code never reads a wall clock: waits and timers use the game clock only.
#pragma once

#include <cstdint>

#include "platform/engine/types.h"

namespace eng {

// Time since the game started, unaffected by pauses or time scale.
class RealTimeSource {
 public:
  virtual ~RealTimeSource() = default;
  virtual Micros sinceStart() const = 0;
};

class Clock {
 public:
  explicit Clock(const RealTimeSource* real = nullptr) : real_(real) {}
  void setRealTimeSource(const RealTimeSource* real) { real_ = real; }

  Micros now() const { return now_; }
  Micros delta() const { return delta_; }
  double time() const { return toSeconds(now_); }
  float deltaTime() const { return static_cast<float>(toSeconds(delta_)); }
  // Frames run so far; the frame being run has this index.
  std::uint64_t frame() const { return frame_; }
  // Real seconds since start-up; the game clock when no real source is set (simulation).
  double realtimeSinceStartup() const { return toSeconds(real_ ? real_->sinceStart() : now_); }

  // The frame loop: starts frame `frame()+1`, `dt` after the previous one.
  void beginFrame(Micros dt) {
    delta_ = dt;
    now_ += dt;
    ++frame_;
  }
  const Micros& nowRef() const { return now_; }
  const std::uint64_t& frameRef() const { return frame_; }

 private:
  const RealTimeSource* real_;
  Micros now_ = 0;
  Micros delta_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace eng
