// PREASSESSMENT: the sign-in's look at the pre-assessment's waiting
// results, in one hold of the players' lock.
#include "preassessment.h"

#include "rdfile.h"
#include "syscheck.h"
#include "userglobals.h"
#include "usersdb.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/ui/dialog_message_box.h"
#include "host/ui/dialog_window.h"
#include "host/ui/window.h"

#include <optional>
#include <string>

namespace {

bool isEmpty(const char* value)
{
    return formats::kFreeVariableName == value;
}

std::string valueIn(const std::optional<formats::VariablesFile>& file, const char* name)
{
    return file ? std::string(file->valueOf(name)) : std::string(formats::kFreeVariableName);
}

// Waiting results dropped for the child signing in: said over the
// program's window under its name, and logged with why.
void sayResultsNotUsed(PreAssessmentTaken taken, int32_t child, const std::string& why)
{
    host::logEvent("results-not-used", formats::playerKey(child) + ": " + why);
    if (!gWnd || host::endingUnderway())
        return;
    std::string text = "The pre-assessment's levels were not used";
    if (taken == PreAssessmentTaken::stale) {
        const char* name = sGetUserName();
        text += std::string(": ") + (name && name[0] ? name : "This player") + " has played since they were made";
    }
    host::messageBox(gWnd, (text + ".").c_str(), host::getWindowText(gWnd).c_str(), host::MB_OK);
}

// The look under the hold: what the results are, and the flag emptied.
PreAssessmentTaken takeHeld(int32_t child, std::string& why)
{
    const int32_t current =
        formats::currentUserNumber(valueIn(gReadDBFile(kUsersSlots, kUsersFile), formats::kCurrentUserKey));
    RD_RDatFile(kGlobalsSlots, kGlobalsFile);
    char flag[formats::kVariableTextSize];
    RD_getVariable(formats::kPreAssessmentKey, flag, 0);
    char value[formats::kVariableTextSize];
    RD_getVariable(formats::kResultsChildKey, value, 0);
    const int32_t owner = formats::currentUserNumber(value);
    // Used up meanwhile, or the child the roster names plays next: theirs
    // to use.
    if (isEmpty(flag) || (owner > 0 && owner == current && owner != child)) {
        gCloseDB();
        return PreAssessmentTaken::none;
    }
    PreAssessmentTaken taken = PreAssessmentTaken::dropped;
    if (owner > 0 && owner == child && owner == current) {
        RD_getVariable(formats::kResultsRecordKey, value, 0);
        if (isEmpty(value) || !formats::isRecordStamp(value)) {
            taken = PreAssessmentTaken::unstamped;
            why = isEmpty(value) ? "no record stamp" : "damaged record stamp " + host::quotedForLog(value);
        } else {
            const std::string record = formats::playerRecordBeside(gDBPath(kGlobalsFile), child);
            taken = value == formats::playerRecordStamp(host::openFile, record) ? PreAssessmentTaken::used
                                                                                 : PreAssessmentTaken::stale;
            why = "the record changed since";
        }
        gReadPreLevels();
    }
    RD_setVariable(formats::kPreAssessmentKey, "empty", 0);
    // Used up only when the save says so.
    const host::PlayersSave saved = gCloseDB();
    return saved == host::PlayersSave::Saved ? taken : PreAssessmentTaken::notSaved;
}

} // namespace

PreAssessmentTaken gTakePreAssessment(int32_t child)
{
    gPreAssessment = 0;
    // A look without the lock: with nothing waiting there is nothing to
    // change, and no wait.
    const std::optional<formats::VariablesFile> seen = gReadDBFile(kGlobalsSlots, kGlobalsFile);
    if (isEmpty(valueIn(seen, formats::kPreAssessmentKey).c_str()))
        return PreAssessmentTaken::none;
    PreAssessmentTaken taken = PreAssessmentTaken::notSaved;
    std::string why;
    {
        host::PlayersHold hold = gHoldPlayers();
        if (hold.held()) {
            taken = takeHeld(child, why);
        } else if (child > 0 && formats::currentUserNumber(valueIn(seen, formats::kResultsChildKey)) == child) {
            // Held by another program past the wait: results that may be
            // this child's are said as not saved.
            hold.notSaved(gDBPath(kGlobalsFile));
        }
    }
    if (taken == PreAssessmentTaken::used)
        gPreAssessment = 1;
    if (taken == PreAssessmentTaken::stale || taken == PreAssessmentTaken::unstamped)
        sayResultsNotUsed(taken, child, why);
    return taken;
}
