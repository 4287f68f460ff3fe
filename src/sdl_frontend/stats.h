// The SDL app's figures: time to the first frame, CPU time per frame, touch-to-sound latency
// (--stats, the benchmarks and the web page's animals_stats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdl_frontend {

// Figures for --stats and the benchmarks. The sample lists have a fixed room, taken once, so
// that a long game neither allocates in its frames nor grows without end: when a list is full,
// every other sample is dropped, which keeps its percentiles.
struct Stats {
  static constexpr std::size_t kRoom = 1 << 16;
  double firstFrameMs = -1;            // process start to the first presented frame
  double firstFrameAt = -1;            // when it was presented: seconds on CLOCK_MONOTONIC
  double lastFrameAt = -1;             // when the latest frame began, on the same clock
  std::vector<double> frameCpuMs;      // CPU time of each frame (game, drawing, presenting)
  std::vector<double> touchToSoundMs;  // a touch to the first mixed sample of its sound
  std::uint64_t framesDrawn = 0;

  Stats() {
    frameCpuMs.reserve(kRoom);
    touchToSoundMs.reserve(kRoom);
  }
  static void add(std::vector<double>& samples, double v) {
    if (samples.size() == kRoom) {
      for (std::size_t i = 0; i < kRoom / 2; ++i) samples[i] = samples[2 * i];
      samples.resize(kRoom / 2);
    }
    samples.push_back(v);
  }
  // The figures as --stats prints them, four lines.
  std::string report() const;
};

// Milliseconds since the process started (as the kernel tells it, where it does).
double msSinceProcessStart();

// The CPU time of the calling thread in milliseconds (in the browser, where the game has the
// page's one thread, the page's time).
double threadCpuMs();

}  // namespace sdl_frontend
