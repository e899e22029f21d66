#pragma once
// USERGLOBALS: the hand-over flags as the preschool program reads them at
// start-up from users\globals.dat: whether the child came from the creative
// program's clubhouse (gClubHouseFlag, dispatch.h), and the pre-assessment's
// recommended levels.
#include <cstdint>

constexpr int kPreActivities = 5;

// Pre-assessment activity k (1 to 5) gives the level of game zntMap[k - 1].
extern const int32_t zntMap[kPreActivities];
// Recommended level 0 to 3 per game index; 0 when none was given.
extern int32_t gPreLevel[kPreActivities];
// 1 when pre-assessment results are waiting.
extern int32_t gPreAssessment;
// The player number they were made for (preAssessmentUser "user<N>"); 0
// when the file names none.
extern int32_t gPreAssessmentUser;

// Reads the flags (currentUser is 0 in this program): gClubHouseFlag from
// clubHouseFlag, which is used up ("empty"); gPreAssessment from
// preAssessment, gPreAssessmentUser from preAssessmentUser and gPreLevel
// from "act1" to "act5" ("1" to "4"; anything else gives level 0), which
// stay until the results are used. The file is written back and closed. The
// result is the player number of its currentUser.
int32_t gSetupGlobal(int32_t currentUser);

// The pre-assessment's results used up: preAssessment becomes "empty"
// (the act keys stay), the file written back and closed. True when the
// file on disk then holds no waiting results; a failed write is said.
bool gClearPreAssessment();
