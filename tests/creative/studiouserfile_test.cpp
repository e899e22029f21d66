// The studio user file: a new file, the first save, foreign and short
// files, the header written only when changed, other slots kept, the
// record used always one the file holds whatever the header names, and
// every record field brought into its range when read.
#include "Creative/studiouserfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Creative/picturefiles.h"
#include "Creative/studiousers.h"
#include "host/system/eventlog.h"
#include "host/system/players_lock.h"
#include "host/system/roster.h"
#include "omcanvs.h"
#include "omapp.h"
#include "tests/creative/creativetest.h"
#include "tests/host/le_bytes.h"
#include "tests/host/uitest.h"
#include "tests/ompp/testfiles.h"
#include "tools/lib/studio_user_file_writer.h"
#include "tools/lib/variables_writer.h"

namespace {

using creativetest::EventLog;
using lebytes::put16;

// Three 16-bit fields and four entries of 20 bytes: 6 + 4 * 20 = 86.
constexpr size_t kHeader = 86;
// Size of one player's record. Slot n starts at kHeader + n * kRecord, so slot 1 is at 86 + 11778
// = 11864.
constexpr size_t kRecord = 11778;

// A file's header: version 272, count, current entry, and four entries
// whose slots are given.
std::vector<uint8_t> headerBytes(int16_t count, int16_t current, const int16_t (&slots)[4])
{
    // Zero-filled, so the 18 bytes of each entry before its slot stay zero unless a test sets
    // them.
    std::vector<uint8_t> bytes(kHeader, 0);
    put16(bytes, 0, 272);
    put16(bytes, 2, uint16_t(count));
    put16(bytes, 4, uint16_t(current));
    // The slot is the last two bytes of an entry: offsets 24, 44, 64 and 84, the last ending
    // exactly at 86.
    for (size_t i = 0; i < 4; ++i)
        put16(bytes, 6 + 20 * i + 18, uint16_t(slots[i]));
    return bytes;
}

// Gives each test its own folder and known values in the globals from which a new record takes its
// defaults. A test that expects birth month 6 or day 3 is looking for these defaults.
class UserFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        birthMonth = 6;
        birthDay = 3;
        // Cleared here and not in TearDown, so flags that one test of this fixture sets do not
        // reach the next one's defaults.
        for (int32_t& flag : productFlags)
            flag = 0;
    }
    void TearDown() override
    {
        birthMonth = 0;
        birthDay = 0;
    }

    restest::Folder folder_;
};

TEST_F(UserFile, ANewPlayersFileAndItsFirstSave)
{
    const std::string path = folder_.winPath("user3.dat");
    {
        // Opening a path with no file writes the header at once but no record: the file is 86
        // bytes long until the first save.
        StudioUserFile file(path.c_str());
        EXPECT_EQ(file.header.version, 272);
        EXPECT_EQ(file.recordChanged, 1);
        const std::vector<uint8_t> made = folder_.read("user3.dat");
        ASSERT_EQ(made.size(), kHeader);
        EXPECT_EQ(made, headerBytes(0, 0, {0, 1, 2, 0}));

        // With no record in the file the defaults stay, yet reading still clears the changed mark
        // that the constructor set.
        file.readRecord();
        EXPECT_EQ(file.recordChanged, 0);
        EXPECT_EQ(file.record.birthMonth, 6);
        file.save();
    }
    // The first save adds the record behind the header: 86 + 11778 = 11864 bytes.
    const std::vector<uint8_t> saved = folder_.read("user3.dat");
    ASSERT_EQ(saved.size(), kHeader + kRecord);
    const uint8_t* record = saved.data() + kHeader;
    // A new record is zero but for the birth month at offset 24, the day at 26, and the four
    // signed bytes 50 to 53, which are -1 and so 0xFF on disk.
    std::vector<uint8_t> expected(kRecord, 0);
    expected[24] = 6;
    expected[26] = 3;
    for (size_t i = 50; i <= 53; ++i)
        expected[i] = 0xFF;
    EXPECT_EQ(std::vector<uint8_t>(record, record + kRecord), expected);

    // Read back, the record is the one saved.
    birthMonth = 0;
    // The global month is 0 by now, so the 6 read below can come only from the file.
    StudioUserFile again(path.c_str());
    again.readRecord();
    EXPECT_EQ(again.record.birthMonth, 6);
    EXPECT_EQ(again.record.birthDay, 3);
    EXPECT_EQ(again.record.calendarVisits, -1);
}

TEST_F(UserFile, ProductFlagsWhenTheDefaultsAreMade)
{
    productFlags[1] = 1;
    productFlags[3] = 1;
    // The flags are copied while the object is constructed; no readRecord is needed before the
    // record shows them.
    StudioUserFile file(folder_.winPath("u.dat").c_str());
    EXPECT_EQ(file.record.productIntroduced[0], 0);
    EXPECT_EQ(file.record.productIntroduced[1], 1);
    EXPECT_EQ(file.record.productIntroduced[3], 1);
}

TEST_F(UserFile, ForeignShortAndExactFiles)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t sizeAfterOpen;
    };
    // Its first two bytes read as version 0x4141, not 272, so the file is not taken for a user
    // file.
    std::vector<uint8_t> foreign(5000, 0x41);
    std::vector<uint8_t> shortHeader = headerBytes(1, 0, {0, 1, 2, 0});
    // The version is right but the entries break off after 50 of the 86 bytes.
    shortHeader.resize(50);
    const Case cases[] = {
        {"another program's file", foreign, kHeader},
        {"a short header", shortHeader, kHeader},
        {"an empty file", {}, kHeader},
        {"exactly a header", headerBytes(1, 0, {0, 1, 2, 0}), kHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.write("f.dat", c.bytes);
        StudioUserFile file(path.c_str());
        EXPECT_EQ(file.header.version, 272);
        // The foreign file shrinks from 5000 bytes to 86: it is replaced as a whole, not
        // overwritten at its start.
        EXPECT_EQ(folder_.read("f.dat").size(), c.sizeAfterOpen);
        // Nothing to read: the record keeps its defaults.
        file.readRecord();
        EXPECT_EQ(file.record.birthMonth, 6);
        EXPECT_EQ(file.record.rhythmVisits, -1);
    }
}

TEST_F(UserFile, TheHeaderIsWrittenOnlyWhenChanged)
{
    std::vector<uint8_t> bytes = headerBytes(1, 0, {0, 1, 2, 0});
    // Bytes in entry 0 that a header made anew would not have, so a needless rewrite from defaults
    // would show in the comparison.
    std::memcpy(bytes.data() + 6, "Ann", 3);
    bytes.resize(kHeader + kRecord, 0);
    // Record offset 6 is the tune index, here the low byte of a 16-bit value.
    bytes[kHeader + 6] = 7;
    const std::string path = folder_.write("u.dat", bytes);
    {
        StudioUserFile file(path.c_str());
        file.readRecord();
        EXPECT_EQ(file.record.tuneIndex, 7);
        file.header.entryCount = 3;  // changed in memory, not marked
        file.record.tuneIndex = 2;
        // Writes the record but leaves the header on disk, since headerChanged is not set although
        // the count in memory is now 3.
        file.save();
        const std::vector<uint8_t> saved = folder_.read("u.dat");
        EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + kHeader),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + kHeader));
        EXPECT_EQ(saved[kHeader + 6], 2);

        // The tune set to 4 after this is not saved, so the destructor must leave the 2 on disk
        // while it writes the count of 3.
        file.headerChanged = 1;
        file.record.tuneIndex = 4;
    }
    // The destructor writes the changed header, not the record.
    const std::vector<uint8_t> closed = folder_.read("u.dat");
    // Byte 2 is the low byte of the count.
    EXPECT_EQ(closed[2], 3);
    EXPECT_EQ(closed[kHeader + 6], 2);
}

TEST_F(UserFile, OtherSlotsAreKept)
{
    std::vector<uint8_t> bytes = headerBytes(2, 1, {0, 1, 2, 0});
    // Two records and 10 bytes behind them. Current entry 1 names slot 1, so the save may touch
    // only offsets 11864 to 23641.
    bytes.resize(kHeader + 2 * kRecord + 10, 0x55);
    const std::string path = folder_.write("u.dat", bytes);
    StudioUserFile file(path.c_str());
    file.readRecord();
    // The year has no range to be brought into, so the filler comes through the reading unchanged.
    EXPECT_EQ(file.record.lastVisitYear, 0x5555);
    file.record.lastVisitYear = 2024;
    file.save();
    const std::vector<uint8_t> saved = folder_.read("u.dat");
    ASSERT_EQ(saved.size(), bytes.size());
    EXPECT_EQ(saved[kHeader + kRecord + 22], 2024 & 0xFF);
    // Slot 1 itself is left out of both comparisons, since reading may mend its other fields. The
    // header with slot 0 and the 10 bytes at the end must be the same as before.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + kHeader + kRecord, bytes.begin()));
    EXPECT_TRUE(std::equal(saved.begin() + kHeader + 2 * kRecord, saved.end(), bytes.begin() + kHeader + 2 * kRecord));
}

TEST_F(UserFile, TheRecordUsedIsOneTheFileHolds)
{
    // Marks the cases where the file holds no record, so a new one is used and saved in slot 0.
    constexpr int16_t kFresh = -1;
    struct Case {
        const char* name;
        int16_t current;
        int16_t slots[4];
        int32_t records;      // whole records after the header
        int16_t readSlot;     // the record read (kFresh: a new one), then saved
        int16_t afterCurrent; // the header as written back
        int16_t afterSlots[4];
    };
    // The current entry is kept when it is one of the four and its slot is held; slot 0 will do
    // even in a file with no records. Otherwise the first entry naming slot 0 becomes current: {3,
    // 1, 2, 0} with one record moves from entry 0 to entry 3. If no entry names slot 0, the
    // current entry, or entry 0 if the number is out of range, is given it: {-5, 1, 7, 3} at entry
    // 2 becomes {-5, 1, 0, 3}.
    const Case cases[] = {
        {"current entry 0", 0, {0, 1, 2, 0}, 1, 0, 0, {0, 1, 2, 0}},
        {"current entry 1", 1, {0, 1, 2, 0}, 1, 0, 0, {0, 1, 2, 0}},
        {"current entry 2", 2, {0, 1, 2, 0}, 1, 0, 0, {0, 1, 2, 0}},
        {"current entry 3 shares slot 0", 3, {0, 1, 2, 0}, 1, 0, 3, {0, 1, 2, 0}},
        {"current entry 500", 500, {0, 1, 2, 0}, 1, 0, 0, {0, 1, 2, 0}},
        {"current entry -1", -1, {0, 1, 2, 0}, 1, 0, 0, {0, 1, 2, 0}},
        {"entry 0's slot 3", 0, {3, 1, 2, 0}, 1, 0, 3, {3, 1, 2, 0}},
        {"entry 0's slot 300", 0, {300, 1, 2, 0}, 1, 0, 3, {300, 1, 2, 0}},
        {"no entry names slot 0", 2, {-5, 1, 7, 3}, 1, 0, 2, {-5, 1, 0, 3}},
        {"current entry 500, no entry on slot 0", 500, {1, 2, 3, 1}, 2, 0, 0, {0, 2, 3, 1}},
        {"the header only", 0, {0, 1, 2, 0}, 0, kFresh, 0, {0, 1, 2, 0}},
        {"the header only, current entry 3", 3, {0, 1, 2, 0}, 0, kFresh, 3, {0, 1, 2, 0}},
        {"the header only, current entry 1", 1, {0, 1, 2, 0}, 0, kFresh, 0, {0, 1, 2, 0}},
        {"four records, entry 1 on entry 3's slot", 1, {0, 3, 1, 3}, 4, 3, 1, {0, 3, 1, 3}},
        {"four records, entry 1 on entry 0's slot", 1, {0, 0, 2, 0}, 4, 0, 1, {0, 0, 2, 0}},
        {"four records, current entry 2", 2, {0, 1, 2, 0}, 4, 2, 2, {0, 1, 2, 0}},
        {"two records, entry 1's slot 3 not held", 1, {0, 3, 1, 3}, 2, 0, 0, {0, 3, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole records told apart by their tune (5 + slot).
        std::vector<uint8_t> bytes = headerBytes(1, c.current, c.slots);
        for (int32_t slot = 0; slot < c.records; ++slot) {
            // The tool returns a whole file, header and one record, so the record is taken from
            // kHeader on.
            std::vector<uint8_t> record = tools::newStudioUserFile();
            // Tunes 5 to 8 for slots 0 to 3 are in range, so reading does not mend them, and they
            // differ from the 0 of a new record and the 2 saved below.
            record[kHeader + 6] = uint8_t(5 + slot);
            bytes.insert(bytes.end(), record.begin() + kHeader, record.end());
        }
        const std::string path = folder_.write("d.dat", bytes);
        // What the disk must hold once the file is open: the mended header over the same records.
        std::vector<uint8_t> after = headerBytes(1, c.afterCurrent, c.afterSlots);
        after.insert(after.end(), bytes.begin() + kHeader, bytes.end());
        {
            StudioUserFile file(path.c_str());
            file.readRecord();
            EXPECT_EQ(file.record.tuneIndex, c.readSlot == kFresh ? 0 : 5 + c.readSlot);
            // A mended header is written back at once, the records untouched.
            const std::vector<uint8_t> now = folder_.read("d.dat");
            ASSERT_GE(now.size(), bytes.size());
            EXPECT_TRUE(std::equal(after.begin(), after.end(), now.begin()));
            file.record.tuneIndex = 2;
            file.save();
        }
        // The save writes the record read, in its slot, and nothing else.
        const size_t slot = size_t(std::max<int16_t>(c.readSlot, 0));
        // For a new record the slot is taken as 0 and a file with a header only grows to 11864
        // bytes. Where the slot is held, the size stays as it is.
        after.resize(std::max(after.size(), kHeader + (slot + 1) * kRecord), 0);
        if (c.readSlot == kFresh) {
            const std::vector<uint8_t> fresh = tools::newStudioUserFile();
            std::copy(fresh.begin() + kHeader, fresh.end(), after.begin() + kHeader);
            // The tool's record lacks this player's birthday, which the program's defaults take
            // from the globals set in SetUp.
            put16(after, 24 + kHeader, 6);
            put16(after, 26 + kHeader, 3);
        }
        // The one byte that differs in a held record. For slot 3 it is at 86 + 3 * 11778 + 6 =
        // 35426.
        after[kHeader + slot * kRecord + 6] = 2;
        // Compared after the block has closed the file, so anything the destructor wrote counts
        // too.
        EXPECT_EQ(folder_.read("d.dat"), after);
    }
    // A record the header in memory gives no place is said, not skipped.
    EventLog log;
    // Opens the file the last case left: slots {0, 3, 1, 3}, two records, current entry 0.
    StudioUserFile file(folder_.winPath("d.dat").c_str());
    const std::vector<uint8_t> before = folder_.read("d.dat");
    // Set after opening, so the mending done there no longer helps; save has to notice that entry
    // 9 has no slot.
    file.header.currentEntry = 9;
    file.save();
    EXPECT_EQ(log.lines("save-failed"), std::vector<std::string>{"save-failed " + folder_.winPath("d.dat")});
    EXPECT_EQ(folder_.read("d.dat"), before);
    // An entry number outside 0 to 3 gives -1.
    EXPECT_EQ(file.getEntrySlot(4), -1);
    EXPECT_EQ(file.getEntrySlot(-1), -1);
    // The slot is given as the header names it, even though this file holds no record 3.
    EXPECT_EQ(file.getEntrySlot(1), 3);
}

TEST_F(UserFile, EveryFieldOutsideItsRangeTakesANewRecordsValueAndIsWrittenBack)
{
    // Installed when the record is read: a new record counts it introduced.
    productFlags[1] = 1;
    // Record offsets of the first month page (slot 1), its first sticker
    // and its first cell.
    constexpr size_t kPage = 65 + 780;
    // A page is 780 bytes and the pages start at offset 65. Stickers take 16 bytes each from 20 to
    // 500, room for 30, which is why a count of 31 is refused.
    constexpr size_t kSticker = kPage + 20;
    // Cells take 4 bytes each from 500 to the page's end at 780, room for 70, which is why a count
    // of 71 is refused.
    constexpr size_t kCell = kPage + 500;
    struct Case {
        const char* name;
        // Each is offset=value, or offset:16=value for a 16-bit field. A four-byte -1 is given as
        // two 16-bit halves.
        std::vector<std::string> fields;  // assignments to a new player's record
        size_t offset;                    // what is read back: `width` bytes here
        size_t width;
        int32_t expected;                 // little-endian, sign-extended over the width
    };
    // Several limits are tried from both sides: tune 8 stays and 9 goes, theme 42 stays and 43
    // goes, tip byte 127 stays and 128 goes. A sticker is judged as a whole, so one bad position
    // clears its 16 bytes, not just the coordinate.
    const Case cases[] = {
        {"tune 9", {"6:16=9"}, 6, 2, 0},
        {"tune 8 (none) is kept", {"6:16=8"}, 6, 2, 8},
        {"a toy in state 5", {"8:16=5"}, 8, 2, 0},
        {"a toy in state -1", {"16:16=-1"}, 16, 2, 0},
        {"last visit on day 32", {"18:16=32"}, 18, 2, 0},
        {"last visit in month 11", {"20:16=11"}, 20, 2, 0},
        {"last visit in January (-1) is kept", {"20:16=-1"}, 20, 2, -1},
        {"last visit year is any", {"22:16=-9"}, 22, 2, -9},
        {"birth month 13", {"24:16=13"}, 24, 2, 6},
        {"birth day -1", {"26:16=-1"}, 26, 2, 3},
        {"an installed product introduced 2", {"31=2"}, 31, 1, 1},
        {"a missing product introduced 9", {"32=9"}, 32, 1, 0},
        {"a tried flag 2", {"40=2"}, 40, 1, 0},
        {"tempo 3", {"41:16=3"}, 41, 2, 0},
        {"a composer feature 5", {"49=5"}, 49, 1, 0},
        {"calendar greeting 9", {"50=9"}, 50, 1, -1},
        {"calendar greeting 3 is kept", {"50=3"}, 50, 1, 3},
        {"painting greeting -2", {"51=-2"}, 51, 1, -1},
        {"painting greeting 4", {"51=4"}, 51, 1, -1},
        {"composer visits -2", {"52=-2"}, 52, 1, -1},
        {"composer visits 2", {"52=2"}, 52, 1, -1},
        {"rhythm visits 4", {"53=4"}, 53, 1, -1},
        {"calendar pictures 15", {"54=15"}, 54, 1, 0},
        {"last calendar picture 15", {"55=15"}, 55, 1, 0},
        {"paintings 200", {"56=200"}, 56, 1, 0},
        {"last painting 14 is kept", {"57=14"}, 57, 1, 14},
        {"last month page 15", {"58=15"}, 58, 1, 0},
        {"a calendar hint 2", {"64=2"}, 64, 1, 0},
        {"month page slot 0 used", {"65=1"}, 65, 1, 0},
        {"a page in month 12", {std::to_string(kPage) + "=12"}, kPage, 4, 0},
        {"a page's theme 14", {std::to_string(kPage + 8) + "=14"}, kPage + 8, 4, 0},
        {"a page's theme 43", {std::to_string(kPage + 8) + "=43"}, kPage + 8, 4, 0},
        {"a page's own picture 28 (42) is kept", {std::to_string(kPage + 8) + "=42"}, kPage + 8, 4, 42},
        {"31 stickers counted", {std::to_string(kPage + 12) + "=31"}, kPage + 12, 4, 0},
        {"71 marks counted", {std::to_string(kPage + 16) + "=71"}, kPage + 16, 4, 0},
        {"-1 marks counted", {std::to_string(kPage + 16) + ":16=-1", std::to_string(kPage + 18) + ":16=-1"},
         kPage + 16, 4, 0},
        {"a bin sticker on the page",
         {std::to_string(kSticker) + ":16=16450", std::to_string(kSticker + 4) + "=100",
          std::to_string(kSticker + 8) + "=100"},
         kSticker, 16, 0},
        {"a sticker off the picture",
         {std::to_string(kSticker) + ":16=16250", std::to_string(kSticker + 4) + "=100",
          std::to_string(kSticker + 8) + ":16=400"},
         kSticker, 16, 0},
        {"a sticker on the picture is kept",
         {std::to_string(kSticker) + ":16=16250", std::to_string(kSticker + 4) + "=100",
          std::to_string(kSticker + 8) + "=100"},
         kSticker, 2, 16250},
        {"a big mark as a small one", {std::to_string(kCell) + ":16=16740"}, kCell, 4, 0},
        {"a small mark as a big one", {std::to_string(kCell + 4) + ":16=16701"}, kCell + 4, 4, 0},
        {"a mark past the last", {std::to_string(kCell + 4) + ":16=16748"}, kCell + 4, 4, 0},
        {"painting tip byte with bit 0x80", {"11765=128"}, 11765, 1, 0},
        {"tool bits in a later tip byte", {"11766=1"}, 11766, 1, 0},
        {"every tool used, tip given and used is kept", {"11765=127"}, 11765, 1, 127},
        {"a rhythm feature byte 1", {"11773=1"}, 11773, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = tools::newStudioUserFile();
        for (const std::string& field : c.fields) {
            std::string error;
            ASSERT_TRUE(tools::setStudioRecordField(bytes, field, error)) << error;
        }
        // Starts from the bytes as written, so a change to a field outside the case's width fails
        // as well.
        std::vector<uint8_t> expected = bytes;
        // Birth month 13 becomes the bytes 6, 0, and a kept -1 is FF FF. Past the fourth byte
        // zeros are expected, as for a dropped sticker; the test on i also keeps the shift below
        // 32, beyond which it is undefined.
        for (size_t i = 0; i < c.width; ++i)
            expected[kHeader + c.offset + i] = uint8_t(i < 4 ? uint32_t(c.expected) >> (8 * i) : 0);
        const std::string path = folder_.write("r.dat", bytes);
        StudioUserFile file(path.c_str());
        file.readRecord();
        // Compares the struct's memory with the file's bytes, which holds only while the struct
        // has exactly the layout of a record on disk.
        const auto* record = reinterpret_cast<const uint8_t*>(&file.record);
        EXPECT_EQ(std::vector<uint8_t>(record, record + kRecord),
                  std::vector<uint8_t>(expected.begin() + kHeader, expected.end()));
        // The file holds the record as mended; one in range is not written.
        EXPECT_EQ(folder_.read("r.dat"), expected);
        // The mended record was already written while reading, so nothing is left to save.
        EXPECT_EQ(file.recordChanged, 0);
    }
}

// A file that is there but cannot be read (its read stops on an I/O
// error): said once as such, with why in the log, and neither replaced nor
// written over by the run's saves.
TEST_F(UserFile, AFileThatCannotBeReadIsSaidOnceAndKept)
{
    EventLog log;
    // The failure is shown in a message box, which here runs on the headless display and is read
    // back from the log.
    uitest::HeadlessWorld world;
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    std::vector<uint8_t> bytes = headerBytes(1, 0, {0, 1, 2, 0});
    // A complete file of the right version, so the read error is the one reason for refusing it.
    bytes.resize(kHeader + kRecord, 7);
    const std::string path = folder_.write("u.dat", bytes);
    // Makes reads of the players' files fail with EIO until it is cleared below.
    host::setPlayersReadProbe([](uint64_t) { return EIO; });
    {
        StudioUserFile file(path.c_str());
        // The version field doubles as the state of the object: this value marks a file that could
        // not be read, and the saves below must then leave the disk alone.
        EXPECT_EQ(file.header.version, StudioUserFile::kVersionFileError);
        // Gives the defaults, as with a new player, so play can go on.
        file.readRecord();
        EXPECT_EQ(file.record.birthMonth, 6);
        file.record.tuneIndex = 3;
        file.save();
        // Marked so that this save, and the destructor after it, have a header to write as well as
        // a record.
        file.headerChanged = 1;
        file.save();
    }
    // Cleared after the object is gone, so its destructor still runs under the error, and before
    // the file is read back. The probe is global and would otherwise reach later tests.
    host::setPlayersReadProbe(nullptr);
    // Neither the saves nor the destructor replaced what was there.
    EXPECT_EQ(folder_.read("u.dat"), bytes);
    const std::vector<std::string> said = log.lines("message-box");
    ASSERT_EQ(said.size(), 1u);
    // The quoted path loses its opening quote because in the message it stands inside a quotation
    // that began before "Unable".
    EXPECT_NE(said[0].find("\"Unable to read " + host::quotedForLog(path).substr(1)), std::string::npos) << said[0];
    EXPECT_EQ(log.lines("variables-file"),
              std::vector<std::string>{"variables-file not read: " + path + ": Input/output error"});
}

// Kim removed (the launcher's removal, qvusers remove) while the program
// plays for her, before her user file's first open (which makes it) or
// after it, or her number given to another child since: nothing of hers
// is saved again, her file and pictures neither, the log says why, and
// she is told nothing.
TEST_F(UserFile, APlayerRemovedWhileSheIsPlayingGetsNoFileBack)
{
    struct Row {
        const char* what;
        bool afterOpen;
        bool numberReused;
    };
    const Row rows[] = {
        {"removed before the file's first open", false, false},
        {"removed after it", true, false},
        {"removed, her number another child's", true, true},
    };
    // Writes a roster whose one player is user3 under the given name, so calling it again after a
    // removal gives the same number to another child.
    const auto writeRoster = [this](const char* name) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(
            {{"totalUsers", "1"}, {"currentUser", "user3"}, {"newUserID", "4"}, {"user3", name}}, 109, bytes, error));
        folder_.write("USERS.DAT", bytes);
    };
    const host::PlayersFiles files = host::playersFilesIn(folder_.winFolder() + "\\");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EventLog log;
        uitest::HeadlessWorld world;
        OMApp app(2, OMRect(0, 0, 640, 480), 8);
        writeRoster("Kim");
        // Number, name and file path together say who is playing; they stay set to Kim after the
        // removal, as in a program still running for her.
        playerNumber = 3;
        playerName = "Kim";
        userFilePath = folder_.winPath("user3.dat");
        const auto removeKim = [&files] {
            EXPECT_EQ(host::removePlayer(files, 3, "Kim", std::string::npos).outcome, host::RosterOutcome::Done);
        };
        // Opening a missing file normally creates it, so this row checks that the constructor does
        // not do so for a player who is gone.
        if (!row.afterOpen)
            removeKim();
        {
            StudioUserFile file(userFilePath.c_str());
            // Here the open made user3.dat, and the removal deletes it while the object is still
            // in use.
            if (row.afterOpen) {
                EXPECT_TRUE(folder_.exists("user3.dat"));
                removeKim();
            }
            // user3 is on the roster again, but as Zed. Looking up the number alone would let
            // Kim's data be saved into the other child's file, so the name has to match too.
            if (row.numberReused)
                writeRoster("Zed");
            file.readRecord();
            file.record.tuneIndex = 3;
            // Record and header are both marked as changed, so save and then the destructor each
            // have something they would write.
            file.recordChanged = 1;
            file.save();
            file.headerChanged = 1;
            OMMemCanvas canvas(7, 5, 8);
            // The picture goes by the same roster check as the user file; its path for picture 1
            // is user3P1.dat.
            EXPECT_FALSE(writePicture(picturePath(1), &canvas));
        }
        // Reset after the block, so the destructor still ran with Kim as the player, and before
        // later tests see the globals.
        playerNumber = 0;
        playerName.clear();
        userFilePath.clear();
        EXPECT_FALSE(folder_.exists("user3.dat"));
        EXPECT_FALSE(folder_.exists("user3P1.dat"));
        // A refused save for a removed player is neither shown to her nor logged as save-failed;
        // it is found under variables-file instead.
        EXPECT_TRUE(log.lines("message-box").empty());
        EXPECT_TRUE(log.lines("save-failed").empty());
        const std::vector<std::string> said = log.lines("variables-file");
        const std::string notSaved = "variables-file not saved: " + folder_.winPath("user3") + "P1.dat: user3 is not "
                                                                                              "on the roster";
        // Searched for among the lines, since other refused writes may be logged too. The wording
        // is the same when the number belongs to another child.
        EXPECT_NE(std::find(said.begin(), said.end(), notSaved), said.end()) << said.size();
    }
}

TEST_F(UserFile, NoNameOrNoFolder)
{
    StudioUserFile unnamed("");
    EXPECT_EQ(unnamed.header.version, StudioUserFile::kVersionNoName);
    // The header in memory still has the default slots {0, 1, 2, 0}, although there is no file
    // behind it.
    EXPECT_EQ(unnamed.getEntrySlot(2), 2);
    unnamed.readRecord();
    // Neither reading nor saving needs a file here; the record keeps its defaults.
    unnamed.save();
    EXPECT_EQ(unnamed.record.birthDay, 3);

    // The folder does not exist, so the file cannot be made. This gives the file error state, not
    // the state for a missing name.
    const std::string missing = folder_.winPath("none\\u.dat");
    StudioUserFile unwritable(missing.c_str());
    EXPECT_EQ(unwritable.header.version, StudioUserFile::kVersionFileError);
    unwritable.save();
    // The save does not create the missing folder either.
    EXPECT_FALSE(folder_.exists("none"));

    // A name too long for its text is no name.
    const std::string longName = folder_.winPath(std::string(300, 'x'));
    StudioUserFile tooLong(longName.c_str());
    EXPECT_EQ(tooLong.header.version, StudioUserFile::kVersionNoName);
}

} // namespace
