#include "game/boot.h"

#include <nlohmann/json.hpp>

#include "bubbles/bubble.h"
#include "catalogue/animal_button.h"
#include "core/controller.h"
#include "core/services.h"
#include "services/ad_handler.h"
#include "services/game_analytics.h"

namespace game {

namespace {

// The controller's port to the scene's advert service and analytics. It keeps nothing: each
// call finds the service in the scene it is given.
class SceneServices final : public ServicePort {
 public:
  void showBanner(eng::Scene& scene) const override {
    if (auto* ads = Ad::AdHandler::instance(scene)) ads->ShowBanner(true);
  }
  void showInterstitial(eng::Scene& scene) const override {
    if (auto* ads = Ad::AdHandler::instance(scene)) ads->ShowInterstitialAd();
  }
  void logEvent(eng::Scene& scene, const std::string& event) const override {
    if (auto* a = Analytics::GameAnalytics::gameAnalytics(scene)) a->LogEvent(event);
  }
  void levelUp(eng::Scene& scene, const std::string& name) const override {
    if (auto* a = Analytics::GameAnalytics::gameAnalytics(scene)) a->MyLevelUp(name);
  }
  std::string advertState(const eng::Scene& scene) const override {
    const auto* ads = Ad::AdHandler::instance(scene);
    return ads ? ads->describe() : "null";
  }
  std::string analyticsState(const eng::Scene& scene) const override {
    const auto* a = Analytics::GameAnalytics::gameAnalytics(scene);
    if (!a) return "null";
    nlohmann::ordered_json j = {{"canUse", a->canUse()}, {"disabled", a->disableAnalytics}};
    return j.dump();
  }
};

const SceneServices kSceneServices;

}  // namespace

void registerComponents(eng::ComponentTypes& types) {
  types.add("gamemanager", [](const eng::JsonNode& n, eng::SceneLinker& link) {
    auto c = Controller::load(n, link);
    static_cast<Controller&>(*c).useServices(&kSceneServices);
    return c;
  });
  types.add("ButMusic", [](const eng::JsonNode&, eng::SceneLinker&) {
    return std::make_unique<AnimalButton>();
  });
  types.add("buton", [](const eng::JsonNode&, eng::SceneLinker&) {
    return std::make_unique<PlainButton>();
  });
  types.add("PuzirDvig", &Bubble::load);
  types.add("AdHandler", &Ad::AdHandler::load);
  types.add("GameAnalytics", &Analytics::GameAnalytics::load);
}
bool boot(eng::Engine& engine, const std::filesystem::path& dataDir, eng::SceneInfo& info,
          std::string& error) {
  eng::ComponentTypes types;
  registerComponents(types);
  if (!eng::loadScene(engine, dataDir / "scene.json", types, info, error)) return false;
  // The game's texts in every language, which the controller writes from its start-up on (a
  // scene without the controller needs none).
  std::vector<Controller*> controllers;
  engine.scene().forEach([&](eng::GameObject& o) {
    if (auto* c = o.get<Controller>()) controllers.push_back(c);
    return true;
  });
  if (!controllers.empty()) {
    const std::shared_ptr<const Texts> texts = Texts::load(dataDir / "texts.json", error);
    if (!texts) return false;
    for (Controller* c : controllers) c->useTexts(texts);
  }
  // A component that could not wake (the catalogue data file of the controller) stops the game
  // before anything starts.
  if (engine.failed()) {
    error = engine.failure();
    return false;
  }
  engine.firstFrame();
  if (engine.failed()) {
    error = engine.failure();
    return false;
  }
  return true;
}

}  // namespace game
