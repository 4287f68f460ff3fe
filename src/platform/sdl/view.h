// The view lives in the engine (platform/scene/view.h); the SDL backend uses it under its own name.
#pragma once

#include "platform/scene/view.h"

namespace eng::sdl {
using View = eng::View;
}  // namespace eng::sdl
