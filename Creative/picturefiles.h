#pragma once
// Picture files and thumbnails: the pictures a child makes, kept raw beside
// the player's user file (the file's name without its extension, then
// "P<n>.dat": 1-14 calendar pages, 15-28 paintings). A file holds the width
// and the height (signed 32-bit, little-endian), then the rows of 8-bit
// colour indices, top row first.
#include <cstddef>
#include <cstdint>

class OMMemCanvas;

// Pictures larger than this each way are not read.
inline constexpr int32_t kLargestPictureSide = 4096;

// The path of picture n of the current player, in a buffer kept here until
// the next call; empty while there is no user file path.
char* picturePath(int32_t n);
// Writes the canvas (8 bits) as a picture file, whole or not at all; true
// when the file holds it. A file that could not be written is said, at
// each refusal (sayPictureNotSaved), and the old one stays; a player the
// roster no longer holds gets none, and is told nothing (savePlayerFile).
// An empty path writes nothing.
bool writePicture(const char* path, OMMemCanvas* canvas);
// Reads a picture file into the 8-bit canvas: a picture of the canvas's
// width row for row as it lies; a wider one reduced by whole steps (every
// n-th pixel of every m-th row), its indices through the 256-byte table.
// A file that is missing, too short, of a bad size or narrower or lower
// than the canvas leaves the canvas untouched and empties the path (its
// first character 0): callers learn from it whether a picture was read.
void readPicture(char* path, OMMemCanvas* canvas, const uint8_t* table);
// readPicture over the bytes of a file; false when they are unreadable (the
// canvas is then untouched).
bool readPictureData(const uint8_t* data, size_t size, OMMemCanvas* canvas, const uint8_t* table);
