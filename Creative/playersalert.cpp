/*
 * Tells the player about failed work on player files, choosing the message from the outcome of a
 * roster change. Nothing is shown here without an application object or once the program is
 * ending, except that failed saves are passed straight to RDatFile.
 */
#include "Creative/playersalert.h"

#include <set>

#include "host/system/ending.h"
#include "host/system/paths.h"
#include "omalert.h"
#include "omapp.h"
#include "rdatfile.h"

namespace {

// A failure the program plays on after, as a failed save is said.
constexpr uint32_t kAlertFlags = 0x3000;

} // namespace

void alertPlayersFileNotRead(const std::string& fileName)
{
    static std::set<std::string> said;
    // This test precedes the insert, so a suppressed alert is not recorded as said and can still
    // appear later.
    if (!OMApp::getApp() || host::endingUnderway())
        return;
    // One file under any of its names.
    if (said.insert(host::paths().toHost(fileName).value_or(fileName)).second)
        alertBox(("Unable to read " + fileName).c_str(), kAlertFlags, programAlertCaption());
}

// Any other outcome passes silently.
void alertPlayersChangeFailed(const host::RosterChange& change)
{
    if (change.outcome == host::RosterOutcome::Unreadable)
        alertPlayersFileNotRead(RDatFile::keptName(change.file));
    else if (change.outcome == host::RosterOutcome::NotSaved || change.outcome == host::RosterOutcome::NotPutBack)
        RDatFile::alertNotSaved(RDatFile::keptName(change.file));
}

void alertPlayerFilesKept(const host::RosterChange& change)
{
    if (change.notDeleted.empty() || !OMApp::getApp() || host::endingUnderway())
        return;
    // Only the first file left behind is named, so several failures give one alert.
    alertBox(("Unable to delete " + RDatFile::keptName(change.notDeleted.front())).c_str(), kAlertFlags,
             programAlertCaption());
}
