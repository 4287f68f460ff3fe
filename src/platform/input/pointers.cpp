#include "platform/input/pointers.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/input/hit.h"
#include "platform/scene/elements.h"

namespace eng {

namespace {
float shorterSide(const View& v) {
  return static_cast<float>(std::max(1, std::min(v.pixelsW, v.pixelsH)));
}
}  // namespace

Pointers::Outcome Pointers::down(Scene& scene, const View& view, std::int64_t id, float x,
                                 float y) {
  if (auto old = pointers_.find(id); old != pointers_.end()) {
    release(old->second);
    pointers_.erase(old);
  }
  // Right after a panel closed, a touch is let go of: it was meant for the panel.
  ModalWatch& modals = scene.engine().modals();
  const double now = scene.engine().clock().time();
  modals.update(now);
  if (modals.guarding(now)) return Outcome::None;
  Pointer& p = pointers_[id];
  p = Pointer{};
  p.x0 = x;
  p.y0 = y;
  const Vec3 at = view.toWorld(x, y);
  if (GameObject* s = swipeTarget(scene, at)) p.swipe = s->ref();
  GameObject* hit = hitTest(scene, at);
  if (!hit) return Outcome::None;
  p.pressed = hit->ref();
  if (auto* pb = hit->get<PointerBindings>()) runActions(pb->down);
  return Outcome::Pressed;
}

bool Pointers::move(const View& view, std::int64_t id, float x, float y) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || it->second.swiping || !it->second.swipe) return false;
  Pointer& p = it->second;
  const float dx = x - p.x0, dy = y - p.y0;
  if (std::fabs(dx) < kSlop * shorterSide(view) || std::fabs(dx) < 1.5f * std::fabs(dy))
    return false;
  p.swiping = true;
  release(p);
  return true;
}

Pointers::Outcome Pointers::up(Scene& scene, const View& view, std::int64_t id, float x, float y) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return Outcome::None;
  move(view, id, x, y);
  Pointer p = it->second;
  pointers_.erase(it);
  if (p.swiping) {
    const float dx = x - p.x0;
    GameObject* target = p.swipe.get();
    if (!target || !target->activeInHierarchy() || std::fabs(dx) < kSwipe * shorterSide(view))
      return Outcome::None;
    const auto* sb = target->get<SwipeBindings>();
    if (!sb) return Outcome::None;
    runActions(dx < 0 ? sb->left : sb->right);
    return Outcome::Swipe;
  }
  GameObject* down = p.pressed.get();
  if (!down) return Outcome::None;
  // The pointer's release reaches whatever it went down on; a click needs it released there.
  if (auto* pb = down->get<PointerBindings>()) runActions(pb->up);
  if (hitTest(scene, view.toWorld(x, y)) != down || !down->activeInHierarchy())
    return Outcome::None;
  auto* b = down->get<Button>();
  if (!b || !b->hasBindings()) return Outcome::None;
  b->click();
  return Outcome::Click;
}

void Pointers::release(Pointer& p) {
  GameObject* down = p.pressed.get();
  p.pressed = {};
  if (!down) return;
  if (auto* pb = down->get<PointerBindings>()) runActions(pb->up);
}

void Pointers::cancelAll() {
  for (auto& [id, p] : pointers_) release(p);
  pointers_.clear();
}

bool Pointers::pressed(const GameObject& o) const {
  for (const auto& [id, p] : pointers_)
    for (const GameObject* a = &o; a; a = a->parent())
      if (p.pressed.get() == a) return true;
  return false;
}

bool Pointers::holds(const GameObject& o) const {
  return std::any_of(pointers_.begin(), pointers_.end(),
                     [&](const auto& e) { return e.second.pressed.get() == &o; });
}

bool Pointers::anyPressed() const {
  return std::any_of(pointers_.begin(), pointers_.end(),
                     [](const auto& e) { return e.second.pressed.exists(); });
}

}  // namespace eng
