// The reward ride run by the dispatcher on a small data file: the rides in
// turn with one counter for all scenes, an animated ride lasting exactly its
// sound (also with the sound switch off), the slide show's 108 pictures, and
// the keys and the click that end it.
#include "screensfixture.h"

#include "gateway.h"
#include "mapdriver.h"
#include "quit.h"
#include "ride.h"

#include "animlist.h"
#include "lipsutil.h"
#include "wscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both lists share one index, the ride's place in the turn. The scene 2 numbers lie 120 apart,
// which leaves room for the 108 slides that follow each of them.
const int16_t kScene1Rides[4] = {13010, 13020, 13030, 13040};
const int16_t kScene2Rides[4] = {29000, 29120, 29240, 29360};
constexpr uint32_t kSoundMs = 3000;

// Runs the real ride driver under the dispatcher and wraps the handlers it installs, so that each
// frame and key passes through watch. The handlers are plain function pointers without an object,
// which is why the state they share is static; it outlives a test, so SetUp has to clear it.
class RideTest : public screenstest::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        for (int k = 0; k < 4; ++k) {
            for (int16_t id : {kScene1Rides[k], kScene2Rides[k]}) {
                // The backgrounds take colours 40 to 43, clear of the slides' 101 to 208, so a
                // pixel's colour tells which of the two is showing.
                resources_.push_back({"QVGB", uint16_t(id), "", shelltest::qvgb(shelltest::plainColour)});
                resources_.push_back({"ASEQ", uint16_t(id), "", quitfixture::picture(640, 480, 40 + k)});
            }
            // The animated ride: two pictures, then back to step 1.
            resources_.push_back({"ASEQ", uint16_t(kScene1Rides[k] + 1), "",
                                  animtest::block(animtest::animation({{0, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0},
                                                                       {0, 0, -2, 0}},
                                                                      {animtest::solid(100, 80, 70)}))});
            // The slides: a 20 x 20 picture at (50, 60), slide n of colour
            // 100 + n.
            for (int n = 1; n <= 108; ++n) {
                // The picture covers x 50 to 69 and y 60 to 79, so the point (60, 70) that watch
                // reads lies inside it.
                const std::vector<animtest::Step> steps = {{0, 0, -4, 0}, {50, 60, 0, 0}, {0, 0, -1, 0}};
                resources_.push_back({"ASEQ", uint16_t(kScene2Rides[k] + n), "",
                                      animtest::block(animtest::animation(steps, {animtest::solid(20, 20, 100 + n)}))});
            }
        }
        for (int id : {30711, 30714})
            resources_.push_back({"WAVE", uint16_t(id), "", quitfixture::sound(kSoundMs * 11025 / 1000)});
        // Writes the data file from the list, so it has to come after the last resource is added.
        writeData();
        plan.clear();
        slides.clear();
        next = 0;
        ends.clear();
        soundOff = false;
    }

    void TearDown() override
    {
        // The rides and the sound switch test change these program globals; they are put back so
        // that later tests do not start from them.
        gToGWfrom = 0;
        gSoundFlag = 1;
        ScreensTest::TearDown();
    }

    // Rides in these scenes one after another; each ride's end (the frame
    // that asks for the gateway) is noted and the next ride taken instead.
    void runRides(std::vector<int16_t> scenes, const std::string& timeline)
    {
        plan = std::move(scenes);
        // Takes the place of the program's logo: sign in, set the sound switch, then start the
        // first ride. The switch has to be set before the ride starts, because the ride's length
        // depends on it.
        dispatchprogram::program().logo = [] {
            signIn();
            if (soundOff)
                gSoundFlag = 0;
            nextRide();
        };
        runWithSounds(timeline);
    }

    // The driver must run first, since it installs the three handlers that are then saved and
    // wrapped. The caller makes sure that plan still has an entry at next.
    static void nextRide()
    {
        gCurrScene = plan[size_t(next++)];
        RideDriver();
        rideIdle = gMainIdleProc;
        rideKey = gKeyboardHandler;
        rideMouse = gMouseHandler;
        gMainIdleProc = [] { watch(rideIdle); };
        gKeyboardHandler = [] { watch(rideKey); };
        gMouseHandler = [] { watch(rideMouse); };
    }

    // The time is taken before the handler runs, so an end is dated to the start of its frame. The
    // pixel is read after it, so it shows what that frame drew; -1 means there was no screen to
    // read.
    static void watch(QMXPROC handler)
    {
        const uint32_t at = timerGetMilliSecondCount();
        handler();
        const VSCREENROWS rows = LockVScreen();
        const int shown = rows.row0 ? rows.row(70)[60] : -1;
        UnlockVScreen();
        if (slides.empty() || slides.back() != shown)
            slides.push_back(shown);
        if (gMainNewProc != GateWayDriver)
            return;
        // Clearing the request keeps the dispatcher from leaving for the gateway, and the next
        // ride is set up in the same call. Its driver replaces the handlers, which are then
        // wrapped anew.
        ends.push_back(at);
        EXPECT_EQ(gToGWfrom, 2);
        gMainNewProc = nullptr;
        gTransitionFlag = 0;
        if (next < int(plan.size()))
            nextRide();
    }

    // The event log's times of the lines that are exactly what.
    std::vector<uint32_t> times(const std::string& what) const
    {
        std::vector<uint32_t> out;
        std::istringstream in(eventLog());
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            if (space != std::string::npos && line.substr(space + 1) == what)
                out.push_back(uint32_t(std::stoul(line.substr(0, space))));
        }
        return out;
    }

    // The number after " background " (12 characters) is read up to the next space, so a line
    // naming two pictures gives the first.
    std::vector<int> backgrounds() const
    {
        std::vector<int> out;
        std::istringstream in(eventLog());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" background ");
            if (at != std::string::npos)
                out.push_back(std::stoi(line.substr(at + 12)));
        }
        return out;
    }

    static inline std::vector<int16_t> plan;
    static inline int next = 0;
    static inline QMXPROC rideIdle = nullptr;
    static inline QMXPROC rideKey = nullptr;
    static inline QMXPROC rideMouse = nullptr;
    static inline std::vector<uint32_t> ends;
    static inline bool soundOff = false;
    // What the slides' place showed, each change once.
    static inline std::vector<int> slides;
};

TEST_F(RideTest, RidesComeInTurnWithOneCounterAndEachLastsItsSound)
{
    // The turn may stand anywhere when the test begins, so its place is looked up first. The
    // expected list starts at base itself, which relies on the question not moving the turn on.
    int base = 0;
    while (kScene1Rides[base] != NextRidePicture(1))
        ++base;
    runRides({1, 1, 2, 1, 1}, "at 60000 close\nafter 300 key j\n");
    ASSERT_EQ(ends.size(), 5u);
    // The scene 2 ride in between took its place in the turn.
    std::vector<int> expected;
    // With base 1 the rides are 13020, 13030, 29360, 13010 and 13020: the scene 2 ride uses up the
    // place that 13040 would have had.
    for (int k = 0; k < 5; ++k)
        expected.push_back(k == 2 ? kScene2Rides[(base + k) % 4] : kScene1Rides[(base + k) % 4]);
    std::vector<int> shown = backgrounds();
    shown.erase(std::remove(shown.begin(), shown.end(), 0), shown.end());
    // Only the last five count, as screens before the first ride may have logged backgrounds too.
    EXPECT_EQ(std::vector<int>(shown.end() - 5, shown.end()), expected);

    // An animated ride ends on the first frame after its sound.
    const std::vector<uint32_t> sounds = times("sound 30711");
    ASSERT_EQ(sounds.size(), 4u);
    // Ride 2 is the slide show and does not play this sound, so rides 3 and 4 find theirs one
    // place earlier, at 2 and 3. The 130 ms allow for one frame of about 124 ms.
    for (size_t k : {0u, 1u, 3u, 4u}) {
        SCOPED_TRACE(k);
        const uint32_t started = sounds[k < 2 ? k : k - 1];
        EXPECT_GE(ends[k] - started, kSoundMs);
        EXPECT_LT(ends[k] - started, kSoundMs + 130);
    }
}

TEST_F(RideTest, ASlideShowShowsItsHundredAndEightPicturesWhateverItsSound)
{
    runRides({2}, "at 30000 close\nafter 300 key j\n");
    ASSERT_EQ(ends.size(), 1u);
    std::vector<int> expected;
    for (int n = 1; n <= 108; ++n)
        expected.push_back(100 + n);
    // Keeps the slides' colours and drops the backgrounds and whatever else stood at that point. A
    // slide missing, repeated later or out of order makes the lists differ.
    std::vector<int> seen;
    for (int c : slides)
        if (c > 100 && c <= 208)
            seen.push_back(c);
    EXPECT_EQ(seen, expected);
    // One a frame, well past the sound's end.
    EXPECT_GT(ends[0], 108u * 124);
}

TEST_F(RideTest, WithTheSoundSwitchOffARideLastsItsSoundOnTheClock)
{
    soundOff = true;
    runRides({1}, "at 8000 close\nafter 300 key j\n");
    ASSERT_EQ(ends.size(), 1u);
    // The ride is timed from its background here, not from a sound line. Which of the four rides
    // comes depends on the turn, so all four are looked for and exactly one must be found.
    const std::vector<uint32_t> shown = times("background 13010 13010");
    const std::vector<uint32_t> other = times("background 13020 13020");
    std::vector<uint32_t> all = shown;
    all.insert(all.end(), other.begin(), other.end());
    for (int16_t id : {13030, 13040}) {
        const std::vector<uint32_t> more = times("background " + std::to_string(id) + " " + std::to_string(id));
        all.insert(all.end(), more.begin(), more.end());
    }
    ASSERT_EQ(all.size(), 1u);
    EXPECT_GE(ends[0] - all[0], kSoundMs);
    EXPECT_LT(ends[0] - all[0], kSoundMs + 130);
}

TEST_F(RideTest, EnterSpaceAndAClickEndTheRideAndEscAsksToQuit)
{
    struct Row {
        const char* what;
        std::string input;
        bool ended;
    };
    // The input comes at 2500 ms, before a 3000 ms sound can have ended, so an end within 130 ms
    // of it is the input's doing.
    const Row rows[] = {
        {"Enter stops the sound: the next frame ends the ride", "at 2500 key Enter\n", true},
        {"Space", "at 2500 key Space\n", true},
        {"a click", "at 2500 click 320 240\n", true},
        {"Esc asks", "at 2500 key Esc\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one SetUp, so the ends and the place in the plan are cleared by hand;
        // otherwise the second row would read past its plan of one ride.
        ends.clear();
        next = 0;
        runRides({1}, row.input + "at 6000 close\nafter 300 key j\n");
        // After Esc the run goes on to 6000 ms, well past the sound's length, and still no ride
        // may have ended.
        ASSERT_EQ(ends.size(), row.ended ? 1u : 0u);
        if (row.ended) {
            EXPECT_GE(ends[0], 2500u);
            EXPECT_LT(ends[0], 2500u + 130);
        } else {
            // The quit question, asked at once.
            const std::vector<uint32_t> asked = times("sound 21135");
            ASSERT_FALSE(asked.empty());
            // The first time is the one that counts, since the close at 6000 ms may ask again.
            EXPECT_LT(asked.front(), 2600u);
        }
    }
}

} // namespace
