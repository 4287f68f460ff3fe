// Drives the desktop game as the window system would: events pushed into SDL's queue and the
// game's own loop run to take them. Shared by the benchmark and the soak.
#pragma once

#include <SDL.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sdl_frontend/app.h"

namespace drive {

inline double clockSeconds(clockid_t c) {
  timespec ts{};
  clock_gettime(c, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
inline double now() {
  return clockSeconds(CLOCK_MONOTONIC);
}

// A folder of its own in the temporary directory (made with mkdtemp, so that two runs on one
// machine never share one), removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Empty when it could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The game in a 1280x720 window on the given pack, in English, with preferences of its own
// (the folder `prefs`) so that a run never touches the player's.
inline sdl_frontend::Options windowOptions(const std::filesystem::path& assets,
                                           const std::filesystem::path& prefs) {
  sdl_frontend::Options o;
  o.assets = std::filesystem::absolute(assets);
  o.data = ANIMALS_DATA_DIR;
  o.windowW = 1280;
  o.windowH = 720;
  o.systemLanguage = "en";
  o.prefDir = prefs;
  return o;
}

class Driver {
 public:
  explicit Driver(sdl_frontend::App& app) : app_(app) {}

  // From now on (until called with nullptr), appends to `out` the CPU time in ms that the whole
  // process (every thread: the renderer's rasterisers, the sound device) spent on each frame
  // drawn, counted from the end of the frame drawn before to the end of this one, and to
  // `gaps` (when given) the real time in ms between the starts of the frames the game runs.
  // Frames drawn whole go to `whole` as well (when given).
  void sampleProcessCpu(std::vector<double>* out, std::vector<double>* gaps = nullptr,
                        std::vector<double>* whole = nullptr) {
    processCpu_ = out;
    gaps_ = gaps;
    whole_ = whole;
    lastProcessCpu_ = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    lastFrameAt_ = -1;
  }

  // One turn of the game's loop; false once the game has quit.
  bool step() {
    const std::size_t frames = app_.stats().frameCpuMs.size();
    const auto drawn = app_.stats().framesDrawn;
    const auto wholeDrawn = app_.drawer().wholeFrames();
    const bool running = app_.step();
    if (app_.stats().frameCpuMs.size() != frames && gaps_) {
      const double at = app_.stats().lastFrameAt;
      if (lastFrameAt_ >= 0) gaps_->push_back((at - lastFrameAt_) * 1e3);
      lastFrameAt_ = at;
    }
    if (processCpu_ && app_.stats().framesDrawn != drawn) {
      const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
      processCpu_->push_back((cpu - lastProcessCpu_) * 1e3);
      if (whole_ && app_.drawer().wholeFrames() != wholeDrawn)
        whole_->push_back(processCpu_->back());
      lastProcessCpu_ = cpu;
    }
    return running;
  }
  // Runs the loop for `seconds` of real time; false once the game has quit.
  bool run(double seconds) {
    const double end = now() + seconds;
    while (now() < end)
      if (!step()) return false;
    return true;
  }
  // A mouse press and release (each followed by one step) at window point (x, y).
  void click(int x, int y) {
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    step();
    mouse(SDL_MOUSEBUTTONUP, x, y);
    step();
  }
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(app_.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // A finger down or up at window point (x, y).
  void finger(Uint32 type, SDL_FingerID id, int x, int y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(app_.window(), &w, &h);
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = static_cast<float>(x) / static_cast<float>(w);
    e.tfinger.y = static_cast<float>(y) / static_cast<float>(h);
    SDL_PushEvent(&e);
  }
  void key(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    SDL_PushEvent(&e);
  }
  void typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  // Where the centre of `o` lies in window coordinates.
  SDL_Point windowPoint(const eng::GameObject& o) const {
    const auto v = app_.view();
    int winW = 1, winH = 1;
    SDL_GetWindowSize(app_.window(), &winW, &winH);
    const float k = static_cast<float>(winW) / static_cast<float>(v.pixelsW);
    const eng::Vec3 p = o.position();
    return {static_cast<int>(v.toPixelX(p.x) * k), static_cast<int>(v.toPixelY(p.y) * k)};
  }
  // A tap on the centre of the shown object `name`; false when there is none.
  bool tap(const std::string& name) {
    eng::GameObject* o = app_.engine().scene().find(name);
    if (!o) return false;
    const SDL_Point p = windowPoint(*o);
    click(p.x, p.y);
    return true;
  }

 private:
  sdl_frontend::App& app_;
  std::vector<double>* processCpu_ = nullptr;
  std::vector<double>* gaps_ = nullptr;
  std::vector<double>* whole_ = nullptr;
  double lastProcessCpu_ = 0, lastFrameAt_ = -1;
};

}  // namespace drive
