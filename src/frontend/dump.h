// An object of the scene as one JSON line: what the runner's `dump` prints and the web page's
// tests read.
#pragma once

#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/view.h"

namespace frontend {

// The object as one JSON line; "null" for no object. Its "rect" is where `view` puts it on the
// screen, in pixels rounded to tenths (null without a view or a size).
std::string dumpObject(const eng::GameObject* o, const eng::View* view = nullptr);

}  // namespace frontend
