#pragma once

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "core/win_loss_screen.h"
#include "support/fault_proxy.h"
#include "table_support.h"

// Fault drills: headless clients on autoplay play public money matches of the dev server, each
// client behind its own FaultProxy, and the drill cuts, stalls or delays a client's link at
// chosen moments of a turn (the client's own throw, its own move, another seat's move, the end of
// the match), restarting the server on the same database between matches. Every match must still
// end with the server's ranking and amounts on every client's results screen, every balance the
// ledger's, and no life lost to a fault shorter than the turn.
namespace drill {

using Clock = std::chrono::steady_clock;
using tables::Seat;
using tables::TextOf;

enum class Moment { LocalThrow, LocalMove, OtherMove, EndGame, Restart };
enum class FaultKind { CutBefore, CutAfter, Stall, Delay, Restart };

inline const char* Name(Moment m) {
    static const char* names[] = {"own throw", "own move", "other's move", "end_game",
                                  "between matches"};
    return names[static_cast<int>(m)];
}
inline const char* Name(FaultKind k) {
    static const char* names[] = {"cut before", "cut after", "stall", "delay", "restart"};
    return names[static_cast<int>(k)];
}

struct DrillPlan {
    int matches = 2;
    // Faults while the match is played; one more during end_game when `endGameFault`.
    int faultsPerMatch = 4;
    bool endGameFault = true;
    // Squares every seat starts from, and values queued for the match's throws (empty: the
    // server's seeded dice).
    std::string tokens = "56,56,56,50";
    std::string dice;
    // The kinds of the faults in play, in turn, and of the end_game faults.
    std::vector<FaultKind> kinds = {FaultKind::CutBefore, FaultKind::CutAfter, FaultKind::Stall,
                                    FaultKind::Delay};
    std::vector<FaultKind> endKinds = {FaultKind::CutBefore, FaultKind::Stall, FaultKind::CutAfter};
    double turnSeconds = 8;
    // Faults last from 0.3 s up to this (and never beyond half the turn); one during end_game
    // ends while the results are still shown (a client on autoplay leaves them after 4 s), so
    // it hits the match rather than the menu's start.
    double longestFault = 4;
    double longestEndFault = 3;
    unsigned seed = 1;
    // Bound of one match, from the request for a table to both clients back in the lobby.
    double matchSeconds = 120;
};

struct FaultRecord {
    Moment moment;
    FaultKind kind;
    int client = 0;
    int match = 0;
    double seconds = 0;
    Clock::time_point at;
    std::optional<Clock::time_point> recovered;
    // The client's connection the fault hit; a cut has recovered once a later one resumes.
    int connection = 0;

    bool Cut() const { return kind == FaultKind::CutBefore || kind == FaultKind::CutAfter; }
    double RecoverSeconds() const {
        return recovered ? std::chrono::duration<double>(*recovered - at).count() : -1;
    }
};

class FaultDrill : public tables::TableTest {
  protected:
    struct Client {
        Seat seat;
        std::unique_ptr<testsupport::FaultProxy> proxy;
        int localSeat = -1;
        std::string room;
        // The last connection on which the Socket.IO session was made.
        int connected = 0;
        // The client's fault still running or waiting to recover, if any.
        int openFault = -1;
        // The room whose end_game the client has had.
        std::string endedRoom;
        // No new fault for the client before this.
        Clock::time_point quietUntil{};
    };

    void TearDown() override {
        if (HasFailure() || std::getenv("LUDO_DRILL_LOG") != nullptr) {
            std::lock_guard lock(mutex_);
            for (const std::string& line : log_) {
                std::cout << line << "\n";
            }
        }
        // The proxies call back into the drill: they go before it does.
        for (Client& c : clients_) {
            c.seat.ludo.reset();
            c.proxy.reset();
        }
        server_.reset();
        tables::TableTest::TearDown();
    }

    // Plays the plan's matches; the faults it set off (checked against the plan's rules as it
    // goes).
    std::vector<FaultRecord> Run(const DrillPlan& plan) {
        plan_ = plan;
        rng_.seed(plan.seed);
        serverArgs_ = {"--dev", "--turn-seconds", Text(plan.turnSeconds),          "--wait-seconds",
                       "60",    "--db",           (dir / "server.sqlite").string()};
        if (plan.dice.empty()) {
            serverArgs_.insert(serverArgs_.end(), {"--seed", std::to_string(plan.seed)});
        }
        server_ = std::make_unique<testsupport::DevServer>(serverArgs_);
        std::string base = std::to_string(9100000000LL + (getpid() % 10000) * 100);
        for (int i = 0; i < 2; ++i) {
            AddClient(base.substr(0, 9) + std::to_string(i));
        }
        for (Client& c : clients_) {
            EXPECT_TRUE(WaitLobby(c.seat)) << c.seat.mobile << " did not reach the lobby";
        }
        for (int m = 0; m < plan.matches && !::testing::Test::HasFatalFailure(); ++m) {
            if (m > 0) {
                RestartServer(m);
            }
            if (!PlayMatch(m)) {
                break;
            }
        }
        std::lock_guard lock(mutex_);
        return faults_;
    }

    static std::string Text(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

  private:
    void AddClient(const std::string& mobile) {
        auto answer = tables::CurlJson(
            "-X POST '" + server_->Url() + "/dev/account' -d mobile_no=" + mobile +
            " -d password=secret12 -d main_wallet=1000" + " -d username=p" + mobile);
        ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
        Client& c = clients_.emplace_back();
        size_t index = clients_.size() - 1;
        c.seat.mobile = mobile;
        c.seat.token = answer["data"].value("token", "");
        c.seat.dataDir = dir / mobile;
        c.proxy = std::make_unique<testsupport::FaultProxy>(server_->Port());
        c.proxy->SetWatch([this, index](const std::string& text, int connection) {
            OnServerMessage(index, text, connection);
        });
        c.seat.traces.push_back(dir / (mobile + ".trace"));
        c.seat.ludo = std::make_unique<tables::Ludo>(
            c.proxy->Url() + "/", c.proxy->SocketUrl(), c.seat.dataDir,
            std::vector<std::string>{"--autoplay", "--trace", c.seat.traces.back().string()});
        c.seat.ludo->Send(
            "until TitleUI visible 20\ntap Action_LoginOpen\nuntil LoginUI visible 5\n"
            "type inploginPhone " +
            mobile + "\ntype inploginpass secret12\ntap Action_Login");
    }

    // Stops the server and starts it again on the same database; the clients in the lobby
    // reconnect through their proxies, which now lead to the new port.
    void RestartServer(int match) {
        std::vector<int> before;
        for (Client& c : clients_) {
            before.push_back(c.proxy->Connections());
        }
        auto at = Clock::now();
        server_->Stop();
        server_ = std::make_unique<testsupport::DevServer>(serverArgs_);
        for (Client& c : clients_) {
            c.proxy->SetUpstream(server_->Port());
        }
        std::vector<FaultRecord> records;
        for (size_t i = 0; i < clients_.size(); ++i) {
            FaultRecord r{Moment::Restart, FaultKind::Restart, static_cast<int>(i), match};
            r.at = at;
            r.connection = before[i];
            // Back once a new connection has its Socket.IO session.
            auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline) {
                {
                    std::lock_guard lock(mutex_);
                    if (clients_[i].connected > before[i]) {
                        r.recovered = Clock::now();
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(r.recovered) << clients_[i].seat.mobile << " did not reconnect";
            records.push_back(r);
        }
        std::lock_guard lock(mutex_);
        faults_.insert(faults_.end(), records.begin(), records.end());
        Note("server restarted, clients back");
    }

    nlohmann::json DevUser(const std::string& mobile) {
        return tables::CurlJson("'" + server_->Url() + "/dev/user?mobile_no=" + mobile +
                                "'")["data"];
    }
    static double Number(const nlohmann::json& v) {
        return v.is_string() ? std::stod(v.get<std::string>()) : v.get<double>();
    }

    // One match: both clients ask for a two-seat table, play it out under the faults, and must
    // show the server's result and then the ledger's balances.
    bool PlayMatch(int match) {
        if (!plan_.dice.empty()) {
            // Queued for whichever table draws next, so that even the match's first throw,
            // drawn as it starts, is scripted.
            Post(*server_, "/dev/dice", "-d values=");
            Post(*server_, "/dev/dice", "-d values=" + plan_.dice);
        }
        std::vector<nlohmann::json> before;
        for (Client& c : clients_) {
            before.push_back(DevUser(c.seat.mobile));
            PlayForMoney(*c.seat.ludo, 0, 0);
        }
        auto deadline =
            Clock::now() + std::chrono::milliseconds(static_cast<int>(plan_.matchSeconds * 1000));
        std::string room;
        while (room.empty() && Clock::now() < deadline) {
            auto open = tables::CurlJson("'" + server_->Url() + "/dev/table'");
            for (const auto& t : open["data"]) {
                if (t.value("phase", "") == "playing" && t.value("seated", 0) == 2) {
                    room = t.value("room", "");
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (room.empty()) {
            ADD_FAILURE() << "match " << match << ": no table started";
            return false;
        }
        Note("match " + std::to_string(match) + " plays at table " + room);
        Post(*server_, "/dev/tokens", "-d room=" + room + " -d seat=0 -d tokens=" + plan_.tokens);
        Post(*server_, "/dev/tokens", "-d room=" + room + " -d seat=2 -d tokens=" + plan_.tokens);
        {
            std::lock_guard lock(mutex_);
            match_ = match;
            regularLeft_ = plan_.faultsPerMatch;
            endFaultDone_ = !plan_.endGameFault;
            armed_ = true;
        }

        // Every client's results screen, seen while it is shown (the bot leaves it by itself),
        // and the lowest life of each seat the server reported.
        std::vector<nlohmann::json> results(clients_.size());
        std::map<int, int> lowestLife;
        bool tableOpen = true;
        auto pending = [&] {
            return std::any_of(results.begin(), results.end(),
                               [](const nlohmann::json& r) { return r.is_null(); });
        };
        while ((pending() || tableOpen) && Clock::now() < deadline) {
            SettleTimedFaults(Clock::now());
            if (tableOpen) {
                auto t = Table(*server_, room);
                tableOpen = t.is_object();
                if (tableOpen && t.contains("table")) {
                    for (int s = 0; s < 4; ++s) {
                        const auto& u = t["table"]["users"][s];
                        if (u.value("is_active", false)) {
                            int life = u.value("life", 3);
                            lowestLife[s] = std::min(lowestLife.count(s) ? lowestLife[s] : 3, life);
                        }
                    }
                }
            }
            for (size_t i = 0; i < clients_.size(); ++i) {
                if (!results[i].is_null()) {
                    continue;
                }
                auto d = clients_[i].seat.ludo->Dump(10);
                if (d.is_object() &&
                    (signin::IsVisible(d, "WinUI") || signin::IsVisible(d, "LossUI"))) {
                    results[i] = d;
                }
                clients_[i].seat.ludo->Send("wait 0.1");
            }
        }
        {
            std::lock_guard lock(mutex_);
            armed_ = false;
        }
        Note("match " + std::to_string(match) + ": results seen");
        // A fault near the end may still be recovering (a cut link coming back).
        auto settle = Clock::now() + std::chrono::seconds(10);
        for (bool open = true; open && Clock::now() < settle;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SettleTimedFaults(Clock::now());
            std::lock_guard lock(mutex_);
            open = std::any_of(clients_.begin(), clients_.end(),
                               [](const Client& c) { return c.openFault >= 0; });
        }

        nlohmann::json end;
        {
            std::lock_guard lock(mutex_);
            end = endGames_[room];
            for (Client& c : clients_) {
                if (c.openFault >= 0) {
                    const FaultRecord& f = faults_[static_cast<size_t>(c.openFault)];
                    ADD_FAILURE() << "match " << match << ": " << Name(f.kind) << " at "
                                  << Name(f.moment) << " never recovered";
                    c.openFault = -1;
                }
            }
        }
        EXPECT_FALSE(tableOpen) << "match " << match << " in room " << room << " did not end";
        if (!end.is_object()) {
            ADD_FAILURE() << "match " << match << ": the server sent no end_game";
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < clients_.size(); ++i) {
            Client& c = clients_[i];
            int local = -1;
            {
                std::lock_guard lock(mutex_);
                local = c.localSeat;
            }
            if (results[i].is_null()) {
                ADD_FAILURE() << "match " << match << ": " << c.seat.mobile
                              << " never showed its results";
                ok = false;
                continue;
            }
            std::string why = ResultsDiffer(results[i], end, local, room);
            EXPECT_EQ(why, "") << "match " << match << ": " << c.seat.mobile;
            EXPECT_EQ(lowestLife.count(local) ? lowestLife[local] : 3, 3)
                << "match " << match << ": seat " << local << " (" << c.seat.mobile
                << ") lost a life to a fault shorter than the turn";
            // The ledger moved by the fee and the prize the screen showed.
            double amount = 0;
            for (const auto& e : end["game_data"]) {
                if (e.value("player_index", -1) == local) {
                    amount = Number(e["amount"]);
                }
            }
            auto after = DevUser(c.seat.mobile);
            EXPECT_DOUBLE_EQ(Number(after["win_wallet"]) - Number(before[i]["win_wallet"]), amount)
                << c.seat.mobile;
            EXPECT_DOUBLE_EQ(Number(before[i]["main_wallet"]) - Number(after["main_wallet"]), 20)
                << c.seat.mobile;
            ExpectLobbyBalancesOfServer(*server_, c.seat);
        }
        Note("match " + std::to_string(match) + ": lobby balances checked");
        auto invariant = tables::CurlJson("'" + server_->Url() + "/dev/invariant'");
        EXPECT_TRUE(invariant["data"].value("ok", false)) << invariant.dump();
        return ok;
    }

    // Why the results screen does not show the server's end of the match for seat `local`, or
    // "" when it does.
    static std::string ResultsDiffer(const nlohmann::json& dump, const nlohmann::json& end,
                                     int local, const std::string& room) {
        const nlohmann::json* mine = nullptr;
        const nlohmann::json* first = nullptr;
        for (const auto& e : end["game_data"]) {
            if (e.value("player_index", -1) == local) {
                mine = &e;
            }
            if (e.value("rank", 0) == 1) {
                first = &e;
            }
        }
        if (mine == nullptr || first == nullptr) {
            return "no entry of seat " + std::to_string(local) + " in " + end.dump();
        }
        auto amount = [](const nlohmann::json& e) { return core::AmountText(Number(e["amount"])); };
        std::vector<std::pair<std::string, std::string>> expected;
        if (mine->value("rank", 0) == 1) {
            expected = {
                {"WinUI/txtwinuserrank", "You are Winner"},
                {"WinUI/txtwinuseramount", "You are a winner of " + amount(*mine) + " credits"},
                {"WinUI/txtwinroomcode", "Room Code : " + room}};
        } else {
            expected = {{"LossUI/txtlossroomcode", "Room Code : " + room},
                        {"LossUI/Losser_0/txtName", first->value("name", "")},
                        {"LossUI/Losser_0/txtWinamount", amount(*first)},
                        {"LossUI/Losser_3/txtWinamount", amount(*mine)}};
        }
        for (const auto& [path, text] : expected) {
            const nlohmann::json* node = tables::FindPath(dump, path);
            std::string shown = node != nullptr ? node->value("text", "") : "(missing)";
            if (node == nullptr || !node->value("visible", false) || shown != text) {
                return path + " shows \"" + shown + "\", the server sent \"" + text + "\"";
            }
        }
        return "";
    }

    // Runs on a proxy's thread for every message the server sends a client.
    void OnServerMessage(size_t index, const std::string& text, int connection) {
        auto now = Clock::now();
        std::lock_guard lock(mutex_);
        SettleTimedFaults(now);
        Client& c = clients_[index];
        if (text.rfind("40", 0) == 0) {
            c.connected = connection;
            // A client that had the end of its match when the link went needs only the link.
            if (!c.room.empty() && c.endedRoom == c.room) {
                Recovered(index, connection, now);
            }
            return;
        }
        nlohmann::json packet;
        std::string event;
        // An event or an acknowledgement, either with an id before its arguments.
        bool isEvent = text.rfind("42", 0) == 0;
        if (!isEvent && text.rfind("43", 0) != 0) {
            return;
        }
        size_t at = 2;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        packet = nlohmann::json::parse(text.substr(at), nullptr, false);
        if (isEvent) {
            if (!packet.is_array() || packet.empty() || !packet[0].is_string()) {
                return;
            }
            event = packet[0];
        } else {
            event = "ack";
        }
        const nlohmann::json body = packet.is_array() && packet.size() > (event == "ack" ? 0u : 1u)
                                        ? packet[event == "ack" ? 0 : 1]
                                        : nlohmann::json();
        if (!body.is_object()) {
            return;
        }
        if (event == "ack") {
            if (body.contains("table") && body["position"].is_number()) {
                c.localSeat = body["position"];
                c.room = body["table"].value("room", "");
                // The answer of join_previous: the seat is back.
                if (body.contains("dices_rolled")) {
                    Recovered(index, connection, now);
                }
            }
            return;
        }
        if (event == "life_deduct" || event == "end_game" || event == "make_diceroll" ||
            event == "make_move") {
            Note("client " + std::to_string(index) + " (seat " + std::to_string(c.localSeat) +
                 ", connection " + std::to_string(connection) + ") got " + event + " " +
                 body.dump());
        }
        if (event == "end_game") {
            endGames_[c.room] = body;
            c.endedRoom = c.room;
            Recovered(index, connection, now);
        }
        MaybeFault(index, event, body, now);
    }

    // A line of the drill's log, shown when the test fails.
    void Note(const std::string& line) {
        std::lock_guard lock(mutex_);
        double t = std::chrono::duration<double>(Clock::now() - started_).count();
        log_.push_back(Text(std::round(t * 1000) / 1000) + " " + line);
    }

    void Recovered(size_t index, int connection, Clock::time_point now) {
        Client& c = clients_[index];
        if (c.openFault < 0) {
            return;
        }
        FaultRecord& f = faults_[static_cast<size_t>(c.openFault)];
        if (f.Cut() && connection > f.connection && now >= f.at) {
            f.recovered = now;
            c.openFault = -1;
            c.quietUntil = now + std::chrono::milliseconds(300);
            Note("recovered after " + Text(f.RecoverSeconds()) + " s");
        }
    }

    // A stall or delay has recovered when its time is up.
    void SettleTimedFaults(Clock::time_point now) {
        std::lock_guard lock(mutex_);
        for (Client& c : clients_) {
            if (c.openFault < 0) {
                continue;
            }
            FaultRecord& f = faults_[static_cast<size_t>(c.openFault)];
            auto end = f.at + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(f.seconds));
            if (!f.Cut() && now >= end) {
                f.recovered = end;
                c.openFault = -1;
                c.quietUntil = end + std::chrono::milliseconds(300);
            }
        }
    }

    void MaybeFault(size_t index, const std::string& event, const nlohmann::json& body,
                    Clock::time_point now) {
        Client& c = clients_[index];
        if (!armed_ || c.openFault >= 0 || c.localSeat < 0) {
            return;
        }
        std::optional<Moment> moment;
        if (event == "make_diceroll" && body.value("position", -1) == c.localSeat) {
            moment = Moment::LocalThrow;
        } else if (event == "make_move" && body.value("position", -1) == c.localSeat) {
            moment = Moment::LocalMove;
        } else if (event == "move_made" && body.value("player_index", -1) != c.localSeat) {
            moment = Moment::OtherMove;
        } else if (event == "end_game") {
            moment = Moment::EndGame;
        }
        if (!moment) {
            return;
        }
        static const Moment regular[] = {Moment::LocalThrow, Moment::LocalMove, Moment::OtherMove};
        FaultKind kind;
        if (*moment == Moment::EndGame) {
            // The first client to see the end without a fault of its own running takes it.
            if (endFaultDone_) {
                return;
            }
            endFaultDone_ = true;
            kind = plan_.endKinds[static_cast<size_t>(endFaults_++) % plan_.endKinds.size()];
        } else {
            // A client's faults in play come one at a time, with a breath between them; the two
            // clients' faults may overlap.
            if (regularLeft_ <= 0 || *moment != regular[nextRegular_ % 3] || now < c.quietUntil) {
                return;
            }
            kind = plan_.kinds[static_cast<size_t>(nextRegular_) % plan_.kinds.size()];
            ++nextRegular_;
            --regularLeft_;
        }
        // Every fault is well inside the turn time: the seat must not pay for it.
        double longest = std::min(plan_.longestFault, plan_.turnSeconds / 2);
        if (*moment == Moment::EndGame) {
            longest = std::min(longest, plan_.longestEndFault);
        }
        std::uniform_real_distribution<double> length(0.3, longest);
        FaultRecord f{*moment, kind, static_cast<int>(index), match_, length(rng_)};
        f.at = now;
        f.connection = c.proxy->Connections();
        switch (kind) {
            case FaultKind::CutBefore:
                c.proxy->Cut(f.seconds);
                break;
            case FaultKind::CutAfter: {
                double after = std::uniform_real_distribution<double>(0, 0.3)(rng_);
                f.at += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(after));
                c.proxy->CutAfter(after, f.seconds);
                break;
            }
            case FaultKind::Stall:
                c.proxy->Stall(f.seconds);
                break;
            case FaultKind::Delay:
                c.proxy->Delay(std::uniform_real_distribution<double>(0.1, 0.5)(rng_), f.seconds);
                break;
            case FaultKind::Restart:
                break;
        }
        Note(std::string(Name(kind)) + " of " + Text(f.seconds) + " s at " + Name(*moment) +
             " of client " + std::to_string(index));
        faults_.push_back(f);
        c.openFault = static_cast<int>(faults_.size()) - 1;
    }

    DrillPlan plan_;
    std::vector<std::string> serverArgs_;
    std::unique_ptr<testsupport::DevServer> server_;
    std::vector<Client> clients_;
    std::recursive_mutex mutex_;
    std::mt19937 rng_;
    std::vector<FaultRecord> faults_;
    std::map<std::string, nlohmann::json> endGames_;
    std::vector<std::string> log_;
    Clock::time_point started_ = Clock::now();
    bool armed_ = false;
    int match_ = 0;
    int regularLeft_ = 0;
    int nextRegular_ = 0;
    bool endFaultDone_ = true;
    int endFaults_ = 0;
};

// Count, recovered, mean and 99th percentile of the time to recover, of the given faults.
struct Figures {
    int faults = 0;
    int recovered = 0;
    double mean = 0;
    double p99 = 0;
};

inline Figures Summarise(const std::vector<FaultRecord>& faults,
                         const std::function<bool(const FaultRecord&)>& which) {
    Figures f;
    std::vector<double> times;
    for (const FaultRecord& r : faults) {
        if (!which(r)) {
            continue;
        }
        ++f.faults;
        if (r.recovered) {
            ++f.recovered;
            times.push_back(r.RecoverSeconds());
        }
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        for (double t : times) {
            f.mean += t / static_cast<double>(times.size());
        }
        f.p99 = times[std::min(times.size() - 1,
                               static_cast<size_t>(0.99 * static_cast<double>(times.size())))];
    }
    return f;
}

}  // namespace drill
