/*
 * Keeps the player's profile and settings as keyed entries in PlayerPrefsX. The public getters and
 * setters bind a key name to one of the typed helpers at the top, which read the entry, or write
 * it and then commit. A commit saves the store at once unless a Batch is open; in that case the
 * outermost Batch saves once when it is destroyed. The batch depth is the only state held here.
 */
#include "account/game_defaults.h"

#include "account/player_prefs_x.h"
#include "engine/preference_store.h"

namespace account {

namespace {

// Number of Batch objects alive, shared by all callers. It is a plain int without a lock, so
// setters and batches belong on one thread.
int batchDepth = 0;

std::string Text(const char* key) {
    return PlayerPrefsX::GetString(key);
}
void SetText(const char* key, const std::string& value) {
    PlayerPrefsX::SetString(key, value);
    GameDefaults::Commit();
}
int Whole(const char* key) {
    return PlayerPrefsX::GetInt(key);
}
void SetWhole(const char* key, int value) {
    PlayerPrefsX::SetInt(key, value);
    GameDefaults::Commit();
}
float Decimal(const char* key) {
    return PlayerPrefsX::GetFloat(key);
}
void SetDecimal(const char* key, float value) {
    PlayerPrefsX::SetFloat(key, value);
    GameDefaults::Commit();
}
bool Flag(const char* key) {
    return PlayerPrefsX::GetInt(key) != 0;
}
// Goes through SetWhole, which already commits, so no second Commit is needed here.
void SetFlag(const char* key, bool value) {
    SetWhole(key, value ? 1 : 0);
}

}  // namespace

// The key strings are the names of the saved entries, so renaming one leaves the old value behind
// under the old name. Some differ from the method name: WINAMOUNT uses _winamount and
// TOTALWINMATCH uses total_win.
std::string GameDefaults::AUTH_KEY() {
    return Text("auth_key");
}
void GameDefaults::SetAUTH_KEY(const std::string& value) {
    SetText("auth_key", value);
}
std::string GameDefaults::USERID() {
    return Text("userid");
}
void GameDefaults::SetUSERID(const std::string& value) {
    SetText("userid", value);
}
std::string GameDefaults::USERNAME() {
    return Text("username");
}
void GameDefaults::SetUSERNAME(const std::string& value) {
    SetText("username", value);
}
std::string GameDefaults::FULLNAME() {
    return Text("fullname");
}
void GameDefaults::SetFULLNAME(const std::string& value) {
    SetText("fullname", value);
}
std::string GameDefaults::EMAIL() {
    return Text("email");
}
void GameDefaults::SetEMAIL(const std::string& value) {
    SetText("email", value);
}
std::string GameDefaults::PHONE() {
    return Text("phone");
}
void GameDefaults::SetPHONE(const std::string& value) {
    SetText("phone", value);
}
std::string GameDefaults::REFCODE() {
    return Text("refcode");
}
void GameDefaults::SetREFCODE(const std::string& value) {
    SetText("refcode", value);
}
std::string GameDefaults::PROFILEPIC() {
    return Text("profilepic");
}
void GameDefaults::SetPROFILEPIC(const std::string& value) {
    SetText("profilepic", value);
}
std::string GameDefaults::PUSHID() {
    return Text("pushid");
}
void GameDefaults::SetPUSHID(const std::string& value) {
    SetText("pushid", value);
}
float GameDefaults::WALLET() {
    return Decimal("wallet");
}
void GameDefaults::SetWALLET(float value) {
    SetDecimal("wallet", value);
}
float GameDefaults::WINAMOUNT() {
    return Decimal("_winamount");
}
void GameDefaults::SetWINAMOUNT(float value) {
    SetDecimal("_winamount", value);
}
int GameDefaults::TOTALMATCH() {
    return Whole("total_match");
}
void GameDefaults::SetTOTALMATCH(int value) {
    SetWhole("total_match", value);
}
int GameDefaults::TOTALWINMATCH() {
    return Whole("total_win");
}
void GameDefaults::SetTOTALWINMATCH(int value) {
    SetWhole("total_win", value);
}
bool GameDefaults::EMAIL_VERIFIED() {
    return Flag("email_verified");
}
void GameDefaults::SetEMAIL_VERIFIED(bool value) {
    SetFlag("email_verified", value);
}
bool GameDefaults::MOBILE_VERIFIED() {
    return Flag("mobile_verified");
}
void GameDefaults::SetMOBILE_VERIFIED(bool value) {
    SetFlag("mobile_verified", value);
}
bool GameDefaults::IsNameValid() {
    return Flag("isNameValid");
}
void GameDefaults::SetIsNameValid(bool value) {
    SetFlag("isNameValid", value);
}
bool GameDefaults::IsAddressValid() {
    return Flag("isAddressValid");
}
void GameDefaults::SetIsAddressValid(bool value) {
    SetFlag("isAddressValid", value);
}
int GameDefaults::LASTCOLOR() {
    return Whole("lastcolor");
}
void GameDefaults::SetLASTCOLOR(int value) {
    SetWhole("lastcolor", value);
}
bool GameDefaults::VIBRATION() {
    return Flag("_vibration");
}
void GameDefaults::SetVIBRATION(bool value) {
    SetFlag("_vibration", value);
}
bool GameDefaults::NOTIFICATION() {
    return Flag("_notification");
}
void GameDefaults::SetNOTIFICATION(bool value) {
    SetFlag("_notification", value);
}
std::string GameDefaults::WHATSUPNO() {
    return Text("whatsupno");
}
void GameDefaults::SetWHATSUPNO(const std::string& value) {
    SetText("whatsupno", value);
}
std::string GameDefaults::CONTACTEMAIL() {
    return Text("contactemail");
}
void GameDefaults::SetCONTACTEMAIL(const std::string& value) {
    SetText("contactemail", value);
}

// Saves directly instead of through Commit, so the erasure does not wait for an open Batch. Values
// set earlier in that batch are erased too, while later ones still wait for its end.
void GameDefaults::DeleteAll() {
    PlayerPrefsX::Store().DeleteAll();
    PlayerPrefsX::Save();
}

GameDefaults::Batch::Batch() {
    ++batchDepth;
}

// The depth drops before the test, so only the outermost batch saves: with two nested, the inner
// one goes from 2 to 1 and does nothing, the outer one from 1 to 0 and saves. This also runs when
// an exception leaves the scope, which then saves the entries written so far.
GameDefaults::Batch::~Batch() {
    if (--batchDepth == 0) {
        PlayerPrefsX::Save();
    }
}

// Inside a batch this does nothing and leaves no mark, because the outermost Batch saves at its
// end in any case.
void GameDefaults::Commit() {
    if (batchDepth == 0) {
        PlayerPrefsX::Save();
    }
}

}  // namespace account
