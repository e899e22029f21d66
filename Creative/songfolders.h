#pragma once
// Where the creative program's songs are looked for.

// Gives the music player its song folders: the CD data path (getCDPath),
// the same path without its drive letter (on the current drive), then the
// current folder's "data\".
void setupSongFolders();
