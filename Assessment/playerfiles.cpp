#include "Assessment/playerfiles.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Assessment/paths.h"
#include "Creative/playersalert.h"
#include "formats/players.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "rdatfile.h"
#include "rdatplayersfile.h"

namespace {

constexpr int32_t kResultsRecords = formats::kGlobalsSlots;
constexpr int32_t kResetActivities = 9;
const char* const kResultsFile = formats::kGlobalsPath;
const char* const kEmpty = "empty";

struct Results {
    std::unique_ptr<RDatPlayersFile> open;
    // The path the last begin used; empty before any recording.
    std::string used;
    // The keys the open recording set, with their values, to be found in
    // the file at its end.
    std::vector<std::pair<std::string, std::string>> recorded;
    bool kept = false;
    // A recording of this run that neither the finish nor the first button
    // of the confirmation has decided on.
    bool undecided = false;
    // The first button marked the recording as waiting for the product
    // program.
    bool waiting = false;
    // A lost recording was said on screen in this run.
    bool told = false;
    // The last keep found the child no longer on the roster.
    bool childGone = false;
};

Results gResults;

std::string valueOf(RDatFile& file, const char* name)
{
    char value[formats::kVariableTextSize] = {};
    file.getVariable(name, value, 0);
    return value;
}

std::unique_ptr<RDatPlayersFile> openResults(const std::string& path)
{
    return std::make_unique<RDatPlayersFile>(kResultsRecords, path.c_str());
}

// A key of the recording, set in its open file and kept to check at its end.
void setRecorded(const std::string& key, const std::string& value)
{
    gResults.open->setVariable(key.c_str(), value.c_str(), 0);
    for (auto& [name, held] : gResults.recorded) {
        if (name == key) {
            held = value;
            return;
        }
    }
    gResults.recorded.emplace_back(key, value);
}

// Whether the open file holds every recorded key as recorded: a file with
// no free record for a key loses it without a word.
bool holdsRecording()
{
    for (const auto& [name, value] : gResults.recorded) {
        if (valueOf(*gResults.open, name.c_str()) != value)
            return false;
    }
    return true;
}

// Whether the roster can be read: without it the results have no child,
// and nothing of the results file is touched (the roster is said).
bool rosterReadable()
{
    const host::Roster roster = host::readRoster(roster::files());
    if (roster.readable())
        return true;
    alertPlayersFileNotRead(RDatFile::keptName(host::playersFileIn(roster::files().roster)));
    return false;
}

} // namespace

void beginResults()
{
    gResults.open.reset();
    if (!rosterReadable()) {
        gResults.used.clear();
        gResults.recorded.clear();
        gResults.kept = false;
        gResults.undecided = false;
        gResults.waiting = false;
        return;
    }
    std::string path = installPath() + kResultsFile;
    // One that is there but cannot be read takes no results: said, and the
    // recording goes where a file that does not take them sends it.
    if (host::lookAtPlayersFile(path, kResultsRecords).state == host::PlayersFileState::Unreadable)
        alertPlayersFileNotRead(RDatFile::keptName(path));
    gResults.open = openResults(path);
    // A read-only file would take the mark in memory and lose it at the
    // write-back: it counts as refusing it. A file another program holds
    // is not left for another place: the recording is said as not saved.
    if (gResults.open->writable())
        gResults.open->setVariable(formats::kPreAssessmentKey, "1", 0);
    if (gResults.open->locked() &&
        (!gResults.open->writable() || valueOf(*gResults.open, formats::kPreAssessmentKey) == kEmpty)) {
        gResults.open.reset();
        forgetInstallPath();
        path = kResultsFile;
        gResults.open = openResults(path);
        gResults.open->setVariable(formats::kPreAssessmentKey, "1", 0);
    }
    gResults.used = path;
    gResults.recorded.clear();
    gResults.kept = false;
    gResults.waiting = false;
    gResults.undecided = true;
    // The key took, so the file has its record: the mark itself goes to
    // disk only with the first button.
    setRecorded(formats::kPreAssessmentKey, kEmpty);
    for (int32_t activity = 1; activity <= kResetActivities; ++activity)
        setRecorded(formats::resultsLevelKey(activity), kEmpty);
}

void recordResult(int32_t activity, int32_t level)
{
    if (!gResults.open)
        return;
    setRecorded(formats::resultsLevelKey(activity), std::to_string(level));
}

void endResults()
{
    if (!gResults.open)
        return;
    const std::string name = gResults.open->getFileName();
    const bool taken = holdsRecording();
    // The write-back says its own failure.
    const bool saved = gResults.open->saveChange() != host::PlayersSave::NotSaved;
    gResults.open.reset();
    gResults.kept = taken && saved;
    // A save that did not count is said by its hold: once.
    if (taken || !saved || gResults.told)
        return;
    gResults.told = true;
    RDatFile::sayNotWrittenBack(name);
}

bool resultsKept()
{
    return gResults.kept;
}

bool keepResults()
{
    gResults.childGone = false;
    if (!gResults.undecided || !gResults.kept)
        return false;
    {
        // The roster's check and the mark in one hold of the players'
        // lock: no sign-in nor removal comes between them.
        host::PlayersHold hold(roster::files().roster, &RDatFile::alertNotSaved);
        if (!hold.held())
            return false;
        if (!roster::holdsChoice()) {
            // Removed while she played: nothing is kept for her (logged).
            gResults.childGone = !roster::childListed(gResults.used);
            return false;
        }
        // The mark, the child and the stamp of the child's record beside
        // the results, in one save (the first button says a failure once).
        const host::RosterChange kept = host::keepResults(gResults.used, roster::child());
        if (kept.outcome == host::RosterOutcome::Unreadable)
            alertPlayersFileNotRead(RDatFile::keptName(kept.file));
        hold.takeFailures();
        if (!kept.done())
            return false;
    }
    gResults.undecided = false;
    gResults.waiting = true;
    return true;
}

bool resultsChildGone()
{
    return gResults.childGone;
}

bool withdrawKeptResults()
{
    if (!gResults.waiting)
        return false;
    finishAssessment();
    return true;
}

void finishResultsNotKept()
{
    if (gResults.undecided)
        finishAssessment();
}

bool keepOrFinishResults()
{
    // The saves of both in one hold whose failures the button says its
    // own way.
    host::PlayersHold hold(roster::files().roster, &RDatFile::alertNotSaved);
    const bool kept = keepResults();
    if (!kept)
        finishResultsNotKept();
    hold.takeFailures();
    return kept;
}

void finishAssessment()
{
    gResults.open.reset();
    gResults.undecided = false;
    gResults.waiting = false;
    // Results waiting for a child are used up by no assessment whose
    // roster cannot be read.
    if (!rosterReadable())
        return;
    std::unique_ptr<RDatPlayersFile> file;
    if (!gResults.used.empty()) {
        file = openResults(gResults.used);
    } else {
        file = openResults(installPath() + kResultsFile);
        if (valueOf(*file, "act1") == kEmpty) {
            file.reset();
            forgetInstallPath();
            file = openResults(kResultsFile);
        }
    }
    file->setVariable(formats::kPreAssessmentKey, kEmpty, 0);
}

void resetPlayerFiles()
{
    gResults = Results();
    roster::forgetChoice();
}

namespace roster {

namespace {

struct State {
    // The roster as last read (none before open or after close): every
    // change is the roster module's, to the file as it lies on disk, so
    // this copy is never written.
    std::optional<host::Roster> roster;
    int32_t scan = 1;
    // The key of the child last chosen in this run ("" none), her name,
    // and whether a later choice was refused.
    std::string chosen;
    std::string chosenName;
    bool refused = false;
    // The key of the child named when the program started ("" none), and
    // her name.
    std::string starting;
    std::string startingName;
};

State& state()
{
    static State s;
    return s;
}

// Whether the roster names player `key` as its current player.
bool namesCurrent(const host::Roster& roster, const std::string& key)
{
    return !key.empty() && roster.currentUser == key && roster.current();
}

// This run's child: her number and the name the roster gave her.
host::RosterChild childOfRun()
{
    const bool chosen = !state().chosen.empty();
    return {formats::currentUserNumber(chosen ? state().chosen : state().starting),
            chosen ? state().chosenName : state().startingName};
}

// A choice saved: player `key`, of that name, is this run's child; the
// roster is read again.
void noteChoice(const std::string& key, const std::string& name)
{
    state().chosen = key;
    state().chosenName = name;
    state().refused = false;
    open();
}

} // namespace

host::PlayersFiles files()
{
    return host::playersFilesIn(kFolder);
}

int32_t open()
{
    close();
    host::Roster roster = host::readRoster(files());
    if (roster.state == host::PlayersFileState::Missing) {
        // Made when missing, as every program of the suite makes it.
        const host::RosterChange made = host::makeRoster(files());
        if (made.outcome == host::RosterOutcome::NotSaved)
            RDatFile::alertNotSaved(RDatFile::keptName(made.file));
        roster = host::readRoster(files());
    }
    if (!roster.readable())
        alertPlayersFileNotRead(RDatFile::keptName(host::playersFileIn(files().roster)));
    state().roster = std::move(roster);
    return state().roster->totalUsers;
}

void close()
{
    state().roster.reset();
}

bool isOpen()
{
    return state().roster.has_value();
}

int32_t playerCount()
{
    return state().roster ? state().roster->totalUsers : 0;
}

void setScanPosition(int32_t position)
{
    state().scan = position;
}

std::optional<Player> nextPlayer()
{
    if (!isOpen())
        return std::nullopt;
    const formats::RosterEntry* player = formats::nextRosterEntry(state().roster->players, state().scan);
    if (!player)
        return std::nullopt;
    return Player{player->name(), player->number};
}

AddResult addOrSelect(const std::string& name)
{
    // Until the file holds the choice.
    state().refused = true;
    if (!isOpen())
        return {};
    const host::RosterChange change = host::addPlayer(files(), name, name, host::HandOver::None);
    if (!change.done()) {
        alertPlayersChangeFailed(change);
        open();
        return {};
    }
    noteChoice(formats::playerKey(change.number), name);
    return {change.added ? Added::added : Added::selected, change.number};
}

bool selectNumber(int32_t n)
{
    state().refused = true;
    const formats::RosterEntry* listed = isOpen() ? state().roster->number(n) : nullptr;
    if (!listed)
        return false;
    // A player another program removed meanwhile is not chosen.
    const host::RosterChange change =
        host::signIn(files(), n, listed->name(), std::string::npos, host::HandOver::None);
    if (!change.done()) {
        alertPlayersChangeFailed(change);
        return false;
    }
    noteChoice(formats::playerKey(n), listed->name());
    return true;
}

void noteStartingChild()
{
    const host::Roster roster = host::readRoster(files());
    const std::string key = roster.currentUser;
    state().starting = namesCurrent(roster, key) && formats::currentUserNumber(key) > 0 ? key : std::string();
    state().startingName = state().starting.empty() ? std::string() : roster.current()->name();
}

std::string child()
{
    return state().chosen.empty() ? state().starting : state().chosen;
}

bool holdsChoice()
{
    if (state().refused)
        return false;
    // Without a choice in this run, the child named when the program
    // started must still be the roster's current one, by her name too: a
    // number another child got since is not hers.
    const host::Roster roster = host::readRoster(files());
    return namesCurrent(roster, child()) && roster.current()->name() == childOfRun().name;
}

bool childListed(const std::string& notSaved)
{
    return child().empty() || host::childOnRoster(files().roster, childOfRun(), notSaved);
}

void forgetChoice()
{
    state().chosen.clear();
    state().chosenName.clear();
    state().starting.clear();
    state().startingName.clear();
    state().refused = false;
}

bool removePlayer(const std::string& name)
{
    if (!isOpen())
        return false;
    const formats::RosterEntry* found = state().roster->named(name);
    return found && removeNumber(found->number);
}

bool removeNumber(int32_t n)
{
    const formats::RosterEntry* listed = isOpen() ? state().roster->number(n) : nullptr;
    if (!listed)
        return false;
    const host::RosterChange change = host::removePlayer(files(), n, listed->name(), std::string::npos);
    // Gone already, or the number holds another child now: the listed
    // child is not on the roster.
    const bool removed = change.done() || change.outcome == host::RosterOutcome::NotListed;
    if (!removed)
        alertPlayersChangeFailed(change);
    alertPlayerFilesKept(change);
    open();
    return removed;
}

} // namespace roster
