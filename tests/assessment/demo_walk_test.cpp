// The demo install's pre-assessment along its walks: the whole walk from
// the title through the game and the confirmation into the start of the
// product program, and its "decline" and "leave" forms; the "extras" walk
// runs the sound player and the stage's effects and comes back to the
// title, whose "go" button starts the product program; the "character"
// walk makes the helper speak and play, and drags the three pieces as one
// group against the stage's edge; the "players" walk lists, adds and removes a player, names keys and adds a
// ticket to the settings file; the "names" walk types new players into
// the name picker (one beside a longer name, one as keys of one instant),
// passes over other keys and picks another by a double click; the
// "visits" walk picks and adds on a second visit to the picker before the
// game; and every way out of the confirmation but its first button.
#include "Assessment/settingsfile.h"
#include "tests/assessment/demowalk.h"
#include "tests/support/child_status.h"
#include "tests/support/tool_run.h"

#include "formats/variables_file.h"
#include "host/ui/png.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using assessmenttest::capturePixel;
using assessmenttest::capturesDiffer;
using assessmenttest::demoFile;
using assessmenttest::fileBytes;
using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using assessmenttest::runDemoWalk;
using Lines = std::vector<std::string>;

// Runs a walk that ends with "go": no message box on the way, the product
// program started once.
RunResult runWalkToGo(ProgramFolder& folder, const std::string& walk)
{
    RunResult r = runDemoWalk(folder, walk);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.of("message-box").empty());
    EXPECT_EQ(r.of("program-start").size(), 1u);
    return r;
}

// What the preschool program reads of the results (qvusers, with drive C
// mapped as in the demo).
std::string whatThePreschoolReads(const ProgramFolder& folder)
{
    return testsupport::commandOutput("QVHOST_DRIVE_C='" + folder.path("demo/c") + "' " +
                                      testsupport::toolCommand("qvusers") + " '" + folder.path("demo/c/install") +
                                      "' globals 2>/dev/null")
        .out;
}

// The leave walk up to the confirmation, then the lines given.
std::string leaveWalkThen(const ProgramFolder& folder, const std::string& end)
{
    const std::string walk = hosttest::readText(std::string(QV_BINARY_DIR) + "/demo/timelines/Assessment/leave.txt");
    const std::string path = folder.path("leave-then.txt");
    hosttest::writeText(path, walk.substr(0, walk.rfind("at 21000 click")) + end);
    return path;
}

// The trace against the expected lines; a line "number N" or "frames ..."
// depends on the seed or the clock: only its place counts.
void expectTrace(const std::string& text, const Lines& expected)
{
    const Lines trace = hosttest::splitLines(text);
    ASSERT_EQ(trace.size(), expected.size()) << text;
    for (size_t i = 0; i < trace.size(); ++i) {
        const size_t word = expected[i].find(' ');
        const std::string head = expected[i].substr(0, word == std::string::npos ? 0 : word + 1);
        if (head == "number " || head == "frames ")
            EXPECT_EQ(trace[i].substr(0, head.size()), head) << i;
        else
            EXPECT_EQ(trace[i], expected[i]) << i;
    }
}

// The three walks that end on the confirmation: after the run, exit 0, no
// message box, the product program started once; the results file as the
// walk planned it, and what the preschool program reads of it (qvusers,
// with drive C mapped as in the demo); the trace of the title and the game;
// the captures of the title, the game and the confirmation differ from one
// another.
RunResult runWalkToTheProduct(ProgramFolder& folder, const std::string& walk,
                              const std::vector<std::pair<std::string, std::string>>& planned,
                              const std::string& preschoolReads)
{
    RunResult r = runDemoWalk(folder, walk, "120000");
    EXPECT_EQ(r.exitCode, 0) << walk;
    EXPECT_EQ(r.trace, "exitButtonID 210\nopening over\nplay\nall done\n") << walk;
    EXPECT_TRUE(r.of("message-box").empty()) << walk;
    const Lines starts = r.of("program-start");
    EXPECT_EQ(starts.size(), 1u) << walk;
    if (!starts.empty()) {
        EXPECT_EQ(starts[0].substr(0, 14), "QVPW32.exe -> ") << walk;
    }

    const formats::VariablesFile globals = demoFile(folder, "GLOBALS.DAT", tools::kGlobalsFileSlots);
    for (const auto& [key, value] : planned)
        EXPECT_EQ(std::string(globals.valueOf(key)), value) << walk << " " << key;
    EXPECT_EQ(whatThePreschoolReads(folder), preschoolReads) << walk;

    const auto pixel = [&](const std::string& name) { return capturePixel(folder, name, 160, 200); };
    EXPECT_NE(pixel("title"), pixel("game")) << walk;
    EXPECT_NE(pixel("game"), pixel("confirmation")) << walk;
    EXPECT_NE(pixel("title"), pixel("confirmation")) << walk;
    return r;
}

// The whole walk: the title's opening, "play", the game with the horn
// pressed at planned times, the confirmation and its first button.
TEST(DemoWalkTest, TheWholeWalkGoesFromTheTitleThroughTheGameToTheProductProgram)
{
    ProgramFolder folder;
    // Activity 1: 3; activity 2: three of four skills at level 2 or more is
    // not more than 75 percent: 1; activity 3: 3; activity 4: 1; activity
    // 5: 2. Activities 6 to 9 stay emptied; the first button keeps the
    // recording's mark.
    const RunResult r = runWalkToTheProduct(folder, "walk",
                                            {{"preAssessment", "1"}, {"act1", "3"}, {"act2", "1"}, {"act3", "3"},
                                             {"act4", "1"}, {"act5", "2"}, {"act6", "empty"}, {"act9", "empty"}},
                                            "clubHouseFlag 0\npreAssessment 1\nlevels 0 2 2 0 1\n");
    // The title's music and the opening's sound action first; twelve
    // presses of the horn, four wrong, then the finish and the landing,
    // once each; the confirmation's click last.
    const Lines sounds = r.of("sound");
    ASSERT_GT(sounds.size(), 3u);
    EXPECT_EQ(sounds[0], "50");
    EXPECT_EQ(sounds[1], "41");
    EXPECT_EQ(sounds.back(), "40");
    const auto count = [&](const std::string& id) { return std::count(sounds.begin(), sounds.end(), id); };
    EXPECT_EQ(count("84"), 12);
    EXPECT_EQ(count("86"), 4);
    EXPECT_EQ(count("87"), 1);
    EXPECT_EQ(count("82"), 1);
    EXPECT_EQ(count("40"), 1);

    // The title's fill covers the stage's corner; the greeting's font and
    // the button draw over it further down.
    const std::optional<host::PixelBuffer> title = host::readPng(folder.path("captures/title.png"));
    ASSERT_TRUE(title);
    ASSERT_EQ(title->width(), 640);
    EXPECT_NE(title->pixel(10, 10), 0u);
    // The opening: at 700 ms the plane is on its way and "go" hidden; once
    // it is over the plane rests at the end of its way and "go" shows.
    const std::optional<host::PixelBuffer> opening = host::readPng(folder.path("captures/opening.png"));
    ASSERT_TRUE(opening);
    EXPECT_NE(opening->pixel(560, 170), title->pixel(560, 170));
    EXPECT_NE(opening->pixel(240, 400), title->pixel(240, 400));
    EXPECT_NE(opening->pixel(300, 170), opening->pixel(100, 260));
    // The waving toon stands in the lower right corner, clear of the rest.
    EXPECT_NE(title->pixel(590, 310), title->pixel(590, 280));

    const auto pixel = [&](const std::string& name, int32_t x, int32_t y) { return capturePixel(folder, name, x, y); };
    // The first problem: its picture and an answer over the scenery.
    EXPECT_NE(pixel("game", 160, 200), pixel("game", 280, 240));
    EXPECT_NE(pixel("game", 380, 200), pixel("game", 280, 240));
    // The confirmation marks each activity's row at its level's column
    // (ConfLevelX 420 490 560, ConfSkillY 130 180 230 280 330; the marks
    // are 32 x 32) and nowhere else.
    const int32_t columns[] = {420, 490, 560};
    const int32_t levels[] = {3, 1, 3, 1, 2};
    const uint32_t free = pixel("confirmation", 350, 146);
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t level = 1; level <= 3; ++level) {
            const bool marked = pixel("confirmation", columns[level - 1] + 16, 146 + 50 * row) != free;
            EXPECT_EQ(marked, levels[row] == level) << "row " << row + 1 << " level " << level;
        }
    }
}

// The second button, and the game left through its exit dialog.
TEST(DemoWalkTest, DeclineAndLeaveEndInTheProductProgramAsPlanned)
{
    struct Case {
        const char* walk;
        std::vector<std::pair<std::string, std::string>> planned;
        const char* preschoolReads;
    };
    const Case cases[] = {
        // The assessment marked as over; the levels kept.
        {"decline",
         {{"preAssessment", "empty"}, {"act1", "3"}, {"act2", "1"}, {"act3", "3"}, {"act4", "1"}, {"act5", "2"}},
         "clubHouseFlag 0\npreAssessment 0\nlevels 0 2 2 0 1\n"},
        // Left during the first problem: no skill was finished, an activity
        // of one skill gets 0, one of several 1.
        {"leave",
         {{"preAssessment", "1"}, {"act1", "0"}, {"act2", "1"}, {"act3", "0"}, {"act4", "0"}, {"act5", "0"}},
         "clubHouseFlag 0\npreAssessment 1\nlevels 0 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        const RunResult r = runWalkToTheProduct(folder, c.walk, c.planned, c.preschoolReads);
        if (std::string(c.walk) != "leave")
            continue;
        // From the exit button's press (captured at once) the game holds:
        // under the open dialog it stays drawn as it stood, the scenery and
        // the answer on show (only the exit button's own picture and the
        // dialog's panel differ), and no answer changes with its sound.
        EXPECT_EQ(capturesDiffer(folder, "pressed", "dialog", {0, 0, 640, 480}, {170, 120, 470, 280}) -
                      capturesDiffer(folder, "pressed", "dialog", {8, 432, 128, 472}),
                  0);
        EXPECT_GT(capturesDiffer(folder, "game", "pressed", {40, 0, 570, 272}), 0);
        const Lines sounds = r.of("sound");
        const auto press = std::find(sounds.begin(), sounds.end(), "40");
        ASSERT_NE(press, sounds.end());
        EXPECT_EQ(std::count(press, sounds.end(), "85"), 0);
    }
}

// Esc, the close box and the time limit on the confirmation: the results
// written stay the levels of the game, but the assessment is marked over,
// so the next child the preschool program starts with keeps their own
// record. Nothing starts.
TEST(DemoWalkTest, EveryWayOutButTheFirstButtonLeavesNoResultsWaiting)
{
    struct Case {
        const char* name;
        const char* end;
        int exitCode;
        const char* timeLimit;
    };
    const Case cases[] = {
        {"Esc", "at 21000 key Esc\n", 0, "30000"},
        {"the close box", "at 21000 close\n", 0, "30000"},
        {"the time limit", "", 124, "21000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        const RunResult r = runDemoWalk(folder, leaveWalkThen(folder, c.end), c.timeLimit, "family");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.of("program-start").empty());
        const formats::VariablesFile globals = demoFile(folder, "GLOBALS.DAT", tools::kGlobalsFileSlots);
        EXPECT_EQ(std::string(globals.valueOf("preAssessment")), "empty");
        EXPECT_EQ(std::string(globals.valueOf("act2")), "1");
        EXPECT_EQ(whatThePreschoolReads(folder), "clubHouseFlag 0\npreAssessment 0\nlevels 0 0 0 0 0\n");
    }
}

// A results file without a free record: said on screen once, and the
// confirmation says the levels were not saved.
TEST(DemoWalkTest, ResultsThatCannotBeSavedAreSaidOnceAndOnTheConfirmation)
{
    ProgramFolder folder;
    std::vector<tools::VariableRecord> full;
    for (int i = 0; i < tools::kGlobalsFileSlots; ++i)
        full.push_back({"key" + std::to_string(i), "x"});
    const RunResult r = runDemoWalk(folder, "leave", "30000", "", [&](const std::string& demo) {
        assessmenttest::writeDemoFile(demo, "GLOBALS.DAT", full, tools::kGlobalsFileSlots);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "exitButtonID 210\nopening over\nplay\nall done\nlevels unsaved\n");
    EXPECT_EQ(r.of("message-box"),
              Lines{"\"Quillmoor Pre-assessment\" \"Unable to save USERS\\\\GLOBALS.DAT\" pressed 1 -> 1"});
    // Each key the file had no record for is logged; the lost recording is
    // said once.
    Lines notWritten;
    for (const std::string& line : r.of("variables-file"))
        if (line.rfind("full: ", 0) != 0)
            notWritten.push_back(line);
    EXPECT_EQ(notWritten, Lines{"not written back: USERS\\GLOBALS.DAT"});
    const Lines logged = r.of("variables-file");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "full: USERS\\GLOBALS.DAT act1"), logged.end());
    EXPECT_EQ(r.of("program-start").size(), 1u);
    EXPECT_EQ(std::string(demoFile(folder, "GLOBALS.DAT", tools::kGlobalsFileSlots).valueOf("preAssessment")),
              "empty");
}

TEST(DemoWalkTest, TheExtrasWalkRunsTheSoundPlayer)
{
    ProgramFolder folder;
    const RunResult r = runWalkToGo(folder, "extras");

    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "one sound", "sound started",
                          "sound finished", "an album", "sound started", "sound started", "sound started",
                          "sound finished", "a random pick", "sound started", "sound finished", "the stage",
                          "number 1", "to the title", "exitButtonID 210", "title clicked", "go"});
    // The title's music and sound action, the effect of "extras", their
    // music, the single, the album, the random pick (never the album's
    // last), the stage's effect; the title's music again and "go".
    Lines sounds = r.of("sound");
    ASSERT_EQ(sounds.size(), 12u);
    EXPECT_TRUE(sounds[8] == "60" || sounds[8] == "61") << sounds[8];
    sounds[8] = "pick";
    EXPECT_EQ(sounds, (Lines{"50", "41", "43", "51", "60", "60", "61", "62", "pick", "41", "50", "42"}));

    // The title faded in over the black stage; the extras' black fill, the
    // palette copy and the dissolve to black each change the picture.
    const auto shot = [&](const std::string& name) { return capturePixel(folder, name, 320, 100); };
    EXPECT_EQ(shot("title"), shot("title-again"));
    EXPECT_EQ(shot("extras"), shot("extras-again"));
    EXPECT_NE(shot("title"), shot("extras"));
    EXPECT_NE(shot("filled"), shot("extras"));
    EXPECT_NE(shot("copied"), shot("extras"));
    EXPECT_EQ(shot("faded"), 0u);
    // The stamping toon's frames stay in the extras' backdrop.
    EXPECT_NE(capturePixel(folder, "extras", 50, 330), capturePixel(folder, "extras", 50, 280));
}

TEST(DemoWalkTest, TheCharacterWalkSpeaksPlaysAndDragsTheGroup)
{
    ProgramFolder folder;
    const RunResult r = runWalkToGo(folder, "character");

    // Dragged 300 to the right, the group stops with its right edge on the
    // stage's (x 436), is held there on the way back, and follows only once
    // the pointer's place is inside again: let go at 400. The pieces
    // reported their pictures all along.
    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "to the character", "speaking", "finished",
                          "grabbed", "let go at 400", "animating", "finished", "frames 1 1 1", "number 1",
                          "to the title", "exitButtonID 210", "title clicked", "go"});
    const Lines trace = hosttest::splitLines(r.trace);
    ASSERT_GT(trace.size(), 10u);
    EXPECT_NE(trace[10], "frames 0 0 0");

    const auto pixel = [&](const std::string& name, int32_t x, int32_t y) { return capturePixel(folder, name, x, y); };
    // The group against the right edge, then back at 400; the speech's
    // picture where the helper stands.
    EXPECT_NE(pixel("held", 630, 224), pixel("character", 630, 224));
    EXPECT_EQ(pixel("dropped", 630, 224), pixel("character", 630, 224));
    EXPECT_NE(pixel("dropped", 420, 224), pixel("character", 620, 300));
    EXPECT_NE(pixel("speaking", 60, 60), pixel("character", 320, 100));
}

TEST(DemoWalkTest, TheActionsWalkRunsACompositeAndAQueue)
{
    ProgramFolder folder;
    const RunResult r = runWalkToGo(folder, "actions");
    // The queue the verb started (3 x 250 ms) ends before the longer wait.
    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "to the actions",
                          "waits of 500 and 1000 ms started", "ticked 3 times 250 ms apart",
                          "both waits over after 1000 ms", "back to the extras", "number 1", "to the title",
                          "exitButtonID 210", "title clicked", "go"});
    const auto pixel = [&](const std::string& name, int32_t x, int32_t y) { return capturePixel(folder, name, x, y); };
    // The label's text changes under the actions.
    bool differs = false;
    for (int32_t x = 280; x < 360 && !differs; ++x)
        differs = pixel("ticking", x, 100) != pixel("done", x, 100);
    EXPECT_TRUE(differs);
}


TEST(DemoWalkTest, ThePlayersWalkListsTheRosterNamesKeysAndAddsATicket)
{
    ProgramFolder folder;
    const RunResult r = runDemoWalk(folder, "players", "60000", "finale");
    // Back on the title, 30 seconds without input have the helper greet
    // again (to its end); Esc there ends the program through the script, without the
    // product program.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.of("message-box").empty());
    EXPECT_TRUE(r.of("program-start").empty());
    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "to the players", "players 2",
                          "player Anna", "player Cleo", "add Guest", "players 3", "player Anna", "player Cleo",
                          "player Guest", "remove Guest", "players 2", "player Anna", "player Cleo", "key F12",
                          "key a", "key Ctrl-A", "key Esc", "back to the extras", "number 4", "to the settings",
                          "tickets before 0", "saved 1", "tickets after 1", "back to the extras", "number 1", "to the title",
                          "exitButtonID 210", "opening over", "hello again", "said hello", "bye"});

    // The roster afterwards: Anna and Cleo as seeded, Guest (number 4) and
    // its files gone again.
    const std::vector<uint8_t> users = fileBytes(folder, "demo/c/install/users/USERS.DAT");
    const formats::VariablesFile roster =
        formats::VariablesFile::fromBytes(formats::ByteView{users.data(), users.size()}, tools::kUsersFileSlots, 0);
    EXPECT_EQ(std::string(roster.valueOf("user1")).substr(0, 4), "Anna");
    EXPECT_EQ(std::string(roster.valueOf("user3")).substr(0, 4), "Cleo");
    const std::string guest(roster.valueOf("user4"));
    EXPECT_TRUE(guest.empty() || guest == "empty") << guest;
    EXPECT_FALSE(std::filesystem::exists(folder.path("demo/c/install/users/user4GP.DAT")));

    // qvm46.dat, made in drive C's Windows folder (the windows setting
    // unset), holds the one ticket.
    const std::vector<uint8_t> dat = fileBytes(folder, "demo/c/windows/qvm46.dat");
    ASSERT_EQ(dat.size(), settings::kFileSize);
    settings::Settings written;
    settings::unpack(dat.data(), dat.size(), written);
    EXPECT_EQ(written.records[0].prizeFlags & 0xFF, 1);

    // The list shows Guest's line only while Guest is listed.
    bool differs = false;
    for (int32_t x = 300; x < 340 && !differs; ++x)
        differs = capturePixel(folder, "guest", x, 120) != capturePixel(folder, "no-guest", x, 120);
    EXPECT_TRUE(differs);
}

TEST(DemoWalkTest, TheNamesWalkTypesOnlyNamesAddsThemAndPicksAnother)
{
    ProgramFolder folder;
    const RunResult r = runDemoWalk(folder, "names", "30000", "finale");
    // The close box on the title ends the program through the script.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.of("program-start").empty());
    // The special keys and Control with a type nothing; "Ann" beside Anna
    // is added; the three keys of one instant are each typed, in turn; Esc
    // leaves the picker.
    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "to the players", "players 2", "player Anna",
                          "player Cleo", "key Left", "key F1", "key Tab", "key Ctrl-A", "key a", "key n", "key n",
                          "key Enter", "new player Ann", "players 3", "player Anna", "player Cleo", "player Ann",
                          "key z", "key o", "key e", "key Enter", "new player Zoe", "players 4", "player Anna",
                          "player Cleo", "player Ann", "player Zoe", "picked Anna", "font Liberation Sans",
                          "key Esc", "back to the extras", "number 4", "to the title", "exitButtonID 210", "bye"});

    // The roster, written at each add and pick, gains Ann and Zoe as players
    // 4 and 5; Anna, picked last, is the current player.
    const formats::VariablesFile roster = demoFile(folder, "USERS.DAT", tools::kUsersFileSlots);
    EXPECT_EQ(std::string(roster.valueOf("user4")), "Ann");
    EXPECT_EQ(std::string(roster.valueOf("user5")), "Zoe");
    EXPECT_EQ(std::string(roster.valueOf("user1")), "Anna");
    EXPECT_EQ(std::string(roster.valueOf("currentUser")), "user1");
    EXPECT_EQ(std::string(roster.valueOf("totalUsers")), "4");

    const auto pixel = [&](const std::string& name, int32_t x, int32_t y) { return capturePixel(folder, name, x, y); };
    // Nothing was typed by the passed-over keys.
    EXPECT_EQ(capturesDiffer(folder, "names", "passed", {420, 60, 600, 180}), 0);
    // Ann stands highlighted in the first row, above Anna.
    EXPECT_EQ(pixel("ann", 590, 80), pixel("typed", 590, 136));
    EXPECT_NE(pixel("ann", 590, 108), pixel("typed", 590, 136));
    // The list's highlight bar moves from the typed Zoe (third row) to
    // Anna (first row).
    EXPECT_EQ(pixel("typed", 590, 136), pixel("picked", 590, 80));
    EXPECT_NE(pixel("picked", 590, 136), pixel("picked", 590, 80));
    EXPECT_NE(pixel("names", 590, 136), pixel("typed", 590, 136));

    // "font" draws the names in the TrueType face: Anna's row changes.
    EXPECT_GT(capturesDiffer(folder, "picked", "truetype", {420, 62, 600, 100}), 0);
}

// A second visit to the picker picks and adds as the first: the results of
// the game that follows are for the child chosen last.
TEST(DemoWalkTest, ASecondVisitToThePickerChoosesTheChildTheResultsAreFor)
{
    ProgramFolder folder;
    const RunResult r = runDemoWalk(folder, "visits", "40000", "returning");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.of("program-start").size(), 1u);
    EXPECT_TRUE(r.of("message-box").empty());
    expectTrace(r.trace, {"exitButtonID 210", "extras", "number 4", "to the players", "players 2", "player Anna",
                          "player Otto", "key Down", "key Enter", "picked Otto", "back to the extras", "number 4",
                          "to the players", "players 2", "player Anna", "player Otto", "key Enter", "picked Anna",
                          "key k", "key a", "key i", "key Enter", "new player Kai", "players 3", "player Anna",
                          "player Otto", "player Kai", "key Esc", "back to the extras", "number 1", "to the title",
                          "exitButtonID 210", "play", "all done"});
    const formats::VariablesFile roster = demoFile(folder, "USERS.DAT", tools::kUsersFileSlots);
    EXPECT_EQ(std::string(roster.valueOf("user3")), "Kai");
    EXPECT_EQ(std::string(roster.valueOf("currentUser")), "user3");
    EXPECT_EQ(std::string(roster.valueOf("newUserID")), "4");
    EXPECT_EQ(whatThePreschoolReads(folder), "clubHouseFlag 0\npreAssessment 1\nlevels 0 0 0 0 0\n");
}

} // namespace
