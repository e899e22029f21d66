// The scenes' table of games and activities and the ticket Jov holds; a
// scene run by the dispatcher on a small record: Jov's walk out, his dance,
// the keys, and the ticket a game's placeholder hands back.
#include "activities.h"
#include "dispatch.h"
#include "dispatchtest.h"
#include "gateway.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "popup.h"
#include "quitfixture.h"
#include "scene.h"
#include "screeninit.h"
#include "zntprogress.h"

#include "tests/qmx/screencolours.h"
#include "tools/lib/comb_writer.h"

#include "animlist.h"
#include "graphhi.h"
#include "wapplic.h"
#include "wscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(SceneActivityTest, EachSceneStartsItsGameAndItsActivityWithTheirTransitions)
{
    struct Row {
        int16_t scene;
        QMXPROC game;
        int16_t gameTransition;
        int16_t gameSound;
        QMXPROC free;
        int16_t freeTransition;
        int16_t freeSound;
    };
    const Row rows[] = {
        {0, CountingClubDriver, 20, 21060, WhereQVDriver, 26, 32024},
        {1, ABCDinerDriver, 21, 21070, ZanyZoomDriver, 27, 32040},
        {2, ShipShapeDriver, 22, 21057, BodiesDriver, 29, 32041},
        {3, PatternParadeDriver, 23, 21069, CostumeDriver, 28, 32018},
        {4, CanoeMatchDriver, 24, 0, PaintDriver, 25, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        gCurrScene = row.scene;
        gMainNewProc = nullptr;
        setupActivity(-1);
        EXPECT_EQ(gMainNewProc, row.game);
        EXPECT_EQ(gTransitionFlag, row.gameTransition);
        EXPECT_EQ(gTransitionSound, row.gameSound);
        setupActivity(row.scene);
        EXPECT_EQ(gMainNewProc, row.free);
        EXPECT_EQ(gTransitionFlag, row.freeTransition);
        EXPECT_EQ(gTransitionSound, row.freeSound);
    }
    // Any other number: the costume activity.
    for (int16_t other : {int16_t(5), int16_t(-2), int16_t(99)}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(SceneActivity(other).start, CostumeDriver);
        EXPECT_EQ(SceneActivity(other).transition, 28);
    }
    gMainNewProc = nullptr;
    gTransitionFlag = 0;
    gTransitionSound = 0;
}

TEST(SceneActivityTest, JovHoldsTheTicketOnlyFromTheGatewayWithAKeyJustEarned)
{
    struct Row {
        const char* what;
        int16_t toGWfrom;
        int16_t justGot;
        int16_t level;
        int held;          // the ticket held, -1 none
        int16_t justAfter; // gJustGotTicket afterwards
    };
    const Row rows[] = {
        {"a key from the game", 1, 1, 2, 2, 1},
        {"the fourth key", 1, 1, 3, 3, 1},
        {"no key", 1, 0, 2, -1, 0},
        {"from the map", 0, 1, 1, -1, 0},
        {"from the closing", 2, 1, 1, -1, 0},
        {"a key number out of range", 1, 1, 4, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int16_t& held : gJovHasTicket)
            held = 1;
        gToGWfrom = row.toGWfrom;
        gJustGotTicket = row.justGot;
        gTicketLevel = row.level;
        UpdateTickets();
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(gJovHasTicket[t], t == row.held ? 1 : 0) << t;
        EXPECT_EQ(gJustGotTicket, row.justAfter);
    }
    gToGWfrom = 0;
    gJustGotTicket = 0;
    gTicketLevel = 0;
}

// Scene 1 on a record of its own: the pointer, four small objects (610
// and 612 at rest, 611 playing, 613 a single pixel), the two arrows (901
// the scene's own), the music switch, and Jov's body and head. Pictures
// resting on their first picture play it on a click: their sound tables
// name position 2.
constexpr int16_t kScene = 1;
constexpr int16_t kBackground = 8321;
constexpr int kBackdropColour = 40;
constexpr int kHeadColour = 60;
constexpr int kBodyColour = 61;
constexpr int kWalkColour = 65;
constexpr int kDanceColour = 150;  // + the picture's number - 330
constexpr int kJovX = 300;
constexpr int kWalkStride = 8;     // the walk's steps, 8 pixels apart
constexpr int kWalkCarry = 160;    // what its walk loop carries on
constexpr int kWalkPositions = 20;
constexpr int kBodyPointY = 270;   // below the head

struct Placed {
    int16_t id;
    int16_t x;
    int16_t y;
    int16_t size;
    int colour;
    int16_t sound;  // at position 2; 0 none
};
const Placed kObjects[] = {
    {900, 140, 20, 40, 83, 2205}, {610, 220, 20, 40, 82, 2201}, {611, 300, 20, 40, 84, 0},
    {613, 380, 20, 1, 85, 2204},  {612, 460, 20, 40, 86, 2202}, {901, 560, 420, 40, 87, 0},
    {902, 20, 420, 40, 88, 0},    {911, 500, 250, 40, 89, 0},
};
// Jov's body and head (the head's nine positions: mouth and blink) come last.
constexpr size_t kEntries = std::size(kObjects) + 2;
// The scene's own slots follow the record's: two dance pictures, the walk.
constexpr size_t kWalkSlot = kEntries + 2;

std::vector<uint8_t> resting(int width, int height, int colour, int pictures)
{
    std::vector<animtest::Step> steps = {{0, 0, -4, 0}};
    for (int p = 0; p < pictures; ++p)
        steps.push_back({0, 0, 0, 0});
    return animtest::block(animtest::animation(steps, {animtest::solid(width, height, colour)}));
}

// Plays from the start and starts over at its restart mark.
std::vector<uint8_t> looping(int width, int height, int colour, int pictures)
{
    std::vector<animtest::Step> steps(size_t(pictures), animtest::Step{});
    steps.push_back({0, 0, -2, 0});
    return animtest::block(animtest::animation(steps, {animtest::solid(width, height, colour)}));
}

// Twenty positions kWalkStride apart, then (when it loops) a walk loop back
// to the first that carries the object on by kWalkCarry.
std::vector<uint8_t> walk(bool loops)
{
    std::vector<animtest::Step> steps;
    for (int k = 0; k < kWalkPositions; ++k)
        steps.push_back({int16_t(kWalkStride * k), 0, 0, 0});
    if (loops) {
        steps.push_back({0, 0, -5, 0});
        steps.push_back({int16_t(kWalkCarry), 0, 0, 0});
    }
    return animtest::block(animtest::animation(steps, {animtest::solid(60, 110, kWalkColour)}));
}

std::vector<tools::ContainerResource> sceneResources(bool walkLoops = true)
{
    tools::CombDescription d;
    d.sceneID = kBackground;
    std::vector<tools::ContainerResource> out = quitfixture::resources();
    for (const Placed& o : kObjects) {
        tools::CombObject entry{o.id, o.x, o.y, int16_t(o.x + o.size), int16_t(o.y + o.size), {}};
        if (o.sound)
            entry.sounds.push_back({o.sound, 2});
        d.objects.push_back(entry);
        out.push_back({"ASEQ", uint16_t(o.id), "",
                       o.id == 611 ? looping(o.size, o.size, o.colour, 2) : resting(o.size, o.size, o.colour, 3)});
    }
    d.objects.push_back({206, kJovX, 180, kJovX + 60, 290, {}});
    d.objects.push_back({205, kJovX, 180, kJovX + 60, 230, {}});
    std::vector<uint8_t> comb;
    std::string error;
    EXPECT_TRUE(tools::writeComb(d, comb, error)) << error;
    out.push_back({"COMB", uint16_t(kBackground), "", comb});
    for (int16_t screen : {kBackground, int16_t(32687)}) {
        out.push_back({"QVGB", uint16_t(screen), "", shelltest::qvgb(shelltest::plainColour)});
        out.push_back({"ASEQ", uint16_t(screen), "", quitfixture::picture(640, 480, kBackdropColour)});
    }
    out.push_back({"ASEQ", 206, "", resting(60, 110, kBodyColour, 1)});
    out.push_back({"ASEQ", 205, "", resting(60, 50, kHeadColour, 9)});
    out.push_back({"ASEQ", 202, "", walk(walkLoops)});
    for (int16_t dance = 330; dance <= 335; ++dance)
        out.push_back({"ASEQ", uint16_t(dance), "", looping(60, 110, kDanceColour + dance - 330, 3)});
    for (uint16_t n = 2200; n <= 2206; ++n)
        out.push_back({"WAVE", n, "", quitfixture::sound(200)});
    // Four music parts of 10 s.
    for (uint16_t n = 30301; n <= 30304; ++n)
        out.push_back({"WAVE", n, "", quitfixture::sound(110250)});
    return out;
}

// One frame of the scene, after its own work: its state, its walk, the
// sounds started and what the working screen shows at a few points.
struct Frame {
    int16_t transition = 0;
    int16_t walkPosition = -1;
    int16_t walkLeft = 0;
    std::vector<int16_t> sounds;
    int head = -1;     // Jov's head
    int body = -1;     // Jov's body's place, below his head
    int pointer = -1;  // the pointer's place
    int corner = -1;   // a point no object covers
};

int shownAt(int x, int y)
{
    const VSCREENROWS rows = LockVScreen();
    const int value = rows.row0 ? rows.row(y)[x] : -1;
    UnlockVScreen();
    return value;
}

class SceneDriverTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(sceneResources()));
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        gToGWfrom = 0;
        gJustGotTicket = 0;
        gTicketLevel = 0;
        DispatchTest::TearDown();
    }

    // Runs scene 1 (or the screen given) from a fresh run's state, the
    // poem said and the music as given; the first scene's frames and keys
    // are watched.
    void runScene(const std::string& timeline, int16_t musicFlag, QMXPROC first = SceneDriver)
    {
        dispatchtest::resetProgramGlobals();
        dispatchprogram::reset(false);
        dispatchprogram::program().dataFile = dataFile_;
        dispatchprogram::program().shell.soundFile = dispatchprogram::dataSoundFile;
        dispatchprogram::program().shell.soundPlayer = &quitfixture::kTestPlayer;
        quitfixture::player = {};
        frames = {};
        popAsked = {};
        rebuilt = 0;
        InitScene();
        gPoemRead[kScene] = 1;
        gMusicFlag[kScene] = musicFlag;
        firstScreen = first;
        dispatchprogram::program().logo = [] {
            gCurrScene = kScene;
            firstScreen();
            if (firstScreen != SceneDriver)
                return;
            sceneIdle = gMainIdleProc;
            sceneKeys = gKeyboardHandler;
            gMainIdleProc = watchFrame;
            gKeyboardHandler = watchKey;
        };
        startWorld(timeline);
        EXPECT_EQ(runWinMain(), 0);
    }

    static void watchFrame()
    {
        const size_t heard = quitfixture::player.started.size();
        sceneIdle();
        rebuilt += gMainNewProc == SceneDriver;
        if (gMainNewProc)
            return;
        Frame f;
        f.transition = SceneTransition();
        const ACT& walker = gObject[kWalkSlot];
        if (walker.anim && walker.next) {
            f.walkPosition = walker.next->seqPos;
            f.walkLeft = walker.next->f.xL;
        }
        f.sounds.assign(quitfixture::player.started.begin() + long(heard), quitfixture::player.started.end());
        f.head = shownAt(kJovX + 30, 200);
        f.body = shownAt(kJovX + 30, kBodyPointY);
        f.pointer = shownAt(160, 40);
        f.corner = shownAt(630, 200);
        frames.push_back(f);
    }

    // Ctrl+P asks for the grown-ups' overlay: noted, and not opened.
    static void watchKey()
    {
        sceneKeys();
        if (gPopNewProc) {
            popAsked.push_back(gPopNewProc == PopDriver);
            gPopNewProc = nullptr;
        }
    }

    static inline QMXPROC firstScreen = nullptr;
    static inline QMXPROC sceneIdle = nullptr;
    static inline QMXPROC sceneKeys = nullptr;
    static inline std::vector<Frame> frames;
    static inline std::vector<bool> popAsked;
    static inline int rebuilt = 0;
    qmxtest::Folder data_;
    std::string dataFile_;
};

TEST_F(SceneDriverTest, AnotherArrowWalksJovOutByHisWalksOwnStepsOverBlack)
{
    struct Row {
        const char* what;
        bool loops;
        int cycles;  // times through the walk's twenty positions
    };
    const Row rows[] = {
        {"a walk loop carries Jov past the right edge", true, 3},
        // Once its sequence has run out the walk cannot go on: it ends.
        {"a walk that stops short ends all the same", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dataFile_ = data_.write("DATA.DAT", qmxtest::buildContainer(sceneResources(row.loops)));
        runScene("at 1000 click 30 430\nat 12000 close\n", 2);
        const auto start =
            std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.transition == -1; });
        ASSERT_NE(start, frames.end());
        const Frame& before = *(start - 1);
        EXPECT_EQ(before.body, kBodyColour);
        EXPECT_NE(before.pointer, kBodyColour);

        // The scene dissolved to black around Jov: only he is left.
        EXPECT_EQ(start->body, kBodyColour);
        EXPECT_EQ(start->pointer, start->corner);
        EXPECT_NE(start->corner, kBackdropColour);
        EXPECT_EQ(start->walkPosition, 0);
        EXPECT_EQ(start->walkLeft, kJovX + 5);

        // Then one position a frame, placed by the sequence's steps; the
        // walk loop carries it on; past x 640 it comes back by 640.
        std::vector<std::pair<int, int>> expected;
        std::vector<int16_t> flips;
        for (int cycle = 0; cycle < row.cycles; ++cycle) {
            for (int k = cycle == 0 ? 1 : 0; k < kWalkPositions; ++k) {
                expected.push_back({k, kJovX + 5 + cycle * kWalkCarry + k * kWalkStride});
                if (expected.back().second > 640)
                    break;
            }
            flips.insert(flips.end(), {2203, 2206, 2204});
        }
        if (row.loops) {
            EXPECT_EQ(expected.back(), std::make_pair(2, 641));
            expected.back().second -= 640;
            flips.resize(6);
        } else {
            // It stands one frame where it stopped.
            expected.push_back(expected.back());
        }
        std::vector<std::pair<int, int>> seen;
        std::vector<int16_t> heard;
        for (auto f = start + 1; f != frames.end() && f->transition == -1; ++f) {
            seen.push_back({f->walkPosition, f->walkLeft});
            for (int16_t sound : f->sounds) {
                heard.push_back(sound);
                EXPECT_EQ(f->walkPosition, sound == 2203 ? 4 : sound == 2206 ? 11 : 17) << sound;
            }
            // Nothing but the walk is drawn again: Jov's place behind it is
            // black.
            EXPECT_EQ(f->pointer, start->corner);
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(heard, flips);
        EXPECT_EQ(frames.back().transition, -1);
        EXPECT_EQ(quitfixture::player.started.front(), 2200);
        // The frame after the last the scene is built again.
        EXPECT_EQ(rebuilt, 1);
    }
}

} // namespace

namespace {

TEST_F(SceneDriverTest, WhileTheMusicPlaysADancePictureTakesJovsBodysPlaceWhenBothHaveEnded)
{
    runScene("at 45000 close\n", 0);
    // What shows at Jov's body, frame by frame, as runs of one picture; his
    // head stays.
    std::vector<std::pair<int, int>> runs;
    for (const Frame& f : frames) {
        EXPECT_EQ(f.head, kHeadColour);
        if (runs.empty() || runs.back().first != f.body)
            runs.push_back({f.body, 0});
        ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs.front().first, kBodyColour);
    EXPECT_EQ(runs.back().first, kBodyColour);
    // The music's four parts played; then Jov's body stays.
    EXPECT_GT(runs.back().second, 20);
    const int first = kDanceColour + 5;
    int second = -1;
    int firsts = 0;
    int seconds = 0;
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
        const auto [shown, length] = runs[r];
        if (shown == kBodyColour) {
            // Jov's body is back for the frame before the next dance (two
            // where one part of the music follows another).
            EXPECT_LE(length, 2) << r;
            continue;
        }
        // Each dance plays whole (its three pictures; the first is stepped
        // over in the frame it starts) before the next one is chosen.
        EXPECT_EQ(length, 2) << r;
        if (shown == first) {
            ++firsts;
            continue;
        }
        EXPECT_GE(shown, kDanceColour);
        EXPECT_LT(shown, kDanceColour + 5);
        if (second == -1)
            second = shown;
        EXPECT_EQ(shown, second) << "one second picture for the music's start";
        ++seconds;
    }
    // One time in eight, about.
    EXPECT_GT(firsts, 80);
    EXPECT_GE(seconds, 5);
    EXPECT_LE(seconds * 4, firsts);
}

} // namespace

namespace {

TEST_F(SceneDriverTest, TheKeysPointerOverlayAndTheClickableObjectsInTurn)
{
    struct Row {
        const char* what;
        std::string keys;
        std::vector<int16_t> sounds;  // started, in order
        std::vector<bool> overlay;    // the overlay asked for: PopDriver
    };
    const Row rows[] = {
        {"Esc plays the pointer", "at 1000 key Esc\n", {2205}, {}},
        {"Ctrl+P asks for the grown-ups' overlay", "at 1000 key Ctrl+P\n", {}, {true}},
        // The pointer, 610; then 611 (playing) and 613 (a single pixel) are
        // passed over for 612.
        {"Space takes the clickable objects at rest in turn",
         "at 1000 key Space\nat 1600 key Space\nat 2200 key Space\n",
         {2205, 2201, 2202},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        runScene(row.keys + "at 3000 close\n", 2);
        EXPECT_EQ(quitfixture::player.started, row.sounds);
        EXPECT_EQ(popAsked, row.overlay);
    }
}

// A stand-in for the letters game: '+' steps its key meter, a full meter
// leaves as a finished game does (the ticket to Jov, the gateway once the
// finale has opened), Esc goes back to the scene.
void letterMeterKey()
{
    if (gMainNewProc)
        return;
    if (gEventCode == kEscape) {
        gMainNewProc = SceneDriver;
        return;
    }
    if (gEventCode != '+' || zntUpdateKeyPos(2, nullptr) != -1)
        return;
    UpdateTickets();
    gTransitionFlag = kTransitionPictureLast;
    gMainNewProc = FinaleAvailable() ? GateWayDriver : SceneDriver;
}

void letterMeterDispose()
{
    ResetHandlers();
    UpdatePlayerRec();
}

void LetterMeterDriver()
{
    DrawBackgroundScreen(32687, 32687);
    ShowFullNewScreen();
    gToGWfrom = 1;
    zntValidateKeyPos(2);
    SetupHandlers(letterMeterKey, nullptr, letterMeterDispose, nullptr);
}

TEST_F(SceneDriverTest, BackFromAGamesPlaceholderJovHoldsTheTicketOfTheKeyJustEarned)
{
    struct Row {
        const char* what;
        int16_t keysBefore;  // keys of the letters game earned before
        int pluses;          // '+' pressed in the game
        bool escape;         // then Esc
        int held;            // the ticket Jov holds, -1 none
    };
    const Row rows[] = {
        {"the first key", 0, 8, false, 0},
        {"the third key", 2, 8, false, 2},
        {"left before the key", 0, 3, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InitPlayerRec();
        gUser->keyCount[2] = row.keysBefore;
        for (int k = 0; k < row.keysBefore; ++k)
            gUser->keyAvail[2][k] = 1;
        gJustGotTicket = 0;
        gPrevScene = -1;
        std::string timeline;
        for (int k = 0; k < row.pluses; ++k)
            timeline += "at " + std::to_string(1000 + 300 * k) + " text \"+\"\n";
        if (row.escape)
            timeline += "at 4000 key Esc\n";
        runScene(timeline + "at 6000 close\n", 2, LetterMeterDriver);
        // Back in the scene, entered from its game.
        EXPECT_EQ(gPrevScene, kScene);
        EXPECT_EQ(gToGWfrom, 1);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(gJovHasTicket[t], t == row.held ? 1 : 0) << t;
        EXPECT_EQ(gJustGotTicket, row.held >= 0 ? 1 : 0);
        if (row.held >= 0) {
            EXPECT_EQ(gTicketLevel, row.held);
        }
    }
}

} // namespace
