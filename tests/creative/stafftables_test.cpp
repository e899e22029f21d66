// Staff and pitch tables: letters, symbols, the staff geometry both ways.
#include "Creative/stafftables.h"

#include <gtest/gtest.h>

namespace {

TEST(StaffTables, LettersAndSymbols)
{
    // Both cases of a letter are accepted. With 0 as the second argument the result is the
    // semitone above C, so C is 0, E is 4 and B is 11. Characters outside the note names, such as
    // H or the sharp sign, give -1.
    EXPECT_EQ(pitchForLetter('e', 0), 4);
    EXPECT_EQ(pitchForLetter('E', 1), 23);
    EXPECT_EQ(pitchForLetter('c', 0), 0);
    EXPECT_EQ(pitchForLetter('B', 0), 11);
    EXPECT_EQ(pitchForLetter('H', 0), -1);
    EXPECT_EQ(pitchForLetter('#', 1), -1);
    const int32_t durations[] = {1, 2, 4, -1, -2, -4};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(durationOfSymbol(21200 + i), durations[i]);
    // The table covers 21200 to 21205; a symbol just past either end falls back to 4.
    EXPECT_EQ(durationOfSymbol(21199), 4);
    EXPECT_EQ(durationOfSymbol(21206), 4);
    // The octave is dropped: 61 is 5 * 12 + 1, so 1, and 72 is 6 * 12, so 0.
    EXPECT_EQ(pitchClass(61), 1);
    EXPECT_EQ(pitchClass(72), 0);
}

TEST(StaffTables, EveryNaturalHasItsStaffPosition)
{
    // The geometry's table: pitch and y from 79 down to 41.
    const int32_t positions[][2] = {{79, 199}, {77, 204}, {76, 210}, {74, 215}, {72, 221}, {71, 226},
                                    {69, 232}, {67, 237}, {65, 243}, {64, 248}, {62, 254}, {60, 259},
                                    {59, 265}, {57, 270}, {55, 276}, {53, 281}, {52, 287}, {50, 292},
                                    {48, 298}, {47, 303}, {45, 309}, {43, 314}, {41, 320}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p[0]);
        const int32_t pitch = p[0];
        const int32_t y = p[1];
        // The last argument of isAccidental and isStaffPosition widens the range: with 1 all 23
        // rows count, with 0 only the twelve from 60 up. Below 60 a natural is then reported as an
        // accidental.
        const bool treble = pitch >= 60;
        EXPECT_EQ(staffYForPitch(pitch, 1, 0), y);
        EXPECT_EQ(isAccidental(pitch, 1), 0);
        EXPECT_EQ(isStaffPosition(y, 1), 1);
        EXPECT_EQ(snapStaffY(y), y);
        // The round trip from y to index to pitch must use the same range flag in both calls,
        // because the index counts from the lowest row of that range.
        EXPECT_EQ(pitchAtStaffIndex(staffIndexFromY(y, 1), 1), pitch);
        EXPECT_EQ(isAccidental(pitch, 0), treble ? 0 : 1);
        EXPECT_EQ(isStaffPosition(y, 0), treble ? 1 : 0);
        if (treble) {
            EXPECT_EQ(staffYForPitch(pitch, 0, 1), y);
            EXPECT_EQ(pitchAtStaffIndex(staffIndexFromY(y, 0), 0), pitch);
        }
    }
}

TEST(StaffTables, AccidentalsAndSnapping)
{
    // Pitch 61 has no row of its own, so the third argument picks a neighbour: 0 takes 60 at 259,
    // 1 takes 62 at 254.
    EXPECT_EQ(staffYForPitch(61, 0, 0), 259);  // C sharp on C
    EXPECT_EQ(staffYForPitch(61, 0, 1), 254);  // D flat on D
    EXPECT_EQ(staffYForPitch(78, 1, 0), 204);
    EXPECT_EQ(staffYForPitch(78, 1, 1), 199);
    EXPECT_EQ(isAccidental(61, 0), 1);
    EXPECT_EQ(isAccidental(80, 0), 1);
    // 201 lies 2 from the row at 199 and 3 from the one at 204, so the nearer row wins.
    EXPECT_EQ(snapStaffY(201), 199);
    EXPECT_EQ(snapStaffY(203), 204);  // a remainder of 7 rounds to the space
    EXPECT_EQ(isStaffPosition(265, 0), 0);
    EXPECT_EQ(isStaffPosition(265, 1), 1);
    EXPECT_EQ(isStaffPosition(200, 1), 0);
    // The top row, 199, is index 11 of twelve with 0 and index 22 of 23 with 1. That makes 12 the
    // first index out of range with 0.
    EXPECT_EQ(staffIndexFromY(199, 0), 11);
    EXPECT_EQ(staffIndexFromY(199, 1), 22);
    EXPECT_EQ(pitchAtStaffIndex(-1, 0), -1);
    EXPECT_EQ(pitchAtStaffIndex(12, 0), -1);
    EXPECT_EQ(pitchAtStaffIndex(22, 1), 79);
}

} // namespace
