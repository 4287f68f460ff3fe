// The drawer's tests' rig (tests/platform/sdl/draw_test.cpp, texture_cache_test.cpp): a bare
// engine with ten pictures of 16 x 16 (one object each, hidden at first) drawn by SDL's software
// renderer into a 64 x 64 surface, and pictures of a given shape. Only the SDL backend's tests
// link the drawer.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/view.h"
#include "support/fixture.h"

namespace support {

// "p0", "p1", ... (appended: GCC 12 warns wrongly on "p" + std::to_string(i) at -O2)
inline std::string pictureName(int i) {
  std::string n = "p";
  n += std::to_string(i);
  return n;
}

inline constexpr int kSide = 16;                            // every picture is 16 x 16
inline constexpr std::size_t kPicture = kSide * kSide * 4;  // bytes of one as a texture

class Drawer : public ::testing::Test {
 protected:
  support::SimEnv env;
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<eng::sdl::Fonts> fonts;
  std::vector<eng::GameObject*> shown;  // one object a picture, all hidden at first

  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    fonts = std::make_unique<eng::sdl::Fonts>();
    for (int i = 0; i < 10; ++i) {
      const std::string name = pictureName(i);
      SDL_Surface* s =
          SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, static_cast<Uint8>(20 * i), 200, 40, 255));
      ASSERT_EQ(IMG_SavePNG(s, (env.assets.path / (name + ".png")).c_str()), 0);
      SDL_FreeSurface(s);
      eng::GameObject& o = env.scene().create(name);
      o.setSize({64, 64, 0});
      o.add<eng::Image>().picture = env.resources.picture(name);
      o.setActive(false);
      shown.push_back(&o);
    }
  }
  void TearDown() override {
    fonts.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    TTF_Quit();
  }
  // Draws one frame with only the pictures `on` shown.
  void drawWith(eng::sdl::SceneDrawer& d, std::initializer_list<int> on) {
    for (auto* o : shown) o->setActive(false);
    for (int i : on) shown[static_cast<std::size_t>(i)]->setActive(true);
    d.draw(env.scene(), eng::sdl::View::fit(64, 64, 64, 64), 0);
  }
  // Every pixel of the target, row by row.
  std::vector<Uint32> pixels() const {
    const auto* px = static_cast<const Uint32*>(target->pixels);
    std::vector<Uint32> v;
    for (int y = 0; y < target->h; ++y)
      v.insert(v.end(), px + y * (target->pitch / 4), px + y * (target->pitch / 4) + target->w);
    return v;
  }
  // The colour in the middle of the target (red channel tells the picture apart).
  int redAtCentre() const {
    const auto* px = static_cast<const Uint32*>(target->pixels);
    return static_cast<int>((px[32 * (target->pitch / 4) + 32] >> 16) & 0xff);
  }
};

// A 32 x 32 picture whose pixel (x, y) has the alpha `alpha(x, y)` (its colour varies with x
// and y, so that a piece drawn from the wrong place shows).
template <typename Alpha>
SDL_Surface* shapedPicture(Alpha alpha) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      px[y * (s->pitch / 4) + x] = (Uint32{static_cast<Uint8>(alpha(x, y))} << 24) |
                                   (Uint32(x * 8) << 16) | (Uint32(y * 8) << 8) | 0x40;
  return s;
}

inline bool ring(int x, int y) {
  return x < 4 || y < 4 || x >= 28 || y >= 28;
}
inline bool middle(int x, int y) {
  return x >= 8 && y >= 8 && x < 24 && y < 24;
}

}  // namespace support
