// The advert service: starts the advertising client, keeps one banner and one full-screen
// advert loaded and shows them when the controller asks. The stored preference "NoAds" = 1
// switches every advert off. One live service per scene; a second one removes itself.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "services/ad_client.h"

namespace Ad {

class AdHandler final : public eng::Cloneable<AdHandler, eng::Behaviour> {
 public:
  AdHandler() = default;
  AdHandler(const AdHandler& o);

  // The one live service of the scene, or null.
  static AdHandler* instance(const eng::Scene& scene) { return scene.instance<AdHandler>(); }

  void Awake() override;
  void Start() override;
  void Update() override;

  void ShowBanner(bool show);
  void ShowInterstitialAd();
  void RequestBanner();
  void RequestInterstitialAd();

  // {"noAds", "banner": "none|hidden|shown", "interstitial": "none|loading|loaded"}
  std::string describe() const;

  static std::unique_ptr<eng::Component> load(const eng::JsonNode& n, eng::SceneLinker& link);

 private:
  eng::Engine& engine() const { return gameObject().scene().engine(); }
  bool readNoAds() const;

  std::string bannerId;
  std::string interstitialId;
  std::unique_ptr<AdClient> client_;  // before the adverts: they are dropped first
  std::unique_ptr<InterstitialAd> _interstitialAd;
  std::unique_ptr<BannerView> _banner;
  bool _noAds = false;
  std::string noAdsKey = "NoAds";
  bool live_ = false;  // this object is the scene's instance
};

}  // namespace Ad
