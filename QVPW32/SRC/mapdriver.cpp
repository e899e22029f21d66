// MAPDRIVER: the main map. Its objects come from COMB 31995; the map's
// state (animSeq) runs the hosts' walk, greetings, hints and twitches, the
// jamboree and the walk out; the board shows the tickets earned.
#include "mapdriver.h"

#include "combplay.h"
#include "dispatch.h"
#include "gateway.h"
#include "hosttalk.h"
#include "keycodes.h"
#include "opening.h"
#include "playerrec.h"
#include "popup.h"
#include "quit.h"
#include "syscheck.h"
#include "zntprogress.h"

#include "animlist.h"
#include "asequtil.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxtrace.h"
#include "resutil.h"
#include "transitn.h"
#include "wapplic.h"
#include "wsndfile.h"

#include <cstring>
#include <map>
#include <vector>

// Sets up the map's objects and gives SetupHandlers four handlers, for keys, mouse, disposal and
// frames, which share gMap for the screen and animSeq for the state. A frame steps the talk, the
// heads and the state before it draws. Keys and clicks for the most part only change animSeq, and
// stateStep carries the action on from there. A visit starts in state -1 and comes to rest in 0 by
// way of 12 to 23, or straight through 23 when gMenuIntrMovie is set. States 24 and 25 lead out of
// the map through gMainNewProc.
int16_t gCurrScene;
int16_t gMapFlag;

// The scene, 0 to 4, indexes these three tables as well as aoJovWalk, aoEnterRelPos and
// sceneCursor, so their orders must change together. Scene 0 has the pictures 10030 and 10031
// (10010 + 10 * 2), activity 1 and ticket ids from 12471 (12071 + 400).
const int16_t sndSceneNum[kMapScenes] = {2, 0, 3, 1, 4};
const int16_t activity[kMapScenes] = {1, 2, 0, 3, 4};
const int16_t aoIdShift[kMapScenes] = {400, 0, 600, 200, 800};

namespace {

constexpr int16_t kMapComb = 31995;
constexpr int16_t kMapPicture = 10000;
constexpr int16_t kJamboreePicture = 30299;
constexpr int16_t kMapFont = 1036;
constexpr int16_t kMapMusic = 30620;
constexpr int kMaxMapEntries = 69;
constexpr uint32_t kIdleDelay = 30000;
constexpr int16_t kTitleColour = 22;
constexpr int16_t kTitleX = 320;
constexpr int16_t kTitle1Y = 95;
constexpr int16_t kTitle2Y = 140;
constexpr size_t kTitleSize = 128;
constexpr int16_t kTitle1Text = 3980;
constexpr int16_t kTitle2Text = 3981;
constexpr int16_t kJamboreeSpeed = 9;
constexpr int16_t kTicketBase = 12071;
constexpr int16_t kTicketFirst = 12070;
// The highest ticket id: 12071 + 800 + 3, the fourth ticket of scene 4.
constexpr int16_t kTicketLast = 12874;

// Object ids with a meaning.
enum : int16_t {
    kJovHead = 205,
    kJovBody = 206,
    kJovTalkHead = 11911,
    kJovTalkBody = 11913,
    kJovGesture = 11921,
    kQVHead = 10091,
    kQVBody = 10090,
    kQVTwitch = 10095,
    kRadio = 920,
    kPopButton = 2001,
    kDoor = 2090,
    kBoard = 10060,
    kFinale = 10301,
    kScenePicture = 10010,
};

constexpr int kJamboreePictures = 11;
// The dancer's pictures: jamboreeStep picks one by the lips position modulo 11, so position 0 and
// position 11 both give 318.
const int16_t aoRes[kJamboreePictures] = {318, 310, 311, 312, 313, 314, 315, 316, 317, 319, 320};
constexpr int kDanceTracks = 4;
const int16_t danceTracks[kDanceTracks] = {30991, 30992, 30993, 30994};
// For each scene, first the picture of the walk in from it, then that of the walk out to it.
const int16_t aoJovWalk[kMapScenes][2] = {
    {10132, 10131}, {10112, 10111}, {10142, 10141}, {10122, 10121}, {10152, 10151}};
// Where the walk in starts, as an offset from the head's resting place.
const int16_t aoEnterRelPos[kMapScenes][2] = {{-258, -15}, {-69, 1}, {-259, 215}, {102, -12}, {243, 216}};
// Cursor images over the scene hot spots -10 to -18.
const int16_t sceneCursor[kMapScenes] = {9, 13, 12, 10, 11};

// Talk lists: speech ids, 100 and 101 the current sndTmpID and sndTmpID1,
// a negative entry a pause of that many frames, 0 the end.
const int16_t QVIntrList[4][2] = {{10015, 0}, {10016, 0}, {10017, 0}, {10018, 0}};
const int16_t jovIntrList[4][2] = {{10019, 0}, {10020, 0}, {10021, 0}, {10022, 0}};
const int16_t QVReturmEmptyList[5][2] = {{10023, 0}, {10027, 0}, {10024, 0}, {10025, 0}, {10026, 0}};
const int16_t jovReturmEmptyList[5][2] = {{10028, 0}, {10032, 0}, {10029, 0}, {10030, 0}, {10031, 0}};
// Not const: CombineSouds writes the middle entry of each list to suit gCurrScene.
int16_t QVReturmTicketList[3][3] = {{10033, 10036, 0}, {10034, 10036, 0}, {10035, 10036, 0}};
const int16_t jovReturmTicketList[3][2] = {{10041, 0}, {10042, 0}, {10043, 0}};
const int16_t sndDummy2[] = {100, 0};
const int16_t popTalk[] = {21091, 21092, 0};

enum Host { kJov = 0, kQV = 1 };
enum Greeting { kIntro, kTicket, kEmpty };

// What lives as long as the map is up. The indices point into objects and stay -1 where the record
// has no such object, so code that uses one has to allow for a negative index.
struct MapScreen {
    formats::CombRecord record;
    bool recordHeld = false;
    CombObjects objects;
    // Pictures by id, filled from the placed objects; imageOf looks here for any picture to be
    // shown later.
    std::map<int16_t, A*> images;
    // How many objects came from the record. The jamboree's slots follow them, so loops up to
    // combCount leave those out of hit tests.
    int combCount = 0;
    int head[2] = {-1, -1};
    int body[2] = {-1, -1};
    // The picture now on each head. The object's animID can't tell, as it keeps the record's id
    // through every change of picture.
    int16_t headPic[2] = {0, 0};
    int gRadioIndx = -1;
    int gPopIndx = -1;
    int gProgrIndx = -1;
    int finaleIndx = -1;
    int gDanceIndx = -1;
    int dancerIndx = -1;
    // Object index of each scene's four tickets. It has no initial value here: loadImages sets
    // every entry to -1 first.
    int progrPictIndx[kMapScenes][4];
    // The resting place of head kJov, taken from the record; walks, gesture and dancer are all
    // placed relative to it.
    int16_t jovX = 0;
    int16_t jovY = 0;
    int16_t qvX = 0;
    int16_t qvY = 0;
    int16_t font = kNoFont;
    bool musicLoaded = false;
    bool boardOpen = false;
    bool redraw = false;
    bool dancing = false;
    std::string mapTitle1;
    std::string mapTitle2;
    HostTalk talk;
    // The greeting chosen by greet, kept so that answer takes the matching list for the other
    // host.
    int greeting = kIntro;
    int greetIndex = 0;
    int danceTrack = 0;   // the track playing
    // Tracks ended in this jamboree; at four it is over.
    int danceEnds = 0;
};

MapScreen* gMap = nullptr;
// The state: -1 waits for a sound still playing, 0 is rest, 1 and 2 the jamboree, 3 to 8 talks
// begun by clicks, keys or idling, 9 to 11 the twitch, 12 to 14 the walk in, 15 to 20 greeting and
// answer, 21 to 23 the gesture, 24 and 25 the walk out.
int16_t animSeq;
uint32_t gIdleTime;
// Frames until a head may blink again; both heads share it, so they never blink in the same frame.
int16_t gEyeBlink;
// The chosen hot spot's id without its sign; (gActivID - 10) / 2 is the scene, so 16 means scene
// 3.
int16_t gActivID;
// Speech id that a list's entry 100 stands for. It is read when the entry comes up, not when the
// talk starts, so it must keep its value until then.
int16_t sndTmpID;
int16_t sndTmpID1;
// The jamboree's track index, carried from one dance to the next.
int16_t danceTrackIndx;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void pushIdle()
{
    // The sum may wrap past the 32-bit limit; state 0 compares by signed difference, which allows
    // for that.
    gIdleTime = now() + kIdleDelay;
}

A* imageOf(int16_t id)
{
    return CombImage(gMap->images, id);
}

// Shown: not hidden, with a picture; during the jamboree only the dancer.
bool visible(int i)
{
    // This one test turns the whole map off for the dance without touching the objects' own flags,
    // so they come back as they were when dancing is cleared.
    if (gMap->dancing && i != gMap->dancerIndx)
        return false;
    return i >= 0 && i < int(gMap->objects.size()) && gMap->objects[i].animFlag != kCombHidden &&
           gMap->objects[i].act->anim;
}

// Every shown object at its next image, dy below its place (the stage
// height: into the background half).
void drawShown(int16_t dy)
{
    for (size_t i = 0; i < gMap->objects.size(); ++i) {
        if (!visible(int(i)))
            continue;
        ACT* act = gMap->objects[i].act;
        *act->curr = *act->next;
        // A negative cel means there is nothing to draw at this sequence position.
        if (act->curr->cel >= 0)
            AODrawCel(act->anim, act->curr->cel, act->curr->f.xL, int16_t(act->curr->f.yT + dy));
    }
}

// The picture drawn into the background half with the shown objects over
// it and dissolved onto the window; the background half is clean after.
// The drawn cursor (where the data holds one), erased first, is drawn and
// shown again over the new picture: the next poll is a frame away.
void dissolveIn(int16_t picture)
{
    // The area just below the stage, of the same size. Clipping to it keeps the new picture's
    // objects off the visible half until the dissolve copies them up.
    const FRAME backgroundHalf{0, kStageHeight, kStageWidth, int16_t(2 * kStageHeight)};
    cEraseCursor();
    cSetClip(&backgroundHalf);
    DrawBackgroundScreen(picture, 0);
    drawShown(kStageHeight);
    cClearClip();
    dissolve(0, kStageHeight, kStageWidth, kStageHeight, 0, 0);
    if (gCursorAO) {
        cDrawCursor();
        cViewAnim(&gCursorAnim.next->f);
    }
    RestoreBackground();
    gMap->redraw = false;
}

void hide(int i)
{
    // An object already hidden asks for no redraw, so hiding it again costs nothing.
    if (i >= 0 && gMap->objects[i].animFlag != kCombHidden) {
        gMap->objects[i].animFlag = kCombHidden;
        gMap->redraw = true;
    }
}

// Shows picture id on object i at (x, y), from its first picture; playing
// once when play is set, else at rest on sequence position step.
void showPicture(int i, int16_t id, int16_t x, int16_t y, bool play, int16_t step = 1)
{
    if (i < 0)
        return;
    A* anim = imageOf(id);
    // Without the picture the object keeps its old one and its flag. States that wait with atRest
    // then still go on, provided the object was at rest or hidden before.
    if (!anim)
        return;
    CombObject& o = gMap->objects[i];
    // The frame is drawn whole: the update would miss a new picture whose
    // cel and place equal the old one's.
    gMap->redraw = true;
    // A played picture starts at position 0, so that its first step leads to position 1.
    cInitImage(o.act, anim, x, y, play ? 0 : step);
    o.animFlag = play ? kCombPlaying : kCombAtRest;
    if (i == gMap->head[kJov])
        gMap->headPic[kJov] = id;
    if (i == gMap->head[kQV])
        gMap->headPic[kQV] = id;
}

bool atRest(int i)
{
    // A missing or hidden object counts as at rest: otherwise a state waiting for it would never
    // end.
    return i < 0 || gMap->objects[i].animFlag == kCombAtRest || gMap->objects[i].animFlag == kCombHidden;
}

// Talks.
void startTalk(const int16_t* list, int host)
{
    // The list is kept by pointer and read entry by entry over many frames, so it must outlive the
    // talk; the lists used here are static.
    gMap->talk = HostTalk{list, 0, 0, host, false, false};
}

void stopTalk()
{
    // Clearing the list ends the talk for talking() at once. The lips data stays loaded until the
    // next speech or mapDispose frees it.
    gMap->talk.list = nullptr;
    gMap->talk.speaking = false;
    SoundStop();
}

bool talking()
{
    // StepHostTalk clears the list only on reaching its 0, after the last speech and pause are
    // over, so this stays true to the very end of the talk.
    return gMap->talk.list != nullptr;
}

// The talking head's position, 1 + the mouth position.
void mouth(int16_t position)
{
    const int i = gMap->head[gMap->talk.host];
    if (!visible(i))
        return;
    // Held to 0 to 8, so the head's sequence position lies between 1 and 9; -1, which NextLipsPos
    // gives when it has no position, becomes the closed end of the range.
    if (position < 0)
        position = 0;
    if (position > 8)
        position = 8;
    CombObject& o = gMap->objects[i];
    cSetAnimPos(o.act, o.act->anim, int16_t(1 + position), o.act->x, o.act->y);
}

void talkStep()
{
    StepHostTalk(gMap->talk, mouth, sndTmpID, sndTmpID1);
}

bool scenePicture(int16_t id)
{
    const int16_t base = int16_t(id - kScenePicture);
    // True for 10010 and 10011, 10020 and 10021, and so on to 10050 and 10051: the two pictures of
    // each of the five scenes.
    return base >= 0 && base <= 41 && base % 10 <= 1;
}

bool sceneHotSpot(int16_t id)
{
    // True for -10, -12, -14, -16 and -18, one for each scene.
    return id <= -10 && id >= -18 && id % 2 == 0;
}

// The scene's hot spot under the point among the first 12 objects (0: none).
int16_t sceneAt(int16_t x, int16_t y)
{
    for (int i = 0; i < gMap->combCount && i < 12; ++i) {
        const CombObject& o = gMap->objects[i];
        const FRAME& f = o.act->curr->f;
        if (sceneHotSpot(o.animID) && x >= f.xL && x < f.xR && y >= f.yT && y < f.yB)
            return int16_t(-o.animID);
    }
    return 0;
}

// The topmost COMB object under the point (-1: none).
int objectAt(int16_t x, int16_t y)
{
    // Later objects are drawn over earlier ones, so the search runs from the end and the first hit
    // is the topmost.
    for (int i = gMap->combCount - 1; i >= 0; --i) {
        const CombObject& o = gMap->objects[i];
        if (o.animID >= kTicketFirst && o.animID <= kTicketLast)
            continue;
        // Only a hidden object with a picture is passed over; one without a picture, such as a hot
        // spot, can be hit whatever its flag.
        if (o.act->anim && o.animFlag == kCombHidden)
            continue;
        int shape = i;
        // The head is tested by the frame of its body, yet the head's index is returned;
        // clickObject treats both ids alike.
        if (i == gMap->head[kJov] && gMap->body[kJov] >= 0)
            shape = gMap->body[kJov];
        const FRAME& f = gMap->objects[shape].act->curr->f;
        if (x >= f.xL && x < f.xR && y >= f.yT && y < f.yB)
            return i;
    }
    return -1;
}

void activityTransition(int16_t indx)
{
    // Takes the id without its sign: 16 gives scene 3, and with it activity 3 and the transition
    // picture kTransitionPictureFirst + 3.
    const int16_t scene = int16_t((indx - 10) / 2);
    gToGWfrom = 0;
    gJustGotTicket = 0;
    gCurrScene = scene;
    gPrevActivity = activity[scene];
    gTransitionSound = int16_t(2821 + xRandom(8));
    gTransitionFlag = int16_t(kTransitionPictureFirst + scene);
    // Setting this ends the map's own handling: the key and mouse handlers return at once and
    // mapIdle no longer draws.
    gMainNewProc = GateWayDriver;
}

void hint(int host)
{
    if (host == kJov) {
        // Host kJov has one set of hints for when the current scene's ride is open and another for
        // when it is not.
        const bool ride = RideAvailable(activity[gCurrScene]) != 0;
        sndTmpID = ride ? int16_t(10069 + xRandom(6)) : int16_t(10057 + xRandom(8));
    } else {
        sndTmpID = xRandom(2) ? int16_t(10075 + xRandom(2)) : int16_t(10065 + xRandom(4));
    }
    // sndDummy2 holds only entry 100, so the talk says whatever sndTmpID was set to above.
    startTalk(sndDummy2, host);
    animSeq = 8;
}

// The jamboree.
void startJamboree()
{
    SetSpecialSpeed(kJamboreeSpeed);
    hide(gMap->head[kJov]);
    hide(gMap->body[kJov]);
    // The dancer must have its picture before dissolveIn, as it is the only object drawn once
    // dancing is set.
    showPicture(gMap->dancerIndx, aoRes[0], int16_t(gMap->jovX - 4), gMap->jovY, false);
    gMap->dancing = true;
    dissolveIn(kJamboreePicture);
    gMap->danceEnds = 0;
    // The index moves on here but the dance still opens with track 0, and jamboreeStep goes on
    // from the index. With index 0 before, the tracks are 0, 2, 3; the index is then 3, wraps to 0
    // here, and the next full dance plays 0, 1, 2, 3.
    danceTrackIndx = int16_t((danceTrackIndx + 1) % kDanceTracks);
    gMap->danceTrack = 0;
    FreeLIPS();
    ClearLIPS();
    // All four are loaded at once, so a track's place in danceTracks is also its lips number for
    // InitLipsPos and NextLipsPos.
    for (int16_t track : danceTracks)
        LoadLIPS(track);
    InitLipsPos(0);
    animSeq = 2;
}

void endJamboree()
{
    SoundStop();
    FreeLIPS();
    ClearLIPS();
    SetDefaultSpeed();
    // Cleared before the dissolve, or visible() would still hold back everything but the dancer.
    gMap->dancing = false;
    hide(gMap->dancerIndx);
    showPicture(gMap->head[kJov], kJovHead, gMap->jovX, gMap->jovY, false);
    showPicture(gMap->body[kJov], kJovBody, gMap->jovX, gMap->jovY, false);
    dissolveIn(kMapPicture);
    animSeq = 0;
}

// The dancer in this pose, one sequence position on; past its last
// picture back to position 2 (1 when that is no picture either).
void dance(int16_t pose)
{
    A* anim = imageOf(pose);
    if (gMap->dancerIndx < 0 || !anim)
        return;
    ACT* act = gMap->objects[gMap->dancerIndx].act;
    int16_t step = 1;
    // For a picture with positions 1 to 4, a dancer at 4 tries 5, finds no frame there and goes to
    // 2.
    for (int16_t p : {int16_t(act->next->seqPos + 1), int16_t(2)}) {
        FRAME f{};
        if (cGetAnimFrame(&f, anim, p, 0, 0) >= 0) {
            step = p;
            break;
        }
    }
    cSetAnimPos(act, anim, step, int16_t(gMap->jovX - 4), gMap->jovY);
    gMap->redraw = true;
}

void jamboreeStep()
{
    // A negative position means the track has ended; until then each frame's position picks the
    // pose.
    const int16_t position = NextLipsPos(int16_t(gMap->danceTrack));
    if (position >= 0) {
        dance(aoRes[position % kJamboreePictures]);
        return;
    }
    // After four ends, or when the index would pass the last track.
    if (++gMap->danceEnds >= kDanceTracks || danceTrackIndx + 1 >= kDanceTracks ||
        gLipsCount <= danceTrackIndx + 1) {
        endJamboree();
        return;
    }
    ++danceTrackIndx;
    gMap->danceTrack = danceTrackIndx;
    InitLipsPos(danceTrackIndx);
}

// The board.
void openBoard()
{
    const char* name = sGetUserName();
    gMap->mapTitle1 = FormatMapTitle(TextResource(kTitle1Text).c_str(), name, kTitleSize);
    gMap->mapTitle2 = FormatMapTitle(TextResource(kTitle2Text).c_str(), name, kTitleSize);
    for (int k = 0; k < kMapScenes; ++k) {
        for (int t = 0; t < 4; ++t) {
            const int i = gMap->progrPictIndx[k][t];
            if (i < 0)
                continue;
            const CombObject& o = gMap->objects[i];
            // A ticket shows sequence position 2 if the user has its key, else position 1. It is
            // shown at the place the record gave it.
            showPicture(i, o.animID, o.act->x, o.act->y, false, GetUserKey(activity[k], int16_t(t)) ? 2 : 1);
        }
    }
    // The titles' font is held only while the board is open: the quit
    // overlay ends the program without the screen's dispose.
    if (gMap->font == kNoFont)
        gMap->font = fntNew(kMapFont);
    gMap->boardOpen = true;
    gMap->redraw = true;
}

void releaseFont()
{
    if (gMap->font != kNoFont)
        fntDispose(gMap->font);
    // Marked as gone, so a second release does nothing and openBoard loads the font anew.
    gMap->font = kNoFont;
}

void closeBoard()
{
    for (auto& scene : gMap->progrPictIndx)
        for (int i : scene)
            hide(i);
    // The board's picture is not stopped short: it leaves its loop and comes to rest by itself,
    // and only then does a click open the board again.
    if (gMap->gProgrIndx >= 0 && gMap->objects[gMap->gProgrIndx].animFlag != kCombAtRest)
        gMap->objects[gMap->gProgrIndx].animFlag = kCombLeaveLoop;
    releaseFont();
    gMap->boardOpen = false;
    gMap->redraw = true;
}

// Clicks.
void clickObject(int i)
{
    CombObject& o = gMap->objects[i];
    const int16_t id = o.animID;
    // A hot spot: the walk out starts in state 24, which works out the scene from gActivID.
    if (id < 0) {
        gActivID = int16_t(-id);
        animSeq = 24;
        return;
    }
    if (id == kPopButton) {
        // Answers only at rest, so clicks while it plays don't start it again. State 7 waits for
        // the sound to end before the host speaks.
        if (o.animFlag == kCombAtRest) {
            o.animFlag = kCombPlaying;
            animSeq = 7;
        }
        return;
    }
    if (id == kBoard) {
        if (o.animFlag == kCombAtRest) {
            o.animFlag = kCombLooping;
            openBoard();
        }
        return;
    }
    switch (id) {
    case kRadio:
        SoundStop();
        // The music stays off through states 1 and 2, as mapIdle starts it again only outside
        // them.
        QMXMusicStop();
        animSeq = 1;
        return;
    case kDoor:
        gQuitFlag = 1;
        gHelpNewProc = QuitProc;
        return;
    case kJovHead:
    case kJovBody:
        hint(kJov);
        return;
    case kQVHead:
    case kQVBody:
        hint(kQV);
        return;
    case kFinale:
        if (FinaleAvailable()) {
            gTransitionFlag = kTransitionPictureLast;
            gCameToParadeFrom = 0;
            gMainNewProc = ClosingSequence;
        }
        return;
    default:
        break;
    }
    if (scenePicture(id)) {
        // Both pictures of a scene give the same speech: 10030 and 10031 divide to 1003 and give
        // 10079. State 3 has it said once the click's own sound is over.
        sndTmpID = int16_t(id / 10 + 9076);
        animSeq = 3;
    }
    ClickCombObject(o, CombVariant::Map);
}

void mapMouse()
{
    if (gMainNewProc || !gMap)
        return;
    // Away from rest, a click on a scene goes there at once, without the walk out. At rest it
    // falls through to clickObject, which starts the walk.
    if (animSeq != 0) {
        const int16_t scene = sceneAt(gMouseX, gMouseY);
        if (scene) {
            stopTalk();
            activityTransition(scene);
            return;
        }
    }
    switch (animSeq) {
    case -1:
        // State -1 waits for silence, so stopping the sound is enough to let it go on in the next
        // frame.
        SoundStop();
        return;
    case 0:
        break;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        stopTalk();
        animSeq = 0;
        return;
    case 2:
        endJamboree();
        return;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        // A click cuts greeting and answer short but still goes through the gesture, which ends
        // with the resting pictures.
        stopTalk();
        animSeq = 21;
        return;
    default:
        return;
    }
    pushIdle();
    if (gMap->gPopIndx >= 0 && gMap->objects[gMap->gPopIndx].animFlag != kCombAtRest)
        gMap->objects[gMap->gPopIndx].animFlag = kCombLeaveLoop;
    // With the board open, a click anywhere is used up by closing it and reaches no object.
    if (gMap->boardOpen) {
        closeBoard();
        return;
    }
    const int i = objectAt(gMouseX, gMouseY);
    if (i >= 0)
        clickObject(i);
}

void walkOut(int16_t activID)
{
    // The speech has to stop first, or the talk would go on moving the mouth on a head that is now
    // walking.
    stopTalk();
    gActivID = activID;
    animSeq = 24;
}

void mapKey()
{
    if (gMainNewProc || !gMap)
        return;
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    // Keys are dropped during the twitch, the walk in, the answer and everything from the gesture
    // on. In states 24 and 25 this also keeps a second key from changing the scene under way.
    if (animSeq == 7 || (animSeq >= 9 && animSeq <= 14) || animSeq == 19 || animSeq >= 21)
        return;
    if (animSeq == 1 || animSeq == 2) {
        endJamboree();
        return;
    }
    pushIdle();
    switch (gEventCode) {
    // The ids 10 to 18 stand for scenes 0 to 4, as the hot spots do.
    case kKeyLeft:
        walkOut(10);
        break;
    case kKeyUp:
        walkOut(12);
        break;
    case kKeyDown:
        walkOut(14);
        break;
    case kKeyRight:
        walkOut(16);
        break;
    case kEnter:
    case kCtrlC:
        walkOut(18);
        break;
    case kTab:
        if (animSeq == 0 && gMap->gRadioIndx >= 0)
            clickObject(gMap->gRadioIndx);
        break;
    case kCtrlP:
        gPopNewProc = PopDriver;
        break;
    case '1':
    case kKeyF1:
        if (animSeq == 0)
            hint(xRandom(2) ? kQV : kJov);
        break;
    default:
        break;
    }
}

// Every frame.
void setCursor()
{
    // The mouse, not the drawn cursor: that is kept within the stage.
    int16_t image = 0;
    const int16_t scene = sceneAt(gMouseX, gMouseY);
    if (scene)
        image = sceneCursor[(scene - 10) / 2];
    if (gMouseX > 635 || gMouseY >= 476)
        image = 0;
    cSetCursorImage(image);
}

void heads()
{
    // While a host speaks, mouth sets the head's position; a change here would overwrite it in the
    // same frame.
    if (talking() && gMap->talk.speaking)
        return;
    if (gEyeBlink > 0)
        --gEyeBlink;
    for (int host : {kJov, kQV}) {
        const int i = gMap->head[host];
        const int16_t pic = gMap->headPic[host];
        if (!visible(i) || gMap->objects[i].animFlag != kCombAtRest)
            continue;
        // Only these head pictures blink; walks, twitches and the gesture use their positions for
        // their own movement.
        if (pic != kJovHead && pic != kJovTalkHead && pic != kQVHead)
            continue;
        int16_t position = 1;
        // Once the count is at 0, each frame has a chance to show position 9. The next frame sets
        // position 1 again, since the count is then 7.
        if (gEyeBlink == 0 && xRandom(5) == 0) {
            position = 9;
            gEyeBlink = 8;
        }
        CombObject& o = gMap->objects[i];
        cSetAnimPos(o.act, o.act->anim, position, o.act->x, o.act->y);
    }
}

struct GreetingChoice {
    int greeting;
    int index;
};

GreetingChoice chooseGreeting()
{
    if (gCameToMenuFrom == 0)
        return {kIntro, xRandom(3)};
    if (gJustGotTicket)
        return {kTicket, xRandom(3)};
    int16_t k = xRandom(5);
    // Never the greeting of the scene just left.
    if (k == gCurrScene)
        k = k == 0 ? 1 : 0;
    return {kEmpty, k};
}

const int16_t* qvGreeting(const GreetingChoice& c)
{
    switch (c.greeting) {
    case kIntro:
        return QVIntrList[c.index];
    case kTicket:
        return QVReturmTicketList[c.index];
    default:
        return QVReturmEmptyList[c.index];
    }
}

const int16_t* jovAnswer(const GreetingChoice& c)
{
    switch (c.greeting) {
    case kIntro:
        return jovIntrList[c.index];
    case kTicket:
        return jovReturmTicketList[c.index];
    default:
        return jovReturmEmptyList[c.index];
    }
}

void greet()
{
    const GreetingChoice c = chooseGreeting();
    gMap->greeting = c.greeting;
    gMap->greetIndex = c.index;
    startTalk(qvGreeting(c), kQV);
}

void answer()
{
    startTalk(jovAnswer(GreetingChoice{gMap->greeting, gMap->greetIndex}), kJov);
}

void stateStep()
{
    MapScreen& m = *gMap;
    switch (animSeq) {
    case -1:
        // Lets a sound begun before the map opened play out before anything moves.
        if (SoundTest())
            return;
        if (gMenuIntrMovie) {
            gMenuIntrMovie = 0;
            animSeq = 23;
        } else {
            animSeq = 12;
        }
        return;
    case 0:
        // The signed difference holds across the timer's wrap: with now at 4294967280 and
        // gIdleTime at 5000 it is -5016, so the wait goes on.
        if (int32_t(now() - gIdleTime) < 0)
            return;
        // After the idle time, either a hint from one of the hosts or a twitch.
        if (xRandom(2) == 0)
            hint(xRandom(2) ? kQV : kJov);
        else
            animSeq = 9;
        pushIdle();
        return;
    case 1:
        startJamboree();
        return;
    case 2:
        jamboreeStep();
        return;
    case 3:
        if (SoundTest())
            return;
        startTalk(sndDummy2, kQV);
        animSeq = 8;
        return;
    case 6:
        hint(xRandom(2) ? kQV : kJov);
        return;
    case 7:
        if (SoundTest())
            return;
        // Entries 21091 and 21092 are spoken one after the other; state 8 then waits for both.
        startTalk(popTalk, kJov);
        animSeq = 8;
        return;
    case 8:
    case 4:
    case 5:
        if (!talking())
            animSeq = 0;
        return;
    case 9: {
        const int16_t r = xRandom(4);
        showPicture(m.head[kQV], int16_t(kQVTwitch + r), m.qvX, m.qvY, true);
        // The sound goes with the picture: 10095 + r has sound 1600 + r.
        SoundStart(int16_t(1600 + r));
        animSeq = 10;
        return;
    }
    case 10:
        // Picture and sound may differ in length, so both must be over.
        if (atRest(m.head[kQV]) && !SoundTest())
            animSeq = 11;
        return;
    case 11:
        showPicture(m.head[kQV], kQVHead, m.qvX, m.qvY, false);
        showPicture(m.body[kQV], kQVBody, m.qvX, m.qvY, false);
        animSeq = 0;
        return;
    case 12: {
        const int s = gCurrScene;
        // The walk's picture goes on the head's object alone; the body stays hidden until state 14
        // shows it again at the resting place.
        hide(m.body[kJov]);
        showPicture(m.head[kJov], aoJovWalk[s][0], int16_t(m.jovX + aoEnterRelPos[s][0]),
                    int16_t(m.jovY + aoEnterRelPos[s][1]), true);
        animSeq = 13;
        return;
    }
    case 13:
        if (atRest(m.head[kJov]))
            animSeq = 14;
        return;
    case 14:
        showPicture(m.head[kJov], kJovTalkHead, m.jovX, m.jovY, false);
        showPicture(m.body[kJov], kJovTalkBody, m.jovX, m.jovY, false);
        animSeq = 15;
        return;
    case 15:
        greet();
        animSeq = 16;
        return;
    case 16:
    case 17:
        if (!talking())
            animSeq = 18;
        return;
    case 18:
        answer();
        animSeq = 19;
        return;
    case 19:
    case 20:
        if (!talking())
            animSeq = 21;
        return;
    case 21:
        showPicture(m.head[kJov], kJovGesture, m.jovX, m.jovY, true);
        animSeq = 22;
        return;
    case 22:
        if (atRest(m.head[kJov]))
            animSeq = 23;
        return;
    case 23:
        showPicture(m.head[kJov], kJovHead, m.jovX, m.jovY, false);
        showPicture(m.body[kJov], kJovBody, m.jovX, m.jovY, false);
        animSeq = 0;
        return;
    case 24: {
        // From here gCurrScene is the scene being walked to, no longer the one just left.
        gCurrScene = int16_t((gActivID - 10) / 2);
        hide(m.body[kJov]);
        showPicture(m.head[kJov], aoJovWalk[gCurrScene][1], int16_t(m.jovX - 6), m.jovY, true);
        animSeq = 25;
        return;
    }
    case 25:
        if (atRest(m.head[kJov]))
            activityTransition(gActivID);
        return;
    default:
        return;
    }
}

// Objects are drawn within the stage: a picture reaching below it (a walk
// in from the bottom) would draw into the clean background half.
void clipToStage()
{
    const FRAME stage{0, 0, kStageWidth, kStageHeight};
    cSetClip(&stage);
}

void redrawAll()
{
    GetBackgroundScreen();
    clipToStage();
    drawShown(0);
    cClearClip();
}

void drawTitles()
{
    if (gMap->font == kNoFont)
        return;
    fntDrawStringCentered(gMap->font, gMap->mapTitle1.c_str(), kTitleX, kTitle1Y, kTitleColour);
    fntDrawStringCentered(gMap->font, gMap->mapTitle2.c_str(), kTitleX, kTitle2Y, kTitleColour);
}

void drawObjects()
{
    for (size_t i = 0; i < gMap->objects.size(); ++i) {
        if (!visible(int(i)))
            continue;
        // Steps the object even if its sound is dropped. During a talk it must be dropped: a
        // speech without lips data counts as going on for as long as SoundTest reports a sound.
        const int16_t sound = StepMapObject(gMap->objects, i);
        if (sound && !talking())
            SoundStart(sound);
    }
    // With the board open every frame is drawn whole, as the titles are drawn over the picture and
    // are not objects that cUpdateAnim handles.
    if (gMap->redraw || gMap->boardOpen) {
        gMap->redraw = false;
        // The whole redraw erased the drawn cursor: it goes back before
        // the frame is shown, else it is missing until the next poll.
        redrawAll();
        if (gMap->boardOpen)
            drawTitles();
        cDrawCursor();
        ShowFullNewScreen();
        return;
    }
    // The list is built afresh each frame, so an object hidden since the last one drops out.
    gAnimCount = 0;
    for (size_t i = 0; i < gMap->objects.size(); ++i)
        if (visible(int(i)))
            cAddAnim(gMap->objects[i].act);
    clipToStage();
    cUpdateAnim();
    cClearClip();
}

void mapIdle()
{
    if (!gMap)
        return;
    if (!gMap->musicLoaded) {
        QMXMusicLoad(kMapMusic);
        gMap->musicLoaded = true;
    }
    if (animSeq != 1 && animSeq != 2 && !QMXMusicIsPlaying())
        QMXMusicStart(kMapMusic);
    setCursor();
    talkStep();
    heads();
    stateStep();
    // Any state but rest keeps pushing the time on, so the 30 seconds count from the return to
    // state 0.
    if (animSeq != 0)
        pushIdle();
    // The steps above may have chosen the next screen; nothing more is drawn then.
    if (gMap && !gMainNewProc)
        drawObjects();
}

void mapDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    ClearLIPS();
    cSetCursorImage(0);
    SetDefaultSpeed();
    gAnimCount = 0;
    cFreeImages();
    gMapFlag = 0;
    // The font is held through gMap, so it goes before the object does.
    if (gMap)
        releaseFont();
    delete gMap;
    // The handlers test for null, so a late call does nothing.
    gMap = nullptr;
}

// The record's entries placed, the scene pictures of open rides replaced.
void loadImages()
{
    MapScreen& m = *gMap;
    for (auto& scene : m.progrPictIndx)
        for (int& i : scene)
            i = -1;
    for (formats::CombEntry& entry : m.record.entries)
        for (int k = 0; k < kMapScenes; ++k)
            if (entry.id == kScenePicture + 10 * sndSceneNum[k] && RideAvailable(activity[k]))
                entry.id = int16_t(entry.id + 1);
    PlaceCombObjects(m.record, kMaxMapEntries, 0, m.objects);
    m.combCount = int(m.objects.size());
    for (int i = 0; i < m.combCount; ++i) {
        CombObject& o = m.objects[i];
        if (o.act->anim)
            m.images[o.animID] = o.act->anim;
        switch (o.animID) {
        case kJovHead:
            m.head[kJov] = i;
            m.headPic[kJov] = kJovHead;
            m.jovX = o.act->x;
            m.jovY = o.act->y;
            break;
        case kJovBody:
            m.body[kJov] = i;
            break;
        case kQVHead:
            m.head[kQV] = i;
            m.headPic[kQV] = kQVHead;
            m.qvX = o.act->x;
            m.qvY = o.act->y;
            break;
        case kQVBody:
            m.body[kQV] = i;
            break;
        case kRadio:
            m.gRadioIndx = i;
            break;
        case kPopButton:
            m.gPopIndx = i;
            break;
        case kBoard:
            m.gProgrIndx = i;
            break;
        case kFinale:
            m.finaleIndx = i;
            if (!FinaleAvailable())
                o.animFlag = kCombHidden;
            break;
        default:
            for (int k = 0; k < kMapScenes; ++k) {
                // Id 12473 gives 12473 - 12071 - 400 = 2, the third ticket of scene 0. The shifts
                // are 200 apart, so an id fits one scene at most. Tickets stay hidden until
                // openBoard.
                const int t = o.animID - kTicketBase - aoIdShift[k];
                if (t >= 0 && t < 4) {
                    m.progrPictIndx[k][t] = i;
                    o.animFlag = kCombHidden;
                }
            }
            break;
        }
    }
    // Without the opening movie, host kJov walks in from a scene in state 12 and must not be seen
    // before. With it he is already in place.
    if (!gMenuIntrMovie) {
        if (m.head[kJov] >= 0)
            m.objects[m.head[kJov]].animFlag = kCombHidden;
        if (m.body[kJov] >= 0)
            m.objects[m.body[kJov]].animFlag = kCombHidden;
    }
    // The jamboree's pictures and the dancer's slot, hidden.
    int slot = m.combCount;
    // Twelve slots follow the record's objects: eleven pictures and, last, the dancer. If
    // kMaxObjects cuts this short, dancerIndx stays -1, and showPicture and dance then do nothing.
    for (int k = 0; k <= kJamboreePictures && slot < kMaxObjects; ++k, ++slot) {
        CombObject o;
        o.act = &gObject[slot];
        *o.act = ACT{};
        o.animFlag = kCombHidden;
        if (k < kJamboreePictures) {
            o.animID = aoRes[k];
            A* anim = imageOf(aoRes[k]);
            if (anim)
                cInitImage(o.act, anim, int16_t(m.jovX - 4), m.jovY, 0);
            if (k == 0)
                m.gDanceIndx = slot;
        } else {
            m.dancerIndx = slot;
        }
        m.objects.push_back(o);
    }
    if (m.dancerIndx >= 0 && m.objects[m.dancerIndx].act->anim == nullptr) {
        A* anim = imageOf(aoRes[0]);
        if (anim)
            cInitImage(m.objects[m.dancerIndx].act, anim, int16_t(m.jovX - 4), m.jovY, 0);
    }
}

} // namespace

// Bramblewick's ticket greetings name the scene the child comes from.
void CombineSouds()
{
    // Scene 4 gives 10040, scene 1 gives 10036. gCurrScene must be within 0 to 4; MapDriver sees
    // to that before the call.
    const int16_t middle = int16_t(10036 + sndSceneNum[gCurrScene]);
    for (auto& list : QVReturmTicketList)
        list[1] = middle;
}

static std::vector<int16_t> talkOf(const int16_t* list)
{
    // Copies the entries up to the closing 0, which is left out.
    std::vector<int16_t> out;
    for (; *list; ++list)
        out.push_back(*list);
    return out;
}

MapGreeting ChooseMapGreeting()
{
    const GreetingChoice c = chooseGreeting();
    return MapGreeting{talkOf(qvGreeting(c)), talkOf(jovAnswer(c))};
}

std::string TextResource(int16_t number)
{
    uint32_t size = 0;
    const void* data = QMXLoadResource(number, "TEXT", &size);
    if (!data)
        return {};
    const char* text = static_cast<const char*>(data);
    // Copied before the resource is freed; the size bounds the search for the end, so the text
    // need not be closed by a zero.
    std::string out(text, strnlen(text, size));
    QMXFreeResource(number, "TEXT");
    return out;
}

std::string FormatMapTitle(const char* text, const char* name, size_t size)
{
    std::string out;
    if (!text || size == 0)
        return out;
    // Only the first %s is replaced. The text is never used as a format string, so any other
    // percent sign stays as it is.
    const char* mark = std::strstr(text, "%s");
    if (!mark) {
        out = text;
    } else {
        out.assign(text, size_t(mark - text));
        out += name ? name : "";
        out += mark + 2;
    }
    // Leaves room for a closing zero: a size of 128 keeps at most 127 characters.
    if (out.size() > size - 1)
        out.resize(size - 1);
    return out;
}

int16_t MapState()
{
    return animSeq;
}

void InitMapDriver()
{
    gMapFlag = 0;
}

void MapDriver()
{
    QMXTrace("MapDriver");
    delete gMap;
    gMap = new MapScreen();
    gMap->recordHeld = LoadCombRecord(kMapComb, gMap->record);
    DrawBackgroundScreen(kMapPicture, kMapPicture);
    gMapFlag = 1;
    if (gCameToMenuFrom == 0)
        gCurrScene = xRandom(kMapScenes);
    // Also covers a value left by another screen: gCurrScene indexes the scene tables, the first
    // time in CombineSouds.
    if (gCurrScene < 0 || gCurrScene >= kMapScenes)
        gCurrScene = 0;
    CombineSouds();
    gAnimCount = 0;
    loadImages();
    // Set after loading and before the handlers go in, so the first frame finds the objects ready
    // and starts from the waiting state.
    animSeq = -1;
    gEyeBlink = 8;
    pushIdle();
    gMap->redraw = true;
    // The first picture is drawn by hand, as no frame has run yet; clearing redraw spares the
    // first frame a second full drawing.
    redrawAll();
    gMap->redraw = false;
    SetupHandlers(mapKey, mapMouse, mapDispose, mapIdle);
}
