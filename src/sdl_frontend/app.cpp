#include "sdl_frontend/app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <thread>

#include "frontend/process_clock.h"
#include "platform/engine/printing_log.h"
#include "platform/scene/elements.h"
#include "platform/sdl/hit.h"

namespace sdl_frontend {

namespace fs = std::filesystem;

namespace {

// Seconds without input after which decorations that loop (the catalogue's title pulsing) come
// to rest, so that a game left alone draws nothing; the next input moves them again.
constexpr double kRestSeconds = 10;

}  // namespace

App::App(Options o) : opt_(std::move(o)), pacer_(clock_) {}

App::~App() {
  if (arrivals_) SDL_DelEventWatch(onArrival, this);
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
  pacer_.start();
  drawAndPresent();
  stats_.firstFrameMs = msSinceProcessStart();
  stats_.firstFrameAt = frontend::monotonicSeconds();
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
  invalidateWhole();
}

double App::restSeconds() const {
  return opt_.reducedMotion ? 0 : kRestSeconds;
}

void App::setReducedMotion(bool reduced) {
  opt_.reducedMotion = reduced;
  if (!drawer_) return;
  const double t = engine_->clock().time();
  drawer_->wake(t, t + restSeconds());
  pacer_.invalidate();
}

}  // namespace sdl_frontend
