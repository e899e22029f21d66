#pragma once
// The creative program's start-up and shutdown.

class OMIStream;
class OMNFNTFont;
class StudioUserFile;

// Set once start-up has finished; teardown, the wait cursor and the
// dialogs test it.
extern bool studioRunning;
// The current player's studio user file, from start-up until the quit.
extern StudioUserFile* studioUserFile;
// The studio font (NFNT 1018) and the resource it was read from, from
// start-up until teardown.
extern OMNFNTFont* studioFont;
extern OMIStream* studioFontResource;

// The program's entry: the checks, the window and the stage, the resource
// files that stay open, the first activity, the loop, then the teardown.
void studioMain();
// The close links of the application and the stage, the panel idle task,
// and the stage's key, key-release and mouse-move links (start-up, once the
// stage exists). The remove deletes the idle task.
void installStudioHandlers();
void removeStudioHandlers();
// Frees what studioMain made; nothing unless studioRunning.
void studioTeardown();
