#include "sdl_frontend/frame_pacer.h"

#include <algorithm>

namespace sdl_frontend {

void FramePacer::start() {
  startedMs_ = lastFrameMs_ = clock_.nowMs();
}

double FramePacer::periodMs(bool animating, bool busy) const {
  if (animating && gentle_ && !dirty_ && !busy) return kGentleFrameMs;
  return animating || dirty_ || wasAnimating_ ? kAnimatedFrameMs
         : busy                               ? kBusyFrameMs
                                              : kIdleFrameMs;
}

double FramePacer::dueInMs(bool animating, bool busy, bool inputWaits) const {
  if (inputWaits) return 0;
  return std::max(0.0, periodMs(animating, busy) - kEarlyMs - (clock_.nowMs() - lastFrameMs_));
}

std::optional<double> FramePacer::begin(bool animating, bool busy, bool inputWaits) {
  const double now = clock_.nowMs();
  if (!inputWaits && now - lastFrameMs_ < periodMs(animating, busy) - kEarlyMs) return std::nullopt;
  const double dt = std::min(kMaxFrameSeconds, (now - lastFrameMs_) / 1000.0);
  lastFrameMs_ = now;
  return dt;
}

bool FramePacer::draws(const FrameSeen& seen) const {
  const bool onlyAnimations =
      gentle_ && !dirty_ && !seen.sceneChanged && !seen.input && !seen.picturesPending;
  return (seen.moving || dirty_ || seen.sceneChanged) &&
         (!onlyAnimations || lastFrameMs_ - lastDrawnMs_ >= kGentleFrameMs - kEarlyMs);
}

void FramePacer::drawn(bool onlyAnimations) {
  gentle_ = onlyAnimations;
  lastDrawnMs_ = lastFrameMs_;
}

void FramePacer::ended(const FrameSeen& seen) {
  wasAnimating_ = seen.moving || seen.sceneChanged;
}

}  // namespace sdl_frontend
