/*
 * Runs the money screens without a network or real time. Services() hands a controller callbacks
 * that record requests, toasts, taps, refreshes and the loading indicator in the fixture. A test
 * triggers an action, finds the waiting request with Pending, and resolves it with Answer, which
 * then runs the virtual clock so that the screen can react. Tap and TapAction press buttons in the
 * node tree through the engine's input.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "net/api_answer.h"
#include "wallet/wallet_services.h"

namespace wallettest {

// One request a money screen sent, answered by the test.
struct Sent {
    std::string path;
    std::vector<net::FormField> fields;
    engine::Resolver<net::ApiAnswer> resolve;
    bool answered = false;

    // An absent field gives nullopt and an empty one gives "", so a test can tell a field that was
    // left out from one sent blank.
    std::optional<std::string> Field(const std::string& name) const {
        for (const auto& f : fields) {
            if (f.name == name) {
                return f.value;
            }
        }
        return std::nullopt;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& f : fields) {
            names.push_back(f.name);
        }
        return names;
    }
};

// The setters write to the same public fields that tests read and set, so a test can change a flag
// after the screen is built and later see what the screen stored.
class FakeProfile final : public wallet::WalletProfile {
  public:
    std::string AuthKey() const override { return authKey; }
    std::string Phone() const override { return phone; }
    std::string UserId() const override { return userId; }
    float WinAmount() const override { return winAmount; }
    bool IsNameValid() const override { return nameValid; }
    bool IsAddressValid() const override { return addressValid; }
    void SetIsNameValid(bool valid) override { nameValid = valid; }
    void SetIsAddressValid(bool valid) override { addressValid = valid; }

    std::string authKey = "tok-1";
    std::string phone = "9876543210";
    std::string userId = "100042";
    float winAmount = 120;
    bool nameValid = true;
    bool addressValid = true;
};

inline nlohmann::json Envelope(int status, const std::string& message,
                               nlohmann::json data = nlohmann::json::object()) {
    return {{"status", status}, {"message", message}, {"data", std::move(data)}};
}

// The money screens on a virtual clock, every service recorded.
class WalletFixture : public ::testing::Test {
  protected:
    WalletFixture() : engine(clock) {
        root = engine.SceneLayer().Add<engine::Node>("TitleScreen");
        root->SetRect({0, 0, 1080, 1920});
        profile = std::make_shared<FakeProfile>();
    }

    // The callbacks capture this fixture, so they must not be called after it is gone. The profile
    // is shared, so later changes to it reach the screen, while developerMode is copied here and
    // later changes do not.
    wallet::WalletServices Services() {
        wallet::WalletServices s;
        s.post = [this](const std::string& path, std::vector<net::FormField> fields) {
            auto [future, resolve] = engine::MakeFuture<net::ApiAnswer>();
            sent.push_back({path, std::move(fields), resolve});
            return future;
        };
        s.profile = profile;
        s.showHud = [this](const std::string& message) {
            hudShown = true;
            hudMessage = message;
        };
        s.hudHide = [this] { hudShown = false; };
        s.toast = [this](const std::string& text) { toasts.push_back(text); };
        s.tap = [this] { ++taps; };
        s.refreshData = [this] { ++refreshes; };
        s.developerMode = developerMode;
        s.sessionData = "SESSION";
        return s;
    }

    // The pointer stays good while more requests are added, because push_back on a deque does not
    // move its elements; clearing sent ends it.
    Sent* Pending(const std::string& path) {
        for (auto& r : sent) {
            if (r.path == path && !r.answered) {
                return &r;
            }
        }
        return nullptr;
    }
    int Count(const std::string& path) const {
        int n = 0;
        for (const auto& r : sent) {
            n += r.path == path ? 1 : 0;
        }
        return n;
    }
    // Answers the oldest pending request to `path` with `body` (an empty error = received).
    void Answer(const std::string& path, const std::string& body, const std::string& error = {}) {
        Sent* r = Pending(path);
        ASSERT_NE(r, nullptr) << "nothing sent to " << path;
        // Marked before resolving, so that if the screen reacts with a new request to the same
        // path, Pending does not return this one again.
        r->answered = true;
        r->resolve(net::ReadApiAnswer(error.empty() ? 200 : 0, body, error));
        engine.RunFor(0.05);
    }
    // A bare string literal converts equally well to text and to JSON, so a raw body has to be
    // passed as std::string to choose the other overload.
    void Answer(const std::string& path, const nlohmann::json& envelope) {
        Answer(path, envelope.dump());
    }

    void Tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->Visible()) << node->Path() << " is not visible";
        ASSERT_TRUE(engine.GetInput().Tap(*node)) << node->Path() << " could not be tapped";
        engine.RunFor(0.05);
    }
    void TapAction(engine::Node& under, const std::string& action) {
        engine::Node* found = FindAction(under, action);
        ASSERT_NE(found, nullptr) << "no visible button for " << action;
        Tap(found);
    }
    // Searches depth first and passes over hidden buttons, so an action shared by several buttons
    // resolves to one that can be seen.
    static engine::Node* FindAction(engine::Node& under, const std::string& action) {
        if (auto* b = dynamic_cast<engine::Button*>(&under);
            b && b->action == action && b->Visible()) {
            return b;
        }
        for (const auto& child : under.Children()) {
            if (auto* found = FindAction(*child, action)) {
                return found;
            }
        }
        return nullptr;
    }

    engine::VirtualClock clock;
    engine::Engine engine;
    engine::Node* root = nullptr;
    std::shared_ptr<FakeProfile> profile;
    std::deque<Sent> sent;
    bool developerMode = false;
    bool hudShown = false;
    std::string hudMessage;
    std::vector<std::string> toasts;
    int taps = 0;
    int refreshes = 0;
};

// Runs the test body's dates in UTC and restores the zone afterwards.
class UtcZone {
  public:
    UtcZone() {
        if (const char* tz = std::getenv("TZ")) {
            // Copied, because setenv may invalidate the text that getenv returned.
            saved_ = tz;
        }
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone() {
        // A zone that was not set is removed again, since an empty TZ is not the same as none.
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

}  // namespace wallettest
