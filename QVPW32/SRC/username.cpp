// SYSCHECK, the part the program's modules read: the switches, the
// signed-in child's record file and name, and the start-up read of the
// hand-over flags (this program's gSetupGlobal).
#include "syscheck.h"

#include "syspaths.h"
#include "userglobals.h"
#include "usersdb.h"

#include "formats/players.h"
#include "formats/variables_file.h"

#include <cstdio>
#include <cstring>
#include <string>

int16_t gPrintAllowed = 0;
int16_t gRecordAllowed = 0;

namespace {

// This module's own: the players database keeps a gUserName of its own.
char gUserFile[kDataPathSize];
char signedInName[kUserNameSize];
int32_t signedInNumber;

} // namespace

void setUserFile(const std::string& name)
{
    std::snprintf(gUserFile, sizeof gUserFile, "%s", name.size() < sizeof gUserFile ? name.c_str() : "");
}

void FindUserName()
{
    setUserFile(std::string(gDataPath) + kDefaultUserFile);
    signedInName[0] = 0;
    signedInNumber = 0;
    // A users folder that can hold no players' file is not tried: the
    // count below would leave it.
    CheckDataPath(kUsersFile);
    int32_t count = gGetDBCount();
    if (count == 0 && gDataPath[0]) {
        gDataPath[0] = 0;
        count = gGetDBCount();
    }
    if (count != 0) {
        char value[formats::kVariableTextSize];
        RD_getVariable(formats::kCurrentUserKey, value, 0);
        // Only "user" and a number names a record file; anything else keeps
        // the default.
        const int32_t number = gCurrentUserNumber(value);
        if (number > 0) {
            const std::string key = formats::playerKey(number);
            RD_getVariable(key.c_str(), value, 0);
            std::snprintf(signedInName, sizeof signedInName, "%s", value);
            // A new record gets the name this program has always given it;
            // every reader finds it whatever the case.
            setUserFile(std::string(gDataPath) + formats::kPlayersFolder + key + "GP.dat");
            signedInNumber = number;
        }
    }
    gCloseDB();
    gSetupGlobal(0);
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
