#include "sdl_frontend/snapshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/sdl/draw.h"
#include "platform/sdl/view.h"

namespace sdl_frontend {

Snapshot drawSnapshot(eng::Engine& engine, const std::filesystem::path& file,
                      std::vector<std::string>& pictures, std::string& error) {
  const eng::Screen screen = engine.screen();
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return Snapshot::NotDrawn;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Snapshot result = Snapshot::Saved;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    error = std::string("cannot draw: ") + SDL_GetError();
    result = Snapshot::NotDrawn;
  } else {
    {
      eng::sdl::Fonts fonts;
      eng::sdl::SceneDrawer drawer(r, fonts);
      drawer.draw(engine.scene(), eng::sdl::View::fit(screen.width, screen.height, engine.layout()),
                  engine.clock().time());
      SDL_RenderPresent(r);
      pictures = drawer.picturesDrawn();
    }
    if (IMG_SavePNG(surface, file.c_str()) != 0) {
      error = "cannot write '" + file.string() + "': " + IMG_GetError();
      result = Snapshot::NotSaved;
    }
    SDL_DestroyRenderer(r);
  }
  if (surface) SDL_FreeSurface(surface);
  TTF_Quit();
  IMG_Quit();
  return result;
}

}  // namespace sdl_frontend
