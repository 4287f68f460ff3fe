#include "sdl_frontend/stats.h"

#include <time.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>

#include "frontend/process_clock.h"

namespace sdl_frontend {

namespace {

// Read as the program's globals are set up, before main: where there is no /proc (the browser),
// that moment stands for the process's start.
const double kProcessStart = frontend::processStartSeconds();

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

double msSinceProcessStart() {
  return (frontend::monotonicSeconds() - kProcessStart) * 1e3;
}

double threadCpuMs() {
#ifdef __EMSCRIPTEN__
  // The page runs the game on its one thread: its time there is the game's.
  return emscripten_get_now();
#endif
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string Stats::report() const {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "first frame: %.1f ms after start\n"
                "first frame at: %.6f s on the monotonic clock\n"
                "frame CPU time: median %.2f ms, p99 %.2f ms over %zu frames (%llu drawn)\n"
                "touch to first sample: median %.1f ms, max %.1f ms over %zu sounds\n",
                firstFrameMs, firstFrameAt, percentile(frameCpuMs, 0.5),
                percentile(frameCpuMs, 0.99), frameCpuMs.size(),
                static_cast<unsigned long long>(framesDrawn), percentile(touchToSoundMs, 0.5),
                touchToSoundMs.empty()
                    ? 0.0
                    : *std::max_element(touchToSoundMs.begin(), touchToSoundMs.end()),
                touchToSoundMs.size());
  return buf;
}

}  // namespace sdl_frontend
