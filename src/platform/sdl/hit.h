// The hit tests live in the engine (platform/input/hit.h), shared with the headless runner's `tap`;
// the SDL backend uses them under its own names.
#pragma once

#include "platform/input/hit.h"

namespace eng::sdl {
using eng::contains;
using eng::hitTest;
using eng::swipeTarget;
}  // namespace eng::sdl
