#pragma once
// PREASSESSMENT: the sign-in's look at the pre-assessment's results waiting
// in users\globals.dat (preAssessment not "empty"), made at the sign-in
// itself, so that what another program changed since the start counts.
#include <cstdint>

// What the sign-in did with waiting pre-assessment results.
enum class PreAssessmentTaken {
    // Nothing waited, or the results wait for the child the roster names
    // as current, who is not the one signing in: left untouched for that
    // child's own start.
    none,
    // Made for this child and this record: saved into the record, then
    // used up; gPreLevel holds their levels.
    used,
    // Made for a child the roster no longer names as current (a cut
    // sign-in), or for none: used up, not used.
    dropped,
    // Made for this child's record as it was before the child played on:
    // used up, not used, and said.
    stale,
    // Made for this child with no record stamp, or a damaged one: used up,
    // not used, and said without a reason the program cannot know.
    unstamped,
    // They could not be used up (GLOBALS.DAT not saved, or held by another
    // program past the wait), or the record they go into could not be
    // saved: nothing is used, and when they may be this child's it is said
    // as a failed save.
    notSaved,
    // The record they go into could not be saved, nor the flag, emptied
    // first, put back: they are lost unused, said as a failed save of
    // GLOBALS.DAT and logged ("results-not-used").
    notPutBack,
    // A players' file is there but could not be read: nothing is used up,
    // and it is said ("Unable to read PATH.").
    notRead,
};

// The sign-in's one look at waiting results, for player number child
// (host::takeResults): whose they are (preAssessmentUser), which record
// they were made for (preAssessmentRecord, the stamp of the child's record
// beside GLOBALS.DAT, host::recordFileBeside), the roster's current player,
// the emptying of preAssessment and the levels all come from one read in
// one hold of the players' lock. The flag is emptied first; results made
// for this child, current on the roster, and this record then go into it
// (intoRecord, with gPreLevel holding their levels: true when the record's
// save counts), and when its save does not count the flag is put back.
// Results dropped for this child are said under the program's name, and
// logged with why ("results-not-used user<N>: REASON").
PreAssessmentTaken gTakePreAssessment(int32_t child, bool (*intoRecord)());
