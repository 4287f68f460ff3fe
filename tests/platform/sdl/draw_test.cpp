// What the drawer shows: once what is shown has been drawn, drawing it again allocates nothing,
// however it moves. A control held down is drawn pressed. Frames drawn just where animations
// moved, or where the scene changed, show the same picture as frames drawn whole. What an opaque
// picture over the whole view hides is neither drawn nor kept, and the bars beside such a view
// are still cleared. A picture drawn in pieces looks as drawn in one. (The pictures' budget and
// shapes: texture_cache_test.cpp.)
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
#include "platform/sdl/pointers.h"
#include "support/drawer_rig.h"

namespace {

using support::Drawer;
using support::kPicture;
using support::kSide;
using support::middle;
using support::pictureName;
using support::ring;
using support::shapedPicture;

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
