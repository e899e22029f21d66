// The canoe game's screen: its start and end, the host and his talk, the
// canoes opened and closed with a dissolve of the board, the game's states
// from the welcome to the next board or the way out, and the keys and
// mouse.
#include "activities.h"
#include "canoematch.h"

#include "dispatch.h"
#include "gateway.h"
#include "hosttalk.h"
#include "keycodes.h"
#include "playerrec.h"
#include "popup.h"
#include "scene.h"
#include "screeninit.h"
#include "shipshape.h"
#include "zntprogress.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"

#include <iterator>

namespace canoe {

// The state stateStep runs on each idle call. It is -1 until the opening sound ends, 0 to 4 for
// the welcome, 5 to 7 for a hint, 8 for waiting, 9 to 11 for a twitch, 12 to 15 for naming and
// judging a canoe, 16 to 21 for the board's end and 22 to 24 for leaving. The mouse and key
// handlers write it too.
int16_t animSeq;
int16_t gSoundID;
// The last hint given. It starts at -1 because state 5 increments before use, which makes the
// first hint number 0.
int16_t gHintCount = -1;
int16_t gWelcomeFlag;
int16_t keyIncrement;
// Index into gObject of the object now twitching, either the host or a canoe; endTwitch turns it
// back into a canoe number.
int16_t twitchAO;
int16_t twitchSnd;
int16_t twoPieceObj;
// The step within the naming: 0 raise the arm, 1 wait for it and start the name, 2 speak, 3 lower
// the arm.
int16_t actionAnn;
int16_t soundPlayAnn;
// A deadline, not a duration: the time after which waiting() starts a hint or a twitch.
uint32_t gElapsedTime;
int16_t gKeyEarned;

namespace {

constexpr int16_t kBackground = 26000;
constexpr int16_t kFont = 1014;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 416;
constexpr int16_t kHostX = 14;
constexpr int16_t kHostY = 114;
constexpr int16_t kPointX = 23;
constexpr int16_t kPointY = 109;
constexpr int16_t kHostMoves = 26102;
constexpr int16_t kCanoeTwitches = 26111;
constexpr int16_t kDesigns = 5;
// Entries of the host's moves: raise, point, lower, two twitches.
constexpr int16_t kRaise = kEntryHostMoves;
constexpr int16_t kPoint = kEntryHostMoves + 1;
constexpr int16_t kLower = kEntryHostMoves + 2;
constexpr int16_t kHostTwitch = kEntryHostMoves + 3;
constexpr int16_t kHostTwitchSound = 1571;
constexpr int16_t kCanoeTwitchSound = 1575;
constexpr int16_t kHintBase = 25468;
constexpr int16_t kHints = 8;
// The spoken lines lie in adjacent runs: praise 25456 to 25460, next board 25461 to 25463, one per
// level from 25464, hints 25468 to 25475. Widening one random range would run into the next group.
constexpr int16_t kBoardPraise = 25456;
constexpr int16_t kNextBoard = 25461;
constexpr int16_t kFirstKeyStep = 25464;
constexpr int16_t kClickSounds = 7103;
constexpr int16_t kLeaveSound = 25494;
constexpr int16_t kLeaveTransition = 24;
constexpr int16_t kKeyTransition = 30;
constexpr uint32_t kIdleMs = 30000;
// The board's part of the stage, dissolved after each change.
constexpr int16_t kBoardLeft = 240;
constexpr int16_t kBoardWidth = 400;
constexpr int16_t kScreenRows = 480;

// States.
constexpr int16_t kWaiting = 8;
// The order of the numbers matters: the handlers compare with < and >, so states below kWaiting
// can be cut short and states from kLeave on ignore clicks and keys.
constexpr int16_t kAnnounce = 12;
constexpr int16_t kAnnounceBottom = 13;
constexpr int16_t kAfterAnnounce = 14;
constexpr int16_t kAfterPraise = 15;
constexpr int16_t kJudgeBoard = 16;
constexpr int16_t kLeave = 22;
constexpr int16_t kGone = 24;

const int16_t aoRes[kImages] = {212,   505,   26101, 26001, 26001, 26001, 26001, 26001, 26001,
                                26001, 26001, 26001, 26001, 26001, 26001, 26001, 26001};

HostTalk talk;
bool talking = false;
// A private copy of the list being said. Callers may pass a local array that is gone by the next
// frame, while talk.list has to stay valid until the talk ends.
int16_t talkList[8];

uint32_t now()
{
    return timerGetMilliSecondCount();
}

// The object helpers the shape game's host uses.
using ship::entry;
using ship::hasNextStep;
using ship::placed;

ACT* host()
{
    return &gObject[kHostSlot];
}

ACT* canoeObject(int16_t i)
{
    return &gObject[kFirstCanoeSlot + i];
}

// Shows the animation's step at (x, y), to be redrawn at the next update;
// nothing for an empty entry.
void show(ACT* o, A* anim, int16_t x, int16_t y, int16_t step)
{
    if (anim)
        ship::show(o, anim, x, y, step);
}

void hide(ACT* o)
{
    ship::hideNext(o);
}

// Steps the object on; false once its sequence has ended.
bool playing(ACT* o)
{
    if (!hasNextStep(o))
        return false;
    cProcessAnim(o);
    return true;
}

void hostRest()
{
    show(host(), entry(kEntryHost), kHostX, kHostY, 1);
}

void hostPose(int16_t n)
{
    // Pointing and lowering have their own anchor, (23, 109) instead of (14, 114), and the choice
    // is made here so that callers give only the entry.
    const bool pointing = n == kPoint || n == kLower;
    show(host(), entry(n), pointing ? kPointX : kHostX, pointing ? kPointY : kHostY, 1);
}

// The speaking host's mouth: step m + 1 of his picture (0 at rest).
void mouth(int16_t m)
{
    ACT* h = host();
    // Uses whatever picture the host has now, so his mouth moves in the pointing pose as well as
    // at rest.
    if (placed(h) && h->anim)
        cSetAnimPos(h, h->anim, int16_t(m + 1), h->x, h->y);
}

// A talk list started: gestures put the host at rest, 99 says gSoundID.
void startTalk(const int16_t* list)
{
    size_t n = 0;
    // Stops one short of the array's size to keep room for the closing zero; a longer list is cut
    // off.
    for (; *list && n + 1 < std::size(talkList); ++list) {
        if (*list == 1 || *list == 2) {
            hostRest();
            continue;
        }
        // The marker becomes 100 here, while the sound itself goes to StepHostTalk as gSoundID on
        // each frame, so gSoundID should not change while the talk runs.
        talkList[n++] = *list == kSaySoundID ? int16_t(100) : *list;
    }
    talkList[n] = 0;
    talk = HostTalk{};
    talk.list = talkList;
    talking = true;
}

// One frame of the talk; true once it has ended.
bool stepTalk()
{
    if (!talking)
        return true;
    StepHostTalk(talk, mouth, gSoundID, 0);
    talking = talk.list != nullptr;
    return !talking;
}

void stopTalk()
{
    talk = HostTalk{};
    talking = false;
    SoundStop();
}

// A state that says the list, then goes on to next.
void say(const int16_t* list, int16_t next)
{
    // Called on every frame of its state. The talking flag tells the first call from the later
    // ones, so the list is read only once and must not be expected to change midway.
    if (!talking)
        startTalk(list);
    if (stepTalk())
        animSeq = next;
}

void loadImages()
{
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
    for (int16_t k = 0; k < 5; ++k)
        cLoadImage(int16_t(kHostMoves + k));
    for (int16_t k = 0; k < kDesigns; ++k)
        cLoadImage(int16_t(kCanoeTwitches + k));
}

void drawNext(const ACT& o, int16_t ys)
{
    // A negative cel marks a hidden object, which is skipped.
    if (placed(&o) && o.anim && o.next->cel >= 0)
        AODrawCel(o.anim, o.next->cel, o.next->f.xL, int16_t(o.next->f.yT + ys));
}

// The exit sign and the key meter, which lie in the background.
void setupBackground(int16_t ys)
{
    AODrawCel(entry(kEntryExit), 0, kExitX, int16_t(kExitY + ys));
    zntDrawKeyPos(kGame, entry(kEntryMeter), 0);
}

// The board as the objects' next pictures show it, drawn at ys (0 the
// working half, 480 the background half).
void displayScreen(int16_t ys)
{
    // Canoes first, then the opened pieces over them, then the host; drawFrame adds its objects in
    // the same order, so the picture does not change when animation takes over.
    for (int i = 0; i < kCanoes; ++i)
        drawNext(*canoeObject(int16_t(i)), ys);
    for (int k = kFirstTopSlot; k < kFirstCanoeSlot; ++k)
        drawNext(gObject[k], ys);
    drawNext(*host(), ys);
    setupBackground(ys);
}

// The changed board dissolves in over the board's part of the stage.
void dissolveBoard()
{
    // The new board is composed in the background half, rows 480 to 959, and dissolved from there
    // to the visible half. The background is then restored so that no movable object stays in it,
    // and the exit sign and meter are put back.
    displayScreen(kScreenRows);
    dissolve(kBoardLeft, kScreenRows, kBoardWidth, kScreenRows, kBoardLeft, 0);
    RestoreBackground();
    setupBackground(kScreenRows);
}

void newBoardScreen()
{
    SetWatchCursor();
    RestoreBackground();
    setupScreen();
    dissolveBoard();
    SetArrowCursor();
}

void drawFrame()
{
    // The list is rebuilt on each frame. Clipping stops at row 480 during the update to keep the
    // animation out of the background half, then opens to 960 again for drawing there.
    gAnimCount = 0;
    for (int k = kFirstCanoeSlot; k < kFirstCanoeSlot + kCanoes; ++k)
        if (placed(&gObject[k]))
            cAddAnim(&gObject[k]);
    for (int k = kFirstTopSlot; k < kFirstCanoeSlot; ++k)
        if (placed(&gObject[k]))
            cAddAnim(&gObject[k]);
    if (placed(host()))
        cAddAnim(host());
    gClipBottom = kScreenRows;
    cUpdateAnim();
    gClipBottom = 2 * kScreenRows;
}

// The canoe's closed picture: this board's design.
void showClosed(int16_t i)
{
    // gCardBackIndex counts from 0 and animation steps from 1, hence the + 1.
    show(canoeObject(i), entry(int16_t(kEntryCanoe + i)), aoObjPos[i][0], aoObjPos[i][1], int16_t(gCardBackIndex + 1));
}

bool onCanoe(int16_t i, int16_t x, int16_t y)
{
    // Tests the closed picture's frame at the canoe's fixed place, not the object's current one,
    // so a canoe in mid-twitch would be hit in the same area.
    FRAME f{};
    return cGetAnimFrame(&f, entry(int16_t(kEntryCanoe + i)), int16_t(gCardBackIndex + 1), aoObjPos[i][0],
                         aoObjPos[i][1]) >= 0 &&
           cFrameSelected(&f, x, y);
}

// The opened pair goes: its pieces hidden, each closed canoe's picture
// back; matched canoes stay empty.
void closePair()
{
    gUpdateDrap = 0;
    for (int k = kFirstTopSlot; k < kFirstCanoeSlot; ++k)
        hide(&gObject[k]);
    // A canoe that counts as closed but shows no picture is one that was opened without a match.
    // The others are left alone.
    for (int16_t i = 0; i < kCanoes; ++i)
        if (gCloseDrap[i] == kClosed && placed(canoeObject(i)) && canoeObject(i)->next->cel < 0)
            showClosed(i);
    dissolveBoard();
}

void PickCanoe(int16_t p)
{
    // With a pair still open, the click opens nothing: it only makes the closing time pass, and
    // waiting() closes the pair on a later frame. Another click is needed to open a canoe.
    if (gUpdateDrap) {
        gCloseTime = 0;
        return;
    }
    judgeOpening(p, now());
    twoPieceObj = level == 3 ? 1 : 0;
    actionAnn = 0;
    soundPlayAnn = 0;
    animSeq = kAnnounce;
    hide(canoeObject(p));
    // The first and the second opened canoe have separate slots so both can show at once; the slot
    // after each top holds its bottom piece.
    const int16_t slot = firstCard ? kFirstTopSlot : kSecondTopSlot;
    const int16_t x = aoObjPos[p][0];
    const int16_t y = aoObjPos[p][1];
    ACT* top = &gObject[slot];
    if (placed(top) && top->anim)
        show(top, top->anim, x, y, int16_t(ObjectA[p] + 1));
    ACT* bottom = &gObject[slot + 1];
    if (level == 3 && placed(bottom) && bottom->anim)
        show(bottom, bottom->anim, x, int16_t(y + kBottomDrop), int16_t(ObjectB[p] + 1));
    // Comes after all the hide and show calls, since it draws the objects' next pictures.
    dissolveBoard();
}

// The host names the opened canoe's pictures: he raises his arm, points
// while the top's name is said (and, with two pieces, the bottom's),
// lowers his arm and rests.
void QVAnnounce()
{
    // Does at most one step per frame. With two pieces, step 2 moves to kAnnounceBottom and sets
    // step 1 again; announceBottom starts the second name and hands back to step 2 here, which now
    // lowers the arm because animSeq is no longer kAnnounce.
    switch (actionAnn) {
    case 0:
        hostPose(kRaise);
        actionAnn = 1;
        break;
    case 1:
        if (playing(host()))
            break;
        hostPose(kPoint);
        {
            const int16_t name[] = {gSndObjA, 0};
            startTalk(name);
        }
        soundPlayAnn = 1;
        actionAnn = 2;
        break;
    case 2:
        if (!stepTalk())
            break;
        soundPlayAnn = 0;
        if (animSeq == kAnnounce && twoPieceObj) {
            animSeq = kAnnounceBottom;
            actionAnn = 1;
            break;
        }
        hostPose(kLower);
        actionAnn = 3;
        break;
    default:
        if (playing(host()))
            break;
        hostRest();
        actionAnn = 0;
        animSeq = kAfterAnnounce;
        break;
    }
}

// The bottom's name, still pointing.
void announceBottom()
{
    if (!twoPieceObj) {
        animSeq = kAfterAnnounce;
        return;
    }
    // Only the start differs from the top's name: the arm is already pointing, so no raise is
    // awaited. The later steps are QVAnnounce's.
    if (actionAnn == 1) {
        const int16_t name[] = {gSndObjB, 0};
        startTalk(name);
        soundPlayAnn = 1;
        actionAnn = 2;
        return;
    }
    QVAnnounce();
}

void startTwitch()
{
    soundPlayAnn = 0;
    // Half the time the host twitches, otherwise a closed canoe does. The random number picks
    // picture and sound together, so r = 1 gives the second twitch with sound 1572.
    if (xRandom(2) == 0) {
        const int16_t r = xRandom(2);
        twitchAO = kHostSlot;
        twitchSnd = int16_t(kHostTwitchSound + r);
        show(host(), entry(int16_t(kHostTwitch + r)), kHostX, kHostY, 1);
        animSeq = 10;
        return;
    }
    // Gathers the closed canoes first so that the draw is even among them and never falls on an
    // opened or matched one.
    int16_t closed[kCanoes];
    int16_t n = 0;
    for (int16_t i = 0; i < kCanoes; ++i)
        if (gCloseDrap[i] == kClosed)
            closed[n++] = i;
    // With none closed, waiting resumes at once; idleProc has already renewed the deadline in this
    // state, so this does not repeat on every frame.
    if (n == 0) {
        animSeq = kWaiting;
        return;
    }
    const int16_t c = closed[xRandom(n)];
    twitchAO = int16_t(kFirstCanoeSlot + c);
    twitchSnd = int16_t(kCanoeTwitchSound + gCardBackIndex);
    show(canoeObject(c), entry(int16_t(kEntryTwitch + gCardBackIndex)), aoObjPos[c][0], aoObjPos[c][1], 1);
    animSeq = 10;
}

void endTwitch()
{
    if (twitchAO == kHostSlot)
        hostRest();
    else
        showClosed(int16_t(twitchAO - kFirstCanoeSlot));
    animSeq = kWaiting;
}

void updateLevel()
{
    zntUpdateLevel(kGame);
}

void exitActivity()
{
    stopTalk();
    gTransitionSound = int16_t(kLeaveSound + xRandom(2));
    // An earned key changes the transition, and it leads to the gateway only when the finale is
    // available too; otherwise the scene comes next.
    gTransitionFlag = gKeyEarned ? kKeyTransition : kLeaveTransition;
    if (gKeyEarned && FinaleAvailable()) {
        UpdateTickets();
        gMainNewProc = GateWayDriver;
    } else {
        gMainNewProc = SceneDriver;
    }
}

void waiting()
{
    // Closing an open pair comes before any idle hint or twitch, and uses up this frame.
    if (gUpdateDrap && now() > gCloseTime) {
        closePair();
        return;
    }
    // An even choice between a hint (state 5) and a twitch (state 9).
    if (now() > gElapsedTime)
        animSeq = xRandom(2) ? int16_t(9) : int16_t(5);
}

void stateStep()
{
    switch (animSeq) {
    case 0:
        talk = HostTalk{};
        talking = false;
        animSeq = 1;
        break;
    case 1:
        // Only a player at level 0 with no key progress skips the welcome; state 2 then sends that
        // player to the introduction. The mask keeps the list index in range as long as
        // kWelcomeLists is a power of two.
        if (level > 0 || keyPos > 0)
            say(welcLevelLst[gWelcomeFlag & (kWelcomeLists - 1)], 2);
        else
            animSeq = 2;
        break;
    case 2:
        animSeq = level == 0 && keyPos == 0 ? int16_t(3) : kWaiting;
        break;
    case 3:
        say(introSnd, 4);
        break;
    case 4:
    case 7:
        animSeq = kWaiting;
        break;
    case 5:
        // Goes round in order: from -1 the first hint is 25468, and after 25475 the count reaches
        // 8 and returns to 0.
        if (++gHintCount >= kHints)
            gHintCount = 0;
        gSoundID = int16_t(kHintBase + gHintCount);
        animSeq = 6;
        break;
    case 6:
        say(faceSnd, 7);
        break;
    case kWaiting:
        waiting();
        break;
    case 9:
        startTwitch();
        break;
    case 10:
        // Here soundPlayAnn means the twitch's sound has been started, so it plays once and not on
        // every frame.
        if (!soundPlayAnn) {
            SoundStart(twitchSnd);
            soundPlayAnn = 1;
        }
        if (!playing(&gObject[twitchAO])) {
            soundPlayAnn = 0;
            animSeq = 11;
        }
        break;
    case 11:
        endTwitch();
        break;
    case kAnnounce:
        QVAnnounce();
        break;
    case kAnnounceBottom:
        announceBottom();
        break;
    case kAfterAnnounce:
        // After the name: the first of two waits for its partner, a match
        // is praised.
        if (!talking) {
            // Waits for a sound still playing. This is checked only before the talk starts,
            // because the talk's own sound would otherwise hold the state here.
            if (SoundTest())
                break;
            // A first canoe goes back to waiting with its pieces still shown; a mismatch skips the
            // praise and goes on to the help.
            if (firstCard || gWrongFlag) {
                animSeq = firstCard ? kWaiting : kAfterPraise;
                break;
            }
            gSoundID = gSndMatch;
        }
        say(faceSnd, kAfterPraise);
        break;
    case kAfterPraise:
        // A mismatch: the help, when a lapse chose one.
        if (!talking) {
            if (SoundTest())
                break;
            if (!gWrongFlag || firstCard) {
                animSeq = kJudgeBoard;
                break;
            }
        }
        say(smartHelpList, kJudgeBoard);
        break;
    case kJudgeBoard:
        if (!gBoardDone) {
            animSeq = kWaiting;
            break;
        }
        // Cleared on use, so one finished board is counted once.
        gBoardDone = 0;
        keyIncrement = zntEndProblem(kGame, 1, kNoProblem, 1, entry(kEntryMeter));
        // A result of -1 means the key is earned and the game is left; with other results the
        // praise and a new board follow.
        if (keyIncrement == -1) {
            gKeyEarned = 1;
            updateLevel();
            animSeq = kLeave;
        } else {
            animSeq = 17;
        }
        break;
    case 17:
        gSoundID = int16_t(kBoardPraise + xRandom(5));
        animSeq = 18;
        break;
    case 18:
        if (talking || !SoundTest())
            say(faceSnd, 19);
        break;
    case 19:
        // The level's own line is said only at sublevel 1 with an empty meter, for example 25466
        // at level 2; otherwise one of three general lines is drawn.
        gSoundID = subLevel == 1 && keyPos == 0 ? int16_t(kFirstKeyStep + level) : int16_t(kNextBoard + xRandom(3));
        animSeq = 20;
        break;
    case 20:
        if (talking || !SoundTest())
            say(faceSnd, 21);
        break;
    case 21:
        gZNTAutoLeveled = 0;
        generateProblem();
        newBoardScreen();
        animSeq = kWaiting;
        break;
    case kLeave:
        stopTalk();
        animSeq = 23;
        break;
    case 23:
        exitActivity();
        animSeq = kGone;
        break;
    default:
        break;
    }
}

void idleProc()
{
    // Nothing is stepped or drawn until the opening sound ends, whether by itself or cut by a
    // click or key.
    if (animSeq == -1) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    // Back from the grown-ups' overlay at another level: a new board.
    if (UpdateBackground()) {
        // A board for the old level is dropped whatever state it was in, except when the game is
        // already leaving.
        if (GetUserLevel(kGame) != level && animSeq < kLeave) {
            stopTalk();
            hostRest();
            generateProblem();
            newBoardScreen();
            animSeq = kWaiting;
        }
        setupBackground(kScreenRows);
    }
    // Renewed in every state but waiting, so the 30 seconds count from the moment waiting begins.
    if (animSeq != kWaiting)
        gElapsedTime = now() + kIdleMs;
    stateStep();
    drawFrame();
}

void screenHandler()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    if (animSeq >= kLeave)
        return;
    FRAME exitSign{};
    // Tested before the state checks below, so the exit sign works even while a twitch or the
    // board's end ignores other clicks.
    if (cGetAnimFrame(&exitSign, entry(kEntryExit), 1, kExitX, kExitY) >= 0 && cFrameSelected(&exitSign, x, y)) {
        animSeq = kLeave;
        return;
    }
    // Speech is cut but the click is not used up: it goes on to the canoe test below, so one click
    // can silence the host and open a canoe.
    if (animSeq < kWaiting) {
        stopTalk();
        hostRest();
        animSeq = kWaiting;
    } else if (animSeq == kAfterAnnounce || animSeq == kAfterPraise) {
        stopTalk();
        // Goes to kJudgeBoard and not straight to waiting, so that a finished board is still
        // noticed.
        animSeq = kJudgeBoard;
    } else if (animSeq == kAnnounce || animSeq == kAnnounceBottom) {
        stopTalk();
        hostRest();
        actionAnn = 0;
        soundPlayAnn = 0;
        animSeq = kAfterAnnounce;
    } else if (animSeq > kWaiting) {
        // Twitches and the steps at the board's end are not interrupted.
        return;
    }
    gElapsedTime = now() + kIdleMs;
    for (int16_t i = 0; i < kCanoes; ++i) {
        if (gCloseDrap[i] == kClosed && onCanoe(i, x, y)) {
            PickCanoe(i);
            return;
        }
    }
    // A click on the host asks for a hint. During a hint it cuts the current one and starts the
    // next, since the state was set to waiting above.
    if (animSeq == kWaiting && placed(host()) && cFrameSelected(&host()->next->f, x, y))
        animSeq = 5;
}

void keyEventHandler()
{
    const int16_t code = gEventCode;
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    if (animSeq > kWaiting && animSeq != kAfterPraise)
        return;
    if (animSeq == 1) {
        // The welcome's speech is cut; its list goes on.
        SoundStop();
    } else if (animSeq < kWaiting) {
        stopTalk();
        hostRest();
        animSeq = kWaiting;
    }
    gElapsedTime = now() + kIdleMs;
    // The meter is compared before and after the key, so only a key press that fills it counts as
    // earning; a meter that was already full does not.
    const bool full = GetUserKeyPos(kGame) >= kKeyMeterFull;
    zntCheatKeys(code, kGame, entry(kEntryMeter));
    if (!full && GetUserKeyPos(kGame) >= kKeyMeterFull)
        gKeyEarned = 1;
    switch (code) {
    case '1':
    case kKeyF1:
        // States below waiting, other than the welcome, were set to waiting above, so pressing the
        // key during a hint brings the next one.
        if (animSeq == kWaiting)
            animSeq = 5;
        break;
    case kSpace:
        if (animSeq == kWaiting)
            SoundStart(int16_t(kClickSounds + xRandom(5)));
        break;
    case kCtrlL:
        zntShowDebug(kGame);
        break;
    case kCtrlP:
        gPopNewProc = PopDriver;
        break;
    case kEscape:
        animSeq = kLeave;
        break;
    default:
        break;
    }
}

void driverDispose()
{
    talk = HostTalk{};
    talking = false;
    UpdatePlayerRec();
    ResetHandlers();
    FreeLIPS();
    cFreeImages();
}

} // namespace

// Runs for the first board and each new one. It needs the images loaded and generateProblem done,
// because the closed canoes show that board's design.
void setupScreen()
{
    for (int k = kHostSlot; k < kFirstCanoeSlot + kCanoes; ++k)
        gObject[k] = ACT{};
    for (int16_t k = 0; k < 4; ++k) {
        // k = 0 to 3 takes entries kEntryBoard + 0, + 2, + 1 and + 3: in the entries the two tops
        // come first, then the two bottoms, while the slots alternate.
        ACT* piece = &gObject[kFirstTopSlot + k];
        // Slots 3 and 5 the tops, 4 and 6 the bottoms.
        const int16_t e = k % 2 == 0 ? int16_t(kEntryBoard + k / 2) : int16_t(kEntryBoard + 2 + k / 2);
        // The piece keeps its animation but starts hidden in both its current and next picture;
        // PickCanoe later reads that animation to show it.
        if (cInitImage(piece, entry(e), 0, 0, 1))
            piece->next->cel = piece->curr->cel = kStepEnd;
    }
    for (int16_t i = 0; i < kCanoes; ++i)
        showClosed(i);
    hostRest();
}

} // namespace canoe

void InitCanoeMatch()
{
    // The hint count is reset here and not in the driver, so the hints go on from where they were
    // when the game is entered again.
    canoe::gWelcomeFlag = 0;
    canoe::gHintCount = -1;
}

void CanoeMatchDriver()
{
    using namespace canoe;
    QMXTrace("CanoeMatchDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    // The game writes no text: the font is held only while it builds.
    const int16_t font = fntNew(kFont);
    loadImages();
    gKeyEarned = 0;
    talk = HostTalk{};
    talking = false;
    // Comes before the welcome's choice and setupScreen, which use the level, sublevel and design
    // of the new board.
    generateProblem();
    animSeq = -1;
    // Two welcomes for each sublevel, one drawn at random: level 2, sublevel 1 gives 8 + 2 - 2, so
    // 8 or 9.
    gWelcomeFlag = int16_t(4 * level + 2 * subLevel - 2 + xRandom(2));
    gToGWfrom = 1;
    setupScreen();
    displayScreen(0);
    // The visible half gets the whole board, the background half only the exit sign and meter;
    // movable objects drawn there would remain behind when they move.
    setupBackground(kScreenRows);
    fntDispose(font);
    SetupHandlers(keyEventHandler, screenHandler, driverDispose, idleProc);
}
