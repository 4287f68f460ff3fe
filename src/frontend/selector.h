// The runner's selectors: NAME | NAME#K | tag:TAG#K, each optionally followed by /I/J...
// (children by index). NAME is the object of that name (an active one first), NAME#K the K-th of
// that name, tag:TAG#K the K-th with that tag.
#pragma once

#include <string>

#include "platform/scene/scene.h"

namespace frontend {

// The object `sel` names in `scene`; null when nothing matches (or the selector is malformed).
eng::GameObject* selectObject(eng::Scene& scene, const std::string& sel);

}  // namespace frontend
