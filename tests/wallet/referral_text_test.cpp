/*
 * Checks the exact texts and addresses used for sharing a referral code, opening a WhatsApp chat
 * and writing to support.
 */
#include <gtest/gtest.h>

#include "wallet/referral_text.h"

TEST(ReferralText, InvitationIsBuiltExactly) {
    EXPECT_EQ(wallet::ReferralShareText("ABC123", "P"),
              "Hey, Download Zentaro App and Signup using my referral code :  ABC123. Play Real "
              "Money Ludo Games. Download App from : P");
    // Before the version answer the text ends after the last colon and space.
    EXPECT_TRUE(wallet::ReferralShareText("ABC123", "").ends_with("Download App from : "));
}

TEST(ReferralText, WhatsAppAddressRunsTheDigitsTogether) {
    // Spaces are dropped and a leading plus is kept, but a character such as & or a line break
    // refuses the whole number instead of being removed. A number with no digits gives no address
    // either.
    struct Case {
        const char* number;
        std::optional<std::string> address;
    } cases[] = {
        {"+91 98765 43210", "whatsapp://send?phone=+919876543210&text=[hello]"},
        {"98765 43210", "whatsapp://send?phone=9876543210&text=[hello]"},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"987&text=spam", std::nullopt},
        {"98765\n43210", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wallet::WhatsAppChatAddress(c.number), c.address) << c.number;
    }
}

TEST(ReferralText, SupportMailFallsBackWithoutAStoredAddress) {
    auto stored = wallet::SupportEmail("help@zentaro.example", "fallback@example.com");
    EXPECT_EQ(stored.recipient, "help@zentaro.example");
    EXPECT_EQ(stored.subject, "Reach US");
    EXPECT_EQ(stored.body, "Zentaro");
    EXPECT_EQ(stored.link, "");
    // The fallback is used when the stored address is empty.
    EXPECT_EQ(wallet::SupportEmail("", "fallback@example.com").recipient, "fallback@example.com");
}
