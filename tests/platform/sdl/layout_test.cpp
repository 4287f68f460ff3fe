// The scene's layouts on the screens the game is played on: an upright phone, a 4:3 tablet and
// wide screens. On each, in every screen state, every control that can be touched lies inside the
// screen, is large enough for who uses it, keeps clear of every other control and of the texts,
// and a touch at its centre reaches it; the layout follows the window when its shape changes.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <algorithm>
#include <array>

#include "platform/scene/elements.h"
#include "platform/scene/view.h"
#include "platform/sdl/hit.h"
#include "support/fixture.h"

namespace {

using eng::GameObject;
using Rect = std::array<float, 4>;  // left, top, width, height in pixels

enum class Kind { Animal, Child, GrownUp };

// The grown-up's controls: the plate of player and dialog controls, the lock and the dialogs
// that change settings or leave the game.
Kind kindOf(const GameObject& o) {
  if (o.tag() == "Player") return Kind::Animal;
  for (const GameObject* p = &o; p; p = p->parent())
    for (const char* grownUp :
         {"Pn_Block2", "LockButton", "Pn_Timer", "Pn_Rate", "Pn_Exit", "Pn_Gate"})
      if (p->name() == grownUp) return Kind::GrownUp;
  return Kind::Child;
}

// The least width and height for a kind of control on a screen whose shorter side is `s` pixels:
// an animal 160 px or 18 % of it, a child's control 96 px at 720 (the same share elsewhere), a
// grown-up's two thirds of that.
float least(Kind k, float s) {
  switch (k) {
    case Kind::Animal:
      return std::max(160.0f, 0.18f * s);
    case Kind::Child:
      return 96.0f / 720.0f * s;
    case Kind::GrownUp:
      return 64.0f / 720.0f * s;
  }
  return 0;
}

bool apart(const Rect& a, const Rect& b) {
  return a[0] + a[2] < b[0] || b[0] + b[2] < a[0] || a[1] + a[3] < b[1] || b[1] + b[3] < a[1];
}

std::string str(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.1f %.1f %.1f %.1f]", r[0], r[1], r[2], r[3]);
  return buf;
}

void collect(GameObject& root, std::vector<GameObject*>& controls,
             std::vector<GameObject*>& texts) {
  if (!root.activeSelf()) return;
  if (eng::isControl(root)) controls.push_back(&root);
  if (const auto* t = root.get<eng::Text>(); t && !t->text.empty()) texts.push_back(&root);
  for (GameObject* c : root.children()) collect(*c, controls, texts);
}

bool inside(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

struct Screen {
  int w, h;
  const char* variant;
};
constexpr Screen kScreens[] = {
    {720, 1280, "portrait"}, {1024, 768, "tablet"}, {1280, 720, "wide"}, {1920, 1080, "wide"}};

// A screen state: what is shown, and the objects whose controls and texts are then on top.
struct State {
  const char* name;
  std::vector<std::string> commands;
  std::vector<std::string> roots;
};
const State kStates[] = {
    {"greeting", {"hide Pn_Start"}, {"StartScreen", "PnLng"}},
    {"catalogue", {"click Lng_en", "wait 2"}, {"Pn_Start"}},
    {"locked catalogue",
     {"click Lng_en", "wait 2", "hide Pn_Block", "hide Pn_Block2"},
     {"Pn_Start"}},
    {"second start", {"click Lng_en", "wait 2", "show Pn_Start2"}, {"Pn_Start2"}},
    {"animal card", {"click Lng_en", "wait 2", "click Level0", "click Level0"}, {"PnAnimal"}},
    {"catalogue quiz", {"click Lng_en", "wait 2", "click ButQuizName", "wait 1"}, {"Pn_Start"}},
    {"animal text", {"click Lng_en", "wait 2", "show Pn_Pesni"}, {"Pn_Pesni"}},
    {"where quiz", {"click Lng_en", "wait 2", "show PnProverNew"}, {"PnProverNew"}},
    {"quiz mode", {"click Lng_en", "wait 2", "show PnProverNew", "show Pn_Vibor"}, {"Pn_Vibor"}},
    {"sleep timer", {"click Lng_en", "wait 2", "show Pn_Timer"}, {"Pn_Timer"}},
    {"rating", {"click Lng_en", "wait 2", "show Pn_Rate"}, {"Pn_Rate"}},
    {"exit", {"click Lng_en", "wait 2", "show Pn_Exit"}, {"Pn_Exit"}},
    {"full advert", {"click Lng_en", "wait 2", "show AdFull"}, {"AdFull"}},
    {"night", {"click Lng_en", "wait 2", "show Pn_Night"}, {"Pn_Night"}},
    {"grown-ups' gate",
     {"click Lng_en", "wait 2", "click buttonrate", "click ButtonRate"},
     {"Pn_Gate"}},
};

class Layout : public ::testing::Test {
 protected:
  support::Pack pack;
};

TEST_F(Layout, EveryControlFitsTheScreenAndTheHandThatUsesIt) {
  for (const Screen& sc : kScreens) {
    for (const State& st : kStates) {
      const std::string where =
          std::to_string(sc.w) + "x" + std::to_string(sc.h) + ", " + st.name + ": ";
      support::Game game(pack, {"--system-language", "en", "--screen",
                                std::to_string(sc.w) + "x" + std::to_string(sc.h)});
      ASSERT_TRUE(game.started()) << game.startError();
      ASSERT_EQ(game.engine().layout().variant, sc.variant) << where;
      for (const std::string& c : st.commands) game.run(c);
      const auto view = eng::View::fit(sc.w, sc.h, game.engine().layout());
      // The world fills the screen: no bars.
      EXPECT_NEAR(view.width, static_cast<float>(sc.w), 1.0f) << where;
      EXPECT_NEAR(view.height, static_cast<float>(sc.h), 1.0f) << where;

      std::vector<GameObject*> controls, texts;
      for (const std::string& r : st.roots) {
        GameObject* root = game.session().select(r);
        ASSERT_NE(root, nullptr) << where << r;
        ASSERT_TRUE(root->activeInHierarchy()) << where << r;
        collect(*root, controls, texts);
      }
      ASSERT_FALSE(controls.empty()) << where;
      const float shorter = static_cast<float>(std::min(sc.w, sc.h));
      std::vector<Rect> rects;
      for (GameObject* c : controls) {
        const auto r = view.rectOf(*c);
        ASSERT_TRUE(r) << where << c->name() << " has no size";
        rects.push_back(*r);
        const std::string what = where + c->name() + " " + str(*r);
        EXPECT_GE((*r)[0], -0.5f) << what;
        EXPECT_GE((*r)[1], -0.5f) << what;
        EXPECT_LE((*r)[0] + (*r)[2], static_cast<float>(sc.w) + 0.5f) << what;
        EXPECT_LE((*r)[1] + (*r)[3], static_cast<float>(sc.h) + 0.5f) << what;
        const float need = least(kindOf(*c), shorter);
        EXPECT_GE(std::min((*r)[2], (*r)[3]), need - 0.05f) << what << " needs " << need;
        GameObject* hit = eng::sdl::hitTest(game.engine().scene(), c->position());
        EXPECT_EQ(hit, c) << what << ": its centre reaches "
                          << (hit ? hit->name() : std::string("nothing"));
      }
      for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
          EXPECT_TRUE(apart(rects[i], rects[j]))
              << where << controls[i]->name() << " " << str(rects[i]) << " touches "
              << controls[j]->name() << " " << str(rects[j]);
      // A text keeps to its box, and its box keeps clear of the controls it is not part of.
      for (GameObject* t : texts) {
        const auto tr = view.rectOf(*t);
        ASSERT_TRUE(tr) << where << t->name() << " has no box";
        for (std::size_t i = 0; i < controls.size(); ++i) {
          if (inside(*t, *controls[i])) continue;
          EXPECT_TRUE(apart(*tr, rects[i]))
              << where << "the text " << t->name() << " " << str(*tr) << " covers "
              << controls[i]->name() << " " << str(rects[i]);
        }
      }
    }
  }
}

TEST_F(Layout, TheLayoutFollowsTheWindowsShape) {
  support::Game game(pack, {"--system-language", "en", "--screen", "1280x720"});
  ASSERT_TRUE(game.started()) << game.startError();
  game.run("click Lng_en");
  game.run("wait 2");
  auto rect = [&](const char* name, int w, int h) {
    const auto view = eng::View::fit(w, h, game.engine().layout());
    return *view.rectOf(*game.session().select(name));
  };
  const Rect wideArrow = rect("ArrowRight", 1280, 720), wideAnimal = rect("Level11", 1280, 720);
  struct Turn {
    int w, h;
    const char* variant;
  } turns[] = {{720, 1280, "portrait"}, {1024, 768, "tablet"}, {1280, 720, "wide"}};
  for (const Turn& t : turns) {
    game.engine().setScreen({t.w, t.h});
    EXPECT_EQ(game.engine().layout().variant, t.variant) << t.w << "x" << t.h;
    if (std::string(t.variant) == "wide") {
      // Back to the first shape: everything is where it was.
      EXPECT_EQ(rect("ArrowRight", t.w, t.h), wideArrow);
      EXPECT_EQ(rect("Level11", t.w, t.h), wideAnimal);
    } else {
      EXPECT_NE(rect("ArrowRight", t.w, t.h), wideArrow) << t.variant;
    }
  }
  // Upright, the page has three columns: the fourth animal starts the second row.
  game.engine().setScreen({720, 1280});
  const Rect first = rect("Level0", 720, 1280), fourth = rect("Level3", 720, 1280);
  EXPECT_NEAR(first[0], fourth[0], 0.5f);
  EXPECT_GT(fourth[1], first[1] + first[3]);
}

}  // namespace
#else
TEST(Layout, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
