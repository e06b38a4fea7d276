/*
 * Runs an online match screen without a network: a scripted socket records the client's emits with
 * their acknowledgements, and a fixture builds the game manager against it on a virtual clock. A
 * test seats a player through the joinTable answer, starts the match by delivering startGame, then
 * sends throw and move requests and reads back what the client emitted. The `table` JSON is shared
 * state: Seat stores it, SetSquares edits it and MakeDiceRoll sends its squares. So Seat or
 * StartMatch has to come before SetSquares, and SetSquares before the throw request that should
 * carry the squares.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/board.h"
#include "core/token_node.h"
#include "engine/engine.h"
#include "engine/image_store.h"
#include "engine/input.h"
#include "engine/trace.h"
#include "online/game_socket.h"
#include "online/online_game_manager.h"
#include "platform/reachability.h"
#include "ui/kesto_hud.h"

namespace onlinetest {

using nlohmann::json;

// The server's side of the match socket, scripted by the test: it keeps what the client
// emitted (with the acknowledgement to answer it) and delivers events to the handlers.
class FakeServer final : public online::GameSocket {
  public:
    struct Sent {
        std::string event;
        nlohmann::ordered_json payload;
        Ack ack;
    };

    engine::Subscription On(const std::string& event, Handler handler) override {
        // Ids count up across all events and are not reused, so the removal below erases exactly
        // this handler even when one event has several.
        uint64_t id = nextId_++;
        handlers_[event].emplace_back(id, std::move(handler));
        return engine::Subscription(lifetime_, [this, event, id] {
            std::erase_if(handlers_[event], [id](const auto& h) { return h.first == id; });
        });
    }
    void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) override {
        // Recorded before an acknowledgement runs, so `sent` stays in emit order even if the
        // answer makes the client emit again.
        sent.push_back({event, payload, std::move(ack)});
        // The ping is answered inside the Emit call itself, before it returns. A ping without an
        // acknowledgement is just recorded.
        if (event == "ping" && answerPings && sent.back().ack) {
            sent.back().ack(json{{"status", 1}});
        }
    }
    bool Connected() const override { return true; }

    void Deliver(const std::string& event, const json& payload) {
        // Walks a copy, because a handler may subscribe or drop a subscription while it runs and
        // so change the list. A handler dropped during a delivery still receives that event. With
        // no handlers the delivery does nothing.
        auto copy = handlers_[event];
        for (auto& [id, handler] : copy) {
            handler(payload);
        }
    }
    size_t HandlerCount(const std::string& event) { return handlers_[event].size(); }

    // The emits of one event, oldest first.
    std::vector<Sent*> Of(const std::string& event) {
        std::vector<Sent*> out;
        for (Sent& s : sent) {
            if (s.event == event) {
                out.push_back(&s);
            }
        }
        return out;
    }
    // Null when the event was never emitted, which lets a test assert that nothing was sent.
    Sent* Last(const std::string& event) {
        auto all = Of(event);
        return all.empty() ? nullptr : all.back();
    }
    // Answers the last emit of the event.
    void Answer(const std::string& event, const json& answer) {
        Sent* s = Last(event);
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // runs on.
        ASSERT_NE(s, nullptr) << "nothing was sent as " << event;
        ASSERT_TRUE(static_cast<bool>(s->ack)) << event << " asked for no answer";
        s->ack(answer);
    }

    // A deque, because push_back leaves references to existing elements valid: Of and Last hand
    // out Sent pointers that tests keep while the client emits more.
    std::deque<Sent> sent;
    // A live server answers every ping at once.
    bool answerPings = true;

  private:
    engine::SubscriptionLifetime lifetime_ = engine::MakeSubscriptionLifetime();
    uint64_t nextId_ = 1;
    std::map<std::string, std::vector<std::pair<uint64_t, Handler>>> handlers_;
};

constexpr const char* kRoom = "970";

// An empty seat keeps its entry, with blank name, id and picture and 0 lives, so the index in the
// users array stays equal to the seat number. Seat 2 in play becomes "P2" with id "user2". A token
// at -1 is still in the yard.
inline json UserJson(int seat, bool active, std::vector<int> tokens = {-1, -1, -1, -1},
                     int life = 3) {
    return {{"name", active ? "P" + std::to_string(seat) : ""},
            {"id", active ? "user" + std::to_string(seat) : ""},
            {"numeric_id", ""},
            {"profile_pic", active ? "http://pics/" + std::to_string(seat) : ""},
            {"position", seat},
            {"is_active", active},
            {"is_done", false},
            {"is_left", false},
            {"six_rolled", 0},
            {"rank", 0},
            {"tokens", tokens},
            {"life", active ? life : 0}};
}

// Seats in play at a table of n: 2 -> 0, 2; 3 -> 0..2; 4 -> 0..3.
inline bool Plays(int seat, int players) {
    // A count other than 2, 3 or 4 puts no seat in play.
    return players == 4 || (players == 3 && seat <= 2) || (players == 2 && seat % 2 == 0);
}

// Fills the seats in play from the lowest up until `seated` of them are active. With 2 players,
// seated 1 activates seat 0 alone and seated 2 activates seats 0 and 2.
inline json TableJson(int players, int seated, const std::string& room = kRoom) {
    json users = json::array();
    int taken = 0;
    for (int s = 0; s < 4; ++s) {
        bool active = Plays(s, players) && taken < seated;
        taken += active ? 1 : 0;
        users.push_back(UserJson(s, active));
    }
    return {{"room", room},          {"created_by", ""},
            {"room_fee", 50},        {"no_of_players", players},
            {"users", users},        {"current_turn", 0},
            {"players_done", 0},     {"players_won", 0},
            {"room_type", "private"}};
}

// `seat` goes into "position", whose meaning depends on the message: the local seat in the
// joinTable answer, the seat to play first in startGame.
inline json RootJson(int players, int seat, int seated, int timerStart = 0) {
    return {
        {"status", 1},           {"message", ""},           {"table", TableJson(players, seated)},
        {"position", seat},      {"turn_start_at", 0},      {"dice", 0},
        {"game_started", false}, {"current_turn_type", ""}, {"timerStart", timerStart}};
}

// Entries are keyed by user id, not by seat number, and empty seats are left out, so an index in
// this list need not be a seat: with 2 players entry 1 is seat 2.
inline json TokensJson(const json& table) {
    json list = json::array();
    for (const json& u : table["users"]) {
        if (u["is_active"].get<bool>()) {
            list.push_back({{"user_id", u["id"]}, {"tokens", u["tokens"]}});
        }
    }
    return list;
}

// An online match screen on the virtual clock against a FakeServer.
struct OnlineFixture : ::testing::Test {
    // The order of these members matters: they are built from the top and destroyed from the
    // bottom, so the engine gets a finished clock and `gm` goes while the engine and the fixture's
    // server pointer still exist.
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
    std::unique_ptr<online::OnLineGameManager> gm;
    int lobbyLoads = 0;
    // Whether the screens that Seat starts play the local seat by themselves.
    bool autoplay = false;
    // Addresses the manager asked for, in order, including those that were not served.
    std::vector<std::string> pictures;
    // Pictures the fake picture server has, by address; any other download fails.
    std::map<std::string, engine::ImageData> servedPictures;
    json table;
    // The device's IPv6 address as the connection watch sees it.
    std::string address = "2001:db8::1";
    std::shared_ptr<platform::Reachability> reachability;

    OnlineFixture() { ui::KestoHud::Create(engine); }

    // Calling this again replaces the manager, but the new one is built before the old one is
    // released; a test that must not have both alive resets `gm` first.
    online::OnLineGameManager& Start(online::OnlineStart start = {}) {
        online::OnlineServices services;
        services.socket = server;
        services.loadPicture = [this](const std::string& url, const std::string& name) {
            pictures.push_back(url);
            // The future is resolved before it is returned, and a served picture is stored under
            // `name` before the answer is true, so a caller that sees true can look it up.
            auto [future, resolve] = engine::MakeFuture<bool>();
            auto served = servedPictures.find(url);
            if (served != servedPictures.end()) {
                engine.Images().Put(name, served->second);
            }
            resolve(served != servedPictures.end());
            return future;
        };
        services.authKey = [] { return std::string("secret-token"); };
        services.lastColor = [] { return 1; };
        services.vibration = [] { return false; };
        services.userName = [] { return std::string("me"); };
        services.goToLobby = [this] { ++lobbyLoads; };
        // Read at each call, so a test can change `address` in the middle of a match.
        // `reachability` below is copied here instead and has to be set before Start.
        services.currentAddress = [this] { return std::optional<std::string>(address); };
        services.reachability = reachability;
        gm = std::make_unique<online::OnLineGameManager>(engine, engine.SceneLayer(),
                                                         std::move(services), start);
        return *gm;
    }

    // Joins a private room and answers with the given seat at a table of `players`, all seated.
    online::OnLineGameManager& Seat(int players, int seat, int color = 0, bool full = true) {
        online::OnlineStart start;
        start.RoomCode = kRoom;
        start.LocalColor = color;
        start.autoplay = autoplay;
        Start(start);
        // Gives the manager time to emit joinTable; the Answer below fails if that has not
        // happened yet.
        engine.RunFor(2.3);
        // With `full` off a single seat is active, and that is seat 0 whatever `seat` says.
        json root = RootJson(players, seat, full ? players : 1);
        table = root["table"];
        server->Answer("joinTable", root);
        return *gm;
    }

    // Seats and starts the match with `first` to play.
    void StartMatch(int players, int seat, int first) {
        Seat(players, seat);
        // "position" now names the seat to play. The message carries a newly built table with the
        // tokens in the yard, while `table` from Seat remains the copy that later throw requests
        // use.
        json start = RootJson(players, first, players);
        start["room"] = kRoom;
        start["game_started"] = true;
        server->Deliver("startGame", start);
    }

    // A throw request with every seat's squares from `table`.
    void MakeDiceRoll(int seat, int dice, std::vector<int> rolled = {}) {
        // The list holds the turn's throws up to and including the coming one: dice 6 with {6, 6}
        // is a second six. Left empty, it becomes {dice}, the first throw of a turn.
        if (rolled.empty()) {
            rolled = {dice};
        }
        server->Deliver("make_diceroll", {{"room", kRoom},
                                          {"position", seat},
                                          {"dice", dice},
                                          {"dices_rolled", rolled},
                                          {"tokens", TokensJson(table)}});
    }
    void MakeMove(int seat, std::vector<int> values) {
        server->Deliver("make_move",
                        {{"room", kRoom}, {"position", seat}, {"dices_rolled", values}});
    }
    // Places a seat's tokens as the server would report them, through a throw request.
    void SetSquares(int seat, std::vector<int> squares) {
        // Nothing is sent here. The client learns the squares from the next MakeDiceRoll; MakeMove
        // carries none.
        table["users"][seat]["tokens"] = squares;
    }

    core::Player& Token(int seat, int k) {
        return gm->Game[static_cast<size_t>(seat)]->Player[static_cast<size_t>(k)];
    }
    bool Tappable(int seat, int k) { return Token(seat, k).view->tappable; }
    // Goes through the engine's input instead of calling the action, and tells whether the tap was
    // taken.
    bool Tap(engine::Node& node) { return engine.GetInput().Tap(node); }
};

}  // namespace onlinetest
