#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

// How a match is played; stored as a 32-bit integer.
enum GAMEMODE : int32_t { AIMODE = 0, LOCAL = 1, ONLINE = 2, PRIVATE = 3 };

// The match hand-over fields: written by the menu (mode, seats, colour, stake, room) or the lobby
// socket (resume), read by the board scenes when they start. They live for the whole run; this is
// their one home, the menu's TitleScreen refers to these.
struct MatchSettings {
    static inline GAMEMODE GameMode = AIMODE;
    static inline int32_t NoOfPlayer = 2;
    static inline int32_t LocalColor = 0;
    static inline int32_t BatAmount = 0;
    static inline std::string RoomCode;
    static inline bool ISRandomJoin = false;
    static inline int32_t RandomJoinPlayer = 0;
    static inline int32_t RandomJoinAmount = 0;
    static inline bool AlreadyJoined = false;
};

// Options of the offline board that do not come from the menu: the debug dice, autoplay of the
// local seat and the simulation's seat policies. Read when scene 2 is built.
struct OfflineOptions {
    // Every roll yields ExpactedDice while TestingDice is set.
    static inline bool TestingDice = false;
    static inline int32_t ExpactedDice = 1;
    // Rolls take these values in order, then go random (the generalised debug dice).
    static inline std::vector<int> ScriptedDice;
    // 0 seeds from the device's random source.
    static inline uint64_t Seed = 0;
    // The local seat plays by itself through its own controls.
    static inline bool Autoplay = false;
    // Profile hooks set by the app (the profile store sits above this layer): the vibration
    // switch "_vibration" and the address of the profile picture "profilepic".
    static inline std::function<bool()> VibrationSwitch;
    static inline std::function<std::string()> ProfilePicture;
};

}  // namespace core
