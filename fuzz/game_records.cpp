/*
 * Parses the fuzzer's bytes once as JSON and hands the same value to a series of match-record
 * readers, aborting when a returned record holds a number or a list size outside its range. The
 * readers share one reason string. A refused input is an accepted outcome; what counts as a
 * failure is a record that breaks a range, or a refused root object without a reason.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "online/game_records.h"

namespace {

bool InSeat(int v) {
    return v >= 0 && v <= 3;
}

}  // namespace

// Any JSON text, read as every match record: a reader gives a record or a reason, never throws
// or crashes, and what it gives keeps seats, tokens, dice and squares in range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and the run ends before any reader sees it.
    nlohmann::json j =
        nlohmann::json::parse(reinterpret_cast<const char*>(data),
                              reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (j.is_discarded()) {
        return 0;
    }
    std::string why;
    auto check = [&why](bool ok) {
        if (!ok) {
            std::abort();
        }
        why.clear();
    };
    auto squaresOk = [](const std::array<int, 4>& squares) {
        for (int q : squares) {
            // Both ends belong to the range: -1 and 56 pass, 57 aborts the run.
            if (q < -1 || q > 56) {
                return false;
            }
        }
        return true;
    };
    // This reader has to run first: `why` is still empty here, so a non-empty reason in the else
    // branch can only come from this call.
    if (auto r = online::ReadRootObject(j, why)) {
        for (const online::User& u : r->table.users) {
            check(squaresOk(u.tokens));
        }
        check(InSeat(r->position) && r->dices_rolled.size() <= 3);
    } else {
        check(!why.empty());
    }
    std::string room;
    if (auto r = online::ReadStartGame(j, room, why)) {
        check(r->status == 1);
    }
    if (auto e = online::ReadMakeDiceRoll(j, why)) {
        check(InSeat(e->position) && e->dices_rolled.size() <= 3 && e->tokens.size() <= 4);
        for (const online::TokenData& t : e->tokens) {
            check(squaresOk(t.tokenTiles));
        }
    }
    if (auto e = online::ReadDiceRolled(j, why)) {
        check(InSeat(e->position) && e->dice_value >= 1 && e->dice_value <= 6);
    }
    if (auto e = online::ReadMakeMove(j, why)) {
        for (int v : e->dices_rolled) {
            check(v >= 1 && v <= 6);
        }
    }
    if (auto e = online::ReadMoveMade(j, why)) {
        // InSeat also serves for token indices, since both run from 0 to 3.
        check(InSeat(e->player_index) && InSeat(e->token_index));
    }
    if (auto e = online::ReadKillElements(j, why)) {
        for (const online::DeadToken& d : e->dead_tokens) {
            check(InSeat(d.user) && InSeat(d.token));
        }
    }
    if (auto e = online::ReadGameRanks(j, why)) {
        check(e->game_data.size() <= 4);
    }
    // The results of these four calls are dropped, as only their returning without a throw or
    // crash is tested.
    online::ReadPlayerJoin(j, why);
    online::ReadSeatEvent(j, why);
    online::ReadCompleteTurn(j, why);
    online::ReadTokenList(j, why);
    if (auto e = online::ReadReceivedEmoji(j, why)) {
        check(InSeat(e->position));
    }
    online::ReadDiceRolledAnswer(j, why);
    online::ReadLobbyJoinAnswer(j, why);
    return 0;
}
