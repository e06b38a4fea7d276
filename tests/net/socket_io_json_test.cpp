#include "net/socket_io_json.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

// The fast parser must give exactly what nlohmann's parser gives, acceptance included.
TEST(SocketIoJsonTest, AgreesWithNlohmannOnValidAndInvalidText) {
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
        auto reference = nlohmann::json::parse(text, nullptr, false);
        ASSERT_EQ(ok, !reference.is_discarded()) << text;
        if (ok) {
            EXPECT_EQ(fast, reference) << text;
            EXPECT_EQ(fast.type(), reference.type()) << text;
        }
    }
}

TEST(SocketIoJsonTest, RefusesNestingDeeperThanTheLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    nlohmann::json out;
    EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth), &out));
    EXPECT_FALSE(ParseJson(nested(kMaxJsonDepth + 1), &out));
    EXPECT_FALSE(ParseJson(std::string(100000, '['), &out));
}

}  // namespace
}  // namespace net
