// Which control a pointer touches. Objects are looked at in scene order (back to front), so the
// last one under the point is the topmost. A control is an object with a Button or pointer
// bindings; a picture covers what lies behind it, so a panel background in front of a control
// takes the touch away from it, and an open panel that holds the screen (platform/scene/modal.h)
// takes every touch away from what lies behind it. Pictures and controls inside a control (an
// animal button's picture and frame) belong to that control.
#pragma once

#include "platform/engine/types.h"
#include "platform/scene/scene.h"

namespace eng {

// Whether the world point lies in the object's rectangle (size times scale, turned with it).
bool contains(const GameObject& o, Vec3 world);

// The control under the world point, or null (nothing there, or covered by a picture).
GameObject* hitTest(const Scene& scene, Vec3 world);

// The object with swipe bindings under the world point, or null: the topmost one whose
// rectangle holds the point, unless a picture or a control of something else lies over it there.
GameObject* swipeTarget(const Scene& scene, Vec3 world);

}  // namespace eng
