/*
 * Stands between the game and the ad client and keeps flags for what is loaded, visible or
 * removed. Init comes first, since it creates the client; until then the load, show and hide calls
 * find none and log a warning. Results arrive in callbacks that update the flags or emit the
 * reward signal, and those that touch the manager first check that it still exists. The removal of
 * ads is stored in the preferences and read back by Init.
 */
#include "platform/my_ad_manager.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace platform {

// The first call creates the manager and gives it to the engine's app-wide store, where later
// calls find it. Init is left to the caller.
MyAdManager& MyAdManager::Instance(engine::Engine& engine) {
    if (auto* ads = engine.AppWide().Get<MyAdManager>()) {
        return *ads;
    }
    return *engine.AppWide().Offer(std::make_unique<MyAdManager>(engine, MakeDesktopAdsClient));
}

MyAdManager::MyAdManager(engine::Engine& engine, ClientFactory takeClient)
    : engine_(engine), takeClient_(std::move(takeClient)) {}

void MyAdManager::Init() {
    if (IsInit) {
        return;
    }
    // A client whose start failed is kept, so a further Init tries to start the same one again.
    if (!client_) {
        client_ = takeClient_();
    }
    if (!client_->IsInitialised()) {
        // The callback captures nothing: IsInit belongs to no single manager, so no alive_ check
        // is needed.
        client_->Initialise([](bool ok) {
            if (ok) {
                IsInit = true;
            } else {
                spdlog::info("ads: the SDK did not start");
            }
        });
    }
    IsAdRemoved = engine_.Prefs().GetInt(kAdRemoveKey, 0) == 1;
}

AdsClient* MyAdManager::Client(const char* operation) {
    if (!client_) {
        spdlog::warn("ads: {} before Init", operation);
    }
    return client_.get();
}

void MyAdManager::LoadBanner() {
    if (auto* client = Client("LoadBanner")) {
        // The token is captured weakly so that it expires with the manager; a shared copy in the
        // callback would keep it alive and defeat the check.
        std::weak_ptr<bool> alive = alive_;
        client->LoadBanner([this, alive](bool ok) {
            if (!alive.expired()) {
                IsBannerLoaded = ok;
            }
        });
    }
}

void MyAdManager::ShowBanner() {
    auto* client = Client("ShowBanner");
    if (client == nullptr || IsAdRemoved) {
        return;
    }
    // Set even when no banner is ready, so the flag tells what was asked for, not what is on the
    // screen.
    isBannerVisibal = true;
    if (client->BannerReady()) {
        client->ShowBanner();
    }
}

void MyAdManager::HideBanner() {
    if (auto* client = Client("HideBanner")) {
        isBannerVisibal = false;
        if (client->BannerReady()) {
            client->HideBanner();
        }
    }
}

void MyAdManager::LoadInterstitial() {
    if (auto* client = Client("LoadInterstitial")) {
        client->LoadInterstitial([](bool ok) {
            if (!ok) {
                spdlog::debug("ads: no interstitial loaded");
            }
        });
    }
}

void MyAdManager::ShowInterstitial() {
    if (auto* client = Client("ShowInterstitial"); client && client->InterstitialReady()) {
        client->ShowInterstitial();
    }
}

void MyAdManager::LoadRewarded() {
    if (auto* client = Client("LoadRewarded")) {
        std::weak_ptr<bool> alive = alive_;
        client->LoadRewarded([this, alive](bool ok) {
            if (!alive.expired()) {
                ISRewardAdLoaded = ok;
            }
        });
    }
}

void MyAdManager::ShowRewarded() {
    auto* client = Client("ShowRewarded");
    if (client != nullptr && client->RewardedReady()) {
        std::weak_ptr<bool> alive = alive_;
        client->ShowRewarded([this, alive](AdsClient::RewardResult result) {
            // Any result other than Finished emits nothing, so listeners hear only of ads that
            // earned the reward.
            if (!alive.expired() && result == AdsClient::RewardResult::Finished) {
                OnRewardAdFinish.Emit();
            }
        });
    }
    // Cleared whether or not an ad could be shown; the flag rises again only after another
    // successful LoadRewarded.
    ISRewardAdLoaded = false;
}

void MyAdManager::SetISAdRemoved() {
    engine_.Prefs().SetInt(kAdRemoveKey, 1);
    // Written out at once, so the removal does not depend on a later save. The stored 1 is the
    // value Init compares with.
    engine_.Prefs().Save();
    IsAdRemoved = true;
}

}  // namespace platform
