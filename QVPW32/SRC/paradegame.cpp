// The pattern game's screen: the street with the parade and the
// bleachers, the host Huz and his talk, the game's states from the welcome
// through the judging to the march, the carrying away of wrong marchers,
// the idle actions and timed help, and the keys and mouse.
#include "activities.h"
#include "patternparade.h"
#include "shipshape.h"

#include "dispatch.h"
#include "gateway.h"
#include "hosttalk.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "popup.h"
#include "scene.h"
#include "zntprogress.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"
#include "wsndfile.h"

#include <algorithm>
#include <vector>

namespace parade {

namespace {

// The shape game's object helpers serve every game's objects.
using ship::entry;
using ship::hasNextStep;
using ship::hideNext;
using ship::placed;
using ship::show;

constexpr int16_t kBackground = 24408;
constexpr int16_t kFont = 1014;
constexpr int16_t kExitX = 550;
constexpr int16_t kExitY = 406;
constexpr int16_t kLeaveSound = 32025;
constexpr int16_t kLeaveTransition = 23;
constexpr int16_t kKeyTransition = 30;
constexpr int16_t kFootY = 328;
constexpr int16_t kHostX = 48;
constexpr int16_t kHostY = 242;
// Counted from the last input or the last frame outside state 7, because idleProc pushes this
// deadline on in the other states.
constexpr uint32_t kHintMs = 30000;
constexpr uint32_t kIdleMs = 10000;
// Unlike the two idle periods, this one is pushed on by input but not by frames spent in other
// states, so it can run out during a speech and take effect as soon as state 7 returns.
constexpr uint32_t kHelpMs = 40000;
constexpr uint32_t kBlinkMs = 1000;
constexpr int16_t kWhistleSound = 9200;
constexpr int16_t kWrongSound = 9210;
constexpr int16_t kMarchCycles = 8;
constexpr int16_t kCheerStep = 52;
// The on-the-spot loop: after step 92 the count falls back to 81 and the marchers jump back by the
// 11 steps they moved in between.
constexpr int16_t kMarchLoopFrom = 81;
constexpr int16_t kMarchLoopTo = 92;
constexpr int16_t kMarchStepPx = 4;
// A seat that has just landed after dropping back (while the others bounce).
constexpr int16_t kLanded = 4;

// The image list's fixed entries (aoRes order).
enum : int16_t {
    // The values are positions in the image list, so they must follow the order of aoRes, which
    // loadImages loads first into an emptied list.
    eHost,
    eTalk1,
    eTalk2,
    eConduct,
    eExit,
    eMeter,
    ePlace,
    eSeat,
    eWhistle,
    eWhimsy1,
    eWhimsy,
    // Stands for three entries, 11 to 13; startParade adds 0, 1 or 2 to it, so these pictures must
    // stay next to each other.
    eSparkle,
    eBalloon = 14,
    eSaucer = 16,
    kFixedEntries = 18,
};
const int16_t aoRes[kFixedEntries] = {5000, 5010, 5011, 5001, 212,  504,  6120, 6100, 5002,
                                      5003, 5004, 5050, 5051, 5052, 6850, 7840, 7350, 6340};

// Objects of gObject.
constexpr int kSeatSlot = 0;
// Six seats take slots 0 to 5, six places 6 to 11, the host 12, the extras 13 to 18 and the
// sparkle 19. Moving one base means moving the ones after it.
constexpr int kPlaceSlot = 6;
constexpr int kHostSlot = 12;
constexpr int kExtraSlot = 13;
// Three carriers with one marcher each; carryAway stops at three for this reason. The reward
// pictures use the same slots.
constexpr int kExtraSlots = 6;
constexpr int kSparkleSlot = 19;
constexpr int kSlots = 20;
ACT* const hostInfo = &gObject[kHostSlot];

const int16_t aoSit4Pos[4][2] = {{168, 90}, {248, 90}, {328, 90}, {408, 90}};
const int16_t aoSit5Pos[5][2] = {{248, 57}, {340, 57}, {202, 90}, {294, 90}, {386, 90}};
// The upper row (y 57) comes before the lower one (y 90), so drawObjects paints the lower row over
// the upper, and screenHandler tests seats from the last to the first to match.
const int16_t aoSit6Pos[6][2] = {{217, 57}, {309, 57}, {401, 57}, {168, 90}, {260, 90}, {352, 90}};
// Per kind 1 to 4: the carrier's offset from the place and its picture.
const int16_t aoBalloonPos[4][3] = {{-133, -268, 6850}, {-133, -268, 6850}, {-234, -324, 7840}, {-234, -324, 7840}};
const int16_t aoUFOPos[4][3] = {{141, -266, 6340}, {-133, -268, 6850}, {-187, -305, 7350}, {-234, -324, 7840}};
// The sparkle's offset from a marcher: two for otters and foxes (5050,
// 5051), one for bears and pigs (5052).
const int16_t sparklePos[3][2] = {{-10, 50}, {-43, 20}, {1, 30}};
// Each row is x, y and picture. startParade shows rows 0 and 1 for a gained level below 3, then
// one or two rows chosen by the level.
const int16_t rewardPos[6][3] = {{596, 235, 5024}, {424, 196, 5040}, {40, -30, 5043},
                                 {40, -30, 5033},  {415, 239, 5031}, {415, 239, 5032}};
// Clap sounds by animation step, per kind.
const int16_t clapOtter[] = {6, 3890, 11, 3890, 0};
const int16_t clapFox[] = {5, 3891, 7, 3891, 9, 3891, 11, 3891, 0};
const int16_t clapBear[] = {3, 3890, 5, 3890, 7, 3890, 9, 3890, 11, 3890, 0};
const int16_t clapPig[] = {3, 3892, 5, 3892, 7, 3892, 9, 3892, 11, 3892, 0};
// Indexed by kind minus 1, so clapFrame clamps the kind to 1 to 4 first.
const int16_t* const clapList[4] = {clapOtter, clapFox, clapBear, clapPig};

// The host's talk, one entry a frame.
HostTalk talk;
// An image list entry, not a picture id; animateFrame compares it with the enum to decide how the
// host's picture goes on.
int16_t hostPose = eHost;
int16_t gParadeFont;
// -1 means that no seat holds a balloon.
int16_t balloonSeat[2] = {-1, -1};
int16_t dropFrame;
int16_t marchStep;
int16_t idleTurn;
int16_t clapSeat = -1;
int16_t blinkSeat;
int16_t carried;
// This and the next three hold the timer reading at which something falls due, not a length of
// time.
uint32_t gElapsedTime;
uint32_t gIdleTime;
uint32_t gSmHelpTime;
uint32_t gBlinkTime;
// The pictures loaded for the problem after its pattern's, by id.
std::vector<std::pair<int16_t, int16_t>> extras;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void restartIdleTimers()
{
    gElapsedTime = now() + kHintMs;
    gIdleTime = now() + kIdleMs;
}

void restartTimers()
{
    restartIdleTimers();
    gSmHelpTime = now() + kHelpMs;
}

// A picture of the problem beyond its pattern's three: loaded on first use.
A* picture(int16_t id)
{
    // The search covers just what this function loaded for the current problem, so each id is
    // loaded once per problem.
    for (const auto& [loaded, at] : extras)
        if (loaded == id)
            return entry(at);
    // With a full list the result is null, so code that steps or draws an object has to test its
    // anim first, as stepOn, carrying and drawObjects do.
    if (aoCount >= kMaxImages)
        return nullptr;
    cLoadImage(id);
    // Relies on cLoadImage having appended the picture, which makes its position the last one in
    // the list.
    extras.emplace_back(id, int16_t(aoCount - 1));
    return entry(int16_t(aoCount - 1));
}

void nextProblem()
{
    // The noted positions belong to the old problem's image list; kept, they would make picture()
    // hand out entries that no longer match their ids.
    extras.clear();
    generateProblem();
}

void loadImages()
{
    cFreeImages();
    extras.clear();
    // Must run on the emptied list: only then does aoRes[0] land at entry 0 and the enum hold.
    for (int16_t id : aoRes)
        cLoadImage(id);
}

const int16_t (*seatTable())[2]
{
    // Four seats or fewer share the single-row table, so three seats use its first three columns
    // and leave the right one free.
    return bleacherCount <= 4 ? aoSit4Pos : bleacherCount == 5 ? aoSit5Pos : aoSit6Pos;
}

int16_t seatX(int16_t s)
{
    // An index past the end takes the last seat's position. At least one seat is needed, since
    // clamp requires the upper bound not to lie below the lower one.
    return seatTable()[std::clamp<int16_t>(s, 0, int16_t(bleacherCount - 1))][0];
}

int16_t seatY(int16_t s)
{
    return seatTable()[std::clamp<int16_t>(s, 0, int16_t(bleacherCount - 1))][1];
}

bool large(uint16_t e)
{
    // Kinds 3 and 4, the bears and pigs, have pictures that need other offsets: 22 pixels lower on
    // a seat, and their own corner at a place.
    return kindOf(e) >= 3;
}

int16_t placeX(int16_t k)
{
    // A full row starts at 134 with steps of 84. A shorter row uses steps of 94, and each missing
    // place moves its start right by half a step, 47 pixels, which keeps it centred: with two
    // missing it starts at 94 + 94 = 188.
    return paradeCount == kPlaces ? int16_t(134 + 84 * k) : int16_t(94 + (kPlaces - paradeCount) * 94 / 2 + 94 * k);
}

int16_t marcherX(int16_t k)
{
    return int16_t(placeX(k) - (large(paradeIndex[k]) ? 20 : 5));
}

int16_t marcherY(int16_t k)
{
    // Gives the picture's top edge, measured up from the foot line: 328 - 83 = 245 for a large
    // marcher, 328 - 120 = 208 for a small one.
    return int16_t(kFootY - (large(paradeIndex[k]) ? 83 : 120));
}

int16_t critterPicture(uint16_t e, int16_t pose)
{
    return int16_t(critterBase(e, level) + pose);
}

// The seat's picture by its state (updateBleacherPos).
void updateBleacherPos(int16_t s)
{
    ACT* o = &gObject[kSeatSlot + s];
    const int16_t x = seatX(s);
    const int16_t y = seatY(s);
    const uint16_t e = bleacherIndex[s];
    const int16_t lift = large(e) ? 22 : 0;
    // The picture follows from the state alone, so whoever changes bleacherSeqPos must call this
    // afterwards. A state without a case leaves the old picture standing.
    switch (bleacherSeqPos[s]) {
    case kSeatSeated:
        show(o, entry(patternEntry(seatField[s], kSeated)), x, int16_t(y + lift), 1);
        break;
    case kSeatChosen:
        show(o, entry(patternEntry(seatField[s], kChosen)), x, int16_t(y + lift), 0);
        break;
    // All three look like an empty seat; a dropping critter is drawn over this later by state 22
    // and dropStep. The variant of the seat's own critter picks the step, so the empty seat still
    // tells whose it is.
    case kSeatDropping:
    case kSeatGone:
    case kSeatEmpty:
        show(o, entry(eSeat), int16_t(x + 5), int16_t(y + 77), variantOf(e));
        break;
    default:
        break;
    }
}

// The place's marcher, or the empty place.
void updatePlace(int16_t k, int16_t pose = kStanding)
{
    ACT* o = &gObject[kPlaceSlot + k];
    // A zero in paradeIndex marks an empty place, here and throughout the march and the input
    // code.
    if (paradeIndex[k] == 0) {
        show(o, entry(ePlace), placeX(k), kFootY, 0);
        return;
    }
    // Standing pictures were loaded with the pattern and are found by field; other poses depend on
    // the critter itself and are loaded when first asked for.
    A* anim = pose == kStanding ? entry(patternEntry(paradeField[k], kStanding))
                                : picture(critterPicture(paradeIndex[k], pose));
    show(o, anim, marcherX(k), marcherY(k), 0);
}

// The build of the screen for the current problem (setupScreen).
void setupScreen()
{
    // Wipes every slot, including the sparkle, which clearExtras does not reach; without this it
    // would stay on into the next problem.
    for (int k = 0; k < kSlots; ++k)
        gObject[k] = ACT{};
    for (int16_t s = 0; s < bleacherCount; ++s)
        updateBleacherPos(s);
    for (int16_t k = 0; k < paradeCount; ++k)
        updatePlace(k);
    hostPose = eHost;
    show(hostInfo, entry(eHost), kHostX, kHostY, 1);
    balloonSeat[0] = balloonSeat[1] = -1;
    clapSeat = -1;
}

void setupBackground(int16_t ys)
{
    // ys is 0 for the visible screen and 480 for the page below it, where the clean background is
    // kept.
    AODrawCel(entry(eExit), 0, kExitX, int16_t(kExitY + ys));
    zntDrawKeyPos(kGame, entry(eMeter), 0);
}

void drawObjects(int16_t ys)
{
    for (int k = 0; k < kSlots; ++k) {
        const ACT& o = gObject[k];
        // Reads next rather than curr, because the objects have only just been placed and no frame
        // has been shown yet.
        if (placed(&o) && o.anim && o.next->cel >= 0)
            AODrawCel(o.anim, o.next->cel, o.next->f.xL, int16_t(o.next->f.yT + ys));
    }
    setupBackground(ys);
    // Drawing straight to the screen leaves the background page without the exit sign and meter,
    // so they are added there too.
    if (ys == 0)
        setupBackground(480);
}

void newProblem()
{
    SetWatchCursor();
    // The new screen is built on the page at 480 and dissolved in from there. The objects must
    // then come off that page again, hence the second RestoreBackground, which also makes it
    // necessary to redraw the exit sign and meter.
    nextProblem();
    RestoreBackground();
    setupScreen();
    drawObjects(480);
    dissolve(0, 480, 640, 400, 0, 0);
    RestoreBackground();
    setupBackground(480);
    SetArrowCursor();
    // Skips states 0 and 1, so the welcome is spoken when the game is entered and not before every
    // problem.
    animSeq = 2;
}

void exitActivity()
{
    gMainNewProc = SceneDriver;
    gTransitionFlag = kLeaveTransition;
    // One of two sounds, 32025 or 32026.
    gTransitionSound = int16_t(kLeaveSound + xRandom(2));
}

// The game is over with a key: the ticket goes to Jov, and the gateway
// follows when the finale has opened.
void leaveWithKey()
{
    gTransitionFlag = kKeyTransition;
    gTransitionSound = int16_t(kLeaveSound + xRandom(2));
    gMapFlag = -1;
    UpdateTickets();
    // Asked after UpdateTickets, so the choice between gateway and scene rests on the updated
    // tickets.
    gMainNewProc = FinaleAvailable() ? GateWayDriver : SceneDriver;
}

// --- The host's talk -----------------------------------------------------

void setHostPose(int16_t pose, int16_t step)
{
    hostPose = pose;
    show(hostInfo, entry(pose), kHostX, kHostY, step);
}

void mouth(int16_t m)
{
    // Mouth values 0 to 8 become steps 1 to 9; a value outside is clamped, so 12 gives step 9.
    if (placed(hostInfo) && hostInfo->anim)
        ship::setStep(hostInfo, int16_t(std::clamp<int16_t>(m, 0, 8) + 1));
}

void hush()
{
    // With the list gone stepTalk no longer advances the state, so a caller that breaks off a
    // speech must set animSeq itself or it would wait there for good.
    talk = HostTalk{};
    FreeLIPS();
    SoundStop();
}

void waveBalloons();

// Poses 1 to 3: at rest, talking, talking on; in the introduction, 3 also
// makes the two balloon holders wave.
void talkPose(int16_t v)
{
    // Any value other than 1 or 2 gives the second talking picture.
    setHostPose(int16_t(v == 1 ? eHost : v == 2 ? eTalk1 : eTalk2), 1);
    if (v == 3 && animSeq == 3)
        waveBalloons();
}

void startTalk(const int16_t* list)
{
    // Starting from a fresh HostTalk drops the position of the previous speech. The state is left
    // alone; callers set animSeq to one whose step calls stepTalk.
    talk = HostTalk{};
    talk.list = list;
    talk.pose = talkPose;
}

// One entry a frame; the list's end advances the state.
void stepTalk()
{
    if (!talk.list)
        return;
    StepHostTalk(talk, mouth, attributeID, 0);
    // The list turns null when the speech has ended. The numbering of the states depends on this
    // step: 1 goes to 2, 3 to 4, 6 to 7, 11 to 12, 15 to 16 and 20 to 21, so a speaking state must
    // be followed directly by its successor.
    if (!talk.list)
        ++animSeq;
}

// --- Seats, balloons and the parade's pictures ------------------------------

void playSalute(int16_t v, int16_t flag)
{
    SoundStart(saluteSound(v, flag));
}

void chooseSeat(int16_t s)
{
    // Seats any chosen critter again first, which keeps at most one chosen at a time; chosenSeat
    // returns the first it finds and relies on that.
    for (int16_t t = 0; t < bleacherCount; ++t)
        if (bleacherSeqPos[t] == kSeatChosen) {
            bleacherSeqPos[t] = kSeatSeated;
            updateBleacherPos(t);
        }
    selectBleacher(s);
    updateBleacherPos(s);
    playSalute(critterId(bleacherIndex[s]), 1);
}

void sendToParade(int16_t s, int16_t place)
{
    // Cuts the salute begun by chooseSeat, even when the place is then refused. A negative result
    // from addToParade means nothing to redraw.
    SoundStop();
    const int16_t k = addToParade(s, place);
    if (k < 0)
        return;
    updateBleacherPos(s);
    updatePlace(k);
}

void takeBack(int16_t s)
{
    // The critter's former place comes back as the result, so that both its seat and the place can
    // be redrawn.
    const int16_t k = removeFromParade(s);
    if (k < 0)
        return;
    updateBleacherPos(s);
    updatePlace(k);
}

// The marcher performs its salute.
void animateParade(int16_t k)
{
    // The flag makes animateFrame step the salute and, at its end, put the standing picture back.
    paradeAnim[k] = 1;
    updatePlace(k, kSaluting);
    playSalute(critterId(paradeIndex[k]), 1);
}

// Two seats' critters hold balloons for the introduction.
void introduceBalloons()
{
    balloonSeat[0] = balloonSeat[1] = -1;
    if (bleacherCount < 2)
        return;
    balloonSeat[0] = xRandom(bleacherCount);
    // Draws from one seat fewer and skips over the first pick, so the two always differ without a
    // retry. With five seats and a first pick of 2, draws 0 and 1 stay, while 2 and 3 become 3 and
    // 4.
    balloonSeat[1] = xRandom(int16_t(bleacherCount - 1));
    if (balloonSeat[1] >= balloonSeat[0])
        ++balloonSeat[1];
    for (int16_t s : balloonSeat) {
        const uint16_t e = bleacherIndex[s];
        show(&gObject[kSeatSlot + s], picture(critterPicture(e, kIntroduced)), seatX(s),
             int16_t(seatY(s) + (large(e) ? 22 : 0)), 0);
        // Keeps animateFrame stepping and repeating the picture until seatBalloonsDown sets the
        // seat still.
        bleacherAnim[s] = kWaveMove;
    }
}

void waveBalloons()
{
    for (int16_t s : balloonSeat) {
        if (s < 0)
            continue;
        const uint16_t e = bleacherIndex[s];
        show(&gObject[kSeatSlot + s], picture(critterPicture(e, kWaving)), seatX(s),
             int16_t(seatY(s) + (large(e) ? 22 : 0)), 0);
    }
}

void seatBalloonsDown()
{
    for (int16_t& s : balloonSeat) {
        if (s >= 0) {
            bleacherAnim[s] = kStill;
            updateBleacherPos(s);
        }
        // Forgetting the seat makes a second call harmless, as when a click in state 5 or 6 comes
        // after the introduction has ended.
        s = -1;
    }
}

void clearExtras()
{
    // Covers slots 13 to 18 and leaves the sparkle in 19.
    for (int k = kExtraSlot; k < kExtraSlot + kExtraSlots; ++k)
        hideNext(&gObject[k]);
}

// The wrong marchers are lifted away, each by a balloon (level 0) or a
// flying saucer, and their seats take them back.
void carryAway()
{
    int16_t wrong[kPlaces];
    const int n = countWrongPlaces(wrong);
    carried = 0;
    // Each wrong marcher takes two extra slots, the even one for the carrier and the odd one for
    // the marcher, so three fill all six; a fourth gets no carrier here.
    for (int i = 0; i < n && i < 3; ++i) {
        const int16_t k = wrong[i];
        const uint16_t e = paradeIndex[k];
        const int16_t kind = std::clamp<int16_t>(kindOf(e), 1, 4);
        const int16_t(*carrier)[3] = level == 0 ? aoBalloonPos : aoUFOPos;
        ACT* lift = &gObject[kExtraSlot + 2 * i];
        ACT* marcher = &gObject[kExtraSlot + 2 * i + 1];
        show(lift, picture(carrier[kind - 1][2]), int16_t(placeX(k) + carrier[kind - 1][0]),
             int16_t(kFootY + carrier[kind - 1][1]), 0);
        const int16_t carriedPicture = int16_t(critterBase(e, level) + carriedOffset(kind, level));
        show(marcher, picture(carriedPicture), marcherX(k), marcherY(k), 0);
        // Comes after both pictures are placed, because marcherX and marcherY read paradeIndex[k]
        // and the critter goes back to its seat here.
        restoreBleacher(k);
        updatePlace(k);
        ++carried;
    }
    for (int16_t s = 0; s < bleacherCount; ++s)
        updateBleacherPos(s);
}

// One frame of the carrying: true while a carrier still rises.
bool carrying()
{
    bool any = false;
    for (int i = 0; i < carried; ++i) {
        for (ACT* o : {&gObject[kExtraSlot + 2 * i], &gObject[kExtraSlot + 2 * i + 1]}) {
            if (!placed(o) || !o->anim || o->next->cel < 0)
                continue;
            // An object is finished when its pictures run out, not at a certain height; carrier
            // and marcher may end in different frames.
            if (!hasNextStep(o)) {
                hideNext(o);
                continue;
            }
            cProcessAnim(o);
            // Keeps the step just reached and moves the object up 20 pixels. The result is false
            // only in a frame where nothing moved, and state 17 waits for that.
            cSetAnimPos(o, o->anim, o->next->seqPos, o->x, int16_t(o->y - 20));
            any = true;
        }
    }
    return any;
}

bool anyDropping()
{
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] == kSeatDropping)
            return true;
    return false;
}

// The seats whose critter drops back: lifted 100 pixels, then down 20 a
// frame; they land, the others bounce, all sit.
void dropStep()
{
    ++dropFrame;
    for (int16_t s = 0; s < bleacherCount; ++s) {
        ACT* o = &gObject[kSeatSlot + s];
        const int16_t y = int16_t(seatY(s) + (large(bleacherIndex[s]) ? 22 : 0));
        if (bleacherSeqPos[s] == kSeatDropping) {
            // State 22 has shown the critter 100 pixels up; frames 1 to 5 put it at 80, 60, 40, 20
            // and 0 above its seat, and frame 6 seats it.
            if (dropFrame <= 5) {
                show(o, entry(patternEntry(seatField[s], kSeated)), seatX(s), int16_t(y - 100 + 20 * dropFrame), 1);
            } else {
                bleacherSeqPos[s] = kSeatSeated;
                // Marks the critter that has just come down, so that it is left out of the bounce
                // in frames 6 and 7.
                bleacherAnim[s] = kLanded;
                updateBleacherPos(s);
            }
        } else if (bleacherSeqPos[s] == kSeatSeated && bleacherAnim[s] != kLanded) {
            // The critters already seated jump up 2 pixels in the frame of the landing and are
            // back down in the next.
            if (dropFrame == 6)
                show(o, entry(patternEntry(seatField[s], kSeated)), seatX(s), int16_t(y - 2), 1);
            else if (dropFrame == 7)
                updateBleacherPos(s);
        }
    }
    if (dropFrame >= 8) {
        // The landing marks must go before play resumes, since idleActions gives idle moves only
        // to seats that are still.
        for (int16_t s = 0; s < bleacherCount; ++s)
            if (bleacherAnim[s] == kLanded)
                bleacherAnim[s] = kStill;
        animSeq = 18;
    }
}

void startParade()
{
    // Frees the extra slots, which the reward pictures take over.
    clearExtras();
    marchCount = 0;
    marchStep = 0;
    if (levelIncrement) {
        if (level == 3) {
            show(&gObject[kExtraSlot], picture(5045), 0, -30, 0);
            show(&gObject[kExtraSlot + 1], picture(5046), 0, -30, 0);
        } else {
            // Level 0 gives row 5, level 1 row 4 and level 2 row 3; row 2 is added only along with
            // row 3. So level 2 shows rows 0, 1, 2 and 3, and level 0 shows 0, 1 and 5.
            const int16_t reward = int16_t(5 - level);
            int slot = kExtraSlot;
            for (int16_t r : {int16_t(0), int16_t(1), int16_t(reward == 3 ? 2 : -1), reward}) {
                if (r < 0)
                    continue;
                show(&gObject[slot++], picture(rewardPos[r][2]), rewardPos[r][0], rewardPos[r][1], 0);
            }
        }
    }
    const int16_t music = marchMusic();
    QMXMusicStop();
    QMXMusicFree();
    QMXMusicLoad(music);
    QMXMusicStart(music);
    setHostPose(eConduct, 0);
    // The sparkle appears only when no level was gained and the level is below the top one, on a
    // marcher drawn at random from the filled places.
    if (!levelIncrement && level != 3) {
        int16_t marchers[kPlaces];
        int16_t n = 0;
        for (int16_t k = 0; k < paradeCount; ++k)
            if (paradeIndex[k])
                marchers[n++] = k;
        if (n > 0) {
            const int16_t k = marchers[xRandom(n)];
            const bool small = !large(paradeIndex[k]);
            // Small marchers take one of the first two sparkles, large ones the third; the same
            // number picks both the picture and its offset.
            const int16_t pick = small ? xRandom(2) : int16_t(2);
            show(&gObject[kSparkleSlot], entry(int16_t(eSparkle + pick)), int16_t(marcherX(k) + sparklePos[pick][0]),
                 int16_t(marcherY(k) + sparklePos[pick][1]), 0);
        }
    }
    for (int16_t k = 0; k < paradeCount; ++k)
        if (paradeIndex[k])
            updatePlace(k, marchForward ? kMarching : kStanding);
}

void stepOn(ACT* o)
{
    if (!placed(o) || !o->anim || o->next->cel < 0)
        return;
    if (hasNextStep(o))
        cProcessAnim(o);
    else
        cSetAnimPos(o, o->anim, 0, o->x, o->y);
}

// One frame of the march; marching forward, the marchers move on and
// keep marching on the spot from step 81 after step 92.
void marchFrame()
{
    for (int k = 0; k < paradeCount; ++k)
        if (paradeIndex[k])
            stepOn(&gObject[kPlaceSlot + k]);
    for (int k = kExtraSlot; k <= kSparkleSlot; ++k) {
        ACT* o = &gObject[k];
        // Extras and sparkle play once and then rest on their last picture, unlike the marchers,
        // which stepOn repeats.
        if (placed(o) && o->anim && o->next->cel >= 0 && hasNextStep(o))
            cProcessAnim(o);
    }
    if (!marchForward)
        return;
    ++marchStep;
    int16_t dx = kMarchStepPx;
    // Sounds once in a march, because the count does not fall below 81 again after it has passed
    // 52.
    if (marchStep == kCheerStep)
        SoundStart(int16_t(16570 + xRandom(3)));
    if (marchStep > kMarchLoopTo) {
        marchStep = kMarchLoopFrom;
        // Steps 81 to 92 moved the marchers 11 times 4 pixels, so -44 puts them back where they
        // stood at step 81. The first jump comes in frame 93 and each further one 12 frames later,
        // so the eighth cycle is complete in frame 177.
        dx = int16_t(-kMarchStepPx * (kMarchLoopTo - kMarchLoopFrom));
        ++marchCount;
    }
    for (int k = 0; k < paradeCount; ++k) {
        ACT* o = &gObject[kPlaceSlot + k];
        if (paradeIndex[k] && placed(o) && o->anim)
            cSetAnimPos(o, o->anim, o->next->seqPos, int16_t(o->x + dx), o->y);
    }
}

// --- Idle actions -------------------------------------------------------

void startClap()
{
    int16_t seated[kSeats];
    int16_t n = 0;
    // Only seated critters clap; empty, dropping and chosen seats are passed over, and with none
    // left nothing happens.
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] == kSeatSeated)
            seated[n++] = s;
    if (n == 0)
        return;
    clapSeat = seated[xRandom(n)];
    const uint16_t e = bleacherIndex[clapSeat];
    bleacherAnim[clapSeat] = kWaveMove;
    show(&gObject[kSeatSlot + clapSeat], picture(critterPicture(e, kWaving)), seatX(clapSeat),
         int16_t(seatY(clapSeat) + (large(e) ? 22 : 0)), 0);
}

void clapFrame()
{
    if (clapSeat < 0)
        return;
    ACT* o = &gObject[kSeatSlot + clapSeat];
    // Ends when the pictures run out or the critter leaves its seated state. In the latter case
    // the picture is left alone, because it already shows the new state.
    if (bleacherSeqPos[clapSeat] != kSeatSeated || !hasNextStep(o)) {
        bleacherAnim[clapSeat] = kStill;
        if (bleacherSeqPos[clapSeat] == kSeatSeated)
            updateBleacherPos(clapSeat);
        clapSeat = -1;
        return;
    }
    cProcessAnim(o);
    // Passes the step just reached, so a sound falls on the steps named in the kind's list.
    sndEffect(clapList[std::clamp<int16_t>(kindOf(bleacherIndex[clapSeat]), 1, 4) - 1], o->next->seqPos);
}

void idleActions()
{
    // Tested before the idle actions and restarting their timer too, so about two of them, after
    // 10 and 20 seconds, fit in before this hint at 30.
    if (now() > gElapsedTime) {
        restartIdleTimers();
        gHintIndx = kNoCritterHint;
        startTalk(hintList[gHintIndx]);
        animSeq = 6;
        return;
    }
    if (now() > gIdleTime) {
        gIdleTime = now() + kIdleMs;
        // Flips between 1 and 0, so clapping and the host's whimsy take turns.
        idleTurn = int16_t(1 - idleTurn);
        if (idleTurn)
            startClap();
        else
            setHostPose(eWhimsy, 0);
    }
    if (now() > gSmHelpTime) {
        gSmHelpTime = now() + kHelpMs;
        smartHelpSnd[0] = 2;
        // Level 3 uses speech 19210, the others 19208 or 19209.
        smartHelpSnd[1] = level == 3 ? int16_t(19210) : int16_t(19208 + xRandom(2));
        smartHelpSnd[2] = 0;
        startTalk(smartHelpSnd);
        animSeq = 20;
        return;
    }
    // The next seat's critter, seated and still, makes its idle move: its
    // seated picture's further steps.
    if (now() > gBlinkTime && bleacherCount > 0) {
        gBlinkTime = now() + kBlinkMs;
        blinkSeat = int16_t((blinkSeat + 1) % bleacherCount);
        // One seat gets its turn each second; a seat that is empty or busy loses it until the
        // round comes back.
        if (bleacherSeqPos[blinkSeat] == kSeatSeated && bleacherAnim[blinkSeat] == kStill)
            bleacherAnim[blinkSeat] = kIdleMove;
    }
}

// --- The states -----------------------------------------------------------

void stateStep()
{
    switch (animSeq) {
    case 0:
    case 19:
        // Clears list and position, because states 1 and 20 take a null list at position 0 as the
        // sign that their speech has not begun.
        talk = HostTalk{};
        ++animSeq;
        break;
    case 1:
        if (!talk.list && talk.pos == 0)
            startTalk(welcomeList[std::clamp<int16_t>(gWelcomeFlag, 0, 3)]);
        stepTalk();
        break;
    case 2:
        introduceBalloons();
        startTalk(introList[std::clamp<int16_t>(gIntroFlag, 0, 21)]);
        // Must be 3 while the speech runs, since talkPose lets the balloon holders wave only in
        // that state.
        animSeq = 3;
        break;
    case 3:
        stepTalk();
        // stepTalk has moved on to 4, so the speech is over and the two balloon holders return to
        // their seated pictures.
        if (animSeq != 3)
            seatBalloonsDown();
        break;
    case 4:
    case 21:
        setHostPose(eHost, 1);
        animSeq = 7;
        break;
    case 5:
        // Takes the hints in turn: levels 0 and 1 alternate between counts 0 and 1, higher levels
        // go through 0, 1 and 2. The count is added to gHintFlag to find the hint.
        if (++gHintCount > (level < 2 ? 1 : 2))
            gHintCount = 0;
        gHintIndx = std::clamp<int16_t>(int16_t(gHintFlag + gHintCount), 0, 22);
        startTalk(hintList[gHintIndx]);
        animSeq = 6;
        break;
    case 6:
        stepTalk();
        break;
    case 7:
        idleActions();
        break;
    case 8:
        // Judging starts with the sound off and no critter chosen, since states 10, 12 and 14 go
        // on as soon as SoundTest reports silence.
        hush();
        for (int16_t s = 0; s < bleacherCount; ++s)
            if (bleacherSeqPos[s] == kSeatChosen) {
                bleacherSeqPos[s] = kSeatSeated;
                updateBleacherPos(s);
            }
        bleacherMarker = -1;
        setHostPose(eWhistle, 0);
        paradePos = 0;
        gWrongFlag = 0;
        animSeq = 9;
        break;
    case 9:
        // Ties the sound to the picture: animateFrame steps the whistling host, and the whistle
        // blows once step 8 is reached.
        if (placed(hostInfo) && hostInfo->next->seqPos >= 8) {
            SoundStart(kWhistleSound);
            animSeq = 10;
        }
        break;
    case 10:
        if (!SoundTest()) {
            setHostPose(eTalk1, 1);
            responseList[1] = int16_t(18133 + xRandom(3));
            startTalk(responseList);
            animSeq = 11;
        }
        break;
    case 11:
    case 15:
        stepTalk();
        break;
    case 12:
        // Judges one place per pass and waits for each salute to end. The next pass puts the last
        // marcher back to standing before it judges another or, past the last place, goes on to
        // 13.
        if (SoundTest())
            break;
        if (paradePos > 0 && paradeIndex[paradePos - 1])
            updatePlace(int16_t(paradePos - 1));
        if (paradePos >= paradeCount) {
            animSeq = 13;
            break;
        }
        {
            // Kept in k because judgeNext moves paradePos on; the salute belongs to the place just
            // judged.
            const int16_t k = paradePos;
            judgeNext();
            const int16_t flag = saluteFlag();
            if (paradeIndex[k]) {
                updatePlace(k, kSaluting);
                playSalute(critterId(paradeIndex[k]), flag);
            }
        }
        break;
    case 13:
        animSeq = 14;
        break;
    case 14:
        if (!SoundTest()) {
            responseList[1] = judgedSpeech(paradeRight());
            startTalk(responseList);
            animSeq = 15;
        }
        break;
    case 16:
        if (paradeRight()) {
            rightParade(entry(eMeter));
            animSeq = 24;
        } else {
            // Has to run before wrongParade, while the wrong marchers still stand in their places
            // to be counted and pictured.
            carryAway();
            SoundStart(kWrongSound);
            wrongParade();
            animSeq = 17;
        }
        break;
    case 17:
        if (!carrying()) {
            clearExtras();
            dropFrame = 0;
            // The dropping back through 22 and 23 is skipped when no seat is waiting for its
            // critter; both ways meet in 18.
            animSeq = anyDropping() ? 22 : 18;
        }
        break;
    case 18:
        ++gNumAttempts;
        CreateSmartHelp();
        animSeq = 19;
        break;
    case 20:
        // Waits for the sound still playing, so the help is not spoken over it. idleActions enters
        // this state with its list already started, which the test below respects.
        if (SoundTest())
            break;
        if (!talk.list && talk.pos == 0)
            startTalk(smartHelpSnd);
        stepTalk();
        break;
    case 22:
        for (int16_t s = 0; s < bleacherCount; ++s)
            if (bleacherSeqPos[s] == kSeatDropping)
                show(&gObject[kSeatSlot + s], entry(patternEntry(seatField[s], kSeated)), seatX(s),
                     int16_t(seatY(s) - 100 + (large(bleacherIndex[s]) ? 22 : 0)), 0);
        clearExtras();
        animSeq = 23;
        break;
    case 23:
        dropStep();
        break;
    case 24:
        if (!SoundTest()) {
            startParade();
            animSeq = 25;
        }
        break;
    case 25:
        marchFrame();
        // Sound and music must both have ended, and a forward march must also have made its eight
        // cycles.
        if (!SoundTest() && !QMXMusicIsPlaying() && (!marchForward || marchCount >= kMarchCycles))
            animSeq = 26;
        break;
    case 26:
        QMXMusicStop();
        if (levelIncrement) {
            leaveWithKey();
            // State 27 has no case, so nothing more happens here while the change to the next
            // driver is under way.
            animSeq = 27;
            break;
        }
        gZNTAutoLeveled = 0;
        newProblem();
        break;
    default:
        break;
    }
}

// The frame's draw list: every object placed.
void drawFrame()
{
    gAnimCount = 0;
    // An object whose anim is gone is still listed while curr holds a cel, so one hidden in this
    // frame still passes through cUpdateAnim.
    for (int k = 0; k < kSlots; ++k)
        if (placed(&gObject[k]) && (gObject[k].anim || gObject[k].curr->cel >= 0))
            cAddAnim(&gObject[k]);
    cUpdateAnim();
}

// Pictures that play once go on by a step each frame: the host's
// whistle and whimsy, the chosen critters' balloons, the salutes.
void animateFrame()
{
    if (hostPose == eWhistle || hostPose == eWhimsy || hostPose == eConduct) {
        // The whistle rests on its last step, while the whimsy falls back to the pose at rest.
        if (hasNextStep(hostInfo))
            cProcessAnim(hostInfo);
        else if (hostPose == eWhimsy)
            setHostPose(eHost, 1);
        else if (hostPose == eConduct)
            cSetAnimPos(hostInfo, hostInfo->anim, 0, hostInfo->x, hostInfo->y);
    }
    for (int16_t s = 0; s < bleacherCount; ++s) {
        ACT* o = &gObject[kSeatSlot + s];
        // clapFrame steps this seat itself; without the skip it would move two steps a frame and
        // miss sounds.
        if (s == clapSeat)
            continue;
        if (bleacherSeqPos[s] == kSeatChosen || bleacherAnim[s] == kWaveMove) {
            stepOn(o);
        } else if (bleacherAnim[s] == kIdleMove) {
            // An idle move plays once through the seated picture and then returns the seat to
            // still.
            if (bleacherSeqPos[s] == kSeatSeated && hasNextStep(o)) {
                cProcessAnim(o);
            } else {
                bleacherAnim[s] = kStill;
                updateBleacherPos(s);
            }
        }
    }
    clapFrame();
    // During the judging, states 12 to 15, stateStep sets the marchers' pictures itself, so
    // salutes begun by a click are not stepped here.
    if (animSeq < 12 || animSeq > 15)
        for (int16_t k = 0; k < paradeCount; ++k)
            if (paradeAnim[k]) {
                ACT* o = &gObject[kPlaceSlot + k];
                if (hasNextStep(o)) {
                    cProcessAnim(o);
                } else {
                    paradeAnim[k] = 0;
                    updatePlace(k);
                }
            }
}

void idleProc()
{
    // The opening state: the screen is drawn, but the game waits until the sound has ended before
    // it goes on to the welcome.
    if (animSeq == -1) {
        drawFrame();
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (UpdateBackground()) {
        // A level changed from outside is noticed when the background is refreshed; the speech is
        // cut and a problem for the new level built.
        if (GetUserLevel(kGame) != level) {
            hush();
            newProblem();
            return;
        }
        setupBackground(480);
    }
    // In state 25 marchFrame steps the pictures, and a second step here would double their speed.
    if (animSeq != 25)
        animateFrame();
    // Drawing comes before stateStep, so what a state changes is seen in the next frame.
    drawFrame();
    if (animSeq != 7)
        restartIdleTimers();
    stateStep();
}

// --- Input ----------------------------------------------------------------

FRAME grown(FRAME f)
{
    // Widens the target for empty seats and places by 5 pixels at the sides and below and by 20
    // above.
    f.xL = int16_t(f.xL - 5);
    f.xR = int16_t(f.xR + 5);
    f.yT = int16_t(f.yT - 20);
    f.yB = int16_t(f.yB + 5);
    return f;
}

bool hit(const ACT& o, int16_t x, int16_t y, bool grow)
{
    if (!placed(&o) || !o.anim)
        return false;
    const FRAME f = grow ? grown(o.next->f) : o.next->f;
    return cFrameSelected(&f, x, y) != 0;
}

int16_t chosenSeat()
{
    for (int16_t s = 0; s < bleacherCount; ++s)
        if (bleacherSeqPos[s] == kSeatChosen)
            return s;
    return -1;
}

void screenHandler()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq < 0) {
        // A click during the opening only stops the sound, which lets idleProc move on to state 0.
        SoundStop();
        return;
    }
    FRAME exitSign{};
    // Tested before the other states are looked at, so the exit works during judging and marching
    // as well.
    if (cGetAnimFrame(&exitSign, entry(eExit), 1, kExitX, kExitY) >= 0 && cFrameSelected(&exitSign, x, y)) {
        exitActivity();
        return;
    }
    if (animSeq == 25) {
        restartTimers();
        // A click cuts the march short; state 26 then leads to the next problem or out with the
        // key.
        animSeq = 26;
        return;
    }
    if (animSeq == 1) {
        hush();
        animSeq = 2;
        return;
    }
    // State 1 was handled above, so this breaks off the introduction or a hint, and the same click
    // goes on to act on what it hit.
    if (animSeq < 7) {
        hush();
        seatBalloonsDown();
        setHostPose(eHost, 1);
        animSeq = 7;
    }
    restartTimers();
    // From the whistle to the end of the carrying, clicks restart the timers but change nothing
    // else.
    if (animSeq > 7)
        return;
    if (talk.list) {
        hush();
        setHostPose(eHost, 1);
    }
    // Runs backwards so that where pictures overlap, the seat in front wins.
    for (int16_t s = int16_t(bleacherCount - 1); s >= 0; --s) {
        const ACT& o = gObject[kSeatSlot + s];
        switch (bleacherSeqPos[s]) {
        case kSeatEmpty:
            if (hit(o, x, y, true)) {
                takeBack(s);
                return;
            }
            break;
        case kSeatChosen:
            if (hit(o, x, y, false)) {
                // A second click on the chosen critter sends it to the first free gap.
                sendToParade(s, firstFreeGap());
                return;
            }
            break;
        case kSeatSeated:
            if (hit(o, x, y, false)) {
                chooseSeat(s);
                return;
            }
            break;
        default:
            break;
        }
    }
    for (int16_t k = 0; k < paradeCount; ++k) {
        const ACT& o = gObject[kPlaceSlot + k];
        if (paradeIndex[k] && hit(o, x, y, false)) {
            animateParade(k);
            return;
        }
        // An empty place takes the chosen critter; with none chosen the host explains instead.
        if (!paradeIndex[k] && hit(o, x, y, true)) {
            const int16_t s = chosenSeat();
            if (s >= 0) {
                sendToParade(s, k);
            } else {
                gHintIndx = kNoCritterHint;
                startTalk(hintList[gHintIndx]);
                animSeq = 6;
            }
            return;
        }
    }
    if (hit(*hostInfo, x, y, false))
        animSeq = 5;
}

void keyEventHandler()
{
    const int16_t code = gEventCode;
    if (animSeq >= 0)
        restartTimers();
    zntCheatKeys(code, kGame, entry(eMeter));
    switch (code) {
    case kEscape:
        exitActivity();
        break;
    case kCtrlP:
        gPopNewProc = PopDriver;
        break;
    case kCtrlL:
        zntShowDebug(kGame);
        break;
    case kSpace:
        // The playing keys work only in state 7, so they cannot disturb a speech or the judging.
        if (animSeq == 7) {
            const int16_t s = nextSeatWithCritter();
            if (s >= 0 && bleacherSeqPos[s] == kSeatSeated)
                chooseSeat(s);
        }
        break;
    case kEnter:
    case kCtrlC:
        if (animSeq == 7 && chosenSeat() >= 0)
            sendToParade(chosenSeat(), firstFreeGap());
        break;
    case '1':
    case kKeyF1:
        if (animSeq == 7)
            animSeq = 5;
        break;
    default:
        break;
    }
}

void driverDispose()
{
    UpdatePlayerRec();
    ResetHandlers();
    QMXMusicStop();
    FreeLIPS();
    cFreeImages();
    extras.clear();
    fntDispose(gParadeFont);
    // Picks one of the welcomes 1 to 3 for the next visit, so welcome 0 is not chosen again from
    // here.
    gWelcomeFlag = int16_t(1 + xRandom(3));
}

} // namespace

} // namespace parade

void PatternParadeDriver()
{
    using namespace parade;
    QMXTrace("PatternParadeDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    gParadeFont = fntNew(kFont);
    // The fixed pictures must be loaded before nextProblem, or they would not stand at the entries
    // the enum names.
    loadImages();
    setupFamilyOrder();
    nextProblem();
    animSeq = -1;
    gToGWfrom = 1;
    talk = HostTalk{};
    setupScreen();
    drawObjects(0);
    restartTimers();
    gBlinkTime = now() + kBlinkMs;
    // Comes last, because the handlers work on the objects, timers and state prepared above.
    SetupHandlers(keyEventHandler, screenHandler, driverDispose, idleProc);
}
