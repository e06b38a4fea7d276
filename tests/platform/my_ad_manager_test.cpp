/*
 * Drives MyAdManager through a fake SDK client and checks when it loads, shows and reports ads.
 * The manager gets a factory rather than a client, so the fake comes into being only when Init
 * calls it, and tests must call Init before they touch the fake. The fake answers inside the call
 * and records what was shown or hidden, which lets results be checked at once without running
 * frames.
 */
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/engine.h"
#include "platform/my_ad_manager.h"

namespace {

using platform::AdsClient;
using platform::MyAdManager;

// An SDK whose answers the test gives.
class FakeAds final : public AdsClient {
  public:
    bool IsInitialised() const override { return initialised; }
    // Leaves initialised false even on success, so a second Init that is turned away cannot be
    // relying on IsInitialised.
    void Initialise(std::function<void(bool)> done) override {
        ++initialisations;
        done(initOk);
    }
    void LoadBanner(std::function<void(bool)> done) override {
        bannerReady = loadsSucceed;
        done(loadsSucceed);
    }
    bool BannerReady() const override { return bannerReady; }
    void ShowBanner() override { calls.push_back("show banner"); }
    void HideBanner() override { calls.push_back("hide banner"); }
    void LoadInterstitial(std::function<void(bool)> done) override {
        interstitialReady = loadsSucceed;
        done(loadsSucceed);
    }
    bool InterstitialReady() const override { return interstitialReady; }
    void ShowInterstitial() override { calls.push_back("show interstitial"); }
    void LoadRewarded(std::function<void(bool)> done) override {
        rewardedReady = loadsSucceed;
        done(loadsSucceed);
    }
    bool RewardedReady() const override { return rewardedReady; }
    void ShowRewarded(std::function<void(RewardResult)> done) override {
        calls.push_back("show rewarded");
        // The ad is used up before the result is handed over, so a callback already sees that none
        // is ready.
        rewardedReady = false;
        done(reward);
    }

    bool initialised = false;
    bool initOk = true;
    int initialisations = 0;
    bool loadsSucceed = true;
    bool bannerReady = false;
    bool interstitialReady = false;
    bool rewardedReady = false;
    RewardResult reward = RewardResult::Finished;
    std::vector<std::string> calls;
};

class AdManager : public ::testing::Test {
  protected:
    AdManager() : engine(clock) {
        // Both flags are static and outlive the manager, so a value left by an earlier test would
        // otherwise leak into this one.
        MyAdManager::IsInit = false;
        MyAdManager::IsAdRemoved = false;
        ads = std::make_unique<MyAdManager>(engine, [this] {
            auto client = std::make_unique<FakeAds>();
            fake = client.get();
            return client;
        });
    }
    engine::VirtualClock clock;
    engine::Engine engine;
    FakeAds* fake = nullptr;
    std::unique_ptr<MyAdManager> ads;
};

}  // namespace

TEST_F(AdManager, InitOnceAndTheRemovalPreference) {
    ads->ShowBanner();
    ads->LoadRewarded();
    EXPECT_EQ(fake, nullptr) << "nothing runs before Init takes the client";

    // Stored before Init because Init is what copies the preference into IsAdRemoved.
    engine.Prefs().SetInt("IsAdRemove", 1);
    ads->Init();
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(MyAdManager::IsInit);
    EXPECT_TRUE(MyAdManager::IsAdRemoved);
    ads->Init();
    EXPECT_EQ(fake->initialisations, 1);

    // With ads removed the banner is neither shown nor marked visible.
    ads->LoadBanner();
    EXPECT_TRUE(ads->IsBannerLoaded);
    ads->ShowBanner();
    EXPECT_FALSE(ads->isBannerVisibal);
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(AdManager, AFailedStartLeavesInitUnsetAndAbsentPreferenceReadsZero) {
    // Replaces the fixture's manager before Init has run. The client does not exist until then and
    // answers at once, so initOk has to be cleared inside the factory.
    ads = std::make_unique<MyAdManager>(engine, [this] {
        auto client = std::make_unique<FakeAds>();
        client->initOk = false;
        fake = client.get();
        return client;
    });
    ads->Init();
    EXPECT_FALSE(MyAdManager::IsInit);
    EXPECT_FALSE(MyAdManager::IsAdRemoved);
    ads->SetISAdRemoved();
    EXPECT_TRUE(MyAdManager::IsAdRemoved);
    EXPECT_EQ(engine.Prefs().GetInt("IsAdRemove"), 1);
}

TEST_F(AdManager, BannerAndInterstitialShowOnlyWhenReady) {
    ads->Init();
    ads->ShowBanner();
    EXPECT_TRUE(ads->isBannerVisibal) << "asked to be visible even before one is ready";
    EXPECT_TRUE(fake->calls.empty());
    fake->loadsSucceed = false;
    ads->LoadBanner();
    EXPECT_FALSE(ads->IsBannerLoaded);
    // No interstitial has been loaded yet, so this adds no call; the one in the final list comes
    // from the later ShowInterstitial.
    ads->ShowInterstitial();
    fake->loadsSucceed = true;
    ads->LoadBanner();
    ads->LoadInterstitial();
    ads->ShowBanner();
    ads->ShowInterstitial();
    ads->HideBanner();
    EXPECT_FALSE(ads->isBannerVisibal);
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"show banner", "show interstitial", "hide banner"}));
}

TEST_F(AdManager, RewardedRaisesTheEventOnlyWhenWatchedToTheEnd) {
    ads->Init();
    int finished = 0;
    auto subscription = ads->OnRewardAdFinish.Connect([&] { ++finished; });

    // Set by hand while the fake has no ad ready, so the flag and the SDK disagree; ShowRewarded
    // has to go by the SDK.
    ads->ISRewardAdLoaded = true;
    ads->ShowRewarded();
    EXPECT_FALSE(ads->ISRewardAdLoaded) << "no ready ad: the flag is cleared, nothing shown";
    EXPECT_TRUE(fake->calls.empty());

    struct Case {
        AdsClient::RewardResult result;
        int events;
    } cases[] = {{AdsClient::RewardResult::Skipped, 0},
                 {AdsClient::RewardResult::Failed, 0},
                 {AdsClient::RewardResult::Finished, 1}};
    for (const auto& c : cases) {
        // Reset for each case, so events counts one showing and not the running total.
        finished = 0;
        fake->reward = c.result;
        ads->LoadRewarded();
        EXPECT_TRUE(ads->ISRewardAdLoaded);
        ads->ShowRewarded();
        EXPECT_FALSE(ads->ISRewardAdLoaded);
        EXPECT_EQ(finished, c.events);
    }
}

TEST(DesktopAds, LoadsAndShowsNothing) {
    auto client = platform::MakeDesktopAdsClient();
    bool initialised = false;
    client->Initialise([&](bool ok) { initialised = ok; });
    EXPECT_TRUE(initialised);
    // Starts true so that false can come only from the callback, which proves that the load was
    // answered.
    bool loaded = true;
    client->LoadBanner([&](bool ok) { loaded = ok; });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(client->BannerReady());
    EXPECT_FALSE(client->InterstitialReady());
    EXPECT_FALSE(client->RewardedReady());
}
