/*
 * Turns the two product flags into the activity's choices: which pad a key strikes, which pads
 * answer and which songs may come first. A key goes through its column to a pad, and padEnabled
 * decides separately whether that pad is available. The functions keep no state; apart from
 * rhythmProducts, which reads productFlags, they work from their arguments and the constant
 * tables.
 */
#include "Creative/rhythm/rhythmtables.h"

#include <algorithm>
#include <cstring>

#include "Creative/studiousers.h"

const RhythmSong rhythmSongs[kRhythmSongCount] = {
    {"waltz", 22283, 10, "rtPrint01", 23001, 1},      {"shapes", 22257, 13, "rtPrint02", 23002, 2},
    {"nature", 22218, 12, "rtPrint03", 23003, 1},     {"beebuzz", 22121, 12, "rtPrint04", 23004, 2},
    {"salamander", 22245, 12, "rtPrint05", 23005, 1}, {"reading", 22230, 8, "rtPrint06", 23006, 2},
    {"ticktock", 22270, 13, "rtPrint07", 23007, 2},   {"hippo", 22146, 24, "rtPrint08", 23008, 1},
    {"me", 22206, 12, "rtPrint09", 23009, 2},         {"knock", 22198, 8, "rtPrint10", 23010, 1},
    {"sad", 22238, 7, "rtPrint11", 23011, 1},         {"tobehere", 22133, 13, "rtPrint12", 23012, 2},
    {"animal", 22100, 21, "rtPrint13", 23013, 2},     {"jelly", 22170, 28, "rtPrint14", 23014, 1},
};

const RhythmMusician rhythmMusicians[kMusicianCount] = {{1, 255}, {3, 510}, {2, 765}, {0, 255}};

const char* const drumKeyColumns[kKeyColumns] = {"1qaz2wsx", "3edc", "4rfv", "5tgb", "6yhn", "7ujm", "8ik,",
                                                 "9ol.0p;/-['=]"};

namespace {

// Pad + 1 per column: without the fourth product, with it alone, with
// both.
constexpr int8_t kMaps[3][kKeyColumns] = {
    {4, 3, 3, 2, 5, 1, 1, 1},
    {8, 8, 8, 2, 2, 1, 7, 6},
    {4, 3, 8, 2, 5, 1, 7, 6},
};

} // namespace

RhythmProducts rhythmProducts()
{
    RhythmProducts p;
    p.moppetvale = productFlags[1] != 0;
    p.copperglen = productFlags[3] != 0;
    return p;
}

int32_t padForColumn(int32_t column, const RhythmProducts& products)
{
    if (column < 0 || column >= kKeyColumns)
        return -1;
    // With both products, column 2 reads 8 in the third row and gives pad 7; without the fourth
    // product it reads 3 and gives pad 2.
    const int32_t map = !products.copperglen ? 0 : products.moppetvale ? 2 : 1;
    return kMaps[map][column] - 1;
}

int32_t padForKey(int32_t key, const RhythmProducts& products)
{
    if (key >= 'A' && key <= 'Z')
        key += 'a' - 'A';
    // Zero must be refused here because strchr would find it as the terminator of the first
    // column's string.
    if (key <= 0 || key > 127)
        return -1;
    for (int32_t c = 0; c < kKeyColumns; ++c)
        if (std::strchr(drumKeyColumns[c], int(key)))
            return padForColumn(c, products);
    return -1;
}

bool padEnabled(int32_t pad, const RhythmProducts& products)
{
    if (pad < 0 || pad >= kPadCount)
        return false;
    if (pad <= 1)
        return products.moppetvale || products.copperglen;
    // Pads 2 to 4 need the second product and 5 to 7 the fourth, so a pad number added to kMaps
    // must agree with this split.
    return pad <= 4 ? products.moppetvale : products.copperglen;
}

void firstSongRange(const RhythmProducts& products, int32_t& first, int32_t& last)
{
    // Both ends are inclusive: the fourth product alone gives 7 to 13, both give 0 to 13,
    // otherwise 0 to 6.
    first = products.copperglen && !products.moppetvale ? 7 : 0;
    last = products.copperglen ? 13 : 6;
}

int32_t drummerOfPad(int32_t pad)
{
    return pad == 2 || pad == 3 || pad == 7 ? 0 : 1;
}

int32_t nextFeatureHint(const uint8_t features[5], int32_t last)
{
    for (int32_t tried = 1; tried <= 5; ++tried) {
        // Clamping to -1 keeps the remainder from going negative. After 3 the order is 4, 0, 1, 2,
        // 3, so the last hint is itself tried at the end.
        const int32_t f = (std::max<int32_t>(last, -1) + tried) % 5;
        if ((features[f] & (64 | 32)) == 0)
            return f;
    }
    return -1;
}

int8_t nextRhythmVisit(int8_t visits)
{
    // The cycle returns to 1, not 0, so 0 follows only a negative byte.
    return visits < 0 ? 0 : visits >= 3 ? 1 : int8_t(visits + 1);
}
