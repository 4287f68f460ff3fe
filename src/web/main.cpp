// The web front end: the same SDL game as the desktop (sdl_frontend::App, on the same engine and
// game logic), driven by the browser. The page's script loads this module with the scene, the fonts
// and the pack's index in its file system and the stored preferences restored (IndexedDB under
// /prefs, with the family's recordings in /prefs/voices); the pack itself arrives while the game
// runs (web::PackLoader); the page keeps its splash up until a frame has drawn every picture on
// screen. Frames run once per animation frame while anything moves on screen, from
// a timer when only the game's timers and sounds run or nothing does (so an idle page asks for no
// animation frames), and at once on input. The page hears of the game's language (for its `lang`)
// from the SDL device, which the game tells of every change, and asks whether a sound plays (to
// keep the screen awake); it answers whether each of the family's recordings was stored. The sound
// device is opened at the first touch, click or key (no browser lets a page play before one).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frontend/dump.h"
#include "sdl_frontend/app.h"
#include "web/pack_loader.h"

namespace {

// Frames due sooner than this that will draw are run on animation frames; the rest (later ones,
// and those that only run the game's timers) from a timer.
constexpr double kAnimationFrameMs = 20;

struct Web {
  web::PackLoader pack;
  std::unique_ptr<sdl_frontend::App> app;       // once its window is open
  std::unique_ptr<sdl_frontend::App> starting;  // until then
  bool framePending = false;
  long timer = 0;
  struct stat prefs {};
  std::uint64_t voices = 0;  // the voice store's generation last stored
  bool stopped = false;
  bool shown = false;  // the page was told of the first frame with its pictures
};

// The one front end of the page (the browser calls back into plain functions).
Web& page() {
  static Web w;
  return w;
}

EM_JS(int, web_query_flag, (const char* name),
      { return new URLSearchParams(location.search).get(UTF8ToString(name)) == "1" ? 1 : 0; });

EM_JS(void, web_sync_prefs, (), {
  if (Module.syncPrefs) Module.syncPrefs();
});

EM_JS(void, web_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, web_stopped, (const char* why), {
  if (Module.onStopped) Module.onStopped(UTF8ToString(why));
});

EM_JS(int, web_save_data, (), { return Module.saveData ? 1 : 0; });

EM_JS(int, web_reduced_motion, (), { return Module.reducedMotion ? 1 : 0; });

void schedule();

// The page shows the game (in place of its splash) once a frame has drawn every picture on
// screen: the first screen whole, not its texts over a blank while its pictures arrive.
void showWhenWhole() {
  Web& w = page();
  if (w.shown || w.app->drawer().picturesPending()) return;
  w.shown = true;
  web_first_frame();
  w.pack.pump();
}

void runFrame() {
  Web& w = page();
  if (w.stopped) return;
  // The pack is fetched once the first screen is shown (before, only what a frame asks for):
  // until then the line and the processor are the first screen's.
  if (w.shown) w.pack.pump();
  if (!w.app->tick()) {
    w.stopped = true;
    web_stopped(w.app->failure().c_str());
    return;
  }
  // The preferences are written to their file as they change; IndexedDB keeps them then.
  struct stat s {};
  if (stat("/prefs/prefs.json", &s) == 0 &&
      (s.st_mtim.tv_sec != w.prefs.st_mtim.tv_sec || s.st_mtim.tv_nsec != w.prefs.st_mtim.tv_nsec ||
       s.st_size != w.prefs.st_size)) {
    w.prefs = s;
    web_sync_prefs();
  }
  showWhenWhole();
  // So are the family's recordings (under /prefs/voices), once they change.
  if (w.app->voices().generation() != w.voices) {
    w.voices = w.app->voices().generation();
    web_sync_prefs();
  }
  schedule();
}

EM_BOOL onAnimationFrame(double, void*) {
  page().framePending = false;
  runFrame();
  return EM_FALSE;
}

void onTimer(void*) {
  page().timer = 0;
  runFrame();
}

void requestFrame() {
  Web& w = page();
  if (w.framePending || w.stopped) return;
  if (w.timer) {
    emscripten_clear_timeout(w.timer);
    w.timer = 0;
  }
  w.framePending = true;
  emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void schedule() {
  Web& w = page();
  if (w.framePending || w.stopped) return;
  const double due = w.app->dueInMs();
  if (due < kAnimationFrameMs && w.app->drawsNext()) {
    requestFrame();
  } else if (!w.timer) {
    w.timer = emscripten_set_timeout(onTimer, due, nullptr);
  }
}

// Input runs a frame at once (from a zero timer, right after the browser's event, rather than
// on the next animation frame: a touch's sound starts up to a display frame sooner).
void frameNow() {
  Web& w = page();
  if (w.stopped) return;
  if (w.timer) emscripten_clear_timeout(w.timer);
  w.timer = emscripten_set_timeout(onTimer, 0, nullptr);
}

void onArrival(sdl_frontend::App::Arrival a) {
  switch (a) {
    case sdl_frontend::App::Arrival::Gesture:
      // Called from within the browser's own event: the first one that lets the page make sound
      // (a touch's end, a click, a key; not a touch's start) opens the sound device, before the
      // frame that may play its first sound.
      if (page().app) page().app->openSound();
      frameNow();
      break;
    case sdl_frontend::App::Arrival::Input:
      frameNow();
      break;
    case sdl_frontend::App::Arrival::Window:
      requestFrame();
      break;
  }
}

}  // namespace

extern "C" {

// The page's back gesture or button: the game's back key.
EMSCRIPTEN_KEEPALIVE void animals_back() {
  Web& w = page();
  if (sdl_frontend::App* app = w.app ? w.app.get() : w.starting.get()) app->pressBack();
}

// An object of the scene by name, as the headless runner's `dump` prints it (for tests, which
// read what the page shows and where: "null" when there is none).
EMSCRIPTEN_KEEPALIVE const char* animals_dump(const char* name) {
  static std::string out;
  Web& w = page();
  const eng::View view = w.app ? w.app->view() : eng::View{};
  out = frontend::dumpObject(w.app && name ? w.app->engine().scene().findAny(name) : nullptr,
                             w.app ? &view : nullptr);
  return out.c_str();
}

// Whether any of the game's sounds plays (a sequence, a name, an effect): the page keeps the
// screen awake for it, and waits for quiet before it moves to a new build.
EMSCRIPTEN_KEEPALIVE int animals_sounding() {
  Web& w = page();
  if (!w.app) return 0;
  for (auto& s : w.app->engine().audioSources())
    if (s.isPlaying()) return 1;
  return 0;
}

// The page's answers to the pack loader: fetch `id` came (ok) or not; a pause ended; the browser
// went offline or came back.
EMSCRIPTEN_KEEPALIVE void animals_pack_done(int id, int ok) {
  page().pack.finished(static_cast<std::size_t>(id), ok != 0);
}
EMSCRIPTEN_KEEPALIVE void animals_pack_pump() {
  page().pack.pump();
}
EMSCRIPTEN_KEEPALIVE void animals_pack_online(int online) {
  page().pack.setOnline(online != 0);
}

// The page's answer for a file of the family's recordings it stored in IndexedDB (and read back)
// or could not store (`full`: the browser's quota); "*" for every file, when the database could
// not be reached. A recording counts as kept only then.
EMSCRIPTEN_KEEPALIVE void animals_file_stored(const char* path, int ok, int full) {
  Web& w = page();
  if (!w.app || !path) return;
  eng::VoiceStore& voices = w.app->voices();
  const std::string pending = voices.pendingFile().string();
  if (pending.empty() || (pending != path && std::string(path) != "*")) return;
  voices.settle(ok     ? eng::VoiceStore::Result::Ok
                : full ? eng::VoiceStore::Result::Full
                       : eng::VoiceStore::Result::Unwritable);
}

// The player asks for less motion, or no longer.
EMSCRIPTEN_KEEPALIVE void animals_reduced_motion(int reduced) {
  Web& w = page();
  if (!w.app) return;
  w.app->setReducedMotion(reduced != 0);
  requestFrame();
}

// The figures of the running game (for the benchmark), as JSON.
EMSCRIPTEN_KEEPALIVE const char* animals_stats() {
  static std::string out;
  Web& w = page();
  if (!w.app) return "{}";
  const sdl_frontend::Stats& s = w.app->stats();
  out = "{\"framesDrawn\":" + std::to_string(s.framesDrawn) +
        ",\"drawsNext\":" + (w.app->drawsNext() ? "true" : "false") +
        ",\"picturesPending\":" + (w.app->drawer().picturesPending() ? "true" : "false") +
        ",\"frameMs\":[";
  for (std::size_t i = 0; i < s.frameCpuMs.size(); ++i)
    out += (i ? "," : "") + std::to_string(s.frameCpuMs[i]);
  out += "],\"touchToSoundMs\":[";
  for (std::size_t i = 0; i < s.touchToSoundMs.size(); ++i)
    out += (i ? "," : "") + std::to_string(s.touchToSoundMs[i]);
  out += "],\"packArrived\":" + std::to_string(w.pack.bytesArrived()) +
         ",\"packTotal\":" + std::to_string(w.pack.bytesTotal()) + "}";
  return out.c_str();
}
}

// The game's start, in tasks of their own after the pack's index is read (the game booted, then
// its window opened and first frame drawn): the browser's thread is never held for all of it at
// once (a phone's slower processor takes a long while for each).
void startGame(void*);
void startWindow(void*);

int main() {
  Web& w = page();
  std::string error;
  if (!w.pack.open("/pack/index.json", "/pack", "pack", web_save_data() != 0, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    web_stopped(error.c_str());
    return 1;
  }
  emscripten_set_timeout(startGame, 0, nullptr);
  return 0;
}

void startGame(void*) {
  Web& w = page();
  std::string error;
  sdl_frontend::Options o;
  o.assets = "/pack";
  o.data = "/data";
  o.prefDir = "/prefs";
  o.verbose = web_query_flag("verbose");
  o.arrival = &w.pack;
  o.reducedMotion = web_reduced_motion() != 0;
  o.soundOnFirstInput = true;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  if (cssW >= 1 && cssH >= 1) {
    o.windowW = static_cast<int>(cssW);
    o.windowH = static_cast<int>(cssH);
  }
  w.starting = std::make_unique<sdl_frontend::App>(o);
  if (!w.starting->startGame(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    web_stopped(error.c_str());
    return;
  }
  emscripten_set_timeout(startWindow, 0, nullptr);
}

void startWindow(void*) {
  Web& w = page();
  std::string error;
  if (!w.starting->startWindow(error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    web_stopped(error.c_str());
    return;
  }
  w.app = std::move(w.starting);
  // The page keeps /prefs in IndexedDB: a recording is kept once the page says it stored it.
  w.app->voices().confirmLater(true);
  showWhenWhole();
  w.app->watchArrivals(onArrival);
  schedule();
}
