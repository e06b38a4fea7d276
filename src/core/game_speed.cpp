/*
 * Keeps the chosen game speed in the preference store as 0 or 1; a stored number other than 1
 * reads as Normal, and storing saves at once.
 */
#include "core/game_speed.h"

#include "engine/preference_store.h"

namespace core {

GameSpeed StoredGameSpeed(const engine::PreferenceStore& prefs) {
    return prefs.GetInt(kGameSpeedKey, 0) == 1 ? GameSpeed::Fast : GameSpeed::Normal;
}

void StoreGameSpeed(engine::PreferenceStore& prefs, GameSpeed speed) {
    prefs.SetInt(kGameSpeedKey, speed == GameSpeed::Fast ? 1 : 0);
    prefs.Save();
}

const char* GameSpeedName(GameSpeed speed) {
    return speed == GameSpeed::Fast ? "Fast" : "Normal";
}

}  // namespace core
