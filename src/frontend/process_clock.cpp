#include "frontend/process_clock.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace frontend {

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double processStartSeconds() {
  const double fallback = monotonicSeconds();
#ifndef __EMSCRIPTEN__
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return fallback;
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The program's name, in parentheses, may hold blanks: the fields are counted after it.
  const char* p = std::strrchr(buf, ')');
  if (!p) return fallback;
  // Field 22 is the start time; the text after the name begins with the blank before field 3.
  for (int field = 3; field <= 22 && p; ++field) p = std::strchr(p + 1, ' ');
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (!p || ticksPerSecond <= 0) return fallback;
  const double startedSinceBoot =
      static_cast<double>(std::strtoull(p + 1, nullptr, 10)) / static_cast<double>(ticksPerSecond);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double sinceBoot =
      static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
  return fallback - (sinceBoot - startedSinceBoot);
#else
  return fallback;
#endif
}

}  // namespace frontend
