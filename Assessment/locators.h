#pragma once
// Where the pre-assessment finds what it shows and runs. Resources come from
// the two containers in the CD's PRsc\ folder that the descriptor names:
// pictures, palettes and fonts from the AODLL file, sounds from the WaveDLL
// file; every request makes a new stream. Scripts come from PScripts\ on the
// CD, or from the current folder once one is missing there.
#include <cstdint>
#include <string>

class OMAnimation;
class OMIStream;
class OMTrinketWorld;

// A new stream over resource (number, type), or null: "ASEQ", "QVGB" and
// "NFNT" from the AODLL file, "WAVE" from the WaveDLL file, none for any
// other type or when the file or the resource is missing. The first call
// builds both file paths (CD prefix, "PRsc\", the descriptor's name) and
// keeps them, with the container cache record of each.
OMIStream* locateResource(int32_t number, const char* type);

// The locator with a fixed type, as the program's classes take them.
OMIStream* findASEQ(int16_t number);
OMIStream* findWAVE(int16_t number);
// The sound action's form: the second word is not used.
OMIStream* findWAVEOf(int16_t number, int32_t unused);
OMIStream* findNFNT(int16_t number);

// A new animation of ASEQ id (1 to 32767) from the animation class's
// source hook, at (x, y) (11111: the place its block stores) in the world;
// null when the hook gives no block or the block is unusable.
OMAnimation* newAnimation(int32_t id, int32_t x, int32_t y, OMTrinketWorld* world);

// The two file paths; empty until the first request built them.
const std::string& aoDLLPath();
const std::string& waveDLLPath();
// Releases the container cache records and forgets the paths (shutdown).
void closeResourceFiles();

// A new stream over the script file of that name: the CD prefix's
// "PScripts\" first; when it cannot be read the CD is given up for good and
// the current folder's "PScripts\" is tried. When neither can be read: the
// alert naming the path tried last, and the program ends with exit code 1
// after its clean-up; null.
OMIStream* locateScript(const char* name);

// The alert's text for a path.
std::string missingResourceText(const std::string& path);
