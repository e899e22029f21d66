// qvusers: the launcher's operations on the players database from the
// command line, for parents, support staff and tests.
//
//   qvusers DATAPATH COMMAND...
//
// DATAPATH is a host folder standing for the install folder the programs
// read from the registry; its users folder holds USERS.DAT and GLOBALS.DAT
// (as in the programs, when neither can be read nor made there, the users
// folder of the current folder is used). Commands run one after another:
//   list            the sign-in list: "N NAME BIRTHDAY" per player, in order
//   signin NAME     signs the player in (added when new): "existing N" or
//                   "new N"
//   birthday MM/DD  stores the current player's birthday
//   remove NAME     removes the player and its files: "removed N" or "none"
//   globals         the preschool program's start-up read of the hand-over
//                   flags: "clubHouseFlag V", "preAssessment V", "levels L0
//                   L1 L2 L3 L4" by game index
// A number or "none" is printed only for what the files on disk then hold.
// Bad arguments exit with 2; a birthday without a current player with 1; a
// change that could not be saved (a file that cannot be written, the
// players' lock held by another program past its wait) is said on stderr,
// naming the file, and ends the run with 3.
#include "players.h"
#include "syspaths.h"
#include "usersdb.h"

#include "dispatch.h"
#include "userglobals.h"

#include "formats/variables_file.h"
#include "host/system/paths.h"
#include "host/system/settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The preschool program's gSetupGlobal, linked into this tool under its own
// name beside the launcher's (tools/CMakeLists.txt).
int32_t preschoolSetupGlobal(int32_t currentUser);

namespace {

constexpr int kUsageError = 2;
constexpr int kNoPlayer = 1;
constexpr int kNotSaved = 3;

int usage()
{
    std::fprintf(stderr,
                 "usage: qvusers DATAPATH COMMAND...\n"
                 "  list | signin NAME | birthday MM/DD | remove NAME | globals\n");
    return kUsageError;
}

// The birthday part of a stored value: the text after the name's zero.
std::string birthdayOf(int32_t number)
{
    char value[kPlayerValueSize + 1] = {};
    RD_getVariable(("user" + std::to_string(number)).c_str(), value, kPlayerValueSize);
    const size_t name = strnlen(value, kPlayerValueSize);
    const std::string date = name + 1 < kPlayerValueSize ? std::string(value + name + 1) : std::string();
    return date.empty() ? "-" : date;
}

void list()
{
    // Its reads in one hold: one wait at most.
    const RD_Hold hold(kUsersFile);
    ReadDatFile();
    // The list leaves the file closed: it is read again for the dates.
    gGetDBCount();
    for (int i = 0; i < gGameInfo->count; ++i) {
        const GAME_ENTRY& entry = gGameInfo->entries[i];
        std::printf("%d %s %s\n", int(entry.number), entry.name, birthdayOf(entry.number).c_str());
    }
    gCloseDB();
}

// Says that a change could not be saved to file f of the users folder;
// the run's code.
int notSaved(const char* f, const char* change)
{
    const std::string windows = gDBPath(f);
    std::fprintf(stderr, "qvusers: %s could not be saved: %s\n",
                 host::paths().toHost(windows).value_or(windows).c_str(), change);
    return kNotSaved;
}

int signin(const char* name)
{
    int16_t existing = 0;
    const char* failed = nullptr;
    {
        // The sign-in and its save in one hold: one wait at most.
        const RD_Hold hold(kUsersFile);
        existing = gSetUser(name);
        failed = gUserIndex > 0 ? gSaveSignIn() : kUsersFile;
    }
    if (failed)
        return notSaved(failed, "the sign-in was not made");
    std::printf("%s %d\n", existing ? "existing" : "new", int(gUserIndex));
    return 0;
}

// "MM/DD" as the date text the birthday screen stores, "MM/DD/00".
bool birthdayText(const std::string& arg, char (&text)[16])
{
    unsigned month = 0;
    unsigned day = 0;
    char end = 0;
    if (arg.size() != 5 || std::sscanf(arg.c_str(), "%2u/%2u%c", &month, &day, &end) != 2 || month < 1 ||
        month > 12 || day < 1 || day > 31)
        return false;
    std::snprintf(text, sizeof text, "%02u/%02u/00", month, day);
    return true;
}

int removePlayer(const char* name)
{
    const int16_t removed = gKillUser(name);
    if (removed < 0)
        return notSaved(kUsersFile, "the player was not removed");
    if (removed) {
        std::printf("removed %d\n", int(gUserIndex));
    } else {
        std::printf("none\n");
    }
    return 0;
}

int birthday(const char* text)
{
    const RD_Hold hold(kUsersFile);
    // Without a sign-in in this run, the current player of GLOBALS.DAT.
    if (gUserIndex == 0)
        gUserIndex = gSetupGlobal(0);
    if (gUserIndex == 0) {
        std::fprintf(stderr, "qvusers: no current player\n");
        return kNoPlayer;
    }
    return gSetBirthday(text) ? 0 : notSaved(kUsersFile, "the birthday was not stored");
}

int globals()
{
    preschoolSetupGlobal(0);
    std::printf("clubHouseFlag %d\npreAssessment %d\nlevels", int(gClubHouseFlag), int(gPreAssessment));
    for (int32_t level : gPreLevel)
        std::printf(" %d", int(level));
    std::printf("\n");
    // The read uses the clubhouse's flag up.
    const std::optional<formats::VariablesFile> file = gReadDBFile(kGlobalsSlots, kGlobalsFile);
    if (file && formats::kFreeVariableName != file->valueOf("clubHouseFlag"))
        return notSaved(kGlobalsFile, "clubHouseFlag was not used up");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    const std::vector<std::string> args = host::ownArguments(argc, argv);
    if (args.size() < 2)
        return usage();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(args[0], ec).lexically_normal();
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "qvusers: %s is not a folder\n", args[0].c_str());
        return kUsageError;
    }
    std::string path = host::paths().toWindows(folder.string()).value_or("");
    if (path.empty()) {
        std::fprintf(stderr, "qvusers: %s is not on a mapped drive\n", args[0].c_str());
        return kUsageError;
    }
    if (path.back() != '\\')
        path += '\\';
    if (path.size() >= sizeof gDataPath) {
        std::fprintf(stderr, "qvusers: %s is too long a path\n", args[0].c_str());
        return kUsageError;
    }
    std::strcpy(gDataPath, path.c_str());

    // The commands are checked whole before any runs.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& command = args[i];
        const bool takesArgument = command == "signin" || command == "birthday" || command == "remove";
        if (!takesArgument && command != "list" && command != "globals")
            return usage();
        if (takesArgument && ++i >= args.size())
            return usage();
        char text[16];
        if (command == "birthday" && !birthdayText(args[i], text))
            return usage();
    }
    int status = 0;
    for (size_t i = 1; i < args.size() && status == 0; ++i) {
        const std::string& command = args[i];
        if (command == "list") {
            list();
        } else if (command == "signin") {
            status = signin(args[++i].c_str());
        } else if (command == "birthday") {
            char text[16];
            birthdayText(args[++i], text);
            status = birthday(text);
        } else if (command == "remove") {
            status = removePlayer(args[++i].c_str());
        } else {
            status = globals();
        }
    }
    DisposeGame();
    std::fflush(stdout);
    return status;
}
