/*
 * Fills the table of component types a scene file may name, then loads the scene and takes the
 * engine through its first frame. The table has to be complete before loading, because the loader
 * is handed it to create components. Failures come back as false with a text in error, taken from
 * the loader or from the engine.
 */
#include "core/boot.h"

#include "bubbles/puzir_dvig.h"
#include "catalogue/but_music.h"
#include "core/gamemanager.h"
#include "services/ad_handler.h"
#include "services/game_analytics.h"

namespace game {

void registerComponents(eng::ComponentTypes& types) {
  types.add("gamemanager", &gamemanager::load);
  types.add("ButMusic",
            [](const eng::JsonNode&, eng::SceneLinker&) { return std::make_unique<ButMusic>(); });
  types.add("buton",
            [](const eng::JsonNode&, eng::SceneLinker&) { return std::make_unique<buton>(); });
  types.add("PuzirDvig", &PuzirDvig::load);
  types.add("AdHandler", &Ad::AdHandler::load);
  types.add("GameAnalytics", &Analytics::GameAnalytics::load);
}

bool boot(eng::Engine& engine, const std::filesystem::path& dataDir, eng::SceneInfo& info,
          std::string& error) {
  eng::ComponentTypes types;
  registerComponents(types);
  if (!eng::loadScene(engine, dataDir / "scene.json", types, info, error)) return false;
  // A component that could not wake (the catalogue data file of the controller) stops the game
  // before anything starts.
  if (engine.failed()) {
    error = engine.failure();
    return false;
  }
  engine.firstFrame();
  // The first frame can record a failure too, so the check is repeated.
  if (engine.failed()) {
    error = engine.failure();
    return false;
  }
  return true;
}

}  // namespace game
