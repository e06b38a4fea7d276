#pragma once

#include <functional>
#include <memory>

#include "engine/signal.h"
#include "platform/ads_client.h"

namespace engine {
class Engine;
}

namespace platform {

// The advertising service: banner, interstitial and rewarded ads over the SDK's ads client, and
// the ad-removal preference ("IsAdRemove", a plain entry) that suppresses the banner. One for the
// whole run among the app-wide objects.
class MyAdManager {
  public:
    static constexpr const char* kAdRemoveKey = "IsAdRemove";
    using ClientFactory = std::function<std::unique_ptr<AdsClient>()>;

    // The instance of this engine, made on first use with the desktop's ads client.
    static MyAdManager& Instance(engine::Engine& engine);

    MyAdManager(engine::Engine& engine, ClientFactory takeClient);

    // Shared flags: the SDK reported a successful start; ads are removed.
    static inline bool IsInit = false;
    static inline bool IsAdRemoved = false;

    void Init();
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void LoadInterstitial();
    void ShowInterstitial();
    void LoadRewarded();
    void ShowRewarded();
    void SetISAdRemoved();

    bool ISRewardAdLoaded = false;
    bool IsBannerLoaded = false;
    bool isBannerVisibal = false;
    // Raised when a rewarded ad was watched to its end.
    engine::Signal<> OnRewardAdFinish;

  private:
    // The client Init took; null (logged) before that.
    AdsClient* Client(const char* operation);

    engine::Engine& engine_;
    ClientFactory takeClient_;
    std::unique_ptr<AdsClient> client_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
