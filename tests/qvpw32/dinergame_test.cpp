// The letters game run by the test program on a small data file whose one
// problem line puts the same letter behind every door: a click on the first
// door, then waiting; the sounds heard (every speech without a lip track is
// heard as a plain sound) and the record are checked.
#include "abcdiner.h"
#include "activities.h"
#include "keycodes.h"
#include "scene.h"
#include "dispatchtest.h"
#include "playerrec.h"
#include "zntprogress.h"

#include "tests/qmx/animtest.h"
#include "tests/qvpw32/gametest.h"

#include "wapplic.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace dispatchtest;

namespace {

using frameplayer::click;
using frameplayer::key;

// Sounds last a few frames; every start is heard, with its frame.
struct Heard {
    int16_t id;
    uint32_t ms;
};
std::vector<Heard> heardList;
int soundLeft = 0;
QMXPROC gameIdle = nullptr;
int16_t startLevel = 0;
int16_t startKeyPos = 0;
int16_t startStreak = 0;
// The test's child, once a frame after the game's step; and the states
// passed.
std::function<void()> child;
std::vector<int16_t> states;
QMXPROC left = nullptr;

void playerStart(int16_t number)
{
    heardList.push_back({number, timerGetMilliSecondCount()});
    soundLeft = 6;
}
void playerStop()
{
    soundLeft = 0;
}
int16_t playerTest()
{
    return soundLeft > 0 ? 1 : 0;
}
const SOUNDPLAYER kFramePlayer = {playerStart, playerStop, playerTest, nullptr};

void observe()
{
    if (soundLeft > 0)
        --soundLeft;
    gameIdle();
    if (states.empty() || states.back() != diner::animSeq)
        states.push_back(diner::animSeq);
    if (child)
        child();
    if (gMainNewProc) {
        left = gMainNewProc;
        gMainNewProc = nullptr;
        gQuitFlag = -1;
    }
}

bool seen(int16_t state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

void start()
{
    SetUserLevel(diner::kGame, startLevel);
    SetUserKeyPos(diner::kGame, startKeyPos);
    gUser->zntInARow[diner::kGame] = startStreak;
    // A returning child: the level's short introduction.
    diner::gIntroFlag = 1;
    ABCDinerDriver();
    gameIdle = gMainIdleProc;
    gMainIdleProc = observe;
}

// An animation of n steps (0 to n - 1) of one w x h picture.
std::vector<uint8_t> steps(int n, int w, int h, int colour)
{
    std::vector<animtest::Step> s;
    for (int i = 0; i < std::max(n, 2); ++i)
        s.push_back({0, 0, 0, 0});
    s.push_back({0, 0, -1, 0});
    return animtest::block(animtest::animation(s, {animtest::solid(w, h, colour)}));
}

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<tools::ContainerResource> diner(const std::string& problem)
{
    std::vector<tools::ContainerResource> r;
    const auto add = [&](int16_t from, int16_t to, int n, int w, int h) {
        for (int id = from; id <= to; ++id)
            r.push_back({"ASEQ", uint16_t(id), "", steps(n, w, h, 30 + id % 50)});
    };
    add(32687, 32687, 1, 640, 480);
    add(212, 212, 2, 60, 50);
    add(502, 502, 36, 110, 70);
    add(8100, 8103, 10, 80, 120);
    add(8210, 8210, 10, 70, 120);
    add(8010, 8012, 28, 30, 30);
    add(8023, 8023, 55, 40, 30);
    add(8001, 8002, 11, 90, 70);
    add(8200, 8201, 6, 70, 120);
    add(8202, 8202, 28, 70, 120);
    add(8105, 8106, 6, 80, 120);
    add(8120, 8120, 6, 60, 40);
    add(8152, 8152, 10, 80, 120);
    add(8701, 8701, 6, 60, 40);
    add(8014, 8014, 1, 30, 26);
    add(8112, 8112, 1, 20, 20);
    add(8320, 8320, 7, 80, 30);
    add(8151, 8151, 10, 80, 120);
    add(8548, 8552, 32, 80, 120);
    add(8111, 8111, 14, 80, 120);
    add(8113, 8117, 52, 80, 120);
    add(8229, 8229, 18, 80, 120);
    add(8240, 8248, 18, 80, 120);
    add(8309, 8318, 16, 70, 120);
    add(8231, 8232, 27, 70, 120);
    add(8501, 8508, 6, 80, 60);
    add(8400, 8400, 4, 60, 40);
    add(8600, 8606, 35, 60, 40);
    add(8520, 8521, 43, 80, 120);
    add(8531, 8534, 10, 70, 120);
    r.push_back({"TEXT", 4018, "", text("1\r")});
    r.push_back({"TEXT", 4092, "", text(problem + "\r")});
    r.push_back({"TEXT", 4410, "", text("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r")});
    r.push_back({"TEXT", 4414, "", text("abcdefghijklmnopqrstuvwxyz\r")});
    r.push_back({"TEXT", 4300, "", text("Q\r")});
    std::string names;
    for (int k = 0; k < diner::kFoodNames; ++k)
        names += "Food" + std::to_string(k) + "\r";
    r.push_back({"TEXT", 4090, "", text(names)});
    return r;
}

class DinerGameTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        ASSERT_EQ(InitGame(), 1);
        InitPlayerRec();
    }

    void TearDown() override
    {
        DisposeGame();
        gUserIndx = -1;
        heardList.clear();
        child = nullptr;
        states.clear();
        left = nullptr;
        startKeyPos = 0;
        startStreak = 0;
        DispatchTest::TearDown();
    }

    void play(const std::string& problem, int16_t level, const std::string& timeline)
    {
        heardList.clear();
        states.clear();
        left = nullptr;
        soundLeft = 0;
        startLevel = level;
        const std::string file = data_.write("DATA.DAT", qmxtest::buildContainer(diner(problem)));
        resetProgramGlobals();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = start;
        dispatchprogram::program().dataFile = file;
        dispatchprogram::program().shell.soundPlayer = &kFramePlayer;
        startWorld(timeline);
        ASSERT_EQ(runWinMain(), 0);
    }

    static int heard(int16_t id)
    {
        return int(std::count_if(heardList.begin(), heardList.end(), [id](const Heard& h) { return h.id == id; }));
    }

    qmxtest::Folder data_;
};

// The first door clicked once the cook has given the instruction.
constexpr char kClickDoor[] = "at 30000 click 200 80\nat 40000 close\n";

TEST_F(DinerGameTest, ADoorsFoodIsNamedByLevelAndARefusedOneOnlySounds)
{
    struct Row {
        const char* what;
        const char* problem;
        int16_t level;
        std::vector<int16_t> before; // said between the click and the name
        bool named;
    };
    // "b" (letter code 3) behind every door; the food 6 or 7 by its variant.
    // '@' (the non-letter item, foods 2 and 3) and Q's second food are
    // refused.
    const Row rows[] = {
        {"level 0: the letter first", "bBBBBBB", 0, {6802}, true},
        {"level 1: the name at once", "bBBBBBB", 1, {}, true},
        {"level 2: the name at once", "bBBBBBB", 2, {}, true},
        {"level 0: a refused food", "b@@@@@@", 0, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        play(row.problem, row.level, kClickDoor);
        // The cook's instruction before the click: 16100 + his letter or food.
        ASSERT_GE(heard(row.level == 0 ? 16100 : row.level == 2 ? 16102 : 16101), 1);
        const auto click = std::find_if(heardList.begin(), heardList.end(),
                                         [](const Heard& h) { return h.ms >= 30000; });
        std::vector<int16_t> after;
        for (auto it = click; it != heardList.end(); ++it)
            if (it->id != 8100 && it->id != 8102)
                after.push_back(it->id);
        ASSERT_FALSE(after.empty());
        const auto name = std::find_if(after.begin(), after.end(), [](int16_t id) { return id == 12104 || id == 12105; });
        if (!row.named) {
            EXPECT_EQ(name, after.end());
            EXPECT_TRUE(after[0] >= 8130 && after[0] <= 8134) << after[0];
            continue;
        }
        ASSERT_NE(name, after.end());
        EXPECT_EQ(std::vector<int16_t>(after.begin(), name), row.before);
        // The serving reminder follows the first food in view.
        ASSERT_NE(name + 1, after.end());
        EXPECT_TRUE(*(name + 1) == 6301 || *(name + 1) == 6302) << *(name + 1);
    }
}

TEST_F(DinerGameTest, FortySecondsAfterTheLastClickTheIdleHelpIsSaid)
{
    // Level 3, no food open: the cook's 12711. The click on the card's
    // first line (its letter) starts the 40 s; the help comes once, then
    // not again for another 40 s.
    play("bBBBBBB", 3, "at 30000 click 229 359\nat 100000 close\n");
    const auto help = std::find_if(heardList.begin(), heardList.end(), [](const Heard& h) { return h.id == 12711; });
    ASSERT_NE(help, heardList.end());
    EXPECT_GE(help->ms, 70000u);
    EXPECT_LE(help->ms, 75000u);
    EXPECT_EQ(heard(12711), 1);
    // The click said the line's letter at level 3: 6797 + 2c.
    EXPECT_EQ(heard(6803), 1);
}

// Level 2: every door's food is right (the letter is what counts). The
// child opens the next door by Space when the game waits and serves by
// Enter.
void serveEveryLine()
{
    if (diner::animSeq == 18)
        key(kSpace);
    else if (diner::animSeq == 30)
        key(kEnter);
}

TEST_F(DinerGameTest, AFirstTryOrderStepsTheMeterAndAtFourTheTableIsCleared)
{
    struct Row {
        const char* what;
        bool skip;  // a key during the first scrap
    };
    const Row rows[] = {{"both scraps", false}, {"a key skips them", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        startKeyPos = 3;
        child = [&row] {
            serveEveryLine();
            if (row.skip && diner::animSeq == 55)
                key('a');
            // The next order's greeting after the clearing: enough.
            if (seen(54) && diner::animSeq == 59)
                gQuitFlag = -1;
        };
        play("bBBBBBB", 2, "at 200000 close\n");
        ASSERT_TRUE(seen(54));
        EXPECT_EQ(diner::animSeq, 59);
        EXPECT_EQ(heard(8110), 3);
        EXPECT_EQ(heard(8116), 0);
        EXPECT_EQ(heard(25002), 1);
        // The recital names the three foods (letter code 3) and 17113.
        int named = 0;
        for (const Heard& h : heardList)
            named += h.id == 17116 || h.id == 17117;
        EXPECT_EQ(named, 3);
        EXPECT_EQ(heard(17113), 1);
        // The waiter clears the plate; the first scrap is 8605 with its
        // sounds; the second comes only without the key.
        EXPECT_GE(heard(8171), 1);
        EXPECT_EQ(heard(13112), 1);
        EXPECT_EQ(seen(56), !row.skip);
        EXPECT_EQ(seen(57), !row.skip);
        EXPECT_EQ(GetUserKeyPos(diner::kGame), 4);
        EXPECT_EQ(GetNumProbPerLevel(diner::kGame, 2), 1);
        EXPECT_EQ(GetNumCorrectPerLevel(diner::kGame, 2), 1);
        EXPECT_EQ(left, nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(DinerGameTest, AnOrderCountsWhenItsEndStartsAndIsMarkedInTheSetItsCountLeft)
{
    struct Row {
        const char* what;
        int16_t streak;
        bool leave; // Esc during the recital
        int16_t level;
    };
    const Row rows[] = {
        {"left during the recital: counted, not marked", 0, true, 2},
        {"the order that raises the level: marked at the new level", 2, false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        startStreak = row.streak;
        child = [&row] {
            serveEveryLine();
            if (row.leave && diner::animSeq == 44)
                key(kEscape);
            if (seen(50) && diner::animSeq == 51)
                gQuitFlag = -1;
        };
        play("bBBBBBB", 2, "at 200000 close\n");
        EXPECT_EQ(left, row.leave ? SceneDriver : nullptr);
        EXPECT_EQ(seen(50), !row.leave);
        EXPECT_EQ(GetUserLevel(diner::kGame), row.level);
        EXPECT_EQ(GetNumProbPerLevel(diner::kGame, 2), 1);
        EXPECT_EQ(GetNumCorrectPerLevel(diner::kGame, 2), 1);
        EXPECT_EQ(zntGetNumAttempted(diner::kGame, 2), 1);
        EXPECT_EQ(gUser->zntInARow[diner::kGame], row.leave ? 1 : 0);
        EXPECT_EQ(GetUserKeyPos(diner::kGame), row.leave ? 0 : 1);
        for (int16_t p = 0; p < 128; ++p)
            EXPECT_EQ(TestGame(diner::kGame, p), !row.leave && p == diner::gCurrPattern ? 1 : 0) << p;
        TearDown();
        SetUp();
    }
}

TEST_F(DinerGameTest, AFullMeterGivesTheLevelsRewardAndLeavesWithTransitionThirty)
{
    startKeyPos = 7;
    child = serveEveryLine;
    play("bBBBBBB", 3, "at 200000 close\n");
    ASSERT_TRUE(seen(61));
    EXPECT_EQ(heard(25004), 1);
    // Level 3's reward list: its step sounds in order.
    std::vector<int16_t> reward;
    for (const Heard& h : heardList)
        if (h.id == 8161 || h.id == 8174 || h.id == 8186 || h.id == 8181)
            reward.push_back(h.id);
    EXPECT_EQ(reward, (std::vector<int16_t>{8161, 8174, 8186, 8181}));
    EXPECT_EQ(left, SceneDriver);
    EXPECT_EQ(gTransitionFlag, 30);
    EXPECT_GE(gTransitionSound, 32027);
    EXPECT_LE(gTransitionSound, 32032);
    EXPECT_EQ(GetUserKey(diner::kGame, 0), 1);
}

TEST_F(DinerGameTest, AWrongFoodFailsTheLineAndTheSameFoodIsAskedBehindTheSameDoors)
{
    // Level 1: the variant counts, so the doors' alternating foods are
    // right and wrong in turn. The child serves each open door; after the
    // first wrong food the next line asks the same food behind the same
    // doors; the order then ends without a mark or a step. Clicks on the
    // cook during the judging and the recital change nothing.
    static std::vector<uint8_t> judged;
    static std::vector<uint8_t> asked;
    static int16_t failedFood = 0;
    static int16_t askedAgain = 0;
    judged.clear();
    asked.clear();
    failedFood = askedAgain = 0;
    child = [] {
        serveEveryLine();
        if (diner::animSeq == 36)
            judged.assign(diner::probInfo, diner::probInfo + 15);
        // Clicks on the cook while he judges or recites change nothing.
        if (diner::animSeq == 34 || diner::animSeq == 44)
            click(127, 211);
        if (heard(8116) == 1 && failedFood == 0 && diner::animSeq == 34)
            failedFood = diner::foodOrdered[diner::foodCount];
        if (failedFood && asked.empty() && diner::animSeq == 13) {
            asked.assign(diner::probInfo, diner::probInfo + 15);
            askedAgain = diner::askedFood();
        }
        if (seen(50) && diner::animSeq == 51)
            gQuitFlag = -1;
    };
    play("bBBBBBB", 1, "at 400000 close\n");
    ASSERT_GE(heard(8116), 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked, judged);
    EXPECT_NE(failedFood, 0);
    EXPECT_EQ(askedAgain, failedFood);
    EXPECT_TRUE(std::count(std::begin(diner::foodColor), std::end(diner::foodColor), diner::kFailed) >= 1);
    EXPECT_EQ(GetUserKeyPos(diner::kGame), 0);
    EXPECT_EQ(TestGame(diner::kGame, diner::gCurrPattern), 0);
    EXPECT_EQ(GetNumProbPerLevel(diner::kGame, 1), 1);
    EXPECT_EQ(GetNumCorrectPerLevel(diner::kGame, 1), 0);
}

} // namespace
