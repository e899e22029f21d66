#pragma once
// A save of the player's data (the user file, a picture) that failed.
#include <string>

// The event-log line "save-failed PATH" each time and, while the program is
// on screen and not ending, the alert "Unable to save PATH" once a run for
// each file. The file on disk stays as it was.
void sayNotSaved(const std::string& path);
// The same for a picture the child made, with the alert at every refusal:
// each one is another picture lost, and the ring of pictures does not move
// on to another file, so the next refusal names the same path.
void sayPictureNotSaved(const std::string& path);
