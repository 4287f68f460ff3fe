#include "platform/sdl/animation.h"

#include <cmath>

#include "platform/scene/elements.h"

namespace eng::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

Placed place(const GameObject& o, double t, const Pointers* presses, const Rest& rest) {
  const Vec3 s = scaled(o.size(), o.lossyScale());
  Placed p{o.position(), s.x, s.y, o.rotation(), 1};
  for (const GameObject* a = &o; a; a = a->parent()) {
    Tweak tw = animationAt(*a, t, rest);
    if (presses && presses->holds(*a)) {
      tw.scale *= kPressedScale;
      tw.moving = true;
    }
    if (!tw.moving) continue;
    p.moving = true;
    const Vec3 c = a->position();
    p.centre = c + rotatedZ((p.centre - c) * tw.scale, tw.turn) + Vec3{0, tw.dy, 0};
    p.w *= tw.scale;
    p.h *= tw.scale;
    p.scale *= tw.scale;
    p.turn += tw.turn;
  }
  return p;
}

bool Rest::holds(double t, double speed, double cycle) const {
  // The first cycle boundary at or after game time `at`.
  auto boundary = [&](double at) { return std::ceil(at * speed / cycle) * cycle; };
  const double phase = t * speed;
  return (t >= from && phase >= boundary(from)) ||
         (t >= before && phase >= boundary(before) && phase < boundary(woke));
}

void Rest::wake(double now, double next) {
  if (now >= from) {
    before = from;
    woke = now;
  }
  from = next;
}

Tweak animationAt(const GameObject& o, double t, const Rest& rest) {
  const auto* a = o.get<Animation>();
  if (!a || !a->enabled) return {};
  const double phase = t * static_cast<double>(a->speed);
  // A decoration that loops (a pulse, a spin) finishes the cycle it is in when its rest begins
  // and stays at its resting pose, where its cycle starts, until the cycle after it woke.
  const double cycle = a->style == "pulse" ? 1 : a->style == "spin" ? 2 : 0;
  if (cycle > 0 && a->speed > 0 && rest.holds(t, static_cast<double>(a->speed), cycle)) return {};
  Tweak tw;
  if (a->style == "bounce") {
    if (!a->an) return {};
    // A gentle hop: up and back twice a cycle, never below the resting place.
    tw.dy = 14.0f * static_cast<float>(std::fabs(std::sin(phase * kPi)));
    tw.moving = true;
  } else if (a->style == "pulse") {
    tw.scale = 1.0f + 0.06f * static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * kPi));
    tw.moving = true;
  } else if (a->style == "spin") {
    // Half a turn a second at speed 1, clockwise like a dial.
    tw.turn = -static_cast<float>(std::fmod(phase * 180.0, 360.0));
    tw.moving = true;
  }
  return tw;
}

}  // namespace eng::sdl
