// Loading a scene file: objects with their elements and bindings, templates whose bindings refer
// to their own objects, game components made by registered loaders, and errors that say where.
#include "platform/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene/elements.h"
#include "support/fixture.h"

namespace {

// A game component that refers to another object and counts the operations called on it.
struct Probe final : eng::Cloneable<Probe> {
  eng::ObjectRef other;
  std::string calls;
  bool invoke(std::string_view op, std::string_view arg) override {
    if (op != "Poke") return false;
    calls += std::string(arg) + ";";
    return true;
  }
};

struct Loader : ::testing::Test {
  support::SimEnv env;
  support::TempDir dir;
  eng::ComponentTypes types;
  eng::SceneInfo info;
  std::string error;

  Loader() {
    types.add("Probe",
              [](const eng::JsonNode& n, eng::SceneLinker& l) -> std::unique_ptr<eng::Component> {
                auto p = std::make_unique<Probe>();
                if (auto name = n.member("other").text())
                  if (auto* o = l.object(*name)) p->other = o->ref();
                return p;
              });
  }
  bool load(const std::string& text) {
    const auto file = dir.path / "scene.json";
    std::ofstream(file) << text;
    return eng::loadScene(env.engine, file, types, info, error);
  }
};

TEST_F(Loader, BuildsObjectsElementsAndBindings) {
  std::ofstream(env.assets.path / "cat.png") << "png";
  ASSERT_TRUE(load(R"({
    "reference": [1280, 720], "audio": ["audio_src", "music_src"],
    "objects": [
      {"name": "GameManager", "components": [{"type": "Probe", "other": "Label"}]},
      {"name": "Panel", "tag": "Ui", "active": false, "pos": [10, 20], "scale": 2, "children": [
        {"name": "Label", "text": {"text": "<color=yellow>Кот</color>", "color": "#FF000080"}},
        {"name": "Pic", "image": {"picture": "cat", "color": [0, 1, 0]}},
        {"name": "Gone", "image": {"picture": "dog"}}
      ]},
      {"name": "Btn", "button": [{"call": "Poke", "arg": "1", "on": "GameManager"}, {"show": "Panel"}],
       "pointer": {"down": [{"hide": "Label"}], "up": [{"show": "Label"}]},
       "anim": {"an": true, "speed": 0.5}, "input": {"text": "5", "max": 2}}
    ]})"))
      << error;
  auto& scene = env.scene();
  EXPECT_EQ(info.referenceWidth, 1280);
  EXPECT_NE(env.engine.audioSource("music_src"), nullptr);
  eng::GameObject* panel = scene.findAny("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(panel->tag(), "Ui");
  EXPECT_EQ(panel->localScale(), (eng::Vec3{2, 2, 2}));
  EXPECT_EQ(panel->childCount(), 3u);
  const auto* label = panel->child(0)->get<eng::Text>();
  EXPECT_EQ(label->text, "<color=yellow>Кот</color>");
  EXPECT_NEAR(label->color.a, 128 / 255.0, 1e-6);
  EXPECT_EQ(panel->child(1)->get<eng::Image>()->picture->name, "cat");
  EXPECT_EQ(panel->child(1)->get<eng::Image>()->color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(panel->child(2)->get<eng::Image>()->picture, nullptr);
  EXPECT_EQ(env.log.lines().back(), "[0.000] resource missing dog");

  auto* probe = scene.findAny("GameManager")->get<Probe>();
  EXPECT_EQ(probe->other.get(), panel->child(0));
  eng::GameObject* btn = scene.find("Btn");
  btn->get<eng::Button>()->click();
  EXPECT_EQ(probe->calls, "1;");
  EXPECT_TRUE(panel->activeSelf());
  eng::runActions(btn->get<eng::PointerBindings>()->down);
  EXPECT_FALSE(panel->child(0)->activeSelf());
  EXPECT_TRUE(btn->get<eng::Animation>()->an);
  EXPECT_EQ(btn->get<eng::InputField>()->maxLength, 2u);
}

TEST_F(Loader, TemplateBindingsReferToTheCopysOwnObjects) {
  ASSERT_TRUE(load(R"({
    "objects": [{"name": "Grid"}],
    "templates": [{"name": "prefab_cat", "button": [{"hide": "Shine"}], "children": [{"name": "Shine"}]}]})"))
      << error;
  auto& scene = env.scene();
  const eng::GameObject* tmpl = scene.findTemplate("prefab_cat");
  ASSERT_NE(tmpl, nullptr);
  eng::GameObject& a = scene.instantiate(*tmpl, scene.find("Grid"), {}, 0);
  eng::GameObject& b = scene.instantiate(*tmpl, scene.find("Grid"), {}, 0);
  a.get<eng::Button>()->click();
  EXPECT_FALSE(a.child(0)->activeSelf());
  EXPECT_TRUE(b.child(0)->activeSelf());
  EXPECT_TRUE(tmpl->child(0)->activeSelf());
}

TEST_F(Loader, ErrorsNameTheFileTheObjectAndThePlace) {
  const struct {
    std::string scene, want;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"A\",}\n]}",
       "line 2, column 16: syntax error while parsing object key - unexpected '}'; expected string "
       "literal"},
      {"[]", "the scene must be a JSON object"},
      {R"({"objects": [{"tag": "x"}]})", "every object needs a \"name\""},
      {R"({"objects": [{"name": "B", "button": [{"show": "Nobody"}]}]})",
       "object 'B': no object named 'Nobody'"},
      {R"({"objects": [{"name": "X"}, {"name": "X"}, {"name": "B", "button": [{"hide": "X"}]}]})",
       "object 'B': more than one object named 'X'"},
      {R"({"objects": [{"name": "T", "text": {"color": "#12345g"}}]})", "object 'T': bad colour"},
      {R"({"objects": [{"name": "G", "components": [{"type": "Nope"}]}]})",
       "object 'G': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "B", "button": [{"fly": "B"}]}]})",
       "object 'B': an action is one of {\"call\"}, {\"show\"}, {\"hide\"}"},
      {R"({"layouts": [{"name": "wide"}]})",
       "every layout needs a \"name\" and a \"frame\": [width, height]"},
      {R"({"layouts": [{"name": "flat", "frame": [100, 0]}]})",
       "layout 'flat': its frame must have a size and its \"from\" be at least 0"},
      {R"({"objects": [{"name": "A", "anchor": "middle"}]})",
       "object 'A': unknown anchor 'middle'"},
      {R"({"layouts": [{"name": "wide", "frame": [16, 9]}],
           "objects": [{"name": "A", "layout": {"tall": {"pos": [0, 1]}}}]})",
       "object 'A': no layout named 'tall'"},
      // Numbers beyond a double, or beyond what their field can hold.
      {R"({"reference": [1e400, 1080]})", "line 1, column 16: number overflow parsing '1e400'"},
      {R"({"reference": [1e20, 1080]})", "reference width must be a number from 1 to 16384"},
      {R"({"reference": [1920, 0]})", "reference height must be a number from 1 to 16384"},
      {R"({"objects": [{"name": "I", "input": {"max": 1e300}}]})",
       "object 'I': input max must be a number from 0 to 4096"},
      {R"({"objects": [{"name": "G", "grid": {"columns": 2147483647}}]})",
       "object 'G': grid columns must be a number from 0 to 1024"},
      {R"({"objects": [{"name": "G", "grid": {"rows": -1}}]})",
       "object 'G': grid rows must be a number from 0 to 1024"},
      {R"({"objects": [{"name": "P", "pos": [0, 1e39]}]})",
       "object 'P': \"pos\" must be a number within 10000000 of zero"},
      {R"({"layouts": [{"name": "wide", "frame": [1e39, 9]}]})",
       "a layout's \"frame\" must be a number within 10000000 of zero"},
      {R"({"layouts": [{"name": "wide", "frame": [16, 9]}],
           "objects": [{"name": "A", "layout": {"wide": {"grid": {"columns": 1e10}}}}]})",
       "object 'A': grid columns must be a number from 0 to 1024"},
  };
  for (const auto& c : cases) {
    support::SimEnv fresh;
    const auto file = dir.path / "bad.json";
    std::ofstream(file) << c.scene;
    std::string err;
    EXPECT_FALSE(eng::loadScene(fresh.engine, file, types, info, err)) << c.scene;
    EXPECT_EQ(err, file.string() + ": " + c.want);
  }
  std::string err;
  EXPECT_FALSE(eng::loadScene(env.engine, dir.path / "none.json", types, info, err));
  EXPECT_EQ(err, (dir.path / "none.json").string() + ": cannot be read");
}

TEST_F(Loader, ADeepChainOfChildrenIsAnErrorNotAStackOverflow) {
  // Forty thousand levels of children: the reader's nesting bound refuses the file before the
  // loader (which descends once per level) or the frame (which walks up the chain) see it.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 40000; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < 40000; ++i) text += "]}";
  text += "]}";
  EXPECT_FALSE(load(text));
  EXPECT_EQ(error, (dir.path / "scene.json").string() +
                       ": line 1, column 1715: nested deeper than 128 levels");
  EXPECT_EQ(env.scene().find("n"), nullptr);
}

}  // namespace
