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
// What the computer's waits (before, between and after its throws) and the pauses after a move
// are multiplied by at Fast.
inline constexpr double kFastWait = 0.15;
// What motion (the roll, walks, entries, a captured token's way back) is multiplied by at Fast:
// quicker, yet still followed by the eye.
inline constexpr double kFastMotion = 0.35;

GameSpeed StoredGameSpeed(const engine::PreferenceStore& prefs);
void StoreGameSpeed(engine::PreferenceStore& prefs, GameSpeed speed);
const char* GameSpeedName(GameSpeed speed);

}  // namespace core
