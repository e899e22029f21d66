// SYSCHECK, the part the program's modules read: the switches, the
// signed-in child's record file and name, and the start-up read of the
// hand-over flags (this program's gSetupGlobal).
#include "syscheck.h"

#include "dispatch.h"
#include "syspaths.h"
#include "userglobals.h"
#include "usersdb.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/roster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

int16_t gPrintAllowed = 0;
int16_t gRecordAllowed = 0;

namespace {

// This module's own: the players database keeps a gUserName of its own.
char gUserFile[kDataPathSize];
char signedInName[kUserNameSize];
int32_t signedInNumber;
// A players' file the start found there but could not read.
std::string unreadFile;

} // namespace

void setUserFile(const std::string& name)
{
    std::snprintf(gUserFile, sizeof gUserFile, "%s", name.size() < sizeof gUserFile ? name.c_str() : "");
}

void FindUserName()
{
    setUserFile(gUsersFolder() + formats::kNoPlayerRecordName);
    signedInName[0] = 0;
    signedInNumber = 0;
    unreadFile.clear();
    // A users folder that can hold no players' file is not tried: the
    // count below would leave it.
    CheckDataPath(kUsersFile);
    // The start's reads in one hold of the players' lock: one wait at most.
    const host::PlayersHold hold = gHoldPlayers();
    host::Roster roster = gReadPlayers();
    if (roster.readable() && roster.totalUsers == 0 && gDataPath[0]) {
        gDataPath[0] = 0;
        roster = gReadPlayers();
    }
    if (!roster.readable()) {
        // Nobody is signed in for want of the list: no record is kept, and
        // no results are used up for player 0.
        unreadFile = gPlayersFiles().roster;
        setUserFile("");
    } else if (roster.totalUsers != 0) {
        // Only "user" and a number names a record file; anything else keeps
        // the default.
        const int32_t number = gCurrentUserNumber(roster.currentUser.c_str());
        if (number > 0) {
            const std::string value = roster.keyValue(number).value_or(std::string(formats::kFreeVariableName));
            std::snprintf(signedInName, sizeof signedInName, "%s", value.c_str());
            // A new record gets the name this program has always given it;
            // one there is the child's whatever its case.
            setUserFile(host::recordFileIn(gUsersFolder(), number, formats::preschoolRecordName(number)));
            signedInNumber = number;
        }
    }
    if (!unreadFile.empty()) {
        // Nothing is changed or used up while the roster cannot be read:
        // the flags stay in GLOBALS.DAT for a start that can.
        gPreAssessment = 0;
        gClubHouseFlag = 0;
        std::fill(std::begin(gPreLevel), std::end(gPreLevel), 0);
        return;
    }
    gSetupGlobal(0);
    if (gGlobalsReadError())
        unreadFile = gDBPath(kGlobalsFile);
}

const std::string& playersNotRead()
{
    return unreadFile;
}

int32_t gSetupGlobal(int32_t)
{
    // Decided before the read's hold: it locks one folder.
    CheckDataPath(kGlobalsFile);
    return gReadGlobals();
}

char* GetUserFile()
{
    return gUserFile;
}

char* sGetUserName()
{
    return signedInName;
}

int32_t sGetUserNumber()
{
    return signedInNumber;
}
