// The pre-assessment program run headless: where it finds its descriptor,
// scripts and resources, the screen check, the stage's place, the missing
// script's alert and the script class RDescriptorFile.
#include "tests/assessment/assessmentrun.h"

#include "host/ui/png.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using Lines = std::vector<std::string>;

// The "%s" is a marker that missingAlert swaps for a path, not a printf format. The doubled
// backslashes leave a literal backslash and r in the string, matching the event log, which writes
// a carriage return in escaped form.
const char kMissingAlert[] =
    "\"Alert\" \"Can't find required resource.\\r\\rPlease make sure your CD is inserted and its surface is "
    "clean.\\r\\rCode: %s 0\" pressed 1 -> 1";

// The path must arrive already escaped as the event log writes it, each backslash doubled, because
// it is inserted unchanged. In the callers' literals that makes four backslashes for one
// separator.
std::string missingAlert(const std::string& escapedPath)
{
    std::string text = kMissingAlert;
    text.replace(text.find("%s"), 2, escapedPath);
    return text;
}

Lines traceLines(const RunResult& r)
{
    return hosttest::splitLines(r.trace);
}

// Each TEST_F gets a new fixture object and so its own folder_. Within one test the files stay
// between runs, which several tests use by changing a single file and running again.
class StartupTest : public ::testing::Test {
protected:
    ProgramFolder folder_;
};

TEST_F(StartupTest, RunsTheFirstScriptWithTheDescriptor)
{
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n# the exit button\r\nExitButton 42\r\n");
    // The object has no property x, so v never gets a value, and the expected line "x v" shows say
    // writing the bare name. The number 42 also shows that the "#" line before the entry does no
    // harm.
    folder_.write("c/PScripts/welcome.mps",
                  "d=RDescriptorFile\nget d exitButtonID e\nsay exit e\nget d x v\nsay x v\nexec false\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    // The class has its one property and nothing of the base.
    EXPECT_EQ(traceLines(r), (Lines{"exit 42", "x v"}));
    EXPECT_TRUE(r.of("message-box").empty());
    EXPECT_TRUE(r.of("program-start").empty());
}

TEST_F(StartupTest, ExitButtonIdWithoutTheEntry)
{
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n");
    // With no ExitButton line in the descriptor the property still answers, with -1.
    folder_.write("c/PScripts/welcome.mps", "d=RDescriptorFile\nget d exitButtonID e\nsay exit e\nexec false\n");
    EXPECT_EQ(traceLines(folder_.run()), (Lines{"exit -1"}));
}

TEST_F(StartupTest, WithoutADescriptorNothingShowsAndTheProgramEnds)
{
    // This script would leave "ran" in the trace, so an empty trace shows that the run stopped
    // before any script. The CD drive named below holds no descriptor either, so both places come
    // up empty.
    folder_.write("c/PScripts/welcome.mps", "say ran\n");
    folder_.write("c/QVCREATE.INI", "[Artlumen]\r\nCDDrive=E:\\\r\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    // The whole event list is compared, so an alert or any other extra event would fail the test.
    EXPECT_EQ(r.events, (Lines{"start Assessment", "exit 0"}));
    EXPECT_EQ(r.trace, "");
}

TEST_F(StartupTest, ScreenSmallerThanTheStage)
{
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n");
    folder_.write("c/PScripts/welcome.mps", "say ran\nexec false\n");
    const std::string alert =
        "\"Alert\" \"This product requires at least a 640 x 480 256-color display. Please set your display to "
        "640 x 480 256-color and start again.\" pressed 1 -> 1";
    // Each size is one pixel short in one direction only, so width and height are each shown to be
    // checked by themselves.
    for (const char* screen : {"639x480", "640x479"}) {
        const RunResult r = folder_.run({std::string("screen=") + screen});
        EXPECT_EQ(r.exitCode, 0) << screen;
        EXPECT_EQ(r.events, (Lines{"start Assessment", "message-box " + alert, "exit 0"})) << screen;
        EXPECT_EQ(r.trace, "") << screen;
    }
    // Exactly 640 x 480 runs.
    EXPECT_EQ(traceLines(folder_.run({"screen=640x480"})), (Lines{"ran"}));
}

TEST_F(StartupTest, TheStageIsCentredOnTheScreen)
{
    folder_.write("c/ZNTDescriptor.txt", "AODLL pictures.rsc\r\n");
    // A system colour: the stage's palette has no others before a scene.
    folder_.container("c/PRsc/pictures.rsc", {{"ASEQ", 7, {}, assessmenttest::solidAnimation(16, 16, 0xFB)}});
    // The pause keeps the picture on the stage while the capture at 500 ms is taken; exec false
    // ends the program after it.
    folder_.write("c/PScripts/welcome.mps", "a=OMAnimation 0 0 7\npause 1\nexec false\n");
    folder_.timeline("at 500 capture shot\n");
    const RunResult r = folder_.run({"screen=1024x768"});
    EXPECT_EQ(r.exitCode, 0);
    const std::optional<host::PixelBuffer> shot = host::readPng(folder_.path("captures/shot.png"));
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 1024);
    // The stage's corner is at ((1024 - 640) / 2, (768 - 480) / 2) = (192, 144). The 16 x 16
    // picture at stage position 0, 0 therefore covers 192 to 207 across and 144 to 159 down.
    const uint32_t picture = shot->pixel(192, 144);
    EXPECT_NE(picture, 0u);
    EXPECT_EQ(shot->pixel(207, 159), picture);
    // One pixel to the left, above and to the right of the picture must still be background, so a
    // stage misplaced by a single pixel fails.
    EXPECT_EQ(shot->pixel(191, 144), 0u);
    EXPECT_EQ(shot->pixel(192, 143), 0u);
    EXPECT_EQ(shot->pixel(208, 159), 0u);
}

// Keys that reach the stage count as activity for the scripts' idle
// handlers.
TEST_F(StartupTest, KeysOnTheStageHoldOffTheIdleHandler)
{
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n");
    folder_.write("c/PScripts/welcome.mps",
                  "idle 1 h\npause 2\nsay end\nexec false\nprocedure h\n[\nsay idle\n]\n");
    // With no input, one idle second passes within the two-second pause, so h runs before "end".
    EXPECT_EQ(traceLines(folder_.run()), (Lines{"idle", "end"}));
    std::string keys;
    // Keys fall at 100, 400 and so on to 1900 ms. No gap reaches the handler's one second, and the
    // last key is only 100 ms before the pause ends.
    for (int ms = 100; ms < 2000; ms += 300)
        keys += "at " + std::to_string(ms) + " key a\n";
    folder_.timeline(keys);
    EXPECT_EQ(traceLines(folder_.run()), (Lines{"end"}));
}

// "E:\" names the drive's root; "E:" the drive's current folder for the
// descriptor, while scripts get the backslash either way.
TEST_F(StartupTest, CDDriveWithAndWithoutTheBackslash)
{
    // The exit button's number tells which descriptor was read: 1 for the root's, 2 for the one in
    // the sub folder.
    folder_.write("e/ZNTDescriptor.txt", "ExitButton 1\r\n");
    folder_.write("e/sub/ZNTDescriptor.txt", "ExitButton 2\r\n");
    folder_.write("e/PScripts/welcome.mps", "d=RDescriptorFile\nget d exitButtonID e\nsay cd e\nexec false\n");
    // A decoy: "local" would appear in the trace if the script were looked up in the current
    // folder. Both cases expect "cd", the root's script.
    folder_.write("e/sub/PScripts/welcome.mps", "say local\nexec false\n");
    folder_.runIn("e/sub");
    struct Case {
        const char* drive;
        const char* trace;
    };
    for (const Case& c : {Case{"E:\\", "cd 1\n"}, Case{"E:", "cd 2\n"}}) {
        folder_.write("e/sub/QVCREATE.INI", std::string("[Artlumen]\r\nCDDrive=") + c.drive + "\r\n");
        const RunResult r = folder_.run();
        EXPECT_EQ(r.exitCode, 0) << c.drive;
        EXPECT_EQ(r.trace, c.trace) << c.drive;
    }
}

TEST_F(StartupTest, DescriptorOnTheCDBeforeTheCurrentFolder)
{
    folder_.write("c/QVCREATE.INI", "[Artlumen]\r\nCDDrive=E:\\\r\n");
    folder_.write("e/ZNTDescriptor.txt", "ExitButton 1\r\n");
    folder_.write("c/ZNTDescriptor.txt", "ExitButton 2\r\n");
    // The script exists only in the current folder, so "local" appears in both runs and only the
    // number shows where the descriptor came from.
    folder_.write("c/PScripts/welcome.mps", "d=RDescriptorFile\nget d exitButtonID e\nsay local e\nexec false\n");
    EXPECT_EQ(folder_.run().trace, "local 1\n");
    std::filesystem::remove(folder_.path("e/ZNTDescriptor.txt"));
    EXPECT_EQ(folder_.run().trace, "local 2\n");
}

// The CD holds the descriptor, resources and a second script; the first
// script is only in the current folder, which then serves every later
// script and every resource.
TEST_F(StartupTest, AScriptOnlyInTheCurrentFolderMakesEveryLookupLocal)
{
    folder_.write("c/QVCREATE.INI", "[Artlumen]\r\nCDDrive=E:\\\r\n");
    folder_.write("e/ZNTDescriptor.txt", "AODLL pictures.rsc\r\n");
    // The two containers share a name but hold different ids, 5 on the CD and 7 in the current
    // folder, so the id that is found tells which container was read.
    folder_.container("e/PRsc/pictures.rsc", {{"ASEQ", 5, {}, assessmenttest::solidAnimation(4, 4, 3)}});
    folder_.container("c/PRsc/pictures.rsc", {{"ASEQ", 7, {}, assessmenttest::solidAnimation(4, 4, 3)}});
    folder_.write("e/PScripts/next.mps", "say cd next\nexec false\n");
    folder_.write("c/PScripts/next.mps", "say local next\nexec false\n");
    // Each say runs only if its animation could be made. Picture 5 must fail quietly, without
    // "found 5" and without an alert, although the CD's container has it.
    folder_.write("c/PScripts/welcome.mps",
                  "a=OMAnimation 0 0 7\nif a\n[\nsay found 7\n]\nb=OMAnimation 0 0 5\nif b\n[\nsay found 5\n]\n"
                  "relay next.mps\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(traceLines(r), (Lines{"found 7", "local next"}));
    EXPECT_TRUE(r.of("message-box").empty());
}

TEST_F(StartupTest, AMissingScriptShowsOneAlertAndEndsWithOne)
{
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n");
    RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.of("message-box"), (Lines{missingAlert("PScripts\\\\welcome.mps")}));

    // Later: the script a relay names.
    folder_.write("c/PScripts/welcome.mps", "say first\nrelay gone.mps\n");
    // The same folder now has a first script, so the run gets as far as "first" before the relay
    // fails. The alert and exit code 1 are the same as for a missing first script.
    r = folder_.run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(traceLines(r), (Lines{"first"}));
    EXPECT_EQ(r.of("message-box"), (Lines{missingAlert("PScripts\\\\gone.mps")}));
}

// The alert holds the whole path, however long.
TEST_F(StartupTest, TheMissingScriptAlertHoldsALongPathWhole)
{
    // With the folder and the extension the path comes to 9 + 120 + 4 = 133 characters.
    const std::string name(120, 'x');
    folder_.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\n");
    folder_.write("c/PScripts/welcome.mps", "relay " + name + ".mps\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.of("message-box"), (Lines{missingAlert("PScripts\\\\" + name + ".mps")}));
}

// Texts get their fonts from the cache: the descriptor's font container
// through the NFNT finder, a system font for a number it lacks.
TEST_F(StartupTest, TextFontsComeFromTheFontContainer)
{
    folder_.write("c/ZNTDescriptor.txt", "AODLL pictures.rsc\r\n");
    folder_.container("c/PRsc/pictures.rsc", {{"NFNT", 3, {}, assessmenttest::blockFont(17)}});
    // The font's ascent of 17 serves as its mark. The second text passes an extra 20 to setFont
    // and must still report 17, while number 9 is not in the container.
    folder_.write("c/PScripts/welcome.mps",
                  "t=RText \"HI\" 16 100 100 1\nplay t setFont 3\nget t fontAscent a\nsay nfnt a\n"
                  "u=RText \"HI\" 16 100 200 1\nplay u setFont 3 20\nget u fontAscent a\nsay again a\n"
                  "play t setFont 9\nget t fontAscent b\nsay missing b\nexec false\n");
    const RunResult r = folder_.run();
    EXPECT_EQ(r.exitCode, 0);
    const Lines trace = traceLines(r);
    // An assertion that stops the test, since the lines below index the trace.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0], "nfnt 17");
    EXPECT_EQ(trace[1], "again 17");
    // The substitute font's exact ascent is left open. It must only differ from the container
    // font's 17 and from 0, which would mean that no usable font was set.
    EXPECT_NE(trace[2], "missing 17");
    EXPECT_NE(trace[2], "missing 0");
}

} // namespace
