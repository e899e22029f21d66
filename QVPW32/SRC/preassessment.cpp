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
#include "host/system/paths.h"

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

// Waiting results dropped because the child played on since they were
// made: said over the program's window, as its other messages.
void sayResultsNotUsed(const char* name)
{
    if (!gWnd || host::endingUnderway())
        return;
    const std::string who = name && name[0] ? name : "This player";
    ErrorMsg(("The pre-assessment's levels were not used: " + who + " has played since they were made.").c_str());
}

} // namespace

PreAssessmentTaken gTakePreAssessment(int32_t child, const char* recordFile)
{
    gPreAssessment = 0;
    // A look without the lock: with nothing waiting there is nothing to
    // change, and no wait.
    const std::optional<formats::VariablesFile> seen = gReadDBFile(kGlobalsSlots, kGlobalsFile);
    if (isEmpty(valueIn(seen, "preAssessment").c_str()))
        return PreAssessmentTaken::none;
    PreAssessmentTaken taken = PreAssessmentTaken::notSaved;
    bool unsaid = false;
    {
        const RD_Hold hold(kGlobalsFile);
        if (!hold.held()) {
            // Held by another program past the wait: results that may be
            // this child's are said as not saved, as a failed save is.
            unsaid = child > 0 && formats::currentUserNumber(valueIn(seen, formats::kResultsChildKey)) == child;
        } else {
            const int32_t current =
                formats::currentUserNumber(valueIn(gReadDBFile(kUsersSlots, kUsersFile), "currentUser"));
            gOpenDB(kGlobalsSlots, kGlobalsFile);
            char value[formats::kVariableTextSize];
            RD_getVariable("preAssessment", value, 0);
            if (isEmpty(value))
                return PreAssessmentTaken::none;
            RD_getVariable(formats::kResultsChildKey, value, 0);
            const int32_t owner = formats::currentUserNumber(value);
            // The child the roster names plays next: theirs to use.
            if (owner > 0 && owner == current && owner != child)
                return PreAssessmentTaken::none;
            taken = PreAssessmentTaken::dropped;
            if (owner > 0 && owner == child && owner == current) {
                RD_getVariable(formats::kResultsRecordKey, value, 0);
                const std::string madeFor = isEmpty(value) ? std::string(formats::kNoRecordStamp) : value;
                const bool same = recordFile && madeFor == formats::playerRecordStamp(host::openFile, recordFile);
                taken = same ? PreAssessmentTaken::used : PreAssessmentTaken::stale;
                gReadPreLevels();
            }
            RD_setVariable("preAssessment", "empty", 0);
            const bool written = RD_writeBack() != host::PlayersSave::NotSaved;
            gCloseDB();
            // Used up only when the file on disk says so.
            if (!written || !isEmpty(valueIn(gReadDBFile(kGlobalsSlots, kGlobalsFile), "preAssessment").c_str()))
                taken = PreAssessmentTaken::notSaved;
        }
    }
    if (unsaid)
        RD_sayNotSaved(gDBPath(kGlobalsFile).c_str());
    if (taken == PreAssessmentTaken::used)
        gPreAssessment = 1;
    if (taken == PreAssessmentTaken::stale)
        sayResultsNotUsed(sGetUserName());
    return taken;
}
