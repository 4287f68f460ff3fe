// Pointers live in the engine (platform/input/pointers.h), shared with the headless runner's `tap`;
// the SDL backend uses them under its own name.
#pragma once

#include "platform/input/pointers.h"

namespace eng::sdl {
using Pointers = eng::Pointers;
}  // namespace eng::sdl
