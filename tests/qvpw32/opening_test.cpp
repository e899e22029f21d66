// The module's screens run by the dispatcher: the closing sequence right
// after a sign-in (the two closing slide shows, the credits and the
// certificate with the signed-in child's name, printed only when the child's
// print setting is on, then back to where the sequence was started from),
// and the sign-in after the opening, which looks at the pre-assessment's
// waiting results itself (other programs may have changed them since the
// start) and uses them only for this child and the record they were made
// for, at most once.
#include "screensfixture.h"
#include "savefailure.h"

#include "gateway.h"
#include "mapdriver.h"
#include "opening.h"
#include "userglobals.h"
#include "playerrec.h"
#include "syscheck.h"
#include "usersdb.h"

#include "tests/qmx/screencolours.h"

#include "qmxfont.h"
#include "qmxtrace.h"

#include "formats/user_info.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/safe_save.h"
#include "host/ui/png_file.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/variables_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <chrono>
#include <fstream>

using namespace screenstest;

namespace {

TEST_F(ScreensTest, TheChainEndsWhereItWasStartedAndPrintsOnlyWhenAllowed)
{
    struct Row {
        const char* what;
        int16_t cameFrom;
        int16_t print;
        std::vector<std::string> flow;
    };
    const std::vector<std::string> chain = {"nextScreen 31000 transition 2", "nextScreen 31400 transition 0",
                                            "nextScreen 32000 transition 0"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = chain;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Row rows[] = {
        {"from the map, printing on", 0, 1, with({"nextScreen 13999 transition 0", "MapDriver"})},
        {"from a gateway, printing off", 1, 0,
         with({"nextScreen 13999 transition 0", "GateWayDriver"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        QMXTraceCalls().clear();
        writeRecord(row.print);
        cameFrom = row.cameFrom;
        gToGWfrom = 0;
        gCameToMenuFrom = 0;
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld("at 2300 capture certificate\nat 2400 click 10 10\nat 2700 close\nafter 300 key j\n",
                   {{"printer", "pdf"}, {"print-dir", prints_.path()}}, captures_.path());
        EXPECT_EQ(runWinMain(), 0);

        EXPECT_EQ(flow(), row.flow);
        // Each slide with a picture drawn at its place and shown, the last
        // ones included.
        EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "cViewAnim 100 80 300 230"), 4);
        const std::string log = eventLog();
        const size_t closing = log.find(" background 31000 31000\n");
        const size_t closing2 = log.find(" background 31400 31400\n");
        const size_t credits = log.find(" background 32000 32000\n");
        const size_t certificate = log.find(" background 13999 13999\n");
        ASSERT_NE(closing, std::string::npos) << log;
        EXPECT_LT(closing, log.find(" music 3902\n")) << log;
        EXPECT_LT(closing, closing2) << log;
        EXPECT_LT(closing2, log.find(" music 3903\n")) << log;
        EXPECT_LT(closing2, credits) << log;
        EXPECT_LT(credits, log.find(" music 30999\n")) << log;
        EXPECT_LT(credits, certificate) << log;
        // This data file holds no map and no gateway: only their objects may
        // be missing.
        EXPECT_EQ(log.substr(0, certificate).find("resource-missing"), std::string::npos) << log;
        const size_t print = log.find(" print document ");
        EXPECT_EQ(print != std::string::npos, row.print == 1) << log;
        EXPECT_EQ(log.find(" print document ", print == std::string::npos ? 0 : print + 1), std::string::npos);
        if (row.print) {
            EXPECT_LT(certificate, print);
        }
        EXPECT_EQ(gToGWfrom, row.cameFrom == 1 ? 2 : 0);
        EXPECT_EQ(gCameToMenuFrom, row.cameFrom == 1 ? 0 : 1);
        EXPECT_EQ(gFont36, kNoFont);

        // The name in colour 22, centred on x 320, its baseline at 275: the
        // test font's characters are 3 x 6 blocks 4 pixels apart.
        const auto shot = host::readPngFile(captures_ / "certificate.png", host::PngKind::Rgb);
        ASSERT_TRUE(shot);
        const shelltest::Rgb ink = shelltest::plainColour(22);
        int left = 640, right = -1, top = 480, bottom = -1;
        for (int y = 0; y < shot->height; ++y) {
            for (int x = 0; x < shot->width; ++x) {
                const uint8_t* p = &shot->bytes[size_t(y * shot->width + x) * 3];
                if (shelltest::Rgb{p[0], p[1], p[2]} == ink) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const int width = 4 * int(std::strlen(kName));
        EXPECT_EQ(left, 320 - width / 2);
        EXPECT_EQ(right, 320 - width / 2 + width - 2);
        EXPECT_GE(top, 275 - 8);
        EXPECT_LT(bottom, 275);
    }
}

// What a start of the program leaves: whether the introduction played
// (only for a replaced record), the flag and its child in globals.dat, the
// third child's record on disk, and the event log.
struct Start {
    bool introduced = false;
    std::string flag, child;
    formats::USER_INFO record{};
    std::string log;
};

// The sentences that say results were dropped, under the program's name.
std::string notUsedSaid(const std::string& text)
{
    return " message-box \"" + std::string(ShellBuild().title) + "\" \"" + text + "\" pressed 1 -> 1\n";
}
const char* const kPlayedSince =
    "The pre-assessment's levels were not used: Zoe Quill has played since they were made.";
const char* const kNotUsed = "The pre-assessment's levels were not used.";

class WaitingResultsTest : public ScreensTest {
protected:
    // One start: the opening, the sign-in on a key, the map, a close.
    Start start()
    {
        resetProgramGlobals();
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = opening;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld("at 3000 close\nafter 300 key j\n");
        EXPECT_EQ(runWinMain(), 0);
        Start out;
        out.log = eventLog();
        out.introduced = out.log.find(" background 10400 10400\n") != std::string::npos;
        EXPECT_NE(out.log.find(" background 10000 10000\n"), std::string::npos) << out.log;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tools::readFileBytes(players_ / "users/globals.dat", bytes));
        const formats::VariablesFile globals =
            formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, kGlobalsSlots, 0);
        out.flag = globals.valueOf("preAssessment");
        out.child = globals.valueOf("preAssessmentUser");
        if (tools::readFileBytes(players_ / "users/user3GP.dat", bytes))
            out.record = formats::readUserInfo({bytes.data(), bytes.size()});
        return out;
    }

    // The third child's record after some play: levels 1 2 2 2 1 and
    // answers at them.
    void play()
    {
        formats::USER_INFO record = tools::newPlayerRecord();
        const int16_t levels[] = {1, 2, 2, 2, 1};
        for (int game = 0; game < 5; ++game) {
            record.level[game] = levels[game];
            record.numProb[game][levels[game]] = 23;
        }
        ASSERT_TRUE(tools::writePlayerRecord(players_ / "users/user3GP.dat", record));
    }
};

// After the start-up read (-1: before it), the saves of globals.dat so far:
// the third child's record is refused, and so is every save of globals.dat
// after the first (the flag's put-back).
int globalsSaves = -1;
int recordAndPutBackRefused(host::SafeSaveStep step, int fd)
{
    if (step != host::SafeSaveStep::Write)
        return 0;
    if (programtest::savingFile(fd, "user3gp.dat"))
        return EACCES;
    return globalsSaves >= 0 && programtest::savingFile(fd, "globals.dat") && ++globalsSaves > 1 ? EACCES : 0;
}

// Zoe (user3) signs in. Whose the waiting results are, which record they
// were made for, the roster's current child, the flag's emptying and the
// levels come from the sign-in's one look, whatever the start-up read saw.
TEST_F(WaitingResultsTest, TheSignInLooksOnceInOneHold)
{
    enum class Made { thisRecord, anotherRecord, noStamp, damagedStamp };
    struct Row {
        const char* what;
        const char* child;  // whose the results are at the start
        Made made;
        void (*meanwhile)();  // other programs, after the start-up read
        bool recordSaves;
        bool used;
        const char* flag;
        const char* childAfter;
        const char* said = nullptr;
        const char* why = nullptr;  // logged
        // The saves refused, when not the record's alone (recordSaves).
        host::SafeSaveProbe refused = nullptr;
    };
    const Row rows[] = {
        {"made for this child and this record", "user3", Made::thisRecord, nullptr, true, true, "empty", "user3"},
        // Used only with the record's save: they wait on, and the child
        // plays her own record.
        {"the record cannot be written", "user3", Made::thisRecord, nullptr, false, false, "1", "user3"},
        // Nor the flag, emptied first, put back: they are lost, said as a
        // failed save of globals.dat, and logged.
        {"the record cannot be written, nor the flag put back", "user3", Made::thisRecord,
         [] { globalsSaves = 0; }, false, false, "empty", "user3", nullptr,
         "the record not saved, the flag not put back", &recordAndPutBackRefused},
        {"made for a child not current", "user7", Made::thisRecord, nullptr, true, false, "empty", "user7"},
        {"no child named", nullptr, Made::thisRecord, nullptr, true, false, "empty", "empty"},
        {"made before this child played on", "user3", Made::anotherRecord, nullptr, true, false, "empty", "user3",
         kPlayedSince, "the record changed since"},
        // Whether the child played since, the program cannot know.
        {"no record named", "user3", Made::noStamp, nullptr, true, false, "empty", "user3", kNotUsed,
         "no record stamp"},
        {"a damaged stamp", "user3", Made::damagedStamp, nullptr, true, false, "empty", "user3", kNotUsed,
         "damaged record stamp \"01234567:9abcdef\""},
        // The launcher signs Ann in (her flags emptied) and the
        // pre-assessment keeps results for her: they wait for her start.
        {"Ann signed in and given results meanwhile", "user3", Made::thisRecord,
         [] {
             writeFamily("user1");
             writeVariablesFile("users/globals.dat",
                                {{"preAssessment", "1"}, {"act1", "1"}, {"preAssessmentUser", "user1"},
                                 {"preAssessmentRecord", "none"}},
                                kGlobalsSlots);
         },
         true, false, "1", "user1"},
        // An old install's copy of the record beside it, in another
        // spelling: the record the results were stamped for is the one
        // the child plays, the copy is neither.
        {"an older copy of the record in another spelling", "user3", Made::thisRecord,
         [] {
             const std::filesystem::path copy = playersFolder / "users/user3GP.DAT";
             formats::USER_INFO old = tools::newPlayerRecord();
             old.level[0] = 3;
             ASSERT_TRUE(tools::writePlayerRecord(copy, old));
             std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
         },
         true, true, "empty", "user3"},
        // A sign-in cut before its globals.dat: the results it withdrew
        // are dropped.
        {"Ann signed in meanwhile, the flags not yet emptied", "user3", Made::thisRecord, [] { writeFamily("user1"); },
         true, false, "empty", "user3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFamily("user3");
        writeRecord(1);
        const formats::USER_INFO before = tools::newPlayerRecord();
        const std::optional<std::string> stamps[] = {recordStamp(), "0123456789abcdef", std::nullopt,
                                                     "01234567:9abcdef"};
        writeGlobals(row.child, stamps[int(row.made)]);
        meanwhile = row.meanwhile;
        globalsSaves = -1;
        host::setSafeSaveProbe(row.refused ? row.refused : row.recordSaves ? nullptr : &programtest::recordRefused);
        const Start after = start();
        host::setSafeSaveProbe(nullptr);
        EXPECT_EQ(after.introduced, row.used) << after.log;
        EXPECT_EQ(after.flag, row.flag);
        EXPECT_EQ(after.child, row.childAfter);
        EXPECT_EQ(programtest::occurrences(after.log, "levels were not used"), row.said ? 1u : 0u) << after.log;
        if (row.said)
            EXPECT_EQ(programtest::occurrences(after.log, notUsedSaid(row.said)), 1u) << after.log;
        if (row.why)
            EXPECT_EQ(programtest::occurrences(after.log, " results-not-used user3: " + std::string(row.why) + "\n"),
                      1u)
                << after.log;
        if (row.refused)
            EXPECT_EQ(programtest::occurrences(after.log, "globals.dat.\" pressed 1 -> 1\n"), 1u) << after.log;
        // act1 3 is game 2's level 2; a record not replaced keeps its own.
        const bool replaced = row.used && row.recordSaves;
        EXPECT_EQ(after.record.zntOn, replaced ? 1 : 0);
        EXPECT_EQ(after.record.level[2], replaced ? 2 : before.level[2]);
    }
}

// Every read of a file refused, as in a users folder of another user.
int refusesEveryRead(uint64_t)
{
    return EACCES;
}

// A roster that is there but cannot be read (a folder in its place), from
// the start or made so after the start-up read, or a users folder none of
// whose files can be read: the results waiting for the child are not used
// up, no record is made for player 0, GLOBALS.DAT is not written when the
// start could not read the roster, and it is said once a run (the starts
// here run in the same process): the folder's GLOBALS.DAT is not said
// after its roster.
TEST_F(WaitingResultsTest, ARosterThatCannotBeReadUsesNothingUp)
{
    const auto unreadable = [] {
        std::filesystem::remove(std::filesystem::path(playersFolder) / "users/users.dat");
        std::filesystem::create_directory(std::filesystem::path(playersFolder) / "users/users.dat");
    };
    struct Row {
        const char* what;
        bool fromTheStart;
        host::PlayersReadProbe refused;
        size_t said;
    };
    const Row rows[] = {
        {"from the start", true, nullptr, 1},
        {"after the start-up read", false, nullptr, 0},
        {"no file of the folder readable", false, &refusesEveryRead, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(players_ / "users");
        std::filesystem::create_directories(players_ / "users");
        writeFamily("user3");
        writeRecord(1);
        writeGlobals();
        if (row.fromTheStart)
            unreadable();
        meanwhile = row.fromTheStart || row.refused ? nullptr : +unreadable;
        std::vector<uint8_t> globals;
        ASSERT_TRUE(tools::readFileBytes(players_ / "users/globals.dat", globals));
        host::setPlayersReadProbe(row.refused);
        const Start after = start();
        host::setPlayersReadProbe(nullptr);
        // Unread from the start, nothing is changed: not even the flags'
        // file is written.
        if (row.fromTheStart || row.refused) {
            std::vector<uint8_t> now;
            ASSERT_TRUE(tools::readFileBytes(players_ / "users/globals.dat", now));
            EXPECT_EQ(now, globals);
        }
        EXPECT_EQ(after.flag, "1");
        EXPECT_EQ(after.child, "user3");
        EXPECT_EQ(after.record.zntOn, 0);
        EXPECT_NE(after.log.find(" variables-file not read: "), std::string::npos) << after.log;
        EXPECT_EQ(programtest::occurrences(after.log, "\" \"Unable to read "), row.said) << after.log;
        EXPECT_EQ(programtest::occurrences(after.log, " message-box "), row.said) << after.log;
        EXPECT_FALSE(std::filesystem::exists(players_ / "users/USER0GP.DAT"));
    }
}

// Results left waiting because globals.dat could not be written (a
// read-only file) over two starts replace the record at the first start
// that can use them up only when it is still the record they were made
// for; dropped, they are said once.
TEST_F(WaitingResultsTest, ResultsLeftWaitingReplaceOnlyTheRecordTheyWereMadeFor)
{
    for (const bool played : {true, false}) {
        SCOPED_TRACE(played ? "played between" : "not played");
        writeFamily("user3");
        writeRecord(1);
        writeGlobals();
        host::setSafeSaveProbe(&programtest::globalsRefused);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n);
            const Start refused = start();
            EXPECT_FALSE(refused.introduced);
            EXPECT_EQ(refused.flag, "1");
            EXPECT_EQ(refused.record.zntOn, 0);
            if (played)
                play();
        }
        host::setSafeSaveProbe(nullptr);
        const Start writable = start();
        EXPECT_EQ(writable.flag, "empty");
        EXPECT_EQ(writable.introduced, !played);
        EXPECT_EQ(writable.record.zntOn, played ? 0 : 1);
        // The answers played stay with their levels.
        EXPECT_EQ(writable.record.level[2], 2);
        EXPECT_EQ(writable.record.numProb[2][2], played ? 23 : 0);
        const Start next = start();
        EXPECT_FALSE(next.introduced);
        EXPECT_EQ(programtest::occurrences(writable.log + next.log, notUsedSaid(kPlayedSince)), played ? 1u : 0u);
    }
}

} // namespace
