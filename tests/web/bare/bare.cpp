// The floor the web game's first frame is set against: a bare SDL2 page built with the same
// emscripten and SDL library as the game, that makes a 1280x720 window (the page's canvas) and
// an accelerated renderer (WebGL), clears and presents one frame and tells the page when
// (window.bareFirstFrame, milliseconds after navigation). The web bench builds it in its run.
#include <SDL.h>
#include <emscripten.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Bare page", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 40, 90, 60, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  EM_ASM({ window.bareFirstFrame = performance.now(); });
  return 0;
}
