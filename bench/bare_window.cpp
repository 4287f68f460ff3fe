// The floor the game stands on: a bare SDL program that opens the same kind of window and
// renderer as the game (1280x720, resizable, accelerated renderer with the software one as a
// fallback), clears and presents one frame, lets the window system settle for 0.3 s and prints
//   first frame: MS ms after start
//   peak memory: KIB KiB
// measured as the game measures itself (from the program's static initialisation; the peak
// resident set of this process image), so that the benchmark can set the game beside it.
// With --picture the frame also draws one alpha-blended picture, as any 2D game's first frame
// does: a software renderer then builds its texturing and blending code, which takes memory
// and time of its own.
//   animals_bare_window [--picture]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

double msSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
      .count();
}

// The peak resident set of this process image (VmHWM), in KiB; -1 if unknown.
long peakResidentKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
  std::fclose(f);
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  const bool picture = argc > 1 && std::strcmp(argv[1], "--picture") == 0;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "error: cannot start the display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "error: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "error: cannot draw in the window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 40, 90, 60, 255);
  SDL_RenderClear(renderer);
  if (picture) {
    static Uint32 pixels[64 * 64];
    for (Uint32& p : pixels) p = 0xc0e0a030;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
    if (t) {
      SDL_UpdateTexture(t, nullptr, pixels, 64 * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      const SDL_Rect r{100, 100, 170, 170};
      SDL_RenderCopy(renderer, t, nullptr, &r);
    }
  }
  SDL_RenderPresent(renderer);
  const double firstFrame = msSinceStart();

  const Uint64 until = SDL_GetTicks64() + 300;
  SDL_Event e;
  while (SDL_GetTicks64() < until)
    if (SDL_WaitEventTimeout(&e, 10) && e.type == SDL_QUIT) break;

  std::printf("first frame: %.1f ms after start\npeak memory: %ld KiB\n", firstFrame,
              peakResidentKiB());
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
