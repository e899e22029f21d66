// The confirmation screen on the headless stage: the level marks by row
// and level, the buttons, the looping sparkle and the teardown; the
// decision of the first press, taken once, and the product program it
// starts (logged, never run).
#include "Assessment/rconfirm.h"

#include "Assessment/descriptorfile.h"
#include "Assessment/playerfiles.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/audio/wavedevice.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"
#include "omanimation.h"
#include "omistreammem.h"
#include "omtworld.h"
#include "omwave.h"
#include "tests/assessment/assessmentrun.h"
#include "tests/assessment/resultsfixture.h"
#include "tests/assessment/trinketfixture.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kLoopStep;
using assessmenttest::kPauseStep;
using assessmenttest::picture;
using assessmenttest::solidAnimation;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr uint8_t kMarkColor = 70;
constexpr int kFirstX = 100, kSecondX = 400, kButtonY = 400;

// The click, WAVE 40.
OMIStream* serveClick(int16_t id)
{
    static const std::vector<uint8_t> click = tools::writeWave(std::vector<uint8_t>(1100, 140), 11025);
    return id == 40 ? new OMIStreamMem(int32_t(click.size()), click.data()) : nullptr;
}

// The lists the screen reads; the problems (rows and activities) per test.
const std::string kLists = "ClickSound 40\n"
                           "ConfLevelX 300 380 460\nConfSkillY 100 150 200 250 300\nConfLevelAnim 900\n"
                           "ConfButton 901 902\nConfButtonX 100 400\nConfButtonY 400\nConfSparkleAnim 903\n";

// A problem record of that activity and row.
std::string problem(int activity, int row)
{
    return "DS " + std::to_string(activity) + " " + std::to_string(row) + " 2 " + std::to_string(activity) +
           " A 1 1 1 1 1 1 1\n";
}

class RConfirmTest : public assessmenttest::TrinketTest, public assessmenttest::ResultsFolders {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        fs::create_directories(folder_ / "programs");
        for (const char* program : {"QVPW32", "Creative"}) {
            const std::string path = folder_ / ("programs/" + std::string(program));
            hosttest::writeText(path, "#!/bin/sh\nexit 0\n");
            fs::permissions(path, fs::perms::owner_all);
        }
        host::useSettings(host::Settings::fromPairs({{"registry", folder_ / "registry.reg"},
                                                     {"starts", "log"},
                                                     {"programs", folder_ / "programs"}}));
        host::openEventLog(folder_ / "log.txt");
        previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
        OMAnimation::setSoundHook(&serveClick);
        blocks.add(900, solidAnimation(10, 10, kMarkColor));
        // Buttons: at rest on their first picture; a press plays three
        // pictures and rests again at a pause point.
        const assessmenttest::Steps press = {picture(0), picture(1), picture(2), picture(0), kPauseStep,
                                             picture(0), kPauseStep, kLoopStep, kEndStep};
        blocks.add(901, assessmenttest::block({press}, 3, 60, 30));
        blocks.add(902, assessmenttest::block({press}, 3, 60, 30));
        // The sparkle: two pictures played to a pause point.
        blocks.add(903, assessmenttest::block({{picture(0), picture(1), kPauseStep, kEndStep}}, 2, 20, 20, 600, 10));
    }
    void TearDown() override
    {
        delete confirm;
        confirm = nullptr;
        host::openEventLog("");
        deleteCurrentDescriptor();
        OMAnimation::setSoundHook(nullptr);
        OMSound::closeDevice();
        host::useWaveOutDevice(std::move(previousDevice_));
        TrinketTest::TearDown();
    }

    // The screen over the lists, the problems and the product program's
    // lines.
    void show(const std::string& problems, const std::string& product = "WinExeName QVPW32.exe\n")
    {
        hosttest::writeText(folder_ / "c/ZNTDescriptor.txt", product + kLists + problems);
        loadDescriptor("ZNTDescriptor.txt");
        confirm = make<RConfirm>("RConfirm");
        ASSERT_TRUE(confirm);
        runFor(50);
    }
    void click(int x, int y)
    {
        mouse.down(x, y);
        mouse.up(x, y);
    }
    // The event log's lines of a kind, without time and kind.
    Lines logged(const std::string& kind) const
    {
        Lines out;
        for (const std::string& line : hosttest::splitLines(hosttest::readText(folder_ / "log.txt"))) {
            const size_t space = line.find(' ');
            if (line.compare(space + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(line.substr(space + kind.size() + 2));
        }
        return out;
    }

    RConfirm* confirm = nullptr;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(RConfirmTest, MarksEachRowAtItsLevelUntilARowIsMissing)
{
    struct Mark {
        int x, y;
    };
    struct Case {
        const char* name;
        std::string problems;
        std::vector<std::pair<int, int>> levels;  // activity, level in memory
        std::vector<Mark> marks;
    };
    const Case cases[] = {
        {"rows 1, 2 and 4", problem(1, 1) + problem(2, 2) + problem(3, 4), {{1, 1}, {2, 2}, {3, 3}},
         {{300, 100}, {380, 150}}},
        {"level 3 on row 2", problem(1, 1) + problem(2, 2), {{1, 2}, {2, 3}}, {{380, 100}, {460, 150}}},
        {"level 0 in the first column", problem(1, 1) + problem(2, 2), {{2, 2}}, {{300, 100}, {380, 150}}},
        {"the first activity of a row", problem(1, 1) + problem(2, 1), {{1, 2}, {2, 3}}, {{380, 100}}},
        {"no activity on row 1", problem(1, 2) + problem(2, 3), {{1, 2}}, {}},
    };
    for (const Case& c : cases) {
        hosttest::writeText(folder_ / "c/ZNTDescriptor.txt", kLists + c.problems);
        loadDescriptor("ZNTDescriptor.txt");
        for (const auto& [activity, level] : c.levels)
            currentDescriptor()->activity(activity)->resultLevel = level;
        confirm = make<RConfirm>("RConfirm");
        ASSERT_TRUE(confirm) << c.name;
        runFor(50);
        EXPECT_EQ(confirm->levelMarks().size(), c.marks.size()) << c.name;
        for (const Mark& m : c.marks)
            EXPECT_EQ(stage.shown(m.x + 5, m.y + 5), kMarkColor) << c.name << " at " << m.x << "," << m.y;
        int marked = 0;
        for (int x : {300, 380, 460}) {
            for (int y : {100, 150, 200, 250, 300})
                marked += stage.shown(x + 5, y + 5) == kMarkColor;
        }
        EXPECT_EQ(marked, int(c.marks.size())) << c.name;
        delete confirm;
        confirm = nullptr;
    }
}

TEST_F(RConfirmTest, ShowsButtonsAndASparkleAndClearsTheStageWhenDeleted)
{
    show(problem(1, 1));
    OMTrinketWorld& world = stage.world();
    EXPECT_NE(world.getWholeUpdate(), 0);
    EXPECT_EQ(stage.shown(kFirstX + 5, kButtonY + 5), 10u);
    EXPECT_EQ(stage.shown(kSecondX + 5, kButtonY + 5), 10u);
    // The buttons rest until they are pressed.
    for (int32_t n : {1, 2})
        EXPECT_FALSE(confirm->button(n)->isPlaying()) << n;
    // The sparkle stands where its block places it and plays again at its
    // end, for ever.
    ASSERT_TRUE(confirm->sparkle());
    EXPECT_EQ(confirm->sparkle()->getX(), 600);
    runFor(2000);
    EXPECT_TRUE(confirm->sparkle()->isVisible());
    EXPECT_TRUE(confirm->sparkle()->isPlaying());

    const int before = world.getTrinkets().count();
    delete confirm;
    confirm = nullptr;
    // Its buttons, the sparkle and the mark go with it; the picture is
    // black and updated by parts again.
    EXPECT_EQ(world.getTrinkets().count(), before - 5);
    EXPECT_EQ(world.getWholeUpdate(), 0);
    EXPECT_EQ(world.getOffscreenCanvas()->getPixels().pixel(320, 240), 0u);
}

TEST_F(RConfirmTest, TheFirstPressDecidesOnceWhenItsAnimationEnds)
{
    struct Case {
        const char* name;
        std::vector<int> presses;  // 1 the first button, 2 the second, 100 ms apart
        bool recording;            // the game recorded in this run
        const char* installAct1;   // the install folder's act1 before
        const char* where;         // the file whose preAssessment is checked
        const char* preAssessment;
        bool signInMeanwhile = false;  // another program signs Iris in while it shows
        Lines alerts = {};
        bool removedMeanwhile = false;  // another program removes Ann while it shows
    };
    const Lines notKept = {"\"Alert\" \"The levels were not kept.\" pressed 1 -> 1"};
    const Case cases[] = {
        {"the first button", {1}, true, "3", "d", "1"},
        {"the second button", {2}, true, "3", "d", "empty"},
        {"the first button twice", {1, 1}, true, "3", "d", "1"},
        {"the first, then the second", {1, 2}, true, "3", "d", "1"},
        {"the second, then the first", {2, 1}, true, "3", "d", "empty"},
        {"no game, the install file holds act1", {2}, false, "3", "d", "empty"},
        {"no game, the install file without act1", {2}, false, "empty", "c", "empty"},
        // The screen said the levels were kept; the button says they are
        // not, before the product starts.
        {"the first button after another program's sign-in", {1}, true, "3", "d", "empty", true, notKept},
        {"the second button after another program's sign-in", {2}, true, "3", "d", "empty", true},
        // Not kept for a child removed meanwhile, and nothing she could act
        // on is said.
        {"the first button after Ann's removal elsewhere", {1}, true, "3", "d", "empty", false, {}, true},
    };
    for (const Case& c : cases) {
        results("d", {{"preAssessment", "1"}, {"act1", c.installAct1}});
        results("c", {{"preAssessment", "1"}, {"act1", "1"}});
        startWithAnn();
        if (c.recording) {
            beginResults();
            recordResult(1, 2);
            endResults();
        }
        const Lines keysBefore = {read("d", {"act1"}).at("act1"), read("c", {"act1"}).at("act1")};
        fs::remove(folder_ / "log.txt");
        host::openEventLog(folder_ / "log.txt");
        show(problem(1, 1));
        // The levels it shows are in the file when this run recorded them.
        EXPECT_STREQ(confirm->getProperty("levelsKept"), c.recording ? "1" : "0") << c.name;
        if (c.signInMeanwhile)
            signIn("user2", "Iris");
        if (c.removedMeanwhile) {
            EXPECT_EQ(host::removePlayer(roster::files(), 1, "Ann", std::string::npos).outcome,
                      host::RosterOutcome::Done);
        }
        for (int press : c.presses) {
            click(press == 1 ? kFirstX + 5 : kSecondX + 5, kButtonY + 5);
            runFor(100);
            // Nothing is decided before an animation's end.
            EXPECT_TRUE(logged("program-start").empty()) << c.name;
        }
        runFor(1000);
        // The program's end finishes only what no button kept.
        finishResultsNotKept();
        const Lines starts = logged("program-start");
        ASSERT_EQ(starts.size(), 1u) << c.name;
        EXPECT_EQ(starts[0].substr(0, 14), "QVPW32.exe -> ") << c.name;
        EXPECT_EQ(read(c.where, {"preAssessment"}).at("preAssessment"), c.preAssessment) << c.name;
        EXPECT_EQ(read(std::string(c.where) == "d" ? "c" : "d", {"preAssessment"}).at("preAssessment"), "1")
            << c.name;
        // The levels stay as they were.
        EXPECT_EQ((Lines{read("d", {"act1"}).at("act1"), read("c", {"act1"}).at("act1")}), keysBefore) << c.name;
        // Every press plays the click.
        EXPECT_EQ(logged("sound"), Lines(c.presses.size(), "40")) << c.name;
        EXPECT_EQ(logged("message-box"), c.alerts) << c.name;
        delete confirm;
        confirm = nullptr;
        resetPlayerFiles();
        resetPaths();
    }
}

// The product program: the registry's MainExe before WinExeName; one that
// does not start is reported and nothing starts.
TEST_F(RConfirmTest, StartsTheProductProgramTheDescriptorAndRegistryName)
{
    struct Case {
        const char* name;
        std::string product;
        Lines starts;
        Lines alerts;
    };
    const Case cases[] = {
        {"the registry's MainExe", "WinExeNamePath Artlumen\nWinExeName QVPW32.exe\n", {"Creative.exe"}, {}},
        {"the descriptor's name", "WinExeName QVPW32.exe\n", {"QVPW32.exe"}, {}},
        {"a program that does not start", "WinExeName notepad.exe\n", {},
         {"\"Alert\" \"Unable to launch notepad.exe.\" pressed 1 -> 1"}},
    };
    hosttest::writeText(folder_ / "registry.reg",
                        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\MainExe]\r\n"
                        "@=\"Creative.exe\"\r\n");
    for (const Case& c : cases) {
        fs::remove(folder_ / "log.txt");
        host::openEventLog(folder_ / "log.txt");
        show(problem(1, 1), c.product);
        click(kFirstX + 5, kButtonY + 5);
        runFor(1000);
        Lines starts;
        for (const std::string& line : logged("program-start"))
            starts.push_back(line.substr(0, line.find(" -> ")));
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(logged("message-box"), c.alerts) << c.name;
        delete confirm;
        confirm = nullptr;
    }
}

} // namespace
