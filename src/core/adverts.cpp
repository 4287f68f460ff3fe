// The controller's calls into the advert service and the analytics, through the service port:
// the subsystems reach the services only through these.
#include "core/controller.h"
#include "core/services.h"

namespace game {

void Controller::showBanner() {
  if (services_) services_->showBanner(gameObject().scene());
}

void Controller::showFullScreenAdvert() {
  if (services_) services_->showInterstitial(gameObject().scene());
}

void Controller::logEvent(const std::string& event) {
  if (services_) services_->logEvent(gameObject().scene(), event);
}

void Controller::logLevelUp(const std::string& name) {
  if (services_) services_->levelUp(gameObject().scene(), name);
}

}  // namespace game
