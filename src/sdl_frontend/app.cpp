#include "sdl_frontend/app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "frontend/process_clock.h"
#include "platform/engine/printing_log.h"
#include "platform/scene/elements.h"
#include "platform/sdl/hit.h"

namespace sdl_frontend {

namespace fs = std::filesystem;

namespace {

using frontend::monotonicSeconds;

const double kProcessStart = frontend::processStartSeconds();

double threadCpuMs() {
#ifdef __EMSCRIPTEN__
  // The page runs the game on its one thread: its time there is the game's.
  return emscripten_get_now();
#endif
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ticksToMs(std::uint64_t ticks) {
  return static_cast<double>(ticks) * 1e3 / static_cast<double>(SDL_GetPerformanceFrequency());
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// The longest a frame may claim: after a stall the game moves on by this much, not by the stall.
constexpr double kMaxFrameSeconds = 0.25;
constexpr double kAnimatedFrameMs = 1000.0 / 60.0;
constexpr double kBusyFrameMs = 1000.0 / 60.0;  // routines or sounds running: keep their timing
constexpr double kIdleFrameMs = 250.0;          // nothing going on at all
// Only animations moving (a button hopping, a title pulsing) and nothing else changing: they are
// drawn at this rate, which their gentle motion does not need more than, so that they cost a
// fraction of a full frame rate.
constexpr double kGentleFrameMs = 1000.0 / 15.0;
// Seconds without input after which decorations that loop (the catalogue's title pulsing) come
// to rest, so that a game left alone draws nothing; the next input moves them again.
constexpr double kRestSeconds = 10;
// A frame comes due this much before its period is over: the browser's animation frames (and a
// waking loop) arrive a little early or late, and a frame skipped for a fraction of a
// millisecond would halve the frame rate.
constexpr double kEarlyMs = 2.0;

}  // namespace

double msSinceProcessStart() {
  return (monotonicSeconds() - kProcessStart) * 1e3;
}

App::App(Options o) : opt_(std::move(o)) {}

App::~App() {
  if (built_) built_->shutDown();  // the scene and its sources go before the sound device
  engine_ = nullptr;
  audio_.reset();
  drawer_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

void App::openSound() {
  if (soundTried_ || !audio_) return;
  soundTried_ = true;
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (audio_->open(why)) {
    mixer().setArrival(opt_.arrival);
    // Opened after start-up: the sounds already set up or playing go to the device from here.
    if (booted_) mixer().attach(*engine_);
    return;
  }
  std::fprintf(stderr, "animals: no sound device (%s); playing silently\n", why.c_str());
}

bool App::start(std::string& error) {
  return startGame(error) && startWindow(error);
}

bool App::startGame(std::string& error) {
#ifdef __GLIBC__
  // Pictures and sounds are decoded into large buffers that live briefly. By default the C
  // library raises the size at which it maps such a buffer of its own each time one is freed,
  // after which the next ones come from the heap and what they leave there stays resident.
  // A fixed threshold hands every large buffer back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events only
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // until the game asks to keep awake
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the display: ") + SDL_GetError();
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);

  if (!opt_.prefDir.empty()) {
    prefDir_ = opt_.prefDir;
  } else if (char* p = SDL_GetPrefPath("small-studio", "animals")) {
    prefDir_ = p;
    SDL_free(p);
  } else {
    prefDir_ = fs::temp_directory_path() / "animals";
  }
  std::error_code ec;
  fs::create_directories(prefDir_, ec);

  audio_ = std::make_unique<eng::sdl::AudioDevice>();
  if (!opt_.soundOnFirstInput) openSound();

  // The engine as every front end builds it, on the SDL device, clock and microphone.
  if (opt_.verbose)
    log_ = std::make_unique<eng::PrintingLog>(stderr);
  else
    log_ = std::make_unique<eng::SilentLog>();
  mixer().setArrival(opt_.arrival);
  realTime_ = std::make_unique<eng::sdl::SdlRealTime>();
  updateView();
  frontend::EngineRecipe r;
  r.assets = opt_.assets;
  r.data = opt_.data;
  r.settings["analytics.file"] = (prefDir_ / "analytics.jsonl").string();
  r.prefsFile = prefDir_ / "prefs.json";
  r.voicesDir = prefDir_ / "voices";
  r.seed = static_cast<std::uint64_t>(SDL_GetTicks64()) | 1;
  r.screen = eng::Screen{view_.pixelsW, view_.pixelsH};
  r.realTime = realTime_.get();
  r.arrival = opt_.arrival;
  auto device = std::make_unique<eng::sdl::SdlDevice>(*log_, opt_.systemLanguage);
  device_ = device.get();
  built_ = std::make_unique<frontend::EngineBuilder>(*log_);
  if (!built_->build(r, std::move(device), error)) return false;
  engine_ = &built_->engine();
  built_->useMicrophone(std::make_unique<eng::sdl::SdlMicrophone>(*log_));
  if (!built_->boot(error)) return false;
  // Without a device nothing would ever take the mixer's commands or hand its clips back: the
  // sources then keep time on their own, as in the headless runner, and nothing is decoded.
  if (audio_->isOpen()) mixer().attach(*engine_);
  booted_ = true;
  return true;
}

bool App::startWindow(std::string& error) {
  // The first frame's pictures are decoded while the window and its renderer are made.
  std::vector<std::string> first;
  engine_->scene().forEach([&](eng::GameObject& o) {
    if (const auto* img = o.get<eng::Image>();
        img && img->picture && o.activeInHierarchy() &&
        (!opt_.arrival || opt_.arrival->arrived(img->picture->path.string())))
      first.push_back(img->picture->path.string());
    return true;
  });
  std::sort(first.begin(), first.end());
  first.erase(std::unique(first.begin(), first.end()), first.end());
  std::vector<SDL_Surface*> decoded(first.size(), nullptr);
  std::vector<std::thread> decoders;
#ifdef ANIMALS_NO_THREADS
  for (std::size_t i = 0; i < first.size(); ++i) decoded[i] = eng::sdl::loadPicture(first[i]);
#else
  const std::size_t lanes = std::min<std::size_t>(4, first.size());
  for (std::size_t lane = 0; lane < lanes; ++lane)
    decoders.emplace_back([&, lane] {
      for (std::size_t i = lane; i < first.size(); i += lanes)
        decoded[i] = eng::sdl::loadPicture(first[i]);
    });
#endif

    // The window is made hidden and for OpenGL, which the accelerated renderer draws with: made
    // without that flag, SDL destroys and makes the window again as the renderer attaches, and a
    // window shown before that could be lost on a busy display. It is shown once it can be drawn.
#ifdef __EMSCRIPTEN__
  // The page's canvas is the window, shown as it is made; made for OpenGL all the same, so that
  // the renderer does not make it again (and size the canvas twice more) as it attaches.
  const Uint32 hiddenForGl = SDL_WINDOW_OPENGL;
#else
  const Uint32 hiddenForGl = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
#endif
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (hiddenForGl & SDL_WINDOW_HIDDEN) |
                       (opt_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("Animals", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             opt_.windowW, opt_.windowH, flags | hiddenForGl);
  if (window_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
      // No OpenGL drawing here: a plain window for the software renderer.
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
  }
  if (!window_) {
#ifdef __EMSCRIPTEN__
    // The software renderer draws the window's surface, which SDL sizes in the page's CSS
    // pixels and puts on the canvas pixel for pixel: the canvas gets as many pixels as the page
    // gives it (not the screen's pixel ratio times more), so that the browser stretches the
    // picture over the whole canvas as it shows it, and touches land where things are drawn.
    const Uint32 windowFlags = flags & ~static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI);
#else
    const Uint32 windowFlags = flags;
#endif
    window_ = SDL_CreateWindow("Animals", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               opt_.windowW, opt_.windowH, windowFlags);
  }
  if (!window_) {
    for (auto& t : decoders) t.join();
    for (SDL_Surface* d : decoded) SDL_FreeSurface(d);
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 180);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    for (auto& t : decoders) t.join();
    for (SDL_Surface* d : decoded) SDL_FreeSurface(d);
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  fonts_ = std::make_unique<eng::sdl::Fonts>();
  drawer_ = std::make_unique<eng::sdl::SceneDrawer>(renderer_, *fonts_);
  drawer_->setArrival(opt_.arrival);
  drawer_->showPresses(&pointers_);
  drawer_->wake(engine_->clock().time(), engine_->clock().time() + restSeconds());

  for (auto& t : decoders) t.join();
  for (std::size_t i = 0; i < first.size(); ++i) drawer_->adopt(first[i], decoded[i]);
  updateView();
  showWindow();
  started_ = lastFrame_ = SDL_GetPerformanceCounter();
  drawAndPresent();
  stats_.firstFrameMs = msSinceProcessStart();
  stats_.firstFrameAt = monotonicSeconds();
  // The first frame shows every picture; later ones are decoded beside the game and appear
  // when ready, so that a page of new buttons never holds a frame up.
#ifndef ANIMALS_NO_THREADS
  drawer_->setBackgroundDecoding(true);
#else
  // Without threads the pictures are decoded in the frames themselves, a few at a time.
  drawer_->setDecodeBudgetMs(4);
#endif
  return true;
}

void App::showWindow() {
#ifndef __EMSCRIPTEN__  // the page's canvas is on the page already
  SDL_ShowWindow(window_);
  // Drivers without a display (dummy, offscreen) never expose a window.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")
    return;
  // The first frame counts once the display has put the window on screen: until it reports the
  // window exposed, a frame drawn would be drawn for nobody. Other events wait in the queue for
  // the first step; a display that never answers holds the start for at most two seconds.
  const std::uint64_t begin = SDL_GetPerformanceCounter();
  bool exposed = false;
  while (!exposed && ticksToMs(SDL_GetPerformanceCounter() - begin) < 2000) {
    SDL_PumpEvents();
    SDL_Event e[16];
    const int n = SDL_PeepEvents(e, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
      exposed |= e[i].window.windowID == SDL_GetWindowID(window_) &&
                 e[i].window.event == SDL_WINDOWEVENT_EXPOSED;
    if (!exposed) SDL_Delay(1);
  }
#endif
}

void App::updateView() {
  int w = opt_.windowW, h = opt_.windowH;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The engine chooses the layout for the new shape first; the view shows its world.
  if (engine_) engine_->setScreen({w, h});
  view_ = engine_ ? eng::sdl::View::fit(w, h, engine_->layout()) : eng::sdl::View::fit(w, h, 1, 1);
  dirty_ = wholeNext_ = true;
}

eng::InputField* App::activeField() const {
  eng::InputField* field = nullptr;
  engine_->scene().forEach([&](eng::GameObject& o) {
    if (auto* f = o.get<eng::InputField>(); f && !o.destroyPending() && o.activeInHierarchy())
      field = f;
    return true;
  });
  return field;
}

void App::handle(const SDL_Event& e) {
  // An input's time is when it arrived (its event's stamp), not when the loop got to it: a
  // touch's latency counts the wait for the frame too.
  std::uint64_t now = SDL_GetPerformanceCounter();
  const Uint32 ticks = SDL_GetTicks();
  if (e.common.timestamp && e.common.timestamp <= ticks) {
    const std::uint64_t ago = static_cast<std::uint64_t>(ticks - e.common.timestamp) *
                              SDL_GetPerformanceFrequency() / 1000;
    if (ago < now) now -= ago;
  }
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  const float sx = static_cast<float>(view_.pixelsW) / static_cast<float>(std::max(1, winW));
  const float sy = static_cast<float>(view_.pixelsH) / static_cast<float>(std::max(1, winH));
  switch (e.type) {
    case SDL_QUIT:
      device_->quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED)
        updateView();
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
        dirty_ = wholeNext_ = true;
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        pending_.push_back({Pending::Cancel, 0, 0, 0, {}, now});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pending_.push_back({e.type == SDL_MOUSEBUTTONDOWN ? Pending::Down : Pending::Up,
                          -1,
                          static_cast<float>(e.button.x) * sx,
                          static_cast<float>(e.button.y) * sy,
                          {},
                          now});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
      pending_.push_back({Pending::Move,
                          -1,
                          static_cast<float>(e.motion.x) * sx,
                          static_cast<float>(e.motion.y) * sy,
                          {},
                          now});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      pending_.push_back({e.type == SDL_FINGERDOWN ? Pending::Down
                          : e.type == SDL_FINGERUP ? Pending::Up
                                                   : Pending::Move,
                          static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffff,
                          e.tfinger.x * static_cast<float>(view_.pixelsW),
                          e.tfinger.y * static_cast<float>(view_.pixelsH),
                          {},
                          now});
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        if (!e.key.repeat) pending_.push_back({Pending::Back, 0, 0, 0, {}, now});
      } else if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
        pending_.push_back({Pending::Backspace, 0, 0, 0, {}, now});
      } else if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        updateView();
      }
      break;
    case SDL_TEXTINPUT: {
      std::string digits;
      for (const char* c = e.text.text; *c; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
      if (!digits.empty()) pending_.push_back({Pending::Digit, 0, 0, 0, digits, now});
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = wholeNext_ = true;  // the kept picture is lost
      break;
    default:
      break;
  }
}

void App::deliver(const Pending& p) {
  switch (p.kind) {
    case Pending::Back:
      return;  // latched before the frame
    case Pending::Digit:
      if (auto* f = activeField()) f->append(p.text);
      return;
    case Pending::Backspace:
      if (auto* f = activeField()) f->backspace();
      return;
    case Pending::Down:
      mixer().stampNextPlay(p.stamp);
      if (pointers_.down(engine_->scene(), view_, p.id, p.x, p.y) ==
          eng::sdl::Pointers::Outcome::Pressed)
        dirty_ = true;  // the press shows on this frame
      return;
    case Pending::Cancel:
      pointers_.cancelAll();
      dirty_ = true;
      return;
    case Pending::Move:
      if (pointers_.move(view_, p.id, p.x, p.y)) dirty_ = true;
      return;
    case Pending::Up:
      mixer().stampNextPlay(p.stamp);
      pointers_.up(engine_->scene(), view_, p.id, p.x, p.y);
      dirty_ = true;
      return;
  }
}

void App::drawAndPresent() {
  // A new shape, an uncovered window or a lost target: the frame is drawn whole (the drawer
  // finds what else changed, a press among others, itself).
  if (wholeNext_) drawer_->invalidate();
  wholeNext_ = false;
  drawer_->draw(engine_->scene(), view_, engine_->clock().time());
  SDL_RenderPresent(renderer_);
  ++stats_.framesDrawn;
  dirty_ = false;
}

double App::periodMs() const {
  const bool animating = drawer_->animating(engine_->scene(), view_, engine_->clock().time());
  bool busy = engine_->routines().count() > 0;
  for (auto& s : engine_->audioSources()) busy |= s.isPlaying();
  if (animating && gentle_ && !dirty_ && !busy) return kGentleFrameMs;
  return animating || dirty_ || wasAnimating_ ? kAnimatedFrameMs
         : busy                               ? kBusyFrameMs
                                              : kIdleFrameMs;
}

double App::restSeconds() const {
  return opt_.reducedMotion ? 0 : kRestSeconds;
}

void App::setReducedMotion(bool reduced) {
  opt_.reducedMotion = reduced;
  if (!drawer_) return;
  const double t = engine_->clock().time();
  drawer_->wake(t, t + restSeconds());
  dirty_ = true;
}

bool App::drawsNext() const {
  return dirty_ || wasAnimating_ || !pending_.empty() || drawer_->picturesPending() ||
         drawer_->animating(engine_->scene(), view_, engine_->clock().time());
}

double App::dueInMs() const {
  if (!pending_.empty()) return 0;
  return std::max(0.0, periodMs() - kEarlyMs - ticksToMs(SDL_GetPerformanceCounter() - lastFrame_));
}

bool App::step() {
  if (device_->quitRequested() || engine_->failed()) return false;
  // Sleep until the frame is due or input arrives; input is answered at once.
  SDL_Event e;
  const double wait = dueInMs();
  if (wait > 0 && SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(wait)))) handle(e);
  return tick();
}

bool App::tick() {
  if (device_->quitRequested() || engine_->failed()) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (opt_.quitAfter > 0 &&
      ticksToMs(SDL_GetPerformanceCounter() - started_) >= opt_.quitAfter * 1000)
    device_->quit();
  if (device_->quitRequested()) return false;
  const double period = periodMs();
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (pending_.empty() && ticksToMs(now - lastFrame_) < period - kEarlyMs) return true;

  const double cpu0 = threadCpuMs();
  stats_.lastFrameAt = monotonicSeconds();
  const double dt = std::min(kMaxFrameSeconds, ticksToMs(now - lastFrame_) / 1000.0);
  lastFrame_ = now;
  // Both lists keep their room, so a frame with input allocates nothing.
  frameInput_.clear();
  frameInput_.swap(pending_);
  const std::vector<Pending>& input = frameInput_;
  // The back key is latched as the frame begins, so that this frame's game sees it.
  for (const Pending& p : input)
    if (p.kind == Pending::Back) engine_->input().pressBack();
  engine_->frame(eng::toMicros(dt), [&] {
    for (const Pending& p : input) deliver(p);
  });
  mixer().stampNextPlay(0);
  mixer().collect();
  for (std::uint64_t t : mixer().takeLatencies()) Stats::add(stats_.touchToSoundMs, ticksToMs(t));
  if (engine_->failed()) {
    failure_ = engine_->failure();
    return false;
  }
  const double t = engine_->clock().time();
  if (!input.empty()) drawer_->wake(t, t + restSeconds());
  const bool moving = drawer_->animating(engine_->scene(), view_, t) || drawer_->picturesPending();
  const std::uint64_t fp = eng::sdl::SceneDrawer::fingerprint(engine_->scene());
  // While only animations move, frames are drawn at the gentle rate (the game still runs at
  // the full one when routines or sounds need it).
  const bool onlyAnimations =
      gentle_ && !dirty_ && fp == lastFingerprint_ && input.empty() && !drawer_->picturesPending();
  if ((moving || dirty_ || fp != lastFingerprint_) &&
      (!onlyAnimations || ticksToMs(now - lastDrawn_) >= kGentleFrameMs - kEarlyMs)) {
    const std::uint64_t partial = drawer_->partialFrames();
    drawAndPresent();
    // Drawn in part while the scene stayed the same: only animations moved.
    gentle_ = drawer_->partialFrames() != partial && fp == lastFingerprint_ && input.empty();
    lastDrawn_ = now;
  }
  wasAnimating_ = moving || fp != lastFingerprint_;
  lastFingerprint_ = fp;
  Stats::add(stats_.frameCpuMs, threadCpuMs() - cpu0);
  return !device_->quitRequested();
}

std::string App::statsReport() const {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "first frame: %.1f ms after start\n"
                "first frame at: %.6f s on the monotonic clock\n"
                "frame CPU time: median %.2f ms, p99 %.2f ms over %zu frames (%llu drawn)\n"
                "touch to first sample: median %.1f ms, max %.1f ms over %zu sounds\n",
                stats_.firstFrameMs, stats_.firstFrameAt, percentile(stats_.frameCpuMs, 0.5),
                percentile(stats_.frameCpuMs, 0.99), stats_.frameCpuMs.size(),
                static_cast<unsigned long long>(stats_.framesDrawn),
                percentile(stats_.touchToSoundMs, 0.5),
                stats_.touchToSoundMs.empty()
                    ? 0.0
                    : *std::max_element(stats_.touchToSoundMs.begin(), stats_.touchToSoundMs.end()),
                stats_.touchToSoundMs.size());
  return buf;
}

}  // namespace sdl_frontend
