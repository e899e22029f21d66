// The letters game's texts and problems: the six TEXT resources read within
// their sizes, the refused foods, the names on the order card, and the
// choice of the next pattern with its doors.
#include "abcdiner.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "resutil.h"

#include "host/system/eventlog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace diner {

int16_t iNumProblems;
// Holds only the lines that passed the check, packed from the start, so an index here can be lower
// than the line's number in the text.
char probList[kMaxProblems][kProblemChars + 1];
char Uppercase[kCaseSize];
char Lowercase[kCaseSize];
int16_t iMax_Char;
char BadFoodList[kBadLetters + 1];
char foodName[kFoodNames][kNameSize];

int16_t level;
// A queue of patterns: the front one is tried next and then goes to the back.
uint8_t probAvail[kPatterns];
int16_t gCurrPattern;
uint8_t probType[kTypes];
int16_t probNum;
// Entry 0 is the letter asked for and 1 to 6 the letters on the doors. Entry 7 is the asked food's
// variant (0 or 1) and 8 to 13 the variants behind the doors, so a door's two values stand seven
// apart.
uint8_t probInfo[15];
// Entries 0 to 2 are the foods asked on the card's lines; 3 to 5 hold a wrong food served on the
// same line, or 0. A food is twice its letter plus its variant, so letter 2 has foods 4 and 5.
int16_t foodOrdered[6];
int16_t foodColor[kLines] = {kPlain, kPlain, kPlain};
int16_t foodCount;
int16_t foodTarget;
int16_t foodChosen;
// Stored as kDoors plus the door's index.
int16_t doorChosen = kDoors;
// 1 is a closed door at rest, 2 a door that is opening, open or closing.
int16_t doorSeqPos[kDoors] = {1, 1, 1, 1, 1, 1};
int16_t wrongCount;
int16_t gWrongCount;
int16_t gWrongFlag;
int16_t patronIndx;
int16_t caps;
int16_t cabinetOpen;
int16_t gNumAttempts;
int16_t gIntroFlag;
int16_t gScrabFlag;
int16_t scrabCount;

namespace {

constexpr int16_t kCountText = 4018;
constexpr int16_t kProblemText = 4092;
constexpr int16_t kUpperText = 4410;
constexpr int16_t kLowerText = 4414;
constexpr int16_t kBadFoodText = 4300;
constexpr int16_t kFoodNameText = 4090;
constexpr int16_t kGuests = 22;
// Used when no problem line is usable: the non-letter item everywhere.
constexpr char kNoLine[] = "`@@@@@@";

// The lines of a text (ended by CR, or LF), each cut at its first comma.
std::vector<std::string_view> lines(const char* data, uint32_t size)
{
    // The views point into the caller's bytes, so they must be copied before the resource is
    // freed. A last line without an end mark still counts.
    std::vector<std::string_view> out;
    if (!data)
        return out;
    const std::string_view all(data, size);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(at, end - at);
        line = line.substr(0, line.find(','));
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

std::string_view firstLine(const char* data, uint32_t size)
{
    const std::vector<std::string_view> all = lines(data, size);
    return all.empty() ? std::string_view{} : all.front();
}

// Ends the copy with a zero even when the text is cut. The capacity must be at least 1, and an
// empty view skips memcpy because its pointer may be null.
void copyCut(std::string_view from, char* to, size_t capacity)
{
    const size_t n = std::min(from.size(), capacity - 1);
    if (n)
        std::memcpy(to, from.data(), n);
    to[n] = 0;
}

bool usable(std::string_view line)
{
    if (line.size() < size_t(kProblemChars) || line[0] < 'a' || line[0] > 'z')
        return false;
    return std::all_of(line.begin() + 1, line.begin() + kProblemChars, [](char c) { return c >= '@' && c <= 'Z'; });
}

// A TEXT resource's bytes, freed when done.
template <typename Reader>
void withText(int16_t number, Reader read)
{
    // The reader runs even when the resource is absent, with null and size 0, so its tables are
    // emptied and don't keep old contents.
    uint32_t size = 0;
    const auto* data = static_cast<const char*>(QMXLoadResource(number, "TEXT", &size));
    read(data, data ? size : 0);
    if (data)
        QMXFreeResource(number, "TEXT");
}

const char* problemLine(int entry)
{
    if (iNumProblems <= 0)
        return kNoLine;
    return probList[entry < iNumProblems ? entry : entry % iNumProblems];
}

// Names of even foods come first, then those of odd foods: letter 2 gives index 1 for the even
// food and 28 for the odd one.
int16_t foodNameIndex(int16_t food)
{
    const int16_t c = letterOf(food);
    return (food & 1) ? int16_t(26 + c) : int16_t(c - 1);
}

} // namespace

int16_t readCount(const char* data, uint32_t size)
{
    const std::string_view line = firstLine(data, size);
    long n = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        // The cap inside the loop keeps a long row of digits from overflowing before the final
        // limit of 32767.
        n = std::min(n * 10 + (c - '0'), 100000L);
    }
    return int16_t(std::min(n, 32767L));
}

// The count limits the lines looked at, not the lines kept. A dropped line makes the later ones
// move up by one entry.
void readProblems(const char* data, uint32_t size, int16_t count)
{
    const std::vector<std::string_view> all = lines(data, size);
    const int looked = std::min<int>({count, int(all.size()), kMaxProblems});
    iNumProblems = 0;
    for (int k = 0; k < looked; ++k) {
        if (!usable(all[size_t(k)])) {
            host::logEvent("letters-line-dropped", std::to_string(k + 1));
            continue;
        }
        copyCut(all[size_t(k)].substr(0, kProblemChars), probList[iNumProblems], sizeof probList[0]);
        ++iNumProblems;
    }
}

void readCaseTables(const char* upper, uint32_t upperSize, const char* lower, uint32_t lowerSize)
{
    const std::string_view u = firstLine(upper, upperSize);
    const std::string_view l = firstLine(lower, lowerSize);
    // Both tables are cut to the shorter length, so a position found in one is valid in the other.
    iMax_Char = int16_t(std::min({u.size(), l.size(), size_t(kCaseSize - 1)}));
    copyCut(u.substr(0, size_t(iMax_Char)), Uppercase, sizeof Uppercase);
    copyCut(l.substr(0, size_t(iMax_Char)), Lowercase, sizeof Lowercase);
}

void readBadFoods(const char* data, uint32_t size)
{
    copyCut(firstLine(data, size), BadFoodList, sizeof BadFoodList);
}

// Names without a line become empty strings, which selectProblem reads as a food that can't be
// used.
void readFoodNames(const char* data, uint32_t size)
{
    const std::vector<std::string_view> all = lines(data, size);
    for (size_t k = 0; k < size_t(kFoodNames); ++k)
        copyCut(k < all.size() ? all[k] : std::string_view{}, foodName[k], sizeof foodName[0]);
}

// The count must be read before the problems, which it limits. The upper table stays loaded while
// the lower is read, since readCaseTables needs both at once.
void loadTexts()
{
    int16_t count = 0;
    withText(kCountText, [&](const char* d, uint32_t n) { count = readCount(d, n); });
    withText(kProblemText, [&](const char* d, uint32_t n) { readProblems(d, n, count); });
    uint32_t upperSize = 0;
    const auto* upper = static_cast<const char*>(QMXLoadResource(kUpperText, "TEXT", &upperSize));
    withText(kLowerText, [&](const char* d, uint32_t n) { readCaseTables(upper, upper ? upperSize : 0, d, n); });
    if (upper)
        QMXFreeResource(kUpperText, "TEXT");
    withText(kBadFoodText, readBadFoods);
    withText(kFoodNameText, readFoodNames);
}

// Letter codes are the place in the alphabet plus one: A is 2, E is 6 and U is 22.
bool isAEIOU(int16_t code)
{
    return code == 2 || code == 6 || code == 10 || code == 16 || code == 22;
}

const char* nameOf(int16_t food)
{
    if (food < 2 || food > 2 * kLetters + 1)
        return "";
    return foodName[foodNameIndex(food)];
}

// With capsOn off the name is copied as it is. With it on, characters found in Uppercase are
// replaced by those at the same place in Lowercase. For a wrong food, capitals are first lowered
// by 32 and only the first character then goes through the tables.
void convertName(const char* name, bool capsOn, bool wrong, char* out, int outSize)
{
    int n = 0;
    for (; name[n] && n < outSize - 1; ++n) {
        char c = name[n];
        if (capsOn && wrong && c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (capsOn && (!wrong || n == 0))
            if (const char* at = static_cast<const char*>(std::memchr(Uppercase, c, size_t(iMax_Char))); at && c)
                c = Lowercase[at - Uppercase];
        out[n] = c;
    }
    out[n] = 0;
}

// Returns the food's place in the list counted from 1, or 0. The two foods of letter 1 lead the
// list; a listed character stands for an odd food, as 'A' gives 2 * 65 - 125 = 5, the odd food of
// letter 2.
int16_t isBadFood(int16_t food)
{
    if (food < 2)
        return 0;
    int16_t list[kBadFoods] = {2, 3};
    int count = 2;
    for (const char* c = BadFoodList; *c && count < kBadFoods; ++c)
        list[count++] = int16_t(2 * uint8_t(*c) - 125);
    for (int p = 0; p < count; ++p)
        if (list[p] == food)
            return int16_t(p + 1);
    return 0;
}

// The first two places share five random sounds, 8130 to 8134; place 3 starts the single ones at
// 8135.
int16_t sndBadFood(int16_t p)
{
    return p <= 2 ? int16_t(8130 + xRandom(5)) : int16_t(8132 + p);
}

void ShuffleAvails()
{
    for (int i = 0; i < kPatterns; ++i)
        probAvail[i] = uint8_t(i);
    for (int i = 0; i < kPatterns; ++i)
        std::swap(probAvail[i], probAvail[xRandom(kPatterns)]);
}

// Moves a letter together with its variant, so the food behind a door still belongs to the letter
// on it.
void swapProb(int i, int j)
{
    std::swap(probInfo[i], probInfo[j]);
    std::swap(probInfo[7 + i], probInfo[7 + j]);
}

void selectProblem(int16_t same)
{
    if (same) {
        probNum = int16_t((probNum + 1) % kTypes);
    } else {
        // One full turn at most: when TestGame holds for the whole queue, the last pattern looked
        // at is used.
        for (int k = 0; k < kPatterns; ++k) {
            gCurrPattern = probAvail[0];
            std::rotate(std::begin(probAvail), std::begin(probAvail) + 1, std::end(probAvail));
            if (!TestGame(kGame, gCurrPattern))
                break;
        }
        probNum = 0;
        for (int i = 0; i < kTypes; ++i)
            probType[i] = uint8_t(i);
        for (int i = 0; i < kTypes; ++i)
            std::swap(probType[i], probType[xRandom(kTypes)]);
    }
    const char* line = problemLine(3 * gCurrPattern + probType[probNum] + (level > 1 ? kBandEntries : 0));
    // Both offsets lead to one numbering: 'a' - 95 and 'A' - 63 are 2, so the asked letter can be
    // compared with the door letters. The spare line gives 1 throughout.
    probInfo[0] = uint8_t(line[0] - 95);
    for (int i = 1; i <= kDoors; ++i)
        probInfo[i] = uint8_t(line[i] - 63);
    // Variants alternate from door to door after a random start, except where the chosen one has
    // no name and the other is taken.
    int16_t v = xRandom(2);
    for (int i = 1; i <= kDoors; ++i) {
        const int16_t c = probInfo[i];
        if (v == 1 && !*nameOf(int16_t(2 * c + 1)))
            v = 0;
        if (v == 0 && !*nameOf(int16_t(2 * c)))
            v = 1;
        probInfo[7 + i] = uint8_t(v);
        // The order takes its variant from the matching door, so the food asked for is the one
        // lying behind it.
        if (c == probInfo[0])
            probInfo[7] = uint8_t(v);
        v = int16_t(1 - v);
    }
    for (int i = 1; i <= kDoors; ++i)
        swapProb(i, 1 + xRandom(kDoors));
    // Vowels at 2, 3 and 5 trade places with 4, 1 and 6. The pairs don't overlap, so a later swap
    // can't undo an earlier one.
    if (isAEIOU(probInfo[2]))
        swapProb(2, 4);
    if (isAEIOU(probInfo[3]))
        swapProb(3, 1);
    if (isAEIOU(probInfo[5]))
        swapProb(5, 6);
}

// The level must be set before selectProblem, which picks its band of lines by it, and the first
// line of the order is built from the result.
void generateProblem()
{
    zntPuzzleStart();
    zntValidateKeyPos(kGame);
    level = zntSelectDataSet(kGame);
    selectProblem(0);
    // Zero is left alone, so it keeps marking the first visit; other values choose the intro for
    // the present level.
    if (gIntroFlag != 0)
        gIntroFlag = int16_t(level + 1);
    std::fill(std::begin(doorSeqPos), std::end(doorSeqPos), int16_t(1));
    const int16_t previous = patronIndx;
    do
        patronIndx = xRandom(kGuests);
    while (patronIndx == previous);
    gScrabFlag = level;
    gWrongFlag = wrongCount = gWrongCount = 0;
    caps = gUser && gUser->caps ? 1 : 0;
    gNumAttempts = 0;
    cabinetOpen = 0;
    foodCount = foodChosen = foodTarget = wrongCount = 0;
    std::fill(std::begin(foodOrdered), std::end(foodOrdered), int16_t(0));
    foodOrdered[0] = int16_t(2 * probInfo[0] + probInfo[7]);
    std::fill(std::begin(foodColor), std::end(foodColor), kPlain);
}

bool rightFood(int16_t food)
{
    const int16_t line = currentLine();
    // From level 2 the letter alone decides. The order is rewritten to the food served, so the
    // card and whatever reads it later name that food.
    if (level >= 2 && letterOf(food) == letterOf(foodOrdered[line]))
        foodOrdered[line] = food;
    return food == foodOrdered[line];
}

int16_t currentLine()
{
    // Held to the last line once the card is full, so callers can still index the order.
    return int16_t(std::clamp<int16_t>(foodCount, 0, kLines - 1));
}

int16_t askedFood()
{
    return foodOrdered[currentLine()];
}

} // namespace diner
