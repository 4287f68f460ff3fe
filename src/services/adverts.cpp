// The controller's two calls into the advert service.
#include "core/gamemanager.h"
#include "services/ad_handler.h"

namespace game {

void gamemanager::Play_ReklamaMini() {
  if (auto* ads = Ad::AdHandler::instance(gameObject().scene())) ads->ShowBanner(true);
}

void gamemanager::Play_ReklamaBig() {
  if (auto* ads = Ad::AdHandler::instance(gameObject().scene())) ads->ShowInterstitialAd();
}

}  // namespace game
