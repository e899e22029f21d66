// PREASSESSMENT: the sign-in's look at the pre-assessment's waiting
// results, in one hold of the players' lock.
#include "preassessment.h"

#include "syscheck.h"
#include "userglobals.h"
#include "usersdb.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/roster.h"
#include "host/ui/dialog_message_box.h"
#include "host/ui/dialog_window.h"
#include "host/ui/window.h"

#include <string>

namespace {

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

} // namespace

PreAssessmentTaken gTakePreAssessment(int32_t child, bool (*intoRecord)())
{
    gPreAssessment = 0;
    const host::WaitingResults results =
        host::takeResults(gPlayersFiles(), child, [intoRecord](const formats::VariablesFile& globals) {
            gReadPreLevels(globals);
            gPreAssessment = 1;
            return intoRecord();
        });
    if (results.globals)
        gReadPreLevels(*results.globals);
    gPreAssessment = 0;
    switch (results.taken) {
    case host::ResultsTaken::Used:
        return PreAssessmentTaken::used;
    case host::ResultsTaken::Stale:
        sayResultsNotUsed(PreAssessmentTaken::stale, child, results.why);
        return PreAssessmentTaken::stale;
    case host::ResultsTaken::Unstamped:
        sayResultsNotUsed(PreAssessmentTaken::unstamped, child, results.why);
        return PreAssessmentTaken::unstamped;
    case host::ResultsTaken::Dropped:
        return PreAssessmentTaken::dropped;
    case host::ResultsTaken::NotSaved:
        // Results that may be this child's could not be used up, or the
        // record they go into could not be saved (said as it failed).
        RD_sayNotSaved(results.file);
        return PreAssessmentTaken::notSaved;
    case host::ResultsTaken::NotPutBack:
        // The record's failed save was said as it failed; the flag emptied
        // first stays so, and the results are gone.
        host::logEvent("results-not-used", formats::playerKey(child) + ": the record not saved, the flag not put back");
        RD_sayNotSaved(results.file);
        return PreAssessmentTaken::notPutBack;
    case host::ResultsTaken::Unreadable:
        RD_sayNotRead(results.file);
        return PreAssessmentTaken::notRead;
    default:
        return PreAssessmentTaken::none;
    }
}
