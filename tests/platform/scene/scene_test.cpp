// The scene graph: lookup by name and tag, template copies, destruction at the end of the frame,
// the behaviour life cycle, transforms and the button's two kinds of click handler.
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace {

using eng::GameObject;
using eng::Vec3;

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

struct SceneTest : ::testing::Test {
  support::SimEnv env;
  eng::Scene& scene = env.scene();
};

TEST_F(SceneTest, FindSeesActiveObjectsAndFindAnyCountsInSceneOrder) {
  // panel(hidden) > x#0 ; x#1 (root) > x#2 (child)
  GameObject& panel = scene.create("panel");
  GameObject& hiddenX = scene.create("x", &panel);
  GameObject& shownX = scene.create("x");
  GameObject& childX = scene.create("x", &shownX);
  panel.setActive(false);
  EXPECT_EQ(scene.find("x"), &shownX);
  EXPECT_EQ(scene.find("panel"), nullptr);
  EXPECT_EQ(scene.findAny("x", 0), &hiddenX);
  EXPECT_EQ(scene.findAny("x", 1), &shownX);
  EXPECT_EQ(scene.findAny("x", 2), &childX);
  EXPECT_EQ(scene.findAny("x", 3), nullptr);
  shownX.setActive(false);
  EXPECT_EQ(scene.find("x"), nullptr)
      << "a child of a hidden object is not active in the hierarchy";
  EXPECT_FALSE(childX.activeInHierarchy());
  EXPECT_TRUE(childX.activeSelf());
}

TEST_F(SceneTest, FindByTagVisitsHiddenObjectsButNotTemplates) {
  GameObject& panel = scene.create("panel");
  scene.create("a", &panel).setTag("Player");
  GameObject& b = scene.create("b");
  b.setTag("Player");
  b.setActive(false);
  scene.create("c").setTag("Other");
  scene.createTemplate("prefab").setTag("Player");
  panel.setActive(false);
  std::vector<std::string> seen;
  scene.forEachWithTag("Player", [&](GameObject& o) { seen.push_back(o.name()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(scene.find("prefab"), nullptr);
  EXPECT_NE(scene.findTemplate("prefab"), nullptr);
}

// A behaviour that counts its life-cycle calls and keeps one setting.
struct Counter final : eng::Cloneable<Counter, eng::Behaviour> {
  int setting = 0;
  int awake = 0, start = 0, update = 0;
  void Awake() override { ++awake; }
  void Start() override { ++start; }
  void Update() override { ++update; }
};

TEST_F(SceneTest, CopiesCarryTheirComponentsWithTheirSettings) {
  GameObject& tmpl = scene.createTemplate("prefab_cat");
  tmpl.setTag("Player");
  tmpl.setLocalScale({2, 2, 1});
  auto& text = tmpl.add<eng::Text>();
  text.text = "<color=yellow>cat</color>";
  text.color = {1, 0, 0, 1};
  tmpl.add<eng::Animation>().speed = 0.5f;
  tmpl.add<Counter>().setting = 7;
  GameObject& label = scene.createTemplate("label", &tmpl);
  // The template's button hides its own child; the copy's button must hide the copy's child.
  tmpl.add<eng::Button>().bindings.push_back({eng::Action::Kind::Hide, label.ref(), "", ""});
  tmpl.get<eng::Button>()->addHandler([] {});

  GameObject& parent = scene.create("Level");
  parent.setLocalPosition({100, 0, 0});
  parent.setLocalRotation(90);
  GameObject& copy = scene.instantiate(tmpl, &parent, {100, 50, 0}, 90);

  EXPECT_FALSE(copy.isTemplate());
  EXPECT_EQ(copy.tag(), "Player");
  EXPECT_EQ(copy.parent(), &parent);
  EXPECT_EQ(copy.get<eng::Text>()->text, "<color=yellow>cat</color>");
  EXPECT_EQ(copy.get<eng::Text>()->color, (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(copy.get<eng::Animation>()->speed, 0.5f);
  EXPECT_EQ(copy.get<Counter>()->setting, 7);
  EXPECT_EQ(copy.get<Counter>()->awake, 1) << "Awake runs inside instantiate";
  EXPECT_EQ(copy.localScale(), (Vec3{2, 2, 1}));
  expectNear(copy.position(), {100, 50, 0});
  EXPECT_FLOAT_EQ(copy.rotation(), 90);
  EXPECT_FLOAT_EQ(copy.localRotation(), 0);
  ASSERT_EQ(copy.childCount(), 1u);

  auto* button = copy.get<eng::Button>();
  EXPECT_EQ(button->handlerCount(), 0u)
      << "run-time handlers stay with the object they were added to";
  button->click();
  EXPECT_FALSE(copy.child(0)->activeSelf());
  EXPECT_TRUE(label.activeSelf());
  // Editing the copy leaves the template as it was.
  copy.get<eng::Text>()->text = "dog";
  EXPECT_EQ(text.text, "<color=yellow>cat</color>");
}

TEST_F(SceneTest, DestructionTakesEffectAtTheEndOfTheFrame) {
  GameObject& parent = scene.create("parent");
  GameObject& child = scene.create("child", &parent);
  const eng::ObjectRef p = parent.ref(), c = child.ref();
  auto& service = child.add<Counter>();
  scene.setInstance(service);  // a single instance, as the advert service is
  // Requested between frames: still there now, gone after the next frame.
  scene.destroy(parent);
  EXPECT_TRUE(p.exists());
  EXPECT_EQ(scene.instance<Counter>(), &service);
  EXPECT_EQ(scene.find("child"), &child);
  env.frames(1);
  EXPECT_FALSE(p.exists());
  EXPECT_FALSE(c.exists()) << "the subtree goes with its root";
  EXPECT_EQ(scene.instance<Counter>(), nullptr);
  EXPECT_EQ(scene.findAny("child"), nullptr);
  // A new object reusing the storage is not mistaken for the old one.
  scene.create("again");
  EXPECT_FALSE(p.exists());
  EXPECT_EQ(p.get(), nullptr);
}

TEST_F(SceneTest, DelayedDestructionLandsOnTheFrameThatReachesIt) {
  GameObject& a = scene.create("a");
  GameObject& b = scene.create("b");
  const eng::ObjectRef ra = a.ref(), rb = b.ref();
  scene.destroy(a, 0.05);
  scene.destroy(b, 0.055);
  env.frames(4);
  EXPECT_TRUE(ra.exists());
  env.frames(1);  // the clock reaches 0.05
  EXPECT_FALSE(ra.exists());
  EXPECT_TRUE(rb.exists());
  env.frames(1);
  EXPECT_FALSE(rb.exists());
}

TEST_F(SceneTest, ManyDestructionsDueAtOnceGoTogetherAndTheRestWait) {
  // Thousands at once (a long session's worth): those due go in one frame, the later ones stay
  // for their own, and an object asked twice goes at the earlier time, its later entry then
  // finding nothing.
  constexpr int kCount = 20000;
  std::vector<eng::ObjectRef> refs;
  for (int i = 0; i < kCount; ++i) {
    GameObject& o = scene.create("o");
    refs.push_back(o.ref());
    scene.destroy(o, i % 2 ? 0.05 : 0.0);
    if (i % 3 == 0) scene.destroy(o);
  }
  env.frames(1);
  int wrong = 0, left = 0;
  for (int i = 0; i < kCount; ++i) {
    const bool waits = i % 2 && i % 3;
    wrong += refs[static_cast<std::size_t>(i)].exists() != waits;
    left += waits;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(left, 0);
  env.frames(5);  // the clock passes 0.05
  wrong = 0;
  for (const auto& r : refs) wrong += r.exists();
  EXPECT_EQ(wrong, 0);
}

// Destroys another object from its Update and notes whether it still existed right after.
struct Destroyer final : eng::Cloneable<Destroyer, eng::Behaviour> {
  GameObject* victim = nullptr;
  bool victimExistedAfter = false;
  void Update() override {
    if (!victim) return;
    const auto r = victim->ref();
    victim->scene().destroy(*victim);
    victimExistedAfter = r.exists();
    victim = nullptr;
  }
};

TEST_F(SceneTest, ObjectDestroyedDuringUpdateLivesToTheEndOfThatFrame) {
  auto& d = scene.create("d").add<Destroyer>();
  GameObject& victim = scene.create("v");
  d.victim = &victim;
  const auto r = victim.ref();
  env.frames(1);
  EXPECT_TRUE(d.victimExistedAfter);
  EXPECT_FALSE(r.exists());
}

TEST_F(SceneTest, BehavioursStartOnceBeforeTheirFirstUpdateAndOnlyUpdateWhenActive) {
  GameObject& o = scene.create("o");
  auto& c = o.add<Counter>();
  scene.awakeAll();
  EXPECT_EQ(c.awake, 1);
  EXPECT_EQ(c.start, 0);
  env.frames(2);
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.update, 2);
  o.setActive(false);
  env.frames(2);
  EXPECT_EQ(c.update, 2);
  // A behaviour on a hidden object wakes and starts when the object is first shown.
  GameObject& later = scene.create("later");
  later.setActive(false);
  auto& l = later.add<Counter>();
  scene.awakeAll();
  env.frames(1);
  EXPECT_EQ(l.awake + l.start + l.update, 0);
  later.setActive(true);
  env.frames(1);
  EXPECT_EQ(l.awake, 1);
  EXPECT_EQ(l.start, 1);
  EXPECT_EQ(l.update, 1);
}

TEST_F(SceneTest, TheBehavioursRunEachFrameAreThoseOfTheTreeAsItIsThen) {
  // The list of behaviours is kept from frame to frame: every change to the tree between frames
  // must show in the next one.
  GameObject& parent = scene.create("parent");
  auto& p = parent.add<Counter>();
  scene.awakeAll();
  env.frames(2);
  ASSERT_EQ(p.update, 2);
  auto& second = parent.add<Counter>();  // a component added to a running object
  GameObject& child = scene.create("child", &parent);
  auto& c = child.add<Counter>();  // an object added under it
  env.frames(1);
  EXPECT_EQ(second.update, 1);
  EXPECT_EQ(c.update, 1);
  parent.setActive(false);  // hides the child too
  env.frames(1);
  EXPECT_EQ(p.update + second.update + c.update, 3 + 1 + 1);
  parent.setActive(true);
  env.frames(1);
  EXPECT_EQ(c.update, 2);
  scene.destroy(child);  // gone at the end of this frame, not run after it
  env.frames(2);
  EXPECT_EQ(p.update, 6);
  EXPECT_EQ(scene.find("child"), nullptr);
  GameObject& again = scene.create("again", &parent);
  auto& a = again.add<Counter>();
  env.frames(1);
  EXPECT_EQ(a.update, 1);
  EXPECT_EQ(p.update, 7);
}

TEST_F(SceneTest, PositionsFollowParentScaleAndRotation) {
  GameObject& root = scene.create("root");
  root.setLocalPosition({10, 20, 0});
  root.setLocalScale({2, 2, 1});
  root.setLocalRotation(90);
  GameObject& kid = scene.create("kid", &root);
  kid.setLocalPosition({5, 0, 0});
  expectNear(kid.position(), {10, 30, 0});  // scaled to 10, turned a quarter to +y
  kid.setPosition({0, 0, 0});
  expectNear(kid.position(), {0, 0, 0});
  expectNear(kid.localPosition(), {-10, 5, 0});
  EXPECT_EQ(kid.lossyScale(), (Vec3{2, 2, 1}));
}

TEST_F(SceneTest, ButtonRunsSceneBindingsThenRunTimeHandlers) {
  GameObject& target = scene.create("target");
  GameObject& o = scene.create("button");
  auto& b = o.add<eng::Button>();
  std::vector<std::string> order;
  b.bindings.push_back({eng::Action::Kind::Hide, target.ref(), "", ""});
  b.addHandler([&] {
    order.push_back(target.activeSelf() ? "handler saw target shown" : "handler saw target hidden");
    b.removeHandlers();  // removing the handlers while they run is allowed
  });
  b.addHandler([&] { order.push_back("second handler"); });
  b.click();
  EXPECT_EQ(order, (std::vector<std::string>{"handler saw target hidden", "second handler"}));
  EXPECT_EQ(b.handlerCount(), 0u);
  EXPECT_TRUE(b.hasBindings()) << "the scene's binding stays";
  target.setActive(true);
  b.click();
  EXPECT_FALSE(target.activeSelf());
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(SceneTest, GridPlacesChildrenRowByRowAndClosesGapsWhenOneGoes) {
  GameObject& page = scene.create("level_roditel");
  auto& grid = page.add<eng::GridLayout>();
  grid.columns = 2;
  grid.rows = 2;
  grid.cell = {100, 50, 0};
  grid.spacing = {10, 0, 0};
  GameObject& tmpl = scene.createTemplate("prefab_cat");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(&scene.instantiate(tmpl, &page, {999, 999, 0}, 0));
  // Two columns 110 apart and two rows 50 apart, centred on the page.
  expectNear(kids[0]->localPosition(), {-55, 25, 0});
  expectNear(kids[1]->localPosition(), {55, 25, 0});
  expectNear(kids[2]->localPosition(), {-55, -25, 0});
  scene.destroy(*kids[0]);
  env.frames(1);
  expectNear(kids[1]->localPosition(), {-55, 25, 0});
  expectNear(kids[2]->localPosition(), {55, 25, 0});
}

// An operation that rebinds the button it was called from, as a menu that changes its buttons.
struct Rebinder final : eng::Cloneable<Rebinder> {
  int calls = 0;
  bool invoke(std::string_view op, std::string_view) override {
    if (op != "Rebind") return false;
    ++calls;
    // The new list outgrows the old one's storage.
    auto& bindings = gameObject().get<eng::Button>()->bindings;
    bindings.clear();
    for (int i = 0; i < 100; ++i)
      bindings.push_back({eng::Action::Kind::Call, gameObject().ref(), "Later", ""});
    return true;
  }
};

TEST_F(SceneTest, AnOperationMayRebindTheButtonThatCalledIt) {
  GameObject& o = scene.create("menu");
  GameObject& other = scene.create("other");
  auto& r = o.add<Rebinder>();
  auto& b = o.add<eng::Button>();
  for (int i = 0; i < 8; ++i)
    b.bindings.push_back({eng::Action::Kind::Call, o.ref(), "Rebind", ""});
  b.bindings.push_back({eng::Action::Kind::Hide, other.ref(), "", ""});
  b.click();  // the tap runs the bindings it had
  EXPECT_EQ(r.calls, 8);
  EXPECT_FALSE(other.activeSelf());
  EXPECT_EQ(b.bindings.size(), 100u) << "the next tap runs the new bindings";
}

TEST(InputField, AppendKeepsWholeCharactersWithinTheLimit) {
  const struct {
    std::string held, typed;
    std::size_t max;
    std::string want;
  } cases[] = {
      {"", "12345", 4, "1234"},
      {"1", "23", 4, "123"},
      {"абв", "гд", 4, "абвг"},  // two bytes a letter: the limit counts letters
      {"abc", "ё", 3, "abc"},    // no half letter at the end
  };
  for (const auto& c : cases) {
    eng::InputField f;
    f.text = c.held;
    f.maxLength = c.max;
    f.append(c.typed);
    EXPECT_EQ(f.text, c.want) << c.held << " + " << c.typed;
  }
  eng::InputField f;
  f.maxLength = 10;
  f.append("1ё");
  f.backspace();
  EXPECT_EQ(f.text, "1");
}

}  // namespace
