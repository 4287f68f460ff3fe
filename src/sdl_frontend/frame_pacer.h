// When the SDL app runs a frame and when it draws one, on a clock handed in (the app's is SDL's
// performance counter; the tests' is set by hand). Frames run at 60 a second while anything moves
// or sounds, every 250 ms when nothing goes on, and at once when input waits; while only
// animations move (nothing else changes on screen) they are drawn at 15 a second, which their
// gentle motion does not need more than.
#pragma once

#include <optional>

namespace sdl_frontend {

// Milliseconds on a monotonic clock.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double nowMs() const = 0;
};

// What the frame just run found on screen.
struct FrameSeen {
  bool moving = false;           // an animation moves, or pictures are still being decoded
  bool sceneChanged = false;     // the scene's fingerprint is not the last frame's
  bool input = false;            // the frame delivered input
  bool picturesPending = false;  // pictures on screen are not decoded yet
};

class FramePacer {
 public:
  // The longest a frame may claim: after a stall the game moves on by this much, not by the stall.
  static constexpr double kMaxFrameSeconds = 0.25;
  static constexpr double kAnimatedFrameMs = 1000.0 / 60.0;
  static constexpr double kBusyFrameMs = 1000.0 / 60.0;  // routines or sounds: keep their timing
  static constexpr double kIdleFrameMs = 250.0;          // nothing going on at all
  // Only animations moving (a button hopping, a title pulsing) and nothing else changing.
  static constexpr double kGentleFrameMs = 1000.0 / 15.0;
  // A frame comes due this much before its period is over: the browser's animation frames (and
  // a waking loop) arrive a little early or late, and a frame skipped for a fraction of a
  // millisecond would halve the frame rate.
  static constexpr double kEarlyMs = 2.0;

  explicit FramePacer(const FrameClock& clock) : clock_(clock) {}

  // The first frame is drawn now: the periods count from here.
  void start();
  double sinceStartMs() const { return clock_.nowMs() - startedMs_; }

  // The period of the next frame: `animating` (an animation moves on screen), `busy` (routines
  // or sounds run).
  double periodMs(bool animating, bool busy) const;
  // Milliseconds until the next frame is due: 0 when input waits.
  double dueInMs(bool animating, bool busy, bool inputWaits) const;
  // When a frame is due (input waits, or its period is over), begins it and gives its time step
  // in seconds (at most kMaxFrameSeconds); nothing when it is not due yet.
  std::optional<double> begin(bool animating, bool busy, bool inputWaits);

  // Whether the frame begun draws: something moves, the picture is out of date or the scene
  // changed; while only animations move, not sooner than the gentle period after the last one.
  bool draws(const FrameSeen& seen) const;
  // The frame begun was drawn; `onlyAnimations`: it was drawn only in part while the scene stayed
  // the same, so that the next ones may keep to the gentle rate.
  void drawn(bool onlyAnimations);
  // The frame begun is over.
  void ended(const FrameSeen& seen);

  // The picture is out of date (a new view, a press, an uncovered window): the next frame draws.
  void invalidate() { dirty_ = true; }
  // The picture on screen is up to date.
  void presented() { dirty_ = false; }
  // Whether the next frame is expected to draw by what the pacer knows (the caller adds input
  // waiting and what moves).
  bool drawsNext() const { return dirty_ || wasAnimating_; }

 private:
  const FrameClock& clock_;
  double startedMs_ = 0;
  double lastFrameMs_ = 0;      // when the latest frame began
  double lastDrawnMs_ = -1e18;  // when the latest frame drawn began
  bool dirty_ = true;           // the next frame draws
  bool gentle_ = false;         // the latest frame drawn only where animations moved
  bool wasAnimating_ = false;   // the latest frame moved or changed
};

}  // namespace sdl_frontend
