// Plays the desktop game like a toddler for a while: taps and finger touches on whatever control
// is shown, presses on empty places and outside the picture, the back key, digits and
// backspace, full screen on and off, window resizes and pauses, all at random. Meant to run
// under a sanitizer build (address, undefined, thread) to catch what no scripted test reaches.
//   animals_soak ASSETS [SECONDS] [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "driver.h"
#include "platform/elements.h"

namespace {

// Controls shown now, leaving out those that leave the game or open a web page.
std::vector<eng::GameObject*> reachable(eng::Scene& scene) {
  std::vector<eng::GameObject*> out;
  scene.forEach([&](eng::GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    const std::string& n = o.name();
    if (n == "ButExitYes" || n == "ButtonRateExit" || n == "ButtonRate" || n == "buttonrate")
      return true;
    if (eng::isControl(o)) out.push_back(&o);
    return true;
  });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: animals_soak ASSETS [SECONDS] [SEED]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  const desktop::Options o = drive::windowOptions(argv[1], "animals-soak-prefs");
  std::mt19937 rnd(seed);
  auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  const double end = drive::now() + seconds;
  long steps = 0;
  int games = 0;
  // A touch meant for a control can land on whatever lies in front of it, the exit dialog's
  // exit button too: a game that quits is started again until the time is up.
  while (drive::now() < end) {
    desktop::App app(o);
    std::string error;
    if (!app.start(error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 1;
    }
    ++games;
    drive::Driver d(app);
    bool running = true;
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
        byFinger ? d.finger(SDL_FINGERUP, id, p.x, p.y) : d.mouse(SDL_MOUSEBUTTONUP, p.x, p.y);
      } else if (kind < 14) {
        const Uint32 type = pick(2) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        const int x = pick(w + 40) - 20;  // one at a time: the same seed, the same run
        const int y = pick(h + 40) - 20;
        d.mouse(type, x, y);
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
    }
    if (app.engine().failed()) {
      std::printf("the game failed after %ld steps: %s\n", steps, app.engine().failure().c_str());
      return 1;
    }
  }
  std::printf("soak: %ld steps in %.0f s over %d games, seed %u\n", steps, seconds, games, seed);
  return 0;
}
