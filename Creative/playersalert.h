#pragma once
// How the engine's programs (the creative program, the pre-assessment) say
// that a players' file is there but could not be read: the alert "Unable to
// read FILE" under the program's name, once a run for each file, while the
// program is there to show it and its session is not ending. The reason is
// in the event log already (host/system/players_lock.h).
#include <string>

#include "host/system/roster.h"

void alertPlayersFileNotRead(const std::string& fileName);
// Why a change of the players' files did not come about, the same way: a
// file that cannot be read ("Unable to read FILE"), or a save that does not
// count ("Unable to save FILE"); nothing for any other outcome.
void alertPlayersChangeFailed(const host::RosterChange& change);
// A removal that counts whose child's file could not be deleted: the alert
// "Unable to delete FILE" (the first), the same way; nothing when all went.
void alertPlayerFilesKept(const host::RosterChange& change);
