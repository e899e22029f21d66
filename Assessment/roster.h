#pragma once
// The family's players as the pre-assessment sees them: the roster
// USERS.DAT in "Users\" of the current folder, open from one request to the
// next close. Players are found by a scan over their keys "user<N>", named
// and numbered by the suite's one rule (formats/players.h), and removed with
// the files the launcher removes with them.
#include <cstdint>
#include <optional>
#include <string>

namespace roster {

inline constexpr const char* kFolder = "Users\\";
inline constexpr const char* kFile = "Users\\USERS.DAT";
inline constexpr int32_t kRecords = 109;

struct Player {
    std::string name;
    int32_t number = 0;
};

// Closes an open roster first, opens it and reads "totalUsers" into the
// player count, which it returns.
int32_t open();
// Writes the roster back and closes it; nothing when none is open.
void close();
bool isOpen();
int32_t playerCount();

// The scan: the next player from the scan position on, passing over keys
// that hold no player. It ends after the highest player key of the roster
// (or 999), whatever count the file claims.
void setScanPosition(int32_t position);
std::optional<Player> nextPlayer();

enum class Added { selected, added, refused };
struct AddResult {
    Added what = Added::refused;
    int32_t number = 0;
};
// A player of exactly that name becomes the current player; else a new
// player is numbered, stored and made current. Refused (nothing changed)
// when no roster is open or it has no free record or number.
AddResult addOrSelect(const std::string& name);
// Makes player N current when the roster holds it.
bool selectNumber(int32_t number);
// Removes the first player of exactly that name, with its files; then the
// roster is written and opened again. False when none is found.
bool removePlayer(const std::string& name);
// The same for player N.
bool removeNumber(int32_t number);

} // namespace roster
