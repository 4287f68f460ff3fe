// The drawer's pictures stay within their budget: those drawn longest ago are let go first,
// never one that is on screen, and a picture let go is drawn again when it comes back. Pictures
// the scene will show soon are decoded ahead and kept. A picture's clear and opaque parts are
// found with a margin for smoothing.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include "support/drawer_rig.h"

namespace {

using support::Drawer;
using support::kPicture;
using support::kSide;
using support::middle;
using support::pictureName;
using support::ring;
using support::shapedPicture;

TEST_F(Drawer, KeepsWithinBudgetLettingTheLeastRecentlyDrawnGo) {
  eng::sdl::SceneDrawer d(renderer, *fonts, 3 * kPicture);
  for (int i : {1, 2, 3, 1, 4}) drawWith(d, {i});  // 2 is the one drawn longest ago
  EXPECT_EQ(d.textureBytes(), 3 * kPicture);
  // From now on a picture decoded again shows what is on disk: the kept ones are gone from it,
  // the one let go is another colour.
  for (int i : {1, 3, 4}) std::filesystem::remove(env.assets.path / (pictureName(i) + ".png"));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (env.assets.path / "p2.png").c_str()), 0);
  SDL_FreeSurface(s);
  for (int i : {1, 3, 4}) {
    drawWith(d, {i});
    EXPECT_EQ(redAtCentre(), 20 * i) << i << " was let go";
  }
  drawWith(d, {2});
  EXPECT_EQ(redAtCentre(), 250) << "2 was kept";
  EXPECT_LE(d.textureBytes(), 3 * kPicture);
}

TEST_F(Drawer, PicturesTheSceneShowsSoonAreDecodedAheadAndKept) {
  eng::sdl::SceneDrawer d(renderer, *fonts, 2 * kPicture);
  d.setBackgroundDecoding(true);  // as the window draws
  drawWith(d, {1});
  env.scene().setPicturesSoon({env.resources.picture("p2"), env.resources.picture("p3")});
  for (int i = 0; i < 2000 && d.textureBytes() < 3 * kPicture; ++i) {
    drawWith(d, {1});
    SDL_Delay(1);
  }
  // Decoded beside the frames that show p1, and kept over the budget while they are to come.
  ASSERT_EQ(d.textureBytes(), 3 * kPicture);
  drawWith(d, {1});
  EXPECT_EQ(d.textureBytes(), 3 * kPicture);
  // From now on a picture decoded again shows what is on disk: the one shown next was decoded
  // before.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (env.assets.path / "p2.png").c_str()), 0);
  SDL_FreeSurface(s);
  drawWith(d, {2});
  EXPECT_EQ(redAtCentre(), 40) << "p2 as decoded ahead";
  // No longer to come, they are pictures like any other.
  env.scene().setPicturesSoon({});
  drawWith(d, {2});
  EXPECT_LE(d.textureBytes(), 2 * kPicture);
}

TEST_F(Drawer, AFrameNeedingMoreThanTheBudgetKeepsAllItDraws) {
  eng::sdl::SceneDrawer d(renderer, *fonts, 2 * kPicture);
  // Each short of the view, so that none hides those beneath it.
  for (int i : {0, 1, 2, 3}) shown[static_cast<std::size_t>(i)]->setSize({60, 60, 0});
  drawWith(d, {5});
  drawWith(d, {0, 1, 2, 3});
  EXPECT_EQ(d.textureBytes(), 4 * kPicture);  // all four on screen; only 5 went
  drawWith(d, {0, 1, 2, 3});
  EXPECT_EQ(d.textureCount(), 4u);
  drawWith(d, {9});
  EXPECT_LE(d.textureBytes(), 2 * kPicture);
  EXPECT_EQ(redAtCentre(), 180);
}
TEST(PictureShape, FindsTheClearAndOpaquePartsWithAMarginForSmoothing) {
  struct Case {
    const char* what;
    std::function<int(int, int)> alpha;
    SDL_Rect visible, inner;
    bool innerOpaque;
  };
  const Case cases[] = {
      // A frame: its clear middle, two pixels in from the border.
      {"a ring",
       [](int x, int y) { return ring(x, y) ? 255 : 0; },
       {0, 0, 32, 32},
       {6, 6, 20, 20},
       false},
      // An opaque square on a clear ground: drawn no further than two pixels out of it, its own
      // middle two pixels in unblended.
      {"a square",
       [](int x, int y) { return middle(x, y) ? 255 : 0; },
       {6, 6, 20, 20},
       {10, 10, 12, 12},
       true},
      {"wholly clear", [](int, int) { return 0; }, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"see-through all over", [](int, int) { return 128; }, {0, 0, 32, 32}, {0, 0, 0, 0}, false},
      {"opaque below a clear top row",
       [](int, int y) { return y == 0 ? 0 : 255; },
       {0, 0, 32, 32},
       {2, 3, 28, 27},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* s = shapedPicture(c.alpha);
    const eng::sdl::PictureShape shape = eng::sdl::shapeOf(s);
    SDL_FreeSurface(s);
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
      return (SDL_RectEmpty(&a) && SDL_RectEmpty(&b)) || SDL_RectEquals(&a, &b);
    };
    EXPECT_TRUE(same(shape.visible, c.visible)) << shape.visible.x << "," << shape.visible.y << " "
                                                << shape.visible.w << "x" << shape.visible.h;
    EXPECT_TRUE(same(shape.inner, c.inner))
        << shape.inner.x << "," << shape.inner.y << " " << shape.inner.w << "x" << shape.inner.h;
    if (!SDL_RectEmpty(&c.inner)) {
      EXPECT_EQ(shape.innerOpaque, c.innerOpaque);
    }
  }
  // A picture without an alpha channel is opaque all over.
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 24, SDL_PIXELFORMAT_RGB24);
  const eng::sdl::PictureShape shape = eng::sdl::shapeOf(rgb);
  SDL_FreeSurface(rgb);
  EXPECT_TRUE(SDL_RectEquals(&shape.inner, &shape.visible));
  EXPECT_EQ(shape.visible.w, 8);
  EXPECT_TRUE(shape.innerOpaque);
}
}  // namespace
#endif
