#pragma once
// The players' files the pre-assessment shares with the suite's other
// programs: the results file GLOBALS.DAT (100 records) under users\ of the
// install folder, or of the current folder when the install folder's file
// cannot take the results. One results file is open at a time, from begin
// to end. The files are written back through host/'s safe save.
#include <cstdint>

// Opens the results file, marks an assessment as being recorded
// ("preAssessment" "1") and empties "act1" to "act9". An install-folder
// file that does not take the mark, or can only be read, gives way to
// users\GLOBALS.DAT of the current folder (the install path is read again
// on its next request). The file stays open and is remembered for the
// finish.
void beginResults();
// "act%d" of the activity := the level as decimal text; nothing without
// begin.
void recordResult(int32_t activity, int32_t level);
// Closes the results file, which writes it back; nothing without begin.
void endResults();
// The recording is over: "preAssessment" := "empty" in the file begin used
// in this run; without a recording in this run, in the install folder's
// file when it holds "act1", else in the current folder's.
void finishAssessment();

// Closes any open file (it is written back) and forgets the remembered one
// (tests).
void resetPlayerFiles();
