#include "services/game_analytics.h"

#include "platform/engine/engine.h"

namespace Analytics {

// Only the setting is copied: the copy has no client and is not live until its own Awake runs.
GameAnalytics::GameAnalytics(const GameAnalytics& o)
    : eng::Cloneable<GameAnalytics, eng::Behaviour>(o), disableAnalytics(o.disableAnalytics) {}

std::unique_ptr<eng::Component> GameAnalytics::load(const eng::JsonNode& n, eng::SceneLinker&) {
  auto a = std::make_unique<GameAnalytics>();
  a->disableAnalytics = n.member("disableAnalytics").truth();
  return a;
}

void GameAnalytics::Awake() {
  eng::Scene& scene = gameObject().scene();
  if (GameAnalytics* other = gameAnalytics(scene); other && other != this) {
    scene.destroy(gameObject());
    return;
  }
  scene.setInstance(*this);
  live_ = true;
  client_ = makeLocalAnalyticsClient(scene.engine());
}

void GameAnalytics::Start() {
  if (!live_ || !client_) return;
  // Runs on a worker thread, so it touches nothing but the atomic flag. The flag starts true, so
  // events sent before the check ends still go out.
  client_->CheckAndFixDependenciesAsync([this](DependencyStatus s) {
    if (s != DependencyStatus::Available) _canUseAnalytics.store(false);
  });
}

void GameAnalytics::Update() {
  if (client_) client_->poll();
}

void GameAnalytics::LogEvent(const std::string& eventName) {
  if (guard()) client_->LogEvent(eventName);
}

void GameAnalytics::MyLevelUp(const std::string& puzid) {
  if (guard())
    client_->LogEvent(AnalyticsClient::kEventLevelUp, {{AnalyticsClient::kParameterLevel, puzid}});
}

void GameAnalytics::adImpression(const char* type) {
  if (guard()) client_->LogEvent(AnalyticsClient::kEventAdImpression, {{"Ad_Type", type}});
}

void GameAnalytics::InterstitialAd() {
  adImpression(InterstitialKey);
}
void GameAnalytics::RewardedAd() {
  adImpression(RewardedVideoKey);
}
void GameAnalytics::BannerAd() {
  adImpression(BannerKey);
}

void GameAnalytics::InAppPurchaseEvent() {
  if (guard()) client_->LogEvent(AnalyticsClient::kEventPurchase);
}

}  // namespace Analytics
