#include "desktop/desktop.h"

#include <cstdio>
#include <iostream>
#include <string_view>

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

// The game's options with a value, and what each value does to the options: false (with
// `error` set) for a value the option does not take.
struct ValueOption {
  std::string_view name;
  bool (*apply)(sdl_frontend::Options& o, const std::string& v, std::string& error);
};

const ValueOption kValueOptions[] = {
    {"--assets",
     [](sdl_frontend::Options& o, const std::string& v, std::string&) {
       o.assets = v;
       return true;
     }},
    {"--data",
     [](sdl_frontend::Options& o, const std::string& v, std::string&) {
       o.data = v;
       return true;
     }},
    {"--prefs-dir",
     [](sdl_frontend::Options& o, const std::string& v, std::string&) {
       o.prefDir = v;
       return true;
     }},
    {"--system-language",
     [](sdl_frontend::Options& o, const std::string& v, std::string&) {
       o.systemLanguage = v;
       return true;
     }},
    {"--window",
     [](sdl_frontend::Options& o, const std::string& v, std::string& error) {
       if (frontend::parseSize(v, o.windowW, o.windowH)) return true;
       error = "--window expects WIDTHxHEIGHT, got '" + v + "'";
       return false;
     }},
    {"--quit-after",
     [](sdl_frontend::Options& o, const std::string& v, std::string& error) {
       if (frontend::parsePlainSeconds(v, o.quitAfter)) return true;
       error = "--quit-after expects a number of seconds, got '" + v + "'";
       return false;
     }},
};

// The desktop game's command line into `o`; false (with `error` set) for a bad one.
bool parseGameOptions(const std::vector<std::string>& args, sdl_frontend::Options& o,
                      std::string& error) {
  frontend::OptionReader r(args);
  while (r.next()) {
    const std::string& a = r.arg();
    const ValueOption* option = nullptr;
    for (const ValueOption& v : kValueOptions)
      if (a == v.name) option = &v;
    if (option) {
      const std::string* v = r.value(error);
      if (!v || !option->apply(o, *v, error)) return false;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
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
  std::string error;
  if (!parseGameOptions(args, o, error)) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }

  sdl_frontend::App app(o);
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
