#pragma once

#include <cstdint>
#include <string>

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

}  // namespace core
