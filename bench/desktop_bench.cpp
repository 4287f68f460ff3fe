// Measures the desktop game under a display (Xvfb) with the full asset pack and prints:
//   - first frame on screen after process start (the real binary, several runs);
//   - CPU time per frame (median, p99) at 1280x720 while catalogue pages build and a bubble floats;
//   - idle CPU with nothing animating and no input;
//   - touch to first mixed sample (median, max) over every animal of the four pages;
//   - peak memory after all of them have been played.
//   animals_bench ASSETS
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "driver.h"

namespace fs = std::filesystem;

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double pct(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1,
                    static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}
using drive::now;
double cpuSeconds(clockid_t c) {
  return drive::clockSeconds(c);
}

// Runs `animals --stats --quit-after 0.3` and reads its first-frame figure.
double firstFrameOnce(const fs::path& assets) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    const std::string a = assets.string();
    const std::string prefs = (fs::temp_directory_path() / "animals-bench-prefs").string();
    execl(ANIMALS_BINARY, ANIMALS_BINARY, "--assets", a.c_str(), "--stats", "--quit-after", "0.3",
          "--prefs-dir", prefs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = -1;
  if (auto p = out.find("first frame: "); p != std::string::npos)
    ms = std::stod(out.substr(p + 13));
  return ms;
}

using drive::Driver;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: animals_bench ASSETS\n");
    return 2;
  }
  const fs::path assets = fs::absolute(argv[1]);

  std::vector<double> first;
  for (int i = 0; i < 7; ++i) first.push_back(firstFrameOnce(assets));
  std::printf("first frame on screen: median %.1f ms, worst %.1f ms (7 runs; goal < 150 ms)\n",
              median(first), *std::max_element(first.begin(), first.end()));

  desktop::App app(drive::windowOptions(assets, "animals-bench-prefs"));
  std::string error;
  if (!app.start(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  Driver d(app);
  d.run(2.0);

  // Idle: the language choice is up, nothing animates, nothing plays.
  {
    const double t0 = now(), main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                 proc0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto drawn0 = app.stats().framesDrawn;
    d.run(5.0);
    const double wall = now() - t0;
    std::printf(
        "idle: main thread %.2f %% of a core, whole process (with the sound device) %.2f %%, %llu "
        "redraws in %.0f s (goal < 1 %%)\n",
        100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) / wall,
        100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - proc0) / wall,
        static_cast<unsigned long long>(app.stats().framesDrawn - drawn0), wall);
  }

  d.tap("Lng_en");
  d.run(2.0);  // the first page is built

  // Every animal of the four pages, each touched once while its page is shown.
  app.stats().touchToSoundMs.clear();
  std::vector<double> buildFrames;
  int touched = 0;
  for (int page = 0; page < 4; ++page) {
    if (page > 0) {
      const std::size_t from = app.stats().frameCpuMs.size();
      d.tap("ArrowRight");
      d.run(1.2);  // twelve buttons, one every 0.07 s
      buildFrames.insert(buildFrames.end(),
                         app.stats().frameCpuMs.begin() + static_cast<std::ptrdiff_t>(from),
                         app.stats().frameCpuMs.end());
    }
    for (int i = 0; i < 12; ++i) {
      if (d.tap("Level" + std::to_string(page * 12 + i))) ++touched;
      d.run(0.25);
    }
  }
  d.run(0.5);
  const auto lat = app.stats().touchToSoundMs;
  std::printf(
      "touch to first sample: median %.1f ms, max %.1f ms over %zu sounds from %d touched animals "
      "(goal median < 15 ms)\n",
      median(lat), lat.empty() ? 0.0 : *std::max_element(lat.begin(), lat.end()), lat.size(),
      touched);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf(
      "peak memory after every animal played: %.1f MB (goal < 150 MB); held at the end: %.1f MB "
      "decoded sounds, %.1f MB pictures\n",
      static_cast<double>(ru.ru_maxrss) / 1024,
      static_cast<double>(app.mixer().cachedBytes()) / (1024 * 1024),
      static_cast<double>(app.drawer().textureBytes()) / (1024 * 1024));

  // A bubble floats (the guess-the-picture quiz) while a page builds.
  const std::size_t from = app.stats().frameCpuMs.size();
  d.tap("ButQuizPicture");
  d.run(0.3);
  d.tap("ArrowLeft");
  d.run(3.0);
  std::vector<double> bubble(app.stats().frameCpuMs.begin() + static_cast<std::ptrdiff_t>(from),
                             app.stats().frameCpuMs.end());
  buildFrames.insert(buildFrames.end(), bubble.begin(), bubble.end());
  std::printf(
      "CPU per frame at 1280x720 while pages build and a bubble floats: median %.2f ms, p99 %.2f "
      "ms over %zu frames (goal p99 < 4 ms)\n",
      median(buildFrames), pct(buildFrames, 0.99), buildFrames.size());
  return 0;
}
