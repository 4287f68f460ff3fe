// The floor the game stands on: a bare SDL program that opens the same kind of window and
// renderer as the game (1280x720, resizable, accelerated renderer with the software one as a
// fallback), shown once it can be drawn, clears and presents one frame once the display has put
// it on screen, lets the window system settle for 0.3 s and prints
//   first frame: MS ms after start
//   first frame at: S s on the monotonic clock
//   peak memory: KIB KiB
// measured as the game measures itself (from the process's start as the kernel tells it; the
// peak resident set of this process image), so that the benchmark can set the game beside it.
// With --picture the frame also draws one alpha-blended picture, as any 2D game's first frame
// does: a software renderer then builds its texturing and blending code, which takes memory
// and time of its own.
//   animals_bare_window [--picture]
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/process_clock.h"

namespace {

using frontend::monotonicSeconds;

const double kProcessStart = frontend::processStartSeconds();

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
  // Made hidden and for OpenGL, given its renderer, then shown, as the game's window is.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  SDL_Window* window =
      SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                       flags | SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    if (window) SDL_DestroyWindow(window);
    window = SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                              720, flags);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!window) {
    std::fprintf(stderr, "error: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  if (!renderer) {
    std::fprintf(stderr, "error: cannot draw in the window: %s\n", SDL_GetError());
    return 1;
  }
  // The frame counts once the display has put the window on screen (at most 2 s).
  SDL_ShowWindow(window);
  for (const Uint64 until = SDL_GetTicks64() + 2000; SDL_GetTicks64() < until;) {
    SDL_PumpEvents();
    SDL_Event ev[16];
    const int n = SDL_PeepEvents(ev, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    bool exposed = false;
    for (int i = 0; i < n; ++i) exposed |= ev[i].window.event == SDL_WINDOWEVENT_EXPOSED;
    if (exposed) break;
    SDL_Delay(1);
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
  const double presentedAt = monotonicSeconds();

  const Uint64 until = SDL_GetTicks64() + 300;
  SDL_Event e;
  while (SDL_GetTicks64() < until)
    if (SDL_WaitEventTimeout(&e, 10) && e.type == SDL_QUIT) break;

  std::printf(
      "first frame: %.1f ms after start\nfirst frame at: %.6f s on the monotonic clock\n"
      "peak memory: %ld KiB\n",
      (presentedAt - kProcessStart) * 1e3, presentedAt, peakResidentKiB());
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
