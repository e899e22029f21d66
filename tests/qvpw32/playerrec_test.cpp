// The player's record: the player list from the players database, the
// record file read over a new player's defaults and written whole, the
// problem sets, the accessors' clamps, and the plug-in reading what the
// program writes.
#include "playerrec.h"
#include "syscheck.h"
#include "syspaths.h"
#include "usersdb.h"

#include "lipsutil.h"

#include "tests/host/temp_folder.h"
#include "tests/qvpw32/savefailure.h"

#include "QVPW/zntprogress.h"
#include "formats/user_info.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error. Tests that compare two reads
// of user7GP.dat therefore first assert that WritePlayerRec returned 0, so that the earlier read
// holds a real record.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with a database of one player, Kim, who is number 7 and the current one. The
// code under test keeps its state in globals, so SetUp and TearDown have to put that state in
// place and take it away around every test.
class PlayerRecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the folder must exist before users.dat is written into it, and both
        // the path and the file must be in place before FindUserName looks for the current player.
        fs::create_directories(users());
        const std::string path = host::paths().toWindows(data_.path()).value() + "\\";
        std::strcpy(gDataPath, path.c_str());
        host::openEventLog(log_.path() + "/events.log");
        gSoundFlag = 1;
        writeUsers({{"currentUser", "user7"}, {"totalUsers", "1"}, {"newUserID", "8"}, {"user7", "Kim"}});
        FindUserName();
    }

    void TearDown() override
    {
        // These globals outlive the fixture object. A record, a remembered failure (gUserIndx -2)
        // or a selection left here would be seen by the next test in the same process.
        DisposeGame();
        // Members are destroyed after TearDown, so the log is turned away from its file while the
        // folder in log_ still exists.
        host::openEventLog("");
        gDataPath[0] = 0;
        gUserIndx = -1;
        gPlayerSelected = 0;
        std::fill(std::begin(prevIndx), std::end(prevIndx), int16_t(-1));
    }

    fs::path users() const { return fs::path(data_.path()) / "users"; }

    // Replaces the whole list, since opening the stream truncates the old file. A failing ASSERT
    // in here leaves this helper but not the test that called it.
    void writeUsers(const std::vector<tools::VariableRecord>& records)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, kUsersSlots, bytes, error)) << error;
        std::ofstream(users() / "users.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Puts bytes in Kim's record file without going through WritePlayerRec, so a test can store
    // what the program itself would not: values out of range or a file cut short.
    void writeRecord(const std::vector<uint8_t>& bytes)
    {
        std::ofstream(users() / "user7GP.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::string events() const { return hosttest::readText(log_.path() + "/events.log"); }

    hosttest::TempFolder data_;
    hosttest::TempFolder log_;
};

// Byte order puts capitals before small letters ('A' is 0x41, 'a' is 0x61), so "Ann" and
// "Bartholomew-Ale" come before "ann". The long name keeps 15 characters, which with the
// terminator fill the 16 bytes. user4 lies past totalUsers, so a walk over numbers 1 to 3 would
// lose it.
TEST_F(PlayerRecTest, ThePlayerListIsSortedByBytesAndCarriesTheKeyNumbers)
{
    // user2 was removed; totalUsers still counts three.
    writeUsers({{"currentUser", "user3"}, {"totalUsers", "3"}, {"user1", "ann"}, {"user3", "Ann"},
                {"user4", "Bartholomew-Alexander"}});
    ReadDatFile();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->version, 515);
    ASSERT_EQ(gGame->count, 3);
    EXPECT_STREQ(gGame->p[0].name, "Ann");
    EXPECT_EQ(gGame->p[0].indx, 3);
    // Names are cut to fit the list's 16 bytes.
    EXPECT_STREQ(gGame->p[1].name, "Bartholomew-Ale");
    EXPECT_EQ(gGame->p[1].indx, 4);
    EXPECT_STREQ(gGame->p[2].name, "ann");
    EXPECT_EQ(gGame->p[2].indx, 1);
    // The selection is a position in the sorted list, not a player number: the current player,
    // user3, stands at position 0.
    EXPECT_EQ(gPlayerSelected, 0);
    // Marking remembers the selected player's number.
    gPlayerSelected = 2;
    // Position 2 holds "ann", whose number is 1, so gUserIndx becomes 1 and not 2. A successful
    // update then sets it back to -1, meaning that nothing waits to be saved.
    MarkPlayerRec();
    EXPECT_EQ(gUserIndx, 1);
    UpdatePlayerRec();
    EXPECT_EQ(gUserIndx, -1);
}

// The same changes are made twice, once through the program's accessors and once by field name
// through the tools' writer, and the two results must agree in all 338 bytes.
TEST_F(PlayerRecTest, TheWrittenFileMatchesTheIndependentWriterByteForByte)
{
    EXPECT_STREQ(GetUserFile(), (std::string(gDataPath) + "users\\user7GP.dat").c_str());
    ReadDatFile();
    // The -1 says that no file was read, yet gUser is filled with the defaults, which is why the
    // setters below have a record to work on.
    EXPECT_EQ(ReadPlayerRec(), -1); // new player
    SetUserKey(2, 3);
    SetUserKeyPos(1, 5);
    SetUserGameCount(4, 9);
    SetUserKeyCount(0, 2);
    gUser->level[2] = 3;
    // Problems are bits, eight to a byte with the lowest first: problem 0 is bit 0 of byte 0
    // (value 1), and problem 127 is bit 7 of byte 15 (value 128). These are the two ends of the
    // set.
    MarkGame(3, 0);
    MarkGame(3, 127);
    ASSERT_EQ(WritePlayerRec(), 0);

    formats::USER_INFO expected = tools::newPlayerRecord();
    std::string error;
    for (const char* field : {"keyAvail[2][3]=1", "keyPos[1]=5", "gameCount[4]=9", "keyCount[0]=2", "level[2]=3",
                              "completed[3][0]=1", "completed[3][15]=128"})
        ASSERT_TRUE(tools::setPlayerRecordField(expected, field, error)) << error;
    const auto golden = formats::userInfoBytes(expected);
    const std::vector<uint8_t> written = readBytes(users() / "user7GP.dat");
    ASSERT_EQ(written.size(), 338u);
    EXPECT_EQ(written, std::vector<uint8_t>(golden.begin(), golden.end()));
    // Both sides are built from formats::USER_INFO, so a layout shifted in that struct would still
    // compare equal. A fixed offset in the file catches it.
    EXPECT_EQ(written[22], 3); // level of the letters game
    EXPECT_EQ(gPrevActivity, 2);
    EXPECT_EQ(gPrevLevel, 3);

    // The plug-in reads the same record from the same file.
    const std::string hostFile = host::paths().toHost(GetUserFile()).value();
    const formats::USER_INFO block = loadProgressBlock(hostFile);
    EXPECT_EQ(std::memcmp(&block, gUser, sizeof block), 0);
}

// Values outside a field's range are moved to the nearest end on reading: level 9 to 3 and -2 to
// 0, keyPos 12 to 8 and -3 to 0, keyCount 7 to 3, puzzle 42 to 9 and -1 to 0. Values in range,
// such as numProb 5, pass unchanged.
TEST_F(PlayerRecTest, ReadingTakesTheFileOverTheDefaultsAndKeepsItInRange)
{
    formats::USER_INFO stored = tools::newPlayerRecord();
    std::string error;
    for (const char* field : {"sound=0", "caps=1", "level[0]=9", "level[1]=-2", "keyPos[2]=-3", "keyPos[3]=12",
                              "keyCount[4]=7", "puzzle[0]=42", "puzzle[1]=-1", "numProb[1][2]=5"})
        ASSERT_TRUE(tools::setPlayerRecordField(stored, field, error)) << error;
    const auto bytes = formats::userInfoBytes(stored);
    writeRecord({bytes.begin(), bytes.end()});
    ReadDatFile();
    // 0 means that a file was read, where a new player gives -1. SetUp left gSoundFlag at 1, so
    // the stored sound=0 must lose to it.
    ASSERT_EQ(ReadPlayerRec(), 0);
    // The program's sound switch, not the stored one.
    EXPECT_EQ(gUser->sound, 1);
    EXPECT_EQ(gUser->caps, 1);
    EXPECT_EQ(gUser->level[0], 3);
    EXPECT_EQ(gUser->level[1], 0);
    EXPECT_EQ(gUser->keyPos[2], 0);
    EXPECT_EQ(gUser->keyPos[3], 8);
    EXPECT_EQ(gUser->keyCount[4], 3);
    EXPECT_EQ(gUser->puzzle[0], 9);
    EXPECT_EQ(gUser->puzzle[1], 0);
    EXPECT_EQ(GetNumProbPerLevel(1, 2), 5);
    EXPECT_EQ(events().find("player-record-short"), std::string::npos);
}

// The ten zero bytes end before newAct[1], so that field keeps its default 1 and zntLevel[4] its
// -1. The read still counts as a success and returns 0; the short length shows in the log alone.
TEST_F(PlayerRecTest, AShortFileKeepsTheDefaultsPastItsEnd)
{
    writeRecord(std::vector<uint8_t>(10, 0));
    ReadDatFile();
    ASSERT_EQ(ReadPlayerRec(), 0);
    EXPECT_EQ(gUser->newAct[0], 0);
    EXPECT_EQ(gUser->newAct[1], 1);
    EXPECT_EQ(gUser->zntLevel[4], -1);
    EXPECT_NE(events().find("player-record-short"), std::string::npos);
}

TEST_F(PlayerRecTest, AccessorsRefuseWhatLiesOutsideTheRecord)
{
    // No record: every getter 0, every setter nothing.
    EXPECT_EQ(GetUserLevel(0), 0);
    SetUserKey(0, 0);
    MarkGame(0, 1);
    EXPECT_EQ(FindGameIndex(0, 1), 0);
    EXPECT_EQ(WritePlayerRec(), -1);
    EXPECT_FALSE(fs::exists(users() / "user7GP.dat"));

    ReadDatFile();
    ReadPlayerRec();
    // Written straight into the record, past the setters, so that it is the getters that have to
    // clamp: 7 reads as 3 and 9 as 4. The getter's limit for keyCount is 4, while ReadPlayerRec
    // cuts the stored value to 3.
    gUser->level[1] = 7;
    gUser->keyCount[1] = 9;
    EXPECT_EQ(GetUserLevel(1), 3);
    EXPECT_EQ(GetUserKeyCount(1), 4);
    // Activities run from 0 to 4, so these are the first values beyond either end.
    for (const int16_t activity : {-1, 5}) {
        EXPECT_EQ(GetUserLevel(activity), 0);
        SetUserGameCount(activity, 3);
    }
    SetUserKey(1, 4);
    SetUserKey(1, -1);
    EXPECT_EQ(GetUserKey(1, 4), 0);
    // An index one past a row, or -1, could land in a neighbouring row without any crash, so the
    // whole table is checked and not just row 1.
    for (const auto& keys : gUser->keyAvail)
        for (const int8_t key : keys)
            EXPECT_EQ(key, 0);
    // Problem 128 lies past the set.
    const formats::USER_INFO before = *gUser;
    // Bit 0 of byte 16 would be the place for problem 128, one byte past the sixteen of game 0.
    // Comparing the whole record shows a write wherever it lands.
    MarkGame(0, 128);
    EXPECT_EQ(std::memcmp(&before, gUser, sizeof before), 0);
    EXPECT_EQ(TestGame(0, 128), 0);
}

// FindGameIndex picks among the problems not yet done and avoids the one it gave last. When all
// are done it clears the set and picks again, so after the first call the six marks are gone. The
// pick itself is not marked, as TestGame shows.
TEST_F(PlayerRecTest, PickingProblemsSkipsTheLastAndTheDoneAndStartsOverWhenAllAreDone)
{
    ReadDatFile();
    ReadPlayerRec();
    for (int16_t k = 0; k < 6; ++k)
        MarkGame(0, k);
    const int16_t c = FindGameIndex(0, 6);
    EXPECT_GE(c, 0);
    EXPECT_LT(c, 6);
    for (int16_t k = 0; k < 6; ++k)
        EXPECT_EQ(TestGame(0, k), 0);
    // Never the same one twice in a row while others remain.
    int16_t last = c;
    // Nothing is marked in this loop, so all six problems stay open and the previous pick is the
    // one exclusion. Many rounds are needed because a single pair could differ by luck.
    for (int i = 0; i < 20; ++i) {
        const int16_t next = FindGameIndex(0, 6);
        EXPECT_NE(next, last);
        last = next;
    }
    // Done problems are skipped.
    ClearGame(1);
    for (int16_t k = 0; k < 5; ++k)
        MarkGame(1, k);
    // With 0 to 4 done, 5 is the one problem left, which makes the exact result certain.
    EXPECT_EQ(FindGameIndex(1, 6), 5);
}

TEST_F(PlayerRecTest, AFailedWriteIsRememberedForTheRun)
{
    ReadDatFile();
    ReadPlayerRec();
    // A plain file takes the place of the folder, so no record file can be created below it and
    // the write has to fail.
    fs::remove_all(users());
    std::ofstream(users()) << "not a folder";
    MarkPlayerRec();
    UpdatePlayerRec();
    EXPECT_EQ(gUserIndx, -2);
    // Marking again must not put the player's number back over -2, or the failure would be
    // forgotten.
    MarkPlayerRec();
    UpdatePlayerRec();
    EXPECT_EQ(gUserIndx, -2);
}

TEST_F(PlayerRecTest, AFailedWriteIsSaidOnceAndTheOldRecordStaysWhole)
{
    programtest::ProgramWindow window;
    ReadDatFile();
    ReadPlayerRec();
    ASSERT_EQ(WritePlayerRec(), 0);
    const std::vector<uint8_t> before = readBytes(users() / "user7GP.dat");
    // A level changed on the grown-ups' page, then two saves on a full disk.
    gUser->level[3] = 2;
    host::setSafeSaveProbe(&programtest::diskFull);
    // Both updates try to write and each leaves its own save-failed line, hence 2 in the log, but
    // the message box is shown for the first alone.
    UpdatePlayerRec();
    UpdatePlayerRec();
    // The probe is global and would make later saves fail too, so it is taken off before anything
    // is checked.
    host::setSafeSaveProbe(nullptr);
    EXPECT_EQ(gUserIndx, -2);
    EXPECT_EQ(readBytes(users() / "user7GP.dat"), before);
    const std::string file = GetUserFile();
    const std::string text = events();
    EXPECT_EQ(programtest::occurrences(text, " save-failed " + file + "\n"), 2u) << text;
    EXPECT_EQ(programtest::occurrences(text, " message-box \"ERROR\" " +
                                                 host::quotedForLog("Unable to save " + file + ".") + " pressed 1 -> 1\n"),
              1u)
        << text;
}

// Ignores its argument, so each read it is asked about fails with EIO, the error behind the
// "Input/output error" text expected in the log.
int failingDisk(uint64_t)
{
    return EIO;
}

// A record that is there but cannot be read (a failing disk here) is not
// taken for a new child's: said once, and nothing is written over it in
// this run.
TEST_F(PlayerRecTest, ARecordThatCannotBeReadIsSaidAndNotWrittenOver)
{
    programtest::ProgramWindow window;
    ReadDatFile();
    ReadPlayerRec();
    gUser->level[3] = 2;
    ASSERT_EQ(WritePlayerRec(), 0);
    // Taken before the failing read, because GetUserFile gives an empty string afterwards and the
    // log lines still have to be matched with the real name.
    const std::string file = GetUserFile();
    const std::vector<uint8_t> before = readBytes(users() / "user7GP.dat");
    host::setPlayersReadProbe(&failingDisk);
    // A new player gives -1 as well, so the result alone does not tell the two apart. What differs
    // is that the file name is then empty and the stored bytes stay as they were.
    EXPECT_EQ(ReadPlayerRec(), -1);
    host::setPlayersReadProbe(nullptr);
    MarkPlayerRec();
    UpdatePlayerRec();
    EXPECT_EQ(readBytes(users() / "user7GP.dat"), before);
    EXPECT_STREQ(GetUserFile(), "");
    const std::string text = events();
    EXPECT_EQ(programtest::occurrences(text, " variables-file not read: " + file + ": Input/output error\n"), 1u)
        << text;
    EXPECT_EQ(programtest::occurrences(text, " message-box \"ERROR\" " +
                                                 host::quotedForLog("Unable to read " + file + ".") + " pressed 1 -> 1\n"),
              1u)
        << text;
}

// Kim removed (the launcher's removal, qvusers remove) while the program
// plays for her, before her record's first open or after it, or her
// number given to another child since: nothing of hers is saved again,
// the log says why, and she is told nothing.
TEST_F(PlayerRecTest, AChildRemovedWhileShePlaysGetsNoRecordBack)
{
    struct Row {
        const char* what;
        bool afterOpen;
        // Her number another child's since.
        bool numberReused;
    };
    const Row rows[] = {
        {"removed before the record's first open", false, false},
        {"removed after it", true, false},
        {"removed, her number another child's", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        programtest::ProgramWindow window;
        fs::remove_all(users());
        fs::create_directories(users());
        // Each row logs to its own file, so the counts below cover one row. The index comes from
        // the address of row, which works because the loop binds by reference; a copy would give a
        // meaningless number.
        host::openEventLog(log_.path() + "/" + std::to_string(&row - rows) + ".log");
        writeUsers({{"currentUser", "user7"}, {"totalUsers", "1"}, {"newUserID", "8"}, {"user7", "Kim"}});
        FindUserName();
        ReadDatFile();
        const auto removeKim = [] {
            EXPECT_EQ(host::removePlayer(gPlayersFiles(), 7, "Kim", std::string::npos).outcome,
                      host::RosterOutcome::Done);
        };
        // Removal comes after ReadDatFile, so the program already holds its own list with Kim in
        // it, and a check against that list would not notice.
        if (!row.afterOpen)
            removeKim();
        ReadPlayerRec();
        if (row.afterOpen) {
            // The file must exist before the removal, or its absence at the end would prove
            // nothing.
            ASSERT_EQ(WritePlayerRec(), 0);
            removeKim();
        }
        // Number 7 is on the roster again, but as Zed. A check by number alone would let Kim's
        // record be saved for him, so the name has to count too.
        if (row.numberReused)
            writeUsers({{"currentUser", "user7"}, {"totalUsers", "1"}, {"newUserID", "8"}, {"user7", "Zed"}});
        gUser->level[3] = 2;
        MarkPlayerRec();
        UpdatePlayerRec();
        // As the program's end saves.
        EXPECT_EQ(WritePlayerRec(), -1);
        EXPECT_FALSE(fs::exists(users() / "user7GP.dat"));
        // A refused save is not a failed one: -2 would mark it as a write error. The log gets two
        // lines, one for UpdatePlayerRec and one for WritePlayerRec.
        EXPECT_NE(gUserIndx, -2);
        const std::string text = hosttest::readText(log_.path() + "/" + std::to_string(&row - rows) + ".log");
        EXPECT_EQ(programtest::occurrences(
                      text, " variables-file not saved: " + std::string(GetUserFile()) + ": user7 is not on the roster\n"),
                  2u)
            << text;
        EXPECT_EQ(programtest::occurrences(text, " message-box "), 0u) << text;
        EXPECT_EQ(programtest::occurrences(text, " save-failed "), 0u) << text;
    }
}

TEST_F(PlayerRecTest, FreeSpaceCountsPastThirtyTwoBitsAndSaturates)
{
    // The settings are global to the process and each row replaces them whole, so a copy is kept
    // to put back at the end.
    const host::Settings saved = host::settings();
    std::strcpy(FullDataPath, "C:\\");
    // 2147483648 is one more than an int32_t holds and would turn negative if simply cut to 32
    // bits. 1099511627776 is 2 to the 40th, whose low 32 bits are all zero, so a cut would report
    // a full disk. Both must give 2147483647.
    const std::pair<const char*, int32_t> rows[] = {
        {"8192", 8192}, {"2147483648", 2147483647}, {"1099511627776", 2147483647}, {"100", 0}};
    for (const auto& [bytes, expected] : rows) {
        host::useSettings(host::Settings::fromPairs({{"disk-free", bytes}}));
        EXPECT_EQ(GetDiskSpace(), expected) << bytes;
    }
    // A drive that cannot be asked.
    std::strcpy(FullDataPath, "Q:\\");
    EXPECT_EQ(GetDiskSpace(), 0);
    host::useSettings(saved);
    FullDataPath[0] = 0;
}

} // namespace
