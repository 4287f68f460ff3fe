#include "platform/scene/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/elements.h"

namespace eng {

PlaceRule PlaceRule::merged(const PlaceRule& o) const {
  PlaceRule r = *this;
  auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  take(r.anchor, o.anchor);
  take(r.pos, o.pos);
  take(r.size, o.size);
  take(r.scale, o.scale);
  take(r.fill, o.fill);
  take(r.cover, o.cover);
  take(r.columns, o.columns);
  take(r.rows, o.rows);
  take(r.cell, o.cell);
  take(r.spacing, o.spacing);
  return r;
}

PlaceRule Placement::ruleFor(std::string_view variant) const {
  for (const auto& [name, rule] : variants)
    if (name == variant) return base.merged(rule);
  return base;
}

LayoutState chooseLayout(const std::vector<LayoutVariant>& variants, int w, int h, Vec3 reference) {
  LayoutState s;
  const float sw = static_cast<float>(std::max(1, w)), sh = static_cast<float>(std::max(1, h));
  if (variants.empty()) {
    s.worldW = std::max(1.0f, reference.x);
    s.worldH = std::max(1.0f, reference.y);
    return s;
  }
  const float aspect = sw / sh;
  const LayoutVariant* v = &variants.back();
  for (const LayoutVariant& c : variants)
    if (aspect >= c.from) {
      v = &c;
      break;
    }
  s.variant = v->name;
  const float fw = std::max(1.0f, v->frame.x), fh = std::max(1.0f, v->frame.y);
  // The smallest rectangle of the screen's shape that holds the frame.
  if (aspect >= fw / fh) {
    s.worldH = fh;
    s.worldW = fh * aspect;
  } else {
    s.worldW = fw;
    s.worldH = fw / aspect;
  }
  return s;
}

namespace {

// The rectangle an object's anchors refer to, in the object's parent's local units, and the
// point of the parent's space that is its centre.
struct Area {
  Vec3 size;
  Vec3 centre;
};

Area areaFor(const GameObject& o, const LayoutState& s) {
  const GameObject* p = o.parent();
  if (p && p->size().x > 0 && p->size().y > 0) return {p->size(), {}};
  // No parent rectangle: the world's, seen from the parent's space.
  const Vec3 world{s.worldW, s.worldH, 0};
  if (!p) return {world, {}};
  const Vec3 k = p->lossyScale();
  const float kx = k.x != 0 ? std::fabs(k.x) : 1, ky = k.y != 0 ? std::fabs(k.y) : 1;
  const Vec3 at = p->position();
  return {{world.x / kx, world.y / ky, 0}, {-at.x / kx, -at.y / ky, 0}};
}

void place(GameObject& o, const Placement& pl, const LayoutState& s) {
  const PlaceRule r = pl.ruleFor(s.variant);
  const Area a = areaFor(o, s);
  if (r.size) o.setSize(*r.size);
  if (r.fill.value_or(false)) o.setSize({a.size.x, a.size.y, 0});
  if (r.cover.value_or(false)) {
    const Vec3 own = r.size.value_or(o.size());
    if (own.x > 0 && own.y > 0) {
      const float k = std::max(a.size.x / own.x, a.size.y / own.y);
      o.setSize({own.x * k, own.y * k, 0});
    }
  }
  if (r.scale) o.setLocalScale(*r.scale);
  const Vec3 anchor = r.anchor.value_or(Vec3{});
  const Vec3 off = r.pos.value_or(o.localPosition());
  if (r.anchor || r.pos || r.fill || r.cover)
    o.setLocalPosition({a.centre.x + anchor.x * a.size.x / 2 + off.x,
                        a.centre.y + anchor.y * a.size.y / 2 + off.y, off.z});
  if (auto* g = o.get<GridLayout>()) {
    if (r.columns) g->columns = *r.columns;
    if (r.rows) g->rows = *r.rows;
    if (r.cell) g->cell = *r.cell;
    if (r.spacing) g->spacing = *r.spacing;
    g->arrange(o);
  }
}

}  // namespace

void applyLayout(Scene& scene, const LayoutState& state) {
  // Scene order visits parents before their children, so a child's anchors see its parent's
  // new rectangle.
  scene.forEach([&](GameObject& o) {
    if (const auto* pl = o.get<Placement>()) place(o, *pl, state);
    return true;
  });
}

std::optional<Vec3> anchorNamed(std::string_view n) {
  struct Named {
    std::string_view name;
    float x, y;
  };
  static constexpr Named kNames[] = {
      {"center", 0, 0},    {"left", -1, 0},         {"right", 1, 0},
      {"top", 0, 1},       {"bottom", 0, -1},       {"top-left", -1, 1},
      {"top-right", 1, 1}, {"bottom-left", -1, -1}, {"bottom-right", 1, -1},
  };
  for (const Named& k : kNames)
    if (k.name == n) return Vec3{k.x, k.y, 0};
  return std::nullopt;
}

}  // namespace eng
