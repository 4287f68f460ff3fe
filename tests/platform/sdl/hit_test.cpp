// Touches reach the control under the finger: with a panel shown, the centre of each of its
// controls hits that control (nothing in front covers it), and what lies behind a panel's
// background cannot be touched through it.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include "platform/scene/elements.h"
#include "platform/sdl/hit.h"
#include "platform/sdl/view.h"
#include "support/fixture.h"

namespace {

using eng::GameObject;

// Every control active in the hierarchy under `root`.
void controls(GameObject& root, std::vector<GameObject*>& out) {
  if (!root.activeSelf()) return;
  if (eng::isControl(root)) out.push_back(&root);
  for (GameObject* c : root.children()) controls(*c, out);
}

class Hit : public ::testing::Test {
 protected:
  support::Pack pack;
  support::Game game{pack, {"--system-language", "en"}};

  void SetUp() override {
    ASSERT_TRUE(game.started()) << game.startError();
    game.run("click Lng_en");
    game.run("wait 2");  // the first page is built
  }
  // Shows `panel` (with `parents`) over the catalogue and checks the centre of each control.
  void expectControlsHit(const std::string& panel, std::size_t atLeast) {
    game.run("show " + panel);
    GameObject* p = game.session().select(panel);
    ASSERT_NE(p, nullptr);
    std::vector<GameObject*> list;
    controls(*p, list);
    EXPECT_GE(list.size(), atLeast) << panel;
    for (GameObject* c : list) {
      GameObject* hit = eng::sdl::hitTest(game.engine().scene(), c->position());
      EXPECT_EQ(hit, c) << panel << ": the centre of " << c->name() << " hits "
                        << (hit ? hit->name() : std::string("nothing"));
    }
  }
};

TEST_F(Hit, TheCentreOfEveryCatalogueControlHitsIt) {
  // The page's twelve animal buttons (their picture and frame are theirs), the arrows, the side
  // bars, the bottom row and the lock.
  expectControlsHit("Pn_Start", 36);
  // With the banner up the bottom row is still reachable.
  game.run("show AdBanner");
  expectControlsHit("Pn_Start", 36);
}

TEST_F(Hit, TheCentreOfEveryPanelControlHitsIt) {
  const std::pair<const char*, std::size_t> panels[] = {
      {"PnLng", 8},   {"PnAnimal", 4}, {"Pn_Pesni", 1},  {"PnProverNew", 2}, {"Pn_Timer", 14},
      {"Pn_Rate", 3}, {"Pn_Exit", 3},  {"Pn_Start2", 1}, {"AdFull", 2},      {"Pn_Gate", 11},
  };
  for (const auto& [panel, n] : panels) {
    expectControlsHit(panel, n);
    game.run(std::string("hide ") + panel);
  }
  // The greeting screen lies behind the catalogue and is shown without it.
  game.run("hide Pn_Start");
  expectControlsHit("StartScreen", 1);
  game.run("show Pn_Start");
  game.run("show PnProverNew");
  expectControlsHit("Pn_Vibor", 2);
}

TEST_F(Hit, APanelBackgroundCoversWhatIsBehindIt) {
  GameObject* level0 = game.session().select("Level0");
  ASSERT_NE(level0, nullptr);
  EXPECT_EQ(eng::sdl::hitTest(game.engine().scene(), level0->position()), level0);
  game.run("show Pn_Exit");
  // Level0 lies under the exit dialog's background, away from its buttons.
  EXPECT_EQ(eng::sdl::hitTest(game.engine().scene(), level0->position()), nullptr);
  // Outside the dialog the catalogue is touchable again... unless the dialog's panel is
  // full-screen: then nothing behind it is.
  game.run("hide Pn_Exit");
  game.run("show PnAnimal");
  // (The card's own picture may lie there: the touch is the card's.)
  GameObject* hit = eng::sdl::hitTest(game.engine().scene(), level0->position());
  EXPECT_TRUE(hit == nullptr || hit->name() == "PnAnimal_Image") << hit->name();
}

TEST(HitGeometry, RectanglesFollowScaleAndTurn) {
  support::Pack pack(48);
  support::Game game(pack, {"--system-language", "en"});
  ASSERT_TRUE(game.started());
  GameObject* b = game.session().select("StartButton");
  ASSERT_NE(b, nullptr);
  b->setLocalPosition({100, 50, 0});
  b->setSize({200, 40, 0});
  struct Probe {
    float scale, turn, x, y;
    bool inside;
  } probes[] = {
      {1, 0, 100 + 99, 50, true},   {1, 0, 100 + 101, 50, false},   {1, 0, 100, 50 + 21, false},
      {2, 0, 100 + 199, 50, true},  {0.5f, 0, 100 + 51, 50, false}, {1, 90, 100, 50 + 99, true},
      {1, 90, 100 + 99, 50, false},  // turned upright
  };
  for (const Probe& p : probes) {
    b->setLocalScale({p.scale, p.scale, 1});
    b->setLocalRotation(p.turn);
    EXPECT_EQ(eng::sdl::contains(*b, {p.x, p.y, 0}), p.inside)
        << "scale " << p.scale << " turn " << p.turn << " at " << p.x << "," << p.y;
  }
}

TEST(HitGeometry, WindowPixelsMapToTheLetterboxedLayout) {
  struct Case {
    int w, h;
    float px, py;  // a pixel
    float x, y;    // the world point under it
  } cases[] = {
      {1920, 1080, 960, 540, 0, 0},
      {1920, 1080, 0, 0, -960, 540},
      {1280, 720, 1280, 720, 960, -540},
      {1000, 1000, 500, 219, 0, 540},  // bars above and below: 1000x562.5 in the middle
      {2000, 1080, 40, 540, -960, 0},  // bars left and right: 40 px each
  };
  for (const Case& c : cases) {
    const auto v = eng::sdl::View::fit(c.w, c.h, 1920, 1080);
    const eng::Vec3 p = v.toWorld(c.px, c.py);
    EXPECT_NEAR(p.x, c.x, 1.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(p.y, c.y, 1.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(v.toPixelX(c.x), c.px, 0.5f);
    EXPECT_NEAR(v.toPixelY(c.y), c.py, 0.5f);
  }
}

}  // namespace
#else
TEST(Hit, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
