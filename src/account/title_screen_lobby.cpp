/*
 * Joins the player's account to the lobby socket and keeps a local clock that is seeded from the
 * server. A join starts from a delayed task or from the socket connecting, and both paths end in
 * RegisterSocket, which does nothing once ISRegistred is set. The join acknowledgement passes
 * through ReadServerTime first, so a reply without a usable time ends the join there. Socket
 * callbacks that touch the screen carry a weak_ptr to alive_ beside the raw this and test it
 * before using any member.
 */
#include <ctime>

#include <spdlog/spdlog.h>

#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "account/title_screen.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "ui/menu_style.h"

namespace account {

namespace {

constexpr double kResumeDelaySeconds = 2;
constexpr double kRegisterDelaySeconds = 2;

// The text between the first pair of double quotes of the value's JSON form.
std::optional<int64_t> QuotedMilliseconds(const nlohmann::json& value) {
    // A JSON string dumps with its quotes, so "1700000000000" yields the digits between them. A
    // bare number has no quotes and gives nullopt.
    std::string text = value.dump();
    size_t open = text.find('"');
    // A missing opening quote is carried over into close, so the single test below covers both
    // quotes.
    size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::string digits = text.substr(open + 1, close - open - 1);
    try {
        size_t used = 0;
        long long ms = std::stoll(digits, &used);
        // stoll stops at the first character it can't use: "12ab" gives 12 with 2 of 4 characters
        // used, and is refused. Empty or overflowing text throws and ends in the catch.
        if (used != digits.size()) {
            return std::nullopt;
        }
        return ms;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void TitleScreen::StartRegisterSocketLater() {
    tasks_.Start(RegisterSocketLater());
}

engine::Task TitleScreen::RegisterSocketLater() {
    co_await engine::Wait(kRegisterDelaySeconds);
    RegisterSocket();
}

void TitleScreen::RegisterSocket() {
    if (ISRegistred || !services_.socket) {
        return;
    }
    std::string token = GameDefaults::AUTH_KEY();
    if (token.empty()) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    services_.socket->Emit("join", {{"token", token}}, [this, alive](const nlohmann::json& ack) {
        if (alive.expired()) {
            return;
        }
        // The status is looked at afterwards, so a refused join that carries a valid time still
        // sets the clock.
        if (!ReadServerTime(ack)) {
            return;
        }
        // A refusal carries a status (and the server time); an answer without one is taken as
        // the server's consent.
        if (std::optional<int> status = FieldInt(ack, "status"); status && *status != 1) {
            spdlog::warn("lobby: join refused (status {}): {}", *status,
                         FieldText(ack, "message").value_or(""));
            return;
        }
        ISRegistred = true;
        if (FieldInt(ack, "joined").value_or(0) == 1) {
            AlreadyJoined = true;
            services_.feedback->ShowHud("Loading...");
            // The screen is passed as a parameter, not captured: the lambda object is gone after
            // this statement, while a coroutine's parameters live in its own frame across the
            // wait.
            tasks_.Start([](TitleScreen* self) -> engine::Task {
                co_await engine::Wait(kResumeDelaySeconds);
                if (self->services_.loadScene) {
                    self->services_.loadScene(3);
                }
            }(this));
            return;
        }
        services_.socket->Emit("get_online_players", nlohmann::ordered_json::object(),
                               [](const nlohmann::json& countAck) {
                                   spdlog::debug("lobby: {} players online",
                                                 FieldInt(countAck, "count").value_or(0));
                               });
        services_.feedback->HudHide();
    });
}

bool TitleScreen::ReadServerTime(const nlohmann::json& ack) {
    if (!ack.is_object() || !ack.contains("server_time")) {
        spdlog::info("lobby: acknowledgement without server_time");
        return false;
    }
    std::optional<int64_t> ms = QuotedMilliseconds(ack["server_time"]);
    if (!ms) {
        spdlog::info("lobby: server_time is not a quoted count of milliseconds");
        return false;
    }
    // Up to the end of the year 9999 either way: the clock then ticks on for ever without
    // overflowing, and every moment has a calendar date.
    constexpr int64_t kMaxServerMs = 253402300799999;
    // Returning before SetServerClock leaves a clock that is already running untouched.
    if (*ms > kMaxServerMs || *ms < -kMaxServerMs) {
        spdlog::warn("lobby: server_time {} is out of range, ignored", *ms);
        return false;
    }
    SetServerClock(*ms);
    return true;
}

void TitleScreen::SetServerClock(int64_t ms) {
    // The value must be set before the task starts, because ServerClockSequence dereferences it.
    // Stopping the old task keeps two tickers from adding 2000 ms each second.
    serverClockMs_ = ms;
    tasks_.Stop(clockTask_);
    clockTask_ = tasks_.Start(ServerClockSequence());
}

engine::Task TitleScreen::ServerClockSequence() {
    for (;;) {
        co_await engine::Wait(1);
        *serverClockMs_ += 1000;
    }
}

std::string TitleScreen::ServerClockText() const {
    if (!serverClockMs_) {
        return {};
    }
    // Whole seconds are enough for the text: 1700000000999 becomes 1700000000. The conversion
    // below uses the device's time zone.
    std::time_t seconds = static_cast<std::time_t>(*serverClockMs_ / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void TitleScreen::Check_ServerTime() {
    if (!services_.socket) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    services_.socket->Emit("srever_time", nlohmann::ordered_json::object(),
                           [this, alive](const nlohmann::json& ack) {
                               if (!alive.expired()) {
                                   ReadServerTime(ack);
                               }
                           });
}

void TitleScreen::OnConnect() {
    // The socket id is the extra condition here; RegisterSocket repeats the other two tests for
    // its delayed caller.
    if (!services_.socket->Id().empty() && !GameDefaults::AUTH_KEY().empty() && !ISRegistred) {
        RegisterSocket();
    }
}

void TitleScreen::Onbroadcast_count(const nlohmann::json& args) {
    // The count may come inside an argument array or bare: [{"count":12}] and {"count":12} both
    // show 12.
    const nlohmann::json& payload = args.is_array() && !args.empty() ? args[0] : args;
    if (std::optional<int> count = FieldInt(payload, "count"); count && txtOnlinePlayerCount) {
        txtOnlinePlayerCount->text = std::to_string(*count);
        txtOnlinePlayerCount->textColor = ui::style::kGold;
    }
}

void TitleScreen::ShowLobbyConnection(bool connected) {
    lobbyOnline_ = connected;
    // Going offline blanks the count at once. Coming online leaves the placeholder until
    // Onbroadcast_count brings a number.
    if (!connected && txtOnlinePlayerCount) {
        txtOnlinePlayerCount->text = kNoCount;
        txtOnlinePlayerCount->textColor = ui::style::kMutedInk;
    }
}

}  // namespace account
