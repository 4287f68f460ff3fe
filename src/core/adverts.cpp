// The controller's two calls into the advert service, through the service port.
#include "core/controller.h"
#include "core/services.h"

namespace game {

void Controller::Play_ReklamaMini() {
  if (services_) services_->showBanner(gameObject().scene());
}

void Controller::Play_ReklamaBig() {
  if (services_) services_->showInterstitial(gameObject().scene());
}

}  // namespace game
