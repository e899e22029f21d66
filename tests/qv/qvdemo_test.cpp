// The launcher's demo walks through the run command, headless, with
// program starts logged: a returning player signs in, a new player is
// saved, gets a birthday and asks for the pre-assessment or not, and a
// player is kept and then removed. Each finds every resource it asks for.
#include "demorun.h"

#include "formats/players.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using demorun::occurrences;

class LauncherDemoTest : public ::testing::Test {
protected:
    void SetUp() override { demorun::makeBuildFolder(temp_ / "build"); }

    // The walk's event log.
    std::string walk(const std::string& name)
    {
        // A lock folder of its own, so that launchers run at the same time
        // by other tests do not count as a running copy.
        fs::create_directories(temp_ / "run");
        const std::string command = "cd '" + temp_.path() + "' && XDG_RUNTIME_DIR='" + temp_.path() +
                                    "/run' QV_DEMO_BUILD_DIR='" + temp_.path() +
                                    "/build' bash '" + QV_SOURCE_DIR +
                                    "/scripts/demo.sh' --headless --no-build --starts=log --walk " + name +
                                    " --out out 2>&1";
        const testsupport::CommandOutput run = testsupport::commandOutput(command);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const std::string log = hosttest::readText(temp_ / "out/events.log");
        // Every resource it asks for is in the launcher's own files: the
        // drawn cursor (ASEQ 22009) the first screen with a palette makes
        // among them.
        EXPECT_EQ(log.find(" resource-missing "), std::string::npos) << log;
        return log;
    }

    std::string users() const { return temp_ / "out/c/install/users"; }
    formats::VariablesFile read(const std::string& file, int32_t slots) const
    {
        return demorun::readVariables(users() + "/" + file, slots);
    }

    hosttest::TempFolder temp_;
};

TEST_F(LauncherDemoTest, AReturningPlayerHearsTheGreetingTypesOAndStartsThePreschoolProgram)
{
    const std::string out = walk("returning");
    const size_t hello = out.find(" sound 23001\n");
    const size_t find = out.find(" sound 23002\n");
    const size_t o = out.find(" sound 6828\n");
    ASSERT_NE(o, std::string::npos) << out;
    EXPECT_LT(hello, find) << out;
    EXPECT_LT(find, o) << out;
    EXPECT_EQ(occurrences(out, " program-start QVPW32.exe"), 1u) << out;
    EXPECT_EQ(out.find(" dialog "), std::string::npos) << out;
    EXPECT_NE(out.find(" exit 0"), std::string::npos) << out;
    EXPECT_EQ(read("USERS.DAT", 109).valueOf("currentUser"), "user2");
    EXPECT_EQ(read("GLOBALS.DAT", 100).valueOf("currentUser"), "user2");
    EXPECT_TRUE(fs::exists(temp_ / "out/captures/QV/otto.png"));
}

TEST_F(LauncherDemoTest, TheBirthdayWalksEndWithTheProgramTheAnswerChooses)
{
    struct Row {
        const char* walk;
        const char* last;
    };
    // The default walk is the birthday walk answered "&Yes": the same
    // steps and answers, so one run of it checks both (only the birthday
    // walk's comment says its start is only logged).
    const fs::path timelines = fs::path(QV_SOURCE_DIR) / "demo/timelines/QV";
    auto steps = [&](const std::string& file) {
        std::istringstream text(hosttest::readText(timelines / file));
        std::string kept;
        for (std::string line; std::getline(text, line);)
            if (line.rfind('#', 0) != 0)
                kept += line + "\n";
        return kept;
    };
    for (const char* suffix : {".txt", ".answers"}) {
        EXPECT_FALSE(steps(std::string("walk") + suffix).empty()) << suffix;
        EXPECT_EQ(steps(std::string("walk") + suffix), steps(std::string("birthday") + suffix)) << suffix;
    }
    for (const Row row : {Row{"birthday", "Assessment.exe"}, Row{"birthday-no", "QVPW32.exe"}}) {
        SCOPED_TRACE(row.walk);
        const std::string out = walk(row.walk);
        const size_t last = out.rfind(" program-start ");
        ASSERT_NE(last, std::string::npos) << out;
        EXPECT_EQ(out.compare(last + 15, std::string(row.last).size(), row.last), 0) << out;
        EXPECT_EQ(occurrences(out, " program-start "), 1u) << out;
        EXPECT_NE(out.find(" exit 0"), std::string::npos) << out;
        const formats::VariablesFile file = read("USERS.DAT", 109);
        EXPECT_EQ(demorun::rawValue(file, "user3").substr(0, 19), std::string("Kate Lynn\0" "07/07/00\0", 19));
        EXPECT_TRUE(fs::exists(temp_ / "out/captures/QV/july-7.png"));
        fs::remove_all(temp_ / "out");
    }
}

TEST_F(LauncherDemoTest, ANewPlayerIsSavedAndStartsThePreAssessment)
{
    const std::string out = walk("new");
    const size_t asked = out.find(" dialog 3001 \"Personalize\" pressed 1001 -> 1");
    const size_t started = out.find(" program-start Assessment.exe");
    ASSERT_NE(asked, std::string::npos) << out;
    EXPECT_LT(asked, started) << out;
    EXPECT_EQ(out.find(" program-start QVPW32.exe"), std::string::npos) << out;
    const formats::VariablesFile file = read("USERS.DAT", 109);
    EXPECT_EQ(demorun::rawValue(file, "user3").substr(0, 13), std::string("Zed\0" "00/00/00\0", 13));
    EXPECT_EQ(file.valueOf("newUserID"), "4");
    EXPECT_EQ(file.valueOf("totalUsers"), "3");
    EXPECT_EQ(file.valueOf("currentUser"), "user3");
    EXPECT_EQ(read("GLOBALS.DAT", 100).valueOf("currentUser"), "user3");
}

TEST_F(LauncherDemoTest, NoKeepsAPlayerAndYesRemovesItAndItsFiles)
{
    const std::string out = walk("remove");
    const size_t no = out.find(" dialog 3002 \"Remove Name\" pressed 1002 -> 0");
    const size_t yes = out.find(" dialog 3002 \"Remove Name\" pressed 1001 -> 1");
    ASSERT_NE(no, std::string::npos) << out;
    EXPECT_LT(no, yes) << out;
    EXPECT_NE(out.find(" sound 21099"), std::string::npos) << out;
    EXPECT_EQ(out.find(" program-start"), std::string::npos) << out;
    // Anna (user1) and her record are gone; Otto stays.
    const formats::VariablesFile file = read("USERS.DAT", 109);
    EXPECT_EQ(file.scanVariable("user1"), -1);
    EXPECT_EQ(file.valueOf("user2"), "Otto");
    EXPECT_EQ(file.valueOf("totalUsers"), "1");
    EXPECT_TRUE(fs::exists(temp_ / "out/seeds/returning/users/user1GP.DAT"));
    for (const std::string& name : formats::playerFileNames(1))
        EXPECT_FALSE(fs::exists(users() + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(users() + "/user2GP.DAT") || !fs::exists(temp_ / "out/seeds/returning/users/user2GP.DAT"));
    // After "&No" the list still shows her; after "&Yes" it does not.
    std::vector<uint8_t> kept;
    std::vector<uint8_t> removed;
    ASSERT_TRUE(tools::readFileBytes(temp_ / "out/captures/QV/kept.png", kept));
    ASSERT_TRUE(tools::readFileBytes(temp_ / "out/captures/QV/removed.png", removed));
    EXPECT_NE(kept, removed);
}

} // namespace
