// The plug-in tool over QVPW.pol and a fixture install, run as a user runs it.
#include "tests/qvpw/qvpw_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

namespace {

using qvpwtest::InstallFixture;

using ToolRun = testsupport::CommandOutput;

// Runs qvplug with these arguments (each quoted), stdout and stderr together.
ToolRun qvplug(const std::string& arguments)
{
    // Standard error is folded into standard output so that the tool's refusals land in the same
    // text as its answers. A shell parses the arguments, so paths and texts with spaces or an
    // ampersand need the single quotes the callers put round them.
    return testsupport::commandOutput(testsupport::toolCommand("qvplug") + " " + arguments + " 2>&1");
}

class QvplugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install.writePlayers();
        install.writeRecords();
        install.writeRegistry("C:\\Quill\\");
    }
    InstallFixture install;
};

TEST_F(QvplugTest, PrintsOneLinePerQuery)
{
    // The queries run in one session, so a selection lasts until a later query changes it: 16
    // answers 10 after the failed name x:y, then ABC Diner once Letters & Sounds is selected. A
    // query reads code:index:length:text, and text may itself hold colons. Negative codes wrap to
    // 32 bits: -4294967274 becomes 22 and -4294967295 becomes 1.
    const ToolRun run = qvplug("'" + qvpwtest::kPluginPath +
                           "' 0 9:0:13 9:0:14 4294967295 -4294967274 -4294967295 2:0:1 3:0:256:x:y 7:0:256:x:y 16 "
                           "'7:0:256:Letters & Sounds' 16 4:1:null 14 22:0:5 1:0:0 5:0:null:ignored");
    // A query answered with a nonzero result still counts as a successful run of the tool.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out,
              "0\t22\n"
              "7\t\n"
              "0\tNOT SUPPORTED\n"
              "5\tWhat is a -1?\n"
              "5\tWhat is a 22?\n"
              "0\tDewhollow\n"
              "7\t\n"
              "0\tCara\n"
              "4\tx:y\n"
              "10\t\n"
              "0\tLetters & Sounds\n"
              "0\tABC Diner\n"
              "0\t\n"
              "0\t0\n"
              "5\t\n"
              "7\t\n"
              "7\t\n");
}

TEST_F(QvplugTest, ReportsEachPlayersFigures)
{
    // With no queries after the path the tool prints its report instead.
    const ToolRun run = qvplug("'" + qvpwtest::kPluginPath + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Each text is looked for on its own, so order is checked only inside the last one, whose
    // joined lines tie the figures to Dan. Cara's Counting success is 5 correct of 6 attempts, cut
    // to 83.
    for (const char* line : {"Product: Dewhollow\n", "Skills: 5\n", "  3 Completing Patterns: Pattern Parade\n",
                             "Levels: 4\n", "Players: 3\n", "  Cara\n",
                             "    Sorting: level 1, success 66%, attempts 3\n",
                             "      level 1: completed 3, success 66%\n",
                             "    Counting: level 0, success 83%, attempts 6\n",
                             "      level 3: completed 5, success not reported\n",
                             "    Letters & Sounds: level 2, success 100%, attempts no data\n",
                             "  Dan\n    Sorting: level 3, success no data, attempts 0\n"
                             "      level 0: completed no data, success no data\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
}

TEST_F(QvplugTest, HostSettingsOnTheCommandLineReachThePlugin)
{
    // Hides the values the fixture put in the environment, leaving the options as the only source
    // of both settings.
    hosttest::ScopedEnv noDrive("QVHOST_DRIVE_C", nullptr);
    hosttest::ScopedEnv noRegistry("QVHOST_REGISTRY", nullptr);
    // The options stand on both sides of the plug-in's path, and neither may be taken for a query.
    const ToolRun run = qvplug("--host-drive-c='" + install.root.path() + "' '" + qvpwtest::kPluginPath +
                           "' --host-registry='" + install.registryFile() + "' 2 3:1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "0\t3\n0\tDan\n");
}

TEST_F(QvplugTest, RefusesWhatItCannotLoadOrRead)
{
    struct Case {
        std::string arguments;
        const char* message;
    };
    // The library in the third row loads but exports only ZNTPlugin, so a longer name must not
    // match. 4294967296 is one more than a 32-bit code can hold.
    const Case cases[] = {
        {"", "usage"},
        {"'" + install.root / "none.pol" + "'", "cannot load"},
        {"'" + std::string(QV_BINARY_DIR) + "/tests/qvpw/NOENTRY.pol'", "no entry ZNTPlug"},
        {"'" + qvpwtest::kPluginPath + "' 4294967296", "bad code"},
        {"'" + qvpwtest::kPluginPath + "' 3:x", "bad index"},
        {"'" + qvpwtest::kPluginPath + "' 3:0:big", "bad buffer length"},
    };
    for (const Case& c : cases) {
        const ToolRun run = qvplug(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
    }
}

} // namespace
