#pragma once
// Staff and pitch tables of the music composer: staff positions on the
// screen to pitches (MIDI note numbers, 60 = middle C) and back, in the
// treble range (60-79) or the grand-staff range (41-79) that `grand` selects.
#include <cstdint>

// Semitone offsets of the note letters C, D, E, F, G, A, B.
extern const int32_t letterOffsets[7];
// The natural pitches of each range, ascending.
extern const int32_t trebleNotes[12];
extern const int32_t grandStaffNotes[23];

// The note and rest symbols, animations 21200-21205.
inline constexpr int32_t kFirstSymbol = 21200;

// Beats of a symbol: 1, 2, 4 for the notes, -1, -2, -4 for the rests; 4
// for any other id.
int32_t durationOfSymbol(int32_t symbol);
// The key index (from the keyboard's lowest key) of a note letter, either
// case, in the octave from middle C; -1 for any other character.
int32_t pitchForLetter(int32_t key, int32_t grand);
int32_t pitchClass(int32_t pitch);
// 1 when the pitch is not a natural of the range, else 0.
int32_t isAccidental(int32_t pitch, int32_t grand);
// The y of the staff position where the pitch is drawn: an accidental on
// the natural above it with `flats`, below it without. A pitch outside the
// range is drawn on the nearest end.
int32_t staffYForPitch(int32_t pitch, int32_t grand, int32_t flats);
// The staff position at or above y within its 11-pixel band.
int32_t snapStaffY(int32_t y);
// 1 when y lies above the range's limit and is a staff position, else 0.
int32_t isStaffPosition(int32_t y, int32_t grand);
// The table index (ascending) of the natural drawn at y.
int32_t staffIndexFromY(int32_t y, int32_t grand);
// The pitch at a table index; -1 outside the table.
int32_t pitchAtStaffIndex(int32_t index, int32_t grand);
