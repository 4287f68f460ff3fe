// Layouts: the variant and the world chosen for a screen's shape, and objects placed by their
// anchors, fills, covers and per-variant overrides, given back their own settings when the
// screen returns to a shape without overrides.
#include "platform/scene/layout.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene/elements.h"
#include "platform/scene/scene_loader.h"
#include "support/fixture.h"

namespace {

const std::vector<eng::LayoutVariant> kVariants = {{"wide", 1.5f, {1920, 1080, 0}},
                                                   {"square", 1.0f, {1440, 1080, 0}},
                                                   {"tall", 0, {1080, 1920, 0}}};

TEST(ChooseLayout, TheScreensShapePicksTheVariantAndTheWorldFillsTheScreen) {
  const struct {
    int w, h;
    const char* variant;
    float worldW, worldH;
  } cases[] = {
      {1920, 1080, "wide", 1920, 1080},  {1280, 720, "wide", 1920, 1080},
      {2560, 1080, "wide", 2560, 1080},  // wider than the frame: the world widens
      {1920, 1200, "wide", 1920, 1200},  // 16:10: the frame's width kept, taller world
      {1024, 768, "square", 1440, 1080}, {1000, 1000, "square", 1440, 1440},
      {720, 1280, "tall", 1080, 1920},   {600, 1300, "tall", 1080, 2340},
      {1, 1, "square", 1440, 1440},      {0, 0, "square", 1440, 1440},  // no size yet
  };
  for (const auto& c : cases) {
    const auto s = eng::chooseLayout(kVariants, c.w, c.h, {});
    EXPECT_EQ(s.variant, c.variant) << c.w << "x" << c.h;
    EXPECT_NEAR(s.worldW, c.worldW, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(s.worldH, c.worldH, 0.5f) << c.w << "x" << c.h;
  }
  // Without variants the world is the scene's reference, whatever the screen.
  const auto fixed = eng::chooseLayout({}, 720, 1280, {1920, 1080, 0});
  EXPECT_EQ(fixed.variant, "");
  EXPECT_EQ(fixed.worldW, 1920);
  EXPECT_EQ(fixed.worldH, 1080);
}

struct Placing : ::testing::Test {
  support::SimEnv env;
  support::TempDir dir;

  void SetUp() override {
    std::ofstream(dir.path / "scene.json") << R"({
      "layouts": [{"name": "wide", "from": 1.5, "frame": [1920, 1080]},
                  {"name": "tall", "frame": [1080, 1920]}],
      "objects": [
        {"name": "Panel", "fill": true, "children": [
          {"name": "Corner", "anchor": "top-right", "pos": [-50, -40], "size": [100, 80],
           "layout": {"tall": {"anchor": "bottom", "pos": [0, 60], "size": [200, 120]}}},
          {"name": "Back", "cover": true, "size": [1920, 1080]},
          {"name": "Grid", "scale": [0.5, 0.5, 1], "grid": {"columns": 4, "cell": [100, 100]},
           "layout": {"tall": {"scale": [1, 1, 1], "grid": {"columns": 2}}},
           "children": [{"name": "G0"}, {"name": "G1"}, {"name": "G2"}, {"name": "G3"}]}]},
        {"name": "Free", "pos": [5, 6]}
      ]})";
    eng::ComponentTypes types;
    eng::SceneInfo info;
    std::string error;
    ASSERT_TRUE(eng::loadScene(env.engine, dir.path / "scene.json", types, info, error)) << error;
  }
  eng::GameObject& obj(const char* name) { return *env.scene().findAny(name); }
};

TEST_F(Placing, AnchorsFillsCoversAndGridsFollowTheVariant) {
  struct Expect {
    const char* name;
    eng::Vec3 pos, size;
  };
  const struct {
    eng::Screen screen;
    std::vector<Expect> expect;
  } shapes[] = {
      {{1280, 720},
       {{"Panel", {0, 0, 0}, {1920, 1080, 0}},
        {"Corner", {910, 500, 0}, {100, 80, 0}},
        {"Back", {0, 0, 0}, {1920, 1080, 0}},
        {"G1", {-25, 0, 0}, {}}}},  // four columns of 100 at half scale
      {{720, 1280},
       {{"Panel", {0, 0, 0}, {1080, 1920, 0}},
        {"Corner", {0, -900, 0}, {200, 120, 0}},
        {"Back", {0, 0, 0}, {1920 * 1920 / 1080.0f, 1920, 0}},  // covers, keeping its shape
        {"G1", {50, 50, 0}, {}}}},                              // two columns at full scale
      {{1920, 1080},  // back to wide: the object's own settings return
       {{"Corner", {910, 500, 0}, {100, 80, 0}}, {"G1", {-25, 0, 0}, {}}}},
  };
  for (const auto& sh : shapes) {
    env.engine.setScreen(sh.screen);
    for (const Expect& e : sh.expect) {
      const eng::GameObject& o = obj(e.name);
      const std::string where =
          std::to_string(sh.screen.width) + "x" + std::to_string(sh.screen.height) + " " + e.name;
      EXPECT_NEAR(o.position().x, e.pos.x, 0.5f) << where;
      EXPECT_NEAR(o.position().y, e.pos.y, 0.5f) << where;
      if (e.size.x > 0) {
        EXPECT_NEAR(o.size().x, e.size.x, 0.5f) << where;
        EXPECT_NEAR(o.size().y, e.size.y, 0.5f) << where;
      }
    }
  }
  // What has no placement is never moved.
  EXPECT_EQ(obj("Free").position(), (eng::Vec3{5, 6, 0}));
}

}  // namespace
