#include "Creative/studiousers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Creative/playersalert.h"
#include "Creative/studiouserfile.h"
#include "formats/players.h"
#include "host/system/eventlog.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "omapp.h"
#include "omdialog.h"
#include "omqtmusic.h"
#include "omutil.h"
#include "rdatfile.h"
#include "rdatplayersfile.h"

std::string studioPath;
std::string productPaths[kProductCount];
std::string userFilePath;
std::string playerName;
int32_t playerNumber = 0;
int16_t birthMonth = 0;
int16_t birthDay = 0;
int16_t programFlag = 0;
int32_t productFlags[kProductCount] = {};
int32_t product2or3Present = 0;
int32_t products0and2Present = 0;
int32_t products1and3Present = 0;

namespace {

// A players' file the start found there but could not read; empty when none.
std::string unreadPlayersFile;

constexpr int32_t kScreenTooSmallDialog = 1101;
constexpr int32_t kNoMusicDialog = 1103;
constexpr int32_t kTooFewColoursDialog = 4002;
constexpr int32_t kValueSize = 32;

// The install folder's file, or empty when the path does not fit: a cut
// path would name another file.
std::string fittedPath(const std::string& path)
{
    return path.size() < kInstalledPathSize ? path : std::string();
}

int32_t readInteger(RDatFile& file, const char* name)
{
    char value[kValueSize];
    file.getVariable(name, value, 0);
    errno = 0;
    const long n = std::strtol(value, nullptr, 10);
    if (n > INT32_MAX)
        return INT32_MAX;
    return n < INT32_MIN ? INT32_MIN : int32_t(n);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The player's name and birthday from the 32 bytes of its record: the
// name, a zero and "MM/DD/00". Every position read lies in the 32 bytes,
// so a name of 27 or more characters has no birthday.
void readPlayer(const char (&value)[kValueSize])
{
    const size_t length = size_t(std::find(value, value + kValueSize, '\0') - value);
    playerName.assign(value, length < kPlayerNameSize ? length : kPlayerNameSize - 1);
    if (length + 5 >= size_t(kValueSize))
        return;
    if (isDigit(value[length + 1]))
        birthMonth = int16_t(10 * (value[length + 1] - '0') + (value[length + 2] - '0'));
    if (isDigit(value[length + 4]))
        birthDay = int16_t(10 * (value[length + 4] - '0') + (value[length + 5] - '0'));
}

// The current player of the players list: the file name comes from the
// key's number, never from its text, and is the child's file whatever case
// it has in the folder.
void readCurrentPlayer(const host::Roster& users)
{
    const std::string& key = users.currentUser;
    const int number = formats::currentUserNumber(key);
    if (number == 0) {
        if (formats::isRefusedCurrentUser(key))
            host::logEvent("current-user-refused", "\"" + key + "\"");
        return;
    }
    const std::string stored = users.keyValue(number).value_or(std::string(formats::kFreeVariableName));
    char value[kValueSize] = {};
    std::memcpy(value, stored.data(), std::min(stored.size(), sizeof value));
    readPlayer(value);
    playerNumber = number;
    userFilePath = fittedPath(
        host::playerFileIn(studioPath + formats::kPlayersFolder, formats::playerStudioName(number)));
}

// The players list of a users folder as it lies on disk, read in the hold
// of that folder's lock; a missing one is made, as every program makes it.
host::Roster usersOf(std::optional<host::PlayersHold>& hold, const host::PlayersFiles& files)
{
    hold.reset();
    hold.emplace(files.roster, &RDatFile::alertNotSaved);
    host::Roster users = host::readRoster(files);
    if (users.state == host::PlayersFileState::Missing) {
        const host::RosterChange made = host::makeRoster(files);
        if (made.outcome == host::RosterOutcome::NotSaved)
            RDatFile::alertNotSaved(RDatFile::keptName(made.file));
        users = host::readRoster(files);
    }
    return users;
}

} // namespace

bool loadStudioUsers()
{
    const OMRect screen = getScreenRect(0);
    if (screen.width() < 640 || screen.height() < 480) {
        showNoticeDialog(kScreenTooSmallDialog);
        return false;
    }
    if (!qtIsAvailable()) {
        showNoticeDialog(kNoMusicDialog);
        return false;
    }
    if (getColorDepth() < 8) {
        showNoticeDialog(kTooFewColoursDialog);
        return false;
    }

    for (int32_t i = 0; i < kProductCount; ++i)
        readInstalledPath(productPaths[i], productTitles[i]);
    readInstalledPath(studioPath, kStudioTitle);
    userFilePath = fittedPath(studioPath + formats::kPlayersFolder + formats::kNoPlayerStudioName);
    playerName.clear();
    playerNumber = 0;
    birthMonth = 0;
    birthDay = 0;

    unreadPlayersFile.clear();
    // Each folder's reads in one hold of its own lock: one wait at most for
    // each.
    std::optional<host::PlayersHold> hold;
    host::PlayersFiles files = host::playersFilesIn(studioPath + formats::kPlayersFolder);
    host::Roster users = usersOf(hold, files);
    if (users.readable() && users.totalUsers == 0 && !studioPath.empty()) {
        // No players under the install folder: the users folder is looked
        // for under the current folder from here on.
        studioPath.clear();
        files = host::playersFilesIn(formats::kPlayersFolder);
        users = usersOf(hold, files);
    }
    if (!users.readable()) {
        // Nobody's work goes to the shared USER0.DAT for want of the list:
        // no user file is kept.
        unreadPlayersFile = files.roster;
        userFilePath.clear();
    } else if (users.totalUsers != 0) {
        readCurrentPlayer(users);
    }

    const std::string globalsPath = host::playersFileIn(files.globals);
    if (host::lookAtPlayersFile(globalsPath, formats::kGlobalsSlots).state == host::PlayersFileState::Unreadable &&
        unreadPlayersFile.empty())
        unreadPlayersFile = globalsPath;
    RDatPlayersFile globals(formats::kGlobalsSlots, files.globals.c_str());
    programFlag = int16_t(readInteger(globals, formats::kProgramFlagKey));
    return true;
}

void sayPlayersNotRead()
{
    if (!unreadPlayersFile.empty())
        alertPlayersFileNotRead(RDatFile::keptName(unreadPlayersFile));
}

void setProductFlags()
{
    bool any = false;
    for (int32_t i = 0; i < kProductCount; ++i) {
        productFlags[i] = productPaths[i].empty() ? 0 : 1;
        any = any || productFlags[i];
    }
    // Without any sibling installed, the first counts as present.
    if (!any)
        productFlags[0] = 1;
    updateProductFlags();
}

void updateProductFlags()
{
    product2or3Present = (productFlags[2] || productFlags[3]) ? 1 : 0;
    products0and2Present = (productFlags[0] && productFlags[2]) ? 1 : 0;
    products1and3Present = (productFlags[1] && productFlags[3]) ? 1 : 0;
}

namespace {

// The current player as the roster named her at the start.
host::RosterChild currentChild()
{
    return {playerNumber, playerName, kPlayerNameSize - 1};
}

} // namespace

host::ChildSave savePlayerFile(const std::string& path, const void* data, size_t size)
{
    if (playerNumber > 0)
        return host::saveChildFile(path, currentChild(), data, size);
    return host::safeSave(path, data, size) ? host::ChildSave::Saved : host::ChildSave::NotSaved;
}

bool playerOnRoster(const std::string& path)
{
    return playerNumber <= 0 || host::childOnRoster(path, currentChild());
}

int16_t getProgramFlag()
{
    return programFlag;
}

void getPlayerBirthday(int16_t& month, int16_t& day)
{
    month = birthMonth;
    day = birthDay;
}

const char* getPlayerName()
{
    return playerName.c_str();
}

const char* getProductPath(int32_t index)
{
    if (index < 0 || index >= kProductCount)
        return "";
    return productPaths[index].c_str();
}

const char* getStudioPath()
{
    return studioPath.c_str();
}

const char* getUserFilePath()
{
    return userFilePath.c_str();
}
