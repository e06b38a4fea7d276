#pragma once

namespace engine {
class PreferenceStore;
}

namespace core {

// How fast a match on the device goes. Normal keeps the match's own timings; Fast shortens the
// computer's waits and every walk, so that a computer turn takes about a second. Stored on the
// device as the plain entry "GameSpeed" (0 Normal, 1 Fast); Normal when it is absent.
enum class GameSpeed { Normal = 0, Fast = 1 };

inline constexpr const char* kGameSpeedKey = "GameSpeed";
// What the waits of the computer and the walks are multiplied by at Fast.
inline constexpr double kFastPace = 0.25;

GameSpeed StoredGameSpeed(const engine::PreferenceStore& prefs);
void StoreGameSpeed(engine::PreferenceStore& prefs, GameSpeed speed);
const char* GameSpeedName(GameSpeed speed);

}  // namespace core
