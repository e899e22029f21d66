// The players roster and WorldPort over fixture USERS.DAT files in a
// scratch current folder.
#include "Assessment/playerfiles.h"
#include "Assessment/worldport.h"

#include "formats/variables_file.h"
#include "host/system/eventlog.h"
#include "host/system/safe_save.h"
#include "omcomponent.h"
#include "rvar.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Records = std::vector<tools::VariableRecord>;

// Puts the roster module to work on real files in a scratch folder that is made the current one,
// because the roster is found by relative path. Tests write USERS.DAT with the tools' writer, act
// through roster calls and read the file back with the format's reader, so they check what reached
// the disk and not what the module holds in memory. The open roster and WorldPort's player list
// outlive a test unless TearDown drops them.
class RosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        std::filesystem::create_directories("Users");
    }
    void TearDown() override
    {
        // Closed while the scratch folder is still current, since the module's paths are relative
        // to it.
        roster::close();
        WorldPort::clearPlayers();
        // Must happen here: the scratch folder is a member and goes after TearDown, and it should
        // not be the current folder then.
        std::filesystem::current_path(old_);
    }
    // The slot count fixes the size of the table. Other variables files, such as GLOBALS.DAT, need
    // their own count and name.
    void writeRoster(const Records& records, int32_t slots = tools::kUsersFileSlots,
                     const char* name = "Users/USERS.DAT")
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    // The roster's values as written, by name.
    std::map<std::string, std::string> readRoster()
    {
        std::map<std::string, std::string> out;
        const std::string text = hosttest::readText("Users/USERS.DAT");
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const formats::VariablesFile file = formats::VariablesFile::fromBytes(formats::ByteView{bytes.data(), bytes.size()}, tools::kUsersFileSlots, 0);
        for (int32_t i = 0; i < file.capacity(); ++i) {
            // The table has a fixed number of slots; unused ones are passed over.
            const formats::RDATA& r = file.record(i);
            if (!formats::isFreeRecord(r))
                out[std::string(formats::recordName(r))] = std::string(formats::recordValue(r));
        }
        return out;
    }
    static void touch(const std::string& name) { std::ofstream("Users/" + name) << "x"; }
    static bool exists(const std::string& name) { return std::filesystem::exists("Users/" + name); }

    hosttest::TempFolder folder_;
    std::filesystem::path old_;
};

// The numbers have gaps at 2, 4 and 6, and the names are not in alphabetical order, so a test can
// tell file order from sorting and newUserID from the lowest free number.
const Records kThree = {{"totalUsers", "3"}, {"currentUser", "user1"}, {"newUserID", "7"},
                        {"user1", "Anna"},   {"user3", "Cleo"},        {"user5", "Ben"}};

TEST_F(RosterTest, AddOrSelectCases)
{
    struct Case {
        const char* what;
        Records records;
        const char* name;
        roster::Added added;
        int32_t number;
        // Only the names listed here are compared; other records may hold anything.
        std::map<std::string, std::string> after;  // values expected afterwards
    };
    // Fills 109 records, then turns the first two into counters. That leaves 107 players, user3 to
    // user109, and no record for currentUser.
    Records full;
    for (int i = 1; i <= 109; ++i)
        full.push_back({"user" + std::to_string(i), "P" + std::to_string(i)});
    full[0] = {"totalUsers", "107"};
    full[1] = {"newUserID", "200"};
    // A new child gets newUserID when that number can be used, and otherwise the lowest free one;
    // newUserID then becomes the number given plus one. With user1 and user2 present and newUserID
    // 1, Dora gets 3 and newUserID becomes 4. The value 1000 is not used either: with just user1
    // present she gets 2.
    const std::vector<Case> cases = {
        {"an existing name is selected", kThree, "Cleo", roster::Added::selected, 3,
         {{"currentUser", "user3"}, {"totalUsers", "3"}, {"newUserID", "7"}}},
        {"newUserID 7 and totalUsers 3", kThree, "Dora", roster::Added::added, 7,
         {{"user7", "Dora"}, {"currentUser", "user7"}, {"newUserID", "8"}, {"totalUsers", "4"}}},
        {"newUserID naming a player takes the lowest free number",
         {{"totalUsers", "2"}, {"newUserID", "1"}, {"user1", "Anna"}, {"user2", "Ben"}}, "Dora",
         roster::Added::added, 3, {{"user1", "Anna"}, {"user3", "Dora"}, {"newUserID", "4"}, {"totalUsers", "3"}}},
        {"newUserID 1000", {{"totalUsers", "1"}, {"newUserID", "1000"}, {"user1", "Anna"}}, "Dora",
         roster::Added::added, 2, {{"user2", "Dora"}, {"newUserID", "3"}}},
        {"a full roster adds nothing", full, "Dora", roster::Added::refused, 0,
         {{"totalUsers", "107"}, {"newUserID", "200"}}},
        {"names compare exactly", {{"totalUsers", "1"}, {"newUserID", "2"}, {"user1", "Ann"}}, "ann",
         roster::Added::added, 2, {{"user1", "Ann"}, {"user2", "ann"}, {"totalUsers", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRoster(c.records);
        roster::open();
        const roster::AddResult result = roster::addOrSelect(c.name);
        EXPECT_EQ(result.what, c.added);
        EXPECT_EQ(result.number, c.number);
        // Closed before the file is read back, so the check sees the finished state.
        roster::close();
        const auto values = readRoster();
        for (const auto& [name, value] : c.after) {
            const auto it = values.find(name);
            EXPECT_TRUE(it != values.end() && it->second == value) << name << " should be " << value;
        }
        // The full roster had no currentUser to begin with; a refusal must not create one.
        if (c.added == roster::Added::refused) {
            EXPECT_EQ(values.count("currentUser"), 0u);
        }
    }
}

TEST_F(RosterTest, NewPlayerPassesOverNumbersWithFiles)
{
    writeRoster({{"totalUsers", "1"}, {"newUserID", "1"}, {"user1", "Anna"}});
    touch("user2GP.DAT");
    roster::open();
    // Number 1 is Anna's and number 2 still has a file, which a new child with that number would
    // take over. So Dora gets 3.
    EXPECT_EQ(roster::addOrSelect("Dora").number, 3);
}

TEST_F(RosterTest, RemovingPlayerFourDeletesItsFilesOnly)
{
    writeRoster({{"totalUsers", "3"}, {"currentUser", "user4"}, {"newUserID", "6"}, {"user3", "Cleo"},
                 {"user4", "Dan"}, {"user5", "Eve"}});
    // Her record in two spellings: both go.
    for (const char* name : {"user4.dat", "user4GP.DAT", "User4gp.dat", "user4P3.DAT", "B04P01.wav", "user5.dat"})
        touch(name);
    roster::open();
    // Names are compared exactly: "dan" does not match "Dan", and nothing is removed.
    EXPECT_FALSE(roster::removePlayer("dan"));
    EXPECT_TRUE(roster::removePlayer("Dan"));
    EXPECT_TRUE(roster::isOpen());
    EXPECT_EQ(roster::playerCount(), 2);
    EXPECT_FALSE(exists("user4.dat"));
    EXPECT_FALSE(exists("user4GP.DAT"));
    EXPECT_FALSE(exists("User4gp.dat"));
    EXPECT_FALSE(exists("user4P3.DAT"));
    // Files are matched by the whole prefix "user4"; a 4 elsewhere in a name does not count.
    EXPECT_TRUE(exists("B04P01.wav"));
    EXPECT_TRUE(exists("user5.dat"));
    roster::close();
    const auto values = readRoster();
    EXPECT_EQ(values.count("user4"), 0u);
    EXPECT_EQ(values.at("user5"), "Eve");
    EXPECT_EQ(values.at("totalUsers"), "2");
    // The removed child was current: no empty record of it comes back.
    EXPECT_EQ(values.at("currentUser"), "0");
    // Stays at 6: the freed number 4 does not become the next one to be given.
    EXPECT_EQ(values.at("newUserID"), "6");
}

TEST_F(RosterTest, ScanStopsAfterTheLastKeyAndPassesOverOthers)
{
    // The stored total of 50 is wrong on purpose, and user0 and user1000 are keys that do not
    // count as players.
    writeRoster({{"totalUsers", "50"}, {"user0", "Zero"}, {"user2", "Anna"}, {"user1000", "Far"}, {"user9", "Ben"}});
    roster::open();
    roster::setScanPosition(1);
    std::vector<std::string> names;
    for (int i = 0; i < roster::playerCount(); ++i)
        if (const auto player = roster::nextPlayer())
            names.push_back(player->name + "=" + std::to_string(player->number));
    EXPECT_EQ(names, (std::vector<std::string>{"Anna=2", "Ben=9"}));
    // There is no newUserID record here, so the lowest free number is taken: 1, because the first
    // player is user2.
    EXPECT_EQ(roster::addOrSelect("Nobody").number, 1);
}

TEST_F(RosterTest, NothingHappensWithoutAnOpenRoster)
{
    writeRoster(kThree);
    EXPECT_EQ(roster::addOrSelect("Dora").what, roster::Added::refused);
    EXPECT_FALSE(roster::removePlayer("Anna"));
    EXPECT_FALSE(roster::nextPlayer());
    // user7 is the record Dora would have got, as newUserID is 7.
    EXPECT_EQ(readRoster().count("user7"), 0u);
}

// The launcher's code (qvusers) and two copies of the roster add children
// at once, several times over: no child is lost, no number given twice.
TEST_F(RosterTest, ProgramsAddingAtOnceLoseNoChildAndGiveNoNumberTwice)
{
    if (!testsupport::toolBuilt("qvusers"))
        GTEST_SKIP() << "qvusers not built";
    // Set for the processes started below and put back when the test ends.
    const hosttest::ScopedEnv driveC{"QVHOST_DRIVE_C", folder_.path().c_str()};
    constexpr int kEach = 10;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        writeRoster({{"totalUsers", "0"}, {"currentUser", "0"}, {"newUserID", "1"}});
        std::set<std::string> expected;
        std::string commands;
        for (int i = 0; i < kEach; ++i) {
            // Builds one command line, " signin L0 signin L1" and so on, so that a single launcher
            // run adds all ten.
            commands += " signin L" + std::to_string(i);
            expected.insert("L" + std::to_string(i));
        }
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            const std::string prefix = c == 0 ? "A" : "B";
            for (int i = 0; i < kEach; ++i)
                expected.insert(prefix + std::to_string(i));
            // Both children are started before the launcher runs, so that three processes work on
            // the file at the same time.
            children[c] = fork();
            if (children[c] == 0) {
                bool added = true;
                roster::open();
                for (int i = 0; i < kEach; ++i)
                    added = roster::addOrSelect(prefix + std::to_string(i)).what == roster::Added::added && added;
                // Leaves without running destructors or test code; otherwise the child would
                // delete the scratch folder the others still use. The roster is not closed either,
                // so each child counted below was saved by its own addOrSelect.
                std::_Exit(added ? 0 : 1);
            }
        }
        const testsupport::ToolResult launcher = testsupport::runTool("qvusers", "'" + folder_.path() + "'" + commands);
        EXPECT_EQ(launcher.exitCode, 0) << launcher.out;
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const auto values = readRoster();
        std::set<std::string> names;
        size_t keys = 0;
        for (const auto& [name, value] : values) {
            // "totalUsers", "currentUser" and "newUserID" do not begin with "user", so the
            // counters drop out here.
            if (name.rfind("user", 0) != 0)
                continue;
            ++keys;
            // The stored value may carry bytes after the end of the name; the cut at the first NUL
            // leaves just the name.
            names.insert(value.substr(0, value.find('\0')));
        }
        EXPECT_EQ(names, expected);
        // Names are a set, so a child saved twice would not show there; counting the records shows
        // it. A number given twice would overwrite a record and lose a name instead.
        EXPECT_EQ(keys, expected.size());
        EXPECT_EQ(values.at("totalUsers"), std::to_string(3 * kEach));
        // 30 children numbered without a gap from 1 leave 31 as the next number.
        EXPECT_EQ(values.at("newUserID"), std::to_string(3 * kEach + 1));
        // Which child is current depends on who saved last, so the check asks just that it names
        // an existing record.
        EXPECT_EQ(values.count(values.at("currentUser")), 1u);
    }
}

// ---- WorldPort -------------------------------------------------------------

class WorldPortTest : public RosterTest {
protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        // The script variables, RESULT among them.
        RVarTable::instance().reset();
    }
    void TearDown() override
    {
        RVarTable::instance().clear();
        RosterTest::TearDown();
    }
    WorldPort* make() { return dynamic_cast<WorldPort*>(OMComponentRegistration::create("WorldPort", OMScriptArgsEnd)); }
    static std::string read(WorldPort* port, const char* property)
    {
        const char* text = port->getProperty(property);
        return text ? text : "<none>";
    }
    static void call(WorldPort* port, const char* method, const char* argument = nullptr)
    {
        if (argument)
            port->invokeMethod(method, argument, OMScriptArgsEnd);
        else
            port->invokeMethod(method, OMScriptArgsEnd);
    }
    // What the last "add" or "select" answered.
    static int32_t answer() { return RVarTable::instance().at(RVarTable::kResult)->integer(); }
    // Moves the port's own cursor from the head one step at a time until "player" reads empty,
    // which is how the end of the list shows. The cursor is left past the last player.
    static std::vector<std::string> walk(WorldPort* port)
    {
        std::vector<std::string> out;
        call(port, "head");
        for (std::string name = read(port, "player"); !name.empty(); name = read(port, "player")) {
            out.push_back(name + " " + read(port, "currentFilename"));
            call(port, "forward", "1");
        }
        return out;
    }
};

TEST_F(WorldPortTest, ListsSharesAndWalks)
{
    writeRoster(kThree);
    WorldPort* first = make();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(read(first, "count"), "3");
    EXPECT_EQ(walk(first), (std::vector<std::string>{"Anna Users\\user1.dat", "Cleo Users\\user3.dat",
                                                     "Ben Users\\user5.dat"}));
    // "filename" belongs to the player added or selected and is empty until then;
    // "currentFilename" follows the cursor.
    EXPECT_EQ(read(first, "filename"), "");
    call(first, "add", "A name longer than sixteen");
    EXPECT_EQ(read(first, "filename"), "Users\\user7.dat");

    call(first, "tail");
    // The name was cut to its first 16 characters when it was added.
    EXPECT_EQ(read(first, "player"), "A name longer th");
    WorldPort* second = make();
    // The list is shared: the new port sees the player added through the first one. Its cursor is
    // its own and starts at the head.
    EXPECT_EQ(read(second, "count"), "4");
    EXPECT_EQ(read(second, "player"), "Anna");
    call(second, "backward", "1");
    // One step back from the head leaves the list, and both cursor properties then read empty.
    EXPECT_EQ(read(second, "player"), "");
    EXPECT_EQ(read(second, "currentFilename"), "");

    // An existing name is selected in the roster only.
    call(first, "add", "Cleo");
    EXPECT_EQ(answer(), 1);
    EXPECT_EQ(read(first, "count"), "4");
    // "add" with a known name answers 1 but leaves the port's own selection on user7; the "select"
    // below is what moves it.
    EXPECT_EQ(read(first, "filename"), "Users\\user7.dat");
    call(first, "select", "Nobody");
    EXPECT_EQ(answer(), 0);
    call(first, "select", "Cleo");
    EXPECT_EQ(answer(), 1);
    EXPECT_EQ(read(first, "filename"), "Users\\user3.dat");
    delete second;
    delete first;
    roster::close();
    EXPECT_EQ(readRoster().at("currentUser"), "user3");
}

TEST_F(WorldPortTest, RemoveMovesCursorsOffAndNumbersFollowTheRoster)
{
    writeRoster(kThree);
    touch("user5.dat");
    WorldPort* port = make();
    call(port, "tail");
    // Puts both the cursor and the selection on Ben, so that his removal has to clear the two of
    // them.
    call(port, "select", "Ben");
    call(port, "remove", "Ben");
    EXPECT_EQ(read(port, "player"), "");
    EXPECT_EQ(read(port, "filename"), "");
    EXPECT_FALSE(exists("user5.dat"));
    // The new player gets the roster's number, not the last entry's + 1.
    call(port, "add", "Dora");
    EXPECT_EQ(answer(), 1);
    call(port, "tail");
    // The last entry left is Cleo with 3, which would have given 4; the roster's newUserID gives
    // 7.
    EXPECT_EQ(read(port, "currentFilename"), "Users\\user7.dat");
    call(port, "save");
    // After "save" no roster is open: "add" and "select" answer that the
    // roster took nobody, and "remove" takes nobody off the list that the
    // roster still holds.
    call(port, "add", "Eve");
    EXPECT_EQ(answer(), 0);
    // Anna, Cleo and Dora: Eve was not added to the list either.
    EXPECT_EQ(read(port, "count"), "3");
    call(port, "select", "Dora");
    EXPECT_EQ(answer(), 0);
    call(port, "remove", "Dora");
    EXPECT_EQ(read(port, "count"), "3");
    delete port;
    const auto values = readRoster();
    EXPECT_EQ(values.count("user5"), 0u);
    EXPECT_EQ(values.at("user7"), "Dora");
    EXPECT_EQ(values.at("totalUsers"), "3");
}

// A probe that fails whichever step of a save it is asked about with "no space left", so no save
// can succeed while it is set.
int noRoom(host::SafeSaveStep, int)
{
    return ENOSPC;
}

// A removal whose roster cannot be saved deletes nothing and says so: the
// player stays listed, in the roster and with its files.
TEST_F(WorldPortTest, ARemovalThatCannotBeSavedDeletesNothing)
{
    writeRoster(kThree);
    touch("user5.dat");
    touch("user5GP.DAT");
    WorldPort* port = make();
    host::setSafeSaveProbe(&noRoom);
    call(port, "remove", "Ben");
    // Taken off before the checks; it is set for the whole process and would make later saves fail
    // too. The same removal then succeeds below.
    host::setSafeSaveProbe(nullptr);
    EXPECT_EQ(answer(), 0);
    EXPECT_EQ(read(port, "count"), "3");
    EXPECT_TRUE(exists("user5.dat"));
    EXPECT_TRUE(exists("user5GP.DAT"));
    // Read from the disk: the failed save left the old roster whole.
    EXPECT_EQ(readRoster().at("user5"), "Ben");
    call(port, "remove", "Ben");
    EXPECT_EQ(answer(), 1);
    EXPECT_FALSE(exists("user5GP.DAT"));
    delete port;
}

// A roster that is there but cannot be read lists nobody and takes no new
// child; it is logged with the reason and nothing is made in its place.
// An assessment then records no results and uses none up: those waiting
// for a child stay as they are.
TEST_F(WorldPortTest, ARosterThatCannotBeReadTakesNoChange)
{
    // A folder under the roster's name exists but cannot be read as a file, which is a different
    // case from a roster that is missing.
    std::filesystem::create_directory("Users/USERS.DAT");
    touch("user1GP.DAT");
    // Results waiting for user1, in the table size of GLOBALS.DAT.
    writeRoster({{"preAssessment", "1"}, {"preAssessmentUser", "user1"}, {"act1", "3"}}, tools::kGlobalsFileSlots,
                "Users/GLOBALS.DAT");
    const std::string waiting = hosttest::readText("Users/GLOBALS.DAT");
    // Kept apart from the scratch folder, so that the log does not mix with the player files.
    const hosttest::TempFolder logs;
    host::openEventLog(logs / "events.log");
    WorldPort* port = make();
    EXPECT_EQ(read(port, "count"), "0");
    call(port, "add", "Zed");
    EXPECT_EQ(answer(), 0);
    EXPECT_EQ(read(port, "count"), "0");
    delete port;
    host::openEventLog("");
    // Goes through a whole assessment in its usual order: begin, record, end, keep or finish. No
    // step may write while the roster cannot be read.
    beginResults();
    recordResult(1, 2);
    endResults();
    EXPECT_FALSE(keepOrFinishResults());
    finishAssessment();
    resetPlayerFiles();
    // Compared as whole texts, so that even a rewrite with other bytes would show.
    EXPECT_EQ(hosttest::readText("Users/GLOBALS.DAT"), waiting);
    EXPECT_TRUE(std::filesystem::is_directory("Users/USERS.DAT"));
    EXPECT_TRUE(exists("user1GP.DAT"));
    const std::string log = hosttest::readText(logs / "events.log");
    // The log line gives the path in its backslash form and ends with the system's own reason for
    // the failed read.
    EXPECT_NE(log.find(" variables-file not read: Users\\USERS.DAT: Is a directory\n"), std::string::npos) << log;
}

} // namespace
