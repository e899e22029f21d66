// qvstudio over a temporary install: the machine checks, who is playing,
// the product flags, the user file, the product started at exit, resource
// containers found by base name and clips played through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/creative/creativetest.h"
#include "tests/creative/playersfiles.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/lib/file_bytes.h"

namespace {

namespace fs = std::filesystem;

using creativetest::Values;
using creativetest::variablesFile;
using testsupport::toolPath;

// Runs the qvstudio tool against a small Windows-like install built in a temporary folder, with
// folders standing for drives C and E and a text file for the registry. Tests first shape the
// install through registry(), players() and plain files, then call run(), which returns the exit
// code, the printed text and the event log of that one run. Printed text shows what the tool
// decided; the log shows which dialogs, sounds and program starts followed. One test points root_
// and registry_ at a generated demo install instead.
const std::string kAnn("Ann\0" "06/03/00", 12);

// The install: C:\install\ (the current folder when the tool runs), the
// CD on E:, the registry file.
class QVStudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder_ / "c/install/users");
        fs::create_directories(folder_ / "e/HDInstall");
        // The CD drive is set here to E:\, which is why the tests put the CD's files below e/.
        hosttest::writeText(folder_ / "c/install/QVCREATE.INI", "[Artlumen]\r\nCDDrive=E:\\\r\n");
        // The suite's programs: the one a start names must be there (runs
        // here only log their starts).
        hosttest::writeText(folder_ / "programs/QVPW32", "#!/bin/sh\n");
        fs::permissions(folder_ / "programs/QVPW32", fs::perms::owner_all);
        // The first sibling's default folder is taken away, so that only
        // the keys written here count.
        registry({{"Artlumen", "C:\\\\install\\\\"}, {"Moppetvale", "C:\\\\moppet\\\\"}});
    }

    // Install folders by title; "-" deletes the default value.
    void registry(const std::map<std::string, std::string>& titles)
    {
        // The deletion has to come first: a title list that names Dewhollow writes the same key
        // again further down, and the later entry is the one that counts. The file is written anew
        // on each call, so titles from an earlier call are gone.
        std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Dewhollow\\InstalledPath]\n@=-\n";
        for (const auto& [title, folder] : titles)
            text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\" + title + "\\InstalledPath]\n" +
                    (folder == "-" ? std::string("@=-\n") : "@=\"" + folder + "\"\n");
        hosttest::writeText(folder_ / "registry.txt", text);
    }

    // Writes the two variable files of a users folder. The folder is taken below folder_, not
    // root_, so the demo install is not reached from here. The ASSERTs leave only this helper, not
    // the test that called it.
    void players(const Values& users, const Values& globals, const std::string& folder = "c/install/users")
    {
        fs::create_directories(folder_ / folder);
        ASSERT_TRUE(tools::writeFileBytes(folder_ / (folder + "/USERS.DAT"), variablesFile(109, users)));
        ASSERT_TRUE(tools::writeFileBytes(folder_ / (folder + "/GLOBALS.DAT"), variablesFile(100, globals)));
    }

    // One player whose record kAnn is a name, a zero byte and a birthday: 4 + 8 = 12 bytes. The
    // length is given because a plain C string would end at the zero. The literal is split in two
    // because "\006" in one piece would be read as a single octal character.
    void ann() { players({{"totalUsers", "1"}, {"newUserID", "4"}, {"currentUser", "user3"}, {"user3", kAnn}},
                         {{"programFlag", "2"}}); }

    struct Result {
        int exitCode = -1;
        std::string out;
        std::string log;
    };

    // The tool in root's C:\install\ (or cwd below root), its drives C and E
    // under root.
    Result run(const std::string& arguments, const std::string& settings = "", const std::string& cwd = "c/install")
    {
        // The log is removed first, so that its counts cover this run alone. err.txt is appended
        // to instead and gathers the messages of all runs in a test.
        fs::remove(folder_ / "events.log");
        // root_ and registry_ are read at each call, so a test may change them between runs. The
        // programs folder, the log and err.txt stay in folder_ whatever root_ is.
        const std::string command = "cd '" + root_ + "/" + cwd + "' && '" + toolPath("qvstudio") + "' " + arguments +
                                    " --host-drive-c='" + root_ + "/c' --host-drive-e='" + root_ +
                                    "/e' --host-registry='" + registry_ + "' --host-programs='" +
                                    (folder_ / "programs") + "' --host-event-log='" + (folder_ / "events.log") + "' " +
                                    settings + " 2>>'" + (folder_ / "err.txt") + "'";
        testsupport::CommandOutput run = testsupport::commandOutput(command);
        return Result{run.exitCode, std::move(run.out), hosttest::readText(folder_ / "events.log")};
    }

    // The spaces in the searched text matter. " program-start" also counts failed starts, while "
    // program-start C:" leaves them out because "-failed" comes before the path.
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Whether the read succeeded is not passed on, so callers check the size before they look at
    // single bytes.
    std::vector<uint8_t> file(const std::string& name)
    {
        std::vector<uint8_t> bytes;
        tools::readFileBytes(folder_ / name, bytes);
        return bytes;
    }

    // Members are initialised in the order they are declared, and the two below are built from
    // folder_, so it must stay first.
    hosttest::TempFolder folder_;
    std::string root_ = folder_.path();
    std::string registry_ = folder_ / "registry.txt";
};

TEST_F(QVStudio, ThePlayerTheProductsAndTheUserFile)
{
    ann();
    const Result r = run("startup");
    ASSERT_EQ(r.exitCode, 0) << hosttest::readText(folder_ / "err.txt");
    // Only Moppetvale is registered beside the program's own title, so only the second product
    // flag is 1. One product alone leaves the derived flags at 0.
    EXPECT_EQ(r.out, "player Ann\n"
                     "birthday 6 3\n"
                     "userfile C:\\install\\users\\user3.dat\n"
                     "programFlag 2\n"
                     "products 0 1 0 0\n"
                     "derived 0 0 0\n");
    const std::vector<uint8_t> saved = file("c/install/users/user3.dat");
    ASSERT_EQ(saved.size(), 11864u);
    // The birthday printed above as 6 3 is stored in bytes 110 and 112 of the file. Bytes 136 to
    // 139 are all 0xFF for this new player.
    EXPECT_EQ(saved[86 + 24], 6);
    EXPECT_EQ(saved[86 + 26], 3);
    for (size_t i = 50; i <= 53; ++i)
        EXPECT_EQ(saved[86 + i], 0xFF) << i;
    EXPECT_EQ(count(r.log, " dialog "), 0u);
}

TEST_F(QVStudio, ProductFlags)
{
    ann();
    struct Case {
        std::map<std::string, std::string> siblings;
        const char* products;
        const char* derived;
    };
    // With no sibling registered the first flag is still 1, whereas Moppetvale alone, in the test
    // before, leaves it at 0. Dewhollow sets the first flag, Moppetvale the second, Pebblegate the
    // third and Copperglen the fourth. The folder "C:\d" without a closing backslash counts as
    // well.
    const Case cases[] = {
        {{}, "products 1 0 0 0", "derived 0 0 0"},
        {{{"Pebblegate", "C:\\\\p\\\\"}, {"Dewhollow", "C:\\\\d"}}, "products 1 0 1 0", "derived 1 1 0"},
        {{{"Moppetvale", "C:\\\\m\\\\"}, {"Copperglen", "C:\\\\c\\\\"}}, "products 0 1 0 1", "derived 1 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.products);
        std::map<std::string, std::string> titles = c.siblings;
        // The program's own title must be put back each time, because registry() replaces the
        // whole file. Moppetvale from SetUp drops out in the same way unless the case names it.
        titles["Artlumen"] = "C:\\\\install\\\\";
        registry(titles);
        const Result r = run("startup");
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find(std::string(c.products) + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string(c.derived) + "\n"), std::string::npos) << r.out;
    }
}

TEST_F(QVStudio, AMachineThatCannotRunTheProgram)
{
    ann();
    struct Case {
        const char* settings;
        const char* dialog;
    };
    // One pixel too narrow, then too few colours. Each has its own dialog, and the program ends
    // before it prints anything or writes a user file.
    const Case cases[] = {
        {"--host-screen=639x480", "dialog 1101 "},
        {"--host-depth=4", "dialog 4002 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const Result r = run("startup", c.settings);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(count(r.log, c.dialog), 1u) << r.log;
        EXPECT_FALSE(fs::exists(folder_ / "c/install/users/user3.dat"));
    }
    // The smallest screen that passes. It has to come after the loop, since a successful start
    // writes user3.dat, which the loop expects to be absent.
    const Result fits = run("startup", "--host-screen=640x480 --host-depth=8");
    EXPECT_EQ(fits.exitCode, 0);
}

TEST_F(QVStudio, AKeyThatIsNoPlayerKeyNamesNoFile)
{
    // The key "..\x" has a full player record, so a missing record cannot be the reason it is
    // refused. Used as a file name it would lead out of the users folder to C:\install\x.dat. The
    // tool carries on without a player and uses USER0.DAT, and does not fall back to user3.
    players({{"totalUsers", "1"}, {"currentUser", "..\\x"}, {"user3", kAnn}, {"..\\x", kAnn}}, {});
    const Result r = run("startup");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("programFlag")),
              "player \nbirthday 0 0\nuserfile C:\\install\\users\\USER0.DAT\n");
    EXPECT_EQ(count(r.log, "current-user-refused \"..\\x\""), 1u) << r.log;
    EXPECT_EQ(file("c/install/users/USER0.DAT").size(), 11864u);
    EXPECT_FALSE(fs::exists(folder_ / "c/install/x.dat"));
}

TEST_F(QVStudio, NoPlayersUnderTheInstallFolderReadsTheCurrentFolder)
{
    // The two folders hold different program flags, 1 and 3. The 3 printed below shows that the
    // globals come from the same folder as the players.
    players({{"totalUsers", "0"}}, {{"programFlag", "1"}});
    players({{"totalUsers", "1"}, {"currentUser", "user3"}, {"user3", kAnn}}, {{"programFlag", "3"}}, "c/here/users");
    const Result r = run("startup", "", "c/here");
    ASSERT_EQ(r.exitCode, 0);
    // The user file is now given relative to the current folder, without C:\install\.
    EXPECT_EQ(r.out, "player Ann\n"
                     "birthday 6 3\n"
                     "userfile users\\user3.dat\n"
                     "programFlag 3\n"
                     "products 0 1 0 0\n"
                     "derived 0 0 0\n");
    EXPECT_EQ(file("c/here/users/user3.dat").size(), 11864u);
}

TEST_F(QVStudio, TheProductStartsAtExitOnceItsCDIsThere)
{
    ann();
    // Dewhollow is the first product, the one at-exit 0 starts. It is installed in the same folder
    // as the program itself, so its QVPW32.exe is looked for there.
    registry({{"Artlumen", "C:\\\\install\\\\"}, {"Dewhollow", "C:\\\\install\\\\"}});
    hosttest::writeText(folder_ / "c/install/QVPW32.exe", "");

    // Continue with the CD still missing asks again; Exit starts nothing.
    Result r = run("at-exit 0", "--host-starts=log --host-dialog-answers=5000:1002,1001");
    EXPECT_EQ(r.exitCode, 0);
    // The launch line names the program that was chosen. It is printed even when nothing is
    // started, so the start itself is checked in the log.
    EXPECT_NE(r.out.find("launch C:\\install\\QVPW32.exe\n"), std::string::npos) << r.out;
    EXPECT_EQ(count(r.log, " dialog 5000 "), 2u) << r.log;
    EXPECT_EQ(count(r.log, " program-start"), 0u);

    // Closed any other way (Escape): nothing starts either.
    r = run("at-exit 0", "--host-starts=log --host-dialog-answers=5000:2");
    EXPECT_EQ(count(r.log, " dialog 5000 "), 1u) << r.log;
    EXPECT_EQ(count(r.log, " program-start"), 0u);

    // The CD's copy found: no dialog, the install folder's program starts
    // (logged before the tool's own exit).
    hosttest::writeText(folder_ / "e/HDInstall/QVPW32.exe", "");
    r = run("at-exit 0", "--host-starts=log");
    EXPECT_EQ(count(r.log, " dialog "), 0u) << r.log;
    EXPECT_EQ(count(r.log, " program-start C:\\install\\QVPW32.exe -> "), 1u) << r.log;
    EXPECT_LT(r.log.find(" program-start "), r.log.find(" exit 0"));
}

TEST_F(QVStudio, OnlyTheSuitesProgramsStart)
{
    ann();
    // QVK32.exe is present in the install and on the CD, so no dialog holds up the start. It fails
    // because SetUp put only QVPW32 in the programs folder, and the tool still exits with 0.
    hosttest::writeText(folder_ / "c/moppet/QVK32.exe", "");
    hosttest::writeText(folder_ / "e/HDInstall/QVK32.exe", "");
    const Result r = run("at-exit 1", "--host-starts=log");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(count(r.log, " program-start-failed C:\\moppet\\QVK32.exe "), 1u) << r.log;
    EXPECT_EQ(count(r.log, " program-start C:"), 0u);

    // A product whose program is missing is not started at all.
    const Result missing = run("at-exit 2", "--host-starts=log");
    EXPECT_NE(missing.out.find("no-launch QV1G.exe\n"), std::string::npos) << missing.out;
    EXPECT_EQ(count(missing.log, " program-start"), 0u);
}

TEST_F(QVStudio, OnTheDemoInstall)
{
    // The repository's demo with the seed ann.
    root_ = folder_ / "demo";
    const std::string generate = "'" + toolPath("mkdemo") + "' '" + std::string(QV_SOURCE_DIR) + "/demo' '" + root_ +
                                 "' --players ann >/dev/null 2>>'" + (folder_ / "err.txt") + "'";
    ASSERT_EQ(testsupport::runCommand(generate), 0) << hosttest::readText(folder_ / "err.txt");
    const std::string player = "player Ann\nbirthday 6 3\nuserfile C:\\install\\users\\user3.dat\nprogramFlag 0\n";

    registry_ = root_ + "/registry.txt";
    Result r = run("startup");
    ASSERT_EQ(r.exitCode, 0) << hosttest::readText(folder_ / "err.txt");
    EXPECT_EQ(r.out, player + "products 1 0 0 0\nderived 0 0 0\n");

    // The same tree with a second registry that has all the products, so the change in flags comes
    // from the registry alone.
    registry_ = root_ + "/registry-all.txt";
    r = run("startup");
    EXPECT_EQ(r.out, player + "products 1 1 1 1\nderived 1 1 1\n");

    // The CD holds the first product's program: it starts without a dialog.
    r = run("at-exit 0", "--host-starts=log");
    EXPECT_EQ(count(r.log, " dialog "), 0u) << r.log;
    EXPECT_EQ(count(r.log, " program-start C:\\install\\QVPW32.exe -> "), 1u) << r.log;

    // The shared containers on the CD, and a common clip.
    r = run("open Cursors CMSpeech");
    EXPECT_EQ(r.out, "Cursors " + root_ + "/e/data/Cursors.rsc\nCMSpeech " + root_ + "/e/data/CMSpeech.rsc\n");
    r = run("play CMSpeech 29041");
    // rfind with position 0 tests the start of the text. The times after the clip number differ
    // from run to run and are not compared.
    EXPECT_EQ(r.out.rfind("29041 ", 0), 0u) << r.out;
    EXPECT_EQ(count(r.log, " sound 29041\n"), 1u) << r.log;
}

TEST_F(QVStudio, OpenFindsEachContainerAlongTheSearchPath)
{
    // The current folder is C:\install\, the CD data path E:\data\.
    const auto container = [this](const std::string& below) {
        creativetest::writeContainer(folder_ / below, {{"TEXT", 1, "", {'x'}}});
    };
    // Cursors has both kinds in one folder, and the .rsc is taken. For Tunes the .rsc on the CD
    // wins although the .dll lies in an earlier folder: all folders are searched for a .rsc before
    // a .dll is considered. OnCD has only a .dll, so that is opened.
    container("c/install/data/Cursors.dll");
    container("c/install/data/Cursors.rsc");
    container("c/data/CMSpeech.rsc");
    container("c/install/sounds/Tunes.dll");
    container("e/data/Tunes.rsc");
    container("e/data/OnCD.dll");
    Result r = run("open Cursors CMSpeech Tunes OnCD");
    ASSERT_EQ(r.exitCode, 0) << hosttest::readText(folder_ / "err.txt");
    EXPECT_EQ(r.out, "Cursors " + root_ + "/c/install/data/Cursors.rsc\n" +
                     "CMSpeech " + root_ + "/c/data/CMSpeech.rsc\n" +
                     "Tunes " + root_ + "/e/data/Tunes.rsc\n" +
                     "OnCD " + root_ + "/e/data/OnCD.dll\n");

    // Missing: dialog 4011 until Exit, which ends with 255 at once.
    r = run("open Cursors Never", "--host-dialog-answers=4011:1002");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "Cursors " + root_ + "/c/install/data/Cursors.rsc\n");
    EXPECT_EQ(count(r.log, " dialog 4011 "), 1u) << r.log;
    EXPECT_EQ(count(r.log, " exit 255"), 1u) << r.log;
}

TEST_F(QVStudio, PlayStartsEachClipWhenThePreviousEnds)
{
    // 100 ms and 300 ms at 11025 Hz.
    creativetest::writeContainer(folder_ / "c/install/Clips.rsc",
                                 {{"WAVE", 7, "", creativetest::wave(1103)}, {"WAVE", 8, "", creativetest::wave(3308)}});
    // The longer clip comes first and is repeated, so playing in the order of the container or
    // dropping the repeat would show.
    const Result r = run("play Clips 8 7 8");
    ASSERT_EQ(r.exitCode, 0) << hosttest::readText(folder_ / "err.txt");
    std::istringstream lines(r.out);
    int ids[3] = {};
    uint32_t starts[3] = {};
    uint32_t ends[3] = {};
    for (int i = 0; i < 3; ++i)
        lines >> ids[i] >> starts[i] >> ends[i];
    // The stream is good only if all nine numbers were read, so output that is too short fails
    // here and not as zeros below.
    ASSERT_TRUE(lines) << r.out;
    EXPECT_EQ(ids[0], 8);
    EXPECT_EQ(ids[1], 7);
    EXPECT_EQ(ids[2], 8);
    const uint32_t lengths[3] = {300, 100, 300};
    for (int i = 0; i < 3; ++i) {
        // The times are unsigned. An end before its start would wrap to a huge difference, pass
        // this check and fail the upper limit after it.
        EXPECT_GE(ends[i] - starts[i], lengths[i]) << r.out;
        EXPECT_LT(ends[i] - starts[i], lengths[i] + 100) << r.out;
        if (i > 0) {
            EXPECT_GE(starts[i], ends[i - 1]) << r.out;
        }
    }
    // Each start logged, in order.
    const size_t first = r.log.find(" sound 8\n");
    const size_t second = r.log.find(" sound 7\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_LT(first, second);
    // The search goes on from the 7, so it can only find the second 8. Were the 7 missing, it
    // would start past the end and fail too.
    EXPECT_NE(r.log.find(" sound 8\n", second), std::string::npos) << r.log;
    EXPECT_EQ(count(r.log, " sound "), 3u);
}

TEST_F(QVStudio, BadArguments)
{
    // Exit code 2 covers a missing command, a product number past the last one, missing names or
    // clips, and a clip number that is too large.
    for (const char* args : {"", "at-exit 4", "open", "play Clips", "play Clips 40000"})
        EXPECT_EQ(run(args).exitCode, 2) << args;
}

} // namespace
