#pragma once
// The small settings file qvm46.dat in the Windows folder: three sound
// switches and 40 player records of prize flags, prize animations, a name
// and counters. The program keeps one copy; scripts load it into the
// variables of an RDatFile ("loadMRData"), work with the variables and
// write them back ("writeMRData"). Only player record 0 is mirrored to
// variables; the others are written back as they were loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RDatFile;

namespace settings {

inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kRecordSize = 181;
inline constexpr size_t kRecordCount = 40;
inline constexpr size_t kFileSize = kHeaderSize + kRecordSize * kRecordCount;  // 7244
inline constexpr size_t kPrizeAnimations = 36;
inline constexpr size_t kNameSize = 13;
inline constexpr int16_t kBonusTicket = 0x4000;

struct PlayerRecord {
    int16_t hippoFlags[4] = {};
    int16_t sealFlags[4] = {};
    int16_t balloonFlags = 0;
    int16_t prizeFlags = 0;
    int16_t prizeAnimLevel[kPrizeAnimations] = {};
    int16_t prizeAnimPrize[kPrizeAnimations] = {};
    char name[kNameSize] = {};
    int16_t numSeen = 0;
    int16_t sayHooray = 0;
};

struct Settings {
    int16_t sfxFlag = 1;
    int16_t musicFlag = 1;
    int16_t voiceFlag = 1;
    int32_t userCount = 0;
    PlayerRecord records[kRecordCount];
};

// The file's bytes, little-endian; the user count as its low byte.
std::vector<uint8_t> pack(const Settings& settings);
// Takes the switches and every whole record the bytes hold; the rest of
// `settings` stays as it was. Byte 3 is not read.
void unpack(const uint8_t* bytes, size_t size, Settings& settings);

// The program's copy (the switches 1, the rest 0 at start).
Settings& programSettings();
// The Windows folder, a backslash, "qvm46.dat".
std::string filePath();

// The eight items of RDatFile in this program.
void loadMRData(RDatFile& file);
// False when the file could not be written whole (the old one is kept).
// The script's item also answers in RESULT (1 written, 0 not) and says a
// failure: "save-failed PATH" in the event log and the alert "Unable to
// save PATH" while the program is on screen.
bool writeMRData(RDatFile& file);
void registerUser(RDatFile& file);
RDatFile* registeredUser();
int32_t tickets();
void setTickets(RDatFile& file, const char* value);
int32_t bonusTicket();
void setBonusTicket(RDatFile& file);

// Declares the items on the object: methods "writeMRData", "loadMRData",
// "registerUser"; properties "tickets", "bonusTicket", "sfxFlag",
// "musicFlag", "voiceFlag".
void declareItems(RDatFile& file);

} // namespace settings
