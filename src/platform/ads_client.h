#pragma once

#include <functional>
#include <memory>

namespace platform {

// What an advertising SDK offers the game: initialisation, and banner, interstitial and rewarded
// ads that are loaded, then shown when ready. Completions may come later, on the logic thread.
class AdsClient {
  public:
    enum class RewardResult { Finished, Skipped, Failed };
    virtual ~AdsClient() = default;

    virtual bool IsInitialised() const = 0;
    virtual void Initialise(std::function<void(bool ok)> done) = 0;

    virtual void LoadBanner(std::function<void(bool ok)> done) = 0;
    virtual bool BannerReady() const = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    virtual void LoadInterstitial(std::function<void(bool ok)> done) = 0;
    virtual bool InterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;

    virtual void LoadRewarded(std::function<void(bool ok)> done) = 0;
    virtual bool RewardedReady() const = 0;
    virtual void ShowRewarded(std::function<void(RewardResult)> done) = 0;
};

// The desktop has no ad network: it initialises, every load fails and nothing is ever shown;
// each request leaves a log line.
std::unique_ptr<AdsClient> MakeDesktopAdsClient();

}  // namespace platform
