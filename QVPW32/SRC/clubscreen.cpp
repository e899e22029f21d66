// The counting game's screen: the fixed objects, the creatures and dancers
// and the one response animation of the image list; the signs printed in
// both halves; the doors, eyes, bush and host stepped each frame; the
// host's poses and his lip-synced speech.
#include "countingclub.h"
#include "shipshape.h"

#include "dispatch.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "animlist.h"
#include "frame.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "resutil.h"
#include "wapplic.h"

#include <cstdio>
#include <iterator>

namespace club {

// Slot k here goes with object slot k, since creature(k) is gObject[k]; placeCreature and
// setupDance fill the two together.
CreatureOut critterOut[kMaxCreatures];
// A negative kind marks an empty place behind a door, and loadCreature passes over it.
Creatures critterInfo;

namespace {

using ship::entry;
using ship::hasNextStep;
using ship::hideNext;
using ship::placed;
using ship::setStep;

// The distance between the two halves: a ys of 0 draws in the first, a ys of 480 in the second.
constexpr int16_t kScreenRows = 480;
constexpr int16_t kSignColour = 6;
constexpr int16_t kFontSmall = 1014;
constexpr int16_t kFontDoor = 1018;
constexpr int16_t kFontTarget = 1036;
constexpr int16_t kTargetTextDrop = 34;
constexpr int16_t kDoorTextDrop = 19;
constexpr int16_t kDoorTextDrop01 = 22;
// The highest mouth position taken from a lip track. Position m shows step m + 1, so a talking
// picture uses steps 1 to 9.
constexpr int16_t kMouthSteps = 8;
constexpr int16_t kBushHideFrame = 11;
constexpr int16_t kCountingState = 19;
constexpr int16_t kCelebration = 11014;
constexpr int16_t kRewardDoor0 = 11602;
constexpr int16_t kRewardDoor1 = 11603;
constexpr int16_t kRewardBush = 11601;
constexpr int16_t kRewardFull = 11604;
// The empty-door remarks.
constexpr int16_t kEmptyRemark = 16550;

// whimseyFlag: the host plays an idle animation (2) or the celebration (3).
constexpr int16_t kWhimsyIdle = 2;
constexpr int16_t kWhimsyCelebrate = 3;

int16_t fonts[3] = {kNoFont, kNoFont, kNoFont};
// Creature or dancer pictures after the fixed objects, and their ids.
int16_t pictureIds[kMaxCreatures + kDoors];
// Picture i sits in image entry kFixedObjects + i, so this count must go back to 0 whenever the
// entries from kFixedObjects on are unloaded.
int16_t pictureCount;
// The response's entry, -1 for none.
int16_t responseEntry = -1;
// The bush shows a response (rustle or put-back).
bool bushPlaying;
// The reward animation: -1 none, else the door that plays it (0 or 1), 2
// the bush, 3 the full screen; rewardOver once it ended.
int16_t rewardWhere = -1;
bool rewardOver;
// The dance set whose dancers are loaded.
int chosenDance;
// The lip track runs; talkFlag 1: a track was loaded this frame.
bool lipsOn;
// 0 when no track waits, 1 once speak has loaded one, 2 after startLips has set it running.
int16_t talkFlag;

ACT* host()
{
    return &gObject[kSlotHost];
}

ACT* hostXtra()
{
    return &gObject[kSlotHostXtra];
}

ACT* door(int16_t d)
{
    return &gObject[kSlotDoor + d];
}

ACT* eyes(int16_t d)
{
    return &gObject[kSlotEyes + d];
}

ACT* bush()
{
    return &gObject[kSlotBush];
}

ACT* creature(int16_t k)
{
    return &gObject[k];
}

// Shows the animation's step at (x, y); an empty entry shows nothing.
void show(ACT* o, A* anim, int16_t x, int16_t y, int16_t step)
{
    // Clearing the slot for a missing picture lets later code test anim instead of having to know
    // which images were loaded.
    if (anim)
        ship::show(o, anim, x, y, step);
    else
        *o = ACT{};
}

bool visible(const ACT* o)
{
    // A negative cel hides an object while it keeps its place and its picture.
    return placed(o) && o->anim && o->next->cel >= 0;
}

bool hit(const ACT* o, int16_t x, int16_t y)
{
    return visible(o) && cFrameSelected(&o->next->f, x, y);
}

// Every object showing an entry from first on lets it go.
void detachFrom(int16_t first)
{
    // Objects hold plain pointers to list entries, so the slots are emptied while the entries
    // still exist to be compared with.
    for (int16_t e = first; e < aoCount; ++e) {
        const A* a = aoList[e];
        if (!a)
            continue;
        for (ACT& o : gObject)
            if (o.anim == a)
                o = ACT{};
    }
}

void unloadFrom(int16_t first)
{
    // Detaching comes first; the other way round, objects would be left pointing at entries that
    // are gone.
    detachFrom(first);
    ship::unloadEntriesFrom(first);
}

// The entry of a creature or dancer picture; -1 when not loaded.
int16_t pictureEntry(int16_t id)
{
    for (int16_t i = 0; i < pictureCount; ++i)
        if (pictureIds[i] == id)
            return int16_t(kFixedObjects + i);
    return -1;
}

// Loads a creature or dancer picture unless loaded already.
void loadPicture(int16_t id)
{
    // Id 0 stands for no picture, and an id already present shares its entry, so three creatures
    // of one kind need one image. A full table drops the request.
    if (id == 0 || pictureEntry(id) >= 0 || pictureCount >= int16_t(std::size(pictureIds)))
        return;
    // The id and the image are appended together, which keeps pictureEntry right only if the list
    // ends exactly at the last creature picture. That is why loadCreature and loadDancer first
    // unload down to the fixed objects.
    pictureIds[pictureCount++] = id;
    cLoadImage(id);
}

void dropResponse()
{
    if (responseEntry < 0)
        return;
    // Whoever shows it goes back to his usual picture first.
    if (host()->anim && host()->anim == entry(responseEntry))
        show(host(), entry(kObjHostIdle), hostPos(kObjHostIdle).x, hostPos(kObjHostIdle).y, 1);
    if (bush()->anim && bush()->anim == entry(responseEntry))
        show(bush(), entry(kObjBush), kBushPos.x, kBushPos.y, 1);
    // The response is the last entry, so unloading from it on keeps the creature pictures. A door
    // or the reward slot still showing it is emptied by the detaching.
    unloadFrom(responseEntry);
    responseEntry = -1;
    bushPlaying = false;
}

void drawObject(const ACT* o, int16_t ys)
{
    if (visible(o))
        AODrawCel(o->anim, o->next->cel, o->next->f.xL, int16_t(o->next->f.yT + ys));
}

// A sign's picture drawn at ys; its frame (empty when it has none).
FRAME drawSign(int16_t object, Point at, int16_t step, int16_t ys)
{
    FRAME f{};
    const A* a = entry(object);
    // A step of 0 or less means no sign; the empty frame then tells the callers to print and view
    // nothing.
    if (!a || step <= 0)
        return f;
    const int16_t cel = cGetAnimFrame(&f, a, step, at.x, at.y);
    if (cel < 0)
        return FRAME{};
    AODrawCel(a, cel, f.xL, int16_t(f.yT + ys));
    // The frame carries no ys: printCentred adds it itself, and view gets the same rectangle
    // whichever half was drawn.
    return f;
}

void printCentred(int16_t font, const char* text, const FRAME& f, int16_t drop, int16_t ys)
{
    if (!*text)
        return;
    // With a sign from x 100 to 160 and a text 20 wide, the text starts at (100 + 160 - 20) / 2 =
    // 120.
    const int16_t w = fntStringLength(font, text);
    fntDrawString(font, text, int16_t((f.xL + f.xR - w) / 2), int16_t(f.yT + drop + ys), kSignColour);
}

void view(const FRAME& f)
{
    if (f.xR > f.xL)
        cViewAnim(&f);
}

int16_t firstKindOf(int16_t d)
{
    return critterInfo.kind[d][0];
}

// The creature's picture at its place, still and hidden.
void placeCreature(int16_t k, int16_t kind, int16_t d, int place)
{
    ACT* o = creature(k);
    const Point at = creatureDrawPos(place, kindAnimal(kind));
    const int16_t e = pictureEntry(critterPicture(kind));
    // The creature is set up but stays hidden until startDance brings it out. Its record starts
    // with dance 0, so stepCreatures leaves it alone until then.
    show(o, e >= 0 ? entry(e) : nullptr, at.x, at.y, 1);
    hideNext(o);
    critterOut[k] = CreatureOut{kind, d, 0, false};
}

void stepLips()
{
    if (!lipsOn)
        return;
    // A negative position ends the track and closes on step 1. Positions above kMouthSteps also
    // fall back to step 1, so 3 shows step 4 but 9 shows step 1.
    int16_t m = NextLipsPos(0);
    if (m < 0) {
        lipsOn = false;
        m = 0;
    }
    if (m > kMouthSteps)
        m = 0;
    setStep(host(), int16_t(m + 1));
}

void stepDoors()
{
    for (int16_t d = 0; d < kDoors; ++d) {
        ACT* e = eyes(d);
        // doorSeqPos is 1 for a closed door, 2 while it opens and 3 once open; a door goes to 0
        // when its reward has played.
        const bool open = doorSeqPos[d] == 2 || doorSeqPos[d] == 3;
        const bool shown = open && eyesShown(level, doorNumber[d], gTargetNumber, animSeq == kCountingState);
        if (placed(e) && e->anim) {
            if (shown) {
                // Eyes coming out of hiding restart at their own door's first step, so the doors
                // need not blink together.
                if (e->next->cel < 0)
                    setStep(e, eyesStart[d]);
                cProcessAnim(e);
            } else {
                hideNext(e);
            }
        }
        if (doorSeqPos[d] != 2)
            continue;
        if (hasNextStep(door(d))) {
            cProcessAnim(door(d));
            continue;
        }
        // The state becomes 3 before doorOpened is called, so that call finds the door open and
        // any state it sets stands. A reward played at the door ends in state 0 instead and never
        // reports an opening.
        doorSeqPos[d] = 3;
        if (rewardWhere == d) {
            rewardOver = true;
            doorSeqPos[d] = 0;
        } else {
            doorOpened(d);
        }
    }
}

void stepHost()
{
    // The extra picture runs on its own, whatever the host does: the usual one loops, and another
    // one gives way to the usual one after its last step.
    ACT* x = hostXtra();
    if (placed(x) && x->anim) {
        // A hidden extra object goes once it has been erased.
        if (x->next->cel < 0) {
            // Hiding takes two stages: next is hidden first, and the slot is emptied only when
            // curr is hidden too. Emptying it sooner would lose the old frame that still has to be
            // erased.
            if (x->curr->cel < 0)
                *x = ACT{};
        } else if (hasNextStep(x)) {
            cProcessAnim(x);
        } else if (x->anim != entry(kObjHostXtra)) {
            show(x, entry(kObjHostXtra), kHostXtraPos.x, kHostXtraPos.y, 1);
        } else {
            setStep(x, 1);
        }
    }
    // Outside these two animations the host's step belongs to stepLips, so he must not be advanced
    // here.
    if (whimseyFlag != kWhimsyIdle && whimseyFlag != kWhimsyCelebrate)
        return;
    if (hasNextStep(host())) {
        cProcessAnim(host());
        if (whimseyFlag == kWhimsyCelebrate && host()->next->seqPos == 7)
            SoundStart(int16_t(23228 + xRandom(6)));
        return;
    }
    // The animation ended: the host stands idle again.
    whimseyFlag = 0;
    // The response image itself stays loaded; the next loadResponse or a freeResponse unloads it.
    const Point at = hostPos(kObjHostIdle);
    show(host(), entry(kObjHostIdle), at.x, at.y, 1);
    show(x, entry(kObjHostXtra), kHostXtraPos.x, kHostXtraPos.y, 1);
}

void stepCreatures()
{
    for (int16_t k = 0; k < gCreatureCount && k < kMaxCreatures; ++k) {
        CreatureOut& c = critterOut[k];
        ACT* o = creature(k);
        // A dance of 0 means standing still, and such a creature keeps its present step.
        if (c.dance == 0 || !placed(o) || !o->anim)
            continue;
        if (hasNextStep(o)) {
            cProcessAnim(o);
            // Only the creature at gDanceIndx is heard, so several dancing at once do not all
            // start sounds.
            if (c.dance == 2 && k == gDanceIndx)
                if (const int16_t s = motionSound(c.kind, o->next->seqPos))
                    SoundStart(s);
            continue;
        }
        // The dancers of setupDance carry 9: they play through once and hold their last step.
        if (c.dance == 9)
            continue;
        setStep(o, 1);
        // A count-out stops a creature only here, after a full round and back on step 1, so it
        // never freezes in mid-movement.
        if (gCountOut)
            c.dance = 0;
    }
}

void stepBush()
{
    if (!bushPlaying)
        return;
    ACT* b = bush();
    if (hasNextStep(b)) {
        cProcessAnim(b);
        const int16_t pos = b->next->seqPos;
        // The sound is chosen before gBushHelp is set below, so on step 2 the first time round
        // bushSound is still told that no help was given.
        if (const int16_t s = bushSound(hideFlag, pos, gBushHelp == 0, SoundTest() != 0, xRandom))
            SoundStart(s);
        if (hideFlag < 0 && pos == 2)
            gBushHelp = 1;
        if (hideFlag > 0 && pos == kBushHideFrame) {
            // The last creature out, or at level 2 its door's whole group.
            const int16_t last = int16_t(gCreatureCount - 1);
            // With creatures from doors 0, 0, 1, 1 out, level 2 removes slots 3 and 2 and stops at
            // slot 1; the other levels remove slot 3 alone. With nobody out the loop does not run.
            const int16_t from = last >= 0 ? critterOut[last].door : -1;
            for (int16_t k = last; k >= 0; --k) {
                if (critterOut[k].door != from || critterOut[k].removed)
                    break;
                // Only marks and hides: gCreatureCount is left as it is, and creaturesRemoved is
                // called when the animation has ended.
                critterOut[k].removed = true;
                hideNext(creature(k));
                if (level != 2)
                    break;
            }
        }
        return;
    }
    bushPlaying = false;
    // After a reward the bush keeps its last picture, and creaturesRemoved is not called.
    if (rewardWhere == 2) {
        rewardOver = true;
        return;
    }
    show(b, entry(kObjBush), kBushPos.x, kBushPos.y, 1);
    // hideFlag is cleared only after the call, so it still holds its value while creaturesRemoved
    // runs.
    if (hideFlag > 0)
        creaturesRemoved();
    hideFlag = 0;
}

void stepReward()
{
    ACT* r = &gObject[kSlotReward];
    // Takes care of the full-screen reward only; rewards at a door or the bush are ended by
    // stepDoors and stepBush.
    if (rewardWhere != 3 || !placed(r) || !r->anim)
        return;
    if (hasNextStep(r))
        cProcessAnim(r);
    else
        rewardOver = true;
}

void addShown(ACT* o)
{
    if (placed(o))
        cAddAnim(o);
}

void updateFrame()
{
    // The list is built afresh each frame, so an object emptied since the last frame simply drops
    // out.
    gAnimCount = 0;
    addShown(host());
    addShown(hostXtra());
    for (int16_t d = 0; d < kDoors; ++d) {
        addShown(eyes(d));
        addShown(door(d));
    }
    for (int16_t k = 0; k < kMaxCreatures; ++k)
        addShown(creature(k));
    if (level >= 1)
        addShown(bush());
    addShown(&gObject[kSlotReward]);
    // Animation is held to the first 480 rows. The limit goes back to 960 afterwards because the
    // signs are also drawn in the second half.
    gClipBottom = kScreenRows;
    cUpdateAnim();
    gClipBottom = 2 * kScreenRows;
}

} // namespace

void loadImages()
{
    cFreeImages();
    // The order of aoRes fixes the entry numbers of the fixed objects, so it has to match the kObj
    // constants used with entry.
    for (int16_t id : aoRes)
        cLoadImage(id);
    pictureCount = 0;
    responseEntry = -1;
    fonts[0] = fntNew(kFontSmall);
    fonts[1] = fntNew(kFontDoor);
    fonts[2] = fntNew(kFontTarget);
    // Tracks are loaded ahead only where the resource is held; disposeScreen frees them again.
    for (int16_t id : numberList)
        if (id && QMXResourceHeld("LIPS", id))
            QMXLoadResource(id, "LIPS");
}

void disposeScreen()
{
    FreeLIPS();
    lipsOn = false;
    talkFlag = 0;
    cFreeImages();
    pictureCount = 0;
    responseEntry = -1;
    // Each handle goes back to kNoFont, so a repeated call does not dispose of a font twice.
    for (int16_t& f : fonts) {
        if (f != kNoFont)
            fntDispose(f);
        f = kNoFont;
    }
    for (int16_t id : numberList)
        if (id)
            QMXFreeResource(id, "LIPS");
}

void loadCreature()
{
    SetWatchCursor();
    // This also empties every object still showing an old creature or response, so creatures must
    // be placed again afterwards.
    unloadFrom(kFixedObjects);
    pictureCount = 0;
    responseEntry = -1;
    bushPlaying = false;
    for (int16_t d = 0; d < kDoors; ++d)
        for (int16_t k = 0; k < kMaxCreatures; ++k)
            if (critterInfo.kind[d][k] >= 0)
                loadPicture(critterPicture(critterInfo.kind[d][k]));
    SetArrowCursor();
}

void loadDancer()
{
    SetWatchCursor();
    // The first creature's kind picks the set, so it has to be read before gCreatureCount is set
    // to 0 below. With nobody out, the target animal is used.
    const int16_t first = gCreatureCount > 0 ? kindAnimal(critterOut[0].kind) : gTargetAnimal;
    const int set = danceSet(GetUserKeyCount(kGame), GetUserKeyPos(kGame), first);
    // Kept for setupDance, which must place the same set whose pictures are loaded here;
    // loadDancer therefore has to run first.
    chosenDance = set;
    unloadFrom(kFixedObjects);
    pictureCount = 0;
    responseEntry = -1;
    gCreatureCount = 0;
    for (int i = 0; i < dancerCount(set); ++i)
        loadPicture(dancePosInfo[set][i].id);
    SetArrowCursor();
}

void setupDance()
{
    const int set = chosenDance;
    // Set before the signs are redrawn, because displayTarget takes its text from this value.
    gTargetNumber = 99;
    displayTarget(0, false);
    displayTarget(kScreenRows, true);
    const int n = dancerCount(set);
    for (int16_t k = 0; k < n; ++k) {
        const Dancer& d = dancePosInfo[set][k];
        const int16_t e = pictureEntry(d.id);
        show(creature(k), e >= 0 ? entry(e) : nullptr, d.x, d.y, 1);
        // Door -1 ties the dancer to no door, and dance 9 starts it at once, to run through a
        // single time.
        critterOut[k] = CreatureOut{0, -1, 9, false};
    }
    gCreatureCount = int16_t(n);
}

void loadResponse(int16_t id)
{
    SetWatchCursor();
    // There is room for one response only, so the old one goes before aoCount is read. With 30
    // entries left, the new image becomes entry 30.
    dropResponse();
    responseEntry = aoCount;
    cLoadImage(id);
    SetArrowCursor();
}

void freeResponse()
{
    dropResponse();
}

void setupBackground(int16_t ys)
{
    AODrawCel(entry(kObjExit), 0, kExitPos.x, int16_t(kExitPos.y + ys));
    zntDrawKeyPos(kGame, entry(kObjKeyStrip), 0);
}

void displayTarget(int16_t ys, bool showIt)
{
    // Drawing the sign's picture again covers the old number before the new one is printed.
    const FRAME f = drawSign(kObjTargetSign, kTargetSignPos, 1, ys);
    char buf[4];
    if (f.xR > f.xL)
        printCentred(fonts[2], targetText(gTargetNumber, buf), f, kTargetTextDrop, ys);
    if (showIt)
        view(f);
}

void displayNumber(int16_t d, int16_t ys, bool showIt)
{
    if (d < 0 || d >= kDoors)
        return;
    const FRAME f = drawSign(doorSignObject[d], doorSignPos[d], doorSignStep(level, firstKindOf(d)), ys);
    // The number needs a sign to stand on, so a door whose sign step gives an empty frame gets no
    // text either.
    if (f.xR > f.xL && doorNumberShown(level, gTargetNumber, doorNumber[d] >= 0)) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%d", doorValue[d]);
        printCentred(fonts[1], buf, f, d < 2 ? kDoorTextDrop01 : kDoorTextDrop, ys);
    }
    if (showIt)
        view(f);
}

void redrawSigns()
{
    displayTarget(0, false);
    displayTarget(kScreenRows, true);
    for (int16_t d = 0; d < kDoors; ++d) {
        // The first half is drawn without viewing and the second with it, so each sign is viewed
        // once, when both halves hold the same number.
        displayNumber(d, 0, false);
        displayNumber(d, kScreenRows, true);
    }
}

void setupScreen()
{
    for (int k = 0; k <= kSlotReward; ++k)
        gObject[k] = ACT{};
    for (CreatureOut& c : critterOut)
        c = CreatureOut{};
    for (int16_t d = 0; d < kDoors; ++d) {
        show(door(d), entry(int16_t(kObjFirstDoor + d)), doorPos[d].x, doorPos[d].y, 1);
        // The eyes are placed now but hidden; stepDoors shows them once their door is opening or
        // open.
        show(eyes(d), entry(kObjEyes), eyesPos[d].x, eyesPos[d].y, eyesStart[d]);
        hideNext(eyes(d));
    }
    const Point at = hostPos(kObjHostIdle);
    show(host(), entry(kObjHostIdle), at.x, at.y, 1);
    show(hostXtra(), entry(kObjHostXtra), kHostXtraPos.x, kHostXtraPos.y, 1);
    if (level >= 1)
        show(bush(), entry(kObjBush), kBushPos.x, kBushPos.y, 1);
    whimseyFlag = 0;
    bushPlaying = false;
    rewardWhere = -1;
    rewardOver = false;
}

void displayScreen(int16_t ys)
{
    drawObject(host(), ys);
    drawObject(hostXtra(), ys);
    for (int16_t d = 0; d < kDoors; ++d)
        drawObject(door(d), ys);
    if (level >= 1)
        drawObject(bush(), ys);
    displayTarget(ys, false);
    for (int16_t d = 0; d < kDoors; ++d)
        displayNumber(d, ys, false);
    // Creatures and eyes are not drawn here; they reach the screen through updateFrame.
    setupBackground(ys);
    // What is drawn now counts as shown.
    for (int k = 0; k <= kSlotReward; ++k)
        if (placed(&gObject[k]))
            *gObject[k].curr = *gObject[k].next;
}

void closeDoor(int16_t d)
{
    if (d < 0 || d >= kDoors)
        return;
    // Showing step 1 of the door's own picture also puts back the usual door after a reward was
    // shown there.
    show(door(d), entry(int16_t(kObjFirstDoor + d)), doorPos[d].x, doorPos[d].y, 1);
    hideNext(eyes(d));
    doorSeqPos[d] = 1;
}

void openDoor(int16_t d)
{
    if (d < 0 || d >= kDoors)
        return;
    show(door(d), entry(int16_t(kObjFirstDoor + d)), doorPos[d].x, doorPos[d].y, 1);
    // This only starts the opening; stepDoors plays it in later frames and calls doorOpened at the
    // end.
    doorSeqPos[d] = 2;
}

int setupCreature(int16_t d)
{
    if (d < 0 || d >= kDoors || doorNumber[d] <= 0)
        return 0;
    // At level 0 each opening starts over: the earlier creatures are hidden and slots are filled
    // from 0 again.
    if (level == 0) {
        removeCreature();
        gCreatureCount = 0;
    }
    int places[kMaxCreatures];
    const int left = doorNumber[d] > kMaxCreatures ? kMaxCreatures : doorNumber[d];
    const int n = placesOut(level, gCreatureCount, left, places);
    for (int i = 0; i < n && gCreatureCount < kMaxCreatures; ++i) {
        // Levels 1 and 3 take the last creature behind the door; levels 0
        // and 2 every one, in order.
        const int index = level == 1 || level == 3 ? left - 1 : i;
        // With three behind the door, level 1 takes index 2 and level 2 takes 0, 1 and 2.
        // doorNumber is not lowered here, so at level 1 the same creature would come again if it
        // stayed at three.
        placeCreature(gCreatureCount, critterInfo.kind[d][index], d, places[i]);
        ++gCreatureCount;
    }
    return n;
}

void removeCreature()
{
    for (int16_t k = 0; k < kMaxCreatures; ++k) {
        // The records and gCreatureCount stay as they are; setupCreature resets the count itself.
        critterOut[k].dance = 0;
        hideNext(creature(k));
    }
}

void startDance(int16_t k, int16_t how)
{
    if (k < 0 || k >= kMaxCreatures)
        return;
    ACT* o = creature(k);
    // A hidden creature appears at step 1, while one already in view carries on from its present
    // step.
    if (placed(o) && o->next->cel < 0)
        setStep(o, 1);
    critterOut[k].dance = how;
}

void initFizTalk(int16_t object)
{
    const Pose p = hostPose(object);
    const Point at = hostPos(p.host);
    show(host(), entry(p.host), at.x, at.y, 1);
    show(hostXtra(), entry(p.xtra), kHostXtraPos.x, kHostXtraPos.y, 1);
    whimseyFlag = 0;
    lipsOn = false;
    talkFlag = 0;
    // Taking a pose drops any lip track, so a pose has to come before speak, not between speak and
    // startLips.
    FreeLIPS();
}

void prepareHost(int16_t object)
{
    hideNext(hostXtra());
    const Point at = hostPos(object);
    show(host(), entry(object), at.x, at.y, 1);
    // Only the talking and idle pictures go with the extra object; for any other animation it
    // stays hidden.
    if (object == kObjHostTalk || object == kObjHostIdle)
        show(hostXtra(), entry(kObjHostXtra), kHostXtraPos.x, kHostXtraPos.y, 1);
    // Moves the game's sequence on by one, and the test for 45 below sees the new value.
    // playHostAnim takes the step back.
    ++animSeq;
    whimseyFlag = 0;
    if (level >= 1 && animSeq != 45 && !bushPlaying)
        show(bush(), entry(kObjBush), kBushPos.x, kBushPos.y, 1);
}

void speak(int16_t id)
{
    FreeLIPS();
    lipsOn = false;
    talkFlag = 0;
    if (id == 0)
        return;
    LoadLIPS(id);
    // With a lip track the line waits for startLips; without one it is played as a plain sound at
    // once.
    if (gLipsCount > 0)
        talkFlag = 1;
    else
        SoundStart(id);
}

bool talkBusy()
{
    // A track loaded but not yet started counts as busy, or the script would move to its next item
    // in that gap.
    return lipsOn || talkFlag == 1 || SoundTest() != 0;
}

void hush()
{
    fizTalk = FizTalk{};
    FreeLIPS();
    lipsOn = false;
    talkFlag = 0;
    SoundStop();
    if (whimseyFlag == kWhimsyIdle)
        whimseyFlag = 0;
    initFizTalk(kObjHostIdle);
}

void cutLine()
{
    // Unlike hush, this leaves the script and the pose alone, so the talk goes on with the next
    // item.
    FreeLIPS();
    lipsOn = false;
    talkFlag = 0;
    SoundStop();
}

void creatureLeaves(int16_t k)
{
    if (k < 0 || k >= kMaxCreatures)
        return;
    critterOut[k] = CreatureOut{};
    hideNext(creature(k));
}

void resetTalk()
{
    fizTalk = FizTalk{};
}

namespace {

void talkPose(int16_t item)
{
    const Pose p = poseOf(item);
    // hostPose gives the talking host with kObjHostXtra3 only when asked for that extra object, so
    // its number stands for the pair.
    initFizTalk(p.xtra == kObjHostXtra3 ? kObjHostXtra3 : p.host);
}

void talkAdvance()
{
    ++animSeq;
}

void talkBush()
{
    startBush(-1, kBushHideResponse);
}

} // namespace

void talk(const int16_t* script)
{
    // The script is taken only when none is running, so it can be passed on every call. After its
    // end the same call would start it again; the advance of animSeq tells the caller to go on.
    if (!fizTalk.script)
        startTalk(fizTalk, script);
    static const TalkScreen screen = {talkBusy, speak, talkPose, [] {
                                          for (int16_t d = 0; d < kDoors; ++d) {
                                              displayNumber(d, 0, false);
                                              displayNumber(d, kScreenRows, true);
                                          }
                                      },
                                      [] {
                                          displayTarget(0, false);
                                          displayTarget(kScreenRows, true);
                                      },
                                      talkBush, talkAdvance};
    // Read afresh on each call, so an item speaks the target or wrong number as it is when its
    // turn comes.
    const TalkFacts facts{gTargetNumber, gTargetAnimal, gTargetMovement, gWrongNumber};
    doFizTalk(fizTalk, facts, screen);
}

void playHostAnim(int16_t id, int16_t flag)
{
    loadResponse(id);
    // The response was just appended, so it is the last entry. The flag is set after this call
    // because prepareHost clears it.
    prepareHost(int16_t(aoCount - 1));
    --animSeq;
    whimseyFlag = flag;
}

void idleAnim()
{
    SoundStop();
    playHostAnim(seqBase[xRandom(6)], kWhimsyIdle);
}

void playCreatureSound(int n, int16_t animal)
{
    if (const int16_t s = creatureSound(n, animal))
        SoundStart(s);
}

void startBush(int16_t how, int16_t response)
{
    if (level < 1)
        return;
    loadResponse(response);
    hideFlag = how;
    show(bush(), entry(responseEntry), kBushPos.x, kBushPos.y, 1);
    bushPlaying = placed(bush()) && bush()->anim;
    // Without a picture there is nothing to step, so the ending is done at once; otherwise
    // creaturesRemoved would not be called.
    if (!bushPlaying) {
        show(bush(), entry(kObjBush), kBushPos.x, kBushPos.y, 1);
        if (hideFlag > 0)
            creaturesRemoved();
        hideFlag = 0;
    }
}

bool bushBusy()
{
    return bushPlaying;
}

bool hostIdleAnimating()
{
    return whimseyFlag == kWhimsyIdle;
}

bool doorOpening()
{
    for (int16_t d = 0; d < kDoors; ++d)
        if (doorSeqPos[d] == 2)
            return true;
    return false;
}

void startCelebration()
{
    playHostAnim(kCelebration, kWhimsyCelebrate);
}

bool celebrating()
{
    return whimseyFlag == kWhimsyCelebrate;
}

void startReward()
{
    rewardOver = false;
    switch (level) {
    case 0:
    case 1: {
        // The level doubles as the door number: level 0 plays at door 0, level 1 at door 1.
        const int16_t d = level;
        loadResponse(level == 0 ? kRewardDoor0 : kRewardDoor1);
        show(door(d), entry(responseEntry), doorPos[d].x, doorPos[d].y, 1);
        rewardWhere = d;
        // State 2 makes stepDoors play the reward like an opening, with rewardWhere telling the
        // two apart at the end.
        doorSeqPos[d] = 2;
        break;
    }
    case 2:
        loadResponse(kRewardBush);
        show(bush(), entry(responseEntry), kBushPos.x, kBushPos.y, 1);
        rewardWhere = 2;
        bushPlaying = placed(bush()) && bush()->anim;
        // Keeps stepBush from hiding creatures while the reward plays.
        hideFlag = 0;
        break;
    default:
        loadResponse(kRewardFull);
        show(&gObject[kSlotReward], entry(responseEntry), 0, 0, 1);
        rewardWhere = 3;
        break;
    }
    // A reward that has no picture ends at once.
    if ((rewardWhere <= 1 && !door(rewardWhere)->anim) || (rewardWhere == 2 && !bushPlaying) ||
        (rewardWhere == 3 && !gObject[kSlotReward].anim)) {
        // Takes the door out of the opening state, or doorOpening would keep answering true.
        if (rewardWhere <= 1)
            doorSeqPos[rewardWhere] = 0;
        rewardOver = true;
    }
}

bool rewardDone()
{
    return rewardOver;
}

void animateFrame()
{
    stepLips();
    stepDoors();
    stepHost();
    stepCreatures();
    stepBush();
    stepReward();
    // The remark waits for quiet so that it does not cut off speech; 2 then marks it as made, so
    // it comes once.
    if (nobodyHome == 1 && !talkBusy()) {
        SoundStart(int16_t(kEmptyRemark + xRandom(10)));
        nobodyHome = 2;
    }
    // Runs last, so it shows the steps chosen above in the same frame.
    updateFrame();
}

void startLips()
{
    if (talkFlag != 1)
        return;
    // Moving to 2 makes further calls do nothing until speak loads another track.
    talkFlag = 2;
    InitLipsPos(0);
    lipsOn = true;
}

bool onExit(int16_t x, int16_t y)
{
    FRAME f{};
    // The exit is drawn straight to the background and has no object, so its frame is worked out
    // anew for the test.
    return cGetAnimFrame(&f, entry(kObjExit), 1, kExitPos.x, kExitPos.y) >= 0 && cFrameSelected(&f, x, y);
}

bool onDoor(int16_t d, int16_t x, int16_t y)
{
    if (d < 0 || d >= kDoors)
        return false;
    // The eyes count only while the door is opening or open; the sign, tested below, counts in any
    // state.
    if (hit(door(d), x, y) || (doorSeqPos[d] >= 2 && hit(eyes(d), x, y)))
        return true;
    FRAME f{};
    const A* sign = entry(doorSignObject[d]);
    return sign && cGetAnimFrame(&f, sign, 1, doorSignPos[d].x, doorSignPos[d].y) >= 0 && cFrameSelected(&f, x, y);
}

bool onHost(int16_t x, int16_t y)
{
    return hit(host(), x, y) || hit(hostXtra(), x, y);
}

bool onTargetSign(int16_t x, int16_t y)
{
    FRAME f{};
    return entry(kObjTargetSign) && cGetAnimFrame(&f, entry(kObjTargetSign), 1, kTargetSignPos.x, kTargetSignPos.y) >= 0 &&
           cFrameSelected(&f, x, y);
}

bool onBush(int16_t x, int16_t y)
{
    return level >= 1 && hit(bush(), x, y);
}

bool onCreature(int16_t k, int16_t x, int16_t y)
{
    return k >= 0 && k < kMaxCreatures && !critterOut[k].removed && hit(creature(k), x, y);
}

} // namespace club
