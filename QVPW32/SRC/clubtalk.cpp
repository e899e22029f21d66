// The counting game's host Fiz: his talk scripts, his poses, and the
// stepper that takes one script item a call.
#include "countingclub.h"

namespace club {

namespace {
// A script starts with a pose; a negative item is a pause of that many
// calls; 0 ends it.
const int16_t welcome[] = {1, 23236, 23238, 23239, 23240, -4, 0};
// Read one item a call: take pose 1, say 23109, say 23112 once that is over, then end.
const int16_t intro0[] = {1, 23109, 23112, 0};
const int16_t intro1[] = {1, 23110, 101, 103, 23119, 23120, 0};
// The pause starts after the line has ended, since busy calls are not counted.
const int16_t intro2[] = {1, 23189, -4, 0};
const int16_t intro3[] = {1, 23190, -4, 0};
const int16_t intro4[] = {1, 99, 23195, 23196, 98, 23197, 3, 23198, -4, 0};
const int16_t intro5[] = {1, 23199, 23200, 23201, 99, 3, 23202, 110, 0};
const int16_t intro6[] = {1, 23207, 23208, 23209, 23210, 0};
const int16_t intro7[] = {1, 23211, 23213, 23215, 23217, -4, 0};
const int16_t intro8[] = {1, 23203, 23204, 23205, 23206, 110, 0};
const int16_t intro9[] = {1, 23219, 23220, 23221, 23222, 0};
const int16_t intro10[] = {1, 23212, 23214, 23216, 23218, -4, 0};
const int16_t intro12[] = {1, 23115, 23112, 0};
const int16_t intro13[] = {1, 23116, 23113, 0};
const int16_t intro14[] = {1, 23117, 23118, 0};
const int16_t intro15[] = {1, 23133, -4, 0};

const int16_t hint0[] = {1, 23141, 3, 100, 23142, 100, 0};
const int16_t hint1[] = {1, 23143, 3, 100, 0};
const int16_t hint2[] = {3, 101, 103, 104, 23144, 23145, 23146, 0};
const int16_t hint3[] = {1, 23147, 3, 100, 23148, 100, 103, 23149, 102, 23150, 0};
const int16_t hint4[] = {1, 23151, 23152, 3, 100, 103, 23153, 0};
const int16_t hint5[] = {1, 23154, 3, 100, 23155, 100, 23156, 0};
const int16_t hint6[] = {1, 23157, 3, 100, 23158, 100, 23159, 0};
const int16_t hint7[] = {1, 23160, 3, 100, 23161, 0};
const int16_t hint8[] = {1, 23162, 3, 100, 23163, 23164, 100, 23165, 0};
const int16_t hint9[] = {1, 23166, 3, 100, 23167, 23168, 100, 23169, 0};
const int16_t hint10[] = {1, 23173, 3, 100, 23174, 0};
const int16_t hint12[] = {1, 23175, 23176, 0};
const int16_t hint13[] = {1, 23177, 0};
const int16_t hint15[] = {1, 23126, 0};
const int16_t hint16[] = {1, 23127, 0};
const int16_t hint17[] = {1, 23128, 0};
const int16_t hint18[] = {1, 23134, 0};
const int16_t hint19[] = {1, 23129, 0};
const int16_t hint20[] = {1, 23130, 0};
const int16_t hint22[] = {1, 23131, 0};
const int16_t hint23[] = {1, 23132, 0};
const int16_t hint24[] = {1, 23133, 0};
const int16_t hint25[] = {1, 23106, 0};
const int16_t hint26[] = {1, 23106, 23107, 3, -8, 0};
const int16_t hint27[] = {1, 23107, 3, -8, 0};
const int16_t hint28[] = {1, 23108, 0};
const int16_t hint29[] = {1, 23119, 0};
const int16_t hint30[] = {1, 23119, 23120, 0};

const int16_t wrong0[] = {1, 23241, 3, 100, 23242, 105, 0};
const int16_t wrong1[] = {1, 23243, 0};
const int16_t wrong3[] = {1, 23247, 23248, 110, 0};
const int16_t wrong6[] = {1, 23249, 23251, 0};
const int16_t wrong7[] = {1, 23209, 0};

const int16_t reward0[] = {1, 23300, 23301, 23302, 23303, 0};
const int16_t reward1[] = {1, 23304, 23305, 23306, 23307, 0};
const int16_t reward2[] = {1, 23308, 23309, 23310, 23311, 0};
const int16_t reward3[] = {1, 23312, 23313, 23314, 23315, 0};
} // namespace

const int16_t* const welcomeList = welcome;
// The index is the intro number; entry 11 reuses intro0 and entry 16 reuses intro13.
const int16_t* const introList[kIntros] = {intro0,  intro1,  intro2, intro3,  intro4,  intro5,
                                           intro6,  intro7,  intro8, intro9,  intro10, intro0,
                                           intro12, intro13, intro14, intro15, intro13};
// hintScript returns an index into this table, from 25 up. Entries 11, 14 and 21 repeat the one
// before them.
const int16_t* const hintList[kHints] = {
    hint0,  hint1,  hint2,  hint3,  hint4,  hint5,  hint6,  hint7,  hint8,  hint9,  hint10,
    hint10, hint12, hint13, hint13, hint15, hint16, hint17, hint18, hint19, hint20, hint20,
    hint22, hint23, hint24, hint25, hint26, hint27, hint28, hint29, hint30};
// Indexed by the flag from wrongScript: 0 or 1 at level 0, and 3, 6 or 7 at the higher levels.
const int16_t* const wrongList[kWrongs] = {wrong0, wrong1, wrong1, wrong3, wrong3,
                                           wrong3, wrong6, wrong7, wrong6};
const int16_t* const rewardList[4] = {reward0, reward1, reward2, reward3};
int16_t numberSign[3] = {1, 0, 0};
int16_t smartHelpSnd[3] = {1, 100, 0};

int16_t chooseAnimal(int16_t target, int16_t previous, int16_t (*random)(int16_t))
{
    int16_t a;
    // Draws again until the animal differs from the last one; a previous value outside the drawn
    // range accepts the first draw.
    do
        a = random(3);
    while (a == previous);
    // For a target of 1 the bear replaces the draw unless random(7) gives 0, so here the same
    // animal can come twice running.
    if (target == 1 && random(7) != 0)
        a = kBear;
    return a;
}

void shuffleDoors(int16_t (&doors)[kDoors], int16_t (*random)(int16_t))
{
    for (int i = 0; i < kDoors; ++i) {
        // The draw is used as an index, so random must stay below its argument. Swapping keeps
        // every value present, only in a new order; a draw equal to i changes nothing.
        const int16_t j = random(kDoors);
        const int16_t t = doors[i];
        doors[i] = doors[j];
        doors[j] = t;
    }
}

int16_t wrongScript(int16_t level, int16_t previous, bool tooFew, int16_t (*random)(int16_t))
{
    int16_t flag;
    do
        flag = int16_t(random(2) + 3 * level);
    while (flag == previous);
    // From level 1 on this replaces the draw, so the guard against repeats counts at level 0 only.
    if (level >= 1)
        flag = tooFew ? int16_t(6 + random(2)) : int16_t(3);
    return flag;
}

int16_t smartHelpSpeech(int16_t level, int wrongs, bool tooMany, int16_t target,
                        int16_t (*random)(int16_t))
{
    if (level != 1 && level != 2)
        return 0;
    // From the second wrong answer on the speech depends on the target: a target of 4 gives 16615
    // here, and 16607 when too many are out and three answers were wrong.
    if (!tooMany)
        return wrongs <= 1 ? 16603 : int16_t(16611 + target);
    if (wrongs <= 1)
        return 16602;
    if (wrongs == 2)
        return level == 1 ? 16622 : int16_t(16624 + random(2));
    return int16_t(16603 + target);
}

int16_t hintScript(int16_t level, int out, int16_t hintCount)
{
    if (out <= 0)
        return level == 3 ? 25 : 26;
    // Here a hintCount of 1 gives 27 and 4 gives 30, the last entry of hintList; a higher count
    // would run past it.
    if (level == 1 || level == 2)
        return int16_t(26 + hintCount);
    // Counts 0 and 1 give 27 and 28, and count 2 jumps over 29 to 30.
    return hintCount == 2 ? 30 : int16_t(27 + hintCount);
}

Judgement judge(int16_t level, int16_t target, int out, int16_t selected, int16_t selectedValue)
{
    if (out > 0) {
        // Level 3 accepts any number of creatures out; the others need exactly the target.
        if (level == 3 || out == target)
            return {level == 1 || level == 3 ? kStateCountAgain : kStateCelebrate, true};
        return {kStateWrong, false};
    }
    // With nobody out, level 0 judges the chosen door's value: target 3 and value 3 lead to
    // counting out, value 5 to the wrong answer. A negative selected means no door was chosen.
    if (level == 0 && selected >= 0)
        return {selectedValue == target ? kStateCountOut : kStateWrong, false};
    return {kStateInstruction, false};
}

Pose poseOf(int16_t item)
{
    switch (item) {
    case 1:
        return {kObjHostTalk, kObjHostXtra};
    case 3:
        return {kObjHostTalk, kObjHostXtra3};
    default:
        return {kObjHostIdle, kObjHostXtra};
    }
}

Pose hostPose(int16_t object)
{
    if (object == kObjHostXtra3)
        return {kObjHostTalk, kObjHostXtra3};
    return {object, kObjHostXtra};
}

int16_t itemSpeech(int16_t item, const TalkFacts& facts)
{
    switch (item) {
    case kSayTarget:
    case kSayTarget2:
        return numberWord(facts.target);
    case kSayMovement:
        return movementWord(facts.movement, false);
    case kSayAnimal:
        return animalWord(facts.animal, facts.target > 1);
    case kSayMovements:
        return movementWord(facts.movement, true);
    case kSayWrong:
        return numberWord(facts.wrongNumber);
    default:
        // What is left above kPose3 is itself a speech id; poses and screen commands give 0, which
        // says nothing.
        return item > kPose3 && item != kRedrawDoorSigns && item != kRedrawTarget && item != kBushHide ? item : 0;
    }
}

void startTalk(FizTalk& talk, const int16_t* script)
{
    talk.script = script;
    talk.cursor = 0;
    // Clears a pause left by an earlier script, which would otherwise delay this one's first item.
    talk.pause = 0;
}

void doFizTalk(FizTalk& talk, const TalkFacts& facts, const TalkScreen& screen)
{
    // Tested before the pause, so a pause counts down only once the speech is over.
    if (!talk.script || screen.busy())
        return;
    if (talk.pause > 0) {
        --talk.pause;
        return;
    }
    const int16_t item = talk.script[talk.cursor];
    if (item == kTalkEnd) {
        // Cleared before the callbacks run, so the talk already counts as ended when the sequence
        // moves on.
        talk.script = nullptr;
        screen.pose(kPose2);
        screen.advance();
        return;
    }
    // The cursor moves before the item acts, so each item is taken once even if the speech it
    // starts lasts many calls.
    ++talk.cursor;
    if (item < 0) {
        // An item of -4 uses this call, the next four count down, and the one after reads the
        // following item.
        talk.pause = -item;
        return;
    }
    switch (item) {
    case kPose1:
    case kPose2:
    case kPose3:
        screen.pose(item);
        return;
    case kRedrawDoorSigns:
        screen.doorSigns();
        return;
    case kRedrawTarget:
        screen.targetSign();
        return;
    case kBushHide:
        // Hiding by the bush ends the script, so items written after it would not be reached.
        talk.script = nullptr;
        screen.bushHide();
        screen.pose(kPose2);
        screen.advance();
        return;
    default:
        // An item without speech still uses up its call, and the next one is read on the call
        // after.
        if (const int16_t id = itemSpeech(item, facts))
            screen.say(id);
        return;
    }
}

} // namespace club
