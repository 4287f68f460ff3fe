// The composition root: registers the game's component types (the controller, the subsystems'
// components and the services, wiring the controller to the services above it), loads the scene
// and runs the start-up and the first frame. Shared by every front end.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"

namespace game {

// Registers every component type that the scene file may name.
void registerComponents(eng::ComponentTypes& types);

// Loads `dataDir`/scene.json into `engine`, then runs start-up and the first frame.
// False when the scene or the game's data cannot be used; `error` then says why.
bool boot(eng::Engine& engine, const std::filesystem::path& dataDir, eng::SceneInfo& info,
          std::string& error);

}  // namespace game
