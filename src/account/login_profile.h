#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace account {

// How one answer reads the profile record: every key is required unless listed.
struct ProfileRecordRules {
    enum class Use { Required, Optional, Ignored };
    std::map<std::string, Use> uses;
    Use For(const std::string& key) const;

    // At start: `referral_code`, `win_wallet` and `total_win` may be missing.
    static const ProfileRecordRules& Start();
    // `/login`: every key.
    static const ProfileRecordRules& Login();
    // Profile refresh: the match counts may be missing.
    static const ProfileRecordRules& Refresh();
    // `/fb_login`: match counts may be missing, validity flags are not read.
    static const ProfileRecordRules& Facebook();
    // `/otp_verify`: the subset it carries; the verified flags and match counts are not read.
    static const ProfileRecordRules& OtpVerify();
};

// The profile record of a sign-in answer, read as the rules say.
struct ProfileRecord {
    std::optional<std::string> token, username, name, profilepic, referral_code, email, mobileno,
        numeric_id;
    std::optional<bool> otp_verified, email_verified, isNameValid, isAddressValid;
    std::optional<float> main_wallet, win_wallet;
    std::optional<int> total_match, total_win;
};

// Nothing (and a reason) when a required key is missing or unreadable, or any key is out of
// range (a text beyond its length, a balance beyond ten thousand million either way, a negative
// count), so a record is never half-stored; an optional key that cannot be read is left out.
std::optional<ProfileRecord> ReadProfileRecord(const nlohmann::json& data,
                                               const ProfileRecordRules& rules,
                                               std::string* reason = nullptr);

// Writes every key the record holds into the profile store.
void StoreProfileRecord(const ProfileRecord& record);

}  // namespace account
