/*
 * Turns the JSON payloads of a match into plain records and builds the payloads that go the other
 * way. Each public reader wraps its object in a Fields, reads the keys through it and ends in
 * Done, which gives the record only if no read failed. Nested records have their own readers, and
 * the text of an inner fault travels outward with the outer key put in front. Outgoing payloads
 * that carry fields go through Flat, which writes each value as a JSON string in the order given,
 * so numbers and die lists become text first.
 */
#include "online/game_records.h"

#include <charconv>
#include <cmath>

namespace online {

namespace {

using nlohmann::json;

// Bounds for the token squares read by Squares: -1 is the yard and 56 the last square accepted, so
// 57 or -2 fails the payload.
constexpr int kYard = -1;
constexpr int kHome = 56;

// Reads the fields of one object; the first fault is kept and every later read fails, so a
// reader can read all fields and look once at the end.
class Fields {
  public:
    // `either`: scalars may come as strings or as numbers (the five turn events).
    Fields(const json& j, bool either, std::string& error) : j_(j), either_(either), error_(error) {
        // A payload that is no object fails at once. Find then returns null before it touches j_,
        // so the reads that follow do nothing and the defaults stay.
        if (!j.is_object()) {
            Fail("", "the payload is not an object");
        }
    }

    bool Ok() const { return ok_; }

    void Text(const char* key, std::string& out, bool required) {
        const json* v = Find(key, required);
        if (v == nullptr) {
            return;
        }
        if (v->is_string()) {
            out = v->get<std::string>();
        } else if (either_ && v->is_number_integer()) {
            // An integer becomes its decimal text, 42 giving "42"; 4.5 or true still ends in the
            // fault below.
            out = v->dump();
        } else {
            Fail(key, "is not a string");
        }
    }

    // lo and hi are inclusive, and out is written only when type and range both pass, so after a
    // fault it still holds its default.
    void Int(const char* key, int& out, bool required, int lo, int hi) {
        const json* v = Find(key, required);
        if (v == nullptr) {
            return;
        }
        long long n = 0;
        // The JSON number is tried first, so 3 and 3.0 both give 3. Only with either_ is the
        // string "3" taken as well.
        if (v->is_number() && IntegralNumber(*v, n)) {
        } else if (either_ && v->is_string() && DecimalText(v->get_ref<const std::string&>(), n)) {
        } else {
            Fail(key, "is not a whole number");
            return;
        }
        // Compared as long long, so a value too large for int is refused before the cast could cut
        // it down.
        if (n < lo || n > hi) {
            Fail(key, "is out of range");
            return;
        }
        out = static_cast<int>(n);
    }

    // Takes no text even with either_, and has no range beyond the limits of IntegralNumber, which
    // writes out only on success.
    void Long(const char* key, long long& out) {
        const json* v = Find(key, false);
        if (v != nullptr && !(v->is_number() && IntegralNumber(*v, out))) {
            Fail(key, "is not a whole number");
        }
    }

    void Number(const char* key, double& out, bool required) {
        const json* v = Find(key, required);
        if (v == nullptr) {
            return;
        }
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            Fail(key, "is not a number");
            return;
        }
        out = v->get<double>();
    }

    void Bool(const char* key, bool& out) {
        const json* v = Find(key, false);
        if (v == nullptr) {
            return;
        }
        if (!v->is_boolean()) {
            Fail(key, "is not a boolean");
            return;
        }
        out = v->get<bool>();
    }

    // An array of numbers between lo and hi, with at least minSize and at most maxSize elements.
    void Ints(const char* key, std::vector<int>& out, bool required, size_t minSize, size_t maxSize,
              int lo, int hi) {
        // Elements must be JSON numbers even with either_: [6,3] passes, ["6",3] fails.
        const json* v = Find(key, required);
        if (v == nullptr) {
            return;
        }
        if (!v->is_array() || v->size() < minSize || v->size() > maxSize) {
            Fail(key, "is not an array of the right length");
            return;
        }
        // Collected aside and moved over at the end, so a bad third element does not leave out
        // half filled.
        std::vector<int> values;
        for (const json& e : *v) {
            long long n = 0;
            if (!e.is_number() || !IntegralNumber(e, n) || n < lo || n > hi) {
                Fail(key, "holds a value that is not a number in range");
                return;
            }
            values.push_back(static_cast<int>(n));
        }
        out = std::move(values);
    }

    void Squares(const char* key, std::array<int, 4>& out, bool required) {
        std::vector<int> values;
        // An absent optional list leaves values empty; the size test below then keeps the squares
        // out already had.
        Ints(key, values, required, 4, 4, kYard, kHome);
        if (ok_ && values.size() == 4) {
            std::copy(values.begin(), values.end(), out.begin());
        }
    }

    // An array of objects, each read by `read`; at most maxSize of them.
    template <typename T, typename Read>
    void Objects(const char* key, std::vector<T>& out, bool required, size_t maxSize, Read read) {
        const json* v = Find(key, required);
        if (v == nullptr) {
            return;
        }
        if (!v->is_array() || v->size() > maxSize) {
            Fail(key, "is not an array of the right length");
            return;
        }
        std::vector<T> items;
        for (const json& e : *v) {
            std::string inner;
            // The reader makes its own Fields, so how strictly an element is read is its own
            // choice and not taken from either_ here.
            std::optional<T> item = read(e, inner);
            if (!item) {
                // A seat with position 7 under users is reported as "users position is out of
                // range".
                Fail(key, inner);
                return;
            }
            items.push_back(std::move(*item));
        }
        out = std::move(items);
    }

    // Null means either an absent optional object or a fault; Ok tells the two apart.
    const json* Object(const char* key, bool required) {
        const json* v = Find(key, required);
        if (v != nullptr && !v->is_object()) {
            Fail(key, "is not an object");
            return nullptr;
        }
        return v;
    }

    void Fail(const std::string& key, const std::string& why) {
        if (ok_) {
            ok_ = false;
            // The empty key is for faults of the whole payload and for texts that already name
            // their key.
            error_ = key.empty() ? why : key + " " + why;
        }
    }

  private:
    const json* Find(const char* key, bool required) {
        if (!ok_) {
            return nullptr;
        }
        auto it = j_.find(key);
        // A JSON null counts as absent: a fault for a required key, the default for an optional
        // one.
        if (it == j_.end() || it->is_null()) {
            if (required) {
                Fail(key, "is missing");
            }
            return nullptr;
        }
        // Points into the payload itself, so it is good only while that payload lives unchanged.
        return &*it;
    }

    static bool IntegralNumber(const json& v, long long& out) {
        if (v.is_number_integer()) {
            // An unsigned value can exceed the largest long long, about 9.22e18, and would come
            // out negative; it is refused before the conversion.
            if (v.is_number_unsigned() && v.get<unsigned long long>() > 9000000000000000000ULL) {
                return false;
            }
            out = v.get<long long>();
            return true;
        }
        double d = v.get<double>();
        // Only whole doubles pass: 3.0 gives 3, 3.5 fails. Up to 9e15 a double holds each whole
        // number exactly, so the cast loses nothing.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) {
            return false;
        }
        out = static_cast<long long>(d);
        return true;
    }

    static bool DecimalText(const std::string& s, long long& out) {
        // Twelve characters cannot overflow a long long, whatever digits they hold.
        if (s.empty() || s.size() > 12) {
            return false;
        }
        // from_chars skips no blanks and takes no plus sign, and the test of end refuses trailing
        // text: "12" gives 12, while " 12", "+12" and "12a" fail.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    }

    // The payload and the error string are held by reference, so both must outlive the Fields.
    const json& j_;
    bool either_;
    std::string& error_;
    bool ok_ = true;
};

// The one place where the kept fault turns into an empty result; a reader that returned its record
// directly would hand out half-read values.
template <typename T>
std::optional<T> Done(const Fields& f, T value) {
    if (!f.Ok()) {
        return std::nullopt;
    }
    return value;
}

// Limit for numbers without a narrower range. It fits an int, which the cast in Int relies on.
constexpr int kBig = 1000000000;

// No key is required, so {} gives a seat with the defaults, but a key that is present must still
// have the right type and range.
std::optional<User> ReadUser(const json& j, std::string& error) {
    Fields f(j, false, error);
    User u;
    f.Text("name", u.name, false);
    f.Text("id", u.id, false);
    f.Text("numeric_id", u.numeric_id, false);
    f.Text("profile_pic", u.profile_pic, false);
    f.Int("position", u.position, false, 0, 3);
    f.Bool("is_active", u.is_active);
    f.Bool("is_done", u.is_done);
    f.Bool("is_left", u.is_left);
    f.Int("six_rolled", u.six_rolled, false, 0, kBig);
    f.Int("rank", u.rank, false, 0, 4);
    f.Squares("tokens", u.tokens, false);
    f.Int("life", u.life, false, -kBig, kBig);
    return Done(f, u);
}

std::optional<Table> ReadTable(const json& j, std::string& error) {
    Fields f(j, false, error);
    Table t;
    f.Text("room", t.room, true);
    f.Text("created_by", t.created_by, false);
    f.Int("room_fee", t.room_fee, false, 0, kBig);
    f.Int("no_of_players", t.no_of_players, true, 2, 4);
    f.Int("current_turn", t.current_turn, false, 0, 3);
    f.Int("players_done", t.players_done, false, 0, 4);
    f.Int("players_won", t.players_won, false, 0, 4);
    f.Text("room_type", t.room_type, false);
    std::vector<User> users;
    f.Objects("users", users, true, 4, ReadUser);
    // Objects only caps the list at four. The copy below fills a fixed array of four seats, so a
    // shorter list fails too, even when no_of_players is 2.
    if (f.Ok() && users.size() != 4) {
        f.Fail("users", "does not hold four seats");
    }
    if (f.Ok()) {
        std::copy(users.begin(), users.end(), t.users.begin());
    }
    return Done(f, t);
}

std::optional<TokenData> ReadTokenData(const json& j, std::string& error) {
    Fields f(j, false, error);
    TokenData t;
    f.Text("user_id", t.userId, true);
    f.Squares("tokens", t.tokenTiles, true);
    return Done(f, t);
}

std::optional<DeadToken> ReadDeadToken(const json& j, std::string& error) {
    Fields f(j, false, error);
    DeadToken d;
    // Seat and token serve as array indexes when the kill is played on the board, so both are
    // required and held to 0 to 3.
    f.Int("user", d.user, true, 0, 3);
    f.Int("token", d.token, true, 0, 3);
    return Done(f, d);
}

std::optional<GameData> ReadGameData(const json& j, std::string& error) {
    Fields f(j, false, error);
    GameData g;
    f.Int("player_index", g.player_index, true, 0, 3);
    f.Int("rank", g.rank, false, 0, 4);
    f.Number("amount", g.amount, false);
    f.Text("name", g.name, false);
    // A JSON number here, while ReadUser wants a string under the same key.
    f.Long("numeric_id", g.numeric_id);
    return Done(f, g);
}

// The RootObject fields of an object; a success (status 1) must carry a usable table.
void RootFields(Fields& f, RootObject& r) {
    f.Int("status", r.status, false, -kBig, kBig);
    f.Text("message", r.message, false);
    f.Int("position", r.position, false, 0, 3);
    f.Int("turn_start_at", r.turn_start_at, false, 0, kBig);
    f.Int("dice", r.dice, false, 0, 6);
    f.Bool("game_started", r.game_started);
    f.Text("current_turn_type", r.current_turn_type, false);
    f.Int("timerStart", r.timerStart, false, 0, kBig);
    f.Ints("dices_rolled", r.dices_rolled, false, 0, 3, 1, 6);
    // The status read above decides whether the table may be missing:
    // {"status":0,"message":"full"} passes with a default Table, while status 1 without a table
    // fails. A table that is present is checked whatever the status.
    const json* table = f.Object("table", r.status == 1);
    if (table != nullptr) {
        std::string inner;
        std::optional<Table> t = ReadTable(*table, inner);
        if (t) {
            r.table = std::move(*t);
        } else {
            // With the inner key already in the text, a bad seat reads "table users position is
            // out of range".
            f.Fail("table", inner);
        }
    }
}

}  // namespace

// A record can come back without a usable table when status is not 1, so callers look at status
// before they use r.table.
std::optional<RootObject> ReadRootObject(const json& j, std::string& error) {
    Fields f(j, false, error);
    RootObject r;
    if (f.Ok()) {
        RootFields(f, r);
    }
    return Done(f, r);
}

std::optional<RootObject> ReadStartGame(const json& j, std::string& room, std::string& error) {
    Fields f(j, false, error);
    RootObject r;
    // startGame is not an answer: it always carries the table.
    r.status = 1;
    // Goes to the out parameter, apart from the room inside the table. It can be set although a
    // later read fails, so it counts only together with a returned record.
    f.Text("room", room, true);
    if (f.Ok()) {
        RootFields(f, r);
    }
    // RootFields may have replaced the 1 with the payload's own status; setting it again means a
    // returned record carries 1.
    r.status = 1;
    return Done(f, r);
}

std::optional<PlayerJoinEvent> ReadPlayerJoin(const json& j, std::string& error) {
    Fields f(j, false, error);
    PlayerJoinEvent e;
    f.Text("room", e.room, true);
    f.Int("position", e.position, true, 0, 3);
    f.Text("name", e.name, true);
    std::string profile;
    f.Text("profile", profile, false);
    // Keeps a missing picture apart from an empty one: an absent or null key leaves e.profile
    // without a value, "" gives a present but empty string. The const j[...] needs the key to
    // exist, hence contains first.
    if (f.Ok() && j.contains("profile") && !j["profile"].is_null()) {
        e.profile = profile;
    }
    return Done(f, e);
}

std::optional<SeatEvent> ReadSeatEvent(const json& j, std::string& error) {
    Fields f(j, false, error);
    SeatEvent e;
    f.Text("room", e.room, true);
    f.Int("position", e.position, true, 0, 3);
    // Optional, so an event without a rank gives 0.
    f.Int("rank", e.rank, false, 0, 4);
    return Done(f, e);
}

std::optional<MakeDiceRollEvent> ReadMakeDiceRoll(const json& j, std::string& error) {
    // Read with either set, so a room of 12 and a position of "2" are both taken.
    Fields f(j, true, error);
    MakeDiceRollEvent e;
    f.Text("room", e.room, true);
    f.Int("position", e.position, true, 0, 3);
    f.Int("dice", e.dice, false, 0, 6);
    f.Ints("dices_rolled", e.dices_rolled, false, 0, 3, 1, 6);
    // ReadTokenData is strict even inside this event: a user_id must be a JSON string here.
    f.Objects("tokens", e.tokens, false, 4, ReadTokenData);
    return Done(f, e);
}

std::optional<DiceRolledEvent> ReadDiceRolled(const json& j, std::string& error) {
    Fields f(j, true, error);
    DiceRolledEvent e;
    f.Text("room", e.room, true);
    f.Int("position", e.position, true, 0, 3);
    // A finished throw must have a value from 1 to 6, whereas the optional dice of make_diceroll
    // may be 0.
    f.Int("dice_value", e.dice_value, true, 1, 6);
    return Done(f, e);
}

std::optional<MakeMoveEvent> ReadMakeMove(const json& j, std::string& error) {
    Fields f(j, true, error);
    MakeMoveEvent e;
    f.Text("room", e.room, true);
    f.Int("position", e.position, true, 0, 3);
    // An absent list and [] both give an empty vector.
    f.Ints("dices_rolled", e.dices_rolled, false, 0, 3, 1, 6);
    return Done(f, e);
}

std::optional<MoveMadeEvent> ReadMoveMade(const json& j, std::string& error) {
    Fields f(j, true, error);
    MoveMadeEvent e;
    f.Text("room", e.room, true);
    // Seat and token are bounded to 0 to 3 here, which lets the board code index its seats and
    // tokens without testing again.
    f.Int("player_index", e.player_index, true, 0, 3);
    f.Int("token_index", e.token_index, true, 0, 3);
    f.Int("dice_value", e.dice_value, true, 1, 6);
    return Done(f, e);
}

std::optional<KillElements> ReadKillElements(const json& j, std::string& error) {
    Fields f(j, false, error);
    KillElements e;
    f.Text("room", e.room, true);
    // At most 16 entries, four tokens for each of four seats. An empty list passes and repeated
    // entries are not sorted out.
    f.Objects("dead_tokens", e.dead_tokens, true, 16, ReadDeadToken);
    return Done(f, e);
}

std::optional<CompleteTurnEvent> ReadCompleteTurn(const json& j, std::string& error) {
    Fields f(j, false, error);
    CompleteTurnEvent e;
    f.Text("room", e.room, true);
    f.Int("player_position", e.player_position, true, 0, 3);
    // Required and at least 1, unlike the optional ranks elsewhere, where 0 is accepted.
    f.Int("rank", e.rank, true, 1, 4);
    return Done(f, e);
}

std::optional<TokenListEvent> ReadTokenList(const json& j, std::string& error) {
    Fields f(j, true, error);
    TokenListEvent e;
    // The list may name fewer than four seats. No room is read, so the caller cannot match the
    // event to its table by room.
    f.Objects("tokens", e.tokens, true, 4, ReadTokenData);
    return Done(f, e);
}

std::optional<GameRanks> ReadGameRanks(const json& j, std::string& error) {
    Fields f(j, false, error);
    GameRanks e;
    f.Text("room", e.room, true);
    f.Objects("game_data", e.game_data, true, 4, ReadGameData);
    return Done(f, e);
}

std::optional<ReceivedEmojiEvent> ReadReceivedEmoji(const json& j, std::string& error) {
    Fields f(j, false, error);
    ReceivedEmojiEvent e;
    std::string position, emoji;
    // Both numbers must arrive as strings: strict Text refuses a bare 2 before the digits are
    // looked at.
    f.Text("room", e.room, true);
    f.Text("position", position, true);
    f.Text("emoji_index", emoji, true);
    if (f.Ok()) {
        // Both are decimal numbers sent as strings.
        json holder = {{"position", position}, {"emoji_index", emoji}};
        std::string inner;
        // A second Fields over the two strings, with either set, reuses the parsing and range
        // checks of Int: "2" gives 2, "two" or "4" for position fails.
        Fields digits(holder, true, inner);
        digits.Int("position", e.position, true, 0, 3);
        digits.Int("emoji_index", e.emoji_index, true, 0, 999);
        if (!digits.Ok()) {
            // The inner text already names its key, so none is added.
            f.Fail("", inner);
        }
    }
    return Done(f, e);
}

std::optional<DiceRolledAnswer> ReadDiceRolledAnswer(const json& j, std::string& error) {
    Fields f(j, false, error);
    DiceRolledAnswer a;
    f.Int("dice", a.dice, true, 1, 6);
    f.Ints("dices_rolled", a.dices_rolled, false, 0, 3, 1, 6);
    return Done(f, a);
}

// Nothing is required: {} passes and gives zeros in both fields.
std::optional<LobbyJoinAnswer> ReadLobbyJoinAnswer(const json& j, std::string& error) {
    Fields f(j, false, error);
    LobbyJoinAnswer a;
    f.Int("status", a.status, false, -kBig, kBig);
    f.Int("joined", a.joined, false, -kBig, kBig);
    return Done(f, a);
}

// The result goes into payloads as a string, so they hold the text "[6,3]" and not a JSON array.
std::string PendingDicesText(const std::vector<int>& values) {
    return nlohmann::json(values).dump();
}

namespace {
Payload Flat(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    // Starts as an object, since a default Payload is null. The ordered type keeps keys as they
    // are inserted, so the order of pairs is the order sent.
    Payload p = Payload::object();
    for (const auto& [key, value] : pairs) {
        p[key] = value;
    }
    return p;
}
}  // namespace

Payload JoinPayload(const std::string& token) {
    return Flat({{"token", token}});
}

Payload JoinTablePayload(const std::string& token, const std::string& room, int color) {
    // The colour goes out as text: 2 becomes "2".
    return Flat({{"token", token}, {"room", room}, {"color", std::to_string(color)}});
}

Payload JoinPublicTabelPayload(const std::string& token, int noOfPlayers, int roomFee) {
    return Flat({{"token", token},
                 {"no_of_players", std::to_string(noOfPlayers)},
                 {"room_fee", std::to_string(roomFee)}});
}

Payload EmptyPayload() {
    // An explicit object, so that {} is sent and not null.
    return Payload::object();
}

Payload DiceRolledPayload(const std::string& room, const std::vector<int>& pending) {
    return Flat({{"room", room}, {"pending_dices", PendingDicesText(pending)}});
}

Payload MoveMadePayload(const std::string& room, int playerIndex, int tokenIndex, int diceValue,
                        const std::vector<int>& pending) {
    return Flat({{"room", room},
                 {"player_index", std::to_string(playerIndex)},
                 {"token_index", std::to_string(tokenIndex)},
                 {"dice_value", std::to_string(diceValue)},
                 {"pending_dices", PendingDicesText(pending)}});
}

Payload LeaveTablePayload(const std::string& token, const std::string& room) {
    return Flat({{"token", token}, {"room", room}});
}

Payload SendEmojiPayload(const std::string& room, int position, int emojiIndex) {
    return Flat({{"room", room},
                 {"position", std::to_string(position)},
                 {"emoji_index", std::to_string(emojiIndex)}});
}

Payload RequestTokensPayload(const std::string& room) {
    return Flat({{"room", room}});
}

Payload PingPayload(long long pingCount) {
    // The remainder keeps the number below 1000000007: 5 is sent as "5", 1000000008 as "1".
    return Flat({{"pingCount", std::to_string(pingCount % 1000000007LL)}});
}

}  // namespace online
