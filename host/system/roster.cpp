// The roster's changes: a child added, signed in, given a value or removed,
// and the waiting results used or dropped, each in one hold of the
// players' lock and all or nothing.
#include "host/system/roster.h"

#include "formats/user_info.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/wall_clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

namespace host {

namespace {

constexpr std::string_view kEmpty = formats::kFreeVariableName;

int32_t now()
{
    return int32_t(wallTime());
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A players' file read in the hold for a change, and its image as read (a
// save of the same image writes nothing).
struct Opened {
    formats::VariablesFile file{0, 0};
    std::vector<uint8_t> asRead;
};

// Sets a variable by the one rule of every keeper (formats::slotToSetIn):
// the value's bytes as given, at most 32 (a longer text is refused as the
// record refuses it: " "). False, logged, when no record is free for a new
// name.
bool setValue(Opened& opened, std::string_view name, std::string_view value, const std::string& path)
{
    formats::VariablesFile& file = opened.file;
    bool isNew = false;
    const int32_t at = formats::slotToSetIn(
        file.capacity(), file.usedCount(), name,
        [&file](int32_t i) -> const formats::RDATA& { return file.record(i); }, isNew);
    if (at < 0) {
        logEvent("variables-file", "full: " + path + " " + std::string(name));
        return false;
    }
    formats::RDATA& record = file.record(at);
    if (isNew) {
        std::memset(record.variable, 0, sizeof record.variable);
        std::memcpy(record.variable, name.data(), std::min(name.size(), sizeof record.variable - 1));
        if (file.usedCount() < INT32_MAX)
            file.setUsedCount(file.usedCount() + 1);
    }
    if (value.size() > sizeof record.data)
        value = " ";
    std::memset(record.data, 0, sizeof record.data);
    std::memcpy(record.data, value.data(), value.size());
    record.timeStamp = now();
    return true;
}

void setNumber(Opened& opened, std::string_view name, int32_t n, const std::string& path)
{
    setValue(opened, name, std::to_string(n), path);
}

int32_t numberOf(const Opened& opened, std::string_view name)
{
    return formats::rosterCount(opened.file.valueOf(name));
}

void removeValue(Opened& opened, std::string_view name)
{
    const int32_t at = opened.file.findVariable(name);
    if (at < 0)
        return;
    formats::resetRecord(opened.file.record(at), opened.file.record(at).timeStamp);
    if (opened.file.usedCount() > INT32_MIN)
        opened.file.setUsedCount(opened.file.usedCount() - 1);
}

std::vector<formats::RosterEntry> playersOf(const formats::VariablesFile& file)
{
    return formats::rosterEntriesIn(
        file.capacity(), [&file](int32_t i) -> const formats::RDATA& { return file.record(i); },
        formats::rosterCount(file.valueOf(formats::kTotalUsersKey)));
}

// The player of number n while its key holds the listed name; null else.
const formats::RosterEntry* listedPlayer(const std::vector<formats::RosterEntry>& players, int32_t n,
                                         std::string_view listed, std::size_t cut)
{
    for (const formats::RosterEntry& player : players)
        if (player.number == n)
            return listedAs(player.name(), listed, cut) ? &player : nullptr;
    return nullptr;
}

RosterChange outcome(RosterOutcome what, std::string file = {}, int error = 0)
{
    RosterChange change;
    change.outcome = what;
    change.file = std::move(file);
    change.error = error;
    return change;
}

// The players' files as the names of their folder stand for them.
PlayersFiles resolved(const PlayersFiles& files)
{
    return {playersFileIn(files.roster), playersFileIn(files.globals)};
}

// The players' files beside a GLOBALS.DAT.
PlayersFiles filesBeside(std::string_view globalsPath)
{
    return {formats::playersFileBeside(globalsPath, formats::kRosterName), std::string(globalsPath)};
}

// One change in one hold: the hold's failed saves are the change's outcome,
// said by its caller, not by the hold. The files are the case variants the
// folder's rule picks, looked up in the hold.
class Change {
public:
    // say: a failed save is left to the hold to say that way (else it is
    // the change's outcome, said by its caller).
    explicit Change(const PlayersFiles& files, SayNotSaved say = nullptr)
        : hold_(files.roster, say), files_(resolved(files)), said_(say != nullptr)
    {
    }
    ~Change()
    {
        if (!said_)
            hold_.takeFailures();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    bool held() const { return hold_.held(); }
    const PlayersFiles& files() const { return files_; }

    // The outcome of a change whose lock was not had: a file that is there
    // but cannot be read is said as such, else nothing could be saved (the
    // roster, or GLOBALS.DAT for a change of that file alone).
    RosterChange notHeld(bool globalsAlone = false) const
    {
        for (const std::string& path : {files_.roster, files_.globals}) {
            if (globalsAlone && path == files_.roster)
                continue;
            const PlayersFileRead seen = lookAtPlayersFile(path, formats::kGlobalsSlots);
            if (seen.state == PlayersFileState::Unreadable)
                return outcome(RosterOutcome::Unreadable, path, seen.error);
        }
        return outcome(RosterOutcome::NotSaved, globalsAlone ? files_.globals : files_.roster);
    }
    // A file read for the change; on a failure, the change's outcome. A
    // missing file is made when makeMissing is set, else it is Missing
    // (nothing, failed untouched).
    std::optional<Opened> open(const std::string& path, int32_t slots, bool makeMissing, RosterChange& failed)
    {
        PlayersFileRead read = hold_.readForChange(path, slots, makeMissing);
        if (read.state == PlayersFileState::Unreadable) {
            failed = outcome(RosterOutcome::Unreadable, path, read.error);
            return std::nullopt;
        }
        if (!read.file) {
            if (makeMissing)
                failed = outcome(RosterOutcome::NotSaved, path);
            return std::nullopt;
        }
        Opened opened;
        opened.asRead = read.file->toBytes();
        opened.file = std::move(*read.file);
        return opened;
    }
    // The names of the users folder, lower-cased; on a folder that is there
    // but cannot be listed, the change's outcome.
    std::optional<std::set<std::string>> entries(RosterChange& failed) const
    {
        const std::string folder = playersFolderOf(files_.roster);
        int error = 0;
        const std::optional<std::vector<std::string>> names = readDirectory(folder, &error);
        if (!names) {
            // Not there (nor a folder in its place): nothing can be saved
            // there either.
            const bool missing = error == ENOENT || error == ENOTDIR;
            failed = outcome(missing ? RosterOutcome::NotSaved : RosterOutcome::Unreadable, folder, error);
            if (!missing)
                logEvent("variables-file", "not read: " + folder + ": " + playersFileReason(error));
            return std::nullopt;
        }
        std::set<std::string> lowered;
        for (const std::string& name : *names)
            lowered.insert(lowerCase(name));
        return lowered;
    }
    // True when the file's change counts (saved, or held already under the
    // lock).
    bool save(const std::string& path, const Opened& opened)
    {
        return hold_.save(path, opened.file, opened.asRead) != PlayersSave::NotSaved;
    }
    // Puts a file saved in this change back as it was read; true when that
    // counts.
    bool putBack(const std::string& path, const Opened& opened)
    {
        const formats::VariablesFile before = formats::VariablesFile::fromBytes(
            formats::ByteView{opened.asRead.data(), opened.asRead.size()}, opened.file.capacity(), now());
        return hold_.save(path, before, opened.file.toBytes()) != PlayersSave::NotSaved;
    }
    void notSaved(const std::string& path) { hold_.notSaved(path); }
    // The roster read for a change of player N, while its key holds the
    // listed name; on a failure (no lock, a file that cannot be read, the
    // player not listed), the change's outcome.
    std::optional<Opened> openListed(int32_t n, std::string_view listed, std::size_t cut, RosterChange& failed)
    {
        if (!held()) {
            failed = notHeld();
            return std::nullopt;
        }
        std::optional<Opened> roster = open(files_.roster, formats::kRosterSlots, false, failed);
        if (!roster && failed.outcome != RosterOutcome::Unreadable)
            failed = outcome(RosterOutcome::NotListed, files_.roster);
        if (roster && !listedPlayer(playersOf(roster->file), n, listed, cut)) {
            failed = outcome(RosterOutcome::NotListed, files_.roster);
            return std::nullopt;
        }
        return roster;
    }

private:
    PlayersHold hold_;
    PlayersFiles files_;
    bool said_ = false;
};

// The second save of a change did not count: the first is put back, and
// the outcome says whether that counted.
RosterChange undone(Change& change, const std::string& first, const Opened& firstFile, const std::string& failed)
{
    if (change.putBack(first, firstFile))
        return outcome(RosterOutcome::NotSaved, failed);
    return outcome(RosterOutcome::NotPutBack, failed);
}

// Player n's stored value, its 32 bytes without the zeros that end them.
std::string valueBytes(const Opened& roster, int32_t n)
{
    const int32_t at = roster.file.scanVariable(formats::playerKey(n));
    if (at < 0)
        return std::string();
    return formats::storedValue(roster.file.record(at));
}

// GLOBALS.DAT's part of the launcher's sign-in.
void handOverTo(Opened& globals, int32_t n, const std::string& path)
{
    setValue(globals, formats::kCurrentUserKey, formats::playerKey(n), path);
    for (const char* flag : {formats::kPreAssessmentKey, formats::kClubHouseFlagKey, formats::kProgramFlagKey})
        setValue(globals, flag, kEmpty, path);
}

// Saves a sign-in's roster and hand-over: the roster first, then
// GLOBALS.DAT; when that does not count the roster is put back.
RosterChange saveSignIn(Change& change, Opened& roster, std::optional<Opened>& globals, bool handOver, int32_t n,
                        bool added)
{
    const PlayersFiles& files = change.files();
    if (!change.save(files.roster, roster))
        return outcome(RosterOutcome::NotSaved, files.roster);
    if (globals && handOver) {
        handOverTo(*globals, n, files.globals);
        if (!change.save(files.globals, *globals))
            return undone(change, files.roster, roster, files.globals);
    }
    RosterChange done = outcome(RosterOutcome::Done);
    done.number = n;
    done.added = added;
    done.value = valueBytes(roster, n);
    return done;
}

// Whether any file of player n lies in the folder, in any case.
bool filesThere(const std::set<std::string>& entries, int32_t n)
{
    for (const std::string& name : formats::playerFileNames(n))
        if (entries.count(lowerCase(name)))
            return true;
    return false;
}

// A new child's number: keys held, her files (among the folder's entries,
// lower-cased) and waiting results rule numbers out. Nothing when none is
// free (logged).
std::optional<formats::NewPlayerNumber> numberFor(const Opened& roster, const std::optional<Opened>& globals,
                                                  const std::set<std::string>& entries, const PlayersFiles& files)
{
    const formats::VariablesFile& file = roster.file;
    const std::vector<int32_t> held = formats::playerKeyNumbersIn(
        file.capacity(), [&file](int32_t i) -> const formats::RDATA& { return file.record(i); });
    const std::optional<formats::NewPlayerNumber> chosen = formats::newPlayerNumber(
        numberOf(roster, formats::kNewUserIdKey),
        [&held](int32_t n) { return std::binary_search(held.begin(), held.end(), n); },
        [&](int32_t n) { return filesThere(entries, n) || (globals && formats::resultsWaitFor(globals->file, n)); });
    if (!chosen)
        logEvent("variables-file", "full: " + files.roster + " " + formats::kNewUserIdKey);
    return chosen;
}

// A roster without totalUsers is new: it gets the keys of a new database.
void newRosterKeys(Opened& roster, const std::string& path)
{
    if (roster.file.valueOf(formats::kTotalUsersKey) != kEmpty)
        return;
    setValue(roster, formats::kCurrentUserKey, "0", path);
    setValue(roster, formats::kTotalUsersKey, "0", path);
    setValue(roster, formats::kNewUserIdKey, "1", path);
}

// Deletes every case variant of player n's files; those that stay are
// logged and noted in the change.
void deleteFilesOf(const std::string& folder, int32_t n, RosterChange& change)
{
    std::set<std::string> names;
    for (const std::string& name : formats::playerFileNames(n))
        names.insert(lowerCase(name));
    for (const std::string& entry : listDirectory(folder)) {
        if (!names.count(lowerCase(entry)))
            continue;
        const std::string path = folder + entry;
        errno = 0;
        if (removeFile(path))
            continue;
        const int error = errno ? errno : ENOENT;
        logEvent("variables-file", "not deleted: " + path + ": " + playersFileReason(error));
        if (change.notDeleted.empty())
            change.notDeletedError = error;
        change.notDeleted.push_back(path);
    }
}

// The stamp of player n's record beside a GLOBALS.DAT (the case variant
// the rule picks); nothing, with the outcome, when it is there but cannot
// be read.
std::optional<std::string> recordStamp(const std::string& globalsPath, int32_t n, RosterChange& failed)
{
    const std::string record = recordFileBeside(globalsPath, n);
    const FileRead read = lookAtFile(record, formats::kUserInfoSize);
    if (read.state == PlayersFileState::Unreadable) {
        failed = outcome(RosterOutcome::Unreadable, record, read.error);
        return std::nullopt;
    }
    if (read.state == PlayersFileState::Missing)
        return formats::playerRecordStamp(std::nullopt);
    return formats::playerRecordStamp(formats::ByteView{read.bytes.data(), read.bytes.size()});
}

// A save for a child the roster no longer holds, not made: logged.
void notOnRoster(std::string_view path, int32_t n)
{
    logEvent("variables-file",
             "not saved: " + std::string(path) + ": " + formats::playerKey(n) + " is not on the roster");
}

// Whether the roster beside a child's file holds her (her number, her
// name); when not, logged as a save of notSaved not made. A roster lost is
// no removal: it tells nothing, and her files stay hers until it is put
// back. Nothing when it cannot be read (logged).
std::optional<bool> rosterHolds(std::string_view path, const RosterChild& child, std::string_view notSaved)
{
    const Roster roster = readRoster({formats::playersFileBeside(path, formats::kRosterName),
                                      formats::playersFileBeside(path, formats::kGlobalsName)});
    if (roster.state == PlayersFileState::Missing)
        return true;
    if (!roster.readable())
        return std::nullopt;
    const formats::RosterEntry* player = roster.number(child.number);
    if (player && listedAs(player->name(), child.name, child.cut))
        return true;
    notOnRoster(notSaved, child.number);
    return false;
}

} // namespace

RosterChange makeRoster(const PlayersFiles& files)
{
    Change change(files);
    if (!change.held())
        return change.notHeld();
    RosterChange failed;
    std::optional<Opened> roster = change.open(change.files().roster, formats::kRosterSlots, true, failed);
    if (!roster)
        return failed;
    newRosterKeys(*roster, change.files().roster);
    if (!change.save(change.files().roster, *roster))
        return outcome(RosterOutcome::NotSaved, change.files().roster);
    return outcome(RosterOutcome::Done);
}

RosterChange addPlayer(const PlayersFiles& asked, std::string_view name, std::string_view value, HandOver handOver)
{
    Change change(asked);
    const PlayersFiles& files = change.files();
    if (!change.held())
        return change.notHeld();
    RosterChange failed;
    // Every file the numbering reads, before anything is made.
    const std::optional<std::set<std::string>> entries = change.entries(failed);
    if (!entries)
        return failed;
    const bool handsOver = handOver == HandOver::Globals;
    std::optional<Opened> globals = change.open(files.globals, formats::kGlobalsSlots, false, failed);
    if (!globals && failed.outcome == RosterOutcome::Unreadable)
        return failed;
    std::optional<Opened> roster = change.open(files.roster, formats::kRosterSlots, true, failed);
    if (!roster)
        return failed;
    if (handsOver && !globals && !(globals = change.open(files.globals, formats::kGlobalsSlots, true, failed)))
        return failed;
    newRosterKeys(*roster, files.roster);
    const std::vector<formats::RosterEntry> players = playersOf(roster->file);
    const auto found = std::find_if(players.begin(), players.end(),
                                    [name](const formats::RosterEntry& p) { return p.name() == name; });
    int32_t n = found != players.end() ? found->number : 0;
    if (!n) {
        const std::optional<formats::NewPlayerNumber> chosen = numberFor(*roster, globals, *entries, files);
        // No free record: the child is not added, and nothing else changes.
        if (!chosen || !setValue(*roster, formats::playerKey(chosen->number), value, files.roster))
            return outcome(RosterOutcome::NoNumber, files.roster);
        n = chosen->number;
        const int32_t total = numberOf(*roster, formats::kTotalUsersKey);
        setNumber(*roster, formats::kNewUserIdKey, chosen->newUserID, files.roster);
        setNumber(*roster, formats::kTotalUsersKey, total < INT32_MAX ? total + 1 : total, files.roster);
    }
    setValue(*roster, formats::kCurrentUserKey, formats::playerKey(n), files.roster);
    return saveSignIn(change, *roster, globals, handsOver, n, found == players.end());
}

RosterChange signIn(const PlayersFiles& asked, int32_t number, std::string_view listedName, std::size_t cut,
                    HandOver handOver)
{
    Change change(asked);
    const PlayersFiles& files = change.files();
    RosterChange failed;
    std::optional<Opened> roster = change.openListed(number, listedName, cut, failed);
    if (!roster)
        return failed;
    std::optional<Opened> globals;
    if (handOver == HandOver::Globals && !(globals = change.open(files.globals, formats::kGlobalsSlots, true, failed)))
        return failed;
    setValue(*roster, formats::kCurrentUserKey, formats::playerKey(number), files.roster);
    return saveSignIn(change, *roster, globals, handOver == HandOver::Globals, number, false);
}

RosterChange removePlayer(const PlayersFiles& asked, int32_t number, std::string_view listedName, std::size_t cut)
{
    Change change(asked);
    const PlayersFiles& files = change.files();
    RosterChange failed;
    std::optional<Opened> roster = change.openListed(number, listedName, cut, failed);
    if (!roster)
        return failed;
    std::optional<Opened> globals = change.open(files.globals, formats::kGlobalsSlots, false, failed);
    if (!globals && failed.outcome == RosterOutcome::Unreadable)
        return failed;
    // Her files are found by listing the folder: one that cannot be listed
    // stops the removal before anything is saved.
    if (!change.entries(failed))
        return failed;
    const std::string key = formats::playerKey(number);
    const int32_t total = numberOf(*roster, formats::kTotalUsersKey);
    removeValue(*roster, key);
    setNumber(*roster, formats::kTotalUsersKey, total > INT32_MIN ? total - 1 : total, files.roster);
    // A removed child left current would get an empty record back.
    if (roster->file.valueOf(formats::kCurrentUserKey) == key)
        setValue(*roster, formats::kCurrentUserKey, "0", files.roster);
    if (!change.save(files.roster, *roster))
        return outcome(RosterOutcome::NotSaved, files.roster);
    // Her results go with her: none is left for her number.
    if (globals && formats::resultsWaitFor(globals->file, number)) {
        setValue(*globals, formats::kPreAssessmentKey, kEmpty, files.globals);
        if (!change.save(files.globals, *globals))
            return undone(change, files.roster, *roster, files.globals);
    }
    // Only now: while they are there her number is given to nobody.
    RosterChange done = outcome(RosterOutcome::Done);
    done.number = number;
    deleteFilesOf(playersFolderOf(files.roster), number, done);
    return done;
}

RosterChange setPlayerValue(const PlayersFiles& asked, int32_t number, std::string_view listedName,
                            std::size_t cut, std::string_view value)
{
    Change change(asked);
    const PlayersFiles& files = change.files();
    RosterChange failed;
    std::optional<Opened> roster = change.openListed(number, listedName, cut, failed);
    if (!roster && failed.outcome == RosterOutcome::NotListed)
        notOnRoster(files.roster, number);
    if (!roster)
        return failed;
    setValue(*roster, formats::playerKey(number), value, files.roster);
    if (!change.save(files.roster, *roster))
        return outcome(RosterOutcome::NotSaved, files.roster);
    RosterChange done = outcome(RosterOutcome::Done);
    done.number = number;
    done.value = valueBytes(*roster, number);
    return done;
}

WaitingResults takeResults(const PlayersFiles& asked, int32_t child, const UseResults& useResults)
{
    WaitingResults results;
    const auto failedRead = [&results](ResultsTaken taken, const std::string& file, int error) {
        results.taken = taken;
        results.file = file;
        results.error = error;
        return results;
    };
    // A look without the lock: with nothing waiting there is nothing to
    // change, and no wait.
    const PlayersFiles seenFiles = resolved(asked);
    const PlayersFileRead seen = lookAtPlayersFile(seenFiles.globals, formats::kGlobalsSlots);
    if (seen.state == PlayersFileState::Unreadable)
        return failedRead(ResultsTaken::Unreadable, seenFiles.globals, seen.error);
    if (!seen.file || seen.file->valueOf(formats::kPreAssessmentKey) == kEmpty)
        return results;
    Change change(asked);
    const PlayersFiles& files = change.files();
    if (!change.held()) {
        // Held by another program past the wait: results that may be this
        // child's are not used, and said.
        if (child > 0 && formats::currentUserNumber(seen.file->valueOf(formats::kResultsChildKey)) == child) {
            change.notSaved(files.globals);
            return failedRead(ResultsTaken::NotSaved, files.globals, 0);
        }
        return results;
    }
    RosterChange failed;
    const PlayersFileRead roster = lookAtPlayersFile(files.roster, formats::kRosterSlots);
    if (roster.state == PlayersFileState::Unreadable)
        return failedRead(ResultsTaken::Unreadable, files.roster, roster.error);
    const int32_t current =
        roster.file ? formats::currentUserNumber(roster.file->valueOf(formats::kCurrentUserKey)) : 0;
    std::optional<Opened> globals = change.open(files.globals, formats::kGlobalsSlots, false, failed);
    if (!globals)
        return failed.outcome == RosterOutcome::Unreadable
                   ? failedRead(ResultsTaken::Unreadable, files.globals, failed.error)
                   : results;
    const formats::VariablesFile& file = globals->file;
    const int32_t owner = formats::currentUserNumber(file.valueOf(formats::kResultsChildKey));
    // Used up meanwhile, or the child the roster names plays next: theirs
    // to use.
    if (file.valueOf(formats::kPreAssessmentKey) == kEmpty || (owner > 0 && owner == current && owner != child))
        return results;
    results.taken = ResultsTaken::Dropped;
    if (owner > 0 && owner == child && owner == current) {
        const std::string stamp(file.valueOf(formats::kResultsRecordKey));
        if (stamp == kEmpty || !formats::isRecordStamp(stamp)) {
            results.taken = ResultsTaken::Unstamped;
            results.why = stamp == kEmpty ? "no record stamp" : "damaged record stamp " + quotedForLog(stamp);
        } else {
            const std::optional<std::string> now = recordStamp(files.globals, child, failed);
            if (!now)
                return failedRead(ResultsTaken::Unreadable, failed.file, failed.error);
            results.taken = stamp == *now ? ResultsTaken::Used : ResultsTaken::Stale;
            results.why = "the record changed since";
        }
        results.globals = file;
    }
    setValue(*globals, formats::kPreAssessmentKey, kEmpty, files.globals);
    // Used up only when the save says so.
    if (!change.save(files.globals, *globals)) {
        results.globals.reset();
        return failedRead(ResultsTaken::NotSaved, files.globals, 0);
    }
    // Used only together with the save of the record they go into: when
    // that does not count they wait again.
    if (results.taken == ResultsTaken::Used && !useResults(*results.globals)) {
        results.globals.reset();
        if (!change.putBack(files.globals, *globals))
            return failedRead(ResultsTaken::NotPutBack, files.globals, 0);
        return failedRead(ResultsTaken::NotSaved, recordFileBeside(files.globals, child), 0);
    }
    return results;
}

RosterChange keepResults(std::string_view globalsPath, std::string_view child)
{
    Change change(filesBeside(globalsPath));
    const std::string& path = change.files().globals;
    if (!change.held())
        return change.notHeld(true);
    RosterChange failed;
    // The child's record as it stands, beside the results: they replace
    // only it.
    const std::optional<std::string> stamp = recordStamp(path, formats::currentUserNumber(child), failed);
    if (!stamp)
        return failed;
    std::optional<Opened> globals = change.open(path, formats::kGlobalsSlots, true, failed);
    if (!globals)
        return failed;
    setValue(*globals, formats::kPreAssessmentKey, "1", path);
    setValue(*globals, formats::kResultsChildKey, child, path);
    setValue(*globals, formats::kResultsRecordKey, *stamp, path);
    if (!change.save(path, *globals))
        return outcome(RosterOutcome::NotSaved, path);
    return outcome(RosterOutcome::Done);
}

HandOverFlags takeClubHouseFlag(std::string_view globalsPath, SayNotSaved say)
{
    HandOverFlags flags;
    Change change(filesBeside(globalsPath), say);
    const std::string& path = change.files().globals;
    RosterChange failed;
    std::optional<Opened> globals = change.open(path, formats::kGlobalsSlots, true, failed);
    if (!globals) {
        flags.state = failed.outcome == RosterOutcome::Unreadable ? PlayersFileState::Unreadable
                                                                  : PlayersFileState::Missing;
        flags.error = failed.error;
        return flags;
    }
    flags.state = PlayersFileState::Read;
    flags.globals = globals->file;
    setValue(*globals, formats::kClubHouseFlagKey, kEmpty, path);
    flags.saved = change.save(path, *globals);
    return flags;
}

RosterChange setProductSwitch(std::string_view globalsPath, int32_t product)
{
    Change change(filesBeside(globalsPath));
    const std::string& path = change.files().globals;
    if (!change.held())
        return change.notHeld(true);
    RosterChange failed;
    std::optional<Opened> globals = change.open(path, formats::kGlobalsSlots, true, failed);
    if (!globals)
        return failed;
    setValue(*globals, formats::kClubHouseFlagKey, "1", path);
    setNumber(*globals, formats::kProgramFlagKey, product + 1, path);
    if (!change.save(path, *globals))
        return outcome(RosterOutcome::NotSaved, path);
    return outcome(RosterOutcome::Done);
}

ChildSave saveChildFile(std::string_view path, const RosterChild& child, const void* data, std::size_t size)
{
    PlayersLock lock(formats::playersFileBeside(path, formats::kRosterName));
    if (!lock.held())
        return ChildSave::NotSaved;
    // Checked in the hold that saves: no removal comes between.
    const std::optional<bool> holds = rosterHolds(path, child, path);
    if (!holds)
        return ChildSave::NotSaved;
    if (!*holds)
        return ChildSave::NotOnRoster;
    return lock.save(path, data, size) ? ChildSave::Saved : ChildSave::NotSaved;
}

bool childOnRoster(std::string_view path, const RosterChild& child, std::string_view notSaved)
{
    return rosterHolds(path, child, notSaved.empty() ? path : notSaved).value_or(true);
}

} // namespace host
