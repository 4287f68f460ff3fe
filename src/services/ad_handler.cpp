#include "services/ad_handler.h"

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace Ad {

// Copies only the unit ids; a clone gets its own client and ads through Start.
AdHandler::AdHandler(const AdHandler& o)
    : eng::Cloneable<AdHandler, eng::Behaviour>(o),
      bannerId(o.bannerId),
      interstitialId(o.interstitialId) {}

std::unique_ptr<eng::Component> AdHandler::load(const eng::JsonNode&, eng::SceneLinker& link) {
  auto h = std::make_unique<AdHandler>();
  // The ad unit ids belong to the advertising account: they come from the settings file.
  h->bannerId = link.engine().settings().get("ads.banner_id");
  h->interstitialId = link.engine().settings().get("ads.interstitial_id");
  return h;
}

void AdHandler::Awake() {
  eng::Scene& scene = gameObject().scene();
  if (AdHandler* other = instance(scene); other && other != this) {
    // A duplicate leaves with live_ unset, so Start creates no client for it and Update has
    // nothing to tick.
    scene.destroy(gameObject());
    return;
  }
  scene.setInstance(*this);
  live_ = true;
}

bool AdHandler::readNoAds() const {
  return engine().prefs().getInt(noAdsKey, 0) == 1;
}

void AdHandler::Start() {
  if (!live_) return;
  _noAds = readNoAds();
  client_ = makeHouseAdClient(engine());
  client_->Initialize([] {});
  if (!_noAds) {
    RequestInterstitialAd();
    RequestBanner();
  }
}

void AdHandler::Update() {
  if (client_) client_->tick();
}

void AdHandler::RequestBanner() {
  if (!client_) return;
  _banner = client_->CreateBanner(bannerId, AdSize::SmartBanner, AdPosition::Bottom);
  _banner->LoadAd(AdRequest{});
  // Loading must not put the banner on screen; it waits for ShowBanner(true).
  _banner->Hide();
}

void AdHandler::RequestInterstitialAd() {
  if (!client_) return;
  _interstitialAd = client_->CreateInterstitial(interstitialId);
  _interstitialAd->LoadAd(AdRequest{});
}

void AdHandler::ShowBanner(bool show) {
  _noAds = readNoAds();
  if (_noAds) return;
  if (!_banner) return;
  if (show)
    _banner->Show();
  else
    _banner->Hide();
}

void AdHandler::ShowInterstitialAd() {
  _noAds = readNoAds();
  if (_noAds) return;
  if (_interstitialAd && _interstitialAd->IsLoaded()) {
    _interstitialAd->Show();
    // Replaces the ad just shown, so the next one can load ahead of time.
    RequestInterstitialAd();
  }
}

std::string AdHandler::describe() const {
  nlohmann::ordered_json j;
  j["noAds"] = _noAds;
  j["banner"] = !_banner ? "none" : _banner->shown() ? "shown" : "hidden";
  // An ad neither loaded nor loading also reads "none".
  j["interstitial"] = !_interstitialAd               ? "none"
                      : _interstitialAd->IsLoaded()  ? "loaded"
                      : _interstitialAd->IsLoading() ? "loading"
                                                     : "none";
  return j.dump();
}

}  // namespace Ad
