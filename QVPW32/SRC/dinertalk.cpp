// The letters game's speech: the ids by level, the cook's scripts, the
// recital and the help said after a failed line or a long wait.
#include "abcdiner.h"

#include "dispatch.h"

#include <algorithm>
#include <iterator>

namespace diner {

// The functions below fill these lists in place: a leading code (the speaker in helpList), then
// the entries, then a closing 0.
int16_t helpList[6];
int16_t instructList[4];
int16_t pickupList[16];

namespace {

// Fills both places of a failed line in pickupList, so the later lines keep their positions.
constexpr int16_t kSkip = -9999;

const int16_t intro0[] = {1, 16122, 16121, -4, 2, 16137, 16138, -2, 1, 16152, 16153, 16120, 16149, -2, 0};
const int16_t intro1[] = {1, 16125, 16127, -4, 0};
const int16_t intro2[] = {1, 16123, 16124, -4, 16127, -4, 0};
const int16_t intro3[] = {1, 16125, 16154, 16129, -4, 0};
const int16_t order0[] = {2, 16134, 0};
const int16_t order1[] = {2, 16135, 0};
const int16_t order2[] = {2, 16136, 0};

// The letters that take "an": a, e, f, h, i, l, m, n, o, r, s, x.
bool takesAn(int16_t c)
{
    // Letters count from a = 2, so f is 7 and x is 25. The letter u (22) is absent because its
    // spoken name begins with a consonant sound.
    static constexpr int16_t an[] = {2, 6, 7, 9, 10, 13, 14, 15, 16, 19, 20, 25};
    return std::find(std::begin(an), std::end(an), c) != std::end(an);
}

// The default zeros end the list after the last id given: help(kCook, 12701) leaves kCook, 12701
// and four zeros. With all four ids the sixth entry is the end.
void help(int16_t speaker, int16_t a, int16_t b = 0, int16_t c = 0, int16_t d = 0)
{
    helpList[0] = speaker;
    helpList[1] = a;
    helpList[2] = b;
    helpList[3] = c;
    helpList[4] = d;
    helpList[5] = 0;
}

void noHelp()
{
    std::fill(std::begin(helpList), std::end(helpList), int16_t(0));
}

} // namespace

const int16_t* const introList[5] = {intro0, intro1, intro2, intro3, intro3};
const int16_t* const takeorderList[3] = {order0, order1, order2};
const int16_t ovComments[16] = {16106, 16108, 16109, 16110, 16115, 16116, 16117, 16118,
                                16104, 16105, 16107, 16112, 16113, 16103, 16111, 16114};

// Each letter owns two neighbouring ids, the odd one for levels 1 and 3: a (2) gives 6800 or 6801,
// z (27) gives 6850 or 6851.
int16_t letterSpeech(int16_t c, int16_t lvl)
{
    return int16_t(6796 + 2 * c + (lvl == 1 || lvl == 3 ? 1 : 0));
}

int16_t leadIn(int16_t lvl)
{
    return lvl == 1 || lvl == 3 ? 6310 : 6300;
}

bool GetHelpIndx(int16_t)
{
    // The same letters take "an" for either speaker.
    return takesAn(letterOf(askedFood()));
}

void CreateIdleHelp()
{
    const int16_t f = askedFood();
    // Drawn before the switch, so the shared random sequence moves on even where the level does
    // not use it.
    const int16_t r = xRandom(2);
    const bool open = cabinetOpen != 0;
    switch (level) {
    case 0:
        if (!open)
            r ? help(kWaiter, 11102, nameInView(f), 11103) : help(kCook, 12702, cookFood(f));
        else
            r ? help(kCook, cookFood(f), 12703) : help(kCook, 12704, cookFood(f), 12705);
        break;
    case 1:
        r ? help(kWaiter, 11107, nameInView(f), 11108) : help(kCook, 12707, cookFood(f), 12708);
        break;
    case 2:
        open ? help(kWaiter, 11110) : help(kWaiter, GetHelpIndx(kWaiter) ? 11111 : 11112, nameInView(f));
        break;
    default:
        open ? help(kWaiter, 11114) : help(kCook, 12711);
        break;
    }
}

void CreateSmartHelp()
{
    const int16_t f = askedFood();
    const int16_t c = letterOf(f);
    const int16_t n = gNumAttempts;
    const int16_t r = xRandom(2);
    switch (level) {
    case 0:
        // An odd attempt count clears the list, so at this level help comes on every second
        // failure.
        if (n % 2)
            noHelp();
        else
            r ? help(kWaiter, 11101, nameInView(f)) : help(kCook, 12701);
        break;
    case 1:
        if (n == 1)
            help(kWaiter, 11104, nameInView(f), GetHelpIndx(kWaiter) ? 11105 : 11106, letterSpeech(c, 0));
        else
            help(kCook, 12706);
        break;
    case 2:
        // From the third attempt on the line is fixed. Before that, the 1 given to letterSpeech
        // picks the odd id; it is not the current level.
        if (n >= 3)
            help(kCook, 12710);
        else
            r ? help(kWaiter, 11109, letterSpeech(c, 1)) : help(kCook, 12709, cookLetter(c));
        break;
    default:
        if (n == 2) {
            help(kCook, 12712, cookFood(f), 12713);
        } else if (r) {
            help(kWaiter, 11113, letterSpeech(c, 1));
        } else {
            const bool an = GetHelpIndx(kCook);
            help(kCook, an ? 12714 : 12716, cookLetter(c), an ? 12715 : 12717);
        }
        break;
    }
}

void setupInstruction()
{
    const int16_t f = askedFood();
    instructList[0] = 3;
    instructList[1] = level == 0 ? 16100 : level == 2 ? 16102 : 16101;
    // Level 0 asks for the food by name, the other levels by its letter.
    instructList[2] = level == 0 ? cookFood(f) : cookLetter(letterOf(f));
    instructList[3] = 0;
}

// Writes 2 * kLines + 5 entries, so the 16 places are enough for at most five lines. Line n sits
// at 3 + 2n whether it failed or not.
void setupRecital()
{
    int k = 0;
    pickupList[k++] = 4;
    pickupList[k++] = int16_t(16131 + xRandom(3));
    pickupList[k++] = -2;
    for (int line = 0; line < kLines; ++line) {
        const bool failed = foodColor[line] == kFailed;
        pickupList[k++] = failed ? kSkip : recitedFood(foodOrdered[line]);
        pickupList[k++] = failed ? kSkip : int16_t(-2);
    }
    pickupList[k++] = gWrongFlag ? 17111 : 17113;
    pickupList[k] = 0;
}

} // namespace diner
