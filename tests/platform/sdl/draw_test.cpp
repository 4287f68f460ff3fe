// The drawer's pictures stay within their budget: those drawn longest ago are let go first,
// never one that is on screen, and a picture let go is drawn again when it comes back. Once
// what is shown has been drawn, drawing it again allocates nothing, however it moves. A control
// held down is drawn pressed. Frames drawn just where animations moved, or where the scene
// changed, show the same picture as frames drawn whole. What an opaque picture over the whole
// view hides is neither drawn nor kept, and the bars beside such a view are still cleared.
// Pictures the scene will show soon are decoded ahead and kept. A picture's clear and opaque
// parts are found with a margin for smoothing, and drawn in pieces it looks as drawn in one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <vector>

// Every C++ allocation of this test program is counted.
namespace {
std::atomic<long> gAllocations{0};
}
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/scene/elements.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/pointers.h"
#include "platform/sdl/view.h"
#include "support/fixture.h"

namespace {

// "p0", "p1", ... (appended: GCC 12 warns wrongly on "p" + std::to_string(i) at -O2)
std::string pictureName(int i) {
  std::string n = "p";
  n += std::to_string(i);
  return n;
}

constexpr int kSide = 16;                            // every picture is 16 x 16
constexpr std::size_t kPicture = kSide * kSide * 4;  // bytes of one as a texture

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

TEST_F(Drawer, WhatAnOpaquePictureCoveringTheViewHidesIsNeitherDrawnNorKept) {
  // p1 lies over p0; once p1 is known to be opaque and to cover the view, p0 is let go.
  auto framesWithBoth = [&](eng::sdl::SceneDrawer& d) {
    for (int i = 0; i < 3; ++i) drawWith(d, {0, 1});
  };
  {
    eng::sdl::SceneDrawer d(renderer, *fonts, kPicture);
    framesWithBoth(d);
    EXPECT_EQ(d.textureCount(), 1u);
    EXPECT_EQ(redAtCentre(), 20);
  }
  // Short of the view's edge by a pixel, or a shade see-through: p0 shows and stays.
  struct Case {
    const char* what;
    float side;
    float alpha;
  };
  for (const Case c : {Case{"smaller", 62, 1}, Case{"see-through", 64, 0.9f}}) {
    SCOPED_TRACE(c.what);
    shown[1]->setSize({c.side, c.side, 0});
    shown[1]->get<eng::Image>()->color.a = c.alpha;
    eng::sdl::SceneDrawer d(renderer, *fonts, kPicture);
    framesWithBoth(d);
    EXPECT_EQ(d.textureCount(), 2u);
    const auto* px = static_cast<const Uint32*>(target->pixels);
    EXPECT_EQ(static_cast<int>((px[0] >> 16) & 0xff), c.side < 64 ? 0 : 18) << "corner";
  }
}

namespace {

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

bool ring(int x, int y) {
  return x < 4 || y < 4 || x >= 28 || y >= 28;
}
bool middle(int x, int y) {
  return x >= 8 && y >= 8 && x < 24 && y < 24;
}

}  // namespace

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

TEST_F(Drawer, PicturesDrawnInPiecesMatchPicturesDrawnInOne) {
  // A ring and a square over a backdrop, at their own size on whole pixels (where SDL's software
  // renderer draws a piece exactly as the part of the whole): upright, mirrored both ways, faded
  // and tinted; drawn in pieces, each frame matches the same drawn in one piece.
  const std::pair<const char*, bool (*)(int, int)> kinds[] = {{"ring", ring}, {"square", middle}};
  std::vector<eng::GameObject*> shaped;
  for (const auto& [name, inside] : kinds) {
    bool (*in)(int, int) = inside;
    SDL_Surface* s = shapedPicture([&](int x, int y) { return in(x, y) ? 255 : 0; });
    ASSERT_EQ(IMG_SavePNG(s, (env.assets.path / (std::string(name) + ".png")).c_str()), 0);
    SDL_FreeSurface(s);
    eng::GameObject& o = env.scene().create(name);
    o.setSize({32, 32, 0});
    o.add<eng::Image>().picture = env.resources.picture(name);
    shaped.push_back(&o);
  }
  shaped[0]->setPosition({-16, -16, 0});
  shaped[1]->setPosition({16, 16, 0});
  shown[0]->setActive(true);  // the backdrop, drawn first
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"upright", [] {}},
      {"mirrored",
       [&] {
         shaped[0]->setLocalScale({-1, 1, 1});
       }},
      {"upside down",
       [&] {
         shaped[1]->setLocalScale({1, -1, 1});
       }},
      {"faded", [&] { shaped[1]->get<eng::Image>()->color.a = 0.5f; }},
      {"tinted",
       [&] {
         shaped[0]->get<eng::Image>()->color = {1, 0.5f, 0.25f, 1};
       }},
  };
  for (const auto& [what, change] : steps) {
    change();
    eng::sdl::SceneDrawer pieces(renderer, *fonts);
    pieces.setDrawInPieces(true);
    pieces.draw(env.scene(), view, 0);
    const auto inPieces = pixels();
    eng::sdl::SceneDrawer whole(renderer, *fonts);
    whole.setDrawInPieces(false);
    whole.draw(env.scene(), view, 0);
    EXPECT_EQ(inPieces, pixels()) << what;
  }
}

TEST_F(Drawer, BarsBesideAViewThatAnOpaquePictureCoversAreCleared) {
  // Drawn first over the whole target, then in a view half as tall with bars above and below:
  // the picture still covers its view, the bars lose what the frame before left there.
  eng::sdl::SceneDrawer d(renderer, *fonts);
  drawWith(d, {1});
  shown[1]->setActive(true);
  d.draw(env.scene(), eng::sdl::View::fit(64, 64, 64.0f, 32.0f), 0);
  const auto* px = static_cast<const Uint32*>(target->pixels);
  const int row = target->pitch / 4;
  for (const int y : {0, 15, 48, 63})
    EXPECT_EQ(px[y * row + 5] & 0xffffff, 0x0c0e16u) << "bar row " << y;
  EXPECT_EQ(redAtCentre(), 20);
}

TEST_F(Drawer, TextIsLaidOutInRunsAndCutWhenHuge) {
  eng::GameObject& label = env.scene().create("label");
  label.setSize({64, 64, 0});
  auto& text = label.add<eng::Text>();
  text.fontSize = 12;
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  auto piecesFor = [&](const std::string& s) {
    eng::sdl::SceneDrawer fresh(renderer, *fonts);
    text.text = s;
    fresh.draw(env.scene(), view, 0);
    return fresh.textPieces();
  };
  // One piece a colour run on a line, not one a word.
  EXPECT_EQ(piecesFor("a b <color=yellow>c</color> d"), 3u);
  // A megabyte of description (once gigabytes and a long freeze: a texture a word, laid out up
  // to eight times) is laid out as its first few kilobytes, in a piece or so a line.
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Кошка cat ";
  const std::size_t cut = piecesFor(huge.substr(0, 4096));
  EXPECT_EQ(piecesFor(huge), cut);
  EXPECT_LT(cut, 1000u);
}

TEST_F(Drawer, PicturesAreSizedFromTheirHeaderBeforeDecoding) {
  // A 33-byte PNG start, and a JPEG's frame header after an APP0 segment, each claiming
  // 23000 x 23000 pixels (2 GB decoded), are refused undecoded; a file that is neither is
  // refused, and so is a JPEG cut off before its frame header; real pictures of both kinds
  // decode, the JPEG to opaque RGB of its colour.
  const auto dir = env.assets.path;
  const std::string huge("\x59\xd8", 2);  // 23000
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  png += std::string("\0\0", 2) + huge + std::string("\0\0", 2) + huge;
  png += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  const std::string app0("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
  const std::string jpeg = app0 + std::string("\xff\xc0\0\x11\x08", 5) + huge + huge +
                           std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
  const std::pair<const char*, std::string> refused[] = {
      {"big.png", png},
      {"big.jpg", jpeg},
      {"text.png", "not a picture at all"},
      {"cut.jpg", app0 + std::string("\xff\xe1\x10\0\0\0\0\0", 8)},
  };
  for (const auto& [name, bytes] : refused) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    EXPECT_EQ(eng::sdl::loadPicture((dir / name).string()), nullptr) << name;
  }
  SDL_Surface* p0 = eng::sdl::loadPicture((dir / "p0.png").string());
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(p0->w, kSide);
  SDL_FreeSurface(p0);
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 8, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 60, 30));
    ASSERT_EQ(IMG_SaveJPG(s, (dir / "photo.jpg").c_str(), 90), 0) << SDL_GetError();
    SDL_FreeSurface(s);
  }
  SDL_Surface* photo = eng::sdl::loadPicture((dir / "photo.jpg").string());
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->w, 24);
  EXPECT_EQ(photo->h, 8);
  EXPECT_EQ(photo->format->Amask, 0u);
  const auto* px = static_cast<const Uint8*>(photo->pixels) + photo->pitch * 4 + 3 * 12;
  EXPECT_NEAR(px[0], 200, 6);
  EXPECT_NEAR(px[1], 60, 6);
  EXPECT_NEAR(px[2], 30, 6);
  SDL_FreeSurface(photo);
  // Drawn, the refused picture is simply not there.
  eng::sdl::SceneDrawer d(renderer, *fonts);
  eng::GameObject& o = env.scene().create("big");
  o.setSize({64, 64, 0});
  o.add<eng::Image>().picture = env.resources.picture("big");
  d.draw(env.scene(), eng::sdl::View::fit(64, 64, 64, 64), 0);
  EXPECT_EQ(d.textureBytes(), 0u);
}

TEST_F(Drawer, SteadyFramesAllocateNothing) {
  eng::sdl::SceneDrawer d(renderer, *fonts);
  d.setBackgroundDecoding(true);  // as the window draws: pictures decoded beside the game
  eng::GameObject& label = env.scene().create("label");
  label.setSize({64, 20, 0});
  auto& text = label.add<eng::Text>();
  text.text = "A <color=yellow>long</color> name that wraps over lines";
  text.fontSize = 12;
  auto& pulse = label.add<eng::Animation>();
  pulse.style = "pulse";
  for (int i : {0, 1, 2}) {
    auto& a = shown[static_cast<std::size_t>(i)]->add<eng::Animation>();
    a.style = i == 0 ? "bounce" : "spin";
    a.an = true;
  }
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  for (auto* o : shown) o->setActive(true);
  for (int i = 0; i < 2000 && (i < 2 || d.picturesPending()); ++i) {
    d.draw(env.scene(), view, 0);
    if (d.picturesPending()) SDL_Delay(1);
  }
  ASSERT_FALSE(d.picturesPending());
  const long before = gAllocations.load();
  for (int f = 1; f <= 600; ++f) d.draw(env.scene(), view, f / 60.0);
  EXPECT_EQ(gAllocations.load() - before, 0);
}

TEST_F(Drawer, FramesDrawnWhereAnimationsMovedMatchFramesDrawnWhole) {
  // A backdrop, a hopping picture, a spinning one and a pulsing text, apart from each other.
  eng::GameObject& hop = *shown[1];
  hop.setSize({12, 12, 0});
  hop.setPosition({-20, -20, 0});
  auto& bounce = hop.add<eng::Animation>();
  bounce.style = "bounce";
  bounce.an = true;
  eng::GameObject& dial = *shown[2];
  dial.setSize({8, 12, 0});
  dial.setPosition({22, -22, 0});
  dial.add<eng::Animation>().style = "spin";
  eng::GameObject& label = env.scene().create("label");
  label.setSize({30, 10, 0});
  label.setPosition({14, 24, 0});
  auto& text = label.add<eng::Text>();
  text.text = "Hop <color=yellow>hop</color>";
  text.fontSize = 8;
  label.add<eng::Animation>().style = "pulse";
  for (int i : {0, 1, 2}) shown[static_cast<std::size_t>(i)]->setActive(true);
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  eng::sdl::SceneDrawer kept(renderer, *fonts);
  for (const double t : {0.0, 0.1, 0.35, 0.5, 0.8, 1.3, 1.55, 2.05}) {
    kept.draw(env.scene(), view, t);
    const auto partly = pixels();
    eng::sdl::SceneDrawer fresh(renderer, *fonts);
    fresh.draw(env.scene(), view, t);
    EXPECT_EQ(partly, pixels()) << "at " << t << " s";
  }
  // The first frame only.
  EXPECT_EQ(kept.wholeFrames(), 1u);
  EXPECT_EQ(kept.partialFrames(), 7u);
  // The hop stops: its resting place is drawn too.
  bounce.an = false;
  kept.draw(env.scene(), view, 2.3);
  const auto partly = pixels();
  eng::sdl::SceneDrawer fresh(renderer, *fonts);
  fresh.draw(env.scene(), view, 2.3);
  EXPECT_EQ(partly, pixels()) << "after the hop";
}

TEST_F(Drawer, FramesDrawnWhereTheSceneChangedMatchFramesDrawnWhole) {
  // A page builds as the catalogue's does, over a backdrop that covers the view: buttons come
  // one by one, overlapping; one moves, one shows another picture, one fades, one goes, a text
  // is written and written again, the backdrop changes. Each frame, drawn only where something
  // changed, is set beside the same scene drawn whole, with the picture kept in a target of its
  // own and on the output itself.
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  eng::GameObject& label = env.scene().create("label");
  label.setSize({40, 10, 0});
  label.setPosition({6, -24, 0});
  auto& text = label.add<eng::Text>();
  text.fontSize = 8;
  auto img = [&](int i) -> eng::Image& {
    return *shown[static_cast<std::size_t>(i)]->get<eng::Image>();
  };
  auto button = [&](int i, float x, float y) {
    eng::GameObject& o = *shown[static_cast<std::size_t>(i)];
    o.setSize({14, 14, 0});
    o.setPosition({x, y, 0});
    o.setActive(true);
  };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"the backdrop", [&] { shown[0]->setActive(true); }},
      {"a button", [&] { button(1, -20, -20); }},
      {"a second", [&] { button(2, 20, 20); }},
      {"a third, over the first", [&] { button(3, -14, -14); }},
      {"a text", [&] { text.text = "Hop"; }},
      {"the first moves",
       [&] {
         shown[1]->setPosition({0, 12, 0});
       }},
      {"the second shows another picture", [&] { img(2).picture = img(5).picture; }},
      {"the third goes", [&] { shown[3]->setActive(false); }},
      {"the text changes", [&] { text.text = "Hop <color=yellow>hop</color> hop"; }},
      {"the second fades", [&] { img(2).color.a = 0.5f; }},
      {"nothing changes", [] {}},
      {"the backdrop changes", [&] { img(0).picture = img(6).picture; }},
      {"a button comes back", [&] { shown[3]->setActive(true); }},
  };
  using Keeping = eng::sdl::SceneDrawer::Keeping;
  for (const Keeping keeping : {Keeping::Target, Keeping::Screen}) {
    for (auto* o : shown) o->setActive(false);
    for (int i : {0, 2}) img(i).picture = env.resources.picture(pictureName(i));
    img(2).color.a = 1;
    text.text.clear();
    eng::sdl::SceneDrawer kept(renderer, *fonts);
    kept.setKeeping(keeping);
    double t = 0;
    for (const auto& [what, change] : steps) {
      change();
      t += 1 / 60.0;
      kept.draw(env.scene(), view, t);
      const auto partly = pixels();
      eng::sdl::SceneDrawer fresh(renderer, *fonts);
      fresh.draw(env.scene(), view, t);
      EXPECT_EQ(partly, pixels()) << what
                                  << (keeping == Keeping::Target ? " (target)" : " (output)");
    }
    // The first frame and the new backdrop are drawn whole, every other change in part.
    EXPECT_EQ(kept.wholeFrames(), 2u);
    EXPECT_EQ(kept.partialFrames(), std::size(steps) - 2);
  }
}

TEST_F(Drawer, APressedControlIsDrawnSmallerAndDarkerUntilReleased) {
  eng::sdl::SceneDrawer d(renderer, *fonts);
  eng::sdl::Pointers pointers;
  d.showPresses(&pointers);
  eng::GameObject& button = *shown[9];
  int clicks = 0;
  button.add<eng::Button>().addHandler([&] { ++clicks; });
  const auto view = eng::sdl::View::fit(64, 64, 64, 64);
  auto greenAt = [&](int x, int y) {
    const auto* px = static_cast<const Uint32*>(target->pixels);
    return static_cast<int>((px[y * (target->pitch / 4) + x] >> 8) & 0xff);
  };
  drawWith(d, {9});
  EXPECT_EQ(greenAt(32, 32), 200);
  EXPECT_EQ(greenAt(1, 32), 200) << "the picture fills its box";
  // Held down: the very next frame shows it pressed.
  EXPECT_EQ(pointers.down(env.scene(), view, 1, 32, 32), eng::sdl::Pointers::Outcome::Pressed);
  drawWith(d, {9});
  EXPECT_LT(greenAt(32, 32), 170) << "darker";
  EXPECT_LT(greenAt(1, 32), 60) << "smaller: the edge shows what is behind";
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(pointers.up(env.scene(), view, 1, 32, 32), eng::sdl::Pointers::Outcome::Click);
  drawWith(d, {9});
  EXPECT_EQ(greenAt(32, 32), 200);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
#endif
