/*
 * Tests a store of named variables that scripts keep in a file, through its C++ calls and through
 * its script properties and methods. A test usually writes a file image or lets the store make
 * one, opens the store with create, changes it and destroys it, because destruction is what writes
 * changes back; that is why stores sit in blocks of their own. The bytes are then read without the
 * store's code: a count of 4 bytes, then records of 68 with the name, the value at offset 32 and
 * the time. The registry, drive map, event log and probes are shared by the process, so tests put
 * back what they change.
 */
#include "rdatfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/players_lock.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omprofile.h"
#include "tests/enginetest.h"
#include "tests/formats/variables_records.h"
#include "tests/host/temp_folder.h"
#include "tests/host/virtual_clock_scope.h"
#include "tests/host/uitest.h"
#include "tests/support/held_elsewhere.h"
#include "tests/support/unprivileged.h"

namespace {

using varrecords::Record;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty vector, so callers that go on to read records assert
// the size first where it is in question.
std::vector<uint8_t> fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content. The unnamed stream closes at the end of the statement, so the bytes
// are in the file before the next line of a test runs.
void writeContent(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Local time is UTC while it lives.
class UtcZone {
public:
    // Saves the zone before replacing it, and calls tzset so that the C library takes up the
    // change.
    UtcZone()
    {
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // An unset TZ must become unset again, not set to some text, so the two cases are kept apart.
    ~UtcZone()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A second copy would put the old zone back while the first is still in use.
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    // Holds a value if TZ was set when the object was made.
    std::optional<std::string> saved_;
};

// Each test's files live in a fresh folder under drive R:, which holds a
// lower-case "users" folder as an install does.
class RDatFileTest : public ::testing::Test {
protected:
    // The users folder has to exist before a store is created, since a store in a missing folder
    // holds nothing, as AFileThatCanBeNeitherReadNorMadeHoldsNothing shows.
    void SetUp() override
    {
        std::filesystem::create_directories(folder_ / "users");
        host::paths().mapDrive('R', folder_.path());
        host::openEventLog(folder_ / "events.log");
    }
    // Lets go of the log and the drive while the folder still exists; folder_ is removed later,
    // with the fixture.
    void TearDown() override
    {
        host::openEventLog("");
        host::paths().mapDrive('R', "");
    }

    // The store as a script makes it: through the registry, interface declared.
    std::unique_ptr<RDatFile> create(int32_t capacity, const char* path = "R:\\users\\GLOBALS.DAT")
    {
        const std::string text = std::to_string(capacity);
        // The arguments are passed as text up to the end mark, as a script would pass them, so the
        // capacity is turned into text first.
        OMScriptableObject* object = OMComponentRegistration::create("RDatFile", text.c_str(), path, OMScriptArgsEnd);
        EXPECT_NE(object, nullptr);
        // The caller owns the store; resetting the pointer or leaving its block is what triggers
        // the write-back.
        return std::unique_ptr<RDatFile>(static_cast<RDatFile*>(object));
    }
    // A property set or get with its extra arguments.
    static void set(RDatFile& store, const char* property, std::vector<const char*> arguments, const char* value)
    {
        // The extra arguments travel in a list shared by all calls, not as parameters. Without the
        // clearing, those of an earlier call would stand in front of these.
        OMScriptArgs::clear();
        for (const char* argument : arguments)
            OMScriptArgs::add(argument);
        EXPECT_EQ(store.setProperty(property, value), 1) << property;
    }
    static std::string get(RDatFile& store, const char* property, std::vector<const char*> arguments)
    {
        OMScriptArgs::clear();
        for (const char* argument : arguments)
            OMScriptArgs::add(argument);
        // The text is copied into a string at once, so a test can compare it after further calls.
        // A null counts as a failure, but still gives a string, so the test goes on.
        const char* text = store.getProperty(property);
        EXPECT_NE(text, nullptr) << property;
        return text ? text : "";
    }
    // Gives the rest of the log lines of one kind, in order. A line is a stamp, a blank, the kind,
    // a blank and the text, so for "variables-file" the result may be "not read: ...". Comparing
    // the kind together with its blank keeps out a longer kind that begins the same way.
    std::vector<std::string> logged(const std::string& kind)
    {
        std::vector<std::string> out;
        std::ifstream in(folder_ / "events.log");
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            if (space != std::string::npos && line.compare(space + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(line.substr(space + kind.size() + 2));
        }
        return out;
    }
    // The upper-case spelling; a test that works with globals.dat uses this to show that no second
    // file appeared.
    std::string globals() const { return folder_ / "users/GLOBALS.DAT"; }

    hosttest::TempFolder folder_;
};

TEST_F(RDatFileTest, AMissingFileIsMadeAtOnceWithFreeRecords)
{
    // Taken before the store exists, so the times in the records must lie between this second and
    // the one in which they are checked.
    const int32_t before = int32_t(std::time(nullptr));
    // The path is upper-cased; the folder is found in its own case.
    auto store = create(100, "r:\\Users\\globals.dat");
    EXPECT_STREQ(store->getFileName(), "R:\\USERS\\GLOBALS.DAT");
    const std::vector<uint8_t> bytes = fileContent(globals());
    ASSERT_EQ(bytes.size(), 4u + 68u * 100u);
    EXPECT_EQ(varrecords::usedCount(bytes), 0);
    for (size_t i = 0; i < 100; ++i) {
        const Record record = varrecords::recordAt(bytes, i);
        EXPECT_EQ(record.name, "empty");
        EXPECT_EQ(record.value, " ");
        EXPECT_GE(record.time, before);
        EXPECT_LE(record.time, int32_t(std::time(nullptr)));
    }
    // The three reads of an unknown name differ: the value reads as "empty", the age as 0 and the
    // date as no text.
    EXPECT_EQ(get(*store, "var", {"anything"}), "empty");
    EXPECT_EQ(get(*store, "deltaTime", {"anything"}), "0");
    EXPECT_EQ(get(*store, "varTime", {"anything"}), "");
}

TEST_F(RDatFileTest, AFileInAnyCaseIsTheOneFile)
{
    // The file is in lower case while create asks for GLOBALS.DAT. The change must go back into
    // this file, since a second one beside it would split the variables between the two.
    writeContent(folder_ / "users/globals.dat", varrecords::fileBytes(1, {{"preAssessment", "1", 5}}, 100));
    {
        auto store = create(100);
        EXPECT_EQ(get(*store, "var", {"preAssessment"}), "1");
        store->setVariable("act1", "2", 0);
    }
    EXPECT_FALSE(std::filesystem::exists(globals()));
    const std::vector<uint8_t> bytes = fileContent(folder_ / "users/globals.dat");
    EXPECT_EQ(varrecords::usedCount(bytes), 2);
    EXPECT_EQ(varrecords::recordAt(bytes, 1).name, "act1");
}

TEST_F(RDatFileTest, AFileThatCanBeNeitherReadNorMadeHoldsNothing)
{
    // The first path has no folder, the second climbs above the root of the drive, and the third
    // is on a drive that SetUp does not map.
    for (const char* path : {"R:\\missing\\GLOBALS.DAT", "R:\\..\\..\\GLOBALS.DAT", "Q:\\GLOBALS.DAT"}) {
        auto store = create(100, path);
        // With a capacity of 0 the calls below still report success but store nothing, so a script
        // goes on and reads "empty".
        EXPECT_EQ(store->getCapacity(), 0) << path;
        set(*store, "var", {"a"}, "1");
        set(*store, "newVar", {"a"}, "1");
        set(*store, "subVar", {"a", "3"}, "x");
        EXPECT_EQ(store->invokeMethod("incSubVar", "a", "0", OMScriptArgsEnd), 1);
        EXPECT_EQ(store->invokeMethod("createArray", "a", "45", "x", OMScriptArgsEnd), 1);
        EXPECT_EQ(store->getVarCount(), 0) << path;
        EXPECT_EQ(get(*store, "var", {"a"}), "empty");
        EXPECT_EQ(get(*store, "subVar", {"a", "0"}), "empty");
        EXPECT_EQ(get(*store, "arrayVar", {"a", "0"}), "empty");
        EXPECT_EQ(get(*store, "deltaTime", {"a"}), "0");
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
    EXPECT_TRUE(logged("variables-file").empty());

    // One whose read stops on an error partway is no short file: nothing
    // of it is read, and nothing is written over it.
    const std::vector<uint8_t> before = varrecords::fileBytes(1, {{"preAssessment", "1", 5}}, 100);
    writeContent(globals(), before);
    // The file has 6,804 bytes, so the probe lets the first reads through and fails at 4,096 or
    // beyond, in the middle of the records.
    host::setPlayersReadProbe([](uint64_t readSoFar) { return readSoFar >= 4096 ? EIO : 0; });
    {
        auto store = create(100);
        EXPECT_EQ(store->getCapacity(), 0);
        set(*store, "var", {"act1"}, "3");
    }
    // The probe goes away after the store does, so it also covers the destruction, in which the
    // unread file must not be replaced by an empty one.
    host::setPlayersReadProbe(nullptr);
    EXPECT_EQ(fileContent(globals()), before);
    EXPECT_EQ(logged("variables-file"),
              std::vector<std::string>{"not read: R:\\USERS\\GLOBALS.DAT: Input/output error"});
}

TEST_F(RDatFileTest, SetGetRemoveAndReuse)
{
    {
        auto store = create(10);
        store->setVariable("currentUser", "3", 0);
        EXPECT_EQ(store->getVarCount(), 1);
        EXPECT_EQ(store->getRecord(0)->getName(), "currentUser");
        set(*store, "var", {"currentUser"}, "12");
        set(*store, "var", {"totalUsers"}, "4");
        EXPECT_EQ(store->getVarCount(), 2);
        EXPECT_EQ(get(*store, "var", {"currentUser"}), "12");

        // A value without its zero has at most 31 characters here, so 32 bytes hold it with its
        // end.
        char out[32];
        store->getVariable("totalUsers", out, 0);
        EXPECT_STREQ(out, "4");
        store->getVariable("nobody", out, 0);
        EXPECT_STREQ(out, "empty");

        store->removeVariable("currentUser");
        // Removing an unknown name must not lower the count, which goes from 2 to 1 for
        // currentUser alone.
        store->removeVariable("nobody");
        EXPECT_EQ(store->getVarCount(), 1);
        EXPECT_EQ(get(*store, "var", {"currentUser"}), "empty");
        EXPECT_TRUE(store->getRecord(0)->isFree());
        EXPECT_EQ(store->getRecord(0)->getData(), " ");
        // Removal freed record 0 and left totalUsers in record 1. The new variable takes the first
        // free record, so it lands in front of the older one, and the file shows the same order
        // later.
        store->setVariable("clubHouseFlag", "1", 0);
        EXPECT_EQ(store->getRecord(0)->getName(), "clubHouseFlag");
        EXPECT_EQ(store->getVarCount(), 2);
        // The file keeps the old content until the store is destroyed.
        EXPECT_EQ(varrecords::usedCount(fileContent(globals())), 0);
    }
    const std::vector<uint8_t> bytes = fileContent(globals());
    ASSERT_EQ(bytes.size(), 4u + 68u * 10u);
    EXPECT_EQ(varrecords::usedCount(bytes), 2);
    EXPECT_EQ(varrecords::recordAt(bytes, 0).name, "clubHouseFlag");
    EXPECT_EQ(varrecords::recordAt(bytes, 0).value, "1");
    EXPECT_EQ(varrecords::recordAt(bytes, 1).name, "totalUsers");
    EXPECT_EQ(varrecords::recordAt(bytes, 2).name, "empty");
}

TEST_F(RDatFileTest, NewVariableMakesDuplicatesAndLookupsSeeTheFirst)
{
    auto store = create(5);
    set(*store, "newVar", {"flag"}, "first");
    set(*store, "newVar", {"flag"}, "second");
    // Reading newVar gives no text, though the name exists twice by now; a value is read through
    // var.
    EXPECT_EQ(get(*store, "newVar", {"flag"}), "");
    EXPECT_EQ(store->getVarCount(), 2);
    EXPECT_EQ(store->getRecord(1)->getName(), "flag");
    EXPECT_EQ(get(*store, "var", {"flag"}), "first");
    set(*store, "var", {"flag"}, "changed");
    EXPECT_EQ(store->getRecord(0)->getData(), "changed");
    EXPECT_EQ(store->getRecord(1)->getData(), "second");

    // A full store takes nothing more.
    for (const char* name : {"c", "d", "e", "f"})
        store->newVariable(name, "v");
    // Two flags and c, d and e fill the five records. f is dropped without an error and reads as
    // "empty" below.
    EXPECT_EQ(store->getVarCount(), 5);
    store->setVariable("g", "v", 0);
    EXPECT_EQ(store->getVarCount(), 5);
    EXPECT_EQ(get(*store, "var", {"f"}), "empty");
}

TEST_F(RDatFileTest, TheLookupStopsWhereTheCountSaysNothingFollows)
{
    // "b" lies after a free record, past the one used record the count
    // admits: the lookup stops at the free record and stores a second "b"
    // there, which the reads see from then on.
    const std::vector<Record> records = {{"a", "1", 1}, varrecords::freeRecord(1), {"b", "old", 1}};
    writeContent(globals(), varrecords::fileBytes(1, records, 4));
    {
        auto store = create(4);
        // The read goes through all the records and finds b in record 2, while findVariable has
        // met the one used record the count admits and gives up at record 1.
        EXPECT_EQ(get(*store, "var", {"b"}), "old");
        EXPECT_EQ(store->findVariable("b"), -1);
        set(*store, "var", {"b"}, "new");
        EXPECT_EQ(store->getVarCount(), 2);
        EXPECT_EQ(get(*store, "var", {"b"}), "new");
    }
    std::vector<uint8_t> bytes = fileContent(globals());
    EXPECT_EQ(varrecords::recordAt(bytes, 1).value, "new");
    EXPECT_EQ(varrecords::recordAt(bytes, 2).value, "old");

    // With a count that admits it, the lookup passes the free record.
    writeContent(globals(), varrecords::fileBytes(2, records, 4));
    {
        auto store = create(4);
        // The count of 2 says that one more used record follows a, so the search passes the free
        // record and the change goes to record 2.
        EXPECT_EQ(store->findVariable("b"), 2);
        set(*store, "var", {"b"}, "new");
        EXPECT_EQ(store->getVarCount(), 2);
    }
    bytes = fileContent(globals());
    EXPECT_EQ(varrecords::recordAt(bytes, 1).name, "empty");
    EXPECT_EQ(varrecords::recordAt(bytes, 2).value, "new");
}

TEST_F(RDatFileTest, ALyingCountStopsAtTheEndsOfItsRange)
{
    // A count at one end of the 32-bit range and the operation that would push it over that end.
    struct Case {
        int32_t count;
        const char* name;
        bool remove;
    };
    // A new variable at the top, a removed one at the bottom.
    for (const Case& c : {Case{INT32_MAX, "n", false}, Case{INT32_MIN, "a", true}}) {
        SCOPED_TRACE(c.count);
        writeContent(globals(), varrecords::fileBytes(c.count, {{"a", "1", 1}}, 3));
        {
            auto store = create(3);
            if (c.remove) {
                store->removeVariable(c.name);
                EXPECT_EQ(get(*store, "var", {c.name}), "empty");
            } else {
                set(*store, "var", {c.name}, "v");
                EXPECT_EQ(get(*store, "var", {c.name}), "v");
            }
            // The operation itself succeeds, but the count must stay where it is: adding to
            // INT32_MAX or taking from INT32_MIN would overflow.
            EXPECT_EQ(store->getVarCount(), c.count);
        }
        EXPECT_EQ(varrecords::usedCount(fileContent(globals())), c.count);
    }
}

TEST_F(RDatFileTest, CharactersAtPositions)
{
    auto store = create(10);
    // A new variable keeps its free record's " " and is padded to 31.
    set(*store, "subVar", {"s", "5"}, "X");
    EXPECT_EQ(store->getVarCount(), 1);
    // Five blanks, the X and 25 blanks make 31, the most a record holds besides the closing zero.
    EXPECT_EQ(get(*store, "var", {"s"}), "     X" + std::string(25, ' '));
    EXPECT_EQ(get(*store, "subVar", {"s", "5"}), "X");

    store->setVariable("p", " ", 0);
    EXPECT_EQ(store->invokeMethod("incSubVar", "p", "0", OMScriptArgsEnd), 1);
    // The character moves by one code: the blank is 32, one up is 33, "!", and the two steps down
    // that follow reach 31, the byte 0x1f.
    EXPECT_EQ(get(*store, "var", {"p"}), "!");
    store->invokeMethod("decSubVar", "p", "0", OMScriptArgsEnd);
    store->invokeMethod("decSubVar", "p", "0", OMScriptArgsEnd);
    EXPECT_EQ(get(*store, "var", {"p"}), "\x1f");
    // A missing variable is made with its value as the free record held it.
    store->invokeMethod("incSubVar", "q", "0", OMScriptArgsEnd);
    EXPECT_EQ(get(*store, "var", {"q"}), " ");
    EXPECT_EQ(store->getVarCount(), 3);

    struct Row {
        const char* position;
        std::string read;
    };
    // Reading reaches one position further than writing: 31 is the closing zero and gives no text,
    // while 32 and -1 are outside and give "empty". A position that is no number reads like 0.
    const Row rows[] = {{"0", " "}, {"30", " "}, {"31", ""}, {"32", "empty"}, {"-1", "empty"}, {"x", " "}};
    for (const Row& row : rows)
        EXPECT_EQ(get(*store, "subVar", {"s", row.position}), row.read) << row.position;
    // Positions outside 0 ... 30 change nothing.
    set(*store, "subVar", {"s", "31"}, "Y");
    set(*store, "subVar", {"s", "-1"}, "Y");
    store->invokeMethod("incSubVar", "s", "40", OMScriptArgsEnd);
    EXPECT_EQ(get(*store, "var", {"s"}), "     X" + std::string(25, ' '));
    EXPECT_EQ(get(*store, "subVar", {"nobody", "0"}), "empty");
}

TEST_F(RDatFileTest, ArraysOfCharacters)
{
    auto store = create(10);
    // The size is rounded up to whole records of 30 characters, so 45 gives two, named after their
    // ranges. Of the fill text "#x" just the first character is used.
    EXPECT_EQ(store->invokeMethod("createArray", "score", "45", "#x", OMScriptArgsEnd), 1);
    EXPECT_EQ(store->getVarCount(), 2);
    EXPECT_EQ(get(*store, "var", {"score0to29"}), std::string(30, '#'));
    EXPECT_EQ(get(*store, "var", {"score30to59"}), std::string(30, '#'));
    set(*store, "arrayVar", {"score", "31"}, "Z");
    // Position 31 falls in the second record, 31 - 30 = 1, so the Z is its second character.
    // Position 60 would need a third record and reads as "empty".
    EXPECT_EQ(get(*store, "var", {"score30to59"}), "#Z" + std::string(28, '#'));
    EXPECT_EQ(get(*store, "arrayVar", {"score", "31"}), "Z");
    EXPECT_EQ(get(*store, "arrayVar", {"score", "60"}), "empty");
    EXPECT_EQ(get(*store, "arrayVar", {"score", "-1"}), "empty");
    EXPECT_EQ(get(*store, "arrayVar", {"other", "0"}), "empty");
    // Writing into an array that does not exist makes nothing.
    set(*store, "arrayVar", {"other", "0"}, "Z");
    set(*store, "arrayVar", {"score", "-5"}, "Z");
    EXPECT_EQ(store->getVarCount(), 2);

    // A second run of the same array: the first one stays in use.
    store->invokeMethod("createArray", "score", "10", "-", OMScriptArgsEnd);
    EXPECT_EQ(store->getVarCount(), 3);
    // The new run added a second score0to29, which brought the count to 3; the search by name
    // still meets the older one, filled with "#".
    EXPECT_EQ(get(*store, "arrayVar", {"score", "0"}), "#");
    // No fill: values of zero length. A huge size stops at a full store.
    store->invokeMethod("createArray", "blank", "0", "", OMScriptArgsEnd);
    EXPECT_EQ(get(*store, "var", {"blank0to29"}), "");
    store->invokeMethod("createArray", "big", "2147483647", "b", OMScriptArgsEnd);
    // A size of 0 still made one record, blank0to29, so four were used and six were left. They
    // take big0to29 up to big150to179, and the rest of the huge size is dropped.
    EXPECT_EQ(store->getVarCount(), 10);
    EXPECT_EQ(get(*store, "var", {"big150to179"}), std::string(30, 'b'));
}

TEST_F(RDatFileTest, HexVarKeepsRawBytes)
{
    // The value fills its 32 bytes and has no closing zero, which a plain text value could not do.
    writeContent(globals(), varrecords::fileBytes(1, {{"raw", std::string(32, 'v'), 1}}, 4));
    {
        auto store = create(4);
        EXPECT_EQ(get(*store, "hexVar", {"raw"}), std::string(32, 'v'));
        char text[32];
        // With a size of 0 the value is copied as text, cut to 31 characters and ended with a
        // zero; with a size of 32, as below, the raw bytes come without one, so the string there
        // is built with an explicit length.
        store->getVariable("raw", text, 0);
        EXPECT_EQ(std::string(text), std::string(31, 'v'));
        EXPECT_EQ(get(*store, "hexVar", {"nobody"}), "empty");
        set(*store, "hexVar", {"raw"}, "AB");
        set(*store, "hexVar", {"new"}, std::string(40, 'w').c_str());
        char bytes[32];
        store->getVariable("new", bytes, 32);
        EXPECT_EQ(std::string(bytes, 32), std::string(32, 'w'));
    }
    const std::vector<uint8_t> bytes = fileContent(globals());
    // The value of record 0 starts 4 + 32 bytes into the file. After "AB" the rest is zero, so
    // nothing of the old v's remains; a plain setData would leave such bytes, as RecordRules
    // shows.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 + 32, bytes.begin() + 4 + 64),
              std::vector<uint8_t>({'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(varrecords::usedCount(bytes), 2);
}

TEST_F(RDatFileTest, AShorterOpeningLeavesTheRestOfTheFileAlone)
{
    std::vector<Record> records;
    for (int i = 0; i < 109; ++i)
        records.push_back({"user" + std::to_string(i), "value" + std::to_string(i), i});
    // The file holds 109 records and the store opens 100 of them, so nine, user100 to user108, lie
    // beyond its reach.
    const std::vector<uint8_t> original = varrecords::fileBytes(109, records, 109);
    writeContent(globals(), original);
    {
        auto store = create(100);
        set(*store, "var", {"user5"}, "changed");
        store->removeVariable("user99");
    }
    const std::vector<uint8_t> bytes = fileContent(globals());
    ASSERT_EQ(bytes.size(), original.size());
    // The count covers the whole file, not the opened part: 109 less the removed user99 is 108.
    EXPECT_EQ(varrecords::usedCount(bytes), 108);
    EXPECT_EQ(varrecords::recordAt(bytes, 5).value, "changed");
    EXPECT_EQ(varrecords::recordAt(bytes, 99).name, "empty");
    const size_t tail = 4 + 68 * 100;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + tail, bytes.end()),
              std::vector<uint8_t>(original.begin() + tail, original.end()));
}

// A file cut inside a record: the record is free, not its name with a
// value nobody wrote, and the write-back of a file no other program shares
// (written whole) keeps it free.
TEST_F(RDatFileTest, ARecordTheFileCutsIsFree)
{
    std::vector<uint8_t> bytes = varrecords::fileBytes(3, {{"a", "1", 1}, {"b", "2", 2}, {"userName", "Cara", 3}}, 10);
    // Two whole records and 12 bytes of the third, 152 bytes in all: its name is complete, but its
    // value and time are missing.
    bytes.resize(4 + 68 * 2 + 12);  // "userName" and four zero bytes
    const std::string path = folder_ / "users/SCORES.DAT";
    writeContent(path, bytes);
    {
        auto store = create(10, "R:\\users\\SCORES.DAT");
        EXPECT_EQ(get(*store, "var", {"b"}), "2");
        EXPECT_EQ(get(*store, "var", {"userName"}), "empty");
    }
    const std::vector<uint8_t> written = fileContent(path);
    // The store was only read from, yet the short file comes back with all ten records, 684 bytes.
    ASSERT_EQ(written.size(), 4u + 68u * 10u);
    EXPECT_EQ(varrecords::recordAt(written, 2).name, "empty");
}

TEST_F(RDatFileTest, RefusedNamesAreCountedNowhere)
{
    // A name of 32 characters leaves no room for its closing zero, and "empty" is the name that
    // marks a free record. Storing under either would upset the count or the search.
    const std::string longName(32, 'n');
    {
        auto store = create(4);
        for (const std::string& name : {longName, std::string("empty")}) {
            store->setVariable(name.c_str(), "1", 0);
            store->newVariable(name.c_str(), "1");
            set(*store, "subVar", {name.c_str(), "0"}, "x");
            store->invokeMethod("incSubVar", name.c_str(), "0", OMScriptArgsEnd);
            EXPECT_EQ(store->getVarCount(), 0) << name;
        }
        // Array names that grow too long are refused as well.
        store->invokeMethod("createArray", std::string(28, 'a').c_str(), "45", "x", OMScriptArgsEnd);
        // The 28 letters and "0to29" would make 33 characters, over the 31 a name may have.
        EXPECT_EQ(store->getVarCount(), 0);
        // The longest name a record holds, and a value it cannot hold.
        store->setVariable(std::string(31, 'n').c_str(), std::string(32, 'v').c_str(), 0);
        // A name of 31 characters is accepted. The value of 32 is not, so the variable exists and
        // keeps the blank of its free record.
        EXPECT_EQ(store->getVarCount(), 1);
    }
    const std::vector<uint8_t> bytes = fileContent(globals());
    EXPECT_EQ(varrecords::usedCount(bytes), 1);
    EXPECT_EQ(varrecords::recordAt(bytes, 0).name, std::string(31, 'n'));
    EXPECT_EQ(varrecords::recordAt(bytes, 0).value, " ");
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(varrecords::recordAt(bytes, i).name, "empty");
}

TEST_F(RDatFileTest, TimesOfTheLastChange)
{
    // varTime gives a local date, so the zone is fixed for the expected day to hold on any
    // machine.
    const UtcZone zone;
    // 2026-12-13 06:39:01 UTC.
    writeContent(globals(), varrecords::fileBytes(1, {{"old", "1", 1797143941}}, 4));
    auto store = create(4);
    EXPECT_EQ(get(*store, "varTime", {"old"}), "12/13");
    const int32_t delta = std::atoi(get(*store, "deltaTime", {"old"}).c_str());
    // The age is the present second minus the stamp, with its sign: for a stamp still to come it
    // is negative.
    EXPECT_EQ(delta, int32_t(std::time(nullptr)) - 1797143941);
    store->setVariable("fresh", "1", 0);
    // Two seconds of grace allow for the clock moving on between the change and the read.
    EXPECT_LE(std::atoi(get(*store, "deltaTime", {"fresh"}).c_str()), 2);
    set(*store, "varTime", {"old"}, "1/1");
    set(*store, "deltaTime", {"old"}, "5");
    // Setting either time property above reported success and changed nothing: the stamp follows
    // changes to the value and cannot be set by a script.
    EXPECT_EQ(get(*store, "varTime", {"old"}), "12/13");
}

TEST_F(RDatFileTest, StampsFollowTheHostsDate)
{
    // The settings belong to the whole process and are put back once the store has written its
    // file.
    const host::Settings saved = host::settings();
    host::useSettings(host::Settings::fromPairs({{"clock", "virtual"}, {"date", "2024-06-01T12:00:00"}}));
    hosttest::VirtualClockScope clock;
    clock.clock().set(0);
    {
        // The store has to be destroyed while the virtual date still holds, since the file is read
        // for its stamps afterwards.
        auto store = create(4);
        store->setVariable("fresh", "1", 0);
        EXPECT_EQ(get(*store, "varTime", {"fresh"}), "6/1");
    }
    const std::vector<uint8_t> bytes = fileContent(globals());
    host::useSettings(saved);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(varrecords::recordAt(bytes, i).time, 1717243200);
}

TEST_F(RDatFileTest, TheDumpListsEveryRecord)
{
    // The dump prints local times, so the expected text needs a fixed zone.
    const UtcZone zone;
    const std::vector<Record> records = {
        {"totalUsers", "2", 1797143941}, {"empty", " ", 1797100000}, {"user1", "Ann", 0}};
    writeContent(globals(), varrecords::fileBytes(2, records, 3));
    auto store = create(3, "R:\\users\\GLOBALS.DAT");
    EXPECT_EQ(store->invokeMethod("dump", OMScriptArgsEnd), 1);
    std::ifstream in(folder_ / "users/GLOBALS.TXT", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first line gives the count stored in the file, 2, while the list runs over all three
    // records, the free one included. Name and value are padded to fixed widths, which lines the
    // columns up.
    EXPECT_EQ(text,
              "# of used variables =    2 \r\n"
              "   0) totalUsers                       = 2                               "
              " modified Sun Dec 13 06:39:01 2026\r\n"
              "   1) empty                            =                                 "
              " modified Sat Dec 12 18:26:40 2026\r\n"
              "   2) user1                            = Ann                             "
              " modified Thu Jan  1 00:00:00 1970\r\n");
}

TEST_F(RDatFileTest, TheDumpNeverWritesOverItsSource)
{
    struct Row {
        const char* file;
        const char* dump;
    };
    // The extension goes from the first dot of the last part of the path, so USERS.DAT.BAK becomes
    // USERS.TXT. A dot in a folder's name is left alone, and a name without one gains .TXT.
    const Row rows[] = {
        {"USERS\\GLOBALS.DAT", "USERS\\GLOBALS.TXT"},
        {"C:\\QV\\USERS.DAT.BAK", "C:\\QV\\USERS.TXT"},
        {"C:\\A.DAT\\SCORES", "C:\\A.DAT\\SCORES.TXT"},
        {"SCORES", "SCORES.TXT"},
        {"C:DATA.DAT", "C:DATA.TXT"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RDatFile::dumpFileName(row.file), row.dump) << row.file;
}

TEST_F(RDatFileTest, AFailedDumpGoesOn)
{
    // Nobody is there to answer the alert: the headless display answers it.
    uitest::HeadlessWorld world;
    // A folder under the dump's own name makes opening that file fail, whatever rights the tests
    // run with.
    std::filesystem::create_directories(folder_ / "users/GLOBALS.TXT");
    {
        auto store = create(3);
        store->setVariable("a", "1", 0);
        // The method reports success although the dump failed, so the script goes on; the variable
        // set after it must still reach the file.
        EXPECT_EQ(store->invokeMethod("dump", OMScriptArgsEnd), 1);
        store->setVariable("b", "2", 0);
    }
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>({"\"TAVRIN Fatal Error!\" \"Unable to open dump file\" pressed 1 -> 1"}));
    EXPECT_EQ(varrecords::usedCount(fileContent(globals())), 2);
}

TEST_F(RDatFileTest, AFailedWriteBackIsLoggedAndShownWhileTheProgramIsThere)
{
    auto store = create(3);
    store->setVariable("a", "1", 0);
    // Putting a folder in the file's place makes the write-back fail. It reads the file again
    // before it writes, hence the "not read" line ahead of the "not written back" one.
    std::filesystem::remove(globals());
    std::filesystem::create_directories(globals());
    store.reset();
    EXPECT_EQ(logged("variables-file"), std::vector<std::string>({"not read: R:\\USERS\\GLOBALS.DAT: Is a directory",
                                                                  "not written back: R:\\USERS\\GLOBALS.DAT"}));
    EXPECT_TRUE(logged("message-box").empty()) << "no program, no alert";

    uitest::HeadlessWorld world;
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    // The folder has to go first, so that the new store can make its file and hold a change worth
    // saving.
    std::filesystem::remove(globals());
    store = create(3);
    store->setVariable("a", "1", 0);
    std::filesystem::remove(globals());
    std::filesystem::create_directories(globals());
    store.reset();
    // Under the program's name: the program plays on.
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>({"\"" + enginetest::productName("trinkets_tests") +
                                        "\" \"Unable to save R:\\\\USERS\\\\GLOBALS.DAT\" pressed 1 -> 1"}));
}

// A script's variables file on a players' file is read, made and written
// back under the players' lock of its folder, as the case variant the
// folder's rule picks; what it writes back is its own change, made to the
// file as another program left it, and only under the lock.
TEST_F(RDatFileTest, AScriptsPlayersFileKeepsTheOwnersRules)
{
    // One course of events: the file before the store is made, what happens while the store lives,
    // whether the lock is held elsewhere at two moments, and what must be left.
    struct Row {
        const char* what;
        // Before the object is made, and while it lives.
        std::function<void()> before, meanwhile;
        // The first flag holds the lock while the store is made, the second while it is destroyed.
        bool heldAtMaking, heldAtWriteBack;
        // The object's records (0: none); the variables of GLOBALS.DAT and
        // of globals.dat after, "name=value" in record order (none when the
        // file is not there); a line logged.
        int32_t capacity;
        // Two lists, since the folder may hold two spellings of the name and the store must change
        // just one of them. The logged text may be null, which means that no line may speak of a
        // failed write-back.
        std::vector<std::string> after, lowerAfter;
        const char* logged;
    };
    const auto write = [this](const std::string& name, const std::vector<Record>& records) {
        // Name and records are captured by value because the returned function runs later, when
        // the table's own temporaries are gone.
        return [this, name, records] {
            writeContent(folder_ / ("users/" + name), varrecords::fileBytes(int32_t(records.size()), records, 4));
        };
    };
    const auto none = [] {};
    // In "another program saved meanwhile" the store frees gone in record 1 and puts act1 there.
    // By then the file has a=9 and a third variable. The write-back repeats those two changes on
    // the new content, which gives a=9, act1=2, clubHouseFlag=1; writing its own copy would have
    // brought back a=1 and lost clubHouseFlag.
    const Row rows[] = {
        {"free", write("GLOBALS.DAT", {{"a", "1", 1}}), none, false, false, 4, {"a=1", "act1=2"}, {}, nullptr},
        // Nothing is made without the lock.
        {"the lock held elsewhere, the file missing", none, none, true, false, 0, {}, {}, nullptr},
        {"the lock held elsewhere at the write-back", write("GLOBALS.DAT", {{"a", "1", 1}}), none, false, true, 4,
         {"a=1"}, {}, "not written back: R:\\USERS\\GLOBALS.DAT"},
        // Another program's change meanwhile stays; this object's freed
        // record is taken by its new variable, as the one rule sets it.
        {"another program saved meanwhile", write("GLOBALS.DAT", {{"a", "1", 1}, {"gone", "x", 1}}),
         write("GLOBALS.DAT", {{"a", "9", 1}, {"gone", "x", 1}, {"clubHouseFlag", "1", 1}}), false, false, 4,
         {"a=9", "act1=2", "clubHouseFlag=1"}, {}, nullptr},
        // The newer spelling is the file; the older stays as it was.
        {"two spellings",
         [this, write] {
             write("GLOBALS.DAT", {{"a", "old", 1}})();
             write("globals.dat", {{"a", "1", 1}})();
             // Both files are written within moments of each other, so the upper-case one is set
             // back an hour to make clear which is newer.
             std::filesystem::last_write_time(globals(), std::filesystem::last_write_time(globals()) - 1h);
         },
         none, false, false, 4, {"a=old"}, {"a=1", "act1=2"}, nullptr},
    };
    const auto variablesOf = [this](const char* name) {
        std::vector<std::string> out;
        const std::string path = folder_ / (std::string("users/") + name);
        if (!std::filesystem::exists(path))
            return out;
        const std::vector<uint8_t> bytes = fileContent(path);
        for (size_t i = 0; i < 4; ++i)
            if (varrecords::recordAt(bytes, i).name != "empty")
                out.push_back(varrecords::recordAt(bytes, i).name + "=" + varrecords::recordAt(bytes, i).value);
        return out;
    };
    // A shorter wait keeps the rows with a held lock quick. The call returns the old wait, which
    // is put back at the end.
    const std::chrono::milliseconds wait = host::setPlayersLockWait(50ms);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one fixture, so files and log lines of the row before have to go;
        // otherwise its "not written back" would be found in the next.
        std::filesystem::remove_all(folder_ / "users");
        std::filesystem::create_directories(folder_ / "users");
        std::filesystem::remove(folder_ / "events.log");
        host::openEventLog(folder_ / "events.log");
        row.before();
        std::optional<testsupport::HeldElsewhere> held;
        if (row.heldAtMaking)
            held.emplace(folder_ / "users");
        auto store = create(4);
        // Released before the changes, so that a lock held at the making does not also block the
        // write-back.
        held.reset();
        EXPECT_EQ(store->getCapacity(), row.capacity);
        // Most rows have no such variable, and there the call does nothing.
        store->removeVariable("gone");
        store->setVariable("act1", "2", 0);
        row.meanwhile();
        if (row.heldAtWriteBack)
            held.emplace(folder_ / "users");
        // Destroying the store tries the write-back while the lock is still held in the row that
        // asks for it; the lock is let go afterwards.
        store.reset();
        held.reset();
        EXPECT_EQ(variablesOf("GLOBALS.DAT"), row.after);
        EXPECT_EQ(variablesOf("globals.dat"), row.lowerAfter);
        const std::vector<std::string> lines = logged("variables-file");
        if (row.logged)
            EXPECT_NE(std::find(lines.begin(), lines.end(), row.logged), lines.end()) << row.logged;
        else
            for (const std::string& line : lines)
                EXPECT_EQ(line.rfind("not written back", 0), std::string::npos) << line;
    }
    host::setPlayersLockWait(wait);
}

// The step of the write-back at which the child process is killed.
host::SafeSaveStep& killStep()
{
    // Kept outside the probe because the probe is passed as a plain function and cannot capture a
    // step. The child of the exit test starts with the value set in the parent.
    static host::SafeSaveStep step = host::SafeSaveStep::Write;
    return step;
}

// Called at the steps of a save: it returns 0 to let other steps pass, and at the chosen one kills
// the process with a signal that cannot be caught, so no destructor or handler tidies up. Where a
// file is open, seven bytes are written first, as a half-finished write would leave them.
int killAtStep(host::SafeSaveStep step, int fd)
{
    if (step != killStep())
        return 0;
    // Killed in the middle of the write: part of the bytes are out.
    if (fd >= 0)
        (void)::write(fd, "\x47\0\0\0tot", 7);
    ::raise(SIGKILL);
    return 0;
}

TEST_F(RDatFileTest, AWriteBackKilledAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    // 70 players' records; the run counts a third user and adds user3.
    std::vector<Record> records = {{"totalUsers", "2", 10}};
    // With totalUsers these make 70 used records out of 109, so the next new variable goes into
    // record 70.
    for (int i = 0; i < 69; ++i)
        records.push_back({"key" + std::to_string(i), std::to_string(i), i});
    const std::vector<uint8_t> original = varrecords::fileBytes(70, records, 109);
    struct Row {
        host::SafeSaveStep step;
        bool holdsNew;
    };
    // The rename is the turning point. A kill at Write, Sync or Rename comes before the new file
    // has taken the name and leaves the old bytes; at SyncFolder the name already stands for the
    // new file.
    const Row rows[] = {
        {host::SafeSaveStep::Write, false},
        {host::SafeSaveStep::Sync, false},
        {host::SafeSaveStep::Rename, false},
        {host::SafeSaveStep::SyncFolder, true},
    };
    for (const Row& row : rows) {
        writeContent(folder_ / "users/USERS.DAT", original);
        killStep() = row.step;
        // The probe is set after the store is made and changed, so the kill falls in the
        // write-back. Reaching _Exit would mean that the step did not occur, and the test then
        // fails for want of the signal.
        EXPECT_EXIT(
            {
                auto store = create(109, "R:\\users\\USERS.DAT");
                store->setVariable("totalUsers", "3", 0);
                store->setVariable("user3", "Cara", 0);
                host::setSafeSaveProbe(&killAtStep);
                store.reset();
                std::_Exit(0);
            },
            testing::KilledBySignal(SIGKILL), "");
        // Read back by the tests' own reader.
        const std::vector<uint8_t> bytes = fileContent(folder_ / "users/USERS.DAT");
        // Old or new, the file has its full length; a shorter one would mean that the half-written
        // bytes had reached it.
        ASSERT_EQ(bytes.size(), original.size()) << int(row.step);
        if (!row.holdsNew) {
            EXPECT_EQ(bytes, original) << int(row.step);
            continue;
        }
        EXPECT_EQ(varrecords::usedCount(bytes), 71);
        EXPECT_EQ(varrecords::recordAt(bytes, 0).value, "3");
        EXPECT_EQ(varrecords::recordAt(bytes, 70).name, "user3");
        EXPECT_EQ(varrecords::recordAt(bytes, 70).value, "Cara");
    }
}

TEST_F(RDatFileTest, AFileThatCanOnlyBeReadKeepsItsPlayersAndSaysItCouldNotSave)
{
    // The value has 12 bytes: Ann, a zero and eight more. The literal is split after \0, since the
    // digits 01 would otherwise be read as part of the escape. Read as text, the value ends at the
    // zero and gives "Ann".
    const std::vector<uint8_t> original =
        varrecords::fileBytes(2, {{"totalUsers", "1", 5}, {"user1", std::string("Ann\0" "01/02/20", 12), 6}}, 109);
    const std::string users = folder_ / "users/USERS.DAT";
    writeContent(users, original);
    ::chmod(users.c_str(), 0444);
    // The rest runs as an ordinary user, to whom the file is read-only.
    ::chmod(folder_.path().c_str(), 0777);
    ::chmod((folder_ / "users").c_str(), 0777);
    // The work is done in a child because dropping root's rights would affect the tests that
    // follow. Its exit code tells the cases apart: 2 when the rights could not be dropped, 1 when
    // a check failed, and 0 when all held.
    EXPECT_EXIT(
        {
            if (!testsupport::dropRootRights())
                std::_Exit(2);
            uitest::HeadlessWorld world;
            OMApp app(2, OMRect(0, 0, 640, 480), 8);
            bool ok = true;
            {
                // Only read: nothing is lost, nothing is said.
                auto reader = create(109, "R:\\USERS\\USERS.DAT");
                ok = ok && get(*reader, "var", {"user1"}) == "Ann";
            }
            ok = ok && logged("variables-file").empty();
            {
                auto store = create(109, "R:\\USERS\\USERS.DAT");
                ok = ok && store->getVarCount() == 2 && get(*store, "var", {"totalUsers"}) == "1";
                store->setVariable("totalUsers", "2", 0);
                store->setVariable("user2", "Bo", 0);
                // Changes are kept in memory while the store lives.
                ok = ok && get(*store, "var", {"user2"}) == "Bo";
            }
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent(users), original);
    // A single line, so the store that was only read from made no attempt to save; the one with
    // changes did, and reported it once.
    EXPECT_EQ(logged("variables-file"), std::vector<std::string>({"not written back: R:\\USERS\\USERS.DAT"}));
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>({"\"" + enginetest::productName("trinkets_tests") +
                                        "\" \"Unable to save R:\\\\USERS\\\\USERS.DAT\" pressed 1 -> 1"}));
    ::chmod(users.c_str(), 0644);
}

TEST_F(RDatFileTest, RecordRules)
{
    RDatVariable record("n", 12);
    EXPECT_EQ(record.getData(), "12");
    EXPECT_EQ(record.setData(-7L), 1);
    EXPECT_EQ(record.getData(), "-7");
    EXPECT_EQ(record.setData(2.6), 1);
    // A number is stored as rounded text: 2.6 gives 3, and a value that is not a number gives 0.
    EXPECT_EQ(record.getData(), "3");
    EXPECT_EQ(record.setData(std::nan("")), 1);
    EXPECT_EQ(record.getData(), "0");
    // 1e300 written out has far more than 31 digits, so it is refused with 0 and the value becomes
    // the blank of a free record.
    EXPECT_EQ(record.setData(1e300), 0);
    EXPECT_EQ(record.getData(), " ");
    // Bytes after a shorter text's zero keep what they held.
    record.setData("abcdef");
    record.setData("xy");
    // After "xy" the bytes are x, y, zero, d, e, f: the shorter text overwrites three bytes, and
    // index 4 still holds the e of "abcdef".
    EXPECT_EQ(record.record().data[4], 'e');
    EXPECT_EQ(record.setAll(std::string(32, 'n').c_str(), "v"), 0);
    // The refused name leaves the record marked as free, while its old value stays; the new "v" is
    // not taken either.
    EXPECT_EQ(record.getName(), "empty");
    EXPECT_EQ(record.getData(), "xy");

    // The process id keeps test programs running at the same time from sharing the file.
    const std::string path = std::string(std::filesystem::temp_directory_path()) + "/rdatvariable-" +
                             std::to_string(::getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    const RDatVariable written("name", "value");
    EXPECT_EQ(written.dataWrite(file), 1);
    // A stream opened for both must be repositioned between writing and reading, and the record
    // starts at the beginning.
    std::rewind(file);
    RDatVariable read;
    EXPECT_EQ(read.dataRead(file), 1);
    EXPECT_EQ(read.getName(), "name");
    EXPECT_EQ(read.getData(), "value");
    EXPECT_EQ(read.record().timeStamp, written.record().timeStamp);
    // The file holds one record, so the second read meets the end and reports 0.
    EXPECT_EQ(read.dataRead(file), 0);
    std::fclose(file);
    std::remove(path.c_str());
}

TEST(RDatFileClass, OnlyTheCreativeAndPreAssessmentProgramsHaveIt)
{
    for (OMProgramProfile profile : {OMProgramProfile::creative, OMProgramProfile::assessment, OMProgramProfile::reporter}) {
        enginetest::ProfileScope scope(profile);
        // The name is asked for in lower case, so the check also relies on a lookup that ignores
        // case.
        EXPECT_EQ(OMComponentRegistration::find("rdatfile"), profile != OMProgramProfile::reporter);
    }
}

} // namespace
