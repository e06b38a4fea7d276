#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace online {

// The records of the match's socket events, with the JSON keys as field names. Every reader
// takes one payload object and gives the record, or nothing when the payload is malformed (a
// missing field the event needs, a wrong JSON type, an array of the wrong length, a seat, token
// or die out of range); `error` then says why, for the log. Absent optional fields keep their
// defaults. Strict readers want "string" fields as JSON strings and "number" fields as JSON
// numbers; the five turn events (make_diceroll, dice_rolled, make_move, move_made, tokenList)
// also take their scalars the other way round, while array elements are numbers everywhere.

struct User {
    std::string name;
    std::string id;
    std::string numeric_id;
    std::string profile_pic;
    int position = 0;
    bool is_active = false;
    bool is_done = false;
    bool is_left = false;
    int six_rolled = 0;
    int rank = 0;
    // A seat without a token list stands in its yard.
    std::array<int, 4> tokens{-1, -1, -1, -1};
    int life = 0;
};

struct Table {
    std::string room;
    std::string created_by;
    int room_fee = 0;
    int no_of_players = 0;
    std::array<User, 4> users{};
    int current_turn = 0;
    int players_done = 0;
    int players_won = 0;
    std::string room_type;
};

// The table state: the answer to joinTable, joinPublicTabel and join_previous, and startGame.
struct RootObject {
    int status = 0;
    std::string message;
    Table table;
    int position = 0;
    int turn_start_at = 0;
    int dice = 0;
    bool game_started = false;
    std::string current_turn_type;
    int timerStart = 0;
    // join_previous only: the running turn's values.
    std::vector<int> dices_rolled;
};

struct TokenData {
    std::string userId;
    std::array<int, 4> tokenTiles{-1, -1, -1, -1};
};

struct DeadToken {
    int user = 0;
    int token = 0;
};

struct KillElements {
    std::string room;
    std::vector<DeadToken> dead_tokens;
};

struct GameData {
    int player_index = 0;
    int rank = 0;
    double amount = 0;
    std::string name;
    long long numeric_id = 0;
};

struct GameRanks {
    std::string room;
    std::vector<GameData> game_data;
};

struct PlayerJoinEvent {
    std::string room;
    int position = 0;
    std::string name;
    std::optional<std::string> profile;
};

struct SeatEvent {  // playerLeft, life_deduct
    std::string room;
    int position = 0;
    // playerLeft: the place a seat that finished before leaving keeps; 0 for one that gave up.
    int rank = 0;
};

struct MakeDiceRollEvent {
    std::string room;
    int position = 0;
    int dice = 0;
    std::vector<int> dices_rolled;
    std::vector<TokenData> tokens;
};

struct DiceRolledEvent {
    std::string room;
    int position = 0;
    int dice_value = 0;
};

struct MakeMoveEvent {
    std::string room;
    int position = 0;
    std::vector<int> dices_rolled;
};

struct MoveMadeEvent {
    std::string room;
    int player_index = 0;
    int token_index = 0;
    int dice_value = 0;
};

struct CompleteTurnEvent {
    std::string room;
    int player_position = 0;
    int rank = 0;
};

struct TokenListEvent {
    std::vector<TokenData> tokens;
};

struct ReceivedEmojiEvent {
    std::string room;
    int position = 0;
    int emoji_index = 0;
};

// The envelope of the join-type answers with what the resume needs.
struct DiceRolledAnswer {
    int dice = 0;
    std::vector<int> dices_rolled;
};

struct LobbyJoinAnswer {
    int status = 0;
    int joined = 0;
};

std::optional<RootObject> ReadRootObject(const nlohmann::json& j, std::string& error);
// startGame: the RootObject fields with the room at the top level.
std::optional<RootObject> ReadStartGame(const nlohmann::json& j, std::string& room,
                                        std::string& error);
std::optional<PlayerJoinEvent> ReadPlayerJoin(const nlohmann::json& j, std::string& error);
std::optional<SeatEvent> ReadSeatEvent(const nlohmann::json& j, std::string& error);
std::optional<MakeDiceRollEvent> ReadMakeDiceRoll(const nlohmann::json& j, std::string& error);
std::optional<DiceRolledEvent> ReadDiceRolled(const nlohmann::json& j, std::string& error);
std::optional<MakeMoveEvent> ReadMakeMove(const nlohmann::json& j, std::string& error);
std::optional<MoveMadeEvent> ReadMoveMade(const nlohmann::json& j, std::string& error);
std::optional<KillElements> ReadKillElements(const nlohmann::json& j, std::string& error);
std::optional<CompleteTurnEvent> ReadCompleteTurn(const nlohmann::json& j, std::string& error);
std::optional<TokenListEvent> ReadTokenList(const nlohmann::json& j, std::string& error);
std::optional<GameRanks> ReadGameRanks(const nlohmann::json& j, std::string& error);
std::optional<ReceivedEmojiEvent> ReadReceivedEmoji(const nlohmann::json& j, std::string& error);
std::optional<DiceRolledAnswer> ReadDiceRolledAnswer(const nlohmann::json& j, std::string& error);
std::optional<LobbyJoinAnswer> ReadLobbyJoinAnswer(const nlohmann::json& j, std::string& error);

// Outgoing payloads: one flat object of JSON strings in the order the server lists them.
using Payload = nlohmann::ordered_json;
// The compact JSON array text of die values: [6,3], or [] for none.
std::string PendingDicesText(const std::vector<int>& values);
Payload JoinPayload(const std::string& token);
Payload JoinTablePayload(const std::string& token, const std::string& room, int color);
Payload JoinPublicTabelPayload(const std::string& token, int noOfPlayers, int roomFee);
Payload EmptyPayload();
Payload DiceRolledPayload(const std::string& room, const std::vector<int>& pending);
Payload MoveMadePayload(const std::string& room, int playerIndex, int tokenIndex, int diceValue,
                        const std::vector<int>& pending);
Payload LeaveTablePayload(const std::string& token, const std::string& room);
Payload SendEmojiPayload(const std::string& room, int position, int emojiIndex);
Payload RequestTokensPayload(const std::string& room);
Payload PingPayload(long long pingCount);

}  // namespace online
