// The reporter started headless in a working folder: the stage's place on
// the screen and its first scene, the script it chooses, its procedures,
// the system checks by host settings, the trace's window channel and the
// program's exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tallyport/reporterrun.h"

namespace {

using reportertest::backdrop;
using reportertest::bytes;
using reportertest::palette;
using reportertest::ReporterFolder;
using ProgramRun = reportertest::Run;

// The end of a script that stays: a loop that waits.
constexpr const char* kWaitForEver = "for\n"
                                     "[\n"
                                     "  pause 10\n"
                                     "]\n";

// A working folder with scene 10000 (a backdrop of index 42, green there)
// and a script that shows it, names the program and then waits for ever.
class ReporterRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.screen();
        folder.container("tally.rsc", {{"ASEQ", 10000, "", backdrop(42)},
                                       {"QVGB", 10000, "", palette(42, {0, 200, 0})}});
        folder.text("default.mps", "Scene 10000\n"
                                   "myNameIs\n"
                                   "say RESULT\n" +
                                       std::string(kWaitForEver));
    }

    static bool isGreen(const std::optional<host::RgbQuad>& c)
    {
        return c && c->red == 0 && c->green == 200 && c->blue == 0;
    }
    static bool isGrey(const std::optional<host::RgbQuad>& c)
    {
        return c && c->red == 192 && c->green == 192 && c->blue == 192;
    }
    static bool isBlack(const std::optional<host::RgbQuad>& c)
    {
        return c && c->red == 0 && c->green == 0 && c->blue == 0;
    }

    ReporterFolder folder;
};

TEST_F(ReporterRunTest, TheStageShowsItsSceneWhereTheScreenPlacesIt)
{
    const struct {
        const char* screen;
        int32_t left, top;
    } rows[] = {{"640x480", 0, 0}, {"1024x768", 192, 144}, {"800x600", 80, 60}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.screen);
        const ProgramRun run = folder.run({{"screen", row.screen}});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.trace, "tallyport\n") << "the script ran and named the program";
        EXPECT_TRUE(isGreen(folder.pixel("shown", row.left, row.top)));
        EXPECT_TRUE(isGreen(folder.pixel("shown", row.left + 639, row.top + 479)));
        if (row.left > 0) {
            // The stage's thin border, then the frame's black.
            EXPECT_TRUE(isGrey(folder.pixel("shown", row.left - 1, row.top - 1)));
            EXPECT_TRUE(isBlack(folder.pixel("shown", row.left - 2, row.top - 2)));
            EXPECT_TRUE(isBlack(folder.pixel("shown", row.left + 641, row.top + 481)));
        }
        EXPECT_EQ(run.logged("message-box"), std::vector<std::string>{});
        std::remove((folder / "debug.txt").c_str());
    }
}

TEST_F(ReporterRunTest, AutorunReplacesTheDefaultScript)
{
    folder.text("autorun.mps", "say autorun\n" + std::string(kWaitForEver));
    const ProgramRun run = folder.run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.trace, "autorun\n");
}

TEST_F(ReporterRunTest, AMissingScriptEndsTheProgramWithItsAlert)
{
    std::remove((folder / "default.mps").c_str());
    const ProgramRun run = folder.run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.logged("message-box"),
              std::vector<std::string>{"\"Alert\" \"can't find default.mps\" pressed 1 -> 1"});
}

// The script's end link ends the program: a script that ends its thread
// (exit with nothing to go back to) quits at once.
TEST_F(ReporterRunTest, TheScriptsEndEndsTheProgram)
{
    folder.text("default.mps", "say leaving\nexit\n");
    const ProgramRun run = folder.run({}, 50000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.trace, "leaving\n");
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "exit 0");
    EXPECT_TRUE(std::filesystem::exists(folder / "exit.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "shown.png")) << "it ended long before the close";
}

TEST_F(ReporterRunTest, TheSystemCheckStopsBeforeTheStage)
{
    const struct {
        const char* name;
        const char* value;
        const char* text;
    } rows[] = {
        {"screen", "639x480", "This application requires screen resolution of at least 640 x 480."},
        {"screen", "640x479", "This application requires screen resolution of at least 640 x 480."},
        {"depth", "4", "This application requires at least 256 color mode to run"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        const ProgramRun run = folder.run({{row.name, row.value}});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.logged("message-box"),
                  std::vector<std::string>{"\"Alert\" \"" + std::string(row.text) + "\" pressed 1 -> 1"});
        EXPECT_EQ(run.trace, "") << "no script ran";
        EXPECT_FALSE(std::filesystem::exists(folder / "shown.png")) << "no loop waited for the close";
    }
}

// The trace's window channel: each traced statement is a line of the debug
// window, and of the event log in a headless run.
TEST_F(ReporterRunTest, TheTracesWindowChannelWritesTheDebugWindow)
{
    folder.text("default.mps", "debug w\n"
                               "debug on\n"
                               "x=5\n"
                               "say hi\n"
                               "debug off\n" +
                                   std::string(kWaitForEver));
    const ProgramRun run = folder.run();
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = run.logged("debug");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find('5'), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("say", 0), 0u) << lines[1];
    EXPECT_EQ(run.trace, "hi\n") << "the file channel is off, the say line is written";
    EXPECT_EQ(run.logged("message-box"), std::vector<std::string>{}) << "the box channel is off";
    // The window lies over the stage from (50, 50) to (350, 450), white
    // below its lines.
    const std::optional<host::RgbQuad> inside = folder.pixel("shown", 200, 300);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->red + inside->green + inside->blue, 3 * 255);
}

TEST_F(ReporterRunTest, ScenesOfResourcesNoFileHoldsAreReported)
{
    folder.text("default.mps", "Scene 10000\n"
                               "Scene 55\n"
                               "a=OMAnimation 0 0 17\n" +
                                   std::string(kWaitForEver));
    const ProgramRun run = folder.run();
    EXPECT_EQ(run.exitCode, 0);
    // Scene 55 has no palette (silent) and no picture; animation 17 none.
    EXPECT_EQ(run.logged("message-box"),
              (std::vector<std::string>{"\"Alert\" \"Can't find ASEQ 55\" pressed 1 -> 1",
                                        "\"Alert\" \"Can't find ASEQ 17\" pressed 1 -> 1"}));
}

// A later scene reloads the backdrop under its own palette; after "Scene 0"
// the next scene builds it anew. "Print" prints the stage's picture.
TEST_F(ReporterRunTest, LaterScenesReloadTheBackdropAndPrintPrintsTheStage)
{
    folder.container("tally.rsc", {{"ASEQ", 10000, "", backdrop(42)},
                                   {"QVGB", 10000, "", palette(42, {0, 200, 0})},
                                   {"ASEQ", 10001, "", backdrop(43)},
                                   {"QVGB", 10001, "", palette(43, {200, 0, 0})}});
    folder.text("default.mps", "Scene 10000\n"
                               "pause 1\n"
                               "Scene 10001\n"
                               "pause 1\n"
                               "Scene 0\n"
                               "Scene 10000\n"
                               "Print \"the stage\"\n" +
                                   std::string(kWaitForEver));
    folder.text("walk.txt", "at 500 capture first\nat 1400 capture second\nat 2900 capture third\nat 3000 close\n");
    const ProgramRun run = folder.run({{"timeline", folder / "walk.txt"},
                                       {"printer", "pdf"},
                                       {"print-dir", folder.path()}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(isGreen(folder.pixel("first", 320, 240)));
    const std::optional<host::RgbQuad> second = folder.pixel("second", 320, 240);
    EXPECT_TRUE(second && second->red == 200 && second->green == 0 && second->blue == 0);
    EXPECT_TRUE(isGreen(folder.pixel("third", 320, 240)));
    const std::vector<std::string> printed = run.logged("print");
    ASSERT_EQ(printed.size(), 1u) << testing::PrintToString(run.events);
    EXPECT_EQ(printed[0].rfind("document \"the stage\" 1 page(s) to ", 0), 0u) << printed[0];
    EXPECT_EQ(run.logged("message-box"), std::vector<std::string>{});
}

TEST(ReporterProgramTest, ItExportsQMXInitAndGetAOWaveSrc)
{
    const std::string symbols = reportertest::exportedSymbols();
    EXPECT_NE(symbols.find(" T QMXInit\n"), std::string::npos);
    EXPECT_NE(symbols.find(" T getAOWaveSrc\n"), std::string::npos);
}

} // namespace
