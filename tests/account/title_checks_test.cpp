/*
 * Checks the account rules that need no running menu: sign-up form checks and trimming, countdown
 * labels, the version answer and the profile record. The tests pass plain values to one function
 * and compare what comes back, mostly by walking a table of cases, so a new rule is often just one
 * more row. Version answers are first written out as HTTP bodies and read by
 * ApiExchange::ReadEnvelope, so they cover the envelope too, while profile records go straight in
 * as JSON. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include "account/login_profile.h"
#include "account/otp_countdown.h"
#include "account/signup_checks.h"
#include "account/version_check.h"

using namespace account;

namespace {

// The braces fill SignupForm by position, so this order must follow the struct: most members are
// strings, and a swap would still compile. The referral code stays empty in these cases.
SignupForm Form(std::string name, std::string username, std::string email, std::string p1,
                std::string p2, std::string mobile, bool terms = true) {
    return {name, username, email, p1, p2, mobile, "", terms};
}

// Writes the data out as text and parses it again, so a number 5 and a string "5" arrive as
// different JSON types, as they would from the server.
ApiAnswer VersionAnswerOf(nlohmann::json data) {
    net::HttpResponse r;
    r.statusCode = 200;
    r.body = nlohmann::json{{"status", 1}, {"message", "App version"}, {"data", data}}.dump();
    return ApiExchange::ReadEnvelope(r);
}

}  // namespace

TEST(TitleChecks, SignupFormRules) {
    struct Case {
        SignupForm form;
        // An empty string means the form is accepted.
        std::string expected;
    } cases[] = {
        {Form("Ravi", "ravi", "r@x.in", "secret1", "secret1", "9876543210", false),
         "Please Accept Terms & Conditions"},
        {Form("", "", "", "", "", ""), "Please fill the complete form"},
        // Only the all-empty form is incomplete: the user name alone goes to the server.
        {Form("", "ravi", "", "", "", ""), ""},
        {Form("Ravi", "ravi", "", "secret1", "secret2", "9876543210"),
         "Both password not matching"},
        // Compared as typed: surrounding spaces make a difference.
        {Form("Ravi", "ravi", "", " secret1", "secret1", "9876543210"),
         "Both password not matching"},
        {Form("Ravi", "ravi", "", " secret1 ", " secret1 ", "9876543210"), ""},
        // A form of blanks is not the all-empty form.
        {Form(" ", "", "", "", "", ""), ""},
    };
    for (const auto& c : cases) {
        // The rows have no names, so a failure prints the fields that tell them apart.
        EXPECT_EQ(CheckSignupForm(c.form), c.expected)
            << "name '" << c.form.name << "' user '" << c.form.username << "' p1 '"
            << c.form.password1 << "'";
    }
}

TEST(TitleChecks, SignupIsSentTrimmed) {
    // By position: name, user name, e-mail, both passwords, mobile number, referral code, terms.
    // Passwords are trimmed here too, although CheckSignupForm compares them untrimmed, so "
    // secret1" against "secret1" is refused before trimming could make them equal.
    SignupForm typed{" Ravi Kumar ", "\travi ",       " r@x.in", "  secret1 ",
                     "  secret1 ",   " 9876543210\n", " RK1 ",   true};
    SignupForm sent = TrimmedSignupForm(typed);
    EXPECT_EQ(sent.name, "Ravi Kumar");
    EXPECT_EQ(sent.username, "ravi");
    EXPECT_EQ(sent.email, "r@x.in");
    EXPECT_EQ(sent.password1, "secret1");
    EXPECT_EQ(sent.mobile, "9876543210");
    EXPECT_EQ(sent.referralCode, "RK1");
}

TEST(TitleChecks, UnicodeWhiteSpaceIsTrimmedLikeAsciiSpace) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // The Unicode spaces take two or three bytes in UTF-8, so trimming has to remove whole
    // characters, not bytes. A space inside the text stays, and a text of spaces alone becomes
    // empty.
    const Case cases[] = {
        {"  9876543210\t", "9876543210"},
        {"\u00A09876543210\u00A0", "9876543210"},
        {"\u3000ravi\u2003\u202F", "ravi"},
        {"ravi\u00A0kumar", "ravi\u00A0kumar"},
        {"\u00A0 \u2009", ""},
        // A zero-width space is no white space; an "é" ends in a byte no space ends with.
        {"\u200Bravi", "\u200Bravi"},
        {"caf\u00E9", "caf\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::TrimWhitespace(c.typed), c.sent) << c.typed;
    }
}

TEST(TitleChecks, FacebookFormNeedsOneOfTheFourMainInputs) {
    // Only the fourth value, the referral code, is filled here, and it does not count. The fifth
    // alone is enough in the next check.
    EXPECT_EQ(CheckFacebookSignupForm({"", "", "", "REF1", ""}), "Please check the inputs");
    EXPECT_EQ(CheckFacebookSignupForm({"", "", "", "", "ravi"}), "");
}

TEST(TitleChecks, CountdownLabels) {
    EXPECT_EQ(CountdownLabel(CountdownStyle::SignUp, 60), "RESEND (60)");
    EXPECT_EQ(CountdownLabel(CountdownStyle::SignUp, 1), "RESEND (1)");
    // At zero the number and its brackets go away, leaving the bare word. The two styles differ in
    // letter case.
    EXPECT_EQ(CountdownLabel(CountdownStyle::SignUp, 0), "RESEND");
    EXPECT_EQ(CountdownLabel(CountdownStyle::Recovery, 60), "Resend (60)");
    EXPECT_EQ(CountdownLabel(CountdownStyle::Recovery, 0), "Resend");
    // Pins just the order of the two sizes: the label is smaller while it counts than at zero.
    EXPECT_LT(CountdownFontSize(CountdownStyle::Recovery, 30),
              CountdownFontSize(CountdownStyle::Recovery, 0));
}

TEST(TitleChecks, VersionOutcomes) {
    struct Case {
        nlohmann::json value;
        // The running version is 5. A number that differs counts as new, even the lower 4, and may
        // come as a number or as digits in a string. "five" cannot be read and must not ask for an
        // update.
        bool newVersion;
    } cases[] = {{5, false}, {"5", false}, {6, true}, {"6", true}, {4, true}, {"five", false}};
    for (const auto& c : cases) {
        auto v =
            ReadVersionAnswer(VersionAnswerOf({{"value", c.value}, {"apk_link", "u"}}), 5, false);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->newVersion, c.newVersion) << c.value.dump();
        EXPECT_EQ(v->apkLink, "u");
    }
    // Reads through the optional without a check, so the data passed in must hold a readable
    // value; otherwise the access is undefined behaviour.
    auto maintenance = [](nlohmann::json data, bool dev) {
        return ReadVersionAnswer(VersionAnswerOf(data), 5, dev)->underMaintenance;
    };
    EXPECT_TRUE(maintenance({{"value", 5}, {"undermaintenance", "Y"}}, false));
    // The same "Y" is ignored when the last argument is true, so a dev build gets past the
    // maintenance notice.
    EXPECT_FALSE(maintenance({{"value", 5}, {"undermaintenance", "Y"}}, true));
    EXPECT_FALSE(maintenance({{"value", 5}, {"undermaintenance", "N"}}, false));
    EXPECT_FALSE(maintenance({{"value", 5}}, false));

    // A refusal with status 0 and a response without a body both give no version at all, which a
    // caller can tell apart from "no new version".
    net::HttpResponse refused;
    refused.body = R"({"status":0,"message":"no"})";
    EXPECT_FALSE(ReadVersionAnswer(ApiExchange::ReadEnvelope(refused), 5, false));
    EXPECT_FALSE(ReadVersionAnswer(ApiExchange::ReadEnvelope({}), 5, false));
}

TEST(TitleChecks, ProfileRecordIsReadWholeOrNotAtAll) {
    // Values come in mixed types on purpose: a flag as the text "True", a wallet as the text
    // "2.5", the id as a number. The referral code, win_wallet and total_win are left out.
    nlohmann::json record = {
        {"token", "t"},        {"otp_verified", "True"}, {"email_verified", false},
        {"isNameValid", true}, {"isAddressValid", true}, {"username", "u"},
        {"name", "n"},         {"profilepic", ""},       {"email", "e"},
        {"mobileno", "m"},     {"numeric_id", 12},       {"main_wallet", "2.5"},
        {"total_match", 1}};
    // At start the referral code, winnings and win count may be missing.
    auto start = ReadProfileRecord(record, ProfileRecordRules::Start());
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->otp_verified, true);
    // The number 12 is handed on as text.
    EXPECT_EQ(start->numeric_id, "12");
    // A missing amount stays unset instead of turning into 0, so the caller can tell the two
    // apart.
    EXPECT_FALSE(start->win_wallet.has_value());
    // A sign-in needs every key.
    std::string reason;
    EXPECT_FALSE(ReadProfileRecord(record, ProfileRecordRules::Login(), &reason));
    EXPECT_NE(reason.find("referral_code"), std::string::npos);
    // The refresh may go without the match counts, but not without the winnings.
    record.erase("total_match");
    record["referral_code"] = "R";
    // Still refused, because win_wallet is missing; adding it below is what makes the same rules
    // accept the record.
    EXPECT_FALSE(ReadProfileRecord(record, ProfileRecordRules::Refresh()));
    record["win_wallet"] = 0;
    auto refresh = ReadProfileRecord(record, ProfileRecordRules::Refresh());
    ASSERT_TRUE(refresh.has_value());
    EXPECT_FALSE(refresh->total_match.has_value());
    // At start the match count is required.
    EXPECT_FALSE(ReadProfileRecord(record, ProfileRecordRules::Start()));
    // An unreadable flag is not a flag.
    record["total_match"] = 1;
    record["otp_verified"] = "yes";
    EXPECT_FALSE(ReadProfileRecord(record, ProfileRecordRules::Login()));
}

TEST(TitleChecks, ProfileRecordOutOfRangeIsRefusedWhole) {
    // A complete record that reads under the strictest rules. Each case replaces one value in a
    // copy, so a refusal can come only from that key.
    const nlohmann::json record = {
        {"token", "t"},        {"otp_verified", true},   {"email_verified", false},
        {"isNameValid", true}, {"isAddressValid", true}, {"username", "u"},
        {"name", "n"},         {"profilepic", ""},       {"referral_code", "R"},
        {"email", "e"},        {"mobileno", "m"},        {"numeric_id", 12},
        {"main_wallet", 2.5},  {"win_wallet", 0},        {"total_match", 1},
        {"total_win", 0}};
    ASSERT_TRUE(ReadProfileRecord(record, ProfileRecordRules::Login()));
    struct Case {
        const char* key;
        nlohmann::json value;
        // Whether the record is still accepted. The rows sit close to the limits: 512 characters
        // pass for the user name and 513 fail for the name, a token may have 4096 but not 4097,
        // and 1e10 passes for a wallet where 3e10 fails. Numbers sent as text meet limits as well.
        bool read;
    } cases[] = {
        {"username", std::string(512, 'u'), true},
        {"username", std::string(20 * 1024 * 1024, 'u'), false},
        {"name", std::string(513, 'n'), false},
        {"token", std::string(4096, 't'), true},
        {"token", std::string(4097, 't'), false},
        {"profilepic", "https://example.com/" + std::string(5000, 'p'), false},
        {"main_wallet", 1e10, true},
        {"main_wallet", -1e10, true},
        {"main_wallet", 3e10, false},
        {"win_wallet", "-1e11", false},
        {"main_wallet", 3e38, false},
        {"total_match", -1, false},
        {"total_win", 2147483647, true},
        {"total_win", "9223372036854775807", false},
    };
    for (const auto& c : cases) {
        nlohmann::json changed = record;
        changed[c.key] = c.value;
        std::string reason;
        // The value is cut to 40 characters because one row holds 20 MiB.
        EXPECT_EQ(ReadProfileRecord(changed, ProfileRecordRules::Login(), &reason).has_value(),
                  c.read)
            << c.key << " " << c.value.dump().substr(0, 40);
        if (!c.read) {
            // The reason has to name the offending key, otherwise a refused answer could not be
            // traced from the log.
            EXPECT_NE(reason.find(c.key), std::string::npos) << reason;
        }
    }
}
