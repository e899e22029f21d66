#pragma once
// The rhythm activity's tables: the fourteen songs, the musicians' tracks,
// the drum pads' products and the keys that strike them, and the choices
// made from the installed products.
#include <cstdint>

struct RhythmSong {
    const char* movie;       // "MIDI\<movie>.MOV"
    int16_t firstPage;       // the lyric page screens (COMB)
    int16_t pageCount;
    const char* printFile;
    int16_t firstPicture;    // the colouring bands of the print file
    int16_t pages;
};

inline constexpr int32_t kRhythmSongCount = 14;
extern const RhythmSong rhythmSongs[kRhythmSongCount];

struct RhythmMusician {
    int32_t track;
    int16_t volume;          // when on
};
inline constexpr int32_t kMusicianCount = 4;
inline constexpr int32_t kSingerMusician = 3;
extern const RhythmMusician rhythmMusicians[kMusicianCount];
inline constexpr int32_t kSingAlongTrack = 4;
inline constexpr int16_t kSingAlongVolume = 512;

inline constexpr int32_t kPadCount = 8;
inline constexpr int32_t kKeyColumns = 8;
extern const char* const drumKeyColumns[kKeyColumns];

// The products that matter here: the second (Moppetvale) and the fourth
// (Copperglen) of productFlags.
struct RhythmProducts {
    bool moppetvale = false;
    bool copperglen = false;
};
RhythmProducts rhythmProducts();

// The pad a key strikes under the products (letters in either case); -1
// for a key in no column.
int32_t padForKey(int32_t key, const RhythmProducts& products);
// The pad the map gives column c; -1 outside the columns.
int32_t padForColumn(int32_t column, const RhythmProducts& products);
bool padEnabled(int32_t pad, const RhythmProducts& products);
// The first and last song a visit's first song is drawn from.
void firstSongRange(const RhythmProducts& products, int32_t& first, int32_t& last);
// The pad's drummer: 0 for pads 2, 3 and 7, 1 for the others.
int32_t drummerOfPad(int32_t pad);
// The feature to hint after `last` (cycling 0-4): the first whose byte has
// neither bit 64 (used) nor bit 32 (hinted); -1 when none is left.
int32_t nextFeatureHint(const uint8_t features[5], int32_t last);
// The visits byte after a visit: -1 -> 0 -> 1 -> 2 -> 3 -> 1 ...
int8_t nextRhythmVisit(int8_t visits);
