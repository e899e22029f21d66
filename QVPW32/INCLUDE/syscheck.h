#pragma once
// SYSCHECK: what only the preschool program settles at start-up (after the
// shared steps of syspaths.h): the printing and recording switches and the
// signed-in child's record file and name.
#include <cstdint>
#include <string>

constexpr const char* kPreschoolIni = "QVCREATE.INI";
constexpr const char* kPreschoolMakerFolder = "QMXWIN\\QVP";

constexpr int16_t kDlgNoWaveDevice = 3040;

// INI "PRINTOUT" and "RECORDOUT"; 0 when missing.
extern int16_t gPrintAllowed;
extern int16_t gRecordAllowed;

// The record file and name of the child currently signed in (the players
// database's currentUser), then the hand-over flags (gSetupGlobal), in one
// hold of the players' lock. A players list that is there but cannot be
// read signs nobody in, leaves no record file (nothing is kept) and changes
// nothing: the hand-over flags are neither read nor used up.
void FindUserName();
// A players' file the start found there but could not read (said at the
// sign-in); empty when none.
const std::string& playersNotRead();
char* GetUserFile();
// The record file named outright, for the tools that work on one record;
// a name too long for it leaves none.
void setUserFile(const std::string& name);
char* sGetUserName();
// The number of that child (its key "user<N>"); 0 for the default record.
int32_t sGetUserNumber();
