#pragma once
// The reporter's resources: a list of the resource container files of the
// current folder with one extension ("rsc"), searched in turn from the file
// of the last hit, so that resources that lie together are found at once.
#include <cstdint>
#include <string>
#include <vector>

class OMIStream;

// A new stream over resource (id, type) of the first file of the list that
// holds it, starting at the file of the last hit and wrapping once; null
// when none does. Any miss but a "QVGB" one shows "Can't find TYPE ID".
OMIStream* findResource(int16_t id, const char* type);
// findResource of "QVGB" and of "ASEQ".
OMIStream* findPalette(int16_t id);
OMIStream* findAnimation(int16_t id);

// When ext differs from the current extension: keeps its first 4
// characters and lists again every entry of the current folder whose name's
// last "." is followed by it (any case); the search starts at the head.
void setResourceExtension(const char* ext);
// Appends a file name to the list.
void appendResourceFile(const char* name);
// Empties the list and forgets the extension (the end of the program).
void clearResourceFiles();
// The list in order and the file of the last hit ("" when none) (tests).
std::vector<std::string> resourceFiles();
std::string resourceCursorFile();
