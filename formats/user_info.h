#pragma once
// USER_INFO: the preschool program's progress and settings record of one
// child, stored as users\user<N>GP.DAT: exactly 338 bytes, no header, every
// integer little-endian, every field at the offset checked below. The
// preschool program keeps it and the progress plug-in reads it. "[5]" is one
// value per skill game (0 shapes, 1 counting, 2 letters, 3 patterns,
// 4 matching), "[5][4]" one per game and level with the level varying fastest.
#include "formats/bytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace formats {

inline constexpr int kUserGames = 5;
inline constexpr int kUserLevels = 4;
inline constexpr size_t kUserInfoSize = 338;

struct USER_INFO {
    int16_t caps;                                // letters game: 0 lower case, else upper case
    int16_t sound;                               // sound on (1) or off (0)
    int16_t record;                              // voice recording allowed
    int16_t print;                               // printing allowed
    int16_t newAct[kUserGames];                  // 1 until the game's gateway was first entered
    int16_t level[kUserGames];                   // current level, 0 to 3
    int16_t gameCount[kUserGames];               // per-game counter, 0 after a level change
    int8_t keyPos[kUserGames];                   // key meter position, 0 to 8
    uint8_t padding;                             // not interpreted
    int16_t numProb[kUserGames][kUserLevels];    // answers given
    int16_t numCorrect[kUserGames][kUserLevels]; // correct answers
    int16_t zntOn;                               // starting levels came from the pre-assessment
    int16_t zntLevel[kUserGames];                // recommended starting level, -1 none
    int16_t zntInARow[kUserGames];               // streak: > 0 right, < 0 wrong in a row
    int16_t zntLeveled[kUserGames];              // automatic levelling acted on the game
    int16_t zntAttempted[kUserGames][kUserLevels]; // problems attempted
    int16_t keyCount[kUserGames];                // key being filled, 0 to 3
    uint8_t completed[kUserGames][16];           // done problems, bit k of byte k/8, LSB first
    int8_t keyAvail[kUserGames][kUserLevels];    // 1 = key earned
    int16_t ponyFlag;
    int16_t ponyPart[kUserGames];
    int16_t puzzle[10];                          // free activities' saved state
};

// The record is copied between file and memory as it is.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(USER_INFO) == kUserInfoSize);
static_assert(offsetof(USER_INFO, caps) == 0 && offsetof(USER_INFO, sound) == 2 &&
              offsetof(USER_INFO, record) == 4 && offsetof(USER_INFO, print) == 6);
static_assert(offsetof(USER_INFO, newAct) == 8 && offsetof(USER_INFO, level) == 18 &&
              offsetof(USER_INFO, gameCount) == 28 && offsetof(USER_INFO, keyPos) == 38 &&
              offsetof(USER_INFO, padding) == 43);
static_assert(offsetof(USER_INFO, numProb) == 44 && offsetof(USER_INFO, numCorrect) == 84 &&
              offsetof(USER_INFO, zntOn) == 124 && offsetof(USER_INFO, zntLevel) == 126 &&
              offsetof(USER_INFO, zntInARow) == 136 && offsetof(USER_INFO, zntLeveled) == 146);
static_assert(offsetof(USER_INFO, zntAttempted) == 156 && offsetof(USER_INFO, keyCount) == 196 &&
              offsetof(USER_INFO, completed) == 206 && offsetof(USER_INFO, keyAvail) == 286 &&
              offsetof(USER_INFO, ponyFlag) == 306 && offsetof(USER_INFO, ponyPart) == 308 &&
              offsetof(USER_INFO, puzzle) == 318);

// The record from a file's first bytes: all zero, then as many of the 338
// bytes as the file holds (a short file leaves the rest zero; bytes past 338
// are not part of it).
USER_INFO readUserInfo(ByteView bytes);
// The 338 bytes of the file.
std::array<uint8_t, kUserInfoSize> userInfoBytes(const USER_INFO& info);

} // namespace formats
