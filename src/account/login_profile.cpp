/*
 * Turns the JSON profile of a server answer into a ProfileRecord and writes such a record to
 * GameDefaults. ReadProfileRecord takes a rule table chosen by the caller and passes each key
 * through ReadKey, which looks up the rule, parses the value and checks its bounds. The first key
 * that fails ends the read without a record. Storing is a separate step for the caller, and it
 * leaves an entry alone when the record has no value for it.
 */
#include "account/login_profile.h"

#include "account/api_exchange.h"
#include "account/game_defaults.h"

namespace account {

using Use = ProfileRecordRules::Use;

// A key missing from the table counts as Required, so a key newly added to ReadProfileRecord is
// demanded of every answer until a table says otherwise.
ProfileRecordRules::Use ProfileRecordRules::For(const std::string& key) const {
    auto it = uses.find(key);
    return it == uses.end() ? Use::Required : it->second;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The other tables below work the same way.
const ProfileRecordRules& ProfileRecordRules::Start() {
    static const ProfileRecordRules rules{{{"referral_code", Use::Optional},
                                           {"win_wallet", Use::Optional},
                                           {"total_win", Use::Optional}}};
    return rules;
}

const ProfileRecordRules& ProfileRecordRules::Login() {
    // With an empty map, For answers Required for whatever key it is asked about.
    static const ProfileRecordRules rules{};
    return rules;
}

const ProfileRecordRules& ProfileRecordRules::Refresh() {
    static const ProfileRecordRules rules{
        {{"total_match", Use::Optional}, {"total_win", Use::Optional}}};
    return rules;
}

// Ignored differs from Optional: an ignored key stays out of the record even when the answer
// carries it, so storing the record keeps the validity flags saved earlier.
const ProfileRecordRules& ProfileRecordRules::Facebook() {
    static const ProfileRecordRules rules{{{"total_match", Use::Optional},
                                           {"total_win", Use::Optional},
                                           {"isNameValid", Use::Ignored},
                                           {"isAddressValid", Use::Ignored}}};
    return rules;
}

// With otp_verified ignored, storing this record does not change MOBILE_VERIFIED; a caller that
// wants it set must do so itself.
const ProfileRecordRules& ProfileRecordRules::OtpVerify() {
    static const ProfileRecordRules rules{{{"otp_verified", Use::Ignored},
                                           {"email_verified", Use::Ignored},
                                           {"total_match", Use::Ignored},
                                           {"total_win", Use::Ignored}}};
    return rules;
}

namespace {

// Bounds far above any real profile and low enough that a runaway answer is refused instead of
// being stored and drawn: texts in bytes, balances in either direction, counts from 0.
constexpr size_t kMaxTokenBytes = 4096;
constexpr size_t kMaxUrlBytes = 4096;
// Counted in bytes, not characters: 512 bytes hold only 256 characters that take two bytes each in
// UTF-8.
constexpr size_t kMaxTextBytes = 512;
constexpr float kMaxBalance = 1e10f;

bool TextWithin(const std::string& text, size_t limit) {
    return text.size() <= limit;
}

// Reads one key with `read`; false when a required key is missing or unreadable, or when a
// value that was read fails `within`.
template <typename T, typename Read, typename Within>
bool ReadKey(const nlohmann::json& data, const ProfileRecordRules& rules, const char* key,
             std::optional<T>& out, Read read, std::string* reason, Within within) {
    Use use = rules.For(key);
    // Succeeds without touching out, so the field stays empty and the value is not even checked.
    if (use == Use::Ignored) {
        return true;
    }
    out = read(data, key);
    // An Optional key that cannot be read passes on from here with out empty and counts as
    // success.
    if (!out && use == Use::Required) {
        if (reason) {
            *reason = std::string("profile record without a readable ") + key;
        }
        return false;
    }
    // Bounds apply to Optional keys too: under Start a missing total_win is accepted, but a
    // total_win of -3 refuses the whole record.
    if (out && !within(*out)) {
        if (reason) {
            *reason = std::string("profile record with an out-of-range ") + key;
        }
        // Clears the refused value so that it cannot be taken for a good one.
        out.reset();
        return false;
    }
    return true;
}

// For values without bounds, such as the flags: the check passed on accepts whatever was read.
template <typename T, typename Read>
bool ReadKey(const nlohmann::json& data, const ProfileRecordRules& rules, const char* key,
             std::optional<T>& out, Read read, std::string* reason) {
    return ReadKey(data, rules, key, out, read, reason, [](const T&) { return true; });
}

bool ReadText(const nlohmann::json& data, const ProfileRecordRules& rules, const char* key,
              std::optional<std::string>& out, size_t limit, std::string* reason) {
    return ReadKey(data, rules, key, out, FieldText, reason,
                   [limit](const std::string& text) { return TextWithin(text, limit); });
}

bool ReadBalance(const nlohmann::json& data, const ProfileRecordRules& rules, const char* key,
                 std::optional<float>& out, std::string* reason) {
    // Both limits are inclusive. A NaN fails both comparisons and is refused as out of range.
    return ReadKey(data, rules, key, out, FieldFloat, reason,
                   [](float v) { return v >= -kMaxBalance && v <= kMaxBalance; });
}

bool ReadCount(const nlohmann::json& data, const ProfileRecordRules& rules, const char* key,
               std::optional<int>& out, std::string* reason) {
    return ReadKey(data, rules, key, out, FieldInt, reason, [](int v) { return v >= 0; });
}

}  // namespace

std::optional<ProfileRecord> ReadProfileRecord(const nlohmann::json& data,
                                               const ProfileRecordRules& rules,
                                               std::string* reason) {
    if (!data.is_object()) {
        if (reason) {
            *reason = "profile record is not an object";
        }
        return std::nullopt;
    }
    ProfileRecord r;
    // The && chain stops at the first failure, so reason names the first bad key in this order. If
    // username is missing and total_win is negative, only username is reported. A new key must
    // join this chain as well as StoreProfileRecord.
    bool ok = ReadText(data, rules, "token", r.token, kMaxTokenBytes, reason) &&
              ReadKey(data, rules, "otp_verified", r.otp_verified, FieldBool, reason) &&
              ReadKey(data, rules, "email_verified", r.email_verified, FieldBool, reason) &&
              ReadKey(data, rules, "isNameValid", r.isNameValid, FieldBool, reason) &&
              ReadKey(data, rules, "isAddressValid", r.isAddressValid, FieldBool, reason) &&
              ReadText(data, rules, "username", r.username, kMaxTextBytes, reason) &&
              ReadText(data, rules, "name", r.name, kMaxTextBytes, reason) &&
              ReadText(data, rules, "profilepic", r.profilepic, kMaxUrlBytes, reason) &&
              ReadText(data, rules, "referral_code", r.referral_code, kMaxTextBytes, reason) &&
              ReadText(data, rules, "email", r.email, kMaxTextBytes, reason) &&
              ReadText(data, rules, "mobileno", r.mobileno, kMaxTextBytes, reason) &&
              ReadText(data, rules, "numeric_id", r.numeric_id, kMaxTextBytes, reason) &&
              ReadBalance(data, rules, "main_wallet", r.main_wallet, reason) &&
              ReadBalance(data, rules, "win_wallet", r.win_wallet, reason) &&
              ReadCount(data, rules, "total_match", r.total_match, reason) &&
              ReadCount(data, rules, "total_win", r.total_win, reason);
    // The fields read before the failure are dropped with r.
    if (!ok) {
        return std::nullopt;
    }
    return r;
}

// An empty field means "keep what is stored", not "clear it": a record read with the OtpVerify
// rules has no total_match, so the saved count survives.
void StoreProfileRecord(const ProfileRecord& r) {
    // One commit for the whole record: a crash leaves the old profile or the new one.
    GameDefaults::Batch batch;
    if (r.token)
        GameDefaults::SetAUTH_KEY(*r.token);
    // Record keys and store entries are named differently: otp_verified becomes MOBILE_VERIFIED,
    // name becomes FULLNAME, mobileno becomes PHONE and numeric_id becomes USERID.
    if (r.otp_verified)
        GameDefaults::SetMOBILE_VERIFIED(*r.otp_verified);
    if (r.email_verified)
        GameDefaults::SetEMAIL_VERIFIED(*r.email_verified);
    if (r.isNameValid)
        GameDefaults::SetIsNameValid(*r.isNameValid);
    if (r.isAddressValid)
        GameDefaults::SetIsAddressValid(*r.isAddressValid);
    if (r.username)
        GameDefaults::SetUSERNAME(*r.username);
    if (r.name)
        GameDefaults::SetFULLNAME(*r.name);
    if (r.profilepic)
        GameDefaults::SetPROFILEPIC(*r.profilepic);
    if (r.referral_code)
        GameDefaults::SetREFCODE(*r.referral_code);
    if (r.email)
        GameDefaults::SetEMAIL(*r.email);
    if (r.mobileno)
        GameDefaults::SetPHONE(*r.mobileno);
    if (r.numeric_id)
        GameDefaults::SetUSERID(*r.numeric_id);
    if (r.main_wallet)
        GameDefaults::SetWALLET(*r.main_wallet);
    if (r.win_wallet)
        GameDefaults::SetWINAMOUNT(*r.win_wallet);
    if (r.total_match)
        GameDefaults::SetTOTALMATCH(*r.total_match);
    // The batch ends right after this last write and saves them all, unless the caller holds a
    // Batch of its own, in which case the save waits for that one.
    if (r.total_win)
        GameDefaults::SetTOTALWINMATCH(*r.total_win);
}

}  // namespace account
