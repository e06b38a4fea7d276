#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/input.h"
#include "online/online_game_manager.h"
#include "ui/kesto_hud.h"

namespace online {

void OnLineGameManager::WatchConnection() {
    ConnectionHealth::Services watch;
    watch.joined = [this] { return IsJoinSuccess; };
    watch.emitPing = [this](const Payload& payload, GameSocket::Ack ack) {
        Emit("ping", payload, std::move(ack));
    };
    watch.currentAddress = services_.currentAddress ? services_.currentAddress
                                                    : [] { return std::optional<std::string>(); };
    watch.reachability = services_.reachability;
    health_ = std::make_unique<ConnectionHealth>(std::move(watch), start_.health);
    healthSubscriptions_.push_back(
        health_->onInternetDisconnected.Connect([this] { ShowLoadingScreen(); }));
    healthSubscriptions_.push_back(
        health_->onInternetConnected.Connect([this] { HideLoadingScreen(); }));

    Handle("connect", &OnLineGameManager::OnConnect);
    Handle("disconnect", &OnLineGameManager::OnDisconnect);
    Handle("connect_error", &OnLineGameManager::OnConnectError);
    Handle("pong", &OnLineGameManager::OnPong);
    Handle("knock_knock", &OnLineGameManager::OnKnockKnock);

    healthSubscriptions_.push_back(engine_.onPause.Connect([this](bool paused) {
        if (paused) {
            GoInBackground();
        } else {
            ComeInForground();
        }
    }));
    healthSubscriptions_.push_back(
        engine_.onFocus.Connect([this](bool focused) { OnFocus(focused); }));
    healthSubscriptions_.push_back(engine_.GetInput().AddKeyListener([this](engine::Key key) {
        if (key == engine::Key::M) {
            GoInBackground();
        } else if (key == engine::Key::N) {
            ComeInForground();
        }
    }));
    health_->Start();
}

void OnLineGameManager::Join() {
    Emit("join", JoinPayload(services_.authKey()), Guarded([this](const nlohmann::json& answer) {
             std::string why;
             std::optional<LobbyJoinAnswer> a = ReadLobbyJoinAnswer(answer, why);
             if (!a) {
                 LogDropped("join", why);
                 return;
             }
             if (a->status != 1) {
                 return;
             }
             // After the end the table is gone: the results stay until the player leaves them.
             if (ended_) {
                 return;
             }
             if (a->joined != 1) {
                 // Before a table was taken there is none to lose: the table join carries on,
                 // under its own time-out.
                 if (!hasTable) {
                     return;
                 }
                 HideHud();
                 LeaveToLobby();
                 return;
             }
             health_->pingCount = 0;
             if (!hasTable) {
                 // Seated by the server, but the answer was lost with the link: nothing is laid
                 // out yet, so the table is built whole, as for a seat already held.
                 OnSceneReloadJoinPreviousGame();
                 return;
             }
             BackgroundJoinPreviousGame();
         }));
}

void OnLineGameManager::OnConnect(const nlohmann::json&) {
    // The link came back: the server knows this socket only after a join.
    Join();
}

void OnLineGameManager::OnDisconnect(const nlohmann::json& payload) {
    spdlog::info("match socket disconnected ({})",
                 payload.is_string() ? payload.get<std::string>() : payload.dump());
    Toast("Something went wrong please check your internet");
}

void OnLineGameManager::OnConnectError(const nlohmann::json& payload) {
    spdlog::info("match socket could not connect: {}", payload.dump());
}

void OnLineGameManager::OnPong(const nlohmann::json&) {
    health_->pingCount = 0;
}

void OnLineGameManager::knock_knock() {
    Emit("knock_knock", Payload({{"test", "Hello"}}), Guarded([](const nlohmann::json& answer) {
             if (answer.is_object() && answer.value("status", 0) == 1) {
                 spdlog::info("knock_knock: {}", answer.value("test", nlohmann::json()).dump());
             }
         }));
}

void OnLineGameManager::OnKnockKnock(const nlohmann::json& payload) {
    spdlog::debug("knock_knock event: {}", payload.dump());
}

void OnLineGameManager::SendGameInBackgroundEmit() {
    Emit("go_in_background", EmptyPayload(), Guarded([](const nlohmann::json&) {}));
}

void OnLineGameManager::GoInBackground() {
    // A minimised window may be reported twice (minimised and hidden).
    if (inBackground_) {
        return;
    }
    inBackground_ = true;
    SendGameInBackgroundEmit();
    health_->Stop();
    IsJoinSuccess = false;
}

void OnLineGameManager::ComeInForground() {
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    health_->pingCount = 0;
    health_->Start();
    // Before a table was taken there is no match to rebuild: the join in flight carries on.
    if (!hasTable) {
        return;
    }
    ShowHud("Loading");
    BackgroundJoinPreviousGame();
}

void OnLineGameManager::OnFocus(bool focused) {
    if (!ISGameStarted) {
        return;
    }
    if (!focused) {
        ExitTime = engine_.Now();
        focusLost_ = true;
        return;
    }
    bool tooLong = focusLost_ && engine_.Now() - ExitTime > 90;
    ExitTime = 0;
    focusLost_ = false;
    if (tooLong) {
        ShowHud("Loading...");
        LeaveToLobby();
    }
}

void OnLineGameManager::ShowLoadingScreen() {
    reconnectNoticeShown_ = true;
    ui::KestoHud::Create(engine_).ShowHud(
        "Reconnecting...", true,
        "Your internet connection is not stable, please make sure that your internet is working "
        "while we are trying to reconnect you to the game.");
}

void OnLineGameManager::HideLoadingScreen() {
    // Only the reconnect notice goes: a "Loading" of a resume waits for its answer.
    if (!reconnectNoticeShown_) {
        return;
    }
    HideHud();
}

}  // namespace online
