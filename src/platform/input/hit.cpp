#include "platform/input/hit.h"

#include <cmath>

#include "platform/scene/elements.h"
#include "platform/scene/modal.h"

namespace eng {

namespace {

// Only what is drawn covers: an image without a picture, or fully transparent, lets touches
// through.
bool covers(const GameObject& o) {
  const auto* img = o.get<Image>();
  return img && img->picture && img->color.a > 0;
}

}  // namespace

bool contains(const GameObject& o, Vec3 world) {
  const Vec3 s = scaled(o.size(), o.lossyScale());
  const float w = std::fabs(s.x), h = std::fabs(s.y);
  if (w <= 0 || h <= 0) return false;
  const Vec3 d = rotatedZ(world - o.position(), -o.rotation());
  return std::fabs(d.x) <= w / 2 && std::fabs(d.y) <= h / 2;
}

GameObject* hitTest(const Scene& scene, Vec3 world) {
  GameObject* top = nullptr;
  scene.forEach([&](GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    // An open panel that holds the screen covers all of it, wherever its pictures end.
    const auto* m = o.get<Modal>();
    if ((m && m->holding()) || ((isControl(o) || covers(o)) && contains(o, world))) top = &o;
    return true;
  });
  for (GameObject* o = top; o; o = o->parent())
    if (isControl(*o)) return o;
  return nullptr;
}

GameObject* swipeTarget(const Scene& scene, Vec3 world) {
  GameObject* target = nullptr;
  scene.forEach([&](GameObject& o) {
    if (o.destroyPending() || !o.activeInHierarchy()) return true;
    if (const auto* m = o.get<Modal>(); m && m->holding()) {
      target = nullptr;  // nothing behind an open panel is swiped
      return true;
    }
    if (!contains(o, world)) return true;
    if (o.get<SwipeBindings>()) {
      target = &o;
    } else if (target && (isControl(o) || covers(o))) {
      bool own = false;
      for (const GameObject* p = o.parent(); p && !own; p = p->parent()) own = p == target;
      if (!own) target = nullptr;
    }
    return true;
  });
  return target;
}

}  // namespace eng
