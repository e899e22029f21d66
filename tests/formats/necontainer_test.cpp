// The shared low-level parse of resource containers: headers, the resource
// table, names and the name table, over well-formed and damaged bytes.
#include "formats/necontainer.h"

#include "tests/host/le_bytes.h"
#include "tools/lib/container_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace formats;
using lebytes::put16;

namespace {

std::vector<uint8_t> text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A failed write is only an EXPECT, so the test goes on with whatever bytes came out and the
// message names the cause.
std::vector<uint8_t> build(const std::vector<tools::ContainerResource>& resources,
                           const tools::ContainerOptions& options = {}) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeContainer(resources, options, out, error)) << error;
    return out;
}

ByteView view(const std::vector<uint8_t>& bytes) {
    return {bytes.data(), bytes.size()};
}

// Reads the 32-bit offset of the NE header at byte 60. The result is dereferenced without a check,
// so pass only containers that reach that far, such as those from build.
uint32_t neOffset(const std::vector<uint8_t>& bytes) {
    return *readU32(view(bytes), 60);
}

// The file offset of the resource table of a written container.
size_t tableOffset(const std::vector<uint8_t>& bytes) {
    // The 16-bit field at NE + 36 counts from the NE header, not from the start of the file, so
    // the two offsets are added.
    return neOffset(bytes) + *readU16(view(bytes), neOffset(bytes) + 36);
}

// Follows the chain of types through next until the terminator, a type id of 0, or until
// readTypeInfo finds no whole type. Tests count the result to see where a damaged table ends.
std::vector<TypeInfo> types(const ResourceTable& table) {
    std::vector<TypeInfo> all;
    for (auto type = readTypeInfo(table, kFirstTypeOffset); type && type->typeId != 0;
         type = readTypeInfo(table, type->next))
        all.push_back(*type);
    return all;
}

// ASEQ 100 comes before 7 on purpose: the writer puts resources in id order, and the tests below
// rely on finding 7 first.
const std::vector<tools::ContainerResource> kTwoTypes = {
    {"ASEQ", 100, "", text("sequence one hundred")},
    {"ASEQ", 7, "", text("seven")},
    {"WAVE", 5, "", text("wave five")},
};

} // namespace

TEST(NEContainerTest, ReadsTheWritersLayoutStepByStep) {
    const auto bytes = build(kTwoTypes);
    const auto mz = readMzHeader(*view(bytes).sub(0, kMzHeaderSize));
    ASSERT_TRUE(mz);
    EXPECT_GE(mz->relocationTableOffset, 64);
    const auto ne = readNeHeader(*view(bytes).sub(mz->newHeaderOffset, kNeHeaderSize));
    ASSERT_TRUE(ne);
    const auto span = resourceTableSpan(mz->newHeaderOffset, *ne, bytes.size());
    ASSERT_TRUE(span);
    // Checks the span computed from the parsed headers against the offset read straight from the
    // raw fields.
    EXPECT_EQ(span->offset, tableOffset(bytes));
    const auto table = readResourceTable(*view(bytes).sub(span->offset, span->length));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->alignShift, 4);

    // The name table first, then ASEQ and WAVE numbered from 16.
    const auto all = types(*table);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].typeId, kNameTableTypeId);
    EXPECT_EQ(all[0].resourceCount, 1);
    // Numeric ids carry the high bit 0x8000, so type 16 is stored as 0x8010 and type 17 as 0x8011.
    EXPECT_EQ(all[1].typeId, 0x8010);
    EXPECT_EQ(all[1].resourceCount, 2);
    EXPECT_EQ(all[2].typeId, 0x8011);

    const auto seven = readNameInfo(*table, all[1], 0);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->id, 0x8007);
    const auto data = resourceSpan(*seven, table->alignShift, bytes.size());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->length, 16u);  // "seven" padded to one 16-byte unit
    EXPECT_EQ(std::string(bytes.begin() + long(data->offset), bytes.begin() + long(data->offset) + 5), "seven");
    // ASEQ has two resources, so index 2 is past its records even though the table goes on with
    // WAVE.
    EXPECT_FALSE(readNameInfo(*table, all[1], 2));

    // One name-table entry per resource, in table order.
    const auto nameInfo = readNameInfo(*table, all[0], 0);
    const auto names = resourceSpan(*nameInfo, table->alignShift, bytes.size());
    // The name table is itself stored as a resource, so its bytes are found by the same span step
    // as any other data.
    const ByteView nameTable = *view(bytes).sub(names->offset, names->length);
    std::vector<std::string> listed;
    for (auto entry = readNameTableEntry(nameTable, 0); entry; entry = readNameTableEntry(nameTable, entry->next))
        listed.push_back(std::string(entry->typeName) + ":" + std::to_string(entry->type) + ":" +
                         std::to_string(entry->id));
    // The types keep their high bit here (32784 is 0x8010), while the resource ids come without
    // it: 7, not 0x8007.
    EXPECT_EQ(listed, (std::vector<std::string>{"ASEQ:32784:7", "ASEQ:32784:100", "WAVE:32785:5"}));

    // readContainerLayout does the steps above in one call and must arrive at the same offsets.
    const auto layout = readContainerLayout(view(bytes));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->newHeaderOffset, mz->newHeaderOffset);
    EXPECT_EQ(layout->tableSpan.offset, span->offset);
}

TEST(NEContainerTest, StoredTypeAndResourceNamesAreLengthPrefixed) {
    tools::ContainerOptions options;
    // Without a name table, TEXT is the only type in the resource table.
    options.nameTable = false;
    options.types = tools::TypeStorage::Named;
    const auto bytes = build({{"TEXT", 0, "readme", text("named")}, {"TEXT", 3, "", text("three")}}, options);
    const auto layout = readContainerLayout(view(bytes));
    ASSERT_TRUE(layout);
    const auto all = types(layout->table);
    ASSERT_EQ(all.size(), 1u);
    // A clear high bit marks the id as an offset into the table, where a length byte and the
    // name's letters stand.
    EXPECT_FALSE(all[0].typeId & kIntegerIdFlag);
    EXPECT_EQ(readTableName(layout->table, all[0].typeId), "TEXT");
    std::optional<NameInfo> named;
    // Picks the named resource by its clear flag, so the test does not depend on which of the two
    // the writer puts first.
    for (uint16_t i = 0; i < all[0].resourceCount; ++i) {
        const auto info = readNameInfo(layout->table, all[0], i);
        if (info && !(info->id & kIntegerIdFlag))
            named = info;
    }
    ASSERT_TRUE(named);
    EXPECT_EQ(readTableName(layout->table, named->id), "readme");
    // A name offset at or past the end of the table, or a name running past it.
    EXPECT_FALSE(readTableName(layout->table, uint16_t(layout->table.bytes.size)));
    // Keeps the length byte, which says 6, and only the first two letters of "readme", so the name
    // runs past the end.
    std::vector<uint8_t> cut(layout->table.bytes.data, layout->table.bytes.data + named->id + 3);
    EXPECT_FALSE(readTableName(ResourceTable{view(cut), 4}, named->id));
}

TEST(NEContainerTest, ResourceSpansCountInAlignmentUnits) {
    // rscAlignShift 4, rnOffset 0x0123, rnLength 2: 32 bytes at 0x1230.
    const auto span = resourceSpan(NameInfo{0x0123, 2, 0, 0x8001}, 4, 0x2000);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->offset, 0x1230u);
    EXPECT_EQ(span->length, 32u);

    struct Case {
        const char* what;
        uint16_t offset, length, shift;
        uint64_t fileSize;
        bool found;
        uint64_t expectLength;
    };
    // At shift 4, offset 0x10 is byte 0x100 and one unit ends at 0x110. A file of 0x105 bytes
    // lacks only part of that unit, so the span shrinks to the 5 bytes present; two units would
    // lack a whole one and are refused. A start past the end is refused too.
    const Case cases[] = {
        {"ends at the end of the file", 0x10, 1, 4, 0x110, true, 16},
        {"last padding cut at the end of the file", 0x10, 1, 4, 0x105, true, 5},
        {"passes the end by a whole unit", 0x10, 2, 4, 0x110, false, 0},
        {"starts past the end", 0x20, 1, 4, 0x110, false, 0},
        {"zero length at the end", 0x11, 0, 4, 0x110, true, 0},
        {"shift 0", 0x100, 0x10, 0, 0x110, true, 0x10},
        {"largest shift, far beyond any file", 0xFFFF, 0xFFFF, kMaxAlignShift, 0x10000, false, 0},
        {"shift above the largest", 0, 1, kMaxAlignShift + 1, 0x10000, false, 0},
    };
    for (const Case& c : cases) {
        const auto got = resourceSpan(NameInfo{c.offset, c.length, 0, 0x8001}, c.shift, c.fileSize);
        EXPECT_EQ(got.has_value(), c.found) << c.what;
        // A wrong has_value is already reported above; this guard keeps the test from reading an
        // empty optional.
        if (got && c.found) {
            EXPECT_EQ(got->length, c.expectLength) << c.what;
        }
    }
}

TEST(NEContainerTest, WriterAlignmentShiftsAreReadBack) {
    for (int shift : {0, 1, 4, 9, 15}) {
        tools::ContainerOptions options;
        options.alignShift = shift;
        const auto bytes = build(kTwoTypes, options);
        const auto layout = readContainerLayout(view(bytes));
        ASSERT_TRUE(layout) << shift;
        EXPECT_EQ(layout->table.alignShift, shift);
        // Index 2 is WAVE, behind the name table and ASEQ.
        const auto wave = types(layout->table).at(2);
        const auto info = readNameInfo(layout->table, wave, 0);
        const auto span = resourceSpan(*info, layout->table.alignShift, bytes.size());
        ASSERT_TRUE(span) << shift;
        // The span is padded to the unit, up to 32768 bytes at shift 15, so only the nine letters
        // of the text are compared.
        EXPECT_EQ(std::string(bytes.begin() + long(span->offset), bytes.begin() + long(span->offset) + 9), "wave five")
            << shift;
    }
}

TEST(NEContainerTest, DamagedHeadersGiveNoContainer) {
    const auto good = build(kTwoTypes);
    const uint32_t ne = neOffset(good);
    struct Case {
        const char* what;
        // Changes a fresh copy of the good container in place, so the cases don't affect each
        // other.
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The fields hit are the relocation table offset at 24, the NE header offset at 60, and the
    // start and end of the resource table at NE + 36 and NE + 38. Where the end is set equal to
    // the start, the table is empty and must be refused as well.
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"shorter than the MZ header", [](auto& b) { b.resize(63); }},
        {"no MZ signature", [](auto& b) { b[0] = 'Z'; }},
        {"relocation table offset below 64", [](auto& b) { put16(b, 24, 0x3F); }},
        {"new header offset past the end", [](auto& b) { put16(b, 60, 0xFFF0); }},
        {"NE header cut short", [&](auto& b) { b.resize(ne + 40); }},
        {"no NE signature", [&](auto& b) { b[ne + 1] = 'X'; }},
        {"resource table ends before it starts", [&](auto& b) { put16(b, ne + 38, *readU16(view(b), ne + 36)); }},
        {"resource table past the end", [&](auto& b) { put16(b, ne + 36, 0xFFF0); put16(b, ne + 38, 0xFFFF); }},
        {"file cut inside the resource table", [&](auto& b) { b.resize(tableOffset(b) + 10); }},
        {"alignment shift above 31", [&](auto& b) { put16(b, tableOffset(b), 32); }},
    };
    // The undamaged container has to parse first; otherwise every case below would pass without
    // testing its damage.
    ASSERT_TRUE(readContainerLayout(view(good)));
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(readContainerLayout(view(bytes))) << c.what;
    }
}

TEST(NEContainerTest, ATypeWhoseRecordsPassTheTableEndsTheWalk) {
    const auto bytes = build(kTwoTypes);
    const auto layout = readContainerLayout(view(bytes));
    const auto all = types(layout->table);
    // Cut the table inside the second type's resource records.
    ResourceTable cut = layout->table;
    // Leaves ASEQ's first record whole and 3 bytes of its second. The type is then dropped
    // entirely, and only the name table before it is left.
    cut.bytes.size = all[1].offset + kTypeInfoSize + kNameInfoSize + 3;
    EXPECT_EQ(types(cut).size(), 1u);
    // A count that runs past the table.
    auto damaged = bytes;
    // The resource count lies 2 bytes into the type record. 0x7FFF records cannot fit, so WAVE is
    // dropped and the two types before it remain.
    put16(damaged, tableOffset(damaged) + all[2].offset + 2, 0x7FFF);
    const auto walked = types(readContainerLayout(view(damaged))->table);
    EXPECT_EQ(walked.size(), 2u);
    // A table without a terminator ends at its last whole type.
    cut.bytes.size = all[2].next;
    // The walk must also end when the bytes run out right after a type, with no type id of 0 to
    // stop it.
    EXPECT_EQ(types(cut).size(), 3u);
    EXPECT_FALSE(readTypeInfo(cut, all[2].next));
}

TEST(NEContainerTest, NameTableEntriesAreCheckedAgainstTheirData) {
    // An entry has a 6-byte fixed part (length, type, id) and then the name. The length is passed
    // separately from the name so that a case can make the two disagree.
    auto entry = [](uint16_t length, uint16_t type, uint16_t id, const std::string& name) {
        std::vector<uint8_t> b(6 + name.size());
        put16(b, 0, length);
        put16(b, 2, type);
        put16(b, 4, id);
        std::copy(name.begin(), name.end(), b.begin() + 6);
        return b;
    };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Lengths include the fixed part: 12 is 6 plus "WAVE" and two zero bytes. Names with zeros are
    // built with an explicit size, since a plain literal would stop at the first zero.
    const auto data = join({entry(12, 0x8010, 5, std::string("WAVE\0\0", 6)),
                            entry(8, 0x8011, 6, "AB"),   // no terminator inside the entry
                            entry(11, 0x8012, 7, std::string("snd\0\0", 5)),
                            entry(3, 0x8013, 8, ""),      // shorter than its fixed part
                            entry(12, 0x8014, 9, "XX")}); // never reached
    std::vector<std::string> seen;
    size_t offset = 0;
    while (auto e = readNameTableEntry(view(data), offset)) {
        seen.push_back(std::string(e->typeName) + "/" + std::to_string(e->id));
        offset = e->next;
    }
    // An entry without a terminator gives an empty name but still counts, and the walk goes on
    // behind it. A length of 3 cannot cover the fixed part, so the walk ends there and id 9 is not
    // seen.
    EXPECT_EQ(seen, (std::vector<std::string>{"WAVE/5", "/6", "snd/7"}));

    // A zero length and an entry running past the data both end the table.
    EXPECT_FALSE(readNameTableEntry(view(entry(0, 0x8010, 1, std::string("A\0", 2))), 0));
    EXPECT_FALSE(readNameTableEntry(view(entry(40, 0x8010, 1, std::string("A\0", 2))), 0));
    // Two bytes are left, too few for the fixed part of an entry.
    EXPECT_FALSE(readNameTableEntry(view(data), data.size() - 2));
    EXPECT_FALSE(readNameTableEntry(ByteView{}, 0));
}

TEST(NEContainerTest, ByteViewsNeverReachPastTheirEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    const ByteView v = view(bytes);
    EXPECT_EQ(readU16(v, 3), 0x0504);
    EXPECT_FALSE(readU16(v, 4));
    EXPECT_EQ(readU32(v, 1), 0x05040302u);
    EXPECT_FALSE(readU32(v, 2));
    // Adding 4 to this offset would wrap round to 3 and look in range, so the check must not rely
    // on that sum.
    EXPECT_FALSE(readU32(v, UINT64_MAX));
    // An empty view right at the end is allowed; one starting a byte further is not, even with
    // length 0.
    EXPECT_TRUE(v.sub(5, 0));
    EXPECT_FALSE(v.sub(6, 0));
    EXPECT_FALSE(v.sub(1, UINT64_MAX));
    EXPECT_FALSE(readU16(ByteView{}, 0));
}
