/*
 * Runs the title menu without a server, socket or real device, on a clock that moves only when the
 * test says so. Requests and socket emits are recorded and stay open until the test answers them:
 * a test acts on the menu, looks up what was sent, answers it and lets engine time pass before
 * checking the result. Menu and test hold the same fakes through shared pointers. Values the menu
 * should find at its start, and the optional services, must be set before Build.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "account/player_prefs_x.h"
#include "account/remembered_login.h"
#include "account/title_screen.h"
#include "account/title_screen_services.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/image_picker.h"
#include "platform/secret_store.h"

namespace titletest {

// One request the menu sent, answered by the test.
struct SentRequest {
    std::string path;
    std::vector<net::FormPart> parts;
    // The flag as given to Post; PostRetried records true and Get records false.
    bool sessionData = true;
    // Completes the future the menu is holding; FakeApi::Resolve calls it with the parsed answer.
    engine::Resolver<account::ApiAnswer> resolve;

    // Looks at form fields only, not files. A field that was not sent gives nullopt, which a test
    // can tell from one sent empty.
    std::optional<std::string> Field(const std::string& name) const {
        for (const auto& part : parts) {
            if (auto* f = std::get_if<net::FormField>(&part); f && f->name == name) {
                return f->value;
            }
        }
        return std::nullopt;
    }
    // A file part without bytes counts as not sent.
    bool HasFile(const std::string& name) const {
        for (const auto& part : parts) {
            if (auto* f = std::get_if<net::FilePart>(&part); f && f->name == name) {
                return !f->bytes.empty();
            }
        }
        return false;
    }
};

class FakeApi final : public account::MenuApi {
  public:
    engine::Future<account::ApiAnswer> Post(const std::string& path,
                                            std::vector<net::FormPart> parts,
                                            bool sessionData) override {
        auto [future, resolve] = engine::MakeFuture<account::ApiAnswer>();
        // The resolver is kept beside the request and the future goes back open, so the menu waits
        // until the test answers.
        sent.push_back({path, std::move(parts), sessionData, resolve});
        return future;
    }
    engine::Future<account::ApiAnswer> PostRetried(const std::string& path,
                                                   std::vector<net::FormPart> parts) override {
        // Nothing is retried here: one call is one recorded request, which keeps Count exact.
        return Post(path, std::move(parts), true);
    }
    engine::Future<account::ApiAnswer> Get(const std::string& path) override {
        // Recorded like a post without parts, so Pending, Count and Answer work by path alone for
        // both kinds.
        return Post(path, {}, false);
    }
    engine::Future<bool> DownloadPicture(const std::string& url, const std::string&) override {
        downloads.push_back(url);
        auto [future, resolve] = engine::MakeFuture<bool>();
        // The download has failed before the menu gets the future. Tests see which address was
        // asked for, but no picture ever arrives.
        resolve(false);
        return future;
    }

    // The oldest unanswered request to `path`, or null.
    SentRequest* Pending(const std::string& path) {
        for (auto& r : sent) {
            // Answered requests stay in `sent` and are told apart by their address.
            if (r.path == path && !answered_.count(&r)) {
                return &r;
            }
        }
        return nullptr;
    }
    // Counts answered and open requests alike, so the number never falls.
    int Count(const std::string& path) const {
        int n = 0;
        for (const auto& r : sent) {
            n += r.path == path ? 1 : 0;
        }
        return n;
    }
    // Answers the oldest pending request to `path` with `body` as the server would.
    bool Answer(const std::string& path, const std::string& body) {
        net::HttpResponse response;
        response.statusCode = 200;
        response.body = body;
        return Resolve(path, response);
    }
    // Ends the oldest pending request to `path` without an answer: the server was not reached.
    bool Unreached(const std::string& path) {
        net::HttpResponse response;
        // Sets `unreachable` with an error text and leaves the body empty, unlike a refusal, which
        // arrives as an envelope with status 0.
        response.error = "Failed to connect to 127.0.0.1 port 9: Connection refused";
        response.unreachable = true;
        return Resolve(path, response);
    }
    // A std::string picks the overload above instead, so a test can also send a body that is no
    // envelope at all, such as an empty one.
    bool Answer(const std::string& path, const nlohmann::json& envelope) {
        return Answer(path, envelope.dump());
    }

    // A deque, because push_back leaves existing elements where they are. Both the pointers from
    // Pending and the keys of `answered_` depend on that; a vector would move the requests as it
    // grows.
    std::deque<SentRequest> sent;
    std::vector<std::string> downloads;

  private:
    bool Resolve(const std::string& path, const net::HttpResponse& response) {
        SentRequest* r = Pending(path);
        // Nothing is waiting on this path. The caller gets false and the menu sees nothing.
        if (r == nullptr) {
            return false;
        }
        // Marked before resolving, so that code run by the answer no longer finds this request
        // pending.
        answered_[r] = true;
        r->resolve(account::ApiExchange::ReadEnvelope(response));
        return true;
    }

    std::map<const SentRequest*, bool> answered_;
};

class FakeFeedback final : public account::MenuFeedback {
  public:
    void ShowHud(const std::string& message) override {
        hudShown = true;
        hudMessage = message;
        ++hudShows;
    }
    void HudHide() override { hudShown = false; }
    // Endings with an outcome are noted in hudEnds; the plain HudHide leaves no entry there.
    void HudHideSuccess() override {
        hudShown = false;
        hudEnds.push_back("success");
    }
    void HudHideFailed() override {
        hudShown = false;
        hudEnds.push_back("failed");
    }
    bool HudShowing() const override { return hudShown; }
    std::string HudMessage() const override { return hudMessage; }
    void ShowVersionUI() override { versionShown = true; }
    void ShowUnderMaintanceUI(const std::optional<std::string>& note) override {
        maintenanceShown = true;
        maintenanceNote = note;
    }
    void ShowWarning(const std::string& message, std::function<void()> onOk) override {
        warnings.push_back(message);
        // Kept, not run: a test presses OK by calling warningOk. A later warning replaces it,
        // while `warnings` keeps all the texts.
        warningOk = std::move(onOk);
    }

    bool hudShown = false;
    int hudShows = 0;
    std::vector<std::string> hudEnds;
    std::string hudMessage;
    bool versionShown = false;
    bool maintenanceShown = false;
    std::optional<std::string> maintenanceNote;
    std::vector<std::string> warnings;
    std::function<void()> warningOk;
};

class FakeSocket final : public account::LobbySocket {
  public:
    struct Emitted {
        std::string event;
        nlohmann::ordered_json payload;
        Ack ack;
    };
    engine::Subscription On(const std::string& event, Handler handler) override {
        uint64_t listener = next_++;
        // Handlers are stored under a running number, so ending one subscription removes that
        // handler alone. The event's entry stays behind with an empty map.
        handlers[event][listener] = std::move(handler);
        return engine::Subscription(lifetime_,
                                    [this, event, listener] { handlers[event].erase(listener); });
    }
    void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) override {
        // The acknowledgement waits here until AckLast runs it.
        emitted.push_back({event, payload, std::move(ack)});
    }
    // Emptying `id` is how a test makes the socket look disconnected.
    bool Connected() const override { return !id.empty(); }
    std::string Id() const override { return id; }
    void Close() override { ++closes; }

    void Fire(const std::string& event, const nlohmann::json& args = nlohmann::json::array()) {
        // A handler may subscribe or unsubscribe while it runs, which would upset a loop over the
        // live map. In return, a handler removed during the loop is still called this once.
        auto copy = handlers[event];
        for (auto& [_, h] : copy) {
            h(args);
        }
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : emitted) {
            n += e.event == event ? 1 : 0;
        }
        return n;
    }
    // Acknowledges the last emit of `event`.
    void AckLast(const std::string& event, const nlohmann::json& ack) {
        for (auto it = emitted.rbegin(); it != emitted.rend(); ++it) {
            if (it->event == event) {
                // Copied before the call, because the acknowledgement may make the menu emit
                // again. That can grow the vector and move the entry whose function is still
                // running.
                auto fn = it->ack;
                fn(ack);
                return;
            }
        }
        // Fails the test instead of passing silently when the menu never sent the event.
        ADD_FAILURE() << "no emit of " << event;
    }

    std::map<std::string, std::map<uint64_t, Handler>> handlers;
    std::vector<Emitted> emitted;
    std::string id = "sid-1";
    int closes = 0;

  private:
    uint64_t next_ = 1;
    engine::SubscriptionLifetime lifetime_ = engine::MakeSubscriptionLifetime();
};

class MemorySecrets final : public platform::SecretStore {
  public:
    // An unknown key reads as an empty string, and the lookup also adds an empty entry. Checking
    // `values.count` after a removal therefore works only if nothing has read the key since.
    std::string Get(const std::string& key) override { return values[key]; }
    bool Set(const std::string& key, const std::string& value) override {
        values[key] = value;
        return true;
    }
    void Remove(const std::string& key) override { values.erase(key); }
    bool IsSystemStore() const override { return true; }
    std::map<std::string, std::string> values;
};

class FakeDevice final : public account::MenuDevice {
  public:
    bool IsRooted() const override { return rooted; }
    void KeepScreenOn() override {}
    // Only noted, so the test process goes on.
    void Quit() override { quit = true; }
    bool rooted = false;
    bool quit = false;
};

// A profile record as the dev server sends it.
inline nlohmann::json Profile(bool otpVerified = true) {
    // Types are mixed as in the checks of ReadProfileRecord: "10.5" is text, 4.25 a number. The
    // token differs from the "tok-1" that tests store beforehand, so a later request shows whether
    // the menu took over the new one.
    return {{"token", "tok-2"},         {"otp_verified", otpVerified},
            {"email_verified", false},  {"isNameValid", true},
            {"isAddressValid", false},  {"username", "ravi_k"},
            {"name", "Ravi Kumar"},     {"profilepic", ""},
            {"referral_code", "RK123"}, {"email", "ravi@example.com"},
            {"mobileno", "9876543210"}, {"numeric_id", "100042"},
            {"main_wallet", "10.5"},    {"win_wallet", 4.25},
            {"total_match", 7},         {"total_win", "3"},
            {"facebook_id", ""}};
}

inline nlohmann::json Envelope(int status, const std::string& message,
                               nlohmann::json data = nlohmann::json::object()) {
    return {{"status", status}, {"message", message}, {"data", std::move(data)}};
}

// The menu on a virtual clock with every service faked.
class TitleFixture : public ::testing::Test {
  protected:
    TitleFixture() : engine(clock) {
        account::PlayerPrefsX::UseStore(nullptr);
        account::PlayerPrefsX::SetKey("test-device");
        // A static flag that outlives the menu; left set by one test, it would leak into the next.
        // The two settings above are static as well.
        account::TitleScreen::AlreadyJoined = false;
        api = std::make_shared<FakeApi>();
        feedback = std::make_shared<FakeFeedback>();
        socket = std::make_shared<FakeSocket>();
        secrets = std::make_shared<MemorySecrets>();
        device = std::make_shared<FakeDevice>();
    }

    // The fakes as the menu's services; scene loads are recorded unless `loadScene` is given.
    account::TitleScreenServices Services(std::function<void(int)> loadScene = {}) {
        account::TitleScreenServices services;
        services.api = api;
        services.feedback = feedback;
        services.socket = socket;
        services.secrets = secrets;
        services.device = device;
        // The recorder captures the fixture, which outlives the menu because it owns it.
        services.loadScene =
            loadScene ? std::move(loadScene) : [this](int index) { loadedScenes.push_back(index); };
        // These are copied at this moment. Changing the fixture's members later does not reach a
        // menu that is already built.
        services.picker = picker;
        services.saveScreenshot = saveScreenshot;
        services.picturesDir = picturesDir;
        services.settings = settings;
        return services;
    }

    // Builds the menu; `start` runs its start sequence for one frame.
    void Build(bool start = true) {
        root = engine.SceneLayer().Add<engine::Node>("TitleScreen");
        menu = std::make_unique<account::TitleScreen>(engine, *root, Services());
        // Without the start sequence the menu is merely constructed, which is enough for checks on
        // widgets and plain setters.
        if (start) {
            menu->Start();
            engine.Frame();
        }
    }

    // Lets slides finish and answers arrive.
    void Settle(double seconds = 0.6) { engine.RunFor(seconds); }

    // A null panel counts as hidden, so an expectation that something is not shown also passes
    // when the node does not exist.
    bool Shown(engine::Node* panel) const { return panel != nullptr && panel->Visible(); }

    // Goes through the engine's input, so a node that cannot be reached fails the test. A failed
    // ASSERT leaves only this helper; the test itself runs on.
    void Tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(engine.GetInput().Tap(*node)) << node->Path() << " could not be tapped";
    }

    // Has to stand before `engine`, which is constructed from it.
    engine::VirtualClock clock;
    engine::Engine engine;
    std::shared_ptr<FakeApi> api;
    std::shared_ptr<FakeFeedback> feedback;
    std::shared_ptr<FakeSocket> socket;
    std::shared_ptr<MemorySecrets> secrets;
    std::shared_ptr<FakeDevice> device;
    std::shared_ptr<platform::ImagePicker> picker;
    std::function<bool(const std::string&)> saveScreenshot;
    std::string picturesDir;
    account::AppSettings settings;
    engine::Node* root = nullptr;
    // Members are destroyed in reverse order, so the menu goes before the fakes and the engine it
    // uses.
    std::unique_ptr<account::TitleScreen> menu;
    std::vector<int> loadedScenes;
};

}  // namespace titletest
