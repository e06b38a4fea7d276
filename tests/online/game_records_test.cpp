/*
 * Pins how the game's records turn into the JSON of the socket events and back, with no screen or
 * server running. Outgoing payloads are compared as dumped text. The readers get hand-written
 * JSON, return a result that tests false when the input is refused, and put the reason in the
 * string passed to them. RootJson from the fixture supplies a whole table answer, which the tests
 * then damage one field at a time to see what is refused and what falls back to a default.
 */
#include <gtest/gtest.h>

#include "online/game_records.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using online::Payload;

TEST(GameRecords, OutgoingPayloadsAreFlatStringsInTheirOrder) {
    struct Case {
        Payload payload;
        const char* text;
    };
    // Text is compared, not JSON values, because equality of JSON objects ignores key order and
    // "room" before "player_index" is not alphabetical. Numbers must leave quoted, and a dice list
    // leaves as one string: {6, 3} becomes "[6,3]", and an empty list becomes "[]" without
    // dropping its key. The ping case shows that the count sent is not simply the count given, as
    // 1000000008 goes out as "1".
    const Case cases[] = {
        {online::MoveMadePayload("970", 2, 1, 6, {6, 3}),
         R"({"room":"970","player_index":"2","token_index":"1","dice_value":"6","pending_dices":"[6,3]"})"},
        {online::DiceRolledPayload("970", {}), R"({"room":"970","pending_dices":"[]"})"},
        {online::JoinTablePayload("t", "970", 3), R"({"token":"t","room":"970","color":"3"})"},
        {online::JoinPublicTabelPayload("t", 4, 50),
         R"({"token":"t","no_of_players":"4","room_fee":"50"})"},
        {online::SendEmojiPayload("970", 1, 4),
         R"({"room":"970","position":"1","emoji_index":"4"})"},
        {online::LeaveTablePayload("t", "970"), R"({"token":"t","room":"970"})"},
        {online::EmptyPayload(), "{}"},
        {online::PingPayload(1000000008LL), R"({"pingCount":"1"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload.dump(), c.text);
    }
}

// The turn events take scalars as strings or numbers; the others want the listed type.
TEST(GameRecords, ScalarTypesFollowTheEvent) {
    std::string why;
    // Room comes as a number and the seat as a string, the reverse of the fields' own types, and
    // both must be converted: 970 to "970", "2" to 2.
    auto roll = online::ReadMakeDiceRoll(
        json{{"room", 970}, {"position", "2"}, {"dice", "6"}, {"dices_rolled", {6}}}, why);
    ASSERT_TRUE(roll) << why;
    EXPECT_EQ(roll->room, "970");
    EXPECT_EQ(roll->position, 2);
    EXPECT_EQ(roll->dice, 6);

    auto moved = online::ReadMoveMade(
        json{{"room", "970"}, {"player_index", 1}, {"token_index", "3"}, {"dice_value", 4}}, why);
    ASSERT_TRUE(moved) << why;
    EXPECT_EQ(moved->token_index, 3);

    // Array elements must be numbers even in the turn events.
    EXPECT_FALSE(
        online::ReadMakeMove(json{{"room", "970"}, {"position", 1}, {"dices_rolled", {"6"}}}, why));
    // Outside the turn events a quoted seat is not a number.
    EXPECT_FALSE(online::ReadSeatEvent(json{{"room", "970"}, {"position", "1"}}, why));
    // The seat is valid here, so the refusal comes from the numeric room alone, which
    // ReadMakeDiceRoll above accepts.
    EXPECT_FALSE(online::ReadSeatEvent(json{{"room", 970}, {"position", 1}}, why));
    // received_emoji carries its numbers as strings, and only so.
    auto emoji = online::ReadReceivedEmoji(
        json{{"room", "970"}, {"position", "3"}, {"emoji_index", "2"}}, why);
    ASSERT_TRUE(emoji) << why;
    EXPECT_EQ(emoji->position, 3);
    EXPECT_FALSE(
        online::ReadReceivedEmoji(json{{"room", "970"}, {"position", 3}, {"emoji_index", 2}}, why));
}

TEST(GameRecords, MalformedPayloadsAreRefusedWithAReason) {
    // Apart from the array, which is no object at all, each case spoils a single field of a record
    // that would otherwise read. "1x" guards against a conversion that stops at the first
    // non-digit and would take it as seat 1.
    const json cases[] = {
        json::array(),
        json{{"position", 1}, {"dice_value", 3}},                      // no room
        json{{"room", "970"}, {"position", 7}, {"dice_value", 3}},     // seat out of range
        json{{"room", "970"}, {"position", 1}, {"dice_value", 9}},     // die out of range
        json{{"room", "970"}, {"position", 1.5}, {"dice_value", 3}},   // not whole
        json{{"room", "970"}, {"position", "1x"}, {"dice_value", 3}},  // not decimal
        json{{"room", {1}}, {"position", 1}, {"dice_value", 3}},       // room not scalar
    };
    for (const json& c : cases) {
        // Declared inside the loop so that a reason left by the previous case cannot satisfy the
        // check that this one gave its own.
        std::string why;
        EXPECT_FALSE(online::ReadDiceRolled(c, why)) << c.dump();
        EXPECT_FALSE(why.empty()) << c.dump();
    }
    std::string why;
    // A token list must hold exactly four squares between -1 and 56.
    for (const json& tiles : {json{-1, 0, 5}, json{-1, 0, 5, 7, 8}, json{-1, 0, 57, 1}}) {
        // The three lists hold three squares, five squares, and four squares of which 57 is one
        // past the end.
        EXPECT_FALSE(
            online::ReadTokenList(json{{"tokens", {{{"user_id", "u"}, {"tokens", tiles}}}}}, why))
            << tiles.dump();
    }
    // A table state needs four seats.
    json root = RootJson(2, 0, 2);
    // Removes the last of the four seats and leaves three, although the table is for two players.
    root["table"]["users"].erase(3);
    EXPECT_FALSE(online::ReadRootObject(root, why));
    // Looks for the field's name only, so the wording of the reason can change.
    EXPECT_NE(why.find("users"), std::string::npos) << why;
}

TEST(GameRecords, AbsentFieldsKeepTheirDefaults) {
    std::string why;
    // A refusal carries no table.
    auto refused = online::ReadRootObject(json{{"status", 0}, {"message", "Room not found"}}, why);
    // A "no" from the server is still a well-formed record, so the reader succeeds and leaves
    // `why` for malformed input. Callers have to look at the status and message themselves.
    ASSERT_TRUE(refused) << why;
    EXPECT_EQ(refused->message, "Room not found");

    json root = RootJson(4, 1, 4);
    root.erase("timerStart");
    root["table"]["users"][2].erase("tokens");
    root["table"]["users"][2].erase("life");
    auto r = online::ReadRootObject(root, why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->timerStart, 0);
    EXPECT_EQ(r->table.users[2].life, 0);
    // The default is -1 and not 0, because 0 is a valid square and a missing list would otherwise
    // put four tokens on it.
    EXPECT_EQ(r->table.users[2].tokens, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(r->table.users[1].name, "P1");

    auto join = online::ReadPlayerJoin(json{{"room", "970"}, {"position", 2}, {"name", "A"}}, why);
    ASSERT_TRUE(join) << why;
    // The profile is optional, so a missing picture can be told apart from an empty one.
    EXPECT_FALSE(join->profile.has_value());
}

TEST(GameRecords, RanksAndCapturesRead) {
    std::string why;
    // The second entry has no numeric_id and must still be read, which is why two entries are
    // expected.
    auto ranks = online::ReadGameRanks(
        json{{"room", "970"},
             {"game_data",
              {{{"player_index", 2}, {"rank", 1}, {"amount", 90}, {"name", "A"}, {"numeric_id", 5}},
               {{"player_index", 0}, {"rank", 0}, {"amount", 0}, {"name", "B"}}}}},
        why);
    ASSERT_TRUE(ranks) << why;
    ASSERT_EQ(ranks->game_data.size(), 2u);
    EXPECT_EQ(ranks->game_data[0].amount, 90);
    // The extra pair of braces makes dead_tokens an array holding one object. Without it the JSON
    // library would read the pairs as the object itself.
    auto kills = online::ReadKillElements(
        json{{"room", "970"}, {"dead_tokens", {{{"user", 3}, {"token", 1}}}}}, why);
    ASSERT_TRUE(kills) << why;
    EXPECT_EQ(kills->dead_tokens[0].user, 3);
    // Only the quotes around 3 differ from the record accepted above, so elements of nested lists
    // are held to the number type too.
    EXPECT_FALSE(online::ReadKillElements(
        json{{"room", "970"}, {"dead_tokens", {{{"user", "3"}, {"token", 1}}}}}, why));
}

}  // namespace
}  // namespace onlinetest
