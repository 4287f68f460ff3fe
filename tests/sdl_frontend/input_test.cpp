// The window's input reaches the game: a click fires on release over the control it went down
// on, touches work like the mouse, the lock's pointer bindings see down and up, the back key
// and typed digits arrive. Runs on SDL's dummy video and audio drivers: no display needed.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/inspect.h"
#include "sdl_frontend/app.h"
#include "support/fixture.h"

// SDL keeps a few small tables from its video start-up until the process ends; under the leak
// checker (sanitizer builds) they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\n";
}

namespace {

namespace fs = std::filesystem;

class Input : public ::testing::Test {
 protected:
  support::Pack pack;
  std::unique_ptr<sdl_frontend::App> app;

  // The sound driver SDL is told to use.
  virtual const char* audioDriver() const { return "dummy"; }

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audioDriver(), 1);
    sdl_frontend::Options o;
    o.assets = pack.root();
    o.data = fs::path(ANIMALS_SOURCE_DIR) / "data";
    o.prefDir = pack.root() / "prefs";
    o.systemLanguage = "en";
    o.windowW = 960;
    o.windowH = 540;
    app = std::make_unique<sdl_frontend::App>(o);
    std::string error;
    ASSERT_TRUE(app->start(error)) << error;
  }

  eng::GameObject* object(const std::string& name) { return app->engine().scene().findAny(name); }
  // Window coordinates of the centre of `name`, moved by (dx, dy) reference pixels.
  SDL_Point at(const std::string& name, float dx = 0, float dy = 0) {
    eng::GameObject* o = object(name);
    EXPECT_NE(o, nullptr) << name;
    const eng::Vec3 p = o ? o->position() : eng::Vec3{};
    const auto v = app->view();
    return {static_cast<int>(v.toPixelX(p.x + dx)), static_cast<int>(v.toPixelY(p.y + dy))};
  }
  void mouse(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
    app->step();
  }
  void finger(Uint32 type, SDL_Point p, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = static_cast<float>(p.x) / 960.0f;
    e.tfinger.y = static_cast<float>(p.y) / 540.0f;
    SDL_PushEvent(&e);
    app->step();
  }
  void key(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
    app->step();
  }
  void typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
    app->step();
  }
  bool shown(const std::string& name) { return object(name) && object(name)->activeInHierarchy(); }
  void drag(SDL_Point p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = p.x;
    e.motion.y = p.y;
    SDL_PushEvent(&e);
    app->step();
  }
  nlohmann::json state() {
    for (auto& c : object("GameManager")->components())
      if (auto* r = dynamic_cast<const eng::StateReporter*>(c.get()))
        return nlohmann::json::parse(r->stateJson());
    return {};
  }
  // The page builds on the real clock, one button every 0.07 s; paging waits for it.
  void waitForThePage() {
    for (int i = 0; i < 600 && state()["buildcat"].get<bool>(); ++i) app->step();
    ASSERT_FALSE(state()["buildcat"].get<bool>());
  }
  // A touch right after a panel closed is let go of: the game's clock moves past that moment.
  void letTheClosedPanelGo() {
    const double until = app->engine().clock().time() + eng::ModalWatch::kGuardSeconds;
    for (int i = 0; i < 600 && app->engine().clock().time() <= until; ++i) app->step();
  }
  void chooseEnglishAndWaitForThePage() {
    mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en"));
    mouse(SDL_MOUSEBUTTONUP, at("Lng_en"));
    waitForThePage();
  }
};

TEST_F(Input, AClickFiresOnReleaseOverTheSameControl) {
  ASSERT_TRUE(shown("PnLng"));
  // Down on one flag, released over another: no click at all.
  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en"));
  mouse(SDL_MOUSEBUTTONUP, at("Lng_de"));
  EXPECT_TRUE(shown("PnLng"));
  // Down and up on the same flag, a little off its centre: the language is chosen.
  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en", 30, -30));
  EXPECT_TRUE(shown("PnLng")) << "a click waits for the release";
  mouse(SDL_MOUSEBUTTONUP, at("Lng_en", -30, 30));
  EXPECT_FALSE(shown("PnLng"));
  EXPECT_TRUE(shown("Pn_Start"));
}

TEST_F(Input, TouchesWorkLikeTheMouseEachFingerOnItsOwn) {
  finger(SDL_FINGERDOWN, at("Lng_de"), 7);
  finger(SDL_FINGERDOWN, at("Lng_en"), 8);
  finger(SDL_FINGERUP, at("Lng_de"), 8);  // finger 8 went down on another flag
  EXPECT_TRUE(shown("PnLng"));
  finger(SDL_FINGERUP, at("Lng_de"), 7);
  EXPECT_FALSE(shown("PnLng"));
}

TEST_F(Input, TheLockSeesPointerDownAndUpWhereverTheReleaseIs) {
  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en"));
  mouse(SDL_MOUSEBUTTONUP, at("Lng_en"));
  letTheClosedPanelGo();
  ASSERT_TRUE(shown("LockButton"));
  mouse(SDL_MOUSEBUTTONDOWN, at("LockButton"));
  EXPECT_TRUE(shown("BlockText")) << "holding the lock shows its hint";
  mouse(SDL_MOUSEBUTTONUP, at("LockButton", -400, 300));
  EXPECT_FALSE(shown("BlockText")) << "letting go anywhere ends the hold";
}

TEST_F(Input, ASwipeAcrossTheCataloguePagesItAndTapsNothing) {
  chooseEnglishAndWaitForThePage();
  ASSERT_EQ(state()["page"], 1);
  const int id = state()["ID2"];
  // Towards the left, starting on an animal: the next page, as the right arrow gives.
  mouse(SDL_MOUSEBUTTONDOWN, at("Level5"));
  for (float dx : {-20.0f, -80.0f, -200.0f}) drag(at("Level5", dx, 5));
  mouse(SDL_MOUSEBUTTONUP, at("Level5", -260, 5));
  EXPECT_EQ(state()["page"], 2);
  EXPECT_EQ(state()["ID2"], id) << "the animal the swipe began on was not touched";
  // Towards the right: back to the first page. The swipe may end on another animal.
  waitForThePage();
  mouse(SDL_MOUSEBUTTONDOWN, at("Level17"));
  drag(at("Level17", 150, 0));
  mouse(SDL_MOUSEBUTTONUP, at("Level18"));
  EXPECT_EQ(state()["page"], 1);
  EXPECT_EQ(state()["ID2"], id);
  // A short wobble is still a tap.
  waitForThePage();
  mouse(SDL_MOUSEBUTTONDOWN, at("Level5"));
  drag(at("Level5", -12, 4));
  mouse(SDL_MOUSEBUTTONUP, at("Level5", -12, 4));
  EXPECT_EQ(state()["page"], 1);
  EXPECT_EQ(state()["ID2"], 5);
}

TEST_F(Input, TurningTheWindowUprightLaysTheSceneOutAgain) {
  ASSERT_EQ(app->engine().layout().variant, "wide");
  SDL_SetWindowSize(app->window(), 540, 960);
  for (int i = 0; i < 20 && app->engine().layout().variant != "portrait"; ++i) app->step();
  EXPECT_EQ(app->engine().layout().variant, "portrait");
  EXPECT_EQ(app->view().pixelsW, 540);
  EXPECT_EQ(app->view().pixelsH, 960);
  EXPECT_NEAR(app->view().width, 540, 1) << "no bars";
  // A touch lands where the new layout put the control.
  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_fr"));
  mouse(SDL_MOUSEBUTTONUP, at("Lng_fr"));
  EXPECT_EQ(state()["lng"], "fr");
}

TEST_F(Input, BackKeyAndTypedDigitsReachTheGame) {
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(shown("Pn_Exit"));
  key(SDL_SCANCODE_AC_BACK);
  EXPECT_FALSE(shown("Pn_Exit"));
  letTheClosedPanelGo();

  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en"));
  mouse(SDL_MOUSEBUTTONUP, at("Lng_en"));
  object("Pn_Timer")->setActive(true);
  letTheClosedPanelGo();
  auto* field = object("InputText")->get<eng::InputField>();
  ASSERT_NE(field, nullptr);
  field->text.clear();
  typed("1a2");
  EXPECT_EQ(field->text, "12") << "only digits are typed into the field";
  key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(field->text, "1");
  // The on-screen pad types into the same field.
  mouse(SDL_MOUSEBUTTONDOWN, at("Key5"));
  mouse(SDL_MOUSEBUTTONUP, at("Key5"));
  EXPECT_EQ(field->text, "15");
}

TEST_F(Input, AnAnimalCardOpenedByTouchIsReportedInTheAnalyticsFile) {
  mouse(SDL_MOUSEBUTTONDOWN, at("Lng_en"));
  mouse(SDL_MOUSEBUTTONUP, at("Lng_en"));
  // The page builds on the real clock: one button every 0.07 s.
  for (int i = 0; i < 400 && !shown("Level11"); ++i) app->step();
  ASSERT_TRUE(shown("Level0"));
  for (int touch = 0; touch < 2; ++touch) {
    mouse(SDL_MOUSEBUTTONDOWN, at("Level0"));
    mouse(SDL_MOUSEBUTTONUP, at("Level0"));
  }
  EXPECT_TRUE(shown("PnAnimal"));
  std::ifstream in(app->prefDir() / "analytics.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\"name\""), std::string::npos) << "events file: " << all;
}

// A driver SDL does not have: no sound device opens.
class WithoutSound : public Input {
 protected:
  const char* audioDriver() const override { return "no-such-driver"; }
};

TEST_F(WithoutSound, TheGamePlaysOnAndDecodesNothing) {
  chooseEnglishAndWaitForThePage();
  // Sounds the game plays find no sink: none is decoded or held for a device that never takes it.
  mouse(SDL_MOUSEBUTTONDOWN, at("Level0"));
  mouse(SDL_MOUSEBUTTONUP, at("Level0"));
  for (int i = 0; i < 10; ++i) app->step();
  EXPECT_TRUE(app->engine().audioSource("audio_src")->isPlaying());
  EXPECT_EQ(app->mixer().cachedBytes(), 0u);
  mouse(SDL_MOUSEBUTTONDOWN, at("Level0"));
  mouse(SDL_MOUSEBUTTONUP, at("Level0"));
  EXPECT_TRUE(shown("PnAnimal"));
}

TEST(Window, BadGameDataStopsTheGameWithItsError) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  support::Pack pack;
  pack.writeRawCatalogue("[{\"music\": ");
  const auto r = support::runAnimals(
      {"--assets", pack.root().string(), "--data", (fs::path(ANIMALS_SOURCE_DIR) / "data").string(),
       "--prefs-dir", (pack.root() / "prefs").string(), "--quit-after", "5"},
      "");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
}

}  // namespace
#else
TEST(Input, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
