// Where the reference layout lands in a window: scaled uniformly to fit, centred, with bars
// (letterbox or pillarbox) on the sides that are left over. World coordinates have their origin
// at the screen centre and y up; pixels have theirs at the top left and y down.
#pragma once

#include <algorithm>

#include "platform/types.h"

namespace eng::sdl {

struct View {
  float scale = 1;                     // pixels per reference pixel
  float left = 0, top = 0;             // pixel corner of the layout's rectangle
  float width = 1920, height = 1080;   // its size in pixels
  int pixelsW = 1920, pixelsH = 1080;  // the whole drawable area

  static View fit(int pixelsW, int pixelsH, int refW, int refH) {
    View v;
    v.pixelsW = pixelsW;
    v.pixelsH = pixelsH;
    const float rw = static_cast<float>(std::max(1, refW)),
                rh = static_cast<float>(std::max(1, refH));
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
};

}  // namespace eng::sdl
