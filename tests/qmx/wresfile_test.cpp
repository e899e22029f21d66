// The library's container reader: both layouts, the name-table walk, the
// search by tag and number, whole and chunked loads, streams, the 15 slots
// and damaged files.
#include "qmxtest.h"

#include "formats/necontainer.h"

using namespace qmxtest;

namespace {

// i * 13 alone repeats every 256 bytes, and a load chunk of 10240 bytes is 40 such periods, so
// swapped chunks would look the same. i / 253 breaks that: byte 0 is 1, byte 10240 is 41.
std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + i / 253 + 1);
    return bytes;
}

// Resource data is placed and sized in units of 1 << shift bytes: 1 for shift 0, 16 for shift 4,
// 512 for shift 9.
tools::ContainerOptions shifted(int shift)
{
    tools::ContainerOptions options;
    options.alignShift = shift;
    return options;
}

// File offsets of the parts of a written container.
struct Parts {
    size_t table = 0;                       // the resource table
    std::vector<formats::TypeInfo> types;   // offsets within the table
    // Data offsets in the table are counted in units of 1 << shift bytes.
    uint16_t shift = 0;

    // A type's records follow its header directly. An index equal to the record count gives the
    // end of the records; a type that is not there throws from at().
    size_t nameInfo(size_t type, size_t index) const
    {
        return table + types.at(type).offset + formats::kTypeInfoSize + formats::kNameInfoSize * index;
    }
};

Parts partsOf(const std::vector<uint8_t>& bytes)
{
    Parts parts;
    const auto layout = formats::readContainerLayout({bytes.data(), bytes.size()});
    EXPECT_TRUE(layout);
    // Without a layout the parts stay empty, and a later nameInfo throws instead of pointing at a
    // wrong byte.
    if (!layout)
        return parts;
    parts.table = size_t(layout->tableSpan.offset);
    parts.shift = layout->table.alignShift;
    // Each entry gives the offset of the next; the walk stops at type id 0, which closes the
    // table, or at an entry that cannot be read.
    for (auto t = formats::readTypeInfo(layout->table, formats::kFirstTypeOffset); t && t->typeId != 0;
         t = formats::readTypeInfo(layout->table, t->next))
        parts.types.push_back(*t);
    return parts;
}

// The file offset of a name-table entry (the name table is type 0's data).
size_t nameEntry(const std::vector<uint8_t>& bytes, const Parts& parts, size_t entryOffset)
{
    // The first word of a record is its data offset in alignment units: with shift 4, a word of 32
    // means byte 512.
    return (size_t(get16(bytes, parts.nameInfo(0, 0))) << parts.shift) + entryOffset;
}

class WResFileTest : public QmxTest {
protected:
    // Gives 0 when the file does not open. A test that keeps one file open while writing another
    // has to give them different names.
    int16_t open(const std::vector<uint8_t>& bytes, const std::string& name = "c.dat")
    {
        return xLoadLibrary(folder_.write(name, bytes).c_str());
    }

    // The resource's block, or empty when it is not found or not loaded.
    std::vector<uint8_t> load(int16_t file, int16_t number, const char* type)
    {
        // The search comes directly before the load it serves, and its 0 means not found. Freeing
        // a null block is harmless, so a miss needs no way out of its own.
        const int16_t found = xFindResource(file, number, type);
        HGLOBAL mem = found ? xLoadResource(file, found) : nullptr;
        std::vector<uint8_t> bytes = blockBytes(mem);
        xFreeResource(mem);
        return bytes;
    }

    bool slotsFree() const
    {
        // A slot is free exactly when its hFile is null.
        return std::all_of(std::begin(gResFile), std::end(gResFile), [](const RESINFO& r) { return !r.hFile; });
    }

    Folder folder_;
};

// Longer than two chunks of 10240 bytes, so a load of it takes three reads.
const std::vector<uint8_t> kBig = pattern(30000);

std::vector<tools::ContainerResource> mixedResources()
{
    // The numbers are out of order within ASEQ, and the space in "snd " belongs to the tag.
    return {{"ASEQ", 100, "", kBig},
            {"ASEQ", 5, "", bytesOf("five")},
            {"WAVE", 7, "", bytesOf("wave seven")},
            {"snd ", 3, "", bytesOf("click")},
            {"NFNT", 1014, "", pattern(33)}};
}

TEST_F(WResFileTest, FindsAndLoadsEveryResourceWithItsPaddingAtEachAlignment)
{
    for (int shift : {0, 4, 9}) {
        SCOPED_TRACE(shift);
        const auto resources = mixedResources();
        const int16_t file = open(buildContainer(resources, shifted(shift)));
        ASSERT_GE(file, kResHandleBase);
        for (const auto& r : resources)
            EXPECT_EQ(load(file, int16_t(r.id), r.type.c_str()), padded(r.data, size_t(1) << shift))
                << r.type << " " << r.id;
        xFreeLibrary(file);
    }
}

TEST_F(WResFileTest, MissesWhatTheFileDoesNotHold)
{
    const int16_t file = open(buildContainer(mixedResources()));
    struct Miss {
        int16_t number;
        const char* type;
    };
    // Each row is close to a resource that exists: a tag cut short, a tag without its trailing
    // space, a number with its sign turned, a number under the wrong tag.
    for (const Miss& miss : {Miss{8, "WAVE"}, Miss{7, "WAV"}, Miss{3, "snd"}, Miss{100, "XXXX"}, Miss{-100, "ASEQ"},
                             Miss{0, "ASEQ"}, Miss{7, ""}, Miss{7, nullptr}})
        EXPECT_EQ(xFindResource(file, miss.number, miss.type), 0) << miss.number << " " << (miss.type ? miss.type : "null");
    EXPECT_EQ(xFindResource(0, 7, "WAVE"), 0);
    // Only one file is open, so this handle is in range but its slot is empty.
    EXPECT_EQ(xFindResource(int16_t(kResHandleBase + 3), 7, "WAVE"), 0);
    EXPECT_EQ(xLoadResource(file, 0), nullptr);
}

TEST_F(WResFileTest, LoadsInChunksWithTheSoundPumpBeforeEach)
{
    const int16_t file = open(buildContainer(mixedResources()));
    const int16_t found = xFindResource(file, 100, "ASEQ");
    // Cleared after opening and searching, so that only the pump calls of the load are counted.
    QMXTraceCalls().clear();
    HGLOBAL mem = xLoadResource(file, found);
    EXPECT_EQ(xSizeResource(mem), 30000u);
    EXPECT_EQ(countCalls("sndDoTimeSlice"), 3);   // 10240 + 10240 + 9520
    xFreeResource(mem);
}

TEST_F(WResFileTest, AThreeLetterTypeStepsElevenBytesPerNameEntry)
{
    // "ABC" comes first; with 12-byte steps WAVE would take a wrong tag.
    const std::vector<tools::ContainerResource> resources = {{"ABC", 1, "", bytesOf("one")},
                                                             {"ABC", 2, "", bytesOf("two")},
                                                             {"ABC", 3, "", bytesOf("three")},
                                                             {"WAVE", 9, "", bytesOf("nine")}};
    // The tag is part of its name-table entry, so the step depends on its length: 12 bytes for
    // four letters, 11 for three. Shift 0 keeps padding out of the compared data.
    const int16_t file = open(buildContainer(resources, shifted(0)));
    EXPECT_EQ(load(file, 2, "ABC"), bytesOf("two"));
    EXPECT_EQ(load(file, 9, "WAVE"), bytesOf("nine"));
}

TEST_F(WResFileTest, ATagInTwoTypeEntriesFindsTheNumbersOfBoth)
{
    std::vector<uint8_t> bytes =
        buildContainer({{"WAVE", 1, "", bytesOf("first")}, {"WAVF", 2, "", bytesOf("second")}}, shifted(0));
    // The second type's name-table entry (the second entry) names WAVE too.
    const Parts parts = partsOf(bytes);
    // 12 skips the first entry, and 9 is the place of the tag's last letter within an entry, so
    // "WAVF" turns into "WAVE".
    bytes.at(nameEntry(bytes, parts, 12 + 9)) = 'E';
    const int16_t file = open(bytes);
    EXPECT_EQ(load(file, 1, "WAVE"), bytesOf("first"));
    // The first WAVE entry has no number 2, so the search must go on to the next entry with that
    // tag instead of giving up.
    EXPECT_EQ(load(file, 2, "WAVE"), bytesOf("second"));
    // The tag comes from the name table alone, so the old one is gone.
    EXPECT_TRUE(load(file, 2, "WAVF").empty());
}

TEST_F(WResFileTest, FindsNumbersInATableThatIsNotSorted)
{
    std::vector<tools::ContainerResource> resources;
    // Ids with gaps and with neighbours: a search that halves the table or stops at the first
    // larger number would miss some once the order is turned round.
    for (uint16_t id : {3, 8, 20, 21, 400, 401, 9000})
        resources.push_back({"WAVE", id, "", bytesOf("wave " + std::to_string(id))});
    std::vector<uint8_t> bytes = buildContainer(resources, shifted(0));
    // Reverse the order of the WAVE type's records (type 1; type 0 is the name table).
    const Parts parts = partsOf(bytes);
    // A copy of the records is needed, since reversing them in place would overwrite those still
    // to be moved.
    std::vector<uint8_t> records(bytes.begin() + long(parts.nameInfo(1, 0)),
                                 bytes.begin() + long(parts.nameInfo(1, resources.size())));
    // A record is 12 bytes. For i = 0 the source is 12 * (7 - 1 - 0) = 72, the last record, so
    // 9000 comes first. Each record takes its data offset along, so the data stays where it is.
    for (size_t i = 0; i < resources.size(); ++i)
        std::copy_n(records.begin() + long(12 * (resources.size() - 1 - i)), 12,
                    bytes.begin() + long(parts.nameInfo(1, i)));
    const int16_t file = open(bytes);
    for (const auto& r : resources)
        EXPECT_EQ(load(file, int16_t(r.id), "WAVE"), r.data) << r.id;
}

TEST_F(WResFileTest, TheSingleTypeLayoutFindsOnlyItsFirstType)
{
    tools::ContainerOptions options = shifted(0);
    // With no name table the types are told apart by names kept in the resource table itself.
    options.nameTable = false;
    options.types = tools::TypeStorage::Named;
    const int16_t file = open(buildContainer({{"ASEQ", 1, "", bytesOf("aseq one")}, {"ASEQ", 2, "", bytesOf("two")},
                                              {"WAVE", 1, "", bytesOf("wave one")}},
                                             options));
    ASSERT_NE(file, 0);
    EXPECT_EQ(load(file, 2, "ASEQ"), bytesOf("two"));
    EXPECT_EQ(load(file, 1, "ASEQ"), bytesOf("aseq one"));
    // WAVE 1 must come back empty and not as ASEQ 1, which has the same number.
    EXPECT_TRUE(load(file, 1, "WAVE").empty());
}

TEST_F(WResFileTest, FifteenSlotsAreSharedByContainersAndStreams)
{
    const std::string path = folder_.write("c.dat", buildContainer(mixedResources()));
    std::vector<int16_t> handles;
    for (int i = 0; i < 8; ++i)
        handles.push_back(xLoadLibrary(path.c_str()));
    // Eight containers and seven streams make 15. Slots are given out lowest first, so handles 8
    // to 14 are the streams.
    for (int i = 0; i < 7; ++i)
        handles.push_back(xAccessResource(handles[0], xFindResource(handles[0], 7, "WAVE")));
    // A stream's handle carries its generation in the high byte.
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(handles[i] & 0xFF, int16_t(kResHandleBase + i));
    // With the slots full, a container and a stream are both refused with 0.
    EXPECT_EQ(xLoadLibrary(path.c_str()), 0);
    EXPECT_EQ(xAccessResource(handles[1], xFindResource(handles[1], 7, "WAVE")), 0);
    xClose(handles[10]);
    // Handle 10 was a stream, and a container takes over its slot. A container's handle has no
    // generation, so here the whole value is compared, not just the low byte.
    EXPECT_EQ(xLoadLibrary(path.c_str()), int16_t(kResHandleBase + 10));
}

TEST_F(WResFileTest, AStreamReadsItsResourceAndNothingBeyond)
{
    // Shift 0 leaves no padding after the ten letters, so a read that went too far would not stop
    // at filler bytes.
    const int16_t file = open(buildContainer(
        {{"WAVE", 1, "", bytesOf("abcdefghij")}, {"WAVE", 2, "", bytesOf("NEXT")}}, shifted(0)));
    const int16_t stream = xAccessResource(file, xFindResource(file, 1, "WAVE"));
    ASSERT_NE(stream, 0);
    char buffer[8] = {};
    std::string read;
    // Ten bytes read four at a time: the third read is cut to the 2 that remain, and the end is
    // reported as 0, not as an error.
    for (int32_t expected : {4, 4, 2, 0}) {
        const int32_t n = xRead(stream, buffer, 4);
        EXPECT_EQ(n, expected);
        // A negative result would turn into a huge size_t and make append read far outside the
        // buffer.
        read.append(buffer, size_t(std::max(n, 0)));
        // A load through the container between two reads moves nothing.
        EXPECT_EQ(load(file, 2, "WAVE"), bytesOf("NEXT"));
    }
    EXPECT_EQ(read, "abcdefghij");
    EXPECT_EQ(xRead(stream, nullptr, 4), 0);
    EXPECT_EQ(xRead(file, buffer, 4), 0);   // a container is no stream
    xClose(file);                            // nor closed as one
    EXPECT_EQ(load(file, 2, "WAVE"), bytesOf("NEXT"));
    xClose(stream);
    // The closed handle reads nothing although the container it came from is still open.
    EXPECT_EQ(xRead(stream, buffer, 4), 0);
}

TEST_F(WResFileTest, FreeingAContainerEndsItsStreams)
{
    const int16_t file = open(buildContainer(mixedResources()));
    const int16_t stream = xAccessResource(file, xFindResource(file, 7, "WAVE"));
    ASSERT_NE(stream, 0);
    xFreeLibrary(file);
    char buffer[4];
    EXPECT_EQ(xRead(stream, buffer, 4), 0);
    // The stream was not closed by hand, so its slot is free only because freeing the container
    // released it.
    EXPECT_TRUE(slotsFree());
}

TEST_F(WResFileTest, DamagedFilesDoNotOpen)
{
    const std::vector<uint8_t> good = buildContainer(mixedResources(), shifted(4));
    const Parts parts = partsOf(good);
    // The word at offset 60 of the DOS header holds the offset of the NE header.
    const size_t ne = get16(good, 60);
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // In the NE header, word 36 is where the resource table starts and word 38 where the next
    // table starts, which bounds it; one byte between them cannot hold the two-byte shift. In the
    // table, the first type's id follows the shift, and its count follows the id. Offset 0xFFFF in
    // 16-byte units is byte 1048560, far beyond this file. An id without its high bit is the
    // offset of a name, and 0x7FF0 lies outside the table.
    const Damage damages[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"text", [](auto& b) { b = bytesOf("just some text, not a container at all...."); }},
        {"cut in the NE header", [&](auto& b) { b.resize(ne + 20); }},
        {"no NE signature", [&](auto& b) { b.at(ne) = 'X'; }},
        {"table past the end", [&](auto& b) { put16(b, ne + 38, 0xFFF0); }},
        {"table shorter than its shift", [&](auto& b) { put16(b, ne + 38, get16(b, ne + 36) + 1); }},
        {"name table past the end", [&](auto& b) { put16(b, parts.nameInfo(0, 0), 0xFFFF); }},
        {"name table of two resources", [&](auto& b) { put16(b, parts.table + 2 + 2, 2); }},
        {"single type without its name", [&](auto& b) { put16(b, parts.table + 2, 0x7FF0); }},
    };
    for (const Damage& damage : damages) {
        // Each damage starts from a fresh copy, so a refusal is due to that damage alone.
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        EXPECT_EQ(open(bytes), 0) << damage.what;
        // A file that is refused must give its slot back, or 15 bad files would block further
        // opens.
        EXPECT_TRUE(slotsFree()) << damage.what;
    }
    EXPECT_EQ(xLoadLibrary(folder_.winPath("missing.dat").c_str()), 0);
    EXPECT_EQ(xLoadLibrary(nullptr), 0);
}

TEST_F(WResFileTest, AResourceOutsideTheFileIsFoundButNotRead)
{
    std::vector<uint8_t> bytes = buildContainer(mixedResources(), shifted(4));
    const Parts parts = partsOf(bytes);
    // Types: the name table, ASEQ, NFNT, WAVE, "snd ".
    put16(bytes, parts.nameInfo(3, 0), 0xFFFF);
    const int16_t file = open(bytes);
    const int16_t found = xFindResource(file, 7, "WAVE");
    // The search looks at the table only, so it succeeds. What it returns equals the container's
    // handle and so does not itself tell which resource was found.
    EXPECT_EQ(found, file);
    EXPECT_EQ(xLoadResource(file, found), nullptr);
    EXPECT_EQ(xAccessResource(file, found), 0);
    // One bad record does not spoil the file: the others still load, "click" padded to 16 bytes.
    EXPECT_EQ(load(file, 3, "snd "), padded(bytesOf("click"), 16));
}

TEST_F(WResFileTest, ATruncatedFileGivesWhatItHolds)
{
    // The last resource's padding may be missing; its data may not.
    const std::vector<uint8_t> data = pattern(40);
    std::vector<uint8_t> bytes = buildContainer({{"WAVE", 1, "", data}}, shifted(4));
    // 40 bytes are padded to 48 at shift 4, so cutting 8 takes just the padding, and the load
    // gives 40 bytes with nothing filled in.
    bytes.resize(bytes.size() - 8);
    int16_t file = open(bytes, "a.dat");
    EXPECT_EQ(load(file, 1, "WAVE"), data);
    // Now 20 of the 40 data bytes are left. The file still opens, as its table is whole, but the
    // load gives nothing rather than half a resource.
    bytes.resize(bytes.size() - 20);
    // The first container is still open on a.dat, hence the second name.
    file = open(bytes, "b.dat");
    EXPECT_NE(file, 0);
    EXPECT_TRUE(load(file, 1, "WAVE").empty());
}

TEST_F(WResFileTest, NullMemoryHandlesDoNothing)
{
    EXPECT_EQ(xLockResource(nullptr), nullptr);
    EXPECT_EQ(xUnlockResource(nullptr), 0);
    // The load helper above counts on this when a resource is not found.
    EXPECT_EQ(xFreeResource(nullptr), 0);
    EXPECT_EQ(xSizeResource(nullptr), 0u);
}

} // namespace
