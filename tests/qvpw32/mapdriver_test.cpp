// The map's ticket-board titles, its hosts' greetings and the ticket
// queries on a record in memory; the map run by the dispatcher on a small
// data file: the cursor over the scenes and through the jamboree's
// dissolves and the board's redraws, each scene's walk out and transition
// picture, and the board's titles on screen.
#include "screensfixture.h"

#include "gateway.h"
#include "mapdriver.h"
#include "opening.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "dispatch.h"
#include "wapplic.h"

#include "animlist.h"
#include "graphhi.h"

#include "host/ui/display.h"
#include "host/ui/png_file.h"
#include "tools/lib/comb_writer.h"
#include "tools/lib/lips_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(MapTitleTest, TheNameTakesTheOneMarkAndEveryOtherPercentStays)
{
    struct Row {
        const char* text;
        const char* name;
        size_t size;
        const char* expected;
    };
    const Row rows[] = {
        {"%s's tickets", "Anna", 128, "Anna's tickets"},
        {"%n%s%%", "Anna", 128, "%nAnna%%"},
        {"Tickets", "Anna", 128, "Tickets"},
        {"%s and %s", "Anna", 128, "Anna and %s"},
        {"%d%x%p", "Anna", 128, "%d%x%p"},
        {"%s", "%s%n", 128, "%s%n"},
        {"%s's tickets", "Anna", 6, "Anna'"},
        {"%s", nullptr, 128, ""},
        {"", "Anna", 128, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FormatMapTitle(row.text, row.name, row.size), row.expected);
    }
    EXPECT_EQ(FormatMapTitle(nullptr, "Anna", 128), "");
}

class MapGreetingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gCameToMenuFrom = 0;
        gJustGotTicket = 0;
        gCurrScene = 0;
    }
    // Many draws of the greeting; each checked by check.
    template <typename Check>
    static void draws(Check check)
    {
        ResetDispatcher();
        for (int n = 0; n < 60; ++n)
            check(ChooseMapGreeting());
    }
};

TEST_F(MapGreetingTest, FreshReturningAndTicketGreetingsWithTheirAnswers)
{
    gCameToMenuFrom = 0;
    std::set<int16_t> fresh;
    draws([&](const MapGreeting& g) {
        ASSERT_EQ(g.bramblewick.size(), 1u);
        fresh.insert(g.bramblewick[0]);
        EXPECT_EQ(g.jov, std::vector<int16_t>{int16_t(g.bramblewick[0] + 4)});
    });
    EXPECT_EQ(fresh, (std::set<int16_t>{10015, 10016, 10017}));

    // Back without a ticket: never the greeting of the scene just left.
    const int16_t own[kMapScenes] = {10023, 10027, 10024, 10025, 10026};
    const int16_t answer[kMapScenes] = {10028, 10032, 10029, 10030, 10031};
    gCameToMenuFrom = 1;
    for (int16_t scene = 0; scene < kMapScenes; ++scene) {
        SCOPED_TRACE(scene);
        gCurrScene = scene;
        std::set<int16_t> said;
        draws([&](const MapGreeting& g) {
            ASSERT_EQ(g.bramblewick.size(), 1u);
            ASSERT_EQ(g.jov.size(), 1u);
            said.insert(g.bramblewick[0]);
            const auto k = std::find(std::begin(own), std::end(own), g.bramblewick[0]) - std::begin(own);
            ASSERT_LT(k, kMapScenes);
            EXPECT_EQ(g.jov[0], answer[k]);
        });
        EXPECT_EQ(said.count(own[scene]), 0u);
        EXPECT_EQ(said.size(), 4u);
    }

    // With a ticket: one of the three, naming the scene left.
    gJustGotTicket = 1;
    for (int16_t scene = 0; scene < kMapScenes; ++scene) {
        SCOPED_TRACE(scene);
        gCurrScene = scene;
        CombineSouds();
        draws([&](const MapGreeting& g) {
            ASSERT_EQ(g.bramblewick.size(), 2u);
            EXPECT_GE(g.bramblewick[0], 10033);
            EXPECT_LE(g.bramblewick[0], 10035);
            EXPECT_EQ(g.bramblewick[1], 10036 + sndSceneNum[scene]);
            EXPECT_EQ(g.jov, std::vector<int16_t>{int16_t(g.bramblewick[0] - 10033 + 10041)});
        });
    }
}

class TicketQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
    }
    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        gCurrScene = 0;
    }
    static void earnAll()
    {
        for (int16_t game = 0; game < kGames; ++game)
            for (int16_t t = 0; t < 4; ++t)
                SetUserKey(game, t);
    }
};

TEST_F(TicketQueryTest, TheRideOpensWithAGamesFourTicketsAndTheFinaleWithAllTwenty)
{
    EXPECT_EQ(FinaleAvailable(), 0);
    EXPECT_EQ(RideAvailable(2), 0);
    for (int16_t t = 0; t < 3; ++t)
        SetUserKey(2, t);
    EXPECT_EQ(RideAvailable(2), 0);
    SetUserKey(2, 3);
    EXPECT_EQ(RideAvailable(2), 1);
    EXPECT_EQ(RideAvailable(1), 0);
    EXPECT_EQ(RideAvailable(-1), 0);
    EXPECT_EQ(RideAvailable(5), 0);
    earnAll();
    EXPECT_EQ(FinaleAvailable(), 1);
    // Nineteen are not enough.
    gUser->keyAvail[4][3] = 0;
    EXPECT_EQ(FinaleAvailable(), 0);
}

TEST_F(TicketQueryTest, TheCurrentScenesGameCountsItsTicketsAndLevelsWrapByFour)
{
    // Scene 0 plays game 1; scene 2 plays game 0.
    SetUserKey(1, 0);
    SetUserKey(1, 2);
    SetUserKey(0, 3);
    gCurrScene = 0;
    EXPECT_EQ(TicketsCompleted(), 2);
    EXPECT_EQ(LevelCompleted(0), 1);
    EXPECT_EQ(LevelCompleted(1), 0);
    EXPECT_EQ(LevelCompleted(6), 1);
    EXPECT_EQ(LevelCompleted(4), 1);
    gCurrScene = 2;
    EXPECT_EQ(TicketsCompleted(), 1);
    EXPECT_EQ(LevelCompleted(7), 1);
    // A scene outside the map's five answers 0.
    gCurrScene = 9;
    EXPECT_EQ(TicketsCompleted(), 0);
}

// Jov's walk out of each scene, and the colours of the test's pictures.
constexpr int16_t kWalkOut[kMapScenes] = {10131, 10111, 10141, 10121, 10151};
constexpr int kWalkColour = 120;
constexpr int kTransitionColour = 130;
constexpr int kJamboreeColour = 90;

// A picture at rest on its first position.
std::vector<uint8_t> still(int width, int height, int colour)
{
    return animtest::block(
        animtest::animation({{0, 0, -4, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}}, {animtest::solid(width, height, colour)}));
}

class MapScreenTest : public screenstest::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The scenes' hot spots (scene 3's reaches the right edge, scene 2's
        // the bottom) and the board's button.
        tools::CombDescription d;
        d.sceneID = 10000;
        d.objects = {{-10, 20, 280, 120, 320, {}},  {-12, 270, 110, 370, 150, {}}, {-14, 380, 390, 480, 480, {}},
                     {-16, 520, 280, 640, 320, {}}, {-18, 500, 110, 600, 150, {}}, {10060, 150, 20, 230, 80, {}},
                     {206, 200, 240, 260, 350, {}}, {205, 200, 240, 260, 290, {}}, {920, 20, 20, 60, 60, {}}};
        std::vector<uint8_t> comb;
        std::string error;
        ASSERT_TRUE(tools::writeComb(d, comb, error)) << error;
        resources_.push_back({"COMB", 31995, "", comb});
        resources_.push_back({"ASEQ", 10060, "",
                              animtest::block(animtest::animation({{0, 0, -4, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}},
                                                                  {animtest::solid(80, 60, 83)}))});
        resources_.push_back({"TEXT", 3981, "", quitfixture::text("Tickets")});
        // The radio, and the jamboree's picture and one dance of 3 seconds.
        resources_.push_back({"ASEQ", 920, "", still(40, 40, 91)});
        resources_.push_back({"ASEQ", 30299, "", quitfixture::picture(640, 480, kJamboreeColour)});
        tools::LipsTrack dance;
        dance.cels.assign(200, 0);
        resources_.push_back({"LIPS", 30991, "", tools::writeLips(dance)});
        resources_.push_back({"WAVE", 30991, "", quitfixture::sound(3 * 11025)});
        // Jov at rest; per scene his walk out (three positions) and the
        // transition picture, each of a colour of its own.
        resources_.push_back({"ASEQ", 205, "", still(60, 50, 61)});
        resources_.push_back({"ASEQ", 206, "", still(60, 110, 62)});
        for (int scene = 0; scene < kMapScenes; ++scene) {
            resources_.push_back(
                {"ASEQ", uint16_t(kWalkOut[scene]), "",
                 animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}},
                                                     {animtest::solid(60, 110, kWalkColour + scene)}))});
            resources_.push_back({"ASEQ", uint16_t(29510 + scene), "",
                                  quitfixture::picture(640, 480, kTransitionColour + scene)});
        }
        useDrawnCursor(14);
        writeTitle("%s's tickets");
        writeRecord(0);
        watchCursor = false;
        cursorKept = 0;
        cursorLost = 0;
    }

    // TEXT 3980 holds title.
    void writeTitle(const std::string& title)
    {
        std::erase_if(resources_, [](const tools::ContainerResource& r) { return r.type == "TEXT" && r.id == 3980; });
        resources_.push_back({"TEXT", 3980, "", quitfixture::text(title)});
        writeData();
    }

    static void signInToMap()
    {
        signIn();
        gCameToMenuFrom = 0;
        MapDriver();
        mapIdle = gMainIdleProc;
        gMainIdleProc = watchCursor ? watchedIdle : holdBeforeGateway;
    }

    // The gateway the map leaves for is not started: the transition picture
    // stays on the screen.
    static void holdBeforeGateway()
    {
        mapIdle();
        if (gMainNewProc == GateWayDriver)
            gMainNewProc = [] { SetupHandlers(nullptr, nullptr, nullptr, nullptr); };
    }

    // The screen's colour at the middle of the drawn cursor's place.
    static shelltest::Rgb underCursor()
    {
        const FRAME& f = gCursorAnim.curr->f;
        return shelltest::screenColour(host::composeScreen(), gXOffset + (f.xL + f.xR) / 2,
                                       gYOffset + (f.yT + f.yB) / 2);
    }

    // The map's frame, watched: a drawn cursor the screen showed before it
    // is shown after it unless its image was taken away.
    static void watchedIdle()
    {
        const shelltest::Rgb before = underCursor();
        const int16_t image = gCursorIndx;
        mapIdle();
        if (image < 2 || gCursorIndx < 2 || before != shelltest::plainColour(100 + image))
            return;
        if (underCursor() == before)
            ++cursorKept;
        else
            ++cursorLost;
    }

    static inline bool watchCursor = false;
    static inline QMXPROC mapIdle = nullptr;
    static inline int cursorKept = 0;
    static inline int cursorLost = 0;

    // Runs the map with this timeline (the quit overlay's "yes" ends it).
    void runMap(const std::string& timeline)
    {
        dispatchtest::resetProgramGlobals();
        // The library's picture of the last run: the map draws its own again.
        gBackgroundRes = 0;
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = signInToMap;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld(timeline + "after 500 close\nafter 300 key j\n", {}, captures_.path());
        EXPECT_EQ(runWinMain(), 0);
        // The quit overlay ended the program without the map's dispose: its
        // image list names pictures the library's end has freed.
        aoCount = 0;
    }

    // The colours the capture shows in the size x size square at (x, y),
    // row by row.
    std::vector<shelltest::Rgb> coloursAt(const std::string& capture, int x, int y, int size)
    {
        std::vector<shelltest::Rgb> out;
        const auto shot = host::readPngFile(captures_ / (capture + ".png"), host::PngKind::Rgb);
        EXPECT_TRUE(shot) << capture;
        if (!shot)
            return std::vector<shelltest::Rgb>(size_t(size * size));
        for (int row = y; row < y + size; ++row)
            for (int column = x; column < x + size; ++column) {
                const uint8_t* p = &shot->bytes[size_t(row * shot->width + column) * 3];
                out.push_back({p[0], p[1], p[2]});
            }
        return out;
    }

    shelltest::Rgb colourAt(const std::string& capture, int x, int y)
    {
        return coloursAt(capture, x, y, 1)[0];
    }
};

TEST_F(MapScreenTest, TheCursorShowsEachScenesImageOverItsHotSpotAndNoneNearTheEdges)
{
    struct Row {
        const char* name;
        int x, y;
        int image;   // 0: none drawn
    };
    const Row rows[] = {
        {"scene0", 70, 300, 9},  {"scene1", 320, 130, 13}, {"scene2", 430, 410, 12}, {"scene3", 570, 300, 10},
        {"scene4", 550, 130, 11}, {"right", 637, 300, 0},  {"bottom", 430, 477, 0},  {"outside", 300, 200, 0},
    };
    std::string timeline;
    for (const Row& row : rows)
        timeline += "after 300 move " + std::to_string(row.x) + " " + std::to_string(row.y) + "\nafter 300 capture " +
                    row.name + "\n";
    runMap(timeline);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The cursor is kept on the stage: its corner at most 8 pixels in.
        const shelltest::Rgb seen = colourAt(row.name, std::min(row.x, 632) + 2, std::min(row.y, 472) + 2);
        if (row.image)
            EXPECT_EQ(seen, shelltest::plainColour(100 + row.image));
        else
            EXPECT_EQ(seen, shelltest::plainColour(screenstest::kBackdropColour));
    }
}

// The cursor stays over scene 0's hot spot while the jamboree dissolves in
// and out, and over scene 1's (on the board's title) while the board is
// open and its close redraws the whole map. The drawn cursor the screen
// showed before a frame shows after it, and where it was, once it has
// moved away, only the map shows.
TEST_F(MapScreenTest, TheDrawnCursorStaysOnScreenThroughTheJamboreesDissolvesAndTheBoardsRedraws)
{
    watchCursor = true;
    runMap("at 4000 move 70 300\nafter 300 key Tab\nafter 2000 move 300 200\nafter 300 capture jamboree\n"
           "after 100 click 190 50\nafter 300 move 310 138\nafter 300 click 310 138\nafter 300 move 300 200\n"
           "after 300 capture board\n");
    // Both dissolves ran while the cursor was over the hot spot.
    const std::string log = eventLog();
    EXPECT_NE(log.find(" background 30299 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" background 10000 0\n"), std::string::npos) << log;
    EXPECT_EQ(cursorLost, 0);
    EXPECT_GE(cursorKept, 10);
    struct Place {
        const char* capture;
        int x, y;
    };
    for (const Place& place : {Place{"jamboree", 70, 300}, Place{"board", 310, 138}}) {
        SCOPED_TRACE(place.capture);
        const std::vector<shelltest::Rgb> square = coloursAt(place.capture, place.x, place.y, 8);
        EXPECT_EQ(std::count(square.begin(), square.end(), shelltest::plainColour(screenstest::kBackdropColour)), 64);
    }
}

TEST_F(MapScreenTest, EachKeyWalksJovOutOfItsSceneThenShowsItsTransitionPicture)
{
    struct Row {
        const char* key;
        int scene;
    };
    const Row rows[] = {{"Left", 0}, {"Up", 1}, {"Down", 2}, {"Right", 3}, {"Enter", 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        runMap(std::string("at 4000 key ") + row.key + "\nat 4250 capture walk\nat 4575 capture transition\n");
        // The walk out 6 pixels left of Jov's place, his body hidden.
        EXPECT_EQ(colourAt("walk", 196, 300), shelltest::plainColour(kWalkColour + row.scene));
        EXPECT_EQ(colourAt("walk", 257, 300), shelltest::plainColour(screenstest::kBackdropColour));
        EXPECT_EQ(colourAt("transition", 10, 10), shelltest::plainColour(kTransitionColour + row.scene));
        EXPECT_EQ(colourAt("transition", 320, 240), shelltest::plainColour(kTransitionColour + row.scene));
    }
}

TEST_F(MapScreenTest, TheBoardsTitleShowsTheNameInPlaceOfTheFirstMarkAndEveryOtherPercentAsItStands)
{
    // The test font draws every character as a block 4 pixels apart: the
    // title's ink in colour 22 is as wide as its characters.
    struct Row {
        const char* text;
        const char* shown;
    };
    const std::string name = screenstest::kName;
    const Row rows[] = {
        {"%n%s%%", "%nZoe Quill%%"},
        {"%s's tickets", "Zoe Quill's tickets"},
        {"%s and %s", "Zoe Quill and %s"},
        {"%d%x", "%d%x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeTitle(row.text);
        // The board is closed again before the end: the quit overlay ends
        // the run without the map's dispose.
        runMap("at 4000 click 190 50\nafter 300 capture board\nafter 200 click 10 10\n");
        const auto shot = host::readPngFile(captures_ / "board.png", host::PngKind::Rgb);
        ASSERT_TRUE(shot);
        int left = 640, right = -1;
        for (int y = 80; y < 100; ++y) {
            for (int x = 0; x < shot->width; ++x) {
                const uint8_t* p = &shot->bytes[size_t(y * shot->width + x) * 3];
                if (shelltest::Rgb{p[0], p[1], p[2]} == shelltest::plainColour(22)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        const int width = 4 * int(std::strlen(row.shown));
        EXPECT_EQ(left, 320 - width / 2);
        EXPECT_EQ(right, 320 - width / 2 + width - 2);
    }
}

} // namespace
