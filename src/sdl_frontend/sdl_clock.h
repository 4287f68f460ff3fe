// SDL's performance counter as the frame loop reads it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "sdl_frontend/frame_pacer.h"

namespace sdl_frontend {

inline double ticksToMs(std::uint64_t ticks) {
  return static_cast<double>(ticks) * 1e3 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The frame pacer's clock: the performance counter in milliseconds.
class SdlFrameClock final : public FrameClock {
 public:
  double nowMs() const override { return ticksToMs(SDL_GetPerformanceCounter()); }
};

}  // namespace sdl_frontend
