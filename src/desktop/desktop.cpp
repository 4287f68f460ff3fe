#include "desktop/desktop.h"

#include <cstdio>
#include <iostream>

#include "frontend/options.h"
#include "frontend/parse.h"
#include "sdl_frontend/app.h"
#include "sdl_frontend/error_box.h"

namespace desktop {

namespace {

// Reports a fault that ends the game: on standard error, and in a box for a player who started
// the game from a menu and reads no output. A timed run (--quit-after) has nobody to close a box
// and gets none.
void fatal(const std::string& message, const sdl_frontend::App& app, bool timed) {
  std::cerr << "error: " << message << std::endl;
  if (!timed) sdl_frontend::showErrorBox(message, app);
}

}  // namespace

int run(const std::vector<std::string>& args, const std::filesystem::path& assets,
        const std::filesystem::path& data) {
  // --screenshot FILE [--script SCRIPT] [--pictures LIST]: every other option goes to the
  // simulated runner.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--screenshot") continue;
    if (i + 1 >= args.size()) {
      std::cerr << "error: --screenshot needs a file\n";
      return 2;
    }
    const std::string file = args[i + 1];
    std::string script, pictures;
    std::vector<std::string> rest;
    for (std::size_t k = 0; k < args.size(); ++k) {
      if (k == i || k == i + 1) continue;
      if (args[k] == "--script" || args[k] == "--pictures") {
        if (k + 1 >= args.size()) {
          std::cerr << "error: " << args[k] << " needs a file\n";
          return 2;
        }
        (args[k] == "--script" ? script : pictures) = args[k + 1];
        ++k;
        continue;
      }
      rest.push_back(args[k]);
    }
    return screenshot(file, script, rest, assets, data, pictures);
  }

  sdl_frontend::Options o;
  o.assets = assets;
  o.data = data;
  frontend::OptionReader r(args);
  while (r.next()) {
    const std::string& a = r.arg();
    auto value = [&]() -> const std::string* {
      std::string error;
      const std::string* v = r.value(error);
      if (!v) std::cerr << "error: " << error << "\n";
      return v;
    };
    const std::string* v = nullptr;
    if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--assets" || a == "--data" || a == "--system-language" || a == "--window" ||
               a == "--quit-after" || a == "--prefs-dir") {
      if (!(v = value())) return 2;
      if (a == "--assets") o.assets = *v;
      if (a == "--data") o.data = *v;
      if (a == "--prefs-dir") o.prefDir = *v;
      if (a == "--system-language") o.systemLanguage = *v;
      if (a == "--window" && !frontend::parseSize(*v, o.windowW, o.windowH)) {
        std::cerr << "error: --window expects WIDTHxHEIGHT, got '" << *v << "'\n";
        return 2;
      }
      if (a == "--quit-after") {
        double secs = 0;
        if (!frontend::parsePlainSeconds(*v, secs)) {
          std::cerr << "error: --quit-after expects a number of seconds, got '" << *v << "'\n";
          return 2;
        }
        o.quitAfter = secs;
      }
    } else {
      std::cerr << "error: unknown option '" << a << "'\n";
      return 2;
    }
  }

  sdl_frontend::App app(o);
  std::string error;
  if (!app.start(error)) {
    fatal(error, app, o.quitAfter > 0);
    return 1;
  }
  while (app.step()) {
  }
  if (!app.failure().empty()) {
    fatal(app.failure(), app, o.quitAfter > 0);
    return 1;
  }
  if (o.stats) std::fputs(app.statsReport().c_str(), stdout);
  return 0;
}

}  // namespace desktop
