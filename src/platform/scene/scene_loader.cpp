#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/color.h"
#include "platform/scene/elements.h"
#include "platform/scene/layout.h"

namespace eng {

const ComponentTypes::Loader* ComponentTypes::find(std::string_view type) const {
  auto it = loaders_.find(type);
  return it == loaders_.end() ? nullptr : &it->second;
}

namespace {

// Bounds on the numbers a scene may give: far beyond any real layout, well inside what the
// integer and float types that hold them can represent.
constexpr long long kMaxReference = 16384;
constexpr long long kMaxInput = 4096;
constexpr long long kMaxGrid = 1024;
constexpr double kMaxCoordinate = 1e7;

class Loader final : public SceneLinker {
 public:
  Loader(Engine& e, const ComponentTypes& types, std::string file)
      : engine_(e), scene_(e.scene()), types_(types), file_(std::move(file)) {}

  bool run(const JsonNode& root, SceneInfo& info, std::string& error) {
    if (!root.isObject()) return fail(error, "the scene must be a JSON object");
    const JsonNode ref = root.member("reference");
    info.referenceWidth = 1920;
    info.referenceHeight = 1080;
    if (ref.isArray()) {
      info.referenceWidth =
          static_cast<int>(whole(ref.at(0), 1920, 1, kMaxReference, "reference width"));
      info.referenceHeight =
          static_cast<int>(whole(ref.at(1), 1080, 1, kMaxReference, "reference height"));
      if (!error_.empty()) return fail(error, error_);
    }
    const JsonNode audio = root.member("audio");
    for (std::size_t i = 0; i < audio.count(); ++i)
      if (auto n = audio.at(i).text()) engine_.addAudioSource(*n);
    // Pass 1: every object, so that references can point forwards.
    createAll(root.member("objects"), nullptr, false);
    createAll(root.member("templates"), nullptr, true);
    if (!error_.empty()) return fail(error, error_);
    // Pass 2: bindings and components, which refer to other objects.
    for (auto& [obj, node] : made_) {
      current_ = obj;
      link(*obj, node);
      if (!error_.empty()) return fail(error, error_);
    }
    for (GameObject* t : gridParents_) scene_.relayout(*t);
    std::vector<LayoutVariant> variants;
    if (!layoutVariants(root.member("layouts"), variants)) return fail(error, error_);
    for (auto& [obj, node] : made_)
      if (const auto* pl = obj->get<Placement>())
        for (const auto& over : pl->variants)
          if (std::none_of(variants.begin(), variants.end(),
                           [&](const LayoutVariant& v) { return v.name == over.first; }))
            return fail(error,
                        "object '" + obj->name() + "': no layout named '" + over.first + "'");
    engine_.setLayouts(std::move(variants), Vec3{static_cast<float>(info.referenceWidth),
                                                 static_cast<float>(info.referenceHeight), 0});
    return true;
  }

  GameObject* object(std::string_view name) override {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end() || it->second.size() != 1 || it->second[0]->isTemplate()) {
      std::string why = it == byName_.end() || it->second.empty() ? "no object named '"
                        : it->second.size() > 1                   ? "more than one object named '"
                                                                  : "'";
      why.append(name);
      why += it != byName_.end() && it->second.size() == 1 ? "' is a template" : "'";
      error(why);
      return nullptr;
    }
    return it->second[0];
  }
  const GameObject* templ(std::string_view name) override {
    const GameObject* t = scene_.findTemplate(name);
    if (!t) error("no template named '" + std::string(name) + "'");
    return t;
  }
  AudioSource* audio(std::string_view name) override {
    AudioSource* a = engine_.audioSource(name);
    if (!a) error("no audio source named '" + std::string(name) + "'");
    return a;
  }
  PictureRef picture(std::string_view name) override { return engine_.resources().picture(name); }
  std::optional<Color> color(const JsonNode& n) override {
    if (n.isArray() && n.count() >= 3) {
      Color c;
      c.r = coordinate(n.at(0), 0, "a colour");
      c.g = coordinate(n.at(1), 0, "a colour");
      c.b = coordinate(n.at(2), 0, "a colour");
      c.a = n.count() > 3 ? coordinate(n.at(3), 0, "a colour") : 1.0f;
      return c;
    }
    if (auto t = n.text(); t && n.isString())
      if (auto c = hexColor(*t)) return c;
    error("bad colour");
    return std::nullopt;
  }
  void error(std::string message) override {
    if (!error_.empty()) return;
    error_ = current_ ? "object '" + current_->name() + "': " + message : message;
  }
  Engine& engine() override { return engine_; }

 private:
  bool fail(std::string& out, const std::string& msg) {
    out = file_ + ": " + msg;
    return false;
  }

  // A whole number in [lo, hi]: `fallback` when absent or not a number, an error naming `what`
  // when it lies outside (fractions are cut towards zero, as the layout always did).
  long long whole(const JsonNode& n, long long fallback, long long lo, long long hi,
                  const char* what) {
    if (!n.isNumber()) return fallback;
    const double v = n.number();
    if (!(v >= static_cast<double>(lo) && v < static_cast<double>(hi) + 1)) {
      error(std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
            std::to_string(hi));
      return fallback;
    }
    return static_cast<long long>(v);
  }

  // Positions, sizes, scales and angles: finite and within kMaxCoordinate of zero.
  float coordinate(const JsonNode& n, float fallback, const char* what) {
    if (!n.isNumber()) return fallback;
    const double v = n.number();
    if (!(std::fabs(v) <= kMaxCoordinate)) {
      error(std::string(what) + " must be a number within " +
            std::to_string(static_cast<long long>(kMaxCoordinate)) + " of zero");
      return fallback;
    }
    return static_cast<float>(v);
  }

  Vec3 vec(const JsonNode& n, Vec3 fallback, const char* what) {
    if (n.isNumber()) {
      const float k = coordinate(n, 0, what);
      return {k, k, k};
    }
    if (!n.isArray()) return fallback;
    Vec3 v = fallback;
    if (n.count() > 0) v.x = coordinate(n.at(0), v.x, what);
    if (n.count() > 1) v.y = coordinate(n.at(1), v.y, what);
    if (n.count() > 2) v.z = coordinate(n.at(2), v.z, what);
    return v;
  }

  void createAll(const JsonNode& list, GameObject* parent, bool isTemplate) {
    for (std::size_t i = 0; i < list.count() && error_.empty(); ++i)
      create(list.at(i), parent, isTemplate);
  }

  void create(const JsonNode& n, GameObject* parent, bool isTemplate) {
    auto name = n.member("name").text();
    if (!n.isObject() || !name) {
      error("every object needs a \"name\"");
      return;
    }
    GameObject& o =
        isTemplate ? scene_.createTemplate(*name, parent) : scene_.create(*name, parent);
    byName_[*name].push_back(&o);
    current_ = &o;
    if (auto t = n.member("tag").text()) o.setTag(*t);
    if (n.member("active").exists()) o.setActive(n.member("active").truth());
    o.setLocalPosition(vec(n.member("pos"), {}, "\"pos\""));
    o.setSize(vec(n.member("size"), {}, "\"size\""));
    o.setLocalScale(vec(n.member("scale"), {1, 1, 1}, "\"scale\""));
    o.setLocalRotation(coordinate(n.member("rot"), 0, "\"rot\""));
    if (auto t = n.member("text"); t.exists()) {
      auto& text = o.add<Text>();
      text.text = t.member("text").text().value_or("");
      if (t.member("color").exists()) text.color = color(t.member("color")).value_or(Color{});
      text.fontSize = coordinate(t.member("size"), text.fontSize, "text size");
      const JsonNode tr = t.member("translations");
      for (const std::string& code : tr.keys())
        if (auto v = tr.member(code).text()) text.translations.emplace_back(code, *v);
      const std::string align = t.member("align").text().value_or("center");
      text.align = align == "left"    ? Text::Align::Left
                   : align == "right" ? Text::Align::Right
                                      : Text::Align::Center;
    }
    if (auto im = n.member("image"); im.exists()) {
      auto& image = o.add<Image>();
      if (auto p = im.member("picture").text(); p && !p->empty()) image.picture = picture(*p);
      if (im.member("color").exists()) image.color = color(im.member("color")).value_or(Color{});
      image.stretch = im.member("stretch").truth();
    }
    if (auto a = n.member("anim"); a.exists()) {
      auto& anim = o.add<Animation>();
      anim.an = a.member("an").truth();
      anim.speed = coordinate(a.member("speed"), 1, "anim speed");
      anim.enabled = !a.member("enabled").exists() || a.member("enabled").truth();
      anim.style = a.member("style").text().value_or("");
    }
    if (auto in = n.member("input"); in.exists()) {
      auto& field = o.add<InputField>();
      field.text = in.member("text").text().value_or("");
      field.maxLength =
          static_cast<std::size_t>(whole(in.member("max"), 4, 0, kMaxInput, "input max"));
    }
    if (auto g = n.member("grid"); g.exists()) {
      auto& grid = o.add<GridLayout>();
      grid.columns = static_cast<int>(whole(g.member("columns"), 4, 0, kMaxGrid, "grid columns"));
      grid.rows = static_cast<int>(whole(g.member("rows"), 0, 0, kMaxGrid, "grid rows"));
      grid.cell = vec(g.member("cell"), grid.cell, "grid cell");
      grid.spacing = vec(g.member("spacing"), grid.spacing, "grid spacing");
      gridParents_.push_back(&o);
    }
    placement(o, n);
    if (!error_.empty()) return;
    made_.emplace_back(&o, n);
    const JsonNode kids = n.member("children");
    for (std::size_t i = 0; i < kids.count() && error_.empty(); ++i)
      create(kids.at(i), &o, isTemplate);
  }

  bool layoutVariants(const JsonNode& list, std::vector<LayoutVariant>& out) {
    current_ = nullptr;
    for (std::size_t i = 0; i < list.count(); ++i) {
      const JsonNode v = list.at(i);
      auto name = v.member("name").text();
      const JsonNode frame = v.member("frame");
      if (!v.isObject() || !name || name->empty() || !frame.isArray() || frame.count() != 2) {
        error("every layout needs a \"name\" and a \"frame\": [width, height]");
        return false;
      }
      LayoutVariant lv{*name, coordinate(v.member("from"), 0, "a layout's \"from\""),
                       vec(frame, {1920, 1080, 0}, "a layout's \"frame\"")};
      if (!error_.empty()) return false;
      if (!(lv.frame.x > 0 && lv.frame.y > 0 && lv.from >= 0)) {
        error("layout '" + *name + "': its frame must have a size and its \"from\" be at least 0");
        return false;
      }
      out.push_back(std::move(lv));
    }
    return true;
  }

  // Reads one set of placement rules; `base` also takes the object's own position and size.
  PlaceRule placeRule(const JsonNode& n) {
    PlaceRule r;
    if (const JsonNode a = n.member("anchor"); a.exists()) {
      if (auto t = a.text(); t && a.isString()) {
        r.anchor = anchorNamed(*t);
        if (!r.anchor) error("unknown anchor '" + *t + "'");
      } else {
        r.anchor = vec(a, {}, "\"anchor\"");
      }
    }
    if (n.member("pos").exists()) r.pos = vec(n.member("pos"), {}, "\"pos\"");
    if (n.member("size").exists()) r.size = vec(n.member("size"), {}, "\"size\"");
    if (n.member("scale").exists()) r.scale = vec(n.member("scale"), {1, 1, 1}, "\"scale\"");
    if (n.member("fill").exists()) r.fill = n.member("fill").truth();
    if (n.member("cover").exists()) r.cover = n.member("cover").truth();
    if (const JsonNode g = n.member("grid"); g.exists()) {
      if (g.member("columns").exists())
        r.columns = std::max(
            1, static_cast<int>(whole(g.member("columns"), 1, 0, kMaxGrid, "grid columns")));
      if (g.member("rows").exists())
        r.rows = static_cast<int>(whole(g.member("rows"), 0, 0, kMaxGrid, "grid rows"));
      if (g.member("cell").exists()) r.cell = vec(g.member("cell"), {}, "grid cell");
      if (g.member("spacing").exists()) r.spacing = vec(g.member("spacing"), {}, "grid spacing");
    }
    return r;
  }

  // An object with an anchor, a fill, a cover or layout overrides is placed by the layout. Its
  // own settings are what every variant without an override gets back.
  void placement(GameObject& o, const JsonNode& n) {
    const JsonNode over = n.member("layout");
    if (!n.member("anchor").exists() && !n.member("fill").exists() && !n.member("cover").exists() &&
        !over.exists())
      return;
    if (over.exists() && !over.isObject()) {
      error("\"layout\" must map layout names to placements");
      return;
    }
    auto& pl = o.add<Placement>();
    pl.base = placeRule(n);
    pl.base.pos = o.localPosition();
    pl.base.size = o.size();
    if (const auto* g = o.get<GridLayout>()) {
      pl.base.columns = g->columns;
      pl.base.rows = g->rows;
      pl.base.cell = g->cell;
      pl.base.spacing = g->spacing;
    }
    for (const std::string& key : over.keys()) {
      PlaceRule r = placeRule(over.member(key));
      // A variant that scales the object gives it back its own scale elsewhere.
      if (r.scale && !pl.base.scale) pl.base.scale = o.localScale();
      pl.variants.emplace_back(key, std::move(r));
    }
  }

  // References inside a template resolve to objects of the same template first.
  GameObject* target(const GameObject& holder, const JsonNode& n) {
    auto name = n.text();
    if (!name) {
      error("an action needs an object name");
      return nullptr;
    }
    if (holder.isTemplate()) {
      const GameObject* root = &holder;
      while (root->parent()) root = root->parent();
      GameObject* found = nullptr;
      auto look = [&](auto& self, GameObject& o) -> void {
        if (!found && o.name() == *name) found = &o;
        for (GameObject* c : o.children()) self(self, *c);
      };
      look(look, const_cast<GameObject&>(*root));
      if (found) return found;
    }
    return object(*name);
  }

  std::vector<Action> actions(GameObject& holder, const JsonNode& list) {
    std::vector<Action> out;
    for (std::size_t i = 0; i < list.count() && error_.empty(); ++i) {
      const JsonNode a = list.at(i);
      Action act;
      GameObject* t = nullptr;
      if (a.member("call").exists()) {
        act.kind = Action::Kind::Call;
        act.op = a.member("call").text().value_or("");
        act.arg = a.member("arg").text().value_or("");
        t = a.member("on").exists() ? target(holder, a.member("on")) : &holder;
      } else if (a.member("show").exists()) {
        act.kind = Action::Kind::Show;
        t = target(holder, a.member("show"));
      } else if (a.member("hide").exists()) {
        act.kind = Action::Kind::Hide;
        t = target(holder, a.member("hide"));
      } else {
        error("an action is one of {\"call\"}, {\"show\"}, {\"hide\"}");
      }
      if (!t) return out;
      act.target = t->ref();
      out.push_back(std::move(act));
    }
    return out;
  }

  void link(GameObject& o, const JsonNode& n) {
    if (auto b = n.member("button"); b.exists()) o.add<Button>().bindings = actions(o, b);
    if (auto p = n.member("pointer"); p.exists()) {
      auto& pb = o.add<PointerBindings>();
      pb.down = actions(o, p.member("down"));
      pb.up = actions(o, p.member("up"));
    }
    if (auto sw = n.member("swipe"); sw.exists()) {
      auto& sb = o.add<SwipeBindings>();
      sb.left = actions(o, sw.member("left"));
      sb.right = actions(o, sw.member("right"));
    }
    if (auto m = n.member("modal"); m.exists()) {
      if (!(m.isBool() && m.truth()) && !m.isObject()) {
        error("\"modal\" is true or {\"close\": \"Object\", \"over\": \"Object\"}");
        return;
      }
      auto& md = o.add<Modal>();
      if (auto c = m.member("close"); m.isObject() && c.exists()) {
        GameObject* t = target(o, c);
        if (!t) return;
        md.close = t->ref();
      }
      if (auto v = m.member("over"); m.isObject() && v.exists()) {
        GameObject* t = target(o, v);
        if (!t) return;
        md.setOver(t->ref());
      }
      if (!o.isTemplate()) engine_.modals().add(o);
    }
    const JsonNode comps = n.member("components");
    for (std::size_t i = 0; i < comps.count() && error_.empty(); ++i) {
      const JsonNode c = comps.at(i);
      const std::string type = c.member("type").text().value_or("");
      const auto* loader = types_.find(type);
      if (!loader) {
        error("unknown component type '" + type + "'");
        return;
      }
      auto comp = (*loader)(c, *this);
      if (comp) o.attach(std::move(comp));
    }
  }

  Engine& engine_;
  Scene& scene_;
  const ComponentTypes& types_;
  std::string file_;
  std::string error_;
  GameObject* current_ = nullptr;
  std::map<std::string, std::vector<GameObject*>> byName_;
  std::vector<std::pair<GameObject*, JsonNode>> made_;
  std::vector<GameObject*> gridParents_;
};

}  // namespace

bool loadScene(Engine& engine, const std::filesystem::path& file, const ComponentTypes& types,
               SceneInfo& info, std::string& error) {
  auto doc = JsonDoc::parseFile(file, error);
  if (!doc) return false;
  Loader loader(engine, types, file.string());
  if (!loader.run(doc->root(), info, error)) return false;
  engine.scene().awakeAll();
  return true;
}

}  // namespace eng
