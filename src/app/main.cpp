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

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const app::Paths paths = app::findPaths(argc > 0 ? argv[0] : "animals");
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--headless") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return headless::run(args, paths.assets, paths.data);
    }
  }
#ifdef ANIMALS_HAVE_DESKTOP
  return desktop::run(args, paths.assets, paths.data);
#else
  std::fputs("error: this build has no desktop front end (SDL2); run with --headless\n", stderr);
  return 2;
#endif
}
