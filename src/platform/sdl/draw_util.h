// Small helpers the drawer's files share (draw.cpp and the files beside it): hashing how
// something is drawn, colours for SDL, what an object shows, and where a picture lands.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/engine/types.h"
#include "platform/scene/elements.h"
#include "platform/sdl/animation.h"
#include "platform/sdl/view.h"

namespace eng::sdl {

// A 64-bit FNV-1a hash fed one value at a time: how an object, or a whole frame, is drawn.
struct Fnv {
  std::uint64_t value = 1469598103934665603ull;
  void mix(std::uint64_t v) { value = (value ^ v) * 1099511628211ull; }
  void mixf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    mix(u);
  }
};

inline SDL_Color toSdl(Color c) {
  auto u = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {u(c.r), u(c.g), u(c.b), u(c.a)};
}

inline const std::string& shownText(const GameObject& o, const Text& text) {
  if (const auto* f = o.get<InputField>(); f && !f->text.empty()) return f->text;
  return text.text;
}

inline bool drawsSomething(const GameObject& o) {
  if (const auto* i = o.get<Image>(); i && i->picture && i->color.a > 0) return true;
  if (const auto* x = o.get<Text>(); x && x->color.a > 0 && !shownText(o, *x).empty()) return true;
  return false;
}

// Where the picture `tex` of an image placed at `p` lands on screen: fitted inside its box and
// centred, keeping its proportions, unless the image is stretched to the box.
inline SDL_FRect pictureRect(const Image& img, SDL_Texture* tex, const View& view,
                             const Placed& p) {
  const float cx = view.toPixelX(p.centre.x), cy = view.toPixelY(p.centre.y);
  float w = std::fabs(p.w) * view.scale, h = std::fabs(p.h) * view.scale;
  int tw = 0, th = 0;
  if (!img.stretch && SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0 && tw > 0 && th > 0) {
    const float k = std::min(w / static_cast<float>(tw), h / static_cast<float>(th));
    w = static_cast<float>(tw) * k;
    h = static_cast<float>(th) * k;
  }
  return {cx - w / 2, cy - h / 2, w, h};
}

// The screen rectangle the view shows the world in.
inline SDL_Rect viewArea(const View& view) {
  return {static_cast<int>(std::floor(view.left)), static_cast<int>(std::floor(view.top)),
          static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
}

}  // namespace eng::sdl
