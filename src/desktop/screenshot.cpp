// --screenshot: the game on the simulated clock, one frame drawn in software into a PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "desktop/desktop.h"
#include "frontend/script.h"
#include "frontend/session.h"
#include "platform/sdl/draw.h"
#include "sdl_frontend/app.h"

namespace desktop {

namespace fs = std::filesystem;

int screenshot(const fs::path& file, const std::string& scriptFile,
               std::vector<std::string> runnerArgs, const fs::path& assets, const fs::path& data,
               const std::string& picturesFile) {
  std::string error;
  auto opt = frontend::parseSessionOptions(runnerArgs, error);
  if (!opt) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  if (!opt->script.empty()) {
    std::cerr << "error: the screenshot's script is given with --script\n";
    return 2;
  }
  if (opt->assets.empty()) opt->assets = assets;
  if (opt->dataDir.empty()) opt->dataDir = data;
  std::ifstream script;
  if (!scriptFile.empty()) {
    script.open(scriptFile);
    if (!script) {
      std::cerr << "error: cannot read script '" << scriptFile << "'\n";
      return 2;
    }
  }
  frontend::Session session(*opt, nullptr);
  if (!session.start(error)) {
    std::cerr << "error: " << error << "\n";
    return 1;
  }
  if (script.is_open()) {
    const auto end = frontend::playScript(
        script,
        [&](const std::string& line, std::string& err) { return session.execute(line, err); },
        error);
    if (end == frontend::ScriptEnd::Error || end == frontend::ScriptEnd::Failed) {
      std::cerr << "error: " << error << "\n";
      return frontend::exitStatus(end);
    }
  }

  const eng::Screen screen = session.engine().screen();
  if (TTF_Init() != 0) {
    std::cerr << "error: cannot start the font renderer: " << TTF_GetError() << "\n";
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  int status = 0;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    std::cerr << "error: cannot draw: " << SDL_GetError() << "\n";
    status = 1;
  } else {
    {
      eng::sdl::Fonts fonts;
      eng::sdl::SceneDrawer drawer(r, fonts);
      drawer.draw(session.engine().scene(),
                  eng::sdl::View::fit(screen.width, screen.height, session.engine().layout()),
                  session.engine().clock().time());
      SDL_RenderPresent(r);
      if (!picturesFile.empty()) {
        std::ofstream list(picturesFile);
        const fs::path root = fs::absolute(opt->assets).lexically_normal();
        for (const std::string& p : drawer.picturesDrawn())
          list << fs::absolute(p).lexically_normal().lexically_relative(root).generic_string()
               << "\n";
        if (!list.flush()) {
          std::cerr << "error: cannot write '" << picturesFile << "'\n";
          status = 1;
        }
      }
    }
    if (IMG_SavePNG(surface, file.c_str()) != 0) {
      std::cerr << "error: cannot write '" << file.string() << "': " << IMG_GetError() << "\n";
      status = 1;
    }
    SDL_DestroyRenderer(r);
  }
  if (surface) SDL_FreeSurface(surface);
  TTF_Quit();
  IMG_Quit();
  return status;
}

}  // namespace desktop
