#pragma once
// The creative program's start-up and shutdown.

// Set once start-up has finished; teardown, the wait cursor and the
// dialogs test it.
extern bool studioRunning;
