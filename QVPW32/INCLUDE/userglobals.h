#pragma once
// USERGLOBALS: the hand-over flags as the preschool program reads them at
// start-up from users\globals.dat: whether the child came from the creative
// program's clubhouse (gClubHouseFlag, dispatch.h), and the pre-assessment's
// recommended levels (which the sign-in reads again, preassessment.h).
#include <cstdint>

constexpr int kPreActivities = 5;

// Pre-assessment activity k (1 to 5) gives the level of game zntMap[k - 1].
extern const int32_t zntMap[kPreActivities];
// Recommended level 0 to 3 per game index; 0 when none was given.
extern int32_t gPreLevel[kPreActivities];
// 1 when pre-assessment results are waiting.
extern int32_t gPreAssessment;

// Reads the flags (currentUser is 0 in this program): gClubHouseFlag from
// clubHouseFlag, which is used up ("empty"); gPreAssessment from
// preAssessment and gPreLevel from "act1" to "act5" ("1" to "4"; anything
// else gives level 0), which stay until the sign-in looks at them
// (preassessment.h). The file is written back and closed. The result is
// the player number of its currentUser.
int32_t gSetupGlobal(int32_t currentUser);

// The levels of "act1" to "act5" of the open globals.dat into gPreLevel.
void gReadPreLevels();
