/*
 * Serves the ads interface on a desktop without an ad network: loads report failure, no ad is ever
 * ready and showing one does nothing, yet each callback is still answered at once.
 */
#include <spdlog/spdlog.h>

#include "platform/ads_client.h"

namespace platform {

namespace {

class DesktopAdsClient final : public AdsClient {
  public:
    bool IsInitialised() const override { return initialised_; }
    void Initialise(std::function<void(bool)> done) override {
        // Set before done runs, so the callback already sees IsInitialised() as true.
        initialised_ = true;
        spdlog::info("ads: no ad network on the desktop; ads load and show nothing");
        done(true);
    }
    void LoadBanner(std::function<void(bool)> done) override { NoAd("banner", done); }
    bool BannerReady() const override { return false; }
    void ShowBanner() override {}
    void HideBanner() override {}
    void LoadInterstitial(std::function<void(bool)> done) override { NoAd("interstitial", done); }
    bool InterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    void LoadRewarded(std::function<void(bool)> done) override { NoAd("rewarded ad", done); }
    bool RewardedReady() const override { return false; }
    void ShowRewarded(std::function<void(RewardResult)> done) override {
        // A caller waiting for the reward gets its answer inside the call, so it is not left
        // hanging.
        done(RewardResult::Failed);
    }

  private:
    // The callback runs before the load call returns, so callers must be ready for that.
    static void NoAd(const char* kind, const std::function<void(bool)>& done) {
        spdlog::info("ads: no {} on the desktop", kind);
        done(false);
    }
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<AdsClient> MakeDesktopAdsClient() {
    return std::make_unique<DesktopAdsClient>();
}

}  // namespace platform
