// The pattern game's problems: the level-0 families' order, the record of
// each problem with its seats, the choosing of critters, the judging of a
// parade, the way wrong marchers go back, the progress a parade counts,
// and the speeches and sounds chosen from the problem.
#include "patternparade.h"
#include "shipshape.h"
#include "screeninit.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"

#include <algorithm>
#include <utility>

namespace parade {

// Runs a pattern game in which critters from the bleachers fill the gaps at the end of a parade.
// generateProblem picks the level and problem, and setupProblem unpacks its record into parallel
// arrays for places and seats and resets the counters. addToParade, removeFromParade and
// selectBleacher then move critters, with paradeSeat linking a placed marcher to the seat it left.
// Once the gaps are full, judgeNext checks one place per call and paradeRight reads the total.
// After that, wrongParade and restoreBleacher handle a miss, or rightParade records the success.
int16_t level;
int16_t gCurrPattern;
uint16_t paradeAttribute;
int16_t attributeID;
int16_t paradeCount;
int16_t paradeStart;
int16_t paradeSelected;
uint16_t paradeIndex[kPlaces];
int16_t paradeSeat[kPlaces];
int16_t paradeField[kPlaces];
int16_t seatField[kSeats];
int16_t paradeAnim[kPlaces];
int16_t bleacherCount;
uint16_t bleacherIndex[kSeats];
int16_t bleacherSeqPos[kSeats];
int16_t bleacherAnim[kSeats];
int16_t bleacherMarker;
int16_t paradeAvail[kFamilies];
int16_t paradePos;

int16_t animSeq;
int16_t gWrongCount;
int16_t gWrongFlag;
int16_t gNumAttempts;
int16_t keyIncrement;
int16_t levelIncrement;
int16_t marchForward;
int16_t marchCount;
int16_t gIntroCount;
int16_t gIntroFlag;
int16_t gHintCount;
int16_t gHintFlag;
int16_t gHintIndx;
int16_t gWelcomeFlag;

namespace {

// The image list's fixed entries come first; each record field then has
// three: standing, seated, chosen.
constexpr int16_t kFirstPatternEntry = 18;
constexpr int16_t kEntriesPerField = 3;
constexpr int16_t kJudgeJump = 8;
constexpr int16_t kHalfKey = 4;
constexpr uint16_t kPerforms = 64 | 128 | 256;
constexpr uint16_t kPlainSalute = 16 | 32 | 1024;
constexpr uint16_t kContinues = 1024;
// The family rule per level: group size and the marks above which the
// whole group is marked.
constexpr int16_t kGroup[kLevels] = {4, 6, 1, 1};
constexpr int16_t kGroupLimit[kLevels] = {2, 4, 1, 1};
constexpr int16_t kIntroLimit[kLevels] = {3, 1, 4, 5};
constexpr int16_t kSaluteIndex[5] = {0, 3, 2, 0, 1};
constexpr int16_t marchSndList[8] = {19101, 19100, 19104, 19103, 19102, 19106, 19107, 19108};

bool isCritter(uint16_t entry)
{
    return entry != kNone && critterId(entry) != 0;
}

void rotateFamilies()
{
    std::rotate(paradeAvail, paradeAvail + 1, paradeAvail + kFamilies);
}

void chooseTalk()
{
    // The count runs from 0 to the level's limit inclusive and then wraps. The levels get
    // adjoining ranges of gIntroFlag: 0 to 3, 4 to 5, 6 to 10 and 11 to 16, so changing a limit in
    // kIntroLimit also means changing the offsets here.
    if (++gIntroCount > kIntroLimit[level])
        gIntroCount = 0;
    gIntroFlag = int16_t(2 * level + gIntroCount + (level > 0 ? 2 : 0) + (level == 3 ? 3 : 0));
    gHintCount = -1;
    gHintFlag = int16_t(4 * level + 6);
    attributeID = 0;
    if (level == 0) {
        const uint16_t a = paradeAttribute;
        if (a >= 1 && a <= 5) {
            attributeID = int16_t(18099 + a);
            gHintFlag = 0;
        } else if (a == 16 || a == 32) {
            attributeID = a == 16 ? 18106 : 18105;
            gHintFlag = 8;
        } else if (a == 64 || a == 128) {
            attributeID = a == 64 ? 18107 : 18109;
            // 17 and 18 follow the last value the level formula can give, so these two attributes
            // have intros of their own.
            gIntroFlag = int16_t(17 + xRandom(2));
            gHintFlag = 2;
        }
    } else if (level == 1 && (paradeAttribute & kContinues)) {
        gHintFlag = int16_t(gHintFlag + 2);
    }
}

} // namespace

int16_t critterBase(uint16_t entry, int16_t lvl)
{
    const int16_t base = int16_t((kindOf(entry) - 1) * 500 + (variantOf(entry) - 1) + 6121);
    // Only two critters differ on level 3: kind 2 variant 1 goes from 6621 to 5621, and kind 1
    // variant 4 from 6124 to 5124.
    if (lvl == 3 && (base == 6621 || base == 6124))
        return int16_t(base - 1000);
    return base;
}

int16_t carriedOffset(int16_t kind, int16_t lvl)
{
    if (kind == 4 || (kind == 3 && lvl == 0))
        return 220;
    return 230;
}

void setupFamilyOrder()
{
    for (int16_t i = 0; i < kFamilies; ++i)
        paradeAvail[i] = i;
    // One of the families 0 to 4 gives up its turn to family 8 before the order is mixed.
    paradeAvail[xRandom(5)] = 8;
    for (int i = 0; i < kFamilies; ++i)
        std::swap(paradeAvail[i], paradeAvail[xRandom(kFamilies)]);
    // Families 7 and 8 may not come first. Rotating keeps the mixed order, and the loop ends
    // because at least four of the families 0 to 4 are still in the list.
    while (paradeAvail[0] > 6)
        rotateFamilies();
}

int16_t patternEntry(int field, int16_t pose)
{
    const int16_t k = pose == kSeated ? 1 : pose == kChosen ? 2 : 0;
    // This must agree with the order in which loadPattern makes its calls. Field 1 standing is
    // entry 18, and field 7 seated is 18 + 3 * 6 + 1 = 37.
    return int16_t(kFirstPatternEntry + kEntriesPerField * (field - 1) + k);
}

void loadPattern(const uint16_t* record)
{
    ship::unloadEntriesFrom(kFirstPatternEntry);
    for (int f = 1; f < kFields; ++f) {
        const uint16_t e = record[f];
        for (int16_t pose : {kStanding, kSeated, kChosen}) {
            // The parade's given marchers only stand.
            const bool wanted = isCritter(e) && (f >= 7 || pose == kStanding);
            // An unwanted pose still gets its call, with picture 0, so each field keeps three
            // calls and the arithmetic in patternEntry holds.
            cLoadImage(wanted ? int16_t(critterBase(e, level) + pose) : int16_t(0));
        }
    }
}

void generateProblem()
{
    zntPuzzleStart();
    zntValidateKeyPos(kGame);
    level = std::clamp<int16_t>(zntSelectDataSet(kGame), 0, kLevels - 1);
    if (level == 0) {
        // Each family is four consecutive problems, so family 3 covers 12 to 15. Moving the used
        // family to the back lets the others have their turn before it returns.
        gCurrPattern = int16_t(xRandom(4) + 4 * paradeAvail[0]);
        rotateFamilies();
    } else {
        gCurrPattern = FindGameIndex(kGame, maxpp[level]);
    }
    setupProblem();
}

void setupProblem()
{
    // Both values are clamped here as well, since they index the tables below and this function
    // can be run without generateProblem.
    level = std::clamp<int16_t>(level, 0, kLevels - 1);
    gCurrPattern = std::clamp<int16_t>(gCurrPattern, 0, int16_t(maxpp[level] - 1));
    const uint16_t* record = paradePattern[count[level] + gCurrPattern];
    loadPattern(record);
    paradeAttribute = record[0];

    paradeCount = 0;
    paradeStart = 0;
    for (int f = 1; f <= kPlaces; ++f) {
        // kNone means the place does not exist and is skipped, while 0 is a place that exists but
        // stands open as a gap.
        if (record[f] == kNone)
            continue;
        paradeIndex[paradeCount] = record[f];
        paradeField[paradeCount] = int16_t(f);
        paradeSeat[paradeCount] = -1;
        paradeAnim[paradeCount] = 0;
        ++paradeCount;
        // paradeStart ends just past the last given marcher. With places A, B, 0 the count is 3
        // and the start is 2, which leaves one gap. Later code treats the places from paradeStart
        // on as the ones to fill.
        if (record[f] != 0)
            paradeStart = paradeCount;
    }
    for (int k = paradeCount; k < kPlaces; ++k) {
        paradeIndex[k] = 0;
        paradeSeat[k] = -1;
        paradeAnim[k] = 0;
    }
    paradeSelected = 0;
    bleacherCount = 0;
    for (int f = kPlaces + 1; f < kFields; ++f) {
        if (record[f] == kNone)
            continue;
        bleacherIndex[bleacherCount] = record[f];
        seatField[bleacherCount] = int16_t(f);
        bleacherSeqPos[bleacherCount] = kSeatSeated;
        bleacherAnim[bleacherCount] = kStill;
        ++bleacherCount;
    }
    // Each seat keeps its record field (its pictures) through the shuffle.
    for (int i = 0; i < bleacherCount; ++i) {
        // Critter and field must be swapped together, or a seat would show another critter's
        // pictures. The state arrays need no swap because they hold the same value for each seat
        // at this point.
        const int16_t j = xRandom(bleacherCount);
        std::swap(bleacherIndex[i], bleacherIndex[j]);
        std::swap(seatField[i], seatField[j]);
    }
    bleacherMarker = -1;
    chooseTalk();
    gWrongCount = keyIncrement = levelIncrement = gNumAttempts = 0;
    marchForward = marchCount = 0;
}

int16_t gapCount()
{
    return int16_t(paradeCount - paradeStart);
}

int16_t firstFreeGap()
{
    for (int16_t k = paradeStart; k < paradeCount; ++k)
        if (paradeIndex[k] == 0)
            return k;
    return -1;
}

int16_t addToParade(int16_t seat, int16_t place)
{
    if (seat < 0 || seat >= bleacherCount || paradeSelected >= gapCount())
        return -1;
    // A place that is out of range or already taken is not refused; the critter goes to the first
    // free gap instead, and the return value tells where it landed.
    if (place < paradeStart || place >= paradeCount || paradeIndex[place] != 0)
        place = firstFreeGap();
    if (place < 0)
        return -1;
    bleacherSeqPos[seat] = kSeatEmpty;
    bleacherAnim[seat] = kStill;
    if (bleacherMarker == seat)
        bleacherMarker = -1;
    paradeIndex[place] = bleacherIndex[seat];
    paradeField[place] = seatField[seat];
    paradeSeat[place] = seat;
    paradeAnim[place] = 0;
    ++paradeSelected;
    // Filling the last gap moves animSeq to the judging step, so the caller need not check for a
    // full parade.
    if (paradeSelected >= gapCount())
        animSeq = kJudgeJump;
    return place;
}

int16_t removeFromParade(int16_t seat)
{
    // Only a seat whose critter is in the parade qualifies. Seats that restoreBleacher has set to
    // dropping or gone are turned away.
    if (seat < 0 || seat >= bleacherCount || bleacherSeqPos[seat] != kSeatEmpty)
        return -1;
    for (int16_t k = int16_t(paradeCount - 1); k >= paradeStart; --k) {
        if (paradeIndex[k] == 0 || paradeSeat[k] != seat)
            continue;
        paradeIndex[k] = 0;
        paradeSeat[k] = -1;
        paradeAnim[k] = 0;
        --paradeSelected;
        bleacherSeqPos[seat] = kSeatSeated;
        return k;
    }
    return -1;
}

void selectBleacher(int16_t seat)
{
    if (seat < 0 || seat >= bleacherCount || bleacherSeqPos[seat] != kSeatSeated)
        return;
    // Any earlier choice is put back to seated first, so at most one seat is chosen at a time.
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] == kSeatChosen)
            bleacherSeqPos[s] = kSeatSeated;
    bleacherSeqPos[seat] = kSeatChosen;
    bleacherMarker = seat;
}

int16_t nextSeatWithCritter()
{
    for (int16_t n = 1; n <= bleacherCount; ++n) {
        // The search starts after the marker and wraps round, trying the marked seat last. With
        // four seats and marker 2 the order is 3, 0, 1, 2; with marker -1 it starts at seat 0.
        // With no seats the loop does not run, so there is no division by zero.
        const int16_t s = int16_t((std::max<int16_t>(bleacherMarker, -1) + n + bleacherCount) % bleacherCount);
        if (bleacherSeqPos[s] == kSeatSeated || bleacherSeqPos[s] == kSeatChosen)
            return s;
    }
    return -1;
}

// Judges one place and returns false when none are left. A pass must start with paradePos and
// gWrongFlag at 0, and setupProblem resets neither.
bool judgeNext()
{
    if (paradePos >= paradeCount)
        return false;
    const int16_t k = paradePos++;
    const int16_t gap = int16_t(k - paradeStart);
    // Each gap has a mask of acceptable entries, and sharing no bit with it counts as wrong. Given
    // marchers have a negative gap number and are passed over, and free problems have no wrong
    // places.
    if (!(paradeAttribute & kFree) && gap >= 0 && gap < 3 && !(paradeIndex[k] & paradeMask[gap]))
        ++gWrongFlag;
    return true;
}

bool paradeRight()
{
    // gWrongFlag is complete only after judgeNext has returned false.
    return gapCount() == 0 || (paradeAttribute & kFree) || gWrongFlag == 0;
}

// Lists the wrong places from the end of the parade backwards. At most three gaps are checked, so
// the caller's array needs room for three.
int countWrongPlaces(int16_t* places)
{
    int n = 0;
    if (paradeAttribute & kFree)
        return 0;
    for (int16_t k = int16_t(paradeCount - 1); k >= paradeStart; --k) {
        const int16_t gap = int16_t(k - paradeStart);
        if (paradeIndex[k] != 0 && gap < 3 && !(paradeIndex[k] & paradeMask[gap]))
            places[n++] = k;
    }
    return n;
}

int16_t restoreBleacher(int16_t place)
{
    if (place < paradeStart || place >= paradeCount || paradeIndex[place] == 0)
        return -1;
    const uint16_t marcher = paradeIndex[place];
    const int16_t seat = paradeSeat[place];
    paradeIndex[place] = 0;
    paradeSeat[place] = -1;
    paradeAnim[place] = 0;
    --paradeSelected;
    if (seat < 0 || seat >= bleacherCount)
        return -1;
    // Right for one of the gaps: it may be chosen again.
    bool rightSomewhere = false;
    // A marcher may be in the wrong gap yet fit another. If the gaps want X then Y and Y stands
    // first, Y matches the second mask and drops back to its seat; a critter that fits no gap is
    // gone for the rest of the problem.
    for (int16_t g = 0; g < std::min<int16_t>(gapCount(), 3); ++g)
        rightSomewhere = rightSomewhere || (marcher & paradeMask[g]);
    bleacherSeqPos[seat] = rightSomewhere ? kSeatDropping : kSeatGone;
    bleacherAnim[seat] = kStill;
    return seat;
}

void wrongParade()
{
    ++gWrongCount;
    UpdateAttempts(kGame, 0);
}

void rightParade(const A* meter)
{
    // Only a parade with no wrong try before it counts as correct. After a miss, zntEndProblem
    // gets kNoProblem and the game count stays as it was.
    const int16_t correct = gWrongCount == 0 ? 1 : 0;
    keyIncrement = zntEndProblem(kGame, correct, correct ? gCurrPattern : kNoProblem, correct, meter);
    if (correct) {
        SetUserGameCount(kGame, int16_t(GetUserGameCount(kGame) + 1));
        const int16_t g = kGroup[level];
        // Rounds down to the start of the group: problem 14 on level 0 gives 12, so 12 to 15 are
        // examined.
        const int16_t first = int16_t(gCurrPattern / g * g);
        int16_t marked = 0;
        for (int16_t i = first; i < first + g; ++i)
            marked = int16_t(marked + (TestGame(kGame, i) ? 1 : 0));
        // Three marked out of four on level 0, or five out of six on level 1, mark the whole
        // group, so FindGameIndex passes over the rest. Groups of one can never exceed their
        // limit.
        if (marked > kGroupLimit[level])
            for (int16_t i = first; i < first + g; ++i)
                MarkGame(kGame, i);
    }
    if (keyIncrement == kHalfKey)
        marchForward = 1;
    if (keyIncrement == -1)
        marchForward = levelIncrement = 1;
}

// The tens digit of v picks the column and the units digit the row, so 23 gives 9500 + 12 + 2 =
// 9514. The later tests override the earlier ones, so their order matters: the same 23 becomes
// 9538 on level 2, and 8305 when flag is 1 on level 0 or 1.
int16_t saluteSound(int16_t v, int16_t flag)
{
    const int16_t c = std::clamp<int16_t>(int16_t(v / 10), 0, 4);
    const int16_t n = int16_t(v % 10);
    int16_t sound = int16_t(9500 + 4 * n + kSaluteIndex[c]);
    if (paradeAttribute & kPlainSalute)
        sound = int16_t(9500 + kSaluteIndex[c]);
    if (level == 2)
        sound = v < 30 ? int16_t(9532 + 2 * n + (v < 20 ? 1 : 0)) : int16_t(9523 + 2 * n - (v < 40 ? 1 : 0));
    if (flag == 1 || level == 3)
        sound = int16_t(8298 + 2 * n + (level == 3 ? 10 : 0) + (v < 30 ? 1 : 0));
    return sound;
}

int16_t saluteFlag()
{
    return (paradeAttribute & kPerforms) ? 1 : 0;
}

int16_t judgedSpeech(bool right)
{
    if (right)
        return int16_t(18227 + xRandom(10));
    const int16_t s = int16_t(18247 + xRandom(7));
    // 18249 is kept only for the attributes 64 and 128; otherwise 18250 takes its place and so
    // comes up twice as often as the others.
    if (s == 18249 && attributeID != 18107 && attributeID != 18109)
        return 18250;
    return s;
}

void CreateSmartHelp()
{
    // Cleared before anything is chosen, so the early return below leaves no help from the
    // previous problem. That happens on level 3 and for attributes 16 and 32 on level 0.
    std::fill(std::begin(smartHelpSnd), std::end(smartHelpSnd), int16_t(0));
    int16_t speech = 0;
    const bool continues = (paradeAttribute & kContinues) != 0;
    switch (level) {
    case 0:
        if (paradeAttribute == 64 || paradeAttribute == 128)
            speech = 19201;
        else if (paradeAttribute != 16 && paradeAttribute != 32)
            speech = 19202;
        break;
    case 1:
        // The speech changes from the second wrong parade of the same problem.
        if (gWrongCount <= 1)
            speech = continues ? 19204 : 19203;
        else
            speech = continues ? 19205 : 19206;
        break;
    case 2:
        speech = 19207;
        break;
    default:
        break;
    }
    if (!speech)
        return;
    smartHelpSnd[0] = 2;
    smartHelpSnd[1] = speech;
    smartHelpSnd[2] = level == 0 ? kAttributeSpeech : int16_t(0);
}

int16_t marchMusic()
{
    bool small = false;
    bool large = false;
    for (int16_t k = 0; k < paradeCount; ++k) {
        const int16_t kind = kindOf(paradeIndex[k]);
        if (paradeIndex[k] == 0)
            continue;
        small = small || kind == 1 || kind == 2;
        large = large || kind == 3 || kind == 4;
    }
    if (large && !small)
        return marchForward ? int16_t(19112) : int16_t(19113 + xRandom(2));
    if (small && !large)
        return marchForward ? int16_t(19105) : int16_t(19115 + xRandom(2));
    // Mixed parades use the shared list: entries 0 to 4 normally, and 5 to 7 when marchForward is
    // set.
    return marchForward ? marchSndList[5 + xRandom(3)] : marchSndList[xRandom(5)];
}

} // namespace parade

void InitPatternParade()
{
    // -1 makes the first chooseTalk count up to intro 0. SetupLevel calls this, so the intros
    // start over whenever a player's record is set up or read.
    parade::gWelcomeFlag = 0;
    parade::gIntroCount = -1;
    parade::gHintCount = -1;
}
