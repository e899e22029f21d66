// The shape game's host Wyn: his poses, his eyes and lip-synchronised
// mouth, the animations loaded for him, his talk scripts stepped one
// element a tick, and the sound-effect lists of his longer animations.
#include "shipshape.h"

#include "dispatch.h"

#include "animlist.h"
#include "lipsutil.h"

namespace ship {

// Steps the host through scripts of int16_t codes, one element per doWynTalk call, and keeps body,
// extra piece and mouth in time with them. A gesture code poses gObject[20] and perhaps
// gObject[21]; a sound code goes through speak, and startWynLips then sets the mouth running. The
// script waits while lipsIndx is set or a sound plays, and hostTickFace clears lipsIndx when the
// lip track runs out. hostSeq links script and piece in a similar way: the script sets it and
// hostTickPiece brings it back to 0. The end of a script moves animSeq on, and talkReset rewinds
// for the next.
ACT* hostInfo = &gObject[20];
// Null when there is no extra piece; hostTickPiece drops it once its next frame is marked hidden.
ACT* hostXtra;
// How far the piece may play: 0 means nothing is pending, a positive value is the step to stop at,
// and a negative value means play to the end.
int16_t hostSeq;
// Nonzero while hostTickBody plays a body animation; the value picks what follows: 99 stays on the
// last step, 5 leads to a new pose, others go back to the rest step.
int16_t whimseyFlag;
int16_t gEyeBlink;
// Index in aoList of the first host animation, with 0 meaning none, so something else must be
// loaded before them.
int16_t aoWynAnim;
int16_t talkCount;
int16_t talkDelay;
int16_t talkAnim;
// speak sets 1 and startWynLips turns it into 2, so a spoken element starts the mouth once.
int16_t talkFlag;
// One more than the lip track's index, so that 0 can mean no track.
int16_t talkIndx;
int16_t lipsIndx;

// Gesture n shows base[n - 1]: gesture 3 gives pose 22 and gesture 9 gives pose 44.
const int16_t base[10] = {15, 16, 22, 20, 21, 24, 23, 46, 44, 45};

// P n is gesture n, -n a wait of n ticks, 0 the end.
int16_t welcomeList1[] = {9, 8, 24272, 24268, 24269, 10, 1, 0};
int16_t welcomeList2[] = {9, 8, 24272, 24273, 24274, 10, 1, 0};
int16_t inviteList1[] = {1, 24207, 7, 24208, kPlayPiece, 24209, 6, 24210, kWaitPiece, 1, 0};
int16_t inviteList2[] = {1, 24222, 24224, 0};
int16_t inviteList3[] = {1, 24213, 24214, 9, 8, 24215, 24216, 10, 1, 0};
int16_t inviteList4[] = {1, 24217, 24218, 24219, 24221, 0};
// The greeting and the category are set for each problem.
int16_t introList2[] = {1, 0, 0, -4, 0};
int16_t hintList11[] = {4, 24122, 100, kWaitPiece, 5, 24123, 101, kWaitPiece, 3, 0};
int16_t hintList12[] = {4, 24124, 100, kWaitPiece, 5, 24125, 101, kWaitPiece, 3, 0};
int16_t hintList13[] = {4, 24126, 100, kWaitPiece, 5, 24127, 101, kWaitPiece, 3, 0};
// The run 102, 103, 100, 104, 100 is walked by skipping, so its order and length must stay as they
// are. A label of 13 to 16 says 102, 103 and the last 100; 17 to 21 says 102 and 104; any other
// label says 102 alone. All three land on the kWaitPiece behind the run.
int16_t hintList21[] = {4, 24128, 102, 103, 100, 104, 100, kWaitPiece, 5, 24129, kWaitPiece, 3, 0};
int16_t hintList22[] = {4, 24130, 102, 103, 100, 104, 100, kWaitPiece, 5, 24131, kWaitPiece, 3, 0};
int16_t hintList23[] = {4, 24132, 102, 103, 100, 104, 100, kWaitPiece, 5, 24133, kWaitPiece, 3, 0};
int16_t hintList31[] = {9, 8, 24134, 24135, 10, 1, 0};
int16_t helpList11[] = {3, 24159, 105, 24160, 0};
int16_t helpList12[] = {3, 24161, 105, 24162, 0};
int16_t helpList13[] = {3, 24163, 24164, 0};
int16_t helpList14[] = {3, 24165, 24166, 0};
int16_t helpList21[] = {3, 24167, 105, 106, 24168, 0};
int16_t helpList22[] = {3, 24169, 102, 103, 100, 104, 100, 4, 24170, 3, 0};
int16_t helpList31[] = {1, 24171, 24172, 0};
int16_t helpList32[] = {1, 24173, 24174, 0};
int16_t helpList33[] = {1, 24175, 24176, 24177, 24178, 0};
int16_t helpList34[] = {1, 24179, 24180, 0};
int16_t helpList35[] = {1, 24198, 0};
// The pattern's category help is set for each problem.
int16_t helpList40[] = {1, 0, 0};
int16_t helpList41[] = {1, 24181, 24182, 0};
int16_t responseList[3] = {1, 0, 0};
int16_t bannerList[5];
int16_t smartHelpSnd[6];

int16_t* const welcomeList[2] = {welcomeList1, welcomeList2};
int16_t* const inviteList[4] = {inviteList1, inviteList2, inviteList3, inviteList4};
// Only the second introduction is ever chosen.
int16_t* const introList[4] = {introList2, introList2, introList2, introList2};
int16_t* const hintList[7] = {hintList11, hintList12, hintList13, hintList21, hintList22, hintList23, hintList31};
// Level 0 starts at index 0, level 1 at 7, level 2 at 12 and level 3 at 18, so adding an entry
// shifts the levels after it.
int16_t* const helpList[25] = {
    helpList11, hintList11, helpList12, hintList12, helpList13, hintList13, helpList14,  // level 0
    helpList21, hintList21, helpList22, hintList22, hintList23,                          // level 1
    helpList40, helpList31, helpList32, helpList35, helpList33, helpList34,              // level 2
    helpList40, helpList41, helpList31, helpList32, helpList35, helpList33, helpList34}; // level 3

// Pairs of a rising number and an id, closed by a single 0.
const int16_t rewardSnd11[] = {2, 3107, 9, 3107, 25, 3129, 36, 3110, 40, 3110, 49, 3109, 53, 3109, 57, 3105, 0};
const int16_t rewardSnd12[] = {2, 3064, 10, 3079, 0};
const int16_t rewardSnd13[] = {2, 3102, 5, 3103, 8, 3102, 10, 3104, 16, 3079, 0};
const int16_t rewardSnd14[] = {2, 3107, 9, 3107, 12, 3040, 0};
const int16_t rewardSnd21[] = {2, 3053, 9, 3054, 25, 3055, 0};
const int16_t rewardSnd22[] = {2, 3066, 9, 3067, 23, 3068, 37, 3069, 48, 3070, 0};
const int16_t rewardSnd23[] = {2, 3058, 11, 3059, 25, 3060, 0};
const int16_t rewardSnd24[] = {2, 3050, 24, 3051, 35, 3052, 0};
const int16_t rewardSnd25[] = {2, 3056, 17, 3057, 36, 3057, 0};
const int16_t rewardSnd26[] = {2, 3061, 12, 3062, 30, 3063, 0};
const int16_t rewardSnd27[] = {2, 3071, 12, 3072, 0};
const int16_t rewardSnd28[] = {2, 3075, 9, 3076, 18, 3077, 37, 3078, 0};
const int16_t idleSnd1[] = {5, 3125, 0};
const int16_t idleSnd2[] = {6, 3129, 0};
const int16_t* const rewardSndList[12] = {rewardSnd11, rewardSnd12, rewardSnd13, rewardSnd14,
                                          rewardSnd21, rewardSnd22, rewardSnd23, rewardSnd24,
                                          rewardSnd25, rewardSnd26, rewardSnd27, rewardSnd28};
const int16_t* const idleSndList[4] = {idleSnd2, idleSnd1, idleSnd1, idleSnd2};

namespace {

constexpr int16_t kPieceObject = 21;
constexpr int16_t kPieceX = 297;
constexpr int16_t kHostTop = 53;
constexpr int16_t kBodyX = 295;
constexpr int16_t kBodyLeftX = 275;
constexpr int16_t kBody22Y = 172;
constexpr int16_t kRestStep = 1;
constexpr int16_t kBlinkStep = 2;
constexpr int16_t kBlinkRest = 8;
constexpr int16_t kMouthSteps = 8;
constexpr int16_t kBoundShort = 5;
constexpr int16_t kBoundLong = 20;
constexpr int16_t kPlayOnce = 99;
constexpr int16_t kIdleWhimsy = 5;
constexpr int16_t kReturnPose = -1;
constexpr int16_t kSharedWord = 24116;
constexpr int16_t kHalfKeyFloor = 15109;
constexpr int16_t kHalfKeyRewards = 15097;
constexpr int16_t kHalfKeyLeft = 15095;
constexpr int16_t kHalfKeyRight = 15096;

} // namespace

A* entry(int16_t n)
{
    return n >= 0 && n < aoCount ? aoList[n] : nullptr;
}

bool placed(const ACT* o)
{
    return o && o->curr && o->next;
}

void show(ACT* o, A* anim, int16_t x, int16_t y, int16_t step)
{
    // An object that already has both frames is only posed anew; one without them is initialised,
    // and if that fails nothing more is touched.
    if (placed(o))
        cSetAnimPos(o, anim, step, x, y);
    else if (!cInitImage(o, anim, x, y, step))
        return;
    o->curr->cel = kStepEnd;
}

void setStep(ACT* o, int16_t step)
{
    if (placed(o) && o->anim)
        cSetAnimPos(o, o->anim, step, o->x, o->y);
}

void hideNext(ACT* o)
{
    if (placed(o))
        o->next->cel = kStepEnd;
}

bool hasNextStep(const ACT* o)
{
    if (!placed(o) || !o->anim)
        return false;
    // Skipped entries are passed over without moving the object; the first other one decides, and
    // a negative value means the animation is at its end.
    for (int p = o->next->seqPos + 1;; ++p) {
        const int16_t f = cGetAnimFrame(nullptr, o->anim, int16_t(p), 0, 0);
        if (f != kStepSkipped)
            return f >= 0;
    }
}

namespace {

bool bodyShows(int16_t n)
{
    return placed(hostInfo) && hostInfo->anim && hostInfo->anim == entry(n);
}

int16_t bodyLeft()
{
    return placed(hostInfo) ? hostInfo->curr->f.xL : kBodyX;
}

// The extra piece (made when absent) shows entry p; the body at rest
// stands under it.
void showPiece(int16_t p, int16_t bodyEntry, int16_t bodyX, int16_t bodyY)
{
    hostXtra = &gObject[kPieceObject];
    show(hostXtra, entry(p), kPieceX, kHostTop, kRestStep);
    // A negative bodyY asks for the piece's lower edge, so the piece has to be placed before the
    // body.
    if (bodyY < 0)
        bodyY = placed(hostXtra) ? hostXtra->next->f.yB : kHostTop;
    show(hostInfo, entry(bodyEntry), bodyX, bodyY, kRestStep);
}

void speak(int16_t id)
{
    talkFlag = 1;
    FreeLIPS();
    // Cleared before the id is looked at, so id 0 leaves silence and no track for startWynLips to
    // start.
    talkIndx = 0;
    if (id == 0)
        return;
    LoadLIPS(id);
    // A sound without a lip track (the sub-category words) is heard as a
    // plain sound, the mouth still.
    if (gLipsCount > 0)
        talkIndx = 1;
    else
        SoundStart(id);
}

int16_t objectInHand()
{
    // Clamped to the last slot, so a large count can't read past the stack.
    const int k = objectCount + kFirstObject;
    return objectStack[k < kStackSize ? k : kStackSize - 1];
}

bool shapeLabel(int16_t label)
{
    return label >= 13 && label <= 16;
}

bool sameLabel(int16_t label)
{
    return label >= 17 && label <= 21;
}

// The category phrase's second part: the shape word, the shared word or
// the left cubby's name.
void categoryPhrase(int16_t label)
{
    if (shapeLabel(label)) {
        // doWynTalk adds one more afterwards, so from 103 at index 3 the script goes on at 6, the
        // second 100.
        talkCount = int16_t(talkCount + 2);
        speak(sndShape[label - 13]);
    } else if (sameLabel(label)) {
        speak(kSharedWord);
    } else {
        // Reached through 102 at index 2, which has already moved to 4, this gives 6 and then 7,
        // past the whole run.
        talkCount = int16_t(talkCount + 2);
        speak(gSndCategory1);
    }
}

// The host's animations start over after the list's last entry; the
// half-key responses bring the floor prop and the next reward first.
void beginHostLoad(int16_t id)
{
    SetWatchCursor();
    // The old animations go first, so that aoCount is then the index at which the new ones begin.
    freeWynAnim();
    aoWynAnim = aoCount;
    if (id == kHalfKeyLeft || id == kHalfKeyRight) {
        cLoadImage(kHalfKeyFloor);
        // Takes the eight rewards in turn: after 7 comes 0, so the ids run from 15097 to 15104.
        gRewardIndx = int16_t((gRewardIndx + 1) % 8);
        cLoadImage(int16_t(kHalfKeyRewards + gRewardIndx));
    }
}

} // namespace

void unloadEntriesFrom(int16_t first)
{
    // Frees from the end, so the entries that stay keep their indexes; the second test stops a
    // negative first from taking the count below zero.
    while (aoCount > first && aoCount > 0) {
        --aoCount;
        UnloadAnimatingObject(aoList[aoCount]);
        aoList[aoCount] = nullptr;
    }
}

void prepareHost(int16_t pose)
{
    hostSeq = 0;
    // Poses 15 and 16 are drawn as piece and body; the others here are one object, so the piece
    // has to be hidden.
    if (pose == 15 || pose == 16) {
        showPiece(pose, kEntryBody, kBodyX, -1);
    } else {
        if (hostXtra)
            hideNext(hostXtra);
        const int16_t x = pose == 17                                ? kBodyX
                          : pose == 18 || pose == 19 || pose == 26 ? kBodyLeftX
                                                                     : bodyLeft();
        show(hostInfo, entry(pose), x, kHostTop, kRestStep);
    }
    // Callers count on this step: doWynTalk ends a script with it, while hostTickBody takes it
    // back.
    ++animSeq;
    whimseyFlag = 0;
}

void initWynTalk(int16_t pose)
{
    whimseyFlag = 0;
    if (hostXtra)
        hideNext(hostXtra);
    // The hostSeq set here decides how far the piece runs by itself: poses 23 and 24 up to step
    // 20, 20 and 21 up to step 5, and 15, 16 and 22 not at all. Pose 22 borrows entry 20 and holds
    // its first step.
    switch (pose) {
    case 15:
    case 16:
    case 23:
    case 24:
        hostSeq = pose <= 16 ? 0 : kBoundLong;
        showPiece(pose, kEntryBody, kBodyX, -1);
        break;
    case 20:
    case 21:
        hostSeq = kBoundShort;
        showPiece(pose, kEntryBody22, kBodyLeftX, kBody22Y);
        break;
    case 22:
        hostSeq = 0;
        showPiece(20, kEntryBody22, kBodyLeftX, kBody22Y);
        break;
    case 26:
        show(hostInfo, entry(kEntryBody26), kBodyLeftX, kHostTop, kRestStep);
        break;
    default:
        show(hostInfo, entry(pose), bodyLeft(), kHostTop, kRestStep);
        break;
    }
    talkIndx = 1;
    lipsIndx = 0;
    FreeLIPS();
}

void talkReset()
{
    talkAnim = talkCount = talkDelay = 0;
}

void doWynTalk(const int16_t* script)
{
    if (!script)
        return;
    // Gestures 9 and 10 (poses 44 and 45) play out before the script goes on, and their animation
    // is stepped here.
    if ((talkAnim == 9 || talkAnim == 10) && hasNextStep(hostInfo)) {
        cProcessAnim(hostInfo);
        return;
    }
    if (lipsIndx != 0 || SoundTest())
        return;
    // An element of -4 sets this to 4, so the next four calls only count down and the fifth reads
    // the following element.
    if (talkDelay > 0) {
        --talkDelay;
        return;
    }
    const int16_t v = script[talkCount];
    // talkCount stays on the 0, so a further call would end the script again. Both branches move
    // animSeq once, as prepareHost does it itself.
    if (v == 0) {
        if (talkAnim == 2)
            prepareHost(kEntryBody26);
        else
            ++animSeq;
        return;
    }
    if (v < 0) {
        talkDelay = int16_t(-v);
    } else if (v <= 10) {
        talkAnim = v;
        initWynTalk(base[v - 1]);
    } else if (v == kPlayPiece) {
        hostSeq = -1;
    } else if (v == kWaitPiece) {
        // A piece bound to a step plays to its end first.
        if (hostSeq > 0)
            hostSeq = -1;
        // Returning without moving talkCount reads this element again on the next call, until
        // hostTickPiece sets 0. In hintList11, gesture 4 sets hostSeq to 5, it becomes -1 here,
        // and gesture 5 comes only after the piece has ended.
        if (hostSeq != 0)
            return;
    } else {
        const int16_t label = objectStack[0];
        switch (v) {
        case 100:
            speak(gSndCategory1);
            break;
        case 101:
            speak(gSndCategory2);
            break;
        case 102:
            if (shapeLabel(label)) {
                speak(kSharedWord);
                break;
            }
            // From index 2, this and the closing increment lead to 104 at index 5 for labels 17 to
            // 21.
            talkCount = int16_t(talkCount + 2);
            categoryPhrase(label);
            break;
        case 103:
            categoryPhrase(label);
            break;
        case 104:
            // Skips the 100 that follows, which would say the same sound again.
            ++talkCount;
            speak(gSndCategory1);
            break;
        case 105:
            speak(sndObjectName[objectNumber(objectInHand())]);
            break;
        case 106: {
            const int16_t sub = subCategory(objectInHand());
            speak(sub ? genericWord(sub) : kSharedWord);
            break;
        }
        default:
            // A value without a meaning above is taken as a sound id, so ids can't be 1 to 10 or
            // 100 to 106.
            speak(v);
            break;
        }
    }
    ++talkCount;
}

void startWynLips()
{
    // Has to run after speak and before the next doWynTalk, which would still see lipsIndx at 0
    // and could move on.
    if (talkFlag != 1)
        return;
    talkFlag = 2;
    if (talkIndx != 0) {
        lipsIndx = talkIndx;
        InitLipsPos(int16_t(talkIndx - 1));
    }
}

void freeWynAnim()
{
    if (aoWynAnim == 0)
        return;
    // Everything from that index on goes, including entries loaded after the host's.
    unloadEntriesFrom(aoWynAnim);
    aoWynAnim = 0;
}

void loadWynAnim(int16_t id)
{
    beginHostLoad(0);
    for (int16_t k = 0; k < 3; ++k)
        cLoadImage(int16_t(id + k));
    SetArrowCursor();
}

void loadResponse(int16_t id)
{
    // For a half-key id the response lands third, behind floor prop and reward; otherwise it is
    // the first entry.
    beginHostLoad(id);
    cLoadImage(id);
    SetArrowCursor();
}

void hostTickFace()
{
    // Taken before the countdown, so a new blink can't start in the call that brings it to 0.
    const bool rested = gEyeBlink == 0;
    if (gEyeBlink > 0)
        --gEyeBlink;
    if (lipsIndx == 0) {
        // Without speech only these three bodies are touched; another animation keeps the step it
        // is on.
        if (!bodyShows(kEntryBody) && !bodyShows(kEntryBody22) && !bodyShows(kEntryBody26))
            return;
        if (rested && xRandom(5) == 0) {
            setStep(hostInfo, kBlinkStep);
            gEyeBlink = kBlinkRest;
        } else {
            // The call after a blink puts the rest step back, so the blink step is set for a
            // single call.
            setStep(hostInfo, kRestStep);
        }
        return;
    }
    int16_t m = NextLipsPos(int16_t(lipsIndx - 1));
    // A negative position ends the track; clearing lipsIndx lets doWynTalk go on.
    if (m < 0) {
        lipsIndx = 0;
        m = 0;
    }
    if (m > kMouthSteps)
        m = 0;
    setStep(hostInfo, int16_t(m + 1));
}

void hostTickPiece()
{
    if (!hostXtra) {
        // No piece: nothing is left to play to its end.
        hostSeq = 0;
        return;
    }
    if (!placed(hostXtra) || hostXtra->next->cel == kStepEnd) {
        hostXtra = nullptr;
        hostSeq = 0;
        return;
    }
    // With a bound of 5 the piece advances while seqPos is 3 or less and then holds. If it runs
    // out of steps first, hostSeq goes to 0 so the script doesn't wait for it.
    if (hostSeq < 0 || hostXtra->next->seqPos + 1 < hostSeq) {
        cProcessAnim(hostXtra);
        if (!hasNextStep(hostXtra))
            hostSeq = 0;
    }
}

void hostTickBody()
{
    if (whimseyFlag != 0 && whimseyFlag != kReturnPose) {
        if (hasNextStep(hostInfo)) {
            cProcessAnim(hostInfo);
        } else {
            if (whimseyFlag != kPlayOnce)
                setStep(hostInfo, kRestStep);
            // A finished 5 becomes -1 and so falls into the next test in this same call.
            whimseyFlag = whimseyFlag == kIdleWhimsy ? kReturnPose : 0;
        }
    }
    if (whimseyFlag == kReturnPose) {
        prepareHost(level < 2 ? kEntryBody26 : 15);
        // prepareHost has moved animSeq on, but this change of pose must leave the activity's
        // state as it was.
        --animSeq;
    }
}

} // namespace ship
