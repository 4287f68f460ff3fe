// Plays the desktop game like a toddler for a while: taps and finger touches on whatever control
// is shown, presses on empty places and outside the picture, the back key, digits and
// backspace, full screen on and off, window resizes and pauses, all at random. The rating buttons
// are pressed too and lead to the grown-ups' gate; a release that would complete the gate's right
// answer is moved off the screen, so the soak never opens a web page. Meant to run under a
// sanitizer build (address, undefined, thread) to catch what no scripted test reaches.
//   animals_soak ASSETS [SECONDS] [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "driver.h"
#include "platform/scene/elements.h"
#include "platform/sdl/hit.h"
#include "sdl_frontend/app.h"
#include "support/gate_probe.h"

namespace {

// Controls a finger reaches now: shown and on top at their centre (a dialog's own controls while
// it is open), leaving out the exit dialog's exit button (the game would only quit).
std::vector<eng::GameObject*> reachable(eng::Scene& scene) {
  std::vector<eng::GameObject*> out;
  scene.forEach([&](eng::GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    if (o.name() == "ButExitYes") return true;
    if (eng::isControl(o) && eng::sdl::hitTest(scene, o.position()) == &o) out.push_back(&o);
    return true;
  });
  return out;
}

// Where to release a press meant for window point `p`: there, unless the control under it is the
// gate key that would pass the gate; then off the screen, where the press is let go unclicked.
SDL_Point safeRelease(sdl_frontend::App& app, SDL_Point p, long& withheld) {
  const std::string key = support::gatePassingKey(app.engine().scene());
  if (key.empty()) return p;
  const auto v = app.view();
  int winW = 1, winH = 1;
  SDL_GetWindowSize(app.window(), &winW, &winH);
  const float k = static_cast<float>(v.pixelsW) / static_cast<float>(winW);
  const eng::GameObject* hit = eng::sdl::hitTest(
      app.engine().scene(), v.toWorld(static_cast<float>(p.x) * k, static_cast<float>(p.y) * k));
  if (!hit || hit->name() != key) return p;
  ++withheld;
  return {-20, -20};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: animals_soak ASSETS [SECONDS] [SEED]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  const drive::TempDir prefs("animals-soak-prefs");
  if (prefs.path().empty()) {
    std::perror("animals_soak: cannot make a preferences folder");
    return 1;
  }
  const sdl_frontend::Options o = drive::windowOptions(argv[1], prefs.path());
  std::mt19937 rnd(seed);
  auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  const double end = drive::now() + seconds;
  long steps = 0, gates = 0, withheld = 0;
  int games = 0;
  // A touch meant for a control can land on whatever lies in front of it, the exit dialog's
  // exit button too: a game that quits is started again until the time is up.
  while (drive::now() < end) {
    sdl_frontend::App app(o);
    std::string error;
    if (!app.start(error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 1;
    }
    ++games;
    drive::Driver d(app);
    bool running = true;
    const eng::GameObject* gate = app.engine().scene().findAny("Pn_Gate");
    bool gateShown = false;
    while (running && drive::now() < end) {
      const auto controls = reachable(app.engine().scene());
      int w = 1, h = 1;
      SDL_GetWindowSize(app.window(), &w, &h);
      const int kind = pick(20);
      if (kind < 12 && !controls.empty()) {
        const SDL_Point p = d.windowPoint(
            *controls[static_cast<std::size_t>(pick(static_cast<int>(controls.size())))]);
        const bool byFinger = pick(2) == 0;
        const SDL_FingerID id = pick(3);
        const double hold = pick(4) == 0 ? pick(25) / 10.0 : 0;  // now and then a long press
        byFinger ? d.finger(SDL_FINGERDOWN, id, p.x, p.y) : d.mouse(SDL_MOUSEBUTTONDOWN, p.x, p.y);
        running = app.step() && d.run(hold);
        const SDL_Point up = safeRelease(app, p, withheld);
        byFinger ? d.finger(SDL_FINGERUP, id, up.x, up.y) : d.mouse(SDL_MOUSEBUTTONUP, up.x, up.y);
      } else if (kind < 14) {
        const Uint32 type = pick(2) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        const int x = pick(w + 40) - 20;  // one at a time: the same seed, the same run
        const int y = pick(h + 40) - 20;
        const SDL_Point at =
            type == SDL_MOUSEBUTTONUP ? safeRelease(app, {x, y}, withheld) : SDL_Point{x, y};
        d.mouse(type, at.x, at.y);
      } else if (kind < 15) {
        const SDL_Scancode keys[] = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK,
                                     SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_F11};
        d.key(keys[pick(4)]);
      } else if (kind < 16) {
        const char* digits[] = {"0", "1", "5", "9"};
        d.typed(digits[pick(4)]);
      } else if (kind < 17) {
        const int nw = 320 + pick(1600);
        const int nh = 180 + pick(900);
        SDL_SetWindowSize(app.window(), nw, nh);
      } else {
        running = d.run(pick(20) / 10.0);
      }
      running = running && app.step();
      ++steps;
      if (gate && gate->activeInHierarchy() != gateShown) {
        gateShown = !gateShown;
        gates += gateShown ? 1 : 0;
      }
    }
    if (app.engine().failed()) {
      std::printf("the game failed after %ld steps: %s\n", steps, app.engine().failure().c_str());
      return 1;
    }
  }
  std::printf(
      "soak: %ld steps in %.0f s over %d games, seed %u; the gate shown %ld times, %ld right "
      "answers withheld\n",
      steps, seconds, games, seed, gates, withheld);
  return 0;
}
