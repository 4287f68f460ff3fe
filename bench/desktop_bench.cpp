// Measures the desktop game under a display (Xvfb) with the full asset pack and prints, with the
// load average at the start and at the end and the floor each figure is set against:
//   - first frame on screen, timed by the bench from starting the process (the real binary,
//     several runs), beside a bare SDL window started and timed the same way in the same run;
//   - idle CPU of the whole process on the language choice and on the catalogue at rest
//     (nothing touched for 10 s), each with no sound device and with one (a run of its own);
//   - touch to first mixed sample (median, max) over every animal of the four pages;
//   - peak memory after all of them have been played, beside the bare SDL window's;
//   - the whole process's CPU while one animal bounces for 10 s, and per frame drawn;
//   - CPU per drawn frame while catalogue pages build and a bubble floats (the main thread's
//     and the whole process's), and the longest gap between the frames the game runs; the
//     same whole-process figure in windows of 1920x1080 and of 720x1280 (upright);
//   - how much faster than real time the headless runner plays `wait 3600`.
// The game that the bench drives itself (from the touches on) runs as on a small machine: on two
// cores (0 and 1) with the software rasteriser limited to two threads (LP_NUM_THREADS=2).
//   animals_bench ASSETS
//   animals_bench --idle ASSETS PREFS LABEL   (one idle run; the bench starts it itself)
//   animals_bench --pages ASSETS   (only the game driven on two cores: touches, memory, the
//                                   bouncing animal and the pages building)
//   animals_bench --whole ASSETS [WxH [SHOTS]]   (frames drawn whole again and again, on each
//                                         screen, in a window of 1280x720 unless given; pictures
//                                         drawn in pieces beside in one piece, the last frame of
//                                         each saved in the folder SHOTS when given)
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "driver.h"
#include "figures.h"
#include "platform/scene/elements.h"
#include "sdl_frontend/app.h"

namespace fs = std::filesystem;

namespace {

using drive::now;
using namespace figures;

using drive::Driver;

// Whole-process and main-thread CPU over `seconds` of the game's loop with nothing touched.
void printIdle(sdl_frontend::App& app, Driver& d, double seconds, const char* what,
               const char* goal) {
  const double t0 = now(), main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
               proc0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto drawn0 = app.stats().framesDrawn, whole0 = app.drawer().wholeFrames();
  const auto frames0 = app.stats().frameCpuMs.size();
  d.run(seconds);
  const double wall = now() - t0;
  std::printf(
      "  %s: whole process %.2f %% of a core, main thread %.2f %%; %zu frames run, %llu drawn "
      "(%llu whole) in %.0f s (%s)\n",
      what, 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - proc0) / wall,
      100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) / wall,
      app.stats().frameCpuMs.size() - frames0,
      static_cast<unsigned long long>(app.stats().framesDrawn - drawn0),
      static_cast<unsigned long long>(app.drawer().wholeFrames() - whole0), wall, goal);
}

// One idle run (a process of its own, so that it can have a sound device or none): the language
// choice for 5 s, then the catalogue, left alone for 10 s and then measured for 10 s.
int idleRun(const fs::path& assets, const fs::path& prefs, const std::string& label) {
  sdl_frontend::App app(drive::windowOptions(assets, prefs));
  std::string error;
  if (!app.start(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const bool device = app.hasSoundDevice();
  Driver d(app);
  d.run(2.0);
  std::printf("idle, %s (%s):\n", label.c_str(),
              device ? "a sound device open" : "no sound device");
  printIdle(app, d, 5.0, "language choice, nothing moving",
            device ? "no goal with a device" : "goal at most 0.2 %");
  d.tap("Lng_en");
  d.run(11.0);  // the page builds, then nothing is touched for 10 s
  printIdle(app, d, 10.0, "catalogue at rest",
            device ? "no goal with a device" : "goal at most 0.5 %");
  return 0;
}

// The headless runner playing `script` (a file): seconds of real time it took.
double headlessSeconds(const fs::path& assets, const fs::path& script) {
  return runChild({ANIMALS_BINARY, "--headless", "--assets", assets.string(), script.string()})
      .wall;
}

// Frames drawn whole again and again, `n` of them, of what is on screen now: the whole process's
// CPU for each in `process`, the main thread's in `main`.
void wholeFrames(sdl_frontend::App& app, int n, std::vector<double>& process,
                 std::vector<double>& main) {
  SDL_Renderer* r = SDL_GetRenderer(app.window());
  for (int i = 0; i < n; ++i) {
    const double proc0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                 main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    app.drawer().invalidate();
    app.drawer().draw(app.engine().scene(), app.view(), app.engine().clock().time());
    SDL_RenderPresent(r);
    process.push_back((cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - proc0) * 1e3);
    main.push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) * 1e3);
  }
}

// The frame on screen as drawn now (before it is presented), saved as a PNG.
void saveFrame(sdl_frontend::App& app, const fs::path& file) {
  SDL_Renderer* r = SDL_GetRenderer(app.window());
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
      IMG_SavePNG(s, file.c_str()) != 0)
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
  SDL_FreeSurface(s);
}

// What a frame drawn whole costs on two cores with two rasteriser threads, on the catalogue,
// each quiz, and after an animal was touched: 100 frames each, drawn one after another with nothing
// else running (a steadier figure than the few whole frames of the pages building). Where the
// drawer draws pictures in pieces (their clear parts left out), 100 frames with every picture
// drawn in one piece are set beside them, in turns of 20; with `shots`, the last frame of each
// kind is saved there as a PNG.
int wholeRun(const fs::path& assets, int w, int h, const fs::path& shots) {
  setenv("LP_NUM_THREADS", "2", 0);
  const bool pinned = pinToTwoCores();
  const drive::TempDir prefs("animals-bench");
  sdl_frontend::Options o = drive::windowOptions(assets, prefs.path());
  o.windowW = w;
  o.windowH = h;
  sdl_frontend::App app(o);
  std::string error;
  if (!app.start(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  Driver d(app);
  d.run(2.0);
  d.tap("Lng_en");
  d.run(2.0);
  const bool pieces = app.drawer().drawsInPieces();
  std::printf(
      "frames drawn whole, 100 in a row at %dx%d (%s, LP_NUM_THREADS=%s; load average %s; "
      "pictures %s):\n",
      w, h, pinned ? "pinned to cores 0 and 1" : "NOT pinned", std::getenv("LP_NUM_THREADS"),
      loadAverage().c_str(),
      pieces ? "drawn in pieces, beside drawn in one piece" : "drawn in one piece");
  auto report = [&](const char* what, const char* label) {
    std::vector<double> process, main, onePiece, onePieceMain;
    for (int turn = 0; turn < 5; ++turn) {
      wholeFrames(app, 20, process, main);
      if (turn == 4 && !shots.empty())
        saveFrame(app, shots / (std::to_string(w) + "x" + std::to_string(h) + "-" + label +
                                (pieces ? "-pieces.png" : "-one-piece.png")));
      if (!pieces) continue;
      app.drawer().setDrawInPieces(false);
      wholeFrames(app, 20, onePiece, onePieceMain);
      if (turn == 4 && !shots.empty())
        saveFrame(app, shots / (std::to_string(w) + "x" + std::to_string(h) + "-" + label +
                                "-one-piece.png"));
      app.drawer().setDrawInPieces(true);
    }
    std::printf("  %s: whole process median %.2f ms, p90 %.2f ms; main thread median %.2f ms", what,
                median(process), pct(process, 0.9), median(main));
    if (pieces)
      std::printf("; pictures in one piece: median %.2f ms, p90 %.2f ms", median(onePiece),
                  pct(onePiece, 0.9));
    std::printf("\n");
  };
  report("catalogue", "catalogue");
  for (const char* quiz : {"ButQuizPicture", "ButQuizName", "ButQuizSound", "ButQuizWhere"}) {
    d.tap(quiz);
    d.run(1.5);
    report(quiz, quiz);
    d.tap("QuizLeave");
    d.run(1.0);
  }
  d.tap("Level0");
  d.run(1.5);
  report("the catalogue after an animal (Level0) was touched", "touched");
  std::printf("load average at the end: %s\n", loadAverage().c_str());
  return 0;
}

// Pages built in a window of `w` x `h` (on two cores, as the rest from the touches on): the
// whole process's CPU per drawn frame while three pages build one after another and a bubble
// floats over a fourth, as the line at 1280x720 counts it.
void pagesAt(const fs::path& assets, const fs::path& prefs, int w, int h) {
  sdl_frontend::Options o = drive::windowOptions(assets, prefs);
  o.windowW = w;
  o.windowH = h;
  sdl_frontend::App app(o);
  std::string error;
  if (!app.start(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return;
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(app.window()), &outW, &outH);
  Driver d(app);
  d.run(2.0);
  d.tap("Lng_en");
  d.run(2.0);
  std::vector<double> process, gaps, whole;
  process.reserve(4096);
  gaps.reserve(4096);
  d.sampleProcessCpu(&process, &gaps, &whole);
  for (int page = 1; page < 4; ++page) {
    d.tap("ArrowRight");
    d.run(1.2);
  }
  d.tap("ButQuizPicture");
  d.run(0.3);
  d.tap("ArrowLeft");
  d.run(3.0);
  d.sampleProcessCpu(nullptr);
  std::vector<double> part = process;
  for (const double x : whole)
    if (auto it = std::find(part.begin(), part.end(), x); it != part.end()) part.erase(it);
  std::printf(
      "while pages build and a bubble floats at %dx%d (drawn %dx%d): whole process per frame "
      "drawn median %.2f ms, p99 %.2f ms over %zu drawn frames (goal p99 at most 16 ms), %zu of "
      "them whole (median %.2f ms, worst %.2f ms), the others p99 %.2f ms; longest gap between "
      "frames %.1f ms\n",
      w, h, outW, outH, median(process), pct(process, 0.99), process.size(), whole.size(),
      median(whole), worst(whole), pct(part, 0.99), worst(gaps));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--idle") == 0)
    return idleRun(fs::absolute(argv[2]), argv[3], argv[4]);
  if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "--whole") == 0) {
    int w = 1280, h = 720;
    if (argc >= 4 && std::sscanf(argv[3], "%dx%d", &w, &h) != 2) {
      std::fprintf(stderr, "usage: animals_bench --whole ASSETS [WIDTHxHEIGHT [SHOTS_DIR]]\n");
      return 2;
    }
    return wholeRun(fs::absolute(argv[2]), w, h, argc == 5 ? fs::path(argv[4]) : fs::path());
  }
  const bool pagesOnly = argc == 3 && std::strcmp(argv[1], "--pages") == 0;
  if (argc < 2 || (argc != 2 && !pagesOnly)) {
    std::fprintf(stderr, "usage: animals_bench [--pages | --whole] ASSETS\n");
    return 2;
  }
  const fs::path assets = fs::absolute(argv[pagesOnly ? 2 : 1]);
  const drive::TempDir prefs("animals-bench");
  if (prefs.path().empty()) {
    std::perror("animals_bench: cannot make a preferences folder");
    return 1;
  }
  std::printf(
      "load average at the start: %s on %ld cores (the figures are wall-clock and CPU times of "
      "this machine: others' work lengthens them); preferences in %s\n",
      loadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN), prefs.path().c_str());

  // The game's first frame and the bare window's (clearing only, and drawing one picture), each
  // timed from the moment the bench starts its process to the first frame it presents on
  // screen, taken in turn so that all three meet the same machine; the bare windows' peak memory
  // is the floor the game's is set against.
  std::vector<double> first, ownFirst, bareFirst, barePicFirst, bareMemory, barePicMemory;
  for (int i = 0; i < (pagesOnly ? 1 : 7); ++i) {
    const Child bare = runChild({ANIMALS_BARE_WINDOW});
    bareFirst.push_back(firstFrameMs(bare));
    bareMemory.push_back(figure(bare.out, "peak memory: ") / 1024);
    const Child barePic = runChild({ANIMALS_BARE_WINDOW, "--picture"});
    barePicFirst.push_back(firstFrameMs(barePic));
    barePicMemory.push_back(figure(barePic.out, "peak memory: ") / 1024);
    const Child game =
        runChild({ANIMALS_BINARY, "--assets", assets.string(), "--stats", "--quit-after", "0.3",
                  "--prefs-dir", (prefs.path() / "first-frame").string()});
    first.push_back(firstFrameMs(game));
    ownFirst.push_back(figure(game.out, "first frame: "));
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
  if (!pagesOnly)
    std::printf(
        "first frame on screen, from the bench starting the process: median %.1f ms, worst %.1f "
        "ms (the game's own figure from its start in /proc/self/stat: median %.1f ms); bare SDL "
        "window %.1f ms (worst %.1f), drawing one picture %.1f ms (worst %.1f); the game takes "
        "%.2fx the bare window, %.2fx the one with a picture (7 runs each, in turn; goal within "
        "1.2x; floor: the bare window clearing only, started and timed the same way in this run)\n",
        firstMs, worst(first), median(ownFirst), bareMs, worst(bareFirst), barePicMs,
        worst(barePicFirst), bareMs > 0 ? firstMs / bareMs : 0.0,
        barePicMs > 0 ? firstMs / barePicMs : 0.0);

  // Idle, with no sound device (SDL told of a driver that does not exist) and with one (the
  // driver the bench was started with, or SDL's dummy one).
  if (!pagesOnly) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string withDevice = std::string("SDL_AUDIODRIVER=") +
                                   (driver && std::strcmp(driver, "none") != 0 ? driver : "dummy");
    const Child quiet = runChild({"/proc/self/exe", "--idle", assets.string(),
                                  (prefs.path() / "idle-quiet").string(), "without a sound device"},
                                 {"SDL_AUDIODRIVER=none"});
    const Child sound = runChild({"/proc/self/exe", "--idle", assets.string(),
                                  (prefs.path() / "idle-sound").string(), "with a sound device"},
                                 {withDevice});
    std::fputs(quiet.out.c_str(), stdout);
    std::fputs(sound.out.c_str(), stdout);
    std::printf("  (floor: none; the goals are shares of one core)\n");
  }

  // The headless runner: an hour of game time on the language choice and on the catalogue.
  if (!pagesOnly) {
    const fs::path language = prefs.path() / "wait-language.txt",
                   catalogue = prefs.path() / "wait-catalogue.txt";
    std::ofstream(language) << "wait 3600\n";
    std::ofstream(catalogue) << "call ChangeLng en\nwait 3600\n";
    const double l = headlessSeconds(assets, language), c = headlessSeconds(assets, catalogue);
    std::printf(
        "headless runner, wait 3600 (360,000 frames): %.2f s on the catalogue, %.0fx real time; "
        "%.2f s on the language choice, %.0fx (goal at least 2,000x; floor: real time; the "
        "process's start and the scene's loading included)\n",
        c, c > 0 ? 3600 / c : 0.0, l, l > 0 ? 3600 / l : 0.0);
  }

  // From here on the game runs in this process as on a small machine.
  setenv("LP_NUM_THREADS", "2", 0);
  const bool pinned = pinToTwoCores();
  std::printf("the game driven from here on: %s, the rasteriser with LP_NUM_THREADS=%s\n",
              pinned ? "pinned to cores 0 and 1" : "NOT pinned (cores 0 and 1 not available)",
              std::getenv("LP_NUM_THREADS"));
  sdl_frontend::App app(drive::windowOptions(assets, prefs.path() / "game"));
  std::string error;
  if (!app.start(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  Driver d(app);
  d.run(2.0);
  d.tap("Lng_en");
  d.run(2.0);  // the first page is built

  // Every animal of the four pages, each touched once while its page is shown.
  app.stats().touchToSoundMs.clear();
  std::vector<double> buildFrames, buildFramesProcess, buildGaps, buildWhole;
  buildFramesProcess.reserve(4096);
  buildGaps.reserve(4096);
  int touched = 0;
  for (int page = 0; page < 4; ++page) {
    if (page > 0) {
      const std::size_t from = app.stats().frameCpuMs.size();
      d.sampleProcessCpu(&buildFramesProcess, &buildGaps, &buildWhole);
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
      "(goal median < 15 ms; floor: none)\n",
      median(lat), lat.empty() ? 0.0 : *std::max_element(lat.begin(), lat.end()), lat.size(),
      touched);
  const double peak = peakResidentMiB(), floor = median(bareMemory),
               floorPic = median(barePicMemory);
  std::printf(
      "peak memory after every animal played: %.1f MiB; bare SDL window %.1f MiB, drawing one "
      "picture %.1f MiB; the game's own %.1f MiB above the window drawing one picture (goal at "
      "most 25 MiB; floor: the bare window drawing one picture, as a software renderer builds "
      "its texturing code for any game's first picture), %.1f MiB above the bare window "
      "clearing only; held at the end: %.1f MiB decoded sounds, %.1f MiB pictures, %.1f MiB "
      "laid-out text\n",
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
        "thread %.1f %%; %llu frames drawn (%llu of them whole), whole process per frame drawn "
        "median %.2f ms, p99 %.2f ms; %s (goal at most 15 %%; floor: none)\n",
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
  d.sampleProcessCpu(&buildFramesProcess, &buildGaps, &buildWhole);
  d.tap("ButQuizPicture");
  d.run(0.3);
  d.tap("ArrowLeft");
  d.run(3.0);
  d.sampleProcessCpu(nullptr);
  std::vector<double> bubble(app.stats().frameCpuMs.begin() + static_cast<std::ptrdiff_t>(from),
                             app.stats().frameCpuMs.end());
  buildFrames.insert(buildFrames.end(), bubble.begin(), bubble.end());
  // The frames drawn in part: every drawn frame but the whole ones.
  std::vector<double> buildPart = buildFramesProcess;
  for (const double w : buildWhole)
    if (auto it = std::find(buildPart.begin(), buildPart.end(), w); it != buildPart.end())
      buildPart.erase(it);
  std::printf(
      "while pages build and a bubble floats at 1280x720: main thread per frame run median %.2f "
      "ms, p99 %.2f ms over %zu frames (goal p99 < 4 ms); whole process (every thread) per frame "
      "drawn median %.2f ms, p99 %.2f ms over %zu drawn frames (goal p99 at most 16 ms), %zu of "
      "them drawn whole (a new page's background, a quiz opening: median %.2f ms, worst %.2f "
      "ms), the others p99 %.2f ms; from one frame's start to the next median %.1f ms, longest "
      "%.1f ms, %zu gaps over 33 "
      "ms (goal none; floor: none)\n",
      median(buildFrames), pct(buildFrames, 0.99), buildFrames.size(), median(buildFramesProcess),
      pct(buildFramesProcess, 0.99), buildFramesProcess.size(), buildWhole.size(),
      median(buildWhole), worst(buildWhole), pct(buildPart, 0.99), median(buildGaps),
      worst(buildGaps),
      static_cast<std::size_t>(
          std::count_if(buildGaps.begin(), buildGaps.end(), [](double g) { return g > 33; })));
  pagesAt(assets, prefs.path() / "game-1080", 1920, 1080);
  pagesAt(assets, prefs.path() / "game-upright", 720, 1280);
  std::printf("load average at the end: %s\n", loadAverage().c_str());
  return 0;
}
