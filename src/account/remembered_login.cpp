/*
 * Passes the login form's two remembered fields to PlayerPrefsX and commits after each write.
 * Setting an empty text keeps the old entry, and an invalid entry reads as empty, like an absent
 * one.
 */
#include "account/remembered_login.h"

#include "account/game_defaults.h"
#include "account/player_prefs_x.h"

namespace account {

std::string RememberedLogin::Mobile() {
    return PlayerPrefsX::GetString("mobile");
}

void RememberedLogin::SetMobile(const std::string& value) {
    PlayerPrefsX::SetString("mobile", value);
    GameDefaults::Commit();
}

std::string RememberedLogin::Password() {
    return PlayerPrefsX::GetString("password");
}

void RememberedLogin::SetPassword(const std::string& value) {
    PlayerPrefsX::SetString("password", value);
    GameDefaults::Commit();
}

}  // namespace account
