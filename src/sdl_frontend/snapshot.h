// One frame of a running engine's scene drawn with SDL's software renderer into a PNG: the
// desktop's --screenshot, after its script ran on the simulated clock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace sdl_frontend {

enum class Snapshot {
  Saved,     // drawn and written
  NotDrawn,  // the fonts or the renderer could not start
  NotSaved,  // drawn, but the PNG could not be written
};

// Draws the scene at the engine's screen size into the PNG `file`, and gives in `pictures` the
// files of the pictures that frame drew (as the resources found them). Unless Saved, `error`
// says what failed.
Snapshot drawSnapshot(eng::Engine& engine, const std::filesystem::path& file,
                      std::vector<std::string>& pictures, std::string& error);

}  // namespace sdl_frontend
