/*
 * Checks the variables file: a 4-byte used count followed by 68-byte records of name, value and
 * time stamp. Most tests build the bytes with the varrecords helpers, parse them and look at the
 * records, the lookups or the bytes written back. The stored count is taken as it stands and
 * steers findVariable, while scanVariable ignores it. The last test works on a real file, through
 * the open and save functions it passes in.
 */
#include "formats/variables_file.h"

#include "tests/formats/variables_records.h"
#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using formats::VariablesFile;
using varrecords::Record;

// now is the time stamp given to records that the bytes do not fill.
VariablesFile parse(const std::vector<uint8_t>& bytes, int32_t capacity, int32_t now = 7)
{
    return VariablesFile::fromBytes(formats::ByteView{bytes.data(), bytes.size()}, capacity, now);
}

std::FILE* openPlain(std::string_view path, const char* mode)
{
    // A string_view need not end in a zero byte, which fopen requires, hence the copy.
    return std::fopen(std::string(path).c_str(), mode);
}

// The whole file at once, as the programs' safe save writes it.
bool savePlain(std::string_view path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(std::string(path).c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may fail only at that point.
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> fileContent(const std::string& path)
{
    // A file that cannot be opened reads as empty here, not as an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeContent(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // file can be read straight after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(VariablesFileTest, ReadsAndWritesTheRecordsByteForByte)
{
    // The literal is split after \0 because "\006" would be read as one octal escape. The length
    // 13 is 4 + 1 + 8, which keeps the text behind the zero byte.
    const std::vector<Record> records = {
        {"totalUsers", "2", 1000},
        {"empty", " ", 5},
        {"user3", std::string("Cara\0" "06/12/21", 13), -1},
        {std::string(32, 'n'), std::string(32, 'v'), 0x12345678},  // texts without a zero byte
    };
    const std::vector<uint8_t> bytes = varrecords::fileBytes(3, records, 6);
    const VariablesFile file = parse(bytes, 6);

    EXPECT_EQ(file.usedCount(), 3);
    ASSERT_EQ(file.capacity(), 6);
    EXPECT_EQ(formats::recordName(file.record(0)), "totalUsers");
    EXPECT_EQ(file.record(2).timeStamp, -1);
    EXPECT_EQ(formats::recordValue(file.record(2)), "Cara");
    EXPECT_EQ(formats::recordName(file.record(3)), std::string(32, 'n'));
    EXPECT_EQ(formats::recordValue(file.record(3)), std::string(32, 'v'));
    EXPECT_TRUE(formats::isFreeRecord(file.record(1)));
    // The value above reads only up to its zero byte, yet the date behind it must be kept and
    // written back.
    EXPECT_EQ(file.toBytes(), bytes);
}

TEST(VariablesFileTest, NewFileHoldsResetRecords)
{
    const VariablesFile made(109, 1234);
    const std::vector<uint8_t> bytes = made.toBytes();
    // 4 + 68 * 109 = 7416; likewise 4 + 68 * 100 = 6804 below.
    EXPECT_EQ(bytes.size(), 7416u);
    const std::vector<Record> free(109, varrecords::freeRecord(1234));
    EXPECT_EQ(bytes, varrecords::fileBytes(0, free, 109));
    EXPECT_EQ(formats::variablesFileSize(100), 6804u);
}

TEST(VariablesFileTest, ShortFileLeavesTheRestReset)
{
    std::vector<uint8_t> bytes = varrecords::fileBytes(2, {{"a", "1", 3}, {"b", "2", 4}, {"c", "3", 5}}, 3);
    // Record 2 cut after its name, and cut after its value: either way it is
    // not held whole and stays free.
    for (const size_t cut : {size_t(3), size_t(67)}) {
        SCOPED_TRACE(cut);
        // Record 2 starts at 4 + 68 * 2 = 140 and needs 208 bytes in all, so even a cut of 67
        // leaves it one byte short.
        bytes.resize(4 + 68 * 2 + cut);
        const VariablesFile file = parse(bytes, 5, 99);

        // The count comes from the file's head and is not worked out again from the records that
        // were read.
        EXPECT_EQ(file.usedCount(), 2);
        EXPECT_EQ(formats::recordName(file.record(1)), "b");
        EXPECT_EQ(file.record(1).timeStamp, 4);
        EXPECT_TRUE(formats::isFreeRecord(file.record(2)));
        EXPECT_EQ(formats::recordValue(file.record(2)), " ");
        EXPECT_EQ(file.record(2).timeStamp, 99);
        EXPECT_EQ(file.findVariable("c"), -1);
        EXPECT_TRUE(formats::isFreeRecord(file.record(4)));
    }

    EXPECT_EQ(parse({1, 0}, 2).usedCount(), 0);  // too short for its count
    // The capacity is the caller's choice and does not shrink with the data.
    EXPECT_EQ(parse({}, 2).capacity(), 2);
}

TEST(VariablesFileTest, CapacityIsClamped)
{
    EXPECT_EQ(VariablesFile(-3, 0).capacity(), 0);
    EXPECT_EQ(VariablesFile(5000, 0).capacity(), formats::kMaxVariablesCapacity);
    // With no records, only the 4-byte count is written.
    EXPECT_EQ(VariablesFile(0, 0).toBytes().size(), 4u);
}

TEST(VariablesFileTest, LookupStopsAtTheFirstFreeRecordOnceTheCountIsSeen)
{
    // a, free, b, free, c
    const std::vector<Record> records = {
        {"a", "1"}, varrecords::freeRecord(), {"b", "2"}, varrecords::freeRecord(), {"c", "3"}};
    struct Case {
        int32_t count;
        const char* name;
        int32_t found;
        int32_t firstEmpty;
    };
    // With count 3, "b" is found: at the free record 1 only one used record has been seen, so the
    // scan goes on. With count 1 that is enough, and it stops there. With count 2 it passes record
    // 1, and record 3 cannot stop it although two have been seen by then, so "c" is reached at 4.
    // "empty" is the name of free records and is not found as a variable.
    const Case cases[] = {
        {3, "b", 2, 1},
        {3, "c", 4, 1},
        {1, "b", -1, 1},   // one used record seen when the first free one comes
        {2, "c", 4, 1},    // only the first free record can stop the lookup
        {0, "a", -1, -1},  // nothing scanned
        {3, "d", -1, 1},
        {3, "empty", -1, 1},
    };
    for (const Case& c : cases) {
        const VariablesFile file = parse(varrecords::fileBytes(c.count, records, 5), 5);
        // -2 is no possible result, so an output left unset would show.
        int32_t firstEmpty = -2;
        EXPECT_EQ(file.findVariable(c.name, &firstEmpty), c.found) << c.count << " " << c.name;
        EXPECT_EQ(firstEmpty, c.firstEmpty) << c.count << " " << c.name;
    }
}

TEST(VariablesFileTest, ReadsScanEveryRecord)
{
    const std::vector<Record> records = {
        varrecords::freeRecord(), {"user4", std::string("Dan\0" "01/02/20", 12)}, {"user4", "second"}};
    const VariablesFile file = parse(varrecords::fileBytes(0, records, 4), 4);
    EXPECT_EQ(file.scanVariable("user4"), 1);  // found although the count is 0
    // Of two records with one name the first wins, and its value ends at the zero byte.
    EXPECT_EQ(file.valueOf("user4"), "Dan");
    // A missing variable reads as the text "empty", the same text that names a free record.
    EXPECT_EQ(file.valueOf("user5"), "empty");
    // Unlike findVariable, this scan does match a free record by its name.
    EXPECT_EQ(file.scanVariable("empty"), 0);
    EXPECT_EQ(file.findVariable("user4"), -1);
}

TEST(VariablesFileTest, FreeRecordSearchWrapsOnce)
{
    const std::vector<Record> records = {varrecords::freeRecord(), {"a", "1"}, {"b", "2"}, varrecords::freeRecord()};
    const VariablesFile file = parse(varrecords::fileBytes(2, records, 4), 4);
    EXPECT_EQ(file.findFreeRecord(0), 0);
    EXPECT_EQ(file.findFreeRecord(1), 3);
    EXPECT_EQ(file.findFreeRecord(4), 0);  // past the end: from record 0

    const VariablesFile full = parse(varrecords::fileBytes(2, {{"a", "1"}, {"b", "2"}}, 2), 2);
    // The search starts at record 1, wraps to record 0 and then gives up, so a full file ends in
    // -1 and not in an endless loop.
    EXPECT_EQ(full.findFreeRecord(1), -1);
}

class VariablesFileOpenTest : public ::testing::Test {
protected:
    // Must stay declared before path, which is built from it; members are initialised in this
    // order.
    hosttest::TempFolder folder;
    std::string path = folder / "USERS.DAT";
};

TEST_F(VariablesFileOpenTest, WriteBackKeepsRecordsPastTheCapacity)
{
    std::vector<Record> records(109);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = Record{"v" + std::to_string(i), std::to_string(i), int32_t(i)};
    const std::vector<uint8_t> original = varrecords::fileBytes(109, records, 109);
    writeContent(path, original);

    // Only 100 of the 109 records are held in memory; the other nine exist only in the file on
    // disk.
    auto file = std::optional<VariablesFile>(parse(original, 100));
    formats::resetRecord(file->record(3), 77);
    // The count covers the whole file, not just the records held: 109 less the one reset above.
    file->setUsedCount(108);
    ASSERT_TRUE(formats::writeVariablesFile(openPlain, savePlain, path, *file));

    const std::vector<uint8_t> written = fileContent(path);
    ASSERT_EQ(written.size(), original.size());
    EXPECT_EQ(varrecords::usedCount(written), 108);
    EXPECT_EQ(varrecords::recordAt(written, 3).name, "empty");
    EXPECT_EQ(varrecords::recordAt(written, 3).time, 77);
    // Record 100 starts at 4 + 68 * 100 = 6804; from there on the old bytes must be unchanged.
    EXPECT_TRUE(std::equal(written.begin() + 4 + 68 * 100, written.end(), original.begin() + 4 + 68 * 100));

    // Writing back needs an existing file: a missing one is a failure and must not be created.
    EXPECT_FALSE(formats::writeVariablesFile(openPlain, savePlain, folder / "missing.dat", *file));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.dat"));

    // A file shorter than the records grows to hold them all.
    writeContent(path, std::vector<uint8_t>(original.begin(), original.begin() + 50));
    ASSERT_TRUE(formats::writeVariablesFile(openPlain, savePlain, path, *file));
    // The 50 old bytes lie within the part that is replaced, so nothing of them is left and the
    // file is exactly the 6804 bytes of the 100 records.
    EXPECT_EQ(fileContent(path), file->toBytes());
}

} // namespace
