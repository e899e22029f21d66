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
//   signin NAME     signs the player in as the sign-in screen does (a saved
//                   name equal but for case and trailing blanks is that
//                   player; else added): "existing N" or "new N"
//   birthday MM/DD  stores the current player's birthday
//   remove NAME     removes the player the sign-in would sign in for NAME
//                   (else the one of exactly that name), with its files:
//                   "removed N" or "none"
//   globals         the preschool program's start-up read of the hand-over
//                   flags: "clubHouseFlag V", "preAssessment V", "levels L0
//                   L1 L2 L3 L4" by game index
// A number or "none" is printed only for what the files on disk then hold.
// Each command reads, changes and saves the files in one hold of the
// players' lock, through the roster's operations (host/system/roster.h).
// Exit codes: 2 bad arguments; 1 a birthday without a current player (none
// signed in, or one the roster no longer holds); 3 a change that could not
// be saved (a file that cannot be written, the players' lock held by
// another program past its wait; also a change half made, its first save
// not put back, or a removed player's file that could not be deleted),
// said on stderr naming the file; 4 a new
// player that cannot be added (no free number or record); 5 a players'
// file that is there but cannot be read, said on stderr naming the file
// and why (nothing is changed); in a users folder that cannot be listed,
// the file as USERS.DAT or GLOBALS.DAT, with the folder as the reason.
#include "players.h"
#include "signinlist.h"
#include "syspaths.h"
#include "usersdb.h"

#include "dispatch.h"
#include "userglobals.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;
constexpr int kNoPlayer = 1;
constexpr int kNotSaved = 3;
constexpr int kNoNewPlayer = 4;
constexpr int kNotRead = 5;

int usage()
{
    std::fprintf(stderr,
                 "usage: qvusers DATAPATH COMMAND...\n"
                 "  list | signin NAME | birthday MM/DD | remove NAME | globals\n");
    return kUsageError;
}

// The birthday part of a stored value: the text after the name's zero.
std::string birthdayOf(const std::string& value)
{
    const size_t name = value.find('\0');
    const std::string date = name == std::string::npos ? std::string() : value.substr(name + 1);
    const std::string text = date.substr(0, date.find('\0'));
    return text.empty() ? "-" : text;
}

// A Windows path of the users folder as the user knows it: where it lies
// in its folder, a link there the path rules refuse included.
std::string hostPath(const std::string& windows)
{
    if (const std::optional<std::string> found = host::paths().toHost(windows))
        return *found;
    return host::hostPathInFolder(windows).value_or(windows);
}

// Says that a players' file could not be read; the run's code. In a
// folder that cannot be listed the file's spelling on disk is unknown: the
// roster and the flags are named as the suite names them, with the folder
// as the reason.
int notRead(const std::string& file, int error, const char* what)
{
    const size_t cut = file.find_last_of('\\') + 1;
    const std::string folder = file.substr(0, cut);
    std::string name = file.substr(cut);
    std::string reason = host::playersFileReason(error);
    int listing = 0;
    if (!folder.empty() && !host::readDirectory(folder, &listing) && listing != ENOENT && listing != ENOTDIR) {
        for (const char* known : {formats::kRosterName, formats::kGlobalsName})
            if (host::equalsNoCase(name, known))
                name = known;
        reason = "its folder cannot be listed: " + host::playersFileReason(listing);
    }
    std::fprintf(stderr, "qvusers: %s could not be read (%s): %s\n", hostPath(folder + name).c_str(), reason.c_str(),
                 what);
    return kNotRead;
}

int list()
{
    const host::Roster roster = host::readRoster(gPlayersFiles());
    if (!roster.readable())
        return notRead(host::playersFileIn(gPlayersFiles().roster), roster.error, "no player is listed");
    ReadDatFile();
    for (int i = 0; i < gGameInfo->count; ++i) {
        const GAME_ENTRY& entry = gGameInfo->entries[i];
        const formats::RosterEntry* player = roster.number(entry.number);
        std::printf("%d %s %s\n", int(entry.number), entry.name, birthdayOf(player ? player->value : "").c_str());
    }
    return 0;
}

// Says that a change could not be saved, naming the file; the run's code.
int notSaved(const std::string& file, const char* change)
{
    std::fprintf(stderr, "qvusers: %s could not be saved: %s\n", hostPath(file).c_str(), change);
    return kNotSaved;
}

// Says that a change was half made: its second save failed and its first
// could not be put back; the run's code.
int notPutBack(const host::RosterChange& change, const char* what)
{
    std::fprintf(stderr, "qvusers: %s could not be saved, and %s could not be put back: %s\n",
                 hostPath(change.file).c_str(), hostPath(host::playersFileIn(gPlayersFiles().roster)).c_str(), what);
    return kNotSaved;
}

// A typed name as the sign-in screen takes it: without trailing blanks.
std::string typedName(const char* typed)
{
    std::string name(typed);
    while (!name.empty() && trimmedAtEnd(name.back(), true))
        name.pop_back();
    return name;
}

int signin(const char* typed)
{
    // A saved player's name but for case signs that player in.
    const std::string name = typedName(typed);
    const host::Roster roster = host::readRoster(gPlayersFiles());
    if (!roster.readable())
        return notRead(host::playersFileIn(gPlayersFiles().roster), roster.error, "the sign-in was not made");
    ReadDatFile();
    const int16_t saved = savedEntryNamed(*gGameInfo, name.c_str());
    int16_t existing = 1;
    if (saved >= 0) {
        const GAME_ENTRY& entry = gGameInfo->entries[saved];
        gSetUserNumber(entry.number, listedName(entry).c_str());
    } else {
        existing = gSetUser(name.c_str());
    }
    const host::RosterChange& change = gPlayersChange();
    switch (change.outcome) {
    case host::RosterOutcome::Done:
        std::printf("%s %d\n", existing ? "existing" : "new", int(gUserIndex));
        return 0;
    case host::RosterOutcome::NotPutBack:
        return notPutBack(change, "the sign-in was half made");
    case host::RosterOutcome::NoNumber:
        std::fprintf(stderr, "qvusers: %s has no free number or record: %s was not added\n",
                     hostPath(change.file).c_str(), name.c_str());
        return kNoNewPlayer;
    case host::RosterOutcome::Unreadable:
        return notRead(change.file, change.error, "the sign-in was not made");
    default:
        return notSaved(change.file, "the sign-in was not made");
    }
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

int removePlayer(const char* typed)
{
    // The player the sign-in screen would sign in for that name.
    const std::string name = typedName(typed);
    bool removed = false;
    {
        // The search and the removal in one hold: one wait at most.
        const host::PlayersHold hold = gHoldPlayers();
        const host::Roster roster = host::readRoster(gPlayersFiles());
        if (!roster.readable())
            return notRead(host::playersFileIn(gPlayersFiles().roster), roster.error, "the player was not removed");
        ReadDatFile();
        const int16_t saved = savedEntryNamed(*gGameInfo, name.c_str());
        const formats::RosterEntry* whole = roster.named(typed);
        if (saved >= 0) {
            const GAME_ENTRY& entry = gGameInfo->entries[saved];
            removed = gKillUserNumber(entry.number, listedName(entry).c_str()) != 0;
        } else if (whole) {
            // A name longer than the list shows it: the player of exactly
            // that name.
            removed = gKillUserNumber(whole->number, whole->name().c_str()) != 0;
        } else {
            std::printf("none\n");
            return 0;
        }
    }
    const host::RosterChange& change = gPlayersChange();
    if (change.outcome == host::RosterOutcome::Unreadable)
        return notRead(change.file, change.error, "the player was not removed");
    if (change.outcome == host::RosterOutcome::NotPutBack)
        return notPutBack(change, "the player is off the list, her results and files are kept");
    if (!removed)
        return notSaved(change.file, "the player was not removed");
    // Gone meanwhile, or the number holds another child now: not hers.
    if (change.outcome == host::RosterOutcome::NotListed) {
        std::printf("none\n");
        return 0;
    }
    std::printf("removed %d\n", int(gUserIndex));
    if (change.notDeleted.empty())
        return 0;
    std::fflush(stdout);
    std::fprintf(stderr, "qvusers: %s could not be deleted (%s): the player is off the list, her files are kept\n",
                 hostPath(change.notDeleted.front()).c_str(), host::playersFileReason(change.notDeletedError).c_str());
    return kNotSaved;
}

int birthday(const char* text)
{
    int16_t stored = 0;
    std::vector<std::string> failures;
    {
        host::PlayersHold hold = gHoldPlayers();
        // Without a sign-in in this run, the current player of GLOBALS.DAT.
        if (gUserIndex == 0) {
            const std::string path = host::playersFileIn(gDBPath(kGlobalsFile));
            const host::PlayersFileRead flags = host::lookAtPlayersFile(path, kGlobalsSlots);
            if (flags.state == host::PlayersFileState::Unreadable)
                return notRead(path, flags.error, "the birthday was not stored");
            gUserIndex = gSetupGlobal(0);
        }
        if (gUserIndex > 0)
            stored = gSetBirthday(text);
        failures = hold.takeFailures();
    }
    if (gUserIndex == 0) {
        std::fprintf(stderr, "qvusers: no current player\n");
        return kNoPlayer;
    }
    const host::RosterChange& change = gPlayersChange();
    if (stored == 0) {
        std::fprintf(stderr, "qvusers: no current player: %s is not on the player list\n",
                     formats::playerKey(gUserIndex).c_str());
        return kNoPlayer;
    }
    if (stored < 0 && change.outcome == host::RosterOutcome::Unreadable)
        return notRead(change.file, change.error, "the birthday was not stored");
    return stored < 0 ? notSaved(change.file, "the birthday was not stored") : 0;
}

int globals()
{
    // Nothing is read, nor used up, from a file that is there but cannot
    // be read.
    const std::string path = host::playersFileIn(gDBPath(kGlobalsFile));
    const host::PlayersFileRead seen = host::lookAtPlayersFile(path, kGlobalsSlots);
    if (seen.state == host::PlayersFileState::Unreadable)
        return notRead(path, seen.error, "the flags were not read");
    std::vector<std::string> failures;
    {
        host::PlayersHold hold = gHoldPlayers();
        gReadGlobals();
        failures = hold.takeFailures();
    }
    std::printf("clubHouseFlag %d\npreAssessment %d\nlevels", int(gClubHouseFlag), int(gPreAssessment));
    for (int32_t level : gPreLevel)
        std::printf(" %d", int(level));
    std::printf("\n");
    // The read uses the clubhouse's flag up.
    return failures.empty() ? 0 : notSaved(failures.front(), "clubHouseFlag was not used up");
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
    // The programs' folder rule, as at their start.
    CheckDataPath(kGlobalsFile);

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
            status = list();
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
