// GATEWAYS: the gateway world and the guides' conversation. Slots 0 to 4 of
// gObject hold Jov (0 his second object, 1 the talker), Kez (2 the body,
// 3 the head) and a reserved slot; slots 5 to 28 the 24 entries of the
// scene's COMB record, 16 to 23 of them the board's tickets. The state
// animSeq runs the entry, the talk, the pinning, Kez's run, the hints and
// the leaving; the idle step steps the slots' sequences, talks, blinks and
// draws in the scene's draw order.
#include "gateway.h"

#include "combplay.h"
#include "dispatch.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "opening.h"
#include "playerrec.h"
#include "popup.h"
#include "ride.h"
#include "scene.h"
#include "zntprogress.h"

#include "animlist.h"
#include "asequtil.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wscreen.h"
#include "wsndfile.h"

#include <cstdlib>

// Where the child comes from: 0 the map, 1 the game, 2 a return that skips Jov's walk in and the
// talk. startGateWay copies it and setupScene sets it back to 0, so whoever opens the gateway with
// another value must set it after that.
int16_t gToGWfrom;
// By scene: 1 once the gateway has been left while its ride was open. KezIsOut reads it, so Kez
// stays away on later visits.
int16_t gRideCompleted[5];

namespace {

constexpr int kGateScenes = 5;
constexpr int16_t kTicketsPerGame = 4;
// The 5 fixed slots plus the 24 record entries. Every row of zOrder must name each slot once.
constexpr int kSlots = 29;
constexpr int kFirstCombSlot = 5;
constexpr int kCombEntries = 24;
constexpr int kFirstTicketSlot = 16;
constexpr int kLastTicketSlot = 23;
constexpr uint32_t kIdleDelay = 30000;

// Slots.
enum : int { kSlotJov2 = 0, kSlotJov = 1, kSlotKezBody = 2, kSlotKezHead = 3, kSlotReserved = 4 };

// Exits (gSceneID).
enum : int16_t { kNoExit = 1, kExitFinale = -3, kExitRide = -2, kExitGame = -1, kExitMap = 0 };

// Animation ids with a meaning.
enum : int16_t {
    kJovHead = 205,
    kJovBody = 206,
    kJovTalkHead = 11911,
    kJovTalkBody = 11913,
    kJovTurn = 11921,
    kJovTurn2 = 11922,
    kJovPin = 11931,
    kKezHead = 11941,
    kKezHead2 = 11942,
    kKezBody = 11951,
    kKezTalkBody = 11952,
    kKezTwitch = 11971,
    kReservedPicture = 11974,
    kRideSign = 11999,
    // The ids from here on are bases: the scene's shift is added before use, and for the tickets
    // and the board an index of 0 to 3 as well.
    kJovArriveMap = 12010,
    kJovLeaveMap = 12020,
    kJovLeaveGame = 12030,
    kJovArriveGame = 12040,
    kJovLeaveRide = 12050,
    kTicketBase = 12061,
    kBoardBase = 12071,
    kExitMapId = 12081,
    kExitGameId = 12082,
    kExitRideId = 12083,
    kKezRun = 12090,
    kKezGreets = 12095,
};

// Sounds.
enum : int16_t {
    kPinSound = 1610,
    kTwitchSound = 1611,
    kRunSound = 1590,
    kMapLeaveSound = 2813,
    kGameLeaveSound = 3354,
    kSpaceSound = 7103,
};

// Who speaks (talkInfo: the speaking slot).
enum : int16_t { kJovTalks = kSlotJov, kKezTalks = kSlotKezHead };

struct AOINFO {
    int16_t x;
    int16_t y;
    int16_t indx;
};

const int16_t gGateWayList[kGateScenes] = {1164, 31837, 16834, 23703, 10126};
const int16_t gMusicList[kGateScenes] = {30623, 30621, 30624, 30622, 30625};
// Per scene the cursor over the map's, the game's and the ride's exit.
const int16_t cursorShape[kGateScenes][3] = {{14, 9, 15}, {14, 15, 9}, {14, 15, 9}, {14, 10, 15}, {14, 13, 15}};
const AOINFO aoKezPos[kGateScenes] = {{167, 201, 1}, {214, 161, 1}, {132, 160, 1}, {258, 195, 1}, {281, 193, 1}};
const AOINFO aoJovTalkPos[kGateScenes] = {{50, 308, 1}, {146, 309, 1}, {50, 302, 1}, {146, 279, 1}, {153, 326, 1}};
// Offsets from aoJovTalkPos for the start of Jov's walk in. In scene 0 he comes from the map at x
// = 50 - 50 = 0 and y = 308 + 60 = 368.
const AOINFO aoMenuRelPos[kGateScenes] = {{-50, 60, 1}, {-146, 2, 1}, {-50, 60, 1}, {-146, 2, 1}, {-153, 132, 1}};
const AOINFO aoActRelPos[kGateScenes] = {{49, -70, 1}, {415, 5, 1}, {415, 5, 1}, {164, -117, 1}, {16, -104, 1}};
// The slots in drawing order; hit tests walk it backwards.
const int zOrder[kGateScenes][kSlots] = {
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 28, 25, 26, 14, 0, 1, 2, 3, 27, 24, 4},
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 24, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 2, 3, 0, 1, 28, 27, 26, 4},
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 28, 26, 14, 2, 3, 0, 1, 25, 24, 27, 4},
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 28, 25, 24, 26, 0, 1, 2, 3, 27, 14, 4},
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 25, 26, 28, 2, 3, 0, 1, 24, 14, 4},
};

// The lines. Entries marked in the scene tables get the scene's sound
// number added by CombineSouds.
const int16_t jovIntrBase[22] = {10600, 10640, 10600, 10640, 10605, 10608, 10645, 10605, 10613, 10616, 10650,
                                 10655, 10623, 10660, 10665, 10670, 10680, 10683, 10686, 10688, 10691, 10693};
const bool jovIntrScene[22] = {false, true,  false, true,  false, false, true,  false, false, false, true,
                               true,  false, true,  true,  true,  false, false, false, false, false, false};
const int16_t kezIntrBase[22] = {10601, 10940, 10601, 10940, 10606, 10609, 10945, 10606, 10614, 10617, 10619,
                                 10955, 10624, 10626, 10628, 10630, 10681, 10684, 10687, 10689, 10692, 10694};
const bool kezIntrScene[22] = {false, true,  false, true,  false, false, true,  false, false, false, false,
                               true,  false, false, false, false, false, false, false, false, false, false};
// Runs parallel to the two intro tables: numIntro picks one row, and Jov's opening, Kez's reply
// and this answer are all taken from it. Rows 0 to 15 are four for each count of tickets, rows 16
// to 21 fit any count.
const int16_t jovAnswList[22] = {10602, 10604, 10602, 10604, 10607, 10610, 10612, 10607, 10615, 10618, 10620,
                                 10622, 10625, 10627, 10629, 10631, 10682, 10685, 10602, 10690, 10602, 10695};
constexpr int kJovHints = 4;
constexpr int kKezHints = 3;
constexpr int kWelcomeLines = 5;
int16_t jovIntrList[22];
int16_t kezIntrList[22];
int16_t jovHintList[kJovHints];
int16_t kezHintList[kKezHints];
// One five-line dialogue, spoken in turn: Jov has 0, 2 and 4, Kez 1 and 3.
int16_t welcomeList[kWelcomeLines];
int16_t rideOpenedLine;   // Jov's first line when this ticket opened the ride
int16_t kezRideLine;      // Kez's second sound then
int16_t jovRideHint[2];   // beside 10705

// Talk lists: 100 stands for sndTmpID, 200 for sndTmpIDx.
const int16_t sndDummy[] = {100, 0};
// Used for Kez's two sounds in a row. The placeholders are looked up when the entry is reached, so
// both ids must stay unchanged until then.
const int16_t sndDummy2[] = {100, 200, 0};

struct Talk {
    // Null means that nobody talks; the list itself is not copied and must outlive the talk.
    const int16_t* list = nullptr;
    int pos = 0;
    int delay = 0;
    bool fresh = false;    // loaded this frame: its tracks start after the idle step
    bool running = false;  // its tracks (or its plain sound) play
    bool plain = false;    // a sound without lip track
};

struct GateWay {
    formats::CombRecord record;
    CombObjects objects;
    A* pose[kFirstCombSlot] = {};  // the animations of slots 0 to 4
    int16_t scene = 0;
    int16_t game = 0;
    int16_t shift = 0;
    int16_t s = 0;                 // the scene's sound number
    int16_t cameFrom = 0;
    int16_t aoBoardPict[kTicketsPerGame] = {};
    int16_t aoTickets[kTicketsPerGame] = {};
    // Set by the state that loads an animation and started by the next one, together with the
    // first PlayAnim step.
    int16_t pendingSound = 0;      // played once by the next state
    // A copy taken at the start, because setupScene clears gJustGotTicket on the way out.
    bool gotTicket = false;        // the game just awarded a ticket
    bool kezGone = false;          // Kez ran for the ride
    // Asks for a full redraw in place of the animation update; set whenever a slot changes its
    // picture set or is hidden.
    bool redraw = false;
    bool musicLoaded = false;
    Talk talk;
};

// Null while no gateway is up; the handlers and the idle step return at once then.
GateWay* gw = nullptr;
// The state: -1 waits for the transition's sound, 0 is idle, 1 to 3 Kez's twitch, 4 to 6 a hint, 7
// and 8 Jov's arrival, 9 to 13 the conversation, 14 and 15 his turn to rest, 16 and 17 the
// pinning, 18 the rest poses, 19 and 20 Kez's run, 21 and 22 the leaving. doTalk relies on this
// numbering, since it ends a line by adding one.
int16_t animSeq;
// gRideAvailabve: the scene's ride is open.
int16_t gRideAvailabve;
int16_t gGotFinale;
// Set while Jov holds the new ticket. Keys are ignored until state 17 has pinned it, and a click
// then does nothing unless it hits an open exit.
int16_t bJovHasTicket;
int16_t bNewPlayer;
// The conversation's stage, 0 to 2: which of Jov's turns is next. branch and state 13 move it on
// or reset it.
int16_t jovTalkAnswer;
int16_t numIntro;
int16_t rideHint;
// Counts the hints given and picks the next from either list. startGateWay leaves it alone, so a
// new visit goes on in the cycle.
int16_t gHelpFlag;
int16_t twitchNum;
// Frames left before the next blink may be drawn.
int16_t gEyeBlink;
int16_t talkInfo;
int16_t sndTmpID;
int16_t sndTmpIDx;
// The exit being taken; set before state 21, which picks Jov's way out by it, and handed to
// setupScene in state 22.
int16_t gSceneID;
// The time at which the idle state acts by itself, not a duration.
uint32_t gElapsedTime;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void pushIdle()
{
    gElapsedTime = now() + kIdleDelay;
}

int16_t currentGame()
{
    return gCurrScene >= 0 && gCurrScene < kGateScenes ? activity[gCurrScene] : -1;
}

// Falls back to scene 0, so the result can index the scene tables even when gCurrScene is out of
// range.
int16_t sceneIndex()
{
    return gCurrScene >= 0 && gCurrScene < kGateScenes ? gCurrScene : 0;
}

bool fromMap()
{
    return gw->cameFrom == 0;
}

bool fromGame()
{
    return gw->cameFrom == 1;
}

// This visit's ticket opened the ride.
bool rideOpened()
{
    return gRideAvailabve && gw->gotTicket;
}

CombObject& slot(int i)
{
    return gw->objects[size_t(i)];
}

bool shown(int i)
{
    return slot(i).animFlag >= 0 && slot(i).act->anim;
}

// A slot already hidden is left alone and does not cause another redraw.
void hide(int i)
{
    if (slot(i).animFlag >= 0) {
        slot(i).animFlag = kCombHidden;
        gw->redraw = true;
    }
}

void CombineSouds()
{
    const int16_t s = gw->s;
    for (int k = 0; k < 22; ++k) {
        jovIntrList[k] = int16_t(jovIntrBase[k] + (jovIntrScene[k] ? s : 0));
        kezIntrList[k] = int16_t(kezIntrBase[k] + (kezIntrScene[k] ? s : 0));
    }
    const int16_t jovHints[kJovHints] = {10750, int16_t(10770 + s), 10751, int16_t(10725 + s)};
    const int16_t kezHints[kKezHints] = {10752, 10753, int16_t(10775 + s)};
    for (int k = 0; k < kJovHints; ++k)
        jovHintList[k] = jovHints[k];
    for (int k = 0; k < kKezHints; ++k)
        kezHintList[k] = kezHints[k];
    for (int k = 0; k < kWelcomeLines; ++k)
        welcomeList[k] = int16_t(10511 + 10 * s + k);
    rideOpenedLine = int16_t(10740 + s);
    kezRideLine = int16_t(10840 + s);
    jovRideHint[0] = int16_t(10700 + s);
    jovRideHint[1] = int16_t(10780 + s);
}

// Slot i at this animation's start: at rest on step 1, or playing from step
// 0 when the sequence starts with a picture.
void placeAt(int i, A* anim, int16_t x, int16_t y)
{
    CombObject& o = slot(i);
    FRAME f{};
    // A negative result means that step 0 is a control entry and not a picture, so the slot shows
    // step 1 instead.
    const bool runs = cGetAnimFrame(&f, anim, 0, x, y) >= 0;
    cInitImage(o.act, anim, x, y, runs ? 0 : 1);
    o.animFlag = runs ? kCombPlaying : kCombAtRest;
    gw->redraw = true;
}

A* loadPose(int16_t id)
{
    return AnimHeld(id) ? LoadAnimatingObject(id) : nullptr;
}

// Puts another animation into a slot and shows it, even if the slot was hidden before. The new one
// is loaded before the old one is released.
void setPose(int i, int16_t id, int16_t x, int16_t y, bool keepOld = false)
{
    SetWatchCursor();
    A* anim = loadPose(id);
    SetArrowCursor();
    if (!keepOld && gw->pose[i])
        UnloadAnimatingObject(gw->pose[i]);
    gw->pose[i] = anim;
    CombObject& o = slot(i);
    o.animID = id;
    // Without an animation the slot must also lose its pointer, which may refer to the one just
    // unloaded. The id is kept all the same.
    if (!anim) {
        o.act->anim = nullptr;
        o.animFlag = kCombHidden;
        gw->redraw = true;
        return;
    }
    placeAt(i, anim, x, y);
}

// Slot 0 to 3 in a pose (slot 0 and 1 Jov, 2 Kez's body, 3 Kez's head);
// add keeps the animation it replaces loaded.
void LoadNewJovOrKez(int i, int16_t pose, int16_t add = 0)
{
    const AOINFO jov = aoJovTalkPos[gw->scene];
    const AOINFO kez = aoKezPos[gw->scene];
    const int16_t shift = gw->shift;
    struct At {
        int16_t id;
        int16_t x;
        int16_t y;
    };
    // A combination of slot and pose not listed below ends up with the reserved picture.
    At at{kReservedPicture, 0, 0};
    if (i == kSlotJov2 && pose == 0)
        at = {kJovTalkBody, int16_t(jov.x - 10), int16_t(jov.y + 44)};
    else if (i == kSlotJov2 && pose == 1)
        at = {kJovBody, int16_t(jov.x - 6), int16_t(jov.y + 45)};
    else if (i == kSlotJov) {
        // Poses 0 and 1 are the talking and the resting head, 3 to 5 movements on the spot, 6 and
        // 9 the walks in from map and game, 7, 8 and 2 the ways out to map, game and ride.
        switch (pose) {
        case 0: at = {kJovTalkHead, int16_t(jov.x + 4), int16_t(jov.y - 3)}; break;
        case 1: at = {kJovHead, jov.x, jov.y}; break;
        case 2: at = {int16_t(shift + kJovLeaveRide), int16_t(jov.x - 6), jov.y}; break;
        case 3: at = {kJovTurn, int16_t(jov.x - 7), int16_t(jov.y - 3)}; break;
        case 4: at = {kJovTurn2, int16_t(jov.x - 7), int16_t(jov.y - 3)}; break;
        case 5: at = {kJovPin, int16_t(jov.x - 10), int16_t(jov.y - 3)}; break;
        case 6:
            at = {int16_t(shift + kJovArriveMap), int16_t(jov.x + aoMenuRelPos[gw->scene].x),
                  int16_t(jov.y + aoMenuRelPos[gw->scene].y)};
            break;
        case 7: at = {int16_t(shift + kJovLeaveMap), jov.x, jov.y}; break;
        case 8: at = {int16_t(shift + kJovLeaveGame), jov.x, jov.y}; break;
        case 9:
            at = {int16_t(shift + kJovArriveGame), int16_t(jov.x + aoActRelPos[gw->scene].x),
                  int16_t(jov.y + aoActRelPos[gw->scene].y)};
            break;
        default: break;
        }
    } else if (i == kSlotKezBody && pose == 0)
        at = {kKezTalkBody, int16_t(kez.x - 4), int16_t(kez.y + 90)};
    else if (i == kSlotKezBody && pose == 1)
        at = {kKezBody, int16_t(kez.x - 4), int16_t(kez.y + 90)};
    else if (i == kSlotKezBody && pose == 11)
        at = {int16_t(shift + kKezGreets), int16_t(kez.x - 4), int16_t(kez.y + 90)};
    else if (i == kSlotKezHead && pose == 1)
        at = {kKezHead, kez.x, kez.y};
    else if (i == kSlotKezHead && pose == 2)
        at = {int16_t(shift + kKezRun), int16_t(kez.x - 24), int16_t(kez.y + 2)};
    else if (i == kSlotKezHead && pose == 10)
        at = {int16_t(kKezTwitch + twitchNum), int16_t(kez.x - 4), kez.y};
    if (i < 0 || i > kSlotKezHead)
        return;
    setPose(i, at.id, at.x, at.y, add != 0);
    // Jov's walks and leaving show the whole of him: his second object waits.
    if (i == kSlotJov && pose != 0 && pose != 1 && pose != 3 && pose != 4 && pose != 5)
        hide(kSlotJov2);
}

// One sequence step of the slot: 1 while it goes on; 0 when it has no
// picture, the next step is a control entry or the picture lies off the
// stage.
int16_t PlayAnim(int i)
{
    ACT& act = *slot(i).act;
    if (!act.anim || !act.next || slot(i).animFlag < 0)
        return 0;
    // Works from the pending step, so each call moves one step on. On a 0 result that step is left
    // as it is and the last picture stays up.
    const int16_t p = int16_t(act.next->seqPos + 1);
    FRAME f{};
    const int16_t cel = cGetAnimFrame(&f, act.anim, p, act.x, act.y);
    if (cel < 0)
        return 0;
    // Counts as finished only when the whole picture is outside the stage; a walk goes on while
    // any edge is still visible.
    if (f.xR <= 0 || f.xL >= kStageWidth || f.yB <= 0 || f.yT >= kStageHeight)
        return 0;
    *act.next = IMAGE{p, cel, f};
    return 1;
}

void showStep(int i, int16_t step)
{
    CombObject& o = slot(i);
    if (o.animFlag < 0 || !o.act->anim)
        return;
    cSetAnimPos(o.act, o.act->anim, step, o.act->x, o.act->y);
}

// Talking.
void initTalk(const int16_t* list)
{
    // Frees the tracks of the line before. A sound still playing is not stopped here, which is why
    // the states wait for silence before they choose a line.
    FreeLIPS();
    ClearLIPS();
    gw->talk = Talk{list};
}

bool talking()
{
    return gw->talk.list != nullptr;
}

// Breaks a line off. Unlike the normal end in doTalk it does not move animSeq, so the caller must
// set the next state.
void endTalk()
{
    if (talking() || SoundTest())
        SoundStop();
    FreeLIPS();
    ClearLIPS();
    gw->talk = Talk{};
}

bool kezSpeaks()
{
    return talkInfo == kKezTalks;
}

// Walks the list one entry a frame while no track runs: a sound id loads
// its track (and Kez's body track), a negative entry waits that many frames,
// 0 ends the line and the state goes on by one.
void doTalk()
{
    Talk& t = gw->talk;
    if (!t.list || t.running || t.fresh)
        return;
    if (t.delay > 0) {
        --t.delay;
        return;
    }
    const int16_t entry = t.list[t.pos];
    // The end of the list: states 5, 10 and 12 become 6, 11 and 13. State 10 then lets branch
    // replace the 11.
    if (entry == 0) {
        t = Talk{};
        ++animSeq;
        return;
    }
    ++t.pos;
    if (entry < 0) {
        // An entry of -4 is followed by four calls that only count down; the fifth reads the next
        // entry.
        t.delay = -entry;
        return;
    }
    const int16_t id = entry == 100 ? sndTmpID : entry == 200 ? sndTmpIDx : entry;
    // Each sound its own tracks: the mixer plays only the first track's.
    FreeLIPS();
    ClearLIPS();
    LoadLIPS(id);
    // Without a lip track the sound is started directly, and talkFrame watches the sound in place
    // of the track.
    if (gLipsCount == 0) {
        SoundStart(id);
        t.plain = true;
        t.running = true;
        return;
    }
    // Kez's body track has the negated id. It must be loaded second, because talkFrame reads the
    // mouth from track 0 and the body from track 1.
    if (kezSpeaks())
        LoadLIPS(int16_t(-id));
    t.plain = false;
    t.fresh = true;
}

// After the idle step: the tracks of a fresh line start; the speaker's
// mouth (and Kez's body) follow their tracks until one ends.
void talkFrame()
{
    Talk& t = gw->talk;
    if (!t.list)
        return;
    if (t.fresh) {
        t.fresh = false;
        t.running = true;
        InitLipsPos(0);
        if (kezSpeaks())
            InitLipsPos(1);
    }
    if (!t.running)
        return;
    if (t.plain) {
        t.running = SoundTest() != 0;
        return;
    }
    int16_t mouth = NextLipsPos(0);
    int16_t body = kezSpeaks() ? NextLipsPos(1) : 0;
    // Either track running out ends both, and mouth and body go back to their first picture.
    // doTalk then reads the next entry in a later frame.
    if (mouth < 0 || body < 0) {
        t.running = false;
        mouth = 0;
        body = 0;
    }
    // The sequences have a limited range here: mouth values 0 to 8 show steps 1 to 9, body values
    // 0 to 22 steps 1 to 23. Anything higher falls back to step 1.
    if (mouth > 8)
        mouth = 0;
    if (body > 22)
        body = 0;
    showStep(talkInfo, int16_t(1 + mouth));
    if (kezSpeaks())
        showStep(kSlotKezBody, int16_t(1 + body));
}

void blink()
{
    // Outside the idle state the heads belong to the talk or to a scripted movement, which a blink
    // would overwrite.
    if (animSeq != 0 || talking())
        return;
    int16_t step = 1;
    // Step 9 is up for one frame. The next eight frames show step 1, and after them each frame has
    // a chance of one in five.
    if (gEyeBlink > 0) {
        --gEyeBlink;
    } else if (xRandom(5) == 0) {
        step = 9;
        gEyeBlink = 8;
    }
    for (int i : {int(kSlotJov), int(kSlotKezHead)}) {
        if (i == kSlotKezHead && KezIsOut())
            continue;
        const int16_t id = slot(i).animID;
        // The id test keeps the blink off heads in another pose, whose step 9 would be a different
        // picture.
        if (slot(i).animFlag == kCombAtRest && (id == kJovHead || id == kJovTalkHead || id == kKezHead))
            showStep(i, step);
    }
}

// The hints.
int16_t hintCount()
{
    return gHelpFlag;
}

// Jov takes over when Kez is out. State 4 then waits for silence before the line is chosen.
void hint(int16_t who)
{
    talkInfo = who == kKezTalks && !KezIsOut() ? kKezTalks : kJovTalks;
    animSeq = 4;
}

void chooseHint()
{
    if (talkInfo == kJovTalks) {
        // With the ride open, 10705 comes up half the time and each of the two scene lines a
        // quarter of the time.
        if (gRideAvailabve)
            sndTmpID = xRandom(2) ? int16_t(10705) : jovRideHint[xRandom(2)];
        else
            sndTmpID = jovHintList[gHelpFlag % kJovHints];
    } else {
        if (rideHint) {
            sndTmpID = int16_t(10880 + xRandom(2));
            rideHint = 0;
        } else {
            sndTmpID = kezHintList[gHelpFlag % kKezHints];
        }
        LoadNewJovOrKez(kSlotKezBody, 0);
    }
    ++gHelpFlag;
    initTalk(sndDummy);
}

// Jov's line for the conversation's stage.
void chooseJovLine()
{
    const bool opened = rideOpened();
    switch (jovTalkAnswer) {
    case 0:
        LoadNewJovOrKez(kSlotJov, 0);
        LoadNewJovOrKez(kSlotJov2, 0);
        if (fromMap()) {
            if (bNewPlayer) {
                sndTmpID = welcomeList[0];
            } else {
                // Half the time a row for the tickets held, otherwise a general one. Two tickets
                // give rows 8 to 11, and four give 16 to 19, which already lie among the general
                // rows.
                numIntro = xRandom(2) ? int16_t(4 * TicketsCompleted() + xRandom(4)) : int16_t(16 + xRandom(6));
                sndTmpID = jovIntrList[numIntro];
            }
        } else if (!gw->gotTicket) {
            sndTmpID = int16_t(10730 + xRandom(3));
        } else {
            sndTmpID = opened ? rideOpenedLine : int16_t(10707);
        }
        break;
    case 1:
        if (fromMap())
            sndTmpID = bNewPlayer ? welcomeList[2] : jovAnswList[numIntro];
        else
            sndTmpID = opened ? int16_t(10747) : int16_t(10708);
        break;
    default:
        sndTmpID = bNewPlayer ? welcomeList[4] : int16_t(10709);
        break;
    }
    talkInfo = kJovTalks;
    initTalk(sndDummy);
}

void chooseKezLine()
{
    const int16_t* list = sndDummy;
    if (fromMap()) {
        if (bNewPlayer)
            sndTmpID = jovTalkAnswer == 0 ? welcomeList[1] : welcomeList[3];
        else
            sndTmpID = kezIntrList[numIntro];
    } else if (jovTalkAnswer == 0) {
        // Kez speaks here after a game only if it gave a ticket; state 11 leaves for the map
        // otherwise. An open ride therefore means that this ticket opened it.
        if (gRideAvailabve) {
            sndTmpID = 10745;
            sndTmpIDx = kezRideLine;
            list = sndDummy2;
        } else {
            sndTmpID = int16_t(10710 + xRandom(5));
        }
    } else {
        sndTmpID = int16_t(10720 + xRandom(5));
    }
    talkInfo = kKezTalks;
    initTalk(list);
}

// After Jov's line.
void branch()
{
    // The order of the tests matters. From the map a known player hears Jov, Kez, Jov; a new one
    // hears all five welcome lines. After a ticket, stage 1 leads to the pinning, or to Kez's run
    // if the ride has opened, and that test must come before the plain one for the game.
    const int16_t stage = jovTalkAnswer;
    if ((stage == 1 && fromMap() && !bNewPlayer) || (stage == 2 && !fromMap())) {
        jovTalkAnswer = 0;
        animSeq = 14;
    } else if (stage == 2 && bNewPlayer) {
        jovTalkAnswer = 0;
        bNewPlayer = 0;
        animSeq = 14;
    } else if (stage == 1 && rideOpened()) {
        jovTalkAnswer = 0;
        animSeq = 19;
    } else if (stage == 1 && !fromMap()) {
        animSeq = 16;
    } else {
        animSeq = 11;
    }
}

void kezAtRest()
{
    if (KezIsOut())
        return;
    LoadNewJovOrKez(kSlotKezBody, 1);
    LoadNewJovOrKez(kSlotKezHead, 1);
}

// Cleared once started, so a state that lasts many frames plays it a single time.
void playPendingSound()
{
    if (gw->pendingSound) {
        SoundStart(gw->pendingSound);
        gw->pendingSound = 0;
    }
}

// Runs one state per idle step. States that would start speech or a movement first wait until no
// sound is playing.
void stateStep()
{
    const bool waiting = SoundTest() != 0;
    switch (animSeq) {
    case -1:
        if (!waiting)
            animSeq = 7;
        return;
    case 0:
        // The signed difference keeps the comparison right when the millisecond clock wraps.
        if (int32_t(now() - gElapsedTime) < 0)
            return;
        pushIdle();
        // With the ride open only Jov prompts. Otherwise half the turns give a hint and half a
        // twitch of Kez; if Kez is out, the twitch is dropped and the next deadline awaited.
        if (gRideAvailabve)
            hint(kJovTalks);
        else if (xRandom(2) == 0)
            hint(xRandom(2) ? kKezTalks : kJovTalks);
        else if (!KezIsOut())
            animSeq = 1;
        return;
    case 1:
        twitchNum = xRandom(2);
        LoadNewJovOrKez(kSlotKezHead, 10);
        gw->pendingSound = int16_t(kTwitchSound + twitchNum);
        animSeq = 2;
        return;
    case 2:
        playPendingSound();
        if (!PlayAnim(kSlotKezHead))
            animSeq = 3;
        return;
    case 3:
        kezAtRest();
        animSeq = 0;
        return;
    case 4:
        if (waiting)
            return;
        chooseHint();
        animSeq = 5;
        return;
    case 5:
    case 12:
        doTalk();
        return;
    case 6:
        if (kezSpeaks())
            kezAtRest();
        animSeq = 0;
        return;
    case 7:
        // No walk in and no conversation on such a return, nor after a game whose ride was already
        // taken: Jov is put straight into his rest poses.
        if (gw->cameFrom == 2 || (fromGame() && gRideCompleted[gw->scene])) {
            animSeq = 18;
            return;
        }
        LoadNewJovOrKez(kSlotJov, fromMap() ? 6 : 9);
        animSeq = 8;
        return;
    case 8:
        if (PlayAnim(kSlotJov))
            return;
        // An open ride without a new ticket leaves nothing to talk about.
        animSeq = gRideAvailabve && !gw->gotTicket ? 18 : 9;
        return;
    case 9:
        if (waiting)
            return;
        chooseJovLine();
        animSeq = 10;
        return;
    case 10:
        if (talking()) {
            // doTalk changes animSeq only at the end of the line, so a difference is the sign to
            // choose what follows.
            const int16_t before = animSeq;
            doTalk();
            if (animSeq != before)
                branch();
        }
        return;
    case 11:
        if (waiting)
            return;
        if (!KezIsOut())
            LoadNewJovOrKez(kSlotKezBody, bNewPlayer && jovTalkAnswer == 0 ? 11 : 0);
        // A game left without a ticket: after Jov's one line he walks off to the map, and Kez says
        // nothing.
        if (!fromMap() && !gw->gotTicket) {
            gSceneID = kExitMap;
            animSeq = 21;
            return;
        }
        chooseKezLine();
        animSeq = 12;
        return;
    case 13:
        if (!KezIsOut())
            LoadNewJovOrKez(kSlotKezBody, 1);
        // With the ride open, Jov's stage 1 line is put off until after the pinning. Without it he
        // speaks first, and branch leads to the pinning.
        if (gRideAvailabve) {
            jovTalkAnswer = 1;
            animSeq = 16;
        } else {
            jovTalkAnswer = jovTalkAnswer == 0 ? 1 : 2;
            animSeq = 9;
        }
        return;
    case 14:
        if (waiting)
            return;
        LoadNewJovOrKez(kSlotJov, 3);
        animSeq = 15;
        return;
    case 15:
        if (!PlayAnim(kSlotJov))
            animSeq = 18;
        return;
    case 16:
        if (waiting)
            return;
        LoadNewJovOrKez(kSlotJov, 5);
        gw->pendingSound = kPinSound;
        animSeq = 17;
        return;
    case 17:
        playPendingSound();
        if (PlayAnim(kSlotJov))
            return;
        // Emptying his hand is what makes placeTickets show the ticket as won on the board, hence
        // the full redraw.
        bJovHasTicket = 0;
        for (int16_t& held : gJovHasTicket)
            held = 0;
        gw->redraw = true;
        LoadNewJovOrKez(kSlotJov, 0);
        LoadNewJovOrKez(kSlotJov2, 0);
        // The conversation goes on at stage 1: with Jov's line before Kez's run when the ride is
        // open, with Kez's reply otherwise.
        animSeq = gRideAvailabve ? 9 : 11;
        return;
    case 18:
        if (waiting)
            return;
        LoadNewJovOrKez(kSlotJov2, 1);
        LoadNewJovOrKez(kSlotJov, 1);
        talkInfo = kJovTalks;
        // The welcome is over however it ended.
        bNewPlayer = 0;
        animSeq = 0;
        return;
    case 19:
        if (waiting)
            return;
        hide(kSlotKezBody);
        LoadNewJovOrKez(kSlotKezHead, 2);
        gw->pendingSound = int16_t(kRunSound + gw->game);
        animSeq = 20;
        return;
    case 20:
        playPendingSound();
        if (PlayAnim(kSlotKezHead))
            return;
        hide(kSlotKezHead);
        hide(kSlotKezBody);
        // From here KezIsOut is true, so no later state puts Kez back into the picture.
        gw->kezGone = true;
        gSceneID = gGotFinale ? kExitFinale : kExitRide;
        animSeq = 21;
        return;
    case 21:
        if (waiting)
            return;
        if (gRideAvailabve)
            gRideCompleted[gw->scene] = 1;
        // The ride was asked for but is not open: Kez explains with a ride hint, and nobody
        // leaves.
        if ((gSceneID == kExitFinale || gSceneID == kExitRide) && !gRideAvailabve) {
            rideHint = 1;
            talkInfo = kKezTalks;
            animSeq = 4;
            return;
        }
        LoadNewJovOrKez(kSlotJov, gSceneID == kExitGame ? 8 : gSceneID == kExitMap ? 7 : 2);
        animSeq = 22;
        return;
    // setupScene only requests the next screen. The gateway object stays until the dispatcher
    // calls driverDispose.
    case 22:
        if (!PlayAnim(kSlotJov))
            setupScene(gSceneID);
        return;
    default:
        return;
    }
}

// Exits and hits.
bool ticketOrBoard(int16_t id)
{
    for (int t = 0; t < kTicketsPerGame; ++t)
        if (id == gw->aoBoardPict[t] || id == gw->aoTickets[t])
            return true;
    return false;
}

// The exit the slot stands for (kNoExit: none); in the idle state the board,
// the tickets and the ride's sign lead to the ride as well.
int16_t exitOf(int i, bool idle)
{
    const CombObject& o = slot(i);
    const int16_t id = o.animID;
    const int16_t shift = gw->shift;
    const bool hotSpot = o.act->anim == nullptr;
    // Entries without an animation are hot spots. Their ids come in two series, -10 to -12 and -20
    // to -22, for map, game and ride; 0 is the map as well.
    if (id == shift + kExitMapId || id == -10 || id == -20 || (hotSpot && id == 0))
        return kExitMap;
    if (id == shift + kExitGameId || id == -11 || id == -21)
        return kExitGame;
    if (id == shift + kExitRideId || id == -12 || id == -22)
        return kExitRide;
    if (idle && !hotSpot && (id == kRideSign || ticketOrBoard(id)))
        return kExitRide;
    return kNoExit;
}

// The top-most slot under the point: -1 none.
int slotAt(int16_t x, int16_t y)
{
    // Walks from the last drawn slot down, so the picture on top wins. Only the rectangle is
    // tested, with its right and bottom edge outside.
    const int* order = zOrder[gw->scene];
    for (int k = kSlots - 1; k >= 0; --k) {
        const int i = order[k];
        const CombObject& o = slot(i);
        if (o.animFlag < 0 || !o.act->curr)
            continue;
        const FRAME& f = o.act->curr->f;
        if (x >= f.xL && x < f.xR && y >= f.yT && y < f.yB)
            return i;
    }
    return -1;
}

// An exit the child may take from here: kNoExit otherwise.
int16_t openExitAt(int16_t x, int16_t y, bool idle)
{
    const int i = slotAt(x, y);
    if (i < 0)
        return kNoExit;
    const int16_t exit = exitOf(i, idle);
    // A closed ride counts as no exit for the cursor and for a click during the talk. A click in
    // the idle state uses exitOf directly and so gets Kez's hint.
    return exit == kExitRide && !gRideAvailabve ? int16_t(kNoExit) : exit;
}

void setCursor()
{
    int16_t image = 0;
    const bool inside = gMouseX < 635 && gMouseY < 475 && (gw->scene != 1 || gMouseY <= 457);
    if (inside) {
        const int16_t exit = openExitAt(gMouseX, gMouseY, animSeq == 0);
        if (exit != kNoExit)
            image = cursorShape[gw->scene][exit == kExitMap ? 0 : exit == kExitGame ? 1 : 2];
    }
    cSetCursorImage(image);
}

void clickSlot(int i)
{
    CombObject& o = slot(i);
    switch (o.animID) {
    case kJovHead:
    case kJovBody:
        hint(kJovTalks);
        return;
    case kKezHead:
    case kKezHead2:
    case kKezBody:
    case kKezTalkBody:
        if (!gRideAvailabve)
            hint(kKezTalks);
        return;
    default:
        break;
    }
    if (!o.act->anim)
        return;
    // A looping object is told to leave its loop; any other plays once.
    o.animFlag = o.animFlag == kCombLooping ? kCombLeaveLoop : kCombPlayOnce;
}

void gateMouse()
{
    if (gMainNewProc || !gw)
        return;
    // Such a click only cuts the sound short; state -1 goes on by itself once it is silent.
    if (animSeq == -1 || bNewPlayer) {
        SoundStop();
        return;
    }
    pushIdle();
    const int hit = slotAt(gMouseX, gMouseY);
    // While something is going on, an open exit leaves at once, without Jov's way out.
    if (animSeq != 0) {
        const int16_t exit = openExitAt(gMouseX, gMouseY, false);
        if (exit != kNoExit) {
            endTalk();
            setupScene(exit);
            return;
        }
        if (AnimInProgr() || bJovHasTicket)
            return;
        endTalk();
        if (!KezIsOut() && slot(kSlotKezBody).animID != kKezBody)
            LoadNewJovOrKez(kSlotKezBody, 1);
        // A conversation broken off still needs Jov's turn to his resting pose; a broken hint goes
        // straight back to idle.
        animSeq = animSeq >= 9 && animSeq <= 13 ? 14 : 0;
        return;
    }
    if (hit < 0) {
        SoundStop();
        return;
    }
    const int16_t exit = exitOf(hit, true);
    if (exit != kNoExit) {
        SoundStop();
        gSceneID = exit;
        animSeq = 21;
        return;
    }
    clickSlot(hit);
}

// Leaves through state 21, so Jov's way out is shown, or Kez's hint if the ride is closed.
void takeKey(int16_t exit)
{
    endTalk();
    bNewPlayer = 0;
    gSceneID = exit;
    animSeq = 21;
}

void gateKey()
{
    if (gMainNewProc || !gw)
        return;
    if (animSeq == -1) {
        SoundStop();
        return;
    }
    // Keys wait for scripted movements, for the ticket to be pinned, for a hint and for Jov's
    // lines. Kez's lines (state 12) can be interrupted.
    if (AnimInProgr() || bJovHasTicket || animSeq == 5 || animSeq == 10)
        return;
    pushIdle();
    switch (gEventCode) {
    case kSpace:
        if (animSeq == 0)
            SoundStart(int16_t(kSpaceSound + xRandom(5)));
        return;
    case kEnter:
    case kCtrlC:
        takeKey(kExitRide);
        return;
    case kCtrlP:
        gPopNewProc = PopDriver;
        return;
    case kKeyLeft:
        takeKey(kExitMap);
        return;
    case kKeyRight:
        takeKey(kExitGame);
        return;
    case '1':
    case kKeyF1:
        endTalk();
        bNewPlayer = 0;
        hint(xRandom(2) ? kKezTalks : kJovTalks);
        return;
    default:
        return;
    }
}

// Drawing in the scene's order, within the stage: a walk in from below
// would draw into the clean background half.
void clipToStage()
{
    const FRAME stage{0, 0, kStageWidth, kStageHeight};
    cSetClip(&stage);
}

void placeTickets()
{
    for (int i = kFirstTicketSlot; i <= kLastTicketSlot; ++i) {
        // The eight slots are two runs of the same four tickets: slot 21 is ticket (21 - 16) % 4 =
        // 1.
        const int16_t t = int16_t((i - kFirstTicketSlot) % kTicketsPerGame);
        if (shown(i))
            showStep(i, LevelCompleted(t) && !TicketInJovHand(t) ? 2 : 1);
    }
}

// Composes the whole stage: the tickets are set first, then background, slots and cursor are drawn
// before anything reaches the screen.
void displayScreen(int16_t dy)
{
    placeTickets();
    GetBackgroundScreen();
    clipToStage();
    for (int i : zOrder[gw->scene]) {
        if (!shown(i))
            continue;
        ACT& act = *slot(i).act;
        *act.curr = *act.next;
        if (act.curr->cel >= 0)
            AODrawCel(act.anim, act.curr->cel, act.curr->f.xL, int16_t(act.curr->f.yT + dy));
    }
    cClearClip();
    cDrawCursor();
    ShowFullNewScreen();
    gw->redraw = false;
}

void updateAllAnim()
{
    if (gw->redraw) {
        displayScreen(0);
        return;
    }
    // The list is built afresh each frame, in drawing order, so hidden slots drop out of it.
    gAnimCount = 0;
    for (int i : zOrder[gw->scene])
        if (shown(i))
            cAddAnim(slot(i).act);
    clipToStage();
    cUpdateAnim();
    cClearClip();
}

void stepSlots()
{
    // The scene's own animations stand still during scripted movements.
    if (AnimInProgr())
        return;
    for (int i = 0; i < kSlots; ++i) {
        if (slot(i).animFlag <= 0)
            continue;
        const int16_t sound = StepGateWayObject(gw->objects, size_t(i));
        // The object goes on moving during a line, but its sound is left out so as not to cut into
        // the speech.
        if (sound && !talking())
            SoundStart(sound);
    }
}

void music()
{
    const int16_t id = gMusicList[gw->scene];
    // Loaded on the first idle step, after the screen is already up.
    if (!gw->musicLoaded) {
        SetWatchCursor();
        QMXMusicLoad(id);
        SetArrowCursor();
        gw->musicLoaded = true;
    }
    if (!QMXMusicIsPlaying())
        QMXMusicStart(id);
}

void gateIdle()
{
    if (!gw)
        return;
    music();
    setCursor();
    // Holds the deadline off outside the idle state, so the full 30 seconds count from the return
    // to it.
    if (animSeq != 0)
        pushIdle();
    stateStep();
    // The state may just have requested the next screen; nothing more is drawn on this one then.
    if (!gw || gMainNewProc)
        return;
    talkFrame();
    blink();
    stepSlots();
    updateAllAnim();
}

// Clears the handlers and releases the tracks, images and poses before the object that holds the
// pose pointers is deleted. The null pointer afterwards makes late calls return early.
void driverDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    ClearLIPS();
    gAnimCount = 0;
    if (gw) {
        cFreeImages();
        for (int i = kFirstCombSlot - 1; i >= 0; --i)
            if (gw->pose[i])
                UnloadAnimatingObject(gw->pose[i]);
    }
    delete gw;
    gw = nullptr;
}

// Slots 0 to 4 from their start animations, then the record's 24 entries.
void setupScreen()
{
    GateWay& g = *gw;
    g.objects.assign(kSlots, CombObject{});
    for (int i = 0; i < kSlots; ++i) {
        gObject[i] = ACT{};
        g.objects[size_t(i)].act = &gObject[i];
        g.objects[size_t(i)].animFlag = kCombHidden;
    }
    const AOINFO kez = aoKezPos[g.scene];
    // Jov's two places are provisional; state 7 or 18 sets his proper pose and position.
    setPose(kSlotJov2, kJovBody, 0, 0);
    setPose(kSlotJov, int16_t(g.shift + kJovArriveMap), 0, 0);
    setPose(kSlotKezBody, kKezBody, int16_t(kez.x - 4), int16_t(kez.y + 90));
    setPose(kSlotKezHead, kKezHead, kez.x, kez.y);
    setPose(kSlotReserved, kReservedPicture, 0, 0);
    hide(kSlotJov2);
    hide(kSlotReserved);
    if (KezIsOut()) {
        hide(kSlotKezBody);
        hide(kSlotKezHead);
    }
    for (int e = 0; e < kCombEntries && e < int(g.record.entries.size()); ++e) {
        const formats::CombEntry& entry = g.record.entries[size_t(e)];
        const int i = kFirstCombSlot + e;
        CombObject& o = slot(i);
        ACT& act = *o.act;
        o.animID = entry.id;
        o.sounds = entry.sounds;
        // An id of 0 or below loads no picture. The known exit ids become invisible hot spots, the
        // others stay hidden.
        if (entry.id <= 0) {
            const bool exit = entry.id == 0 || (entry.id <= -10 && entry.id >= -12) ||
                              (entry.id <= -20 && entry.id >= -22);
            if (!exit)
                continue;
            // The right edge may be stored negative; only its size counts.
            const FRAME f{entry.xL, entry.yT, int16_t(std::abs(entry.xR)), entry.yB};
            act.curr = &act.i[0];
            act.next = &act.i[1];
            // Both images get the rectangle because slotAt tests the current one, while a slot
            // without an animation is never drawn.
            act.i[0] = IMAGE{0, kCombNoCel, f};
            act.i[1] = act.i[0];
            act.x = entry.xL;
            act.y = entry.yT;
            o.animFlag = kCombAtRest;
            continue;
        }
        cLoadImage(entry.id);
        A* anim = aoCount > 0 ? aoList[aoCount - 1] : nullptr;
        if (!anim || !anim->CurrentSeq)
            continue;
        if (e == 14 && gRideAvailabve)
            hide(14);
        placeAt(i, anim, entry.xL, entry.yT);
    }
    animSeq = -1;
}

void startGateWay()
{
    QMXTrace("GateWayDriver");
    // A gateway the program ended on (the quit overlay ends it without the
    // screen's dispose) holds nothing of this run.
    delete gw;
    gw = new GateWay();
    GateWay& g = *gw;
    g.scene = sceneIndex();
    g.game = activity[g.scene];
    g.shift = aoIdShift[g.scene];
    g.s = sndSceneNum[g.scene];
    g.cameFrom = gToGWfrom;
    LoadCombRecord(gGateWayList[g.scene], g.record);
    DrawBackgroundScreen(g.record.sceneID, g.record.sceneID);
    pushIdle();
    gRideAvailabve = RideAvailable(g.game);
    // Needs a ticket won just now, so a player who already has everything does not get the finale
    // again on a plain visit.
    gGotFinale = gJustGotTicket && FinaleAvailable() ? 1 : 0;
    bJovHasTicket = gJustGotTicket == 1 ? 1 : 0;
    g.gotTicket = gJustGotTicket != 0;
    jovTalkAnswer = 0;
    rideHint = 0;
    bNewPlayer = 0;
    if (gUser) {
        bNewPlayer = gUser->newAct[g.game] ? 1 : 0;
        if (bNewPlayer) {
            // Used up and saved at once, so the welcome is not repeated even if the child leaves
            // in the middle of it.
            gUser->newAct[g.game] = 0;
            UpdatePlayerRec();
        }
    }
    for (int t = 0; t < kTicketsPerGame; ++t) {
        g.aoBoardPict[t] = int16_t(g.shift + kBoardBase + t);
        g.aoTickets[t] = int16_t(g.shift + kTicketBase + t);
    }
    gAnimCount = 0;
    gEyeBlink = 8;
    talkInfo = kJovTalks;
    setupScreen();
    displayScreen(0);
    // Also clears gMainNewProc, without which the dispatcher would start this screen again on its
    // next idle step.
    SetupHandlers(gateKey, gateMouse, driverDispose, gateIdle);
    CombineSouds();
}

} // namespace

void GateWayDriver()
{
    startGateWay();
}

// Requests the next screen and resets what belonged to this visit. It also works without a gateway
// object, taking the scene from gCurrScene.
void setupScene(int16_t exit)
{
    const int16_t scene = gw ? gw->scene : sceneIndex();
    if (gw && gRideAvailabve)
        gRideCompleted[scene] = 1;
    switch (exit) {
    case kExitFinale:
        gTransitionFlag = kTransitionPictureLast;
        gTransitionSound = 0;
        gCameToParadeFrom = 1;
        gMainNewProc = ClosingSequence;
        break;
    case kExitRide:
        gTransitionFlag = kTransitionPictureLast;
        gTransitionSound = 0;
        gMainNewProc = RideDriver;
        break;
    case kExitGame:
        gTransitionFlag = int16_t(kTransitionPictureFirst + scene);
        // One of four sounds, 3354 to 3357; the way to the map has eight, 2813 to 2820.
        gTransitionSound = int16_t(kGameLeaveSound + xRandom(4));
        gMainNewProc = SceneDriver;
        break;
    default:
        gTransitionFlag = int16_t(kTransitionPictureFirst + scene);
        gTransitionSound = int16_t(kMapLeaveSound + xRandom(8));
        gCameToMenuFrom = 1;
        gMainNewProc = MapDriver;
        break;
    }
    gJustGotTicket = 0;
    gToGWfrom = 0;
    gCursorType = 0;
    cSetCursorImage(0);
    SetArrowCursor();
}

void InitGateWay() {}

// A ride opens when all four of its game's tickets are held.
int16_t RideAvailable(int16_t game)
{
    for (int16_t t = 0; t < kTicketsPerGame; ++t)
        if (!GetUserKey(game, t))
            return 0;
    return 1;
}

int16_t FinaleAvailable()
{
    for (int16_t game = 0; game < kGames; ++game)
        if (!RideAvailable(game))
            return 0;
    return 1;
}

int16_t TicketsCompleted()
{
    int16_t sum = 0;
    for (int16_t t = 0; t < kTicketsPerGame; ++t)
        sum = int16_t(sum + GetUserKey(currentGame(), t));
    return sum;
}

int16_t LevelCompleted(int16_t n)
{
    // Wraps any number into 0 to 3, negative ones too: 5 gives 1 and -1 gives 3.
    return GetUserKey(currentGame(), int16_t(((n % kTicketsPerGame) + kTicketsPerGame) % kTicketsPerGame));
}

int16_t TicketInJovHand(int16_t n)
{
    return gJovHasTicket[((n % kTicketsPerGame) + kTicketsPerGame) % kTicketsPerGame];
}

bool AnimInProgr()
{
    // The states whose movement must not be cut off. The conversation and the hints are not among
    // them, so a click can end those.
    return animSeq == 1 || animSeq == 2 || animSeq == 3 || animSeq == 7 || animSeq == 8 || animSeq >= 14;
}

bool KezIsOut()
{
    if (gw && gw->kezGone)
        return true;
    const int16_t scene = sceneIndex();
    // A full set of tickets normally means that Kez has left, but not while the last one is still
    // being celebrated: Kez is needed for the talk and the run.
    return gRideCompleted[scene] == 1 || (RideAvailable(activity[scene]) && !gJustGotTicket);
}

int16_t GateWayState()
{
    return animSeq;
}

int16_t GateWayHints()
{
    return hintCount();
}
