// The controller's two calls into the advert service, through the service port.
#include "core/gamemanager.h"
#include "core/services.h"

namespace game {

void gamemanager::Play_ReklamaMini() {
  if (services_) services_->showBanner(gameObject().scene());
}

void gamemanager::Play_ReklamaBig() {
  if (services_) services_->showInterstitial(gameObject().scene());
}

}  // namespace game
