// Measures the desktop game under a display (Xvfb) with the full asset pack and prints:
//   - first frame on screen after process start (the real binary, several runs), beside a bare
//     SDL window's first frame measured the same way in the same run;
//   - CPU time per frame (median, p99) at 1280x720 while catalogue pages build and a bubble
//     floats: the main thread's and the whole process's (every thread);
//   - idle CPU with nothing animating and no input;
//   - touch to first mixed sample (median, max) over every animal of the four pages;
//   - peak memory after all of them have been played, beside the bare SDL window's;
//   - the whole process's CPU while one animal bounces for 10 s.
//   animals_bench ASSETS
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver.h"
#include "platform/elements.h"
#include "sdl_frontend/app.h"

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
double worst(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}
using drive::now;
double cpuSeconds(clockid_t c) {
  return drive::clockSeconds(c);
}

// Runs `argv` and returns what it wrote on standard output (empty if it could not start).
std::string runChild(const std::vector<std::string>& args) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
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
  return out;
}

// The number after `key` in `text`, or -1.
double figure(const std::string& text, const char* key) {
  const auto p = text.find(key);
  return p == std::string::npos ? -1 : std::atof(text.c_str() + p + std::strlen(key));
}

// The peak resident set of this process (VmHWM), in MiB.
double peakResidentMiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(f);
  return kib / 1024;
}

using drive::Driver;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: animals_bench ASSETS\n");
    return 2;
  }
  const fs::path assets = fs::absolute(argv[1]);

  // The game's first frame and the bare window's (clearing only, and drawing one picture),
  // taken in turn so that all three meet the same machine; the bare windows' peak memory is
  // the floor the game's is set against.
  const std::string prefs = (fs::temp_directory_path() / "animals-bench-prefs").string();
  std::vector<double> first, bareFirst, barePicFirst, bareMemory, barePicMemory;
  for (int i = 0; i < 7; ++i) {
    const std::string bare = runChild({ANIMALS_BARE_WINDOW});
    bareFirst.push_back(figure(bare, "first frame: "));
    bareMemory.push_back(figure(bare, "peak memory: ") / 1024);
    const std::string barePic = runChild({ANIMALS_BARE_WINDOW, "--picture"});
    barePicFirst.push_back(figure(barePic, "first frame: "));
    barePicMemory.push_back(figure(barePic, "peak memory: ") / 1024);
    first.push_back(figure(runChild({ANIMALS_BINARY, "--assets", assets.string(), "--stats",
                                     "--quit-after", "0.3", "--prefs-dir", prefs}),
                           "first frame: "));
  }
  for (const auto* v : {&first, &bareFirst, &barePicFirst, &bareMemory, &barePicMemory})
    if (std::any_of(v->begin(), v->end(), [](double x) { return x < 0; })) {
      std::fprintf(stderr,
                   "error: a run of the game or of the bare window printed no figures (see "
                   "above)\n");
      return 1;
    }
  const double firstMs = median(first), bareMs = median(bareFirst),
               barePicMs = median(barePicFirst);
  std::printf(
      "first frame on screen: median %.1f ms, worst %.1f ms; bare SDL window %.1f ms (worst "
      "%.1f), drawing one picture %.1f ms (worst %.1f); the game takes %.2fx the bare window, "
      "%.2fx the one with a picture (7 runs each; goal within 1.5x)\n",
      firstMs, worst(first), bareMs, worst(bareFirst), barePicMs, worst(barePicFirst),
      bareMs > 0 ? firstMs / bareMs : 0.0, barePicMs > 0 ? firstMs / barePicMs : 0.0);

  sdl_frontend::App app(drive::windowOptions(assets, "animals-bench-prefs"));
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
  std::vector<double> buildFrames, buildFramesProcess;
  buildFramesProcess.reserve(4096);
  int touched = 0;
  for (int page = 0; page < 4; ++page) {
    if (page > 0) {
      const std::size_t from = app.stats().frameCpuMs.size();
      d.sampleProcessCpu(&buildFramesProcess);
      d.tap("ArrowRight");
      d.run(1.2);  // twelve buttons, one every 0.07 s
      d.sampleProcessCpu(nullptr);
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
  const double peak = peakResidentMiB(), floor = median(bareMemory),
               floorPic = median(barePicMemory);
  std::printf(
      "peak memory after every animal played: %.1f MiB; bare SDL window %.1f MiB, drawing one "
      "picture %.1f MiB; the game's own %.1f MiB above the window drawing one picture (goal at "
      "most 25 MiB: a software renderer builds its texturing code for any game's first "
      "picture), %.1f MiB above the bare window clearing only; held at the end: %.1f MiB "
      "decoded sounds, %.1f MiB pictures, %.1f MiB laid-out text\n",
      peak, floor, floorPic, peak - floorPic, peak - floor,
      static_cast<double>(app.mixer().cachedBytes()) / (1024 * 1024),
      static_cast<double>(app.drawer().textureBytes()) / (1024 * 1024),
      static_cast<double>(app.drawer().textBytes()) / (1024 * 1024));

  // One animal bounces (the first of the page shown, its sound on loop) for 10 s.
  {
    eng::GameObject* animal = app.engine().scene().find("Level36");
    d.tap("Level36");
    d.tap("Bt4");  // loop: the sound repeats and the button keeps bouncing
    d.run(0.5);
    std::vector<double> frames;
    frames.reserve(4096);
    const double t0 = now(), main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                 proc0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto drawn0 = app.stats().framesDrawn;
    const auto whole0 = app.drawer().wholeFrames();
    d.sampleProcessCpu(&frames);
    d.run(10.0);
    d.sampleProcessCpu(nullptr);
    const double wall = now() - t0;
    const eng::Animation* anim = animal ? animal->get<eng::Animation>() : nullptr;
    std::printf(
        "one animal bouncing at 1280x720 for %.0f s: whole process %.1f %% of a core, main "
        "thread %.1f %%; %llu frames drawn (%llu of them whole), whole process per frame median "
        "%.2f ms, p99 %.2f ms; %s (goal < 40 %%)\n",
        wall, 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - proc0) / wall,
        100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) / wall,
        static_cast<unsigned long long>(app.stats().framesDrawn - drawn0),
        static_cast<unsigned long long>(app.drawer().wholeFrames() - whole0), median(frames),
        pct(frames, 0.99),
        anim && anim->an ? "still bouncing at the end" : "NOT bouncing at the end: figure void");
    d.tap("Bt4");  // loop off again
  }

  // A bubble floats (the guess-the-picture quiz) while a page builds.
  const std::size_t from = app.stats().frameCpuMs.size();
  d.sampleProcessCpu(&buildFramesProcess);
  d.tap("ButQuizPicture");
  d.run(0.3);
  d.tap("ArrowLeft");
  d.run(3.0);
  d.sampleProcessCpu(nullptr);
  std::vector<double> bubble(app.stats().frameCpuMs.begin() + static_cast<std::ptrdiff_t>(from),
                             app.stats().frameCpuMs.end());
  buildFrames.insert(buildFrames.end(), bubble.begin(), bubble.end());
  std::printf(
      "CPU per frame at 1280x720 while pages build and a bubble floats, over %zu frames: main "
      "thread median %.2f ms, p99 %.2f ms (goal p99 < 4 ms); whole process (every thread, from "
      "one frame's end to the next) median %.2f ms, p99 %.2f ms\n",
      buildFrames.size(), median(buildFrames), pct(buildFrames, 0.99), median(buildFramesProcess),
      pct(buildFramesProcess, 0.99));
  return 0;
}
