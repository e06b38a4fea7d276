/*
 * Holds the socket JSON parser to nlohmann's own parser, which serves as the reference for what is
 * accepted, the value and the number type. Whole texts go through ParseJson. Event arrays take two
 * calls in order: ParseEventName gives the name and the offset where the arguments begin, then
 * ParseEventArgs reads from that offset into a tree that keeps its content between texts. A last
 * test pins the nesting limit from both sides.
 */
#include "net/socket_io_json.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

// The fast parser must give exactly what nlohmann's parser gives, acceptance included.
TEST(SocketIoJsonTest, AgreesWithNlohmannOnValidAndInvalidText) {
    // The list holds C strings, so a text would end at a real zero byte; that character is tested
    // by its escape inside a raw string instead.
    for (std::string text : {
             R"(["make_diceroll",{"room":"970123","position":1,"dice":6,"dices_rolled":[6,1],)"
             R"("tokens":[{"user_id":"5f2b8c0a9e4d3c2b1a0f9e8d","tokens":[0,-1,56,12]}]}])",
             "0",
             "-0",
             "-0.0",
             "1.5e3",
             "1E-2",
             "-12345678901234567890",
             "18446744073709551615",
             "18446744073709551616",
             "9223372036854775807",
             "-9223372036854775808",
             "-9223372036854775809",
             "1e308",
             "1e-400",
             "123456789012345678901234567890",
             "0.1",
             "3.141592653589793238462643383279",
             " \t\r\n[ 1 , 2 ]\n",
             "\xEF\xBB\xBF{}",
             R"({"a":1,"a":2})",
             R"("\u00e9\u20ac\ud83d\ude00\/\b\f\n\r\t\"\\")",
             R"("\u0000")",
             "\"é€😀\"",
             "true",
             "false",
             "null",
             "[]",
             "{}",
             R"([[[[]]]])",
             R"({"":""})",
             // invalid from here on
             "",
             " ",
             "[",
             "]",
             "[1,]",
             "[,1]",
             "{\"a\"}",
             "{\"a\":}",
             "{a:1}",
             "{\"a\":1,}",
             "01",
             "1.",
             ".5",
             "-",
             "+1",
             "1e",
             "1e+",
             "--1",
             "0x10",
             "1e400",
             "-1e400",
             "NaN",
             "Infinity",
             "tru",
             "nul",
             "falsey",
             "[1] 2",
             "\"abc",
             "\"a\nb\"",
             "\"\\x\"",
             "\"\\u12\"",
             "\"\\u12g4\"",
             R"("\ud83d")",
             R"("\ude00")",
             R"("\ud83d\u0041")",
             "\"\xff\"",
             "\"\xc0\xaf\"",
             "\"\xed\xa0\x80\"",
             "\"\xf4\x90\x80\x80\"",
             "\"\xe2\x82\"",
             "[1]\xEF\xBB\xBF",
             "'a'",
             "[1 2]",
             "{\"a\" 1}",
             "/* c */ 1",
         }) {
        nlohmann::json fast;
        bool ok = ParseJson(text, &fast);
        // With false as the third argument nlohmann does not throw on bad text but returns a
        // discarded value, which the next line turns into a refusal.
        auto reference = nlohmann::json::parse(text, nullptr, false);
        ASSERT_EQ(ok, !reference.is_discarded()) << text;
        if (ok) {
            EXPECT_EQ(fast, reference) << text;
            // nlohmann compares numbers by value across its number types, so equality alone would
            // let an integer pass for a float. 18446744073709551615 still fits an unsigned 64-bit
            // integer, while 18446744073709551616 must become a float.
            EXPECT_EQ(fast.type(), reference.type()) << text;
        }
    }
}

// Each event parsed into the tree the previous one left: same shape, other shapes, fewer and
// more keys and elements, type changes, duplicates, failures half way.
TEST(SocketIoJsonTest, EventArgumentsParsedIntoAReusedTreeComeOutAsAFreshParse) {
    // Declared outside the loop on purpose: a new tree for each text would leave no old content to
    // go wrong.
    nlohmann::json tree;
    for (std::string text : {
             R"(["e",{"room":"1","tokens":[{"id":"a","t":[0,1,2,3]}],"n":1}])",
             R"(["e",{"room":"2","tokens":[{"id":"bb","t":[4,5,6,7]}],"n":2}])",
             R"(["e",{"tokens":[{"id":"c","t":[1]},{"id":"d","t":[]}],"room":"3"}])",
             R"(["e",{"room":{"x":1},"n":[1,2],"tokens":"none","extra":null}])",
             R"(["e",{"a":1,"a":{"b":2},"a":3}])",
             R"(["e",{"room":"4","tokens":[{"id":"e","t":[1,)",
             R"(["e",1,"two",[3],{"four":4}])",
             R"(["e"])",
             R"(["e",{}])",
             R"(["e",{"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9}])",
             R"(["e",{"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,)"
             R"("k10":0,"k11":1,"k12":2,"k13":3,"k14":4,"k15":5,"k16":6,"k17":7,"k18":8,)"
             R"("k19":9,"k20":0,"k21":1,"k22":2,"k23":3,"k24":4,"k25":5,"k26":6,"k27":7,)"
             R"("k28":8,"k29":9,"k30":0,"k31":1,"k32":2,"k33":3,"k1":"again"}])",
             R"(["e",{"k5":5}])",
             R"( ["e" , 1 ] )",
             R"(["e",1]x)",
             R"([1,"e"])",
             R"({"e":1})",
         }) {
        auto reference = nlohmann::json::parse(text, nullptr, false);
        // Valid JSON is not enough for an event: [1,"e"] and {"e":1} parse but must be refused.
        // The order of the tests matters, since reference[0] may only be read on an array that has
        // an element.
        bool expected = !reference.is_discarded() && reference.is_array() && !reference.empty() &&
                        reference[0].is_string();
        std::string name;
        size_t rest = 0;
        // The offset in rest is only meaningful once the name was read, so the arguments are
        // parsed second and skipped when the name fails.
        bool ok = ParseEventName(text, &name, &rest) && ParseEventArgs(text, rest, &tree);
        ASSERT_EQ(ok, expected) << text;
        if (ok) {
            EXPECT_EQ(name, reference[0]) << text;
            // The tree holds only what follows the name, so the name is compared first and then
            // removed: ["e",{}] leaves [{}], and ["e"] leaves an empty array, not null.
            reference.erase(reference.begin());
            EXPECT_EQ(tree, reference) << text;
        }
    }
}

// The limit itself is still accepted and one level more is refused.
TEST(SocketIoJsonTest, RefusesNestingDeeperThanTheLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    nlohmann::json out;
    EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth), &out));
    EXPECT_FALSE(ParseJson(nested(kMaxJsonDepth + 1), &out));
    // Unclosed text is invalid at any depth; what counts here is that the parser comes back with a
    // refusal instead of using up the stack.
    EXPECT_FALSE(ParseJson(std::string(100000, '['), &out));
}

}  // namespace
}  // namespace net
