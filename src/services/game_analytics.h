// The analytics wrapper: turns moments of play into events. Every event is dropped when
// analytics is switched off in the scene or the client reported that it cannot work.
// One live wrapper per scene; a second one removes itself.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "services/analytics_client.h"

namespace Analytics {

class GameAnalytics final : public eng::Cloneable<GameAnalytics, eng::Behaviour> {
 public:
  GameAnalytics() = default;
  GameAnalytics(const GameAnalytics& o);

  // The one live wrapper of the scene, or null.
  static GameAnalytics* gameAnalytics(const eng::Scene& scene) {
    return scene.instance<GameAnalytics>();
  }

  bool disableAnalytics = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  void LogEvent(const std::string& eventName);
  void MyLevelUp(const std::string& puzid);
  void InterstitialAd();
  void RewardedAd();
  void BannerAd();
  void InAppPurchaseEvent();

  bool canUse() const { return _canUseAnalytics.load(); }
  // Replaces the client made at creation (the local one), for front ends that bring their own;
  // takes effect for the readiness check when called before Start.
  void useClient(std::unique_ptr<AnalyticsClient> client) { client_ = std::move(client); }
  static std::unique_ptr<eng::Component> load(const eng::JsonNode& n, eng::SceneLinker& link);

 private:
  static constexpr const char* RewardedVideoKey = "Rewarded_Video_Ad";
  static constexpr const char* BannerKey = "Banner_Ad";
  static constexpr const char* InterstitialKey = "Interstitial_Ad";

  bool guard() const { return _canUseAnalytics.load() && !disableAnalytics && client_; }
  void adImpression(const char* type);

  // Cleared from the readiness check's worker thread, read on the main thread.
  std::atomic<bool> _canUseAnalytics{true};
  std::unique_ptr<AnalyticsClient> client_;
  bool live_ = false;
};

}  // namespace Analytics
