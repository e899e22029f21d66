/*
 * Converts between pitches, keyboard letters and y positions on a drawn staff. The staff
 * conversions rest on two ascending tables of naturals: a pitch becomes a position counted down
 * from the highest natural, and a y becomes a step that is turned back into an ascending index. No
 * state is kept between calls.
 */
#include "Creative/stafftables.h"

const int32_t letterOffsets[7] = {0, 2, 4, 5, 7, 9, 11};

const int32_t trebleNotes[12] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};

const int32_t grandStaffNotes[23] = {41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59, 60,
                                     62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};

namespace {

constexpr char kLetters[] = "CDEFGAB";
// The grand-staff keyboard starts 19 keys below middle C.
constexpr int32_t kGrandKeyOffset = 19;
// The staff's top line, and the position bands.
constexpr int32_t kStaffTop = 199;
constexpr int32_t kBandTop = 196;
constexpr int32_t kBand = 11;
constexpr int32_t kTrebleLimit = 261;
constexpr int32_t kGrandLimit = 322;

const int32_t* table(int32_t grand)
{
    return grand ? grandStaffNotes : trebleNotes;
}

int32_t tableSize(int32_t grand)
{
    return grand ? 23 : 12;
}

// Position k counts naturals downwards from the table's highest.
int32_t yForPosition(int32_t k)
{
    // Gaps of 5 and 6 pixels alternate, so two positions fill a band: k = 0, 1, 2, 3 gives 199,
    // 204, 210, 215.
    return (k % 2 == 0 ? kStaffTop : kStaffTop + 5) + kBand * (k / 2);
}

} // namespace

int32_t durationOfSymbol(int32_t symbol)
{
    static const int32_t kDurations[6] = {1, 2, 4, -1, -2, -4};
    if (symbol < kFirstSymbol || symbol > kFirstSymbol + 5)
        return 4;
    return kDurations[symbol - kFirstSymbol];
}

int32_t pitchForLetter(int32_t key, int32_t grand)
{
    if (key >= 'a' && key <= 'z')
        key -= 32;
    for (int32_t i = 0; i < 7; ++i) {
        if (key == kLetters[i])
            return letterOffsets[i] + (grand ? kGrandKeyOffset : 0);
    }
    return -1;
}

int32_t pitchClass(int32_t pitch)
{
    return pitch % 12;
}

// A natural outside the range also gives 1, such as 48 in the treble range.
int32_t isAccidental(int32_t pitch, int32_t grand)
{
    const int32_t* notes = table(grand);
    for (int32_t i = 0; i < tableSize(grand); ++i) {
        if (notes[i] == pitch)
            return 0;
    }
    return 1;
}

int32_t staffYForPitch(int32_t pitch, int32_t grand, int32_t flats)
{
    const int32_t* notes = table(grand);
    const int32_t n = tableSize(grand);
    if (pitch >= notes[n - 1])
        return yForPosition(0);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t entry = notes[n - 1 - k];
        if (entry == pitch)
            return yForPosition(k);
        // Pitch 61 in the treble range stops here at k = 10, between 62 and 60: y is 254 with
        // flats, 259 without. Testing k + 1 first keeps the index from reaching -1.
        if (k + 1 < n && pitch < entry && pitch > notes[n - 2 - k])
            return yForPosition(flats ? k : k + 1);
    }
    return yForPosition(n - 1);
}

int32_t snapStaffY(int32_t y)
{
    const int32_t q = (y - kBandTop) / kBand;
    const int32_t r = (y - kBandTop) % kBand;
    // From 196 to 201 the result is 199, from 202 to 206 it is 204.
    return r < 6 ? q * kBand + kStaffTop : q * kBand + kStaffTop + 5;
}

int32_t isStaffPosition(int32_t y, int32_t grand)
{
    const int32_t limit = grand ? kGrandLimit : kTrebleLimit;
    // The lowest positions, 259 in the treble range and 320 in the grand one, fall just inside the
    // limits. A y less than 199 fails the comparison with its snapped value.
    return (y < limit && y == snapStaffY(y)) ? 1 : 0;
}

int32_t staffIndexFromY(int32_t y, int32_t grand)
{
    const int32_t q = (y - kBandTop) / kBand;
    const int32_t r = (y - kBandTop) % kBand;
    // The index is not checked here: y = 265 gives q = 6, r = 3 and step 12, so -1 in the treble
    // range, which pitchAtStaffIndex answers with -1.
    const int32_t step = 2 * q + (r > 5 ? 1 : 0);
    return (grand ? 22 : 11) - step;
}

int32_t pitchAtStaffIndex(int32_t index, int32_t grand)
{
    if (index < 0 || index >= tableSize(grand))
        return -1;
    return table(grand)[index];
}
