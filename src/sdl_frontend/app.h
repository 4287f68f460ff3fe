// The SDL front end that the desktop and the web game share: builds the engine with the SDL
// pieces, boots the game, and runs frames with the measured frame time, delivering mouse, touch
// and keys in the frame's input phase. It draws only when the picture changed or an animation
// runs, and otherwise sleeps until input arrives or a frame is due. It has no game logic of its
// own.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/engine_builder.h"
#include "platform/engine/engine.h"
#include "platform/scene/elements.h"
#include "platform/sdl/capture.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/pointers.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/view.h"
#include "platform/storage/voice_store.h"
#include "sdl_frontend/frame_pacer.h"
#include "sdl_frontend/sdl_clock.h"
#include "sdl_frontend/stats.h"

namespace sdl_frontend {

struct Options {
  std::filesystem::path assets, data;
  std::filesystem::path prefDir;  // empty: SDL's folder for the player's data
  bool fullscreen = false;
  int windowW = 1280, windowH = 720;
  bool stats = false;
  bool verbose = false;
  std::string systemLanguage;           // empty: from the system
  double quitAfter = 0;                 // seconds of real time; 0: run until the player quits
  eng::PackArrival* arrival = nullptr;  // the pack is still arriving (the web build)
  bool reducedMotion = false;  // the player asked for less motion: looping decorations rest
  // The sound device is opened by openSound() (the page's first touch) rather than at start.
  bool soundOnFirstInput = false;
};

class App {
 public:
  explicit App(Options o);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the window and the sound device, boots the game and presents its first frame.
  // False: `error` says why (bad game data among others).
  bool start(std::string& error);
  // The same in two steps, for a front end that lets its thread go between them (the browser,
  // whose page answers nothing while one runs): the game booted, then the window opened and
  // the first frame presented.
  bool startGame(std::string& error);
  bool startWindow(std::string& error);
  // One turn of the desktop's loop: waits for input or the next due frame, then tick().
  // False once the game has quit (or failed: see failure()).
  bool step();
  // A turn that never waits (the browser calls it once per animation frame): takes the input
  // that has arrived and, when input waits or a frame is due, runs the frame and draws it if
  // the picture changed. False once the game has quit (or failed).
  bool tick();
  // Milliseconds until the next frame is due: 0 when input waits; a frame period (1/60 s) while
  // anything moves or sounds; longer when nothing goes on.
  double dueInMs() const;
  // Whether the next frame is expected to draw (something moves, or the picture is out of date);
  // frames that only run the game's timers need no animation frame of the browser.
  bool drawsNext() const;
  const std::string& failure() const { return failure_; }
  // What an event that has just come in asks of a front end that runs frames on its own
  // schedule (the web page): a gesture (a touch's end, a click, a key: the kind that lets a page
  // make sound), other input (a touch's start, typing), or a change of the window.
  enum class Arrival { Gesture, Input, Window };
  // Calls `listener` for each such event as it comes in (on the web, from within the browser's
  // own event), before the frame that takes it.
  void watchArrivals(void (*listener)(Arrival));
  // The back key, as if pressed now (the page's back gesture or button).
  void pressBack();
  // Less motion asked for (or no longer): looping decorations rest from now on, as they do after
  // a while without input, until it is no longer asked for.
  void setReducedMotion(bool reduced);

  eng::Engine& engine() { return *engine_; }
  eng::sdl::View view() const { return view_; }
  SDL_Window* window() const { return window_; }
  eng::sdl::Mixer& mixer() { return audio_->mixer(); }
  // Whether a sound device was opened (without one the game plays silently).
  bool hasSoundDevice() const { return audio_ && audio_->isOpen(); }
  // Opens the sound device, once, and hands it the sounds that play. Called by start(), or, with
  // soundOnFirstInput, by the page at its first touch: a browser lets a page make sound only
  // from then on, and opening it costs the start-up nothing.
  void openSound();
  eng::sdl::SceneDrawer& drawer() { return *drawer_; }
  Stats& stats() { return stats_; }
  std::string statsReport() const { return stats_.report(); }
  const std::filesystem::path& prefDir() const { return prefDir_; }
  // The family's recordings, in the folder voices/ of the preferences folder.
  eng::VoiceStore& voices() { return *built_->voices(); }

 private:
  struct Pending {
    enum Kind { Down, Move, Up, Cancel, Back, Digit, Backspace } kind;
    std::int64_t id = 0;  // pointer
    float x = 0, y = 0;   // drawable pixels
    std::string text;
    std::uint64_t stamp = 0;
  };

  // An animation moves on screen; routines or sounds run (what the frame's period depends on).
  bool animating() const;
  bool busy() const;
  // Seconds after an input when looping decorations come to rest.
  double restSeconds() const;
  void handle(const SDL_Event& e);
  void handleWindow(const SDL_WindowEvent& w, std::uint64_t at);
  void handleMouse(const SDL_Event& e, std::uint64_t at);
  void handleKey(const SDL_KeyboardEvent& k, std::uint64_t at);
  void deliver(const Pending& p);
  void updateView();
  // The next frame draws, and draws whole.
  void invalidateWhole() {
    wholeNext_ = true;
    pacer_.invalidate();
  }
  // Shows the window and waits until the display reports it on screen.
  void showWindow();
  void drawAndPresent();
  eng::InputField* activeField() const;
  static int onArrival(void* self, SDL_Event* e);

  Options opt_;
  std::filesystem::path prefDir_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<eng::sdl::AudioDevice> audio_;
  bool soundTried_ = false;
  bool booted_ = false;
  std::unique_ptr<eng::EffectLog> log_;
  std::unique_ptr<eng::sdl::SdlRealTime> realTime_;
  std::unique_ptr<frontend::EngineBuilder> built_;  // the engine and what it runs on
  eng::Engine* engine_ = nullptr;                   // built_'s, once built
  eng::sdl::SdlDevice* device_ = nullptr;           // the engine's device
  std::unique_ptr<eng::sdl::Fonts> fonts_;
  std::unique_ptr<eng::sdl::SceneDrawer> drawer_;
  eng::sdl::View view_;
  std::vector<Pending> pending_;
  std::vector<Pending> frameInput_;  // what this frame delivers; swapped with pending_
  eng::sdl::Pointers pointers_;
  std::uint64_t lastFingerprint_ = 0;
  void (*arrivals_)(Arrival) = nullptr;  // watchArrivals' listener
  bool wholeNext_ = true;                // the next frame is drawn whole
  SdlFrameClock clock_;
  FramePacer pacer_;  // when frames run and draw
  Stats stats_;
  std::string failure_;
};

}  // namespace sdl_frontend
