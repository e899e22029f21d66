// The gateway of scene 1 run by the dispatcher on a small data file: the
// top-most object by the draw order, the cursor per exit, a click on an
// exit while Jov talks, the keys while a line starts, the hint cycle, a
// record of ten entries; the gateways' stepping rules.
#include "screensfixture.h"

#include "combplay.h"
#include "gateway.h"
#include "mapdriver.h"
#include "scene.h"
#include "zntprogress.h"

#include "formats/user_info.h"
#include "tools/lib/comb_writer.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/lips_writer.h"
#include "tools/lib/player_record_writer.h"

#include "animlist.h"
#include "graphhi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int16_t kGateComb = 31837;  // scene 1: shift 0, sound number 0, the letters game (2)
constexpr int kBackColour = 40;

std::vector<uint8_t> restingOn(int width, int height, int colour, int pictures)
{
    std::vector<animtest::Step> steps = {{0, 0, -4, 0}};
    for (int p = 0; p < pictures; ++p)
        steps.push_back({0, 0, int16_t(p), 0});
    steps.push_back({0, 0, -1, 0});
    std::vector<tools::RlePicture> cels;
    for (int p = 0; p < pictures; ++p)
        cels.push_back(animtest::solid(width, height, colour));
    return animtest::block(animtest::animation(steps, cels));
}

// The records' objects: hot spots for the map (-10) and the game (-11, its
// right edge negative), the ride's arrow, and two arrows on one place: the
// map's in slot 24 and the game's in slot 15, which scene 1 draws later.
std::vector<tools::CombObject> gateObjects()
{
    std::vector<tools::CombObject> out(24, tools::CombObject{-30, 0, 0, 4, 4, {}});
    out[0] = {-10, 0, 430, 60, 480, {}};
    out[1] = {-11, 580, 300, -640, 420, {}};
    out[2] = {12083, 500, 10, 560, 50, {}};
    out[10] = {12082, 200, 20, 260, 60, {}};
    out[19] = {12081, 200, 20, 260, 60, {}};
    for (int16_t t = 0; t < 4; ++t) {
        out[size_t(11 + t)] = {int16_t(12071 + t), int16_t(360 + 65 * t), 130, int16_t(420 + 65 * t), 170, {}};
        out[size_t(15 + t)] = {int16_t(12061 + t), int16_t(360 + 65 * t), 180, int16_t(420 + 65 * t), 220, {}};
    }
    return out;
}

std::vector<uint8_t> comb(const std::vector<tools::CombObject>& objects)
{
    tools::CombDescription d;
    d.sceneID = kGateComb;
    d.objects = objects;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeComb(d, out, error)) << error;
    return out;
}

// One frame of the gateway, after its own work.
struct Frame {
    uint32_t time;
    int16_t state;
    int16_t cursor;
    int16_t jov;  // slot 1's animation
};

// The gateway's leaving: the next screen, its transition and sound.
struct Leaving {
    QMXPROC next = nullptr;
    int16_t transition = 0;
    int16_t sound = 0;
};

class GateWayScreenTest : public screenstest::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        resources_.push_back({"COMB", uint16_t(kGateComb), "", comb(gateObjects())});
        resources_.push_back({"QVGB", uint16_t(kGateComb), "", shelltest::qvgb(shelltest::plainColour)});
        resources_.push_back({"ASEQ", uint16_t(kGateComb), "", quitfixture::picture(640, 480, kBackColour)});
        for (int16_t id : {12081, 12082, 12083})
            resources_.push_back({"ASEQ", uint16_t(id), "", restingOn(60, 40, 80 + id - 12081, 2)});
        for (int16_t t = 0; t < 4; ++t) {
            resources_.push_back({"ASEQ", uint16_t(12071 + t), "", restingOn(60, 40, 90, 2)});
            resources_.push_back({"ASEQ", uint16_t(12061 + t), "", restingOn(60, 40, 91, 2)});
        }
        // Jov and Kez: heads of ten steps (mouth and blink), bodies, the
        // twenty-three steps of Kez's talking body, walks of three steps.
        for (int16_t id : {205, 11911, 11941, 11942})
            resources_.push_back({"ASEQ", uint16_t(id), "", restingOn(60, 50, 60, 10)});
        for (int16_t id : {206, 11913, 11951, 11974, 11999})
            resources_.push_back({"ASEQ", uint16_t(id), "", restingOn(60, 100, 61, 1)});
        for (int16_t id : {11952, 12095})
            resources_.push_back({"ASEQ", uint16_t(id), "", restingOn(70, 80, 62, 23)});
        for (int16_t id : {11921, 11922, 11931, 11971, 11972, 12010, 12020, 12030, 12040, 12050, 12090})
            resources_.push_back({"ASEQ", uint16_t(id), "", restingOn(60, 100, 63, 3)});
        useDrawnCursor(16);
        // Every line of the conversation a second long with its tracks.
        tools::LipsTrack track;
        track.cels = {2, 3, 4, 5, 4, 3, 2, 1};
        for (int id = 10500; id <= 10960; ++id) {
            resources_.push_back({"WAVE", uint16_t(id), "", quitfixture::sound(11025)});
            resources_.push_back({"LIPS", uint16_t(id), "", tools::writeLips(track)});
            resources_.push_back({"LIP2", uint16_t(id), "", tools::writeLips(track)});
        }
        for (int id : {1590, 1591, 1592, 1593, 1594, 1610, 1611, 1612})
            resources_.push_back({"WAVE", uint16_t(id), "", quitfixture::sound(2205)});
        writeData();
        frames = {};
        entered = false;
        fromWhere = 0;
        justGot = 0;
        newVisit = false;
    }

    void TearDown() override
    {
        gToGWfrom = 0;
        gJustGotTicket = 0;
        for (int16_t& r : gRideCompleted)
            r = 0;
        ScreensTest::TearDown();
    }

    // The third child's record: the letters game's tickets, new at its
    // gateway or not.
    void writePlayer(int tickets, bool isNew)
    {
        formats::USER_INFO record = tools::newPlayerRecord();
        for (int g = 0; g < 5; ++g)
            record.newAct[g] = 0;
        record.newAct[2] = isNew ? 1 : 0;
        for (int t = 0; t < tickets; ++t)
            record.keyAvail[2][t] = 1;
        ASSERT_TRUE(tools::writePlayerRecord(players_ / "users/user3GP.dat", record));
    }

    void runGateway(const std::string& timeline)
    {
        dispatchprogram::program().logo = [] {
            signIn();
            gCurrScene = 1;
            gToGWfrom = fromWhere;
            gJustGotTicket = justGot;
            GateWayDriver();
            gateIdle = gMainIdleProc;
            gateKey = gKeyboardHandler;
            gateMouse = gMouseHandler;
            gMainIdleProc = [] {
                gateIdle();
                watch();
                frames.push_back(Frame{timerGetMilliSecondCount(), GateWayState(), gCursorIndx,
                                       gObject[1].anim ? gObject[1].anim->ResourceId : int16_t(0)});
            };
            gKeyboardHandler = [] {
                gateKey();
                watch();
            };
            gMouseHandler = [] {
                gateMouse();
                watch();
            };
        };
        dispatchtest::resetProgramGlobals();
        leaving = {};
        runWithSounds(timeline);
    }

    // The first screen the gateway leaves for is noted; the gateway stays.
    static void watch()
    {
        if (!gMainNewProc)
            return;
        if (!leaving.next)
            leaving = Leaving{gMainNewProc, gTransitionFlag, gTransitionSound};
        gMainNewProc = nullptr;
        gTransitionFlag = 0;
        gTransitionSound = 0;
    }

    // The frames from time t on.
    static std::vector<Frame> from(uint32_t t)
    {
        std::vector<Frame> out;
        for (const Frame& f : frames)
            if (f.time >= t)
                out.push_back(f);
        return out;
    }

    static QMXPROC leftFor()
    {
        return leaving.next;
    }

    // The lips lines of the event log, in order.
    std::vector<int> lips() const
    {
        std::vector<int> out;
        std::istringstream in(eventLog());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" lips ");
            if (at != std::string::npos)
                out.push_back(std::stoi(line.substr(at + 6)));
        }
        return out;
    }

    static inline QMXPROC gateIdle = nullptr;
    static inline QMXPROC gateKey = nullptr;
    static inline QMXPROC gateMouse = nullptr;
    static inline Leaving leaving;
    static inline std::vector<Frame> frames;
    static inline bool entered = false;
    static inline int16_t fromWhere = 0;
    static inline int16_t justGot = 0;
    static inline bool newVisit = false;
};

TEST_F(GateWayScreenTest, TheTopMostObjectFollowsTheDrawOrderAndTheCursorShowsEachExit)
{
    writePlayer(0, false);
    // At rest by 12 s; the cursor over the two arrows on one place, the
    // ride's arrow (closed: no shape), the map's hot spot, the game's hot
    // spot to its absolute right edge, the bottom strip of scene 1.
    runGateway("at 12000 move 230 40\nat 12500 move 530 30\nat 13000 move 30 450\nat 13500 move 630 350\n"
               "at 14000 move 30 470\nat 15000 move 230 40\nat 15100 click 230 40\nat 20000 close\nafter 300 key j\n");
    ASSERT_FALSE(frames.empty());
    struct Row {
        uint32_t at;
        int16_t cursor;
    };
    // Scene 1: map 14, game 15, ride 9.
    for (const Row& row : {Row{12300, 15}, Row{12800, 1}, Row{13300, 14}, Row{13800, 15}, Row{14300, 1}}) {
        SCOPED_TRACE(row.at);
        const std::vector<Frame> later = from(row.at);
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(later.front().state, 0);
        EXPECT_EQ(later.front().cursor, row.cursor);
    }
    // The click takes the game's arrow: Jov leaves into the game first.
    EXPECT_EQ(leftFor(), SceneDriver);
    const std::vector<Frame> after = from(15100);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Frame& f) { return f.jov == 12030; }));
    EXPECT_EQ(leaving.transition, 21);
    EXPECT_GE(leaving.sound, 3354);
    EXPECT_LE(leaving.sound, 3357);
}

TEST_F(GateWayScreenTest, AnExitClickedWhileJovTalksLeavesAtOnceAndKeysWaitWhileALineStarts)
{
    struct Row {
        const char* what;
        std::string input;
        QMXPROC left;
        bool walked;  // Jov's leaving animation came first
    };
    const Row rows[] = {
        // From the map Jov arrives (three steps), then speaks from about 0.9 s.
        {"the map's hot spot while Jov talks", "at 1000 click 30 450\n", MapDriver, false},
        {"the right arrow while Jov talks: nothing", "at 1000 key Right\n", nullptr, false},
        {"the right arrow at rest", "at 12000 key Right\n", SceneDriver, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writePlayer(0, false);
        frames.clear();
        runGateway(row.input + "at 20000 close\nafter 300 key j\n");
        EXPECT_EQ(leftFor(), row.left);
        const bool walked = std::any_of(frames.begin(), frames.end(),
                                        [](const Frame& f) { return f.jov == 12020 || f.jov == 12030; });
        EXPECT_EQ(walked, row.walked);
        if (row.left == nullptr) {
            // The talk went on: Jov's greeting, Kez's reply, Jov's answer.
            EXPECT_GE(lips().size(), 4u);
        }
    }
}

TEST_F(GateWayScreenTest, ANewPlayerWhoseRideIsOpenHearsNoWelcomeAndClicksCount)
{
    // The ride open and no ticket just earned: Jov arrives and rests without
    // a word; the first visit's deafness to clicks ends with it.
    writePlayer(4, true);
    runGateway("at 8000 click 30 450\nat 20000 close\nafter 300 key j\n");
    EXPECT_TRUE(lips().empty());
    EXPECT_EQ(leftFor(), MapDriver);
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return f.jov == 12020; }));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(players_ / "users/user3GP.dat", bytes));
    EXPECT_EQ(formats::readUserInfo({bytes.data(), bytes.size()}).newAct[2], 0);
}

TEST_F(GateWayScreenTest, IdleHintsCycleThroughJovsFourAndKezsThreeLinesWithOneCounter)
{
    writePlayer(0, false);
    const int16_t base = GateWayHints();
    runGateway("at 590000 close\nafter 300 key j\n");
    // After the greeting, eighteen idle periods: each a hint of Jov's or
    // Kez's (Kez's with her body's track) or a twitch, drawn at random, so
    // enough of them that any seed of the library's generator gives hints
    // of both.
    const std::vector<int> all = lips();
    ASSERT_GE(all.size(), 4u);
    std::vector<std::pair<bool, int>> hints;  // (Kez, line)
    for (size_t k = 0; k < all.size(); ++k) {
        const int id = all[k];
        if (id < 10725 || id > 10780)
            continue;
        const bool kez = k + 1 < all.size() && all[k + 1] == -id;
        hints.push_back({kez, id});
    }
    ASSERT_GE(hints.size(), 4u);
    const int jov[4] = {10750, 10770, 10751, 10725};
    const int kez[3] = {10752, 10753, 10775};
    int kezSeen = 0;
    for (size_t c = 0; c < hints.size(); ++c) {
        SCOPED_TRACE(c);
        kezSeen += hints[c].first;
        const size_t n = size_t(base) + c;
        EXPECT_EQ(hints[c].second, hints[c].first ? kez[n % 3] : jov[n % 4]);
    }
    EXPECT_GT(kezSeen, 0);
    EXPECT_LT(size_t(kezSeen), hints.size());
    EXPECT_EQ(GateWayHints(), int16_t(base + int(hints.size())));
}

TEST_F(GateWayScreenTest, ARecordOfTenEntriesFillsTenSlotsAndATableBeyondItsEndIsSilent)
{
    // Ten entries; the last a picture that plays by itself with a sound
    // table whose offset lies past the record's end.
    const std::vector<tools::CombObject> all = gateObjects();
    std::vector<tools::CombObject> objects = {all[0],  all[1],  all[2],  all[10], all[19],
                                              all[11], all[12], all[13], all[14]};
    objects.push_back({12084, 300, 300, 360, 340, {{1610, 1}}});
    std::vector<uint8_t> bytes = comb(objects);
    const size_t offsetField = 6 + 9 * 12 + 10;
    bytes[offsetField] = 0xF0;
    bytes[offsetField + 1] = 0x7F;
    std::erase_if(resources_, [](const tools::ContainerResource& r) { return r.type == "COMB"; });
    resources_.push_back({"COMB", uint16_t(kGateComb), "", bytes});
    resources_.push_back({"ASEQ", 12084, "",
                          animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -2, 0}},
                                                              {animtest::solid(60, 40, 95)}))});
    writeData();
    writePlayer(0, false);
    runGateway("at 12000 close\nafter 300 key j\n");
    for (int slot = 5; slot < 29; ++slot) {
        SCOPED_TRACE(slot);
        const bool placed = gObject[slot].curr != nullptr;
        EXPECT_EQ(placed, slot < 15);
    }
    EXPECT_EQ(eventLog().find(" sound 1610\n"), std::string::npos);
}

} // namespace
