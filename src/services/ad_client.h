// The advertising client the advert service talks to, and the house-advert client the game
// ships with: it shows the studio's own adverts from local pictures, with no network.
//
// House client: the banner is the scene object "AdBanner" (a strip at the bottom of the screen),
// the full-screen advert the scene object "AdFull" (a panel with a close control). A load takes
// the setting "ads.load_seconds" of game time (default 1) and fails when "ads.fill" is "never".
// Every request and result is reported on the effect log as "ad ...".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace Ad {

struct AdRequest {};  // a request with no options
enum class AdSize { SmartBanner };
enum class AdPosition { Bottom };

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& r) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool shown() const = 0;  // asked to be on screen
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& r) = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool IsLoading() const = 0;
  virtual void Show() = 0;
};

class AdClient {
 public:
  virtual ~AdClient() = default;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                   AdPosition pos) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  // Called every frame on the main thread: finishes loads that are due.
  virtual void tick() = 0;
};

std::unique_ptr<AdClient> makeHouseAdClient(eng::Engine& engine);

}  // namespace Ad
