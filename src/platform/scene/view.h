// Where the layout's world rectangle lands on a screen: scaled uniformly to fit, centred, with
// bars (letterbox or pillarbox) on the sides that are left over; a world of the screen's own shape
// (see layout.h) leaves none. World coordinates have their origin
// at the screen centre and y up; pixels have theirs at the top left and y down.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/engine/types.h"
#include "platform/scene/layout.h"
#include "platform/scene/scene.h"

namespace eng {

struct View {
  float scale = 1;                     // pixels per reference pixel
  float left = 0, top = 0;             // pixel corner of the layout's rectangle
  float width = 1920, height = 1080;   // its size in pixels
  int pixelsW = 1920, pixelsH = 1080;  // the whole drawable area

  static View fit(int pixelsW, int pixelsH, int refW, int refH) {
    return fit(pixelsW, pixelsH, static_cast<float>(refW), static_cast<float>(refH));
  }
  static View fit(int pixelsW, int pixelsH, const LayoutState& layout) {
    return fit(pixelsW, pixelsH, layout.worldW, layout.worldH);
  }
  static View fit(int pixelsW, int pixelsH, float worldW, float worldH) {
    View v;
    v.pixelsW = pixelsW;
    v.pixelsH = pixelsH;
    const float rw = std::max(1.0f, worldW), rh = std::max(1.0f, worldH);
    v.scale = std::min(static_cast<float>(pixelsW) / rw, static_cast<float>(pixelsH) / rh);
    v.width = rw * v.scale;
    v.height = rh * v.scale;
    v.left = (static_cast<float>(pixelsW) - v.width) / 2;
    v.top = (static_cast<float>(pixelsH) - v.height) / 2;
    return v;
  }
  float toPixelX(float x) const { return left + width / 2 + x * scale; }
  float toPixelY(float y) const { return top + height / 2 - y * scale; }
  Vec3 toWorld(float px, float py) const {
    return {(px - left - width / 2) / scale, (top + height / 2 - py) / scale, 0};
  }
  // The object's rectangle on screen (the box around it when turned), in pixels: left, top,
  // width, height. Nothing for an object without a size.
  std::optional<std::array<float, 4>> rectOf(const GameObject& o) const {
    const Vec3 s = scaled(o.size(), o.lossyScale());
    float w = std::fabs(s.x), h = std::fabs(s.y);
    if (w <= 0 || h <= 0) return std::nullopt;
    if (const float turn = o.rotation(); turn != 0) {
      const Vec3 a = rotatedZ({w / 2, h / 2, 0}, turn), b = rotatedZ({w / 2, -h / 2, 0}, turn);
      w = 2 * std::max(std::fabs(a.x), std::fabs(b.x));
      h = 2 * std::max(std::fabs(a.y), std::fabs(b.y));
    }
    const Vec3 c = o.position();
    return std::array<float, 4>{toPixelX(c.x) - w * scale / 2, toPixelY(c.y) - h * scale / 2,
                                w * scale, h * scale};
  }
};

}  // namespace eng
