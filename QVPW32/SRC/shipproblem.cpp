// The shape game's problems: the choice of the next one, its pictures, the
// judging of a cubby, the progress calls and the spoken help after a wrong
// attempt.
#include "shipshape.h"
#include "screeninit.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"

#include <algorithm>
#include <iterator>

namespace ship {

// Chooses a problem from the player's level and progress, expands its data row into objectStack
// and loads the pictures in the same order. generateProblem must therefore run before the screen
// is built. During play judgeObject and rejectObject deal with one object at a time, while
// checkCubby and checkSort look at what whole cubbies have in common. Wrong answers raise counters
// that endProblem uses to report a first-try success. The state variables defined here are shared
// with the screen's state machine.
int16_t level;
int16_t gCurrPattern;
int16_t objectStack[kStackSize];
// Objects accepted so far, and also the offset of the current object from kFirstObject in
// objectStack.
int16_t objectCount;
// The order of the level-0 patterns, used as a ring: each one taken goes to the back.
uint8_t gameSetup[kLevel0Patterns];
int16_t gSndCategory1;
int16_t gSndCategory2;
int16_t gSndIcon1;
int16_t gSndIcon2;
int16_t gSndSelected;
int16_t gBannerIcon;
int16_t gNumAttempts;
int16_t gWrongCount;

int16_t animSeq = -1;
int16_t hostAnimFlag;
int16_t gWelcomeFlag;
int16_t gRewardIndx;
int16_t gIntroFlag;
int16_t gDirectionFlag;
int16_t gHelpFlag;
int16_t gHelpCount = -1;
int16_t keyIncrement;
int16_t levelIncrement;
uint32_t gSmHelpTime;

namespace {

constexpr int16_t kFirst = 0;
constexpr int16_t kSecond = 1;
// A level-0 pattern is searched for at most this often.
constexpr int kLevel0Takes = 21;
// The first help script of each level in helpList.
constexpr int16_t kHelpFirst[kLevels] = {0, 7, 12, 18};
constexpr int16_t kFirstSlotRight = 3;
constexpr int16_t kWelcomeGreeting = 24206;
constexpr int16_t kGreetingBase = 24203;
constexpr int16_t kShapeCategoryWord = 24228;
constexpr int16_t kSmartHelpSpeech = 24309;
// The state checkSort enters to speak its remark; stateStep handles it as case 16.
constexpr int16_t kRemarkHelp = 16;

const int16_t* row()
{
    return shapesData[count[level] + gCurrPattern];
}

// The level-0 order's front entry moves to its end.
int16_t takeLevel0Pattern()
{
    const uint8_t p = gameSetup[0];
    std::rotate(std::begin(gameSetup), std::begin(gameSetup) + 1, std::end(gameSetup));
    return p;
}

void swapObjects(int i, int j)
{
    std::swap(objectStack[i], objectStack[j]);
}

// The two exchanges between the groups; a group's flag goes with its codes.
void mixObjects()
{
    const int16_t i = int16_t(kFirstObject + xRandom(3));
    const int16_t j = int16_t(kFirstObject + 3 + xRandom(3));
    swapObjects(i, j);
    // The second exchange takes another object of the first group, but j2 may equal j. From A B C
    // | D E F, swapping A with D and then B with the same place gives D A C | B E F: A is back,
    // and one object has crossed instead of two.
    int16_t i2 = int16_t(kFirstObject + xRandom(3));
    while (i2 == i)
        i2 = int16_t(kFirstObject + xRandom(3));
    const int16_t j2 = int16_t(kFirstObject + 3 + xRandom(3));
    swapObjects(i2, j2);
}

void setCategorySounds(const int16_t* r)
{
    if (level == 0) {
        gSndCategory1 = sndObjectName[objectNumber(objectStack[0])];
        gSndCategory2 = sndObjectName[objectNumber(objectStack[1])];
    } else if (level == 1) {
        // A row with -1 in its second column gives both sides the same category word; other rows
        // name a subcategory on the left and use the general word on the right.
        if (r[kSecond] == -1) {
            gSndCategory1 = gSndCategory2 = sndCategory[r[kFirst]];
        } else {
            gSndCategory1 = genericWord(subCategory(r[kSecond]));
            gSndCategory2 = kShapeCategoryWord;
        }
    } else {
        // Set when a cubby finds its category.
        gSndCategory1 = gSndCategory2 = 0;
    }
}

void setProblemScripts(const int16_t* r)
{
    // The first problem after InitShipShape gets a fixed greeting, because the flag is still 0
    // then; later ones draw from 24203 to 24206.
    introList2[1] = gWelcomeFlag == 0 ? kWelcomeGreeting : int16_t(kGreetingBase + xRandom(4));
    if (level < 2)
        introList2[2] = sndCategory[r[kFirst]];
    helpList40[1] = categoryHelp[gCurrPattern + (level == 3 ? kLevel3CategoryRow : 0)];
}

} // namespace

void InitShipShape()
{
    gWelcomeFlag = 0;
    gRewardIndx = xRandom(8);
}

// Each pair in choice draws one of a places starting at b and moves that pattern to the end,
// closing the gap. With a = 3, b = 0 and a draw of 1, the order 0 1 2 3 ... becomes 0 2 3 ... 1.
// The last loop shuffles only from place 9 on, so the first nine keep their order.
void setupGameOrder()
{
    uint8_t order[kLevel0Patterns];
    for (int i = 0; i < kLevel0Patterns; ++i)
        order[i] = uint8_t(i);
    for (const auto& [a, b] : choice) {
        const int16_t from = int16_t(b + xRandom(a));
        std::rotate(order + from, order + from + 1, std::end(order));
    }
    for (int i = 9; i < kLevel0Patterns; ++i)
        std::swap(order[i], order[9 + xRandom(10)]);
    std::copy(std::begin(order), std::end(order), gameSetup);
}

// Makes the next problem and resets everything that belongs to the last one. The level comes
// first, since the pattern, the data row and the scripts depend on it; loading comes after mixing,
// so that the pictures lie in the stack's final order.
void generateProblem()
{
    zntPuzzleStart();
    zntValidateKeyPos(kGame);
    level = std::clamp<int16_t>(zntSelectDataSet(kGame), 0, kLevels - 1);
    gCurrPattern = FindGameIndex(kGame, maxpp[level]);
    if (level == 0) {
        // Takes patterns until TestGame gives 0. If none does within 21 takes, the last one taken
        // is used.
        for (int take = 0; take < kLevel0Takes; ++take) {
            gCurrPattern = takeLevel0Pattern();
            if (TestGame(kGame, gCurrPattern) == 0)
                break;
        }
    }
    const int16_t* r = row();
    for (int k = kFirstObject; k < kStackSize; ++k) {
        objectStack[k] = r[k];
        // Marks the group: the first three objects get mask[0], the next three mask[1]. Levels 2
        // and 3 keep the row's own flags unless its first column is -1.
        if (level < 2 || r[kFirst] == -1)
            objectStack[k] = int16_t(objectStack[k] | (k < kFirstObject + 3 ? mask[0] : mask[1]));
    }
    if (level == 0) {
        // The sample objects of the two cubbies must be copied before mixObjects, while each
        // group's first object is still in its own group.
        objectStack[0] = objectStack[kFirstObject];
        objectStack[1] = objectStack[kFirstObject + 3];
    } else {
        objectStack[0] = objectStack[1] = r[kFirst];
    }
    setCategorySounds(r);
    mixObjects();

    gSndIcon1 = gSndIcon2 = 0;
    gSndSelected = 0;
    gBannerIcon = 0;
    loadObject(objectStack);
    objectCount = 0;
    hostAnimFlag = 0;
    talkReset();
    talkFlag = 0;
    keyIncrement = 0;
    levelIncrement = 0;
    gWrongCount = 0;
    gIntroFlag = 0;
    gDirectionFlag = 0;
    gHelpFlag = kHelpFirst[level];
    gHelpCount = -1;
    setProblemScripts(r);
    gNumAttempts = 0;
    gSmHelpTime = 0;
}

int16_t categoryRow()
{
    return int16_t(std::clamp<int>(gCurrPattern + (level == 3 ? kLevel3CategoryRow : 0), 0, kCategoryRows - 1));
}

// Writes two picture ids for each stack place, so place k fills ids[2 * k] and ids[2 * k + 1]. An
// object n has the neighbouring pictures base + 2n and base + 2n + 1; the places before the
// objects hold category icons on levels above 0, with 0 where levels 2 and 3 have no icon.
void problemPictures(const int16_t* codes, int16_t* ids)
{
    for (int k = 0; k < kStackSize; ++k) {
        int16_t left = 0;
        int16_t right = 0;
        if (k >= kFirstObject || level == 0) {
            const int16_t n = objectNumber(codes[k]);
            left = int16_t(kObjectPictureBase + 2 * n);
            right = int16_t(left + 1);
        } else if (level == 1) {
            left = right = int16_t(kIconPictureBase + codes[0]);
        } else {
            const int16_t* icons = categoryIcon[categoryRow()];
            left = icons[2 * k] ? int16_t(kIconPictureBase + icons[2 * k]) : 0;
            right = icons[2 * k + 1] ? int16_t(kIconPictureBase + icons[2 * k + 1]) : 0;
        }
        ids[2 * k] = left;
        ids[2 * k + 1] = right;
    }
}

// Everything after the fixed entries is dropped, including the host's loaded animations, so
// aoWynAnim goes back to 0.
void loadObject(const int16_t* codes)
{
    int16_t ids[kPictures];
    problemPictures(codes, ids);
    SetWatchCursor();
    unloadEntriesFrom(kFixedEntries);
    aoWynAnim = 0;
    for (int16_t id : ids)
        cLoadImage(id);
    SetArrowCursor();
}

// Flag 2 marks an object of the right-hand group and slots from 3 up are on the right; the answer
// is right when both agree. The flag decides, not the stack position, since the groups have been
// mixed.
bool judgeObject(int16_t slot)
{
    const int16_t code = objectStack[objectCount + kFirstObject];
    const bool right = hasFlag(code, 2) == (slot >= kFirstSlotRight);
    if (!right)
        ++gWrongCount;
    return right;
}

// Sends the current object to the end of the stack so that the next one moves up. With two
// accepted, A B C D E F becomes A B D E F C, and C is offered again last.
void rejectObject()
{
    const int k = objectCount + kFirstObject;
    if (k >= kStackSize)
        return;
    std::rotate(objectStack + k, objectStack + k + 1, std::end(objectStack));
    // The object's pictures follow it, when the list holds them.
    const int first = kFixedEntries + 2 * k;
    const int last = kFixedEntries + kPictures;
    // Entries move by two because each object has two pictures; without this the hand would show
    // the picture of another object.
    if (aoCount >= last)
        std::rotate(aoList + first, aoList + first + 2, aoList + last);
}

void wrongAttempt()
{
    UpdateAttempts(kGame, 0);
    ++gNumAttempts;
    CreateSmartHelp();
}

int16_t endProblem()
{
    // A first-try success needs both counters at 0, as a misplaced object and a wrong attempt are
    // counted separately.
    const int16_t firstTry = gNumAttempts + gWrongCount == 0 ? 1 : 0;
    const A* strip = aoCount > kEntryKeyStrip ? aoList[kEntryKeyStrip] : nullptr;
    return zntEndProblem(kGame, firstTry, gCurrPattern, 1, strip);
}

void CreateSmartHelp()
{
    std::fill(std::begin(smartHelpSnd), std::end(smartHelpSnd), 0);
    // The counter has already been raised by wrongAttempt, so level 0 speaks on the first, third
    // and fifth attempt and stays silent on those between. On the other levels the list is left
    // all zero.
    if (level == 0 && gNumAttempts % 2 == 1) {
        smartHelpSnd[0] = 1;
        smartHelpSnd[1] = kSmartHelpSpeech;
    }
}

void updateLevel() {}

// Finds what three pieces have in common. Each flag from 1 to 4 is counted and gives a result when
// all three have it; if several qualify, the highest number stays. A shared subcategory is tested
// last and overrides them with 5. Subcategories of 0, 4 and 4 count only two matches and give no
// 5.
CubbyCategory cubbyCategory(const int16_t* codes, int16_t row)
{
    CubbyCategory out;
    int16_t c[4] = {};
    int16_t cs = 0;
    int16_t s = 0;
    for (int k = 0; k < 3; ++k) {
        const int16_t v = codes[k];
        for (int n = 1; n <= 4; ++n)
            if (hasFlag(v, n) && ++c[n - 1] == 3)
                out.result = int16_t(n);
        if (const int16_t sub = subCategory(v)) {
            if (s == 0)
                s = sub;
            if (sub == s && ++cs == 3)
                out.result = 5;
        }
    }
    if (out.result == 0)
        return out;
    const int r = std::clamp<int>(row, 0, kCategoryRows - 1);
    out.icon = out.result == 5 ? kSharedIcon : categoryIcon[r][out.result - 1];
    out.sound = sndCategory[out.icon];
    out.word = genericWord(s);
    return out;
}

// Stores the words of a category that was found for the given side; when there is none, the
// earlier words and the banner icon stay as they were.
int16_t checkCubby(int16_t side, const int16_t* codes)
{
    const CubbyCategory found = cubbyCategory(codes, categoryRow());
    if (found.result == 0)
        return 0;
    (side == 0 ? gSndCategory1 : gSndCategory2) = found.sound;
    if (found.word)
        (side == 0 ? gSndIcon1 : gSndIcon2) = found.word;
    gBannerIcon = found.icon;
    return found.result;
}

// True only when the floor is empty and neither cubby shows a category, that is, everything has
// been placed but wrongly. The remark it starts leads through state 18 to a counted wrong attempt.
bool checkSort(bool leftFound, bool rightFound, bool floorEmpty)
{
    if (leftFound || rightFound || !floorEmpty)
        return false;
    responseList[1] = categoryHelp[categoryRow()];
    if (gHelpCount < 0)
        gHelpCount = 0;
    animSeq = kRemarkHelp;
    return true;
}

} // namespace ship

// The per-child reset the player record calls when a child signs in.
void InitShipShape() { ship::InitShipShape(); }
