// SCENE: the five scenes. The objects come from the scene's COMB record; the
// scene's state (animSeq) runs Jov's poem, his hints, his dance to the
// scene's music parts and the waiting; arrows lead back to the gateway or
// make Jov walk out; the skill game and the free activity start through
// setupActivity.
#include "scene.h"

#include "activities.h"
#include "combplay.h"
#include "dispatch.h"
#include "gateway.h"
#include "hosttalk.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "popup.h"
#include "screeninit.h"
#include "zntprogress.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxtrace.h"
#include "transitn.h"
#include "wapplic.h"
#include "wscreen.h"
#include "wsndfile.h"

#include <map>

// This table and the other kScenes tables below share one index, the value scene() returns, so a
// scene moved in one has to move in all of them.
const int16_t gSceneList[kScenes] = {2498, 8321, 21882, 18055, 20505};
// The base number of each scene's music. playMusicPart adds the part to it, so part 3 of scene 1
// is 30303.
const int16_t gMusicList[kScenes] = {30200, 30300, 30400, 30100, 31000};
const int16_t signList[kScenes] = {21140, 21138, 21137, 21139, 25503};
// A zero closes each talk list. With five entries to a row, a poem has room for four speeches and
// its closing zero.
const int16_t jovPoemList[kScenes][5] = {{21007, 21008, 21009, 21010, 0},
                                         {21000, 21001, 21002, 21003, 0},
                                         {21130, 21131, 21132, 21133, 0},
                                         {21106, 21107, 21108, 21109, 0},
                                         {25501, 25502, 0}};
// 100 in the first list stands for the scene's sign speech.
const int16_t jovSpeechList[kHintLists][5] = {{100, 0},   {21041, 0}, {21044, 0},        {21045, 0},
                                              {21021, 0}, {21039, 21040, 0}, {21045, 0}, {21007, 21008, 21009, 21010, 0}};
const FlipSound jovFlipSnd[3] = {{4, 2203}, {11, 2206}, {17, 2204}};

int16_t gPoemRead[kScenes];
// 0 until the music has been started, 1 while it plays, 2 once it has ended or been stopped. A 2
// keeps the music from starting by itself on the next visit.
int16_t gMusicFlag[kScenes];
// The part played last, or 0 when the parts have run out. It outlives the screen, so a later start
// goes on with the following part.
int16_t gMusicPart[kScenes];
// The number of the last hint given, from 1 to kHintLists; 0 before the first.
int16_t gHelpFlag;
int16_t gJovHasTicket[4];
int16_t gPrevScene;

namespace {

constexpr int kMaxSceneEntries = 70;
constexpr uint32_t kIdleDelay = 40000;
constexpr int16_t kMusicParts = 4;
// The off-screen buffer is two halves of 480 lines, one above the other. Pictures are composed in
// the upper one, and drawObjects clips to it.
constexpr int16_t kWorkingBottom = 480;
constexpr int16_t kBufferBottom = 960;
constexpr int16_t kPointerHint = 21041;
constexpr int16_t kJovWalkOffset = 5;
constexpr int16_t kDanceRare = 8;

enum : int16_t {
    kJovHead = 205,
    kJovBody = 206,
    kJovWalk = 202,
    kDanceBase = 330,
    kPointer = 900,
    kArrowFirst = 901,
    kArrowLast = 905,
    kMusicPicture = 910,
    kMusicSwitch = 911,
    kPatternStart1 = 2840,
    kPatternStart2 = 2841,
    kArrowSound = 2200,
    kKeepsDrawing = 2801,
};

const int16_t kFreeActivityIds[] = {2095, 2096, 2097, 2098, 4002};
const int16_t kSkillGameIds[] = {2398, 2851, 3502, 3506};
// The ids the space key may stop at. spaceTakes narrows them further by the object's state and
// size.
const int16_t kClickable[] = {205,  206,  620,  621,  622,  623,  610,  611,  612,  613,  3506, 900, 910,
                              2840, 2841, 2098, 2097, 2096, 2095, 2851, 2832, 2833, 2834, 2230, 2231};

const ActivityStart kSkillGames[kScenes] = {{CountingClubDriver, 20, 21060},
                                            {ABCDinerDriver, 21, 21070},
                                            {ShipShapeDriver, 22, 21057},
                                            {PatternParadeDriver, 23, 21069},
                                            {CanoeMatchDriver, 24, 0}};
const ActivityStart kFreeActivities[kScenes] = {{WhereQVDriver, 26, 32024},
                                                {ZanyZoomDriver, 27, 32040},
                                                {BodiesDriver, 29, 32041},
                                                {CostumeDriver, 28, 32018},
                                                {PaintDriver, 25, 0}};

// The int members are indices into objects, and -1 means the scene has no such object. Code tests
// them with valid() or a helper built on it before use.
struct SceneScreen {
    formats::CombRecord record;
    CombObjects objects;
    std::map<int16_t, A*> images;
    // The number of objects that came from the record. Jov's dance and walk slots lie beyond it,
    // so the click and key searches, which stop here, do not find them.
    int combCount = 0;
    int16_t background = 0;
    int head = -1;
    int body = -1;
    int musicIndx = -1;
    int pointer = -1;
    // Jov's two dance pictures, each in a slot of its own at his body's
    // place, and his walk.
    int dancer[2] = {-1, -1};
    int walker = -1;
    int arrow = -1;
    int16_t dance[2] = {0, 0};
    bool bodyLent = false;  // a dance picture has taken Jov's body's place
    // Set by sceneRestart while stepObjects is still going through the objects; the body is handed
    // back once that loop is over.
    bool handBack = false;
    // The pointer hint plays the pointer twice: this asks stepObjects for the second run when the
    // first comes to rest.
    bool pointerAgain = false;
    bool walkDone = false;
    // Tells a poem that has not begun from one that has finished, since talking() is false in both
    // cases.
    bool talkStarted = false;
    int16_t jovX = 0;
    int16_t jovY = 0;
    HostTalk talk;
    bool redraw = false;
};

SceneScreen* gScene = nullptr;
// -1 waits for the sound still playing on entry, 0 chooses whether the poem is due, 1 speaks the
// poem, 2 opens the scene for play, 3 starts the music, 4 plays it, 5 waits idle, 6 picks the next
// hint and 7 speaks it.
int16_t animSeq;
// The time at which the idle wait ends, not a duration; pushIdle moves it on.
uint32_t gElapsedTime;
// 0 in normal play, 1 to 5 after a click on an arrow, until it comes to rest, and -1 while Jov
// walks out.
int16_t transitionFlag;
// 0 until the poem stage is past; until then stepObjects does not start the objects' own sounds.
int16_t gSndAvail;
// How many parts have been started since startMusic, so that one start plays kMusicParts at most.
int16_t gMusicLoop;
// The object the space key clicked last, -1 before the first; the next search begins behind it.
int16_t gCurrAnim;
int16_t gEyeBlink;
bool gSceneInitDone = false;
// The scene is built again after Jov's walk: it dissolves in.
bool dissolveIn = false;

// The index for the scene tables. A gCurrScene out of range is read as scene 0, so the tables are
// not overrun.
int16_t scene()
{
    return gCurrScene >= 0 && gCurrScene < kScenes ? gCurrScene : 0;
}

uint32_t now()
{
    return timerGetMilliSecondCount();
}

void pushIdle()
{
    gElapsedTime = now() + kIdleDelay;
}

template <size_t N>
bool oneOf(int16_t id, const int16_t (&ids)[N])
{
    for (int16_t v : ids)
        if (v == id)
            return true;
    return false;
}

A* imageOf(int16_t id)
{
    return CombImage(gScene->images, id);
}

bool valid(int i)
{
    return i >= 0 && i < int(gScene->objects.size());
}

bool visible(int i)
{
    return valid(i) && gScene->objects[i].animFlag != kCombHidden && gScene->objects[i].act->anim;
}

// A missing or hidden object counts as at rest, so code that waits for an animation to end is not
// held up by one that cannot play.
bool atRest(int i)
{
    return !valid(i) || gScene->objects[i].animFlag == kCombAtRest || gScene->objects[i].animFlag == kCombHidden;
}

// A full redraw is asked for only when the object was showing, so hiding it again costs nothing.
void hide(int i)
{
    if (valid(i) && gScene->objects[i].animFlag != kCombHidden) {
        gScene->objects[i].animFlag = kCombHidden;
        gScene->redraw = true;
    }
}

// Without the slot or the picture nothing changes and a hidden slot stays hidden. Callers that go
// on to use the object test visible() afterwards.
void show(int i, int16_t id, int16_t x, int16_t y, bool play)
{
    if (!valid(i))
        return;
    A* anim = imageOf(id);
    if (!anim)
        return;
    CombObject& o = gScene->objects[i];
    o.animID = id;
    cInitImage(o.act, anim, x, y, play ? 0 : 1);
    o.animFlag = play ? kCombPlaying : kCombAtRest;
    gScene->redraw = true;
}

bool isSkillGameObject(int16_t id)
{
    return oneOf(id, kSkillGameIds) || id == gScene->background + 1;
}

// Talks.
void startTalk(const int16_t* list)
{
    gScene->talk = HostTalk{list};
}

bool talking()
{
    return gScene->talk.list != nullptr;
}

// The sound is stopped only if a talk is running; otherwise the sound of a clicked object would be
// cut off as well.
void stopTalk()
{
    if (talking())
        SoundStop();
    gScene->talk = HostTalk{};
}

void mouth(int16_t position)
{
    if (!visible(gScene->head))
        return;
    // Mouth positions 0 to 8 become sequence positions 1 to 9. A value of 12 is held at 8 and
    // shows position 9; a negative one shows position 1.
    position = position < 0 ? 0 : position > 8 ? 8 : position;
    CombObject& o = gScene->objects[gScene->head];
    cSetAnimPos(o.act, o.act->anim, int16_t(1 + position), o.act->x, o.act->y);
}

void talkStep()
{
    // 100 in the hint cycle: the scene's sign.
    StepHostTalk(gScene->talk, mouth, signList[scene()], 0);
}

// The music.
bool musicPlays()
{
    return gMusicFlag[scene()] == 1;
}

// The next part of the scene's music (scenes 0 and 3 have no part 1); 0
// once the parts are used up.
int16_t nextMusicPart()
{
    const int16_t s = scene();
    // From a stored 0, scene 1 gives 1, 2, 3, 4 and then 0, while scene 0 gives 2, 3, 4 and then
    // 0. The 0 is stored too, so the call after it begins again from the front.
    int16_t part = int16_t(gMusicPart[s] + 1);
    if (part == 1 && (s == 0 || s == 3))
        part = 2;
    if (part > kMusicParts)
        part = 0;
    gMusicPart[s] = part;
    return part;
}

void playMusicPart(int16_t part)
{
    const int16_t id = int16_t(gMusicList[scene()] + part);
    QMXMusicStop();
    QMXMusicFree();
    QMXMusicLoad(id);
    QMXMusicStart(id);
    ++gMusicLoop;
}

bool dancePlays(int k)
{
    const int i = gScene->dancer[k];
    return visible(i) && gScene->objects[i].animFlag != kCombAtRest;
}

// Jov's normal pictures come back: his body takes its place again.
void endDance()
{
    // Called on each accepted click or key, so it has to do nothing while the body is in its own
    // place. When the body was lent, both dance slots are hidden before it is shown at rest.
    SceneScreen& m = *gScene;
    if (!m.bodyLent)
        return;
    m.bodyLent = false;
    for (int i : m.dancer)
        hide(i);
    if (valid(m.body)) {
        m.objects[m.body].animFlag = kCombAtRest;
        m.redraw = true;
    }
}

// Besides stopping the music this ends the dance and puts the scene into the idle wait. The stored
// part is left alone, so the next start goes on from there. A hidden music picture stays hidden.
void resetMusic()
{
    const int16_t s = scene();
    QMXMusicStop();
    gMusicFlag[s] = 2;
    if (valid(gScene->musicIndx) && gScene->objects[gScene->musicIndx].animFlag != kCombHidden)
        gScene->objects[gScene->musicIndx].animFlag = kCombAtRest;
    endDance();
    animSeq = 5;
}

void startMusic()
{
    SceneScreen& m = *gScene;
    // Picture 335 is the usual dance; the rarer second one is drawn afresh from 330 upward at each
    // start of the music.
    m.dance[0] = kDanceBase + 5;
    m.dance[1] = int16_t(kDanceBase + xRandom(5));
    imageOf(m.dance[0]);
    imageOf(m.dance[1]);
    gMusicLoop = 0;
    // If the last run stopped after part 4, this call gives 0 and the second call gives the first
    // part again. Without the second call that click on the music switch would bring no music.
    int16_t part = nextMusicPart();
    // The parts ran out last time: the music starts over.
    if (part == 0)
        part = nextMusicPart();
    if (part == 0) {
        resetMusic();
        return;
    }
    gMusicFlag[scene()] = 1;
    playMusicPart(part);
    if (valid(m.musicIndx) && m.objects[m.musicIndx].animFlag == kCombAtRest)
        m.objects[m.musicIndx].animFlag = kCombPlaying;
    animSeq = 4;
}

// While a part plays Jov dances: once both dance pictures have ended, one
// of them (the second one time in eight) takes his body's place and plays.
void danceStep()
{
    SceneScreen& m = *gScene;
    // A dance picture has ended when it is at rest or hidden, so the first call after the music
    // starts goes straight on to choose one.
    if (dancePlays(0) || dancePlays(1))
        return;
    const int k = xRandom(kDanceRare) == 0 ? 1 : 0;
    for (int i : m.dancer)
        hide(i);
    if (!valid(m.body) || !valid(m.dancer[k]))
        return;
    // Hiding the body changes its flag but not its ACT, so the position is still good when the
    // dance picture is placed there.
    const ACT& body = *m.objects[m.body].act;
    hide(m.body);
    m.bodyLent = true;
    show(m.dancer[k], m.dance[k], body.x, body.y, true);
    // show() has marked the picture as playing; the dance has a flag of its own. If the picture
    // was missing the slot is still hidden and must stay so.
    if (visible(m.dancer[k]))
        m.objects[m.dancer[k]].animFlag = kCombDance;
}

void musicStep()
{
    if (QMXMusicIsPlaying()) {
        danceStep();
        return;
    }
    // Two limits end the music. Started at part 3 it plays 3 and 4, then the parts run out;
    // started at part 1 it plays all four and the count stops it.
    if (gMusicLoop < kMusicParts) {
        const int16_t part = nextMusicPart();
        if (part != 0) {
            playMusicPart(part);
            return;
        }
    }
    resetMusic();
}

// The scene's restart marks: the pattern game's objects start it; Jov's
// dance picture hands his body back.
bool sceneRestart(CombObject& object)
{
    // These two objects start the pattern game whatever the scene is, which is why the table is
    // read at 3 and not at scene().
    if (object.animID == kPatternStart1 || object.animID == kPatternStart2) {
        const ActivityStart game = kSkillGames[3];
        gTransitionFlag = game.transition;
        gTransitionSound = game.sound;
        gMainNewProc = game.start;
        return true;
    }
    // The object is recognised by its address, so the caller must pass the element of the list
    // itself and not a copy.
    for (int i : gScene->dancer) {
        if (valid(i) && &object == &gScene->objects[i]) {
            gScene->handBack = true;
            return true;
        }
    }
    return false;
}

void say(const int16_t* list)
{
    stopTalk();
    startTalk(list);
    gScene->talkStarted = true;
}

// The hint cycle.
void nextHint()
{
    // The count runs from 1 to kHintLists and then starts at 1 again. The last number repeats the
    // poem through state 1, and talkStarted has to be cleared first or that state would take the
    // poem as already spoken.
    gHelpFlag = int16_t(gHelpFlag % kHintLists + 1);
    if (gHelpFlag == kHintLists) {
        gScene->talkStarted = false;
        animSeq = 1;
        return;
    }
    const int16_t* list = jovSpeechList[gHelpFlag - 1];
    if (list[0] == kPointerHint && valid(gScene->pointer)) {
        activateAnim(gScene->objects, kPointer, CombVariant::Scene);
        gScene->pointerAgain = true;
    }
    say(list);
    animSeq = 7;
}

void stateStep()
{
    SceneScreen& m = *gScene;
    switch (animSeq) {
    case -1:
        // Until this sound has ended inputAllowed turns input away, but a click or key there stops
        // the sound and so shortens the wait.
        if (!SoundTest())
            animSeq = 0;
        return;
    case 0:
        // The poem comes by itself once for each scene, until InitScene clears the marks.
        animSeq = gPoemRead[scene()] ? 2 : 1;
        m.talkStarted = false;
        return;
    case 1:
        if (!m.talkStarted) {
            say(jovPoemList[scene()]);
            return;
        }
        if (!talking()) {
            m.talkStarted = false;
            animSeq = 2;
        }
        return;
    case 2:
        gSndAvail = 1;
        gPoemRead[scene()] = 1;
        // Music that has already played or been stopped here is not started again; the scene goes
        // straight to the idle wait.
        animSeq = gMusicFlag[scene()] == 2 ? 5 : 3;
        return;
    case 3:
        startMusic();
        return;
    case 4:
        musicStep();
        return;
    case 5:
        // The signed difference keeps the test right when the millisecond counter wraps: at
        // 0xFFFFFFF0 with the deadline at 0x10 it is -32, so the wait goes on.
        if (int32_t(now() - gElapsedTime) >= 0)
            animSeq = 6;
        return;
    case 6:
        nextHint();
        return;
    case 7:
        if (!talking()) {
            m.talkStarted = false;
            animSeq = 5;
        }
        return;
    default:
        return;
    }
}

// Clicks.
int objectAt(int16_t x, int16_t y)
{
    SceneScreen& m = *gScene;
    // The search runs from the last object to the first, so where two overlap the later one in the
    // record takes the click.
    for (int i = m.combCount - 1; i >= 0; --i) {
        const CombObject& o = m.objects[i];
        if (o.act->anim && o.animFlag == kCombHidden)
            continue;
        // An object that is moving takes no clicks. The music picture is the exception, because it
        // keeps playing as long as the music does.
        if (i != m.musicIndx && o.animFlag != kCombAtRest)
            continue;
        int shape = i;
        // A click on the head is measured against the body's frame, so the whole figure answers as
        // the head.
        if (i == m.head && valid(m.body))
            shape = m.body;
        const FRAME& f = m.objects[shape].act->curr->f;
        if (x >= f.xL && x < f.xR && y >= f.yT && y < f.yB)
            return i;
    }
    return -1;
}

void clickObject(int i)
{
    SceneScreen& m = *gScene;
    CombObject& o = m.objects[i];
    const int16_t id = o.animID;
    // The id of the object decides what a click does. The order of the tests matters: the music
    // switch comes before the general stop of the music, as it would otherwise find the music
    // already off and start it again.
    if (id == 0) {
        setupActivity(-1);
        return;
    }
    if (id < 0) {
        // A negative id is a hot spot for another object: -900 sets object 900 going.
        activateAnim(m.objects, int16_t(-id), CombVariant::Scene);
        return;
    }
    if (id == kMusicSwitch) {
        if (musicPlays())
            resetMusic();
        else
            animSeq = 3;
        ClickCombObject(o, CombVariant::Scene);
        return;
    }
    if (musicPlays())
        resetMusic();
    if (id == kJovHead || id == kJovBody) {
        // When music was playing, resetMusic has just set state 5, so a click on Jov both ends the
        // music and brings a hint. During the poem or a hint the click changes nothing.
        if (animSeq == 5 || animSeq == 4)
            animSeq = 6;
        return;
    }
    if (id >= kArrowFirst && id <= kArrowLast) {
        // Arrow 903 gives 3. From here on input is refused and stateStep is held back, while
        // leaveByArrow waits for this object to come to rest.
        transitionFlag = int16_t(1 + id - kArrowFirst);
        m.arrow = i;
        stopTalk();
        ClickCombObject(o, CombVariant::Scene);
        SoundStart(kArrowSound);
        return;
    }
    if (oneOf(id, kFreeActivityIds)) {
        setupActivity(scene());
        return;
    }
    if (isSkillGameObject(id)) {
        setupActivity(-1);
        return;
    }
    if (id == kPatternStart1) {
        // This start object sets off the object two places before it, so the order of the record
        // matters here.
        if (i >= 2)
            ClickCombObject(m.objects[i - 2], CombVariant::Scene);
        return;
    }
    ClickCombObject(o, CombVariant::Scene);
}

// Common to clicks and keys: false when the input is used up.
bool inputAllowed()
{
    // Input is refused once another screen has been chosen and while Jov leaves. Input that is
    // accepted restarts the idle wait and ends the dance before the caller acts on it.
    if (gMainNewProc || !gScene)
        return false;
    if (animSeq < 0) {
        SoundStop();
        return false;
    }
    if (transitionFlag != 0)
        return false;
    pushIdle();
    endDance();
    return true;
}

void sceneMouse()
{
    if (!inputAllowed())
        return;
    const int i = objectAt(gMouseX, gMouseY);
    if (i >= 0)
        clickObject(i);
    else if (musicPlays())
        resetMusic();
}

int findObject(int16_t id)
{
    for (int i = gScene->combCount - 1; i >= 0; --i)
        if (gScene->objects[i].animID == id)
            return i;
    return -1;
}

bool spaceTakes(int i)
{
    const CombObject& o = gScene->objects[i];
    // The two objects numbered just after the background are passed over even if their ids are in
    // the list.
    if (!oneOf(o.animID, kClickable) || o.animID == gScene->background + 1 || o.animID == gScene->background + 2)
        return false;
    if (o.animFlag != kCombAtRest || !o.act->anim)
        return false;
    const FRAME& f = o.act->curr->f;
    // A frame of one pixel by one is skipped, since there is nothing in it to see.
    return f.xR - f.xL > 1 || f.yB - f.yT > 1;
}

void nextClickable()
{
    const int n = gScene->combCount;
    // With five objects and the last click on 3 the order is 4, 0, 1, 2, 3, so a lone clickable
    // object can be chosen again. An empty scene never enters the loop and so never divides by
    // zero.
    for (int k = 1; k <= n; ++k) {
        const int i = (gCurrAnim + k) % n;
        if (i >= 0 && spaceTakes(i)) {
            gCurrAnim = int16_t(i);
            clickObject(i);
            return;
        }
    }
}

void sceneKey()
{
    if (!inputAllowed())
        return;
    switch (gEventCode) {
    case kEscape:
        activateAnim(gScene->objects, kPointer, CombVariant::Scene);
        return;
    case kEnter:
    case kCtrlC:
        setupActivity(-1);
        return;
    case kTab:
        setupActivity(scene());
        return;
    case kCtrlP:
        gPopNewProc = PopDriver;
        return;
    case kSpace:
        nextClickable();
        return;
    case '1':
    case kKeyF1: {
        // The head stands for Jov; the body is looked up only in a scene without one.
        const int jov = valid(gScene->head) ? gScene->head : findObject(kJovBody);
        if (jov >= 0)
            clickObject(jov);
        return;
    }
    default:
        return;
    }
}

void startWalk();

// Leaving by an arrow.
void leaveByArrow()
{
    SceneScreen& m = *gScene;
    if (!atRest(m.arrow))
        return;
    const int16_t id = m.objects[m.arrow].animID;
    m.arrow = -1;
    // The scene's shift picks the arrow that leads to the gateway: a shift of 400 makes it 901 +
    // 2, arrow 903. The others send Jov walking.
    if (id == kArrowFirst + aoIdShift[scene()] / 200) {
        gToGWfrom = 1;
        gMainNewProc = GateWayDriver;
        return;
    }
    startWalk();
}

// Jov's current pictures drawn into the background half, over black.
void drawJovIntoBackground()
{
    SceneScreen& m = *gScene;
    for (int i : {m.body, m.head}) {
        if (!visible(i))
            continue;
        const ACT& act = *m.objects[i].act;
        // The background half lies below the working one in the same buffer, hence the added
        // offset. The body is drawn first so that the head covers it.
        if (act.curr->cel >= 0)
            AODrawCel(act.anim, act.curr->cel, act.curr->f.xL, int16_t(act.curr->f.yT + kBackgroundTop));
    }
}

// Jov walks out to the right: the scene dissolves to black around him, and
// his walk takes his place from the next frame on.
void startWalk()
{
    SceneScreen& m = *gScene;
    // The order counts here. The dance must end first so that the body is visible, and Jov must be
    // drawn before the objects are hidden, because the drawing skips hidden ones.
    endDance();
    BlackBackground();
    drawJovIntoBackground();
    // Nothing of the scene is drawn again until it is built anew.
    for (int i = 0; i < int(m.objects.size()); ++i)
        hide(i);
    TransitionEffect(kTransitionDissolve);
    show(m.walker, kJovWalk, int16_t(m.jovX + kJovWalkOffset), m.jovY, true);
    transitionFlag = -1;
}

// One position of the walk a frame, moved by the sequence's own steps (its
// walk loop carries the distance on); past the right edge the walk comes
// back by the screen's width and the scene is built again a frame later.
// A walk that cannot go on (no picture, its sequence ran out) ends too.
void walkStep()
{
    SceneScreen& m = *gScene;
    // The end is acted on one frame after it is noticed, so the last position of the walk still
    // reaches the screen.
    if (m.walkDone) {
        dissolveIn = true;
        gMainNewProc = SceneDriver;
        return;
    }
    if (!visible(m.walker)) {
        m.walkDone = true;
        return;
    }
    ACT& act = *m.objects[m.walker].act;
    const int16_t before = act.next->seqPos;
    const int16_t x = act.x;
    cProcessAnim(&act);
    const int16_t position = act.next->seqPos;
    // Neither the position nor x changed, so the sequence has run out. Without this test the scene
    // would wait for ever for an edge that is not reached.
    if (position == before && act.x == x) {
        m.walkDone = true;
        return;
    }
    for (const FlipSound& flip : jovFlipSnd)
        if (flip.position == position)
            SoundStart(flip.sound);
    if (act.next->f.xL > kScreenWidth) {
        cSetAnimPos(&act, act.anim, position, int16_t(act.x - kScreenWidth), act.y);
        m.walkDone = true;
    }
}

// Every frame.
void blink()
{
    SceneScreen& m = *gScene;
    // While a speech sounds the mouth owns the head's picture, and a blink would overwrite it.
    if (talking() && m.talk.speaking)
        return;
    if (gEyeBlink > 0)
        --gEyeBlink;
    if (!visible(m.head) || m.objects[m.head].animFlag != kCombAtRest || m.objects[m.head].animID != kJovHead)
        return;
    int16_t position = 1;
    // After a blink the counter falls from 8 to 0, and then each frame has one chance in five. The
    // closed picture lasts one frame, because the next call finds 7 and sets position 1 again.
    if (gEyeBlink == 0 && xRandom(5) == 0) {
        position = 9;
        gEyeBlink = 8;
    }
    CombObject& o = m.objects[m.head];
    cSetAnimPos(o.act, o.act->anim, position, o.act->x, o.act->y);
}

bool isJov(int i)
{
    const SceneScreen& m = *gScene;
    return i == m.head || i == m.body || i == m.dancer[0] || i == m.dancer[1];
}

bool drawnInFront(int i)
{
    const int16_t id = gScene->objects[i].animID;
    if (isJov(i))
        return false;
    // The two objects after the background are left out of the frame by frame drawing and appear
    // with a full redraw; kKeepsDrawing is drawn even when it is one of them.
    return id == kKeepsDrawing || (id != gScene->background + 1 && id != gScene->background + 2);
}

// Jov's pictures go over the others: his body (or his dance), then his head.
void redrawAll()
{
    SceneScreen& m = *gScene;
    CombObjects order;
    for (int i = 0; i < int(m.objects.size()); ++i)
        if (!isJov(i))
            order.push_back(m.objects[i]);
    for (int i : {m.body, m.dancer[0], m.dancer[1], m.head})
        if (valid(i))
            order.push_back(m.objects[i]);
    RedrawCombObjects(order);
}

void stepObjects()
{
    SceneScreen& m = *gScene;
    // Read once before the loop, so each object is stepped against the same sound even if one of
    // them starts another.
    const int16_t playing = CombPlayingSound();
    for (size_t i = 0; i < m.objects.size(); ++i) {
        if (!visible(int(i)) || int(i) == m.walker)
            continue;
        // The state before the step is kept so that the moment the pointer comes to rest can be
        // seen and its second run started.
        const bool pointerPlayed = int(i) == m.pointer && !atRest(m.pointer);
        const int16_t sound = StepSceneObject(m.objects, i, playing, sceneRestart);
        if (pointerPlayed && atRest(m.pointer) && m.pointerAgain) {
            m.pointerAgain = false;
            ClickCombObject(m.objects[i], CombVariant::Scene);
        }
        // An object's sound takes over: music and speech stop first, and the scene goes back to
        // the idle wait.
        if (sound && gSndAvail) {
            if (musicPlays())
                resetMusic();
            stopTalk();
            SoundStart(sound);
            animSeq = 5;
        }
    }
    if (m.handBack) {
        m.handBack = false;
        endDance();
    }
}

void drawObjects()
{
    SceneScreen& m = *gScene;
    if (m.redraw) {
        m.redraw = false;
        redrawAll();
        ShowFullNewScreen();
        return;
    }
    // The list of animations is built anew each frame, with Jov's pictures last so that they lie
    // over the rest.
    gAnimCount = 0;
    for (size_t i = 0; i < m.objects.size(); ++i)
        if (visible(int(i)) && drawnInFront(int(i)))
            cAddAnim(m.objects[i].act);
    for (int i : {m.body, m.dancer[0], m.dancer[1], m.head})
        if (visible(i))
            cAddAnim(m.objects[i].act);
    const FRAME working{0, 0, kScreenWidth, kWorkingBottom};
    // The clip keeps moving pictures out of the background half during the update. It is opened to
    // the whole buffer again for the drawing that follows.
    cSetClip(&working);
    cUpdateAnim();
    const FRAME whole{0, 0, kScreenWidth, kBufferBottom};
    cSetClip(&whole);
}

void sceneIdle()
{
    if (!gScene)
        return;
    if (transitionFlag == -1) {
        walkStep();
        if (gScene && !gMainNewProc)
            drawObjects();
        return;
    }
    talkStep();
    blink();
    // Leaving by an arrow: no talk or music starts meanwhile.
    if (transitionFlag == 0)
        stateStep();
    // In any state but 5 the deadline is moved on each frame, so the 40 seconds count from the
    // moment the idle wait begins.
    if (animSeq != 5)
        pushIdle();
    if (transitionFlag > 0 && gScene->arrow >= 0)
        leaveByArrow();
    // The walk's first picture is drawn with its first step.
    if (gMainNewProc || transitionFlag == -1)
        return;
    stepObjects();
    if (!gMainNewProc)
        drawObjects();
}

void freeScene()
{
    // The list of animations refers to ACTs whose images are about to be freed, so it is emptied
    // first.
    gAnimCount = 0;
    cFreeImages();
    delete gScene;
    gScene = nullptr;
}

void sceneDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    ClearLIPS();
    cClearClip();
    freeScene();
}

void loadImages()
{
    SceneScreen& m = *gScene;
    PlaceCombObjects(m.record, kMaxSceneEntries, 0, m.objects);
    // Taken before the extra slots are added below; the searches depend on it.
    m.combCount = int(m.objects.size());
    for (int i = 0; i < m.combCount; ++i) {
        CombObject& o = m.objects[i];
        if (o.act->anim)
            m.images[o.animID] = o.act->anim;
        switch (o.animID) {
        case kJovHead:
            m.head = i;
            m.jovX = o.act->x;
            m.jovY = o.act->y;
            break;
        case kJovBody:
            m.body = i;
            // The head's position is wanted for the walk. The body's serves only while no head has
            // been met, and a head found later replaces it.
            if (m.head < 0) {
                m.jovX = o.act->x;
                m.jovY = o.act->y;
            }
            break;
        case kMusicPicture:
            m.musicIndx = i;
            break;
        case kPointer:
            m.pointer = i;
            break;
        default:
            break;
        }
    }
    // Jov's dance pictures and his walk: slots of their own, hidden.
    for (int* slot : {&m.dancer[0], &m.dancer[1], &m.walker}) {
        // The new index serves both objects and gObject. If gObject is full the remaining slots
        // stay at -1, and the dance or walk is left out.
        const int n = int(m.objects.size());
        if (n >= kMaxObjects)
            break;
        CombObject o;
        o.act = &gObject[n];
        *o.act = ACT{};
        o.animFlag = kCombHidden;
        m.objects.push_back(o);
        *slot = n;
    }
}

} // namespace

ActivityStart SceneActivity(int16_t id)
{
    // -1 is the current scene's skill game and 0 to 4 the free activity of that scene. Other
    // values fall back to free activity 3.
    if (id == -1)
        return kSkillGames[scene()];
    if (id >= 0 && id < kScenes)
        return kFreeActivities[id];
    return kFreeActivities[3];
}

void setupActivity(int16_t id)
{
    const ActivityStart start = SceneActivity(id);
    gTransitionFlag = start.transition;
    gTransitionSound = start.sound;
    // Once this is set inputAllowed refuses further clicks and keys, so a second choice cannot
    // replace the first.
    gMainNewProc = start.start;
}

void UpdateTickets()
{
    for (int16_t& held : gJovHasTicket)
        held = 0;
    // One ticket at most is marked, the one just won, and only on the way from the gateway flag.
    // In other cases the memory of the win is dropped too.
    if (gToGWfrom == 1 && gJustGotTicket && gTicketLevel >= 0 && gTicketLevel < 4) {
        gJovHasTicket[gTicketLevel] = 1;
        return;
    }
    gJustGotTicket = 0;
}

void LeaveWithKey(int16_t sound)
{
    gTransitionFlag = 30;
    gTransitionSound = sound;
    gMapFlag = -1;
    if (FinaleAvailable()) {
        // SceneDriver brings the tickets up to date itself; on the way to the gateway it has to be
        // done here.
        UpdateTickets();
        gMainNewProc = GateWayDriver;
    } else {
        gMainNewProc = SceneDriver;
    }
}

void InitScene()
{
    for (int s = 0; s < kScenes; ++s) {
        gPoemRead[s] = 0;
        gMusicFlag[s] = 0;
        gMusicPart[s] = 0;
    }
    gHelpFlag = 0;
    gSceneInitDone = true;
}

int16_t SceneState()
{
    return animSeq;
}

int16_t SceneTransition()
{
    return transitionFlag;
}

void SceneDriver()
{
    QMXTrace("SceneDriver");
    // After Jov's walk the driver runs again for the same screen, so an earlier scene may still be
    // there and is freed before its pointer is replaced.
    if (gScene)
        freeScene();
    gScene = new SceneScreen();
    gPrevScene = gCurrScene;
    const int16_t s = scene();
    LoadCombRecord(gSceneList[s], gScene->record);
    gScene->background = gScene->record.sceneID;
    DrawBackgroundScreen(gScene->background, gScene->background);
    gAnimCount = 0;
    loadImages();
    animSeq = -1;
    transitionFlag = 0;
    gSndAvail = 0;
    gCurrAnim = -1;
    gEyeBlink = 8;
    pushIdle();
    redrawAll();
    if (dissolveIn) {
        // The scene with its objects dissolves in from black; the clean
        // picture goes back into the background half.
        dissolveIn = false;
        SetBackgroundScreen();
        EraseOffScreen();
        dissolve(0, kBackgroundTop, kStageWidth, kStageHeight, 0, 0);
        RestoreBackground();
    }
    SetupHandlers(sceneKey, sceneMouse, sceneDispose, sceneIdle);
    gMusicLoop = 0;
    // The marks for poems and music are cleared on the first scene only; clearing them on each
    // visit would repeat the poem.
    if (!gSceneInitDone)
        InitScene();
    UpdateTickets();
}
