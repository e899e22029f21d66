/*
 * Loads a player's record into a USER_INFO block and works out figures from its counts per skill
 * and level. A file that cannot be opened gives an empty block rather than an error, and the
 * figures resting on a count then answer kFigureNoData. The skill and level index the arrays
 * unchecked, so callers must keep them in range.
 */
#include "zntprogress.h"

#include "host/system/paths.h"

#include <cstdio>

namespace {

// The progress block: the record and two bytes after it.
constexpr size_t kProgressBlockSize = 340;

// Whether a success percentage per level is reported for a skill and level.
constexpr int kKept[formats::kUserGames][formats::kUserLevels] = {
    {1, 1, 1, 1},  // Sorting
    {1, 1, 1, 0},  // Counting
    {1, 1, 1, 1},  // Letters & Sounds
    {1, 1, 1, 0},  // Completing Patterns
    {0, 0, 0, 0},  // Matching
};

int32_t sum(const int16_t (&perLevel)[formats::kUserLevels])
{
    // Summed in 32 bits, since a few int16_t counts can exceed 32767 together.
    int32_t total = 0;
    for (int16_t v : perLevel)
        total += v;
    return total;
}

} // namespace

formats::USER_INFO loadProgressBlock(const std::string& fileName)
{
    // Read-only: a record the preschool program left read-only still reads.
    std::FILE* file = host::openFile(fileName, "rb");
    if (!file)
        return formats::USER_INFO{};
    uint8_t bytes[kProgressBlockSize];
    size_t got = 0;
    // fread may return less than asked, so reading goes on until the buffer is full or a read
    // gives nothing. Bytes past the block size are ignored.
    while (got < sizeof bytes) {
        const size_t n = std::fread(bytes + got, 1, sizeof bytes - got, file);
        if (n == 0)
            break;
        got += n;
    }
    std::fclose(file);
    // Only the bytes read are passed on; the rest of the buffer is uninitialised.
    return formats::readUserInfo(formats::ByteView{bytes, got});
}

int32_t zntCurrentLevel(const formats::USER_INFO& block, int s, int32_t* out)
{
    *out = block.level[s];
    return 0;
}

int32_t zntSuccessAtLevel(const formats::USER_INFO& block, int s, int l, int32_t* out)
{
    *out = 0;
    // Guards the division and comes before the kKept test, so an unplayed level answers no data
    // even where no percentage is reported. The percentage is cut, not rounded: 2 of 3 gives 66.
    if (block.zntAttempted[s][l] == 0)
        return kFigureNoData;
    if (!kKept[s][l])
        return kFigureNotReported;
    *out = block.numCorrect[s][l] * 100 / block.zntAttempted[s][l];
    return 0;
}

int32_t zntCompletedAtLevel(const formats::USER_INFO& block, int s, int l, int32_t* out)
{
    *out = 0;
    if (block.numProb[s][l] == 0)
        return kFigureNoData;
    *out = block.numProb[s][l];
    return 0;
}

int32_t zntSkillSuccess(const formats::USER_INFO& block, int s, int32_t* out)
{
    *out = 0;
    // Levels are pooled, not averaged: 1 of 2 and 8 of 8 give 9 of 10, so 90 and not 75.
    const int32_t attempted = sum(block.zntAttempted[s]);
    if (attempted == 0)
        return kFigureNoData;
    *out = sum(block.numCorrect[s]) * 100 / attempted;
    return 0;
}

int32_t zntSkillAttempts(const formats::USER_INFO& block, int s, int32_t* out)
{
    *out = 0;
    if (sum(block.numProb[s]) == 0)
        return kFigureNoData;
    *out = sum(block.zntAttempted[s]);
    return 0;
}
