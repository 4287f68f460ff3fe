// What the controller asks of the services that stand above it (adverts, analytics). The
// composition root (game/) hands the controller an implementation when it makes it; without
// one the advert and analytics calls do nothing and the runner's state shows no services. The
// subsystems reach the services only through the controller's calls (core/adverts.cpp).
#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace game {

class ServicePort {
 public:
  virtual ~ServicePort() = default;
  // Shows the small advert banner of the scene's advert service.
  virtual void showBanner(eng::Scene& scene) const = 0;
  // Shows the full-screen advert of the scene's advert service.
  virtual void showInterstitial(eng::Scene& scene) const = 0;
  // Tells the scene's analytics of a moment of play named `event`.
  virtual void logEvent(eng::Scene& scene, const std::string& event) const = 0;
  // Tells the scene's analytics that the player reached the level `name` (an animal's card).
  virtual void levelUp(eng::Scene& scene, const std::string& name) const = 0;
  // The advert service's and the analytics' parts of the runner's `state`, each one JSON value
  // ("null" when the scene has no such service).
  virtual std::string advertState(const eng::Scene& scene) const = 0;
  virtual std::string analyticsState(const eng::Scene& scene) const = 0;
};

}  // namespace game
