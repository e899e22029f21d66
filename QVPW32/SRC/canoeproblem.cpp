// The canoe game's boards: the speech tables, five pairs drawn per level
// and sub-level and placed on the ten canoes, the judging of each opened
// canoe (match, memory lapse, praise) and the help after a lapse.
#include "canoematch.h"
#include "shipshape.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"

#include <algorithm>

namespace canoe {

// Indexed by shape. The ids step by 9 because each shape's name is followed by its eight coloured
// names, so shape s with colour c in shapeColSndRes is 25201 + 9 * s + 1 + c. Shape 2 is 25219,
// and in colour 3 it is 25223.
const int16_t shapeSndRes[kShapes] = {25201, 25210, 25219, 25228, 25237, 25246, 25255, 25264};
// Each shape's name is followed by its eight coloured names.
const int16_t shapeColSndRes[kShapes][kColours] = {
    {25202, 25203, 25204, 25205, 25206, 25207, 25208, 25209}, {25211, 25212, 25213, 25214, 25215, 25216, 25217, 25218},
    {25220, 25221, 25222, 25223, 25224, 25225, 25226, 25227}, {25229, 25230, 25231, 25232, 25233, 25234, 25235, 25236},
    {25238, 25239, 25240, 25241, 25242, 25243, 25244, 25245}, {25247, 25248, 25249, 25250, 25251, 25252, 25253, 25254},
    {25256, 25257, 25258, 25259, 25260, 25261, 25262, 25263}, {25265, 25266, 25267, 25268, 25269, 25270, 25271, 25272}};
const int16_t numbSndRes[kNumbers] = {25313, 25314, 25315, 25316, 25317, 25318, 25319, 25320, 25321, 25322, 25323};
const int16_t animalSndRes[kAnimals][kCounts] = {
    {25273, 25274, 25275, 25276, 25277, 25278, 25279, 25280, 25281, 25282},
    {25283, 25284, 25285, 25286, 25287, 25288, 25289, 25290, 25291, 25292},
    {25293, 25294, 25295, 25296, 25297, 25298, 25299, 25300, 25301, 25302},
    {25303, 25304, 25305, 25306, 25307, 25308, 25309, 25310, 25311, 25312}};
// drawPairs picks foods and letters from one value list sized by kFoods, so this table must be at
// least as long as foodSndRes.
const int16_t letterSndRes[kLetters] = {25367, 25368, 25369, 25370, 25371, 25372, 25373, 25374, 25375,
                                        25376, 25377, 25378, 25379, 25380, 25381, 25382, 25383, 25384,
                                        25385, 25386, 25387, 25388, 25389, 25390, 25391, 25392};
// The ids have gaps, so a food's speech has to be looked up here and cannot be computed from its
// index.
const int16_t foodSndRes[kFoods] = {25325, 25327, 25329, 25331, 25333, 25334, 25336, 25338, 25339,
                                    25340, 25341, 25345, 25346, 25348, 25349, 25350, 25351, 25352,
                                    25354, 25356, 25358, 25361, 25362, 25363, 25365, 25366};

const int16_t introSnd[] = {1, 25427, 25428, 25429, 0};
const int16_t faceSnd[] = {1, kSaySoundID, 0};
// Only the middle slot changes: judgeOpening writes the help speech there, or 0 when there is
// none. The leading 1 and the closing 0 stay as they are.
int16_t smartHelpList[3] = {1, 0, 0};

namespace {

const int16_t welc[kWelcomeLists][3] = {{1, 25430, 0}, {1, 25431, 0}, {1, 25432, 0}, {1, 25433, 0},
                                        {1, 25434, 0}, {1, 25435, 0}, {1, 25436, 0}, {1, 25437, 0},
                                        {1, 25438, 0}, {1, 25439, 0}, {1, 25440, 0}, {1, 25441, 0},
                                        {1, 25442, 0}, {1, 25443, 0}, {1, 25444, 0}, {1, 25445, 0}};

} // namespace

const int16_t* const welcLevelLst[kWelcomeLists] = {welc[0],  welc[1],  welc[2],  welc[3], welc[4],  welc[5],
                                                    welc[6],  welc[7],  welc[8],  welc[9], welc[10], welc[11],
                                                    welc[12], welc[13], welc[14], welc[15]};

// Even canoes form the upper row and odd ones the lower, with x = 240 + 80 * (index / 2). Canoe 5
// is therefore at 400, 280.
const int16_t aoObjPos[kCanoes][2] = {{240, 140}, {240, 280}, {320, 140}, {320, 280}, {400, 140},
                                      {400, 280}, {480, 140}, {480, 280}, {560, 140}, {560, 280}};

int16_t ObjectA[kCanoes];
int16_t ObjSndA[kCanoes];
int16_t ObjectB[kCanoes];
int16_t ObjSndB[kCanoes];
// The two attributes of the canoe's pair. They serve only to word the help in CreateSmartHelp; a
// match is judged on the pictures in ObjectA and ObjectB.
int16_t PairObjA[kCanoes][2];
// Holds kClosed, kOpen or kMatched for each canoe. judgeOpening sets a mismatched pair back to
// kClosed at once, and gCloseTime carries the moment that belongs to the change.
int16_t gCloseDrap[kCanoes];
// Set at the very end of judgeOpening, so during the judging it still tells whether the canoe had
// been opened earlier on this board.
int16_t gCardViewed[kCanoes];

int16_t level;
int16_t keyPos;
int16_t subLevel = 1;
int16_t firstPick = kNoPick;
// 1 while one canoe is open and waits for its partner, otherwise 0. judgeOpening flips it on each
// valid opening.
int16_t firstCard;
int16_t matches;
int16_t gWrongFlag;
// Lapses summed over the whole board. A match clears gWrongFlag but leaves this count alone.
int16_t gWrongCount;
int16_t gCardBackIndex;
int16_t gResAOforA;
// Nonzero puts numbers on top, 0 letters. It is redrawn only for level 3, sub-level 2, and keeps
// its old value on other boards.
int16_t topNumLett;
int16_t gUpdateDrap;
uint32_t gCloseTime;
int16_t gSndObjA;
int16_t gSndObjB;
int16_t gSndMatch;
int16_t gBoardDone;

namespace {

constexpr int16_t kShapeColours = 26011;
constexpr int16_t kAnimalCounts = 26021;
constexpr int16_t kNumberPictures = 26022;
constexpr int16_t kFoodPictures = 26031;
constexpr int16_t kLetterPictures = 26032;
constexpr int16_t kTopFoodPictures = 26041;
constexpr int16_t kBottomShapes = 26042;
constexpr int16_t kTopNumbers = 26043;
constexpr int16_t kTopLetters = 26044;
constexpr int16_t kPraise = 25446;
constexpr int16_t kPraiseKinds = 9;
constexpr int16_t kBoardPraise = 25456;
constexpr int16_t kBoardPraiseKinds = 5;

// A random entry of the first n of list, taken out (the last of them
// takes its place).
int16_t PickRandom(int16_t* list, int16_t n)
{
    // The callers pass an n that is one smaller each time, so values already taken, now beyond the
    // end, cannot come up again. n must be at least 1.
    const int16_t i = xRandom(n);
    const int16_t value = list[i];
    list[i] = list[n - 1];
    return value;
}

// 0 to n - 1, for PickRandom.
template <int N>
void countUp(int16_t (&list)[N])
{
    for (int16_t i = 0; i < N; ++i)
        list[i] = i;
}

// One pair's pictures, speech and attributes.
struct Pair {
    int16_t top = 0;
    int16_t topSound = 0;
    int16_t bottom = 0;
    int16_t bottomSound = 0;
    int16_t first = 0;
    int16_t second = 0;
};

bool sameValue(const Pair& a, const Pair& b)
{
    // Compares the attributes and not the pictures, so it also works while a pair's picture fields
    // are unused.
    return a.first == b.first && a.second == b.second;
}

// A pair of the two attributes drawn until no earlier pair has it.
template <typename Draw>
Pair distinctPair(const Pair* earlier, int count, Draw draw)
{
    // With no earlier pairs none_of is true and the first draw is accepted. The loop ends only if
    // draw can still produce an unused combination, so a new kind of board needs at least kPairs
    // of them. Distinct pairs matter because judgeOpening matches by picture: two equal pairs
    // would leave four interchangeable canoes.
    for (;;) {
        const Pair p = draw();
        if (std::none_of(earlier, earlier + count, [&](const Pair& e) { return sameValue(e, p); }))
            return p;
    }
}

void drawPairs(int16_t lv, int16_t sub, Pair (&pairs)[kPairs])
{
    switch (lv) {
    case 0: {
        gResAOforA = kShapeColours;
        // Sub-level 1 shows different shapes in one colour. Sub-level 2 draws a colour for each
        // pair, so this value is not used there.
        const int16_t colour = sub == 1 ? xRandom(kColours) : 0;
        int16_t shapes[kShapes];
        countUp(shapes);
        for (int k = 0; k < kPairs; ++k) {
            Pair& p = pairs[k];
            if (sub == 1) {
                const int16_t s = PickRandom(shapes, int16_t(kShapes - k));
                // Pictures are stored shape by shape with all colours of a shape together. With
                // eight colours, colour 3 of shape 2 is picture 3 + 8 * 2 = 19.
                p = {int16_t(colour + kColours * s), shapeSndRes[s], 0, 0, colour, s};
            } else {
                p = distinctPair(pairs, k, [] {
                    const int16_t s = xRandom(kShapes);
                    const int16_t c = xRandom(kColours);
                    return Pair{int16_t(c + kColours * s), shapeColSndRes[s][c], 0, 0, c, s};
                });
            }
        }
        break;
    }
    case 1:
        if (sub == 1) {
            // Four animals: the fifth pair repeats one of the first four's
            // animals with another count.
            gResAOforA = kAnimalCounts;
            int16_t animals[kAnimals];
            countUp(animals);
            for (int k = 0; k < kPairs; ++k) {
                // Reading an earlier pair's second attribute is valid only because the first
                // kAnimals pairs are already filled when k reaches kAnimals.
                const int16_t b = k < kAnimals ? PickRandom(animals, int16_t(kAnimals - k)) : pairs[xRandom(kAnimals)].second;
                // The animal b is fixed here and only the count is redrawn. The first four pairs
                // have different animals and may share a count; for the fifth, the redraw avoids
                // the count already used with its animal. Animal 2 with count index 4 gives
                // picture 24 and speech 25297.
                pairs[k] = distinctPair(pairs, k, [b] {
                    const int16_t a = xRandom(kCounts);
                    return Pair{int16_t(kCounts * b + a), animalSndRes[b][a], 0, 0, a, b};
                });
            }
        } else {
            gResAOforA = kNumberPictures;
            int16_t numbers[kNumbers];
            countUp(numbers);
            for (int k = 0; k < kPairs; ++k) {
                const int16_t n = PickRandom(numbers, int16_t(kNumbers - k));
                // Numbers have a single attribute, so second is 0 for the whole board.
                pairs[k] = {n, numbSndRes[n], 0, 0, n, 0};
            }
        }
        break;
    case 2: {
        gResAOforA = sub == 1 ? kFoodPictures : kLetterPictures;
        int16_t values[kFoods];
        countUp(values);
        for (int k = 0; k < kPairs; ++k) {
            const int16_t v = PickRandom(values, int16_t(kFoods - k));
            pairs[k] = {v, sub == 1 ? foodSndRes[v] : letterSndRes[v], 0, 0, v, 0};
        }
        break;
    }
    default: {
        // A top picture over a shape in the board's one colour.
        const int16_t colour = xRandom(kColours);
        if (sub == 2)
            topNumLett = xRandom(2);
        const int16_t tops = sub == 1 ? kTopFoods : topNumLett ? kNumbers : kLetters;
        gResAOforA = sub == 1 ? kTopFoodPictures : topNumLett ? kTopNumbers : kTopLetters;
        const int16_t* topSounds = sub == 1 ? foodSndRes : topNumLett ? numbSndRes : letterSndRes;
        for (int k = 0; k < kPairs; ++k) {
            // Either the shape or the top picture may recur in another pair, but not both
            // together. That is why a match has to compare ObjectA and ObjectB. The shape goes
            // into first and the top into second, the order CreateSmartHelp expects.
            pairs[k] = distinctPair(pairs, k, [&] {
                const int16_t s = xRandom(kShapes);
                const int16_t t = xRandom(tops);
                return Pair{t, topSounds[t], int16_t(colour + kColours * s), shapeSndRes[s], s, t};
            });
        }
        break;
    }
    }
}

} // namespace

void fillBoard(int16_t lv, int16_t sub)
{
    lv = std::clamp<int16_t>(lv, 0, 3);
    // Any sub-level other than 2 is treated as 1, so drawPairs sees only these two values.
    sub = sub == 2 ? int16_t(2) : int16_t(1);
    Pair pairs[kPairs];
    drawPairs(lv, sub, pairs);
    // The canoes drawn two by two for pairs 0 to 4.
    int16_t canoes[kCanoes];
    countUp(canoes);
    for (int k = 0; k < kPairs; ++k) {
        for (int twice = 0; twice < 2; ++twice) {
            // The list shrinks by one on each draw: 10 and 9 entries for pair 0, down to 2 and 1
            // for pair 4. Every canoe is filled exactly once, which needs kCanoes to be twice
            // kPairs.
            const int16_t c = PickRandom(canoes, int16_t(kCanoes - 2 * k - twice));
            ObjectA[c] = pairs[k].top;
            ObjSndA[c] = pairs[k].topSound;
            ObjectB[c] = pairs[k].bottom;
            ObjSndB[c] = pairs[k].bottomSound;
            PairObjA[c][0] = pairs[k].first;
            PairObjA[c][1] = pairs[k].second;
        }
    }
}

void generateProblem()
{
    matches = 0;
    gWrongCount = 0;
    gWrongFlag = 0;
    gBoardDone = 0;
    gUpdateDrap = 0;
    firstCard = 0;
    firstPick = kNoPick;
    std::fill(std::begin(gCardViewed), std::end(gCardViewed), 0);
    zntPuzzleStart();
    zntValidateKeyPos(kGame);
    level = std::clamp<int16_t>(zntSelectDataSet(kGame), 0, 3);
    keyPos = GetUserKeyPos(kGame);
    subLevel = keyPos < 4 ? 1 : 2;
    // Must come before the pictures are loaded, because drawPairs inside it chooses gResAOforA.
    fillBoard(level, subLevel);
    // The board's pictures follow the screen's fixed entries: the top
    // pictures of the first and second opened canoe, at level 3 their
    // bottom pictures.
    ship::unloadEntriesFrom(kEntryBoard);
    // Padding with empty entries makes the board's pictures start at index kEntryBoard even when
    // fewer entries were loaded before.
    while (aoCount < kEntryBoard)
        cLoadImage(0);
    // The same resource is loaded twice so that two open canoes can show different pictures from
    // it at the same time.
    cLoadImage(gResAOforA);
    cLoadImage(gResAOforA);
    if (level == 3) {
        cLoadImage(kBottomShapes);
        cLoadImage(kBottomShapes);
    }
    // Runs through 0 to 4 and round again. It starts at 0 and is raised before use, so the first
    // board gets 1.
    gCardBackIndex = gCardBackIndex >= 4 ? int16_t(0) : int16_t(gCardBackIndex + 1);
    std::fill(std::begin(gCloseDrap), std::end(gCloseDrap), kClosed);
    gHintCount = -1;
    keyIncrement = 0;
}

int16_t CreateSmartHelp(int16_t a, int16_t b)
{
    // An invalid canoe gives 0, the value that means no help speech.
    if (a < 0 || a >= kCanoes || b < 0 || b >= kCanoes)
        return 0;
    const bool sameFirst = PairObjA[a][0] == PairObjA[b][0];
    const bool sameSecond = PairObjA[a][1] == PairObjA[b][1];
    // Levels 0 to 3 with sub-levels 1 and 2 map to 1 to 8; level 2, sub-level 1 is 5. Keys 1 and 4
    // reach the default and have no help. Where there are two attributes, the speech depends on
    // whether the first is shared, only the second, or neither.
    switch (level * 2 + subLevel) {
    case 2: // (colour, shape)
        return sameFirst ? 25477 : !sameSecond ? 25478 : 25476;
    case 3: // (count, animal)
        return sameFirst ? 25479 : !sameSecond ? 25480 : 25481;
    case 5:
        return 25482;
    case 6:
        return 25483;
    case 7: // (shape, food)
        return sameFirst ? 25486 : !sameSecond ? 25488 : 25487;
    case 8: // (shape, number or letter)
        if (sameFirst)
            return topNumLett ? 25490 : 25491;
        if (!sameSecond)
            return topNumLett ? 25496 : 25497;
        return topNumLett ? 25489 : 25492;
    default:
        return 0;
    }
}

// Called once for each opened canoe. The first of two is only remembered; the second is judged
// against it and both end as kMatched or kClosed. An invalid p returns before anything changes, so
// it does not upset the alternation of first and second.
Opening judgeOpening(int16_t p, uint32_t now)
{
    Opening o;
    if (p < 0 || p >= kCanoes)
        return o;
    firstCard = firstCard ? int16_t(0) : int16_t(1);
    gSndObjA = ObjSndA[p];
    // Only level 3 has bottom pictures, so elsewhere the second speech is cleared and none is left
    // over from an earlier board.
    gSndObjB = level == 3 ? ObjSndB[p] : int16_t(0);
    gCloseDrap[p] = kOpen;
    if (firstCard) {
        firstPick = p;
    } else if (firstPick >= 0 && firstPick < kCanoes) {
        const int16_t q = firstPick;
        o.second = true;
        if (ObjectA[p] == ObjectA[q] && ObjectB[p] == ObjectB[q]) {
            o.match = true;
            gCloseDrap[p] = gCloseDrap[q] = kMatched;
            gWrongFlag = 0;
            // matches goes back to 0 with the last pair, so a finished board is recognised by
            // gBoardDone and not by this count.
            if (++matches >= kPairs) {
                matches = 0;
                gBoardDone = 1;
                o.praise = int16_t(kBoardPraise + xRandom(kBoardPraiseKinds));
            } else {
                o.praise = int16_t(kPraise + xRandom(kPraiseKinds));
            }
            gSndMatch = o.praise;
        } else {
            gWrongFlag = 1;
            gCloseDrap[p] = gCloseDrap[q] = kClosed;
            const int16_t before = gWrongCount;
            // A lapse: this canoe was seen before, or the first one's
            // partner had been seen and was not chosen.
            if (gCardViewed[p]) {
                ++gWrongCount;
            } else {
                // The first canoe q is left out because its own opening already marked it as
                // viewed. The canoe p cannot count either, since its flag is still clear in this
                // branch.
                for (int16_t r = 0; r < kCanoes; ++r)
                    if (r != q && ObjectA[r] == ObjectA[q] && gCardViewed[r])
                        ++gWrongCount;
            }
            o.lapses = int16_t(gWrongCount - before);
            // Cleared first so that a mismatch without help does not repeat the speech of an
            // earlier one.
            smartHelpList[1] = 0;
            // Up to one match, help comes only when the lapse total is even: the first single
            // lapse is silent and the second gets help. From two matches on, every lapse gets it.
            if (o.lapses && (matches > 1 || gWrongCount % 2 == 0))
                smartHelpList[1] = CreateSmartHelp(p, q);
            o.help = smartHelpList[1];
        }
        firstPick = kNoPick;
        gUpdateDrap = 1;
        gCloseTime = now + kCloseMs;
    }
    gCardViewed[p] = 1;
    return o;
}

} // namespace canoe
