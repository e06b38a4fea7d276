#pragma once

#include <optional>
#include <string>

namespace wallet {

// The invitation shared with a referral code: fixed texts around the code and the download page
// (empty until the version answer named one).
std::string ReferralShareText(const std::string& refcode, const std::string& websiteLink);

// The WhatsApp chat address of the support number, spaces removed; nullopt when what is left is
// not a phone number (digits with an optional leading +), so nothing else reaches the opener.
std::optional<std::string> WhatsAppChatAddress(const std::string& number);

// The support mail: to the stored contact address, or the fallback when none is stored.
struct SupportMail {
    std::string subject;
    std::string body;
    std::string link;
    std::string recipient;
};
SupportMail SupportEmail(const std::string& contactEmail, const std::string& fallback);

}  // namespace wallet
