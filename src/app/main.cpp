// The `animals` program: the desktop game, or with --headless the simulator that drives the same
// game on a simulated clock from a script.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/paths.h"
#include "headless/headless.h"

#ifdef ANIMALS_HAVE_DESKTOP
#include "desktop/desktop.h"
#endif

namespace {

const char kUsage[] =
    "usage: animals [options]              the game in a window\n"
    "       animals --headless [options] [SCRIPT]\n"
    "                                      the game on a simulated clock, driven by SCRIPT or\n"
    "                                      standard input, every effect printed\n"
    "       animals --screenshot FILE [--script SCRIPT] [--screen WxH] [--pictures LIST]\n"
    "                                      SCRIPT run on the simulated clock, then one frame\n"
    "                                      drawn into a PNG (and the pictures it drew listed\n"
    "                                      in LIST, one a line); headless options apply\n"
    "\n"
    "game options: --fullscreen, --window WxH, --assets DIR, --data DIR, --prefs-dir DIR,\n"
    "  --system-language CODE, --stats, --quit-after S, --verbose\n"
    "headless options: --assets DIR, --data DIR, --system-language CODE, --pref KEY=INT,\n"
    "  --prefs FILE, --prefs-dir DIR, --mic FILE, --seed N, --fps N, --screen WxH,\n"
    "  --ad-load-seconds S, --ad-fill never, --analytics available|unavailable\n"
    "headless commands: wait S, frames N, click SEL, down SEL, up SEL, tap X Y [S],\n"
    "  key back, type SEL TEXT, show SEL, hide SEL, call OP [ARGS], dump SEL, state\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for before anything else, so it wins wherever it stands on the line, even
  // beside --headless.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  // argv[0] matters only when /proc/self/exe cannot be resolved.
  const app::Paths paths = app::findPaths(argc > 0 ? argv[0] : "animals");
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--headless") {
      // The front end gets the remaining arguments in their order: "--fps 30 --headless s.txt"
      // becomes "--fps 30 s.txt". Erasing inside the loop is fine because the return follows at
      // once.
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return headless::run(args, paths.assets, paths.data);
    }
  }
#ifdef ANIMALS_HAVE_DESKTOP
  return desktop::run(args, paths.assets, paths.data);
#else
  // Help and --headless have already returned by now, so both work in a build without SDL2.
  std::fputs("error: this build has no desktop front end (SDL2); run with --headless\n", stderr);
  return 2;
#endif
}
