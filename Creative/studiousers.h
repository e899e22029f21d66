#pragma once
// The creative program's first work: the machine checks, the install
// folders of the program and of the four sibling products, who is playing
// (the players database) and the product flags. The values here are fixed
// for the rest of the run; every activity reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Creative/studiopaths.h"
#include "host/system/roster.h"

// The sibling products, in the order of productPaths and productFlags.
inline constexpr int32_t kProductCount = 4;
inline constexpr const char* productTitles[kProductCount] = {"Dewhollow", "Moppetvale", "Pebblegate", "Copperglen"};
// The program's own title in the registry.
inline constexpr const char* kStudioTitle = "Artlumen";
// A player's name is kept in this many bytes (the terminating zero included).
inline constexpr size_t kPlayerNameSize = 32;

// The program's install folder, ending in a backslash, or empty.
extern std::string studioPath;
// The sibling products' install folders; empty when not installed.
extern std::string productPaths[kProductCount];
// The current player's studio user file; empty when its path does not fit
// kInstalledPathSize (then no user file is kept).
extern std::string userFilePath;
extern std::string playerName;
// The current player's number: 0 when none (the shared USER0.DAT).
extern int32_t playerNumber;
// 0 when unknown.
extern int16_t birthMonth;
extern int16_t birthDay;
// GLOBALS.DAT's programFlag (0 when absent).
extern int16_t programFlag;
extern int32_t productFlags[kProductCount];
extern int32_t product2or3Present;
extern int32_t products0and2Present;
extern int32_t products1and3Present;

// The machine checks (screen 640 x 480, the music player, 256 colours, each
// failure shown as its notice dialog 1101, 1103 or 4002: false), then the
// install folders and the players database, read in one hold of the
// players' lock. A players list that is there but cannot be read names no
// player and keeps no user file (no child's work goes to USER0.DAT).
bool loadStudioUsers();
// Says a players' file the start found there but could not read, once the
// program's window is there (the alert of Creative/playersalert.h).
void sayPlayersNotRead();
// productFlags from productPaths (the first product when none is
// installed), then updateProductFlags.
void setProductFlags();
// The three derived flags from productFlags.
void updateProductFlags();

// A file of the current player (her user file, a picture) saved whole:
// only while the roster beside it still holds her (host::saveChildFile:
// removed meanwhile, nothing of hers comes back, logged, and nothing is
// said); the shared file of no player as any file.
host::ChildSave savePlayerFile(const std::string& path, const void* data, size_t size);
// Whether the roster still holds the current player (a look; always with
// none): a file of hers found gone was removed with her when it does not.
bool playerOnRoster(const std::string& path);

int16_t getProgramFlag();
void getPlayerBirthday(int16_t& month, int16_t& day);
const char* getPlayerName();
// Empty for an index outside 0-3.
const char* getProductPath(int32_t index);
const char* getStudioPath();
const char* getUserFilePath();
