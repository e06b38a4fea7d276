/*
 * Builds the referral invitation, the WhatsApp chat address and the support mail from the
 * arguments alone, without keeping state.
 */
#include "wallet/referral_text.h"

#include <algorithm>
#include <cctype>

namespace wallet {

std::string ReferralShareText(const std::string& refcode, const std::string& websiteLink) {
    return "Hey, Download Zentaro App and Signup using my referral code :  " + refcode +
           ". Play Real Money Ludo Games. Download App from : " + websiteLink;
}

std::optional<std::string> WhatsAppChatAddress(const std::string& number) {
    std::string digits;
    std::copy_if(number.begin(), number.end(), std::back_inserter(digits),
                 [](char c) { return c != ' '; });
    // Skips one leading plus for the digit check, though the address keeps it: "+12 345" becomes
    // "+12345" and passes, while "+" alone, an empty text or "12+3" gives nullopt.
    size_t start = !digits.empty() && digits[0] == '+' ? 1 : 0;
    if (digits.size() <= start ||
        !std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(start), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    return "whatsapp://send?phone=" + digits + "&text=[hello]";
}

SupportMail SupportEmail(const std::string& contactEmail, const std::string& fallback) {
    return {"Reach US", "Zentaro", "", contactEmail.empty() ? fallback : contactEmail};
}

}  // namespace wallet
