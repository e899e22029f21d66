#pragma once
// USERGLOBALS: the hand-over flags as the preschool program reads them at
// start-up from users\globals.dat: whether the child came from the creative
// program's clubhouse (gClubHouseFlag, dispatch.h), and the pre-assessment's
// recommended levels (which the sign-in reads again, preassessment.h).
#include "formats/variables_file.h"

#include <cstdint>

constexpr int kPreActivities = 5;

// Pre-assessment activity k (1 to 5) gives the level of game zntMap[k - 1].
extern const int32_t zntMap[kPreActivities];
// Recommended level 0 to 3 per game index; 0 when none was given.
extern int32_t gPreLevel[kPreActivities];
// 1 when pre-assessment results are waiting.
extern int32_t gPreAssessment;

// The start-up read of the flags below the data path, in one hold of the
// players' lock (host::takeClubHouseFlag): gClubHouseFlag from
// clubHouseFlag, which is used up ("empty"; a failed save said by
// RD_sayNotSaved); gPreAssessment from preAssessment and gPreLevel from
// "act1" to "act5" ("1" to "4"; anything else gives level 0), which stay
// until the sign-in looks at them (preassessment.h). The result is the
// player number of its currentUser. A file that cannot be read gives
// nothing (0). In the
// library both programs link, so that qvusers runs it beside the
// launcher's own gSetupGlobal.
int32_t gReadGlobals();
// Why the last gReadGlobals could not read a GLOBALS.DAT that is there (an
// errno value); 0 when it read it or it was not there.
int gGlobalsReadError();
// The preschool program's gSetupGlobal (currentUser is 0 in this program):
// the folder rule (CheckDataPath), then gReadGlobals.
int32_t gSetupGlobal(int32_t currentUser);

// The levels of "act1" to "act5" of a GLOBALS.DAT read whole into gPreLevel.
void gReadPreLevels(const formats::VariablesFile& globals);
