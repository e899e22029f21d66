// The sign-in screen run whole on the demo install (headless, virtual
// clock, program starts logged): type-ahead and temporary entries seen on
// captures, names saved by go, the double click, the held arrow, the quit
// overlay, a full list. Users folders come from the demo's seeds or are
// written here.
#include "demorun.h"

#include "formats/players.h"
#include "host/system/paths.h"
#include "host/ui/png_file.h"
#include "tests/support/held_elsewhere.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/variables_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;

using demorun::LauncherRun;
using demorun::occurrences;

class SigninTest : public demorun::InstallTest {
protected:
    // How many pixels of a selected row's area show the typed letters'
    // colour: on the bar, neither the bar's white nor the names' colour.
    static int typed(const host::PngImage& shot, int xL, int yT, int xR, int yB)
    {
        const tools::PaletteColor white = tools::demoPalette(1)[255];
        const tools::PaletteColor name = tools::demoPalette(1)[232];
        int n = 0;
        for (int y = yT; y < yB; ++y)
            for (int x = xL; x < xR; ++x)
                n += pixel(shot, x, y) == white || pixel(shot, x, y) == name ? 0 : 1;
        return n;
    }
};


// Ends the launcher from the sign-in screen.
constexpr const char* kLeave = "after 500 key Esc\nafter 1500 key y\n";
// A new player's birthday screen left by its done button.
constexpr const char* kBirthdayDone = "after 3000 click 595 435\n";

// Rows of the list: the selection bar's band and the names' text band.
constexpr int kRowTop[3] = {78, 102, 126};

TEST_F(SigninTest, TypedLettersSelectASavedNameOrShowATemporaryEntryAfterIt)
{
    seed("returning");
    const LauncherRun r = run(std::string("at 3000 key a\nafter 300 key n\nafter 300 capture an\n"
                                  "after 300 key x\nafter 300 capture anx\n") + kLeave);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto an = capture("an");
    const auto anx = capture("anx");
    ASSERT_TRUE(an && anx) << r.log;
    // Anna selected on the first row: the bar, "An" in the typed colour,
    // "na" in the names' colour.
    EXPECT_GT(count(*an, 480, 80, 494, 100, 255), 200);
    EXPECT_GT(typed(*an, 100, 80, 122, 100), 10);
    EXPECT_GT(count(*an, 100, 80, 160, 100, 232), 10);
    EXPECT_EQ(typed(*an, 130, 80, 494, 100), 0);
    // "Anx" is the second row, selected; Anna above it without the bar,
    // Otto below.
    EXPECT_EQ(count(*anx, 480, 80, 494, 100, 255), 0);
    EXPECT_GT(count(*anx, 480, kRowTop[1] + 2, 494, kRowTop[1] + 22, 255), 200);
    EXPECT_GT(typed(*anx, 100, kRowTop[1] + 2, 140, kRowTop[1] + 22), 10);
    EXPECT_GT(count(*anx, 100, kRowTop[2] + 2, 160, kRowTop[2] + 22, 232), 10);
    EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
}

TEST_F(SigninTest, ATypedNameReadsLikeANameAndKeepsToTwelveCharacters)
{
    seed("empty");
    // A leading space and a 13th character are refused.
    const LauncherRun r = run("at 3000 key Space\n"
                      "after 300 key a\nafter 300 key n\nafter 300 key n\nafter 300 key a\nafter 300 key Space\n"
                      "after 300 key l\nafter 300 key e\nafter 300 key e\nafter 300 key Shift+X\n"
                      "after 300 key y\nafter 300 key z\nafter 300 key w\nafter 300 key q\n"
                      "after 500 key Enter\n" + std::string(kBirthdayDone),
                      "3001:1002");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The space key speaks only after the first letter.
    EXPECT_EQ(occurrences(r.log, " sound 6852"), 1u) << r.log;
    EXPECT_LT(r.log.find(" sound 6800"), r.log.find(" sound 6852")) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(demorun::rawValue(file, "user1").substr(0, 22), std::string("Anna Leexyzw\0" "00/00/00\0", 22));
    EXPECT_EQ(file.valueOf("currentUser"), "user1");
    EXPECT_NE(r.log.find("dialog 3001 "), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("program-start QVPW32.exe"), std::string::npos) << r.log;
}

TEST_F(SigninTest, NewPlayerWithNothingTypedPutsAnEmptyEntryFirstAndTypingPlacesItBeforeAnEqualStart)
{
    players({"Anna", "Bob"}, 1);
    // The new-player key, then "B" and go: a new player B, not Bob.
    const LauncherRun r = run("at 3000 click 250 360\nafter 800 capture empty\nafter 300 key b\nafter 300 capture b\n"
                      "after 300 key Enter\n" + std::string(kBirthdayDone),
                      "3001:1002");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto empty = capture("empty");
    const auto b = capture("b");
    ASSERT_TRUE(empty && b) << r.log;
    // The empty entry on the first row, selected, no name on it; Anna and
    // Bob below.
    EXPECT_GT(count(*empty, 100, 80, 494, 100, 255), 7000);
    EXPECT_GT(count(*empty, 100, kRowTop[1] + 2, 160, kRowTop[1] + 22, 232), 10);
    // "B" on the second row, between Anna and Bob.
    EXPECT_GT(count(*b, 480, kRowTop[1] + 2, 494, kRowTop[1] + 22, 255), 200);
    EXPECT_GT(typed(*b, 100, kRowTop[1] + 2, 115, kRowTop[1] + 22), 10);
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("user3"), "B");
    EXPECT_EQ(file.valueOf("currentUser"), "user3");
    EXPECT_EQ(file.valueOf("totalUsers"), "3");
    EXPECT_NE(r.log.find(" sound 2102"), std::string::npos) << r.log;
}

TEST_F(SigninTest, GoOnATemporaryEntryEqualToTheNextNameSignsThatPlayerIn)
{
    seed("returning");
    const LauncherRun r = run("at 3000 click 250 360\nafter 800 key o\nafter 300 key t\nafter 300 key t\n"
                      "after 300 key o\nafter 300 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("currentUser"), "user2");
    EXPECT_EQ(file.valueOf("totalUsers"), "2");
    EXPECT_EQ(file.valueOf("newUserID"), "3");
    EXPECT_EQ(file.scanVariable("user3"), -1);
    EXPECT_EQ(r.log.find("dialog 3001"), std::string::npos) << r.log;
    EXPECT_EQ(occurrences(r.log, "program-start QVPW32.exe"), 1u) << r.log;
}

TEST_F(SigninTest, TwoClicksOnTheSelectedRowWithin399MsAreGo)
{
    struct Row {
        int apart;
        bool starts;
    };
    for (const Row row : {Row{300, true}, Row{500, false}}) {
        SCOPED_TRACE(row.apart);
        seed("returning");
        const LauncherRun r = run("at 3000 click 200 90\nafter " + std::to_string(row.apart) + " click 200 90\n" + kLeave);
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(occurrences(r.log, "program-start QVPW32.exe"), row.starts ? 1u : 0u) << r.log;
        EXPECT_EQ(r.log.find(" sound 21099") == std::string::npos, row.starts) << r.log;
    }
}

TEST_F(SigninTest, AHeldArrowKeyMovesOneEntry)
{
    players({"A", "B", "C", "D", "E"}, 5);
    // Held half a second: E to D; released and pressed again: C.
    const LauncherRun r = run("at 3000 keydown Up\nafter 500 keyup Up\nafter 300 key Up\nafter 300 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(usersFile().valueOf("currentUser"), "user3");
}

TEST_F(SigninTest, EscAsksBeforeTheLauncherEndsAndNoRestoresTheScreen)
{
    seed("returning");
    const LauncherRun r = run("at 3000 capture before\nafter 300 key Esc\nafter 1500 capture quit\nafter 300 key n\n"
                      "after 1000 capture back\n" + std::string(kLeave));
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto before = capture("before");
    const auto quit = capture("quit");
    const auto back = capture("back");
    ASSERT_TRUE(before && quit && back) << r.log;
    EXPECT_NE(quit->bytes, before->bytes);
    EXPECT_EQ(back->bytes, before->bytes);
    EXPECT_EQ(occurrences(r.log, " sound 21024"), 2u) << r.log;
}

TEST_F(SigninTest, AFullListRefusesANewPlayer)
{
    std::vector<std::string> names;
    for (int i = 0; i < 99; ++i)
        names.push_back(std::string("P") + char('a' + i / 26) + char('a' + i % 26));
    players(names, 1);
    const LauncherRun r = run(std::string("at 3000 click 250 360\nafter 1000 key x\n") + kLeave);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("dialog 3003 "), std::string::npos) << r.log;
    EXPECT_EQ(usersFile().valueOf("totalUsers"), "99");
    EXPECT_EQ(usersFile().scanVariable("user100"), -1);
}

TEST_F(SigninTest, ALongNameSignsInAndIsRemovedAsItsOwnPlayer)
{
    // Saved by another program with 17 characters: listed as "Bartholomew-".
    players({"Anna", "Bartholomew-Jones"}, 1);
    LauncherRun r = run("at 3000 key Down\nafter 300 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("currentUser"), "user2");
    EXPECT_EQ(file.valueOf("totalUsers"), "2");
    EXPECT_EQ(file.scanVariable("user3"), -1);
    EXPECT_EQ(r.log.find("dialog 3001"), std::string::npos) << r.log;
    EXPECT_EQ(occurrences(r.log, "program-start QVPW32.exe"), 1u) << r.log;

    players({"Anna", "Bartholomew-Jones"}, 2);
    std::ofstream(users() + "/user2GP.DAT") << "x";
    r = run("at 3000 key Ctrl+R\n" + std::string(kLeave), "3002:1001");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("dialog 3002 \"Remove Name\" pressed 1001 -> 1"), std::string::npos) << r.log;
    file = usersFile();
    EXPECT_EQ(file.scanVariable("user2"), -1);
    EXPECT_EQ(file.valueOf("user1"), "Anna");
    EXPECT_EQ(file.valueOf("totalUsers"), "1");
    EXPECT_FALSE(fs::exists(users() + "/user2GP.DAT"));
}

TEST_F(SigninTest, ANameTypedWithATrailingBlankIsThatPlayer)
{
    players({"Anna"}, 1);
    write("USERS.DAT",
          {{"totalUsers", "2"}, {"currentUser", "user1"}, {"newUserID", "3"},
           {"user1", std::string("Anna\0" "00/00/00\0", 14)}, {"user2", std::string("Bob\0" "03/14/00\0", 13)}},
          109);
    const LauncherRun r = run("at 3000 key b\nafter 300 key o\nafter 300 key b\nafter 300 key Space\n"
                              "after 300 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("currentUser"), "user2");
    EXPECT_EQ(demorun::rawValue(file, "user2").substr(0, 13), std::string("Bob\0" "03/14/00\0", 13));
    EXPECT_EQ(file.valueOf("totalUsers"), "2");
    EXPECT_EQ(file.valueOf("newUserID"), "3");
    EXPECT_EQ(r.log.find("dialog 3001"), std::string::npos) << r.log;
    EXPECT_EQ(occurrences(r.log, "program-start QVPW32.exe"), 1u) << r.log;
}

TEST_F(SigninTest, ACtrlROnATypedEntryAsksAndYesDropsIt)
{
    players({"Anna", "Otto"}, 1);
    const LauncherRun r = run("at 3000 key x\nafter 300 key Ctrl+R\nafter 500 capture dropped\n" + std::string(kLeave),
                              "3002:1001");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("dialog 3002 \"Remove Name\" pressed 1001 -> 1"), std::string::npos) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("totalUsers"), "2");
    EXPECT_EQ(file.valueOf("user1"), "Anna");
    EXPECT_EQ(file.valueOf("user2"), "Otto");
    // Two rows left: the third is bare.
    const auto dropped = capture("dropped");
    ASSERT_TRUE(dropped) << r.log;
    EXPECT_EQ(count(*dropped, 100, kRowTop[2] + 2, 494, kRowTop[2] + 22, 232), 0);
    EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
}

// A sign-in that cannot be saved is said and starts nothing; the files stay
// as they were. Run as root, where modes stop nothing: the users folder is
// a plain file, GLOBALS.DAT a folder (a file there that cannot be read:
// said once, at the start, and the sign-in stops without another word), or
// USERS.DAT has no free record.
TEST_F(SigninTest, ASignInThatCannotBeSavedIsSaidAndStartsNothing)
{
    const std::string zed = "at 3000 key z\nafter 300 key e\nafter 300 key d\nafter 500 key Enter\n"
                            "after 1000 capture after\n" + std::string(kLeave);
    struct Row {
        const char* what;
        std::function<void()> prepare;
        bool usersKept;
        const char* said = "The player list could not be saved.";
    };
    const Row rows[] = {
        {"users folder is a file",
         [] {
             fs::remove_all(users());
             std::ofstream(users()) << "not a folder";
         },
         false},
        {"a folder in GLOBALS.DAT's place",
         [this] {
             players({"Anna", "Otto"}, 1);
             fs::remove(users() + "/GLOBALS.DAT");
             fs::create_directory(users() + "/GLOBALS.DAT");
         },
         true, "The player list could not be read."},
        {"no free record",
         [this] {
             players({"Anna", "Otto"}, 1);
             std::vector<tools::VariableRecord> records = {{"totalUsers", "2"}, {"currentUser", "user1"},
                                                           {"newUserID", "3"}, {"user1", "Anna"}, {"user2", "Otto"}};
             for (int i = 0; records.size() < 109; ++i)
                 records.push_back({"junk" + std::to_string(i), "x"});
             write("USERS.DAT", records, 109);
         },
         true, "No new player can be added: the player list is damaged."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.prepare();
        const LauncherRun r = run(zed);
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(occurrences(r.log, "message-box \"ERROR\" \"" + std::string(row.said) + "\""), 1u) << r.log;
        // The failed save's own alert is not said beside it.
        EXPECT_EQ(occurrences(r.log, " message-box "), 1u) << r.log;
        EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
        // The birthday screen never came: its greeting was not heard.
        EXPECT_EQ(r.log.find(" sound 4138"), std::string::npos) << r.log;
        if (row.usersKept) {
            const formats::VariablesFile file = usersFile();
            EXPECT_EQ(file.valueOf("totalUsers"), "2");
            EXPECT_EQ(file.valueOf("newUserID"), "3");
            EXPECT_EQ(file.valueOf("currentUser"), "user1");
            EXPECT_EQ(file.scanVariable("user3"), -1);
        }
        fs::remove_all(users());
    }
}

// The current child signed in again while another program holds the
// players' lock past the wait: the files name her already, but the results
// waiting for her cannot be used up: a failed sign-in.
TEST_F(SigninTest, TheCurrentChildsSignInUnderAHeldLockIsAFailedSignIn)
{
    seed("returning");
    write("GLOBALS.DAT",
          {{"currentUser", "user1"}, {"preAssessment", "1"}, {"preAssessmentUser", "user1"}, {"act1", "3"}}, 100);
    const hosttest::ScopedEnv wait{"QVHOST_PLAYERS_LOCK_WAIT", "100"};
    std::optional<testsupport::HeldElsewhere> held(std::in_place, users());
    ASSERT_TRUE(held->held());
    const LauncherRun r = run("at 3000 key Enter\n" + std::string(kLeave));
    held.reset();
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(occurrences(r.log, " message-box \"ERROR\" \"The player list could not be saved.\""), 1u) << r.log;
    EXPECT_EQ(occurrences(r.log, " message-box "), 1u) << r.log;
    EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
    EXPECT_EQ(demorun::readVariables(users() + "/GLOBALS.DAT", 100).valueOf("preAssessment"), "1");
}

// newUserID past 999: the new child gets the lowest free number, which the
// preschool program then takes as its player and keeps its record under.
TEST_F(SigninTest, ANewChildAfterNewUserId1000GetsANumberThePreschoolProgramTakes)
{
    players({"Anna", "Otto"}, 1);
    write("USERS.DAT",
          {{"totalUsers", "2"}, {"currentUser", "user1"}, {"newUserID", "1000"},
           {"user1", std::string("Anna\0" "00/00/00\0", 14)}, {"user2", std::string("Otto\0" "00/00/00\0", 14)}},
          109);
    const LauncherRun r = run("at 3000 key z\nafter 300 key e\nafter 300 key d\nafter 500 key Enter\n" +
                                  std::string(kBirthdayDone),
                              "3001:1002");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(occurrences(r.log, "program-start QVPW32.exe"), 1u) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(file.valueOf("user3"), "Zed");
    EXPECT_EQ(file.valueOf("newUserID"), "4");
    EXPECT_EQ(file.valueOf("currentUser"), "user3");

    const LauncherRun preschool =
        runProgram(std::string(QV_BINARY_DIR) + "/programs/QVPW32", "at 3000 close\nafter 1500 key y\n", "", "20000");
    EXPECT_EQ(preschool.log.find("current-user-refused"), std::string::npos) << preschool.log;
    bool record = false;
    for (const auto& entry : fs::directory_iterator(users()))
        record = record || host::equalsNoCase(entry.path().filename().string(), "user3GP.DAT");
    EXPECT_TRUE(record) << preschool.log;
}

} // namespace
