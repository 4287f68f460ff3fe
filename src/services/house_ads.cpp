/*
 * Plays the part of an advert network locally: a load is a timer on the engine's clock that tick()
 * completes, and showing an advert switches a named scene object on. The client hands ownership of
 * each advert to its caller and keeps plain pointers for tick() to walk. Adverts take themselves
 * off those pointers when destroyed, so the client must outlive them.
 */
#include <vector>

#include "services/ad_client.h"

namespace Ad {

namespace {

// One load's progress: pending until the clock reaches due, then loaded tells whether it was
// filled. The two are never true together.
struct Load {
  eng::Micros due = 0;
  bool pending = false;
  bool loaded = false;
};

class HouseClient;

class HouseBanner final : public BannerView {
 public:
  HouseBanner(HouseClient& c) : client_(c) {}
  ~HouseBanner() override;
  void LoadAd(const AdRequest&) override;
  void Show() override;
  void Hide() override;
  bool shown() const override { return shown_; }
  void update();
  Load load;

 private:
  HouseClient& client_;
  bool shown_ = false;
};

class HouseInterstitial final : public InterstitialAd {
 public:
  HouseInterstitial(HouseClient& c) : client_(c) {}
  ~HouseInterstitial() override;
  void LoadAd(const AdRequest&) override;
  bool IsLoaded() const override { return load.loaded; }
  bool IsLoading() const override { return load.pending; }
  void Show() override;
  Load load;

 private:
  HouseClient& client_;
};

class HouseClient final : public AdClient {
 public:
  explicit HouseClient(eng::Engine& e) : engine_(e) {}
  void Initialize(std::function<void()> done) override {
    engine_.log().effect("ad", "init");
    // Called before Initialize returns, so the caller must be ready for it by then.
    if (done) done();
  }
  std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override {
    auto b = std::make_unique<HouseBanner>(*this);
    banner_ = b.get();
    return b;
  }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
    auto i = std::make_unique<HouseInterstitial>(*this);
    interstitials_.push_back(i.get());
    return i;
  }
  void tick() override {
    const eng::Micros now = engine_.clock().now();
    // finish() is true once per load, so each outcome is logged once. A banner told to show before
    // its advert came gets its strip from this update().
    if (banner_ && finish(banner_->load, now)) {
      engine_.log().effect("ad", banner_->load.loaded ? "banner loaded" : "banner failed");
      banner_->update();
    }
    for (HouseInterstitial* i : interstitials_)
      if (finish(i->load, now))
        engine_.log().effect("ad", i->load.loaded ? "interstitial loaded" : "interstitial failed");
  }

  // Starts or restarts a load, dropping the earlier result. With the default of 1 second, a load
  // begun at 5 s is due at 6 s; a negative setting counts as 0 and completes at the next tick.
  void begin(Load& l) {
    l.pending = true;
    l.loaded = false;
    const double secs = engine_.settings().number("ads.load_seconds", 1.0);
    l.due = engine_.clock().now() + eng::toMicros(secs < 0 ? 0 : secs);
  }
  void forget(HouseInterstitial* i) { std::erase(interstitials_, i); }
  // The comparison matters when a banner is replaced: the new one is created before the old one is
  // destroyed, and the old one must not clear the new one's pointer.
  void forget(HouseBanner* b) {
    if (banner_ == b) banner_ = nullptr;
  }
  void showObject(const char* name, bool on) {
    if (eng::GameObject* o = engine_.scene().findAny(name)) o->setActive(on);
  }
  eng::EffectLog& log() { return engine_.log(); }

 private:
  // True only on the tick that completes a pending load. The setting "never" makes it fail; any
  // other value fills it.
  bool finish(Load& l, eng::Micros now) {
    if (!l.pending || l.due > now) return false;
    l.pending = false;
    l.loaded = engine_.settings().get("ads.fill") != "never";
    return true;
  }
  eng::Engine& engine_;
  HouseBanner* banner_ = nullptr;
  std::vector<HouseInterstitial*> interstitials_;
};

void HouseBanner::LoadAd(const AdRequest&) {
  client_.log().effect("ad", "banner request");
  client_.begin(load);
}
void HouseBanner::Show() {
  client_.log().effect("ad", "banner show");
  shown_ = true;
  update();
}
void HouseBanner::Hide() {
  client_.log().effect("ad", "banner hide");
  shown_ = false;
  update();
}
// The strip is on screen while the banner is shown and its advert has loaded.
void HouseBanner::update() {
  client_.showObject("AdBanner", shown_ && load.loaded);
}

HouseBanner::~HouseBanner() {
  client_.forget(this);
}

HouseInterstitial::~HouseInterstitial() {
  client_.forget(this);
}
void HouseInterstitial::LoadAd(const AdRequest&) {
  client_.log().effect("ad", "interstitial request");
  client_.begin(load);
}
void HouseInterstitial::Show() {
  // Showing does not clear loaded; the next LoadAd does.
  if (!load.loaded) return;
  client_.log().effect("ad", "interstitial show");
  client_.showObject("AdFull", true);
}

}  // namespace

// The client keeps a reference to the engine, which must outlive it.
std::unique_ptr<AdClient> makeHouseAdClient(eng::Engine& engine) {
  return std::make_unique<HouseClient>(engine);
}

}  // namespace Ad
