// Stand-in for the program's CD path (set by its start-up checks).
#include "standin.h"

char FullCDPath[260];
