/*
 * Reads and writes typed preferences on top of the cipher. Numbers are turned into text and pass
 * through SetString and GetString, where the entry's key also serves as the name the cipher binds
 * the value to. Store decides at each call which backing store is used, and written values are
 * committed by Save.
 */
#include "account/player_prefs_x.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/number_text.h"
#include "engine/sqlite_preference_store.h"

namespace account {

namespace {
// Not owned: whoever sets it must keep the store alive until it is replaced.
engine::PreferenceStore* storeOverride = nullptr;
}  // namespace

void PlayerPrefsX::UseStore(engine::PreferenceStore* store) {
    storeOverride = store;
}

engine::PreferenceStore& PlayerPrefsX::Store() {
    // The override wins over the engine. The in-memory fallback is separate, so what is written
    // there before an engine exists does not move to the engine's store later.
    if (auto* store = storeOverride) {
        return *store;
    }
    if (auto* engine = engine::Engine::Current()) {
        return engine->Prefs();
    }
    static engine::MemoryPreferenceStore detached;
    static bool warned = false;
    if (!warned) {
        warned = true;
        spdlog::warn("profile store used without an engine; values are kept in memory only");
    }
    return detached;
}

void PlayerPrefsX::SetString(const std::string& key, const std::string& text) {
    if (text.empty()) {
        return;
    }
    Store().SetString(key, Encrypt(text, key));
}

void PlayerPrefsX::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}

void PlayerPrefsX::SetFloat(const std::string& key, float value) {
    SetString(key, engine::FloatToText(value));
}

std::string PlayerPrefsX::GetString(const std::string& key, bool* ok) {
    engine::PreferenceStore& store = Store();
    std::string value;
    // An absent key counts as valid and skips Decrypt, leaving `value` empty.
    bool valid = !store.HasKey(key) || Decrypt(store.GetString(key), key, value);
    if (ok) {
        *ok = valid;
    }
    return value;
}

int PlayerPrefsX::GetInt(const std::string& key, bool* ok) {
    bool valid = false;
    std::string text = GetString(key, &valid);
    std::optional<int> value = valid && !text.empty() ? engine::ParseInt(text) : std::nullopt;
    // Valid but empty means absent, hence 0 with success. Text that is not an int leaves `value`
    // unset and gives -1; since -1 can also be stored, `ok` is what tells them apart.
    if (valid && text.empty()) {
        value = 0;
    }
    if (ok) {
        *ok = value.has_value();
    }
    return value.value_or(-1);
}

float PlayerPrefsX::GetFloat(const std::string& key, bool* ok) {
    bool valid = false;
    std::string text = GetString(key, &valid);
    std::optional<float> value = valid && !text.empty() ? engine::ParseFloat(text) : std::nullopt;
    if (valid && text.empty()) {
        value = 0.0f;
    }
    if (ok) {
        *ok = value.has_value();
    }
    return value.value_or(-1.0f);
}

void PlayerPrefsX::Save() {
    Store().Save();
}

}  // namespace account
