/*
 * Writes resource containers in the NE executable layout and reads them back in three ways.
 * ContainerView imitates two readers with different search rules, and wrestool, where it is
 * installed, serves as an outside one. The list from variants() is shared by the read-back test
 * and the wrestool test, so a variant added there is put through both. Other tests look at single
 * header fields, at input that must be refused and at the command-line tool, whose output has to
 * equal the writer's own bytes.
 */
#include "tools/lib/container_writer.h"
#include "tools/lib/file_bytes.h"

#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "tests/support/tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Byte i is seed + 7 * i, cut to 8 bits, so seed 1 gives 1, 8, 15 and so on. Different seeds start
// differently, which shows when a lookup returns the data of another resource.
Bytes filled(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// Reads a container the way the two code bases do: the engine (name table
// looked up by name, types after the name table's one resource, ids with
// bit 15 cleared) and the older library (12 or 11 bytes per name-table entry,
// the tag in bytes 6 to 9, binary search by number).
class ContainerView {
public:
    // The word at 60 of the old MZ header leads to the NE header, whose words at 36 and 38 give
    // the start of the resource table and of the table behind it, both counted from the NE header.
    // The first word of the resource table is the alignment shift. The order matters, since each
    // value is needed to find the next.
    explicit ContainerView(const Bytes& file) : f_(file)
    {
        ne_ = u32(60);
        table_ = ne_ + u16(ne_ + 36);
        tableEnd_ = ne_ + u16(ne_ + 38);
        shift_ = u16(table_);
    }

    // Values are little-endian. at() throws when an offset lies outside the file, so a damaged
    // container fails the test instead of being read past its end.
    uint16_t u16(size_t at) const { return uint16_t(f_.at(at) | f_.at(at + 1) << 8); }
    uint32_t u32(size_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
    std::string zstring(size_t at) const
    {
        std::string s;
        while (f_.at(at))
            s += char(f_[at++]);
        return s;
    }
    // The first byte gives the length and the characters follow it, without a closing zero.
    std::string counted(size_t at) const
    {
        return std::string(f_.begin() + at + 1, f_.begin() + at + 1 + f_.at(at));
    }

    size_t ne() const { return ne_; }
    size_t table() const { return table_; }
    size_t tableEnd() const { return tableEnd_; }
    int shift() const { return shift_; }
    // The name table is type 15 with bit 15 set, and it counts as present only when it is the
    // first type entry.
    bool hasNameTable() const { return u16(table_ + 2) == 0x800F; }
    // Offsets and lengths are stored in units of 1 << shift bytes. The first resource entry
    // follows the 2-byte shift and the 8-byte type header.
    size_t nameTableOffset() const { return size_t(u16(table_ + 2 + 8)) << shift_; }
    size_t nameTableLength() const { return size_t(u16(table_ + 2 + 10)) << shift_; }

    struct Found {
        size_t offset;
        size_t length;
    };

    // Type entries after the name table's (or from the first).
    size_t firstType() const { return table_ + 2 + (hasNameTable() ? 20 : 0); }

    // The type entry is found in one of three ways: by number for a standard type, through the
    // name table for another type if there is one, and otherwise by the type name stored in the
    // resource table. The resource is then looked up by number among that type's entries.
    std::optional<Found> engineFind(const std::string& type, uint16_t id) const
    {
        std::optional<size_t> typeInfo;
        const uint16_t standard = tools::standardTypeNumber(type);
        if (standard) {
            // standardTypeNumber gives 0 for a type without a fixed number, so this branch runs
            // for standard types whether or not there is a name table.
            typeInfo = walkTypes(table_ + 2, [&](size_t t) { return u16(t) == (0x8000 | standard); });
        } else if (hasNameTable()) {
            std::optional<uint16_t> value;
            // An entry holds its length, the type id, the resource id and then the type name from
            // byte 6. The first entry with the right name gives the type id; a length of 0 ends
            // the table. end is worked out once, from the starting offset.
            for (size_t p = nameTableOffset(), end = p + nameTableLength(); p + 6 <= end;) {
                const uint16_t length = u16(p);
                if (length == 0)
                    break;
                if (zstring(p + 6) == type) {
                    value = u16(p + 2);
                    break;
                }
                p += length;
            }
            if (!value)
                return std::nullopt;
            typeInfo = walkTypes(firstType(), [&](size_t t) { return u16(t) == *value; });
        } else {
            typeInfo = walkTypes(table_ + 2, [&](size_t t) {
                const uint16_t v = u16(t);
                // With bit 15 set the value is a type number and not an offset to a name, so the
                // entry is passed over.
                if (v & 0x8000)
                    return false;
                const std::string stored = counted(table_ + v);
                // The stored name only has to be the beginning of the name asked for.
                return type.compare(0, stored.size(), stored) == 0;
            });
        }
        if (!typeInfo)
            return std::nullopt;
        for (uint16_t i = 0; i < u16(*typeInfo + 2); ++i) {
            // Resource entries of 12 bytes follow the 8-byte type header. Offset and length are
            // their first two words and the id is at byte 6.
            const size_t n = *typeInfo + 8 + 12 * i;
            if ((u16(n + 6) & 0x7FFF) == id) {
                const Found found{size_t(u16(n)) << shift_, size_t(u16(n + 2)) << shift_};
                // A resource of length 0 is reported as not found.
                return found.length ? std::optional(found) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The engine's id listing of a type given by its rtTypeID.
    std::vector<uint16_t> engineListIds(uint16_t typeId) const
    {
        std::vector<uint16_t> ids;
        const auto t = walkTypes(table_ + 2, [&](size_t at) { return u16(at) == typeId; });
        for (uint16_t i = 0; t && i < u16(*t + 2); ++i) {
            const uint16_t rnID = u16(*t + 8 + 12 * i + 6);
            // Without a name table, bit 15 alone tells a number from the offset of a name.
            if (!hasNameTable()) {
                if (rnID & 0x8000)
                    ids.push_back(rnID & 0x7FFF);
                continue;
            }
            bool named = false;
            // With a name table, a resource is left out when an entry of its type repeats its rnID
            // exactly. Numbered resources are entered there with the bare id, so 5 does not match
            // an rnID of 0x8005 and the resource stays in the list.
            for (size_t p = nameTableOffset(), end = p + nameTableLength(); p + 6 <= end && u16(p); p += u16(p))
                named = named || ((u16(p + 2) | 0x8000) == (typeId | 0x8000) && u16(p + 4) == rnID);
            if (!named)
                ids.push_back(rnID & 0x7FFF);
        }
        return ids;
    }

    // type is four characters ("TXT" stands for "TXT\0").
    std::optional<Found> olderFind(std::string type, uint16_t id) const
    {
        // The type is taken by value because it is padded or cut to four characters here, the
        // length of the tags it is compared with.
        type.resize(4, '\0');
        auto found = [&](size_t n) {
            return Found{size_t(u16(n)) << shift_, size_t(u16(n + 2)) << shift_};
        };
        // Without a name table only the first type entry is looked at, so a container with several
        // named types cannot be read in full this way.
        if (!(u16(table_ + 2) & 0x8000)) {
            const size_t t = table_ + 2;
            if (std::string(f_.begin() + table_ + u16(t) + 1, f_.begin() + table_ + u16(t) + 5) != type)
                return std::nullopt;
            for (uint16_t i = 0; i < u16(t + 2); ++i)
                if ((u16(t + 8 + 12 * i + 6) & 0x7FFF) == id)
                    return found(t + 8 + 12 * i);
            return std::nullopt;
        }
        size_t p = nameTableOffset();
        // Two positions move together: t over the type entries, starting behind the name table's
        // own 20 bytes, and p over the name table. This works only while both list the types in
        // the same order.
        for (size_t t = table_ + 22; u16(t) != 0 && u16(t + 2) != 0; t += 8 + 12 * u16(t + 2)) {
            const std::string tag(f_.begin() + p + 6, f_.begin() + p + 10);
            const int count = u16(t + 2);
            // p is moved past all entries of this type, whether it matches or not. An entry takes
            // 6 bytes, the name, its zero and an empty resource name: 12 bytes for "ASEQ" and 11
            // for "TXT", where byte 9 is already the closing zero.
            p += size_t(count) * (f_.at(p + 9) == 0 ? 11 : 12);
            if (tag != type)
                continue;
            // The binary search needs the ids of a type in rising order. For 300 among 2, 5 and
            // 300 it looks at 5 first, then moves low up and finds 300.
            int low = 0, high = count - 1;
            while (low <= high) {
                const int middle = (low + high) / 2;
                const uint16_t number = u16(t + 8 + 12 * middle + 6) & 0x7FFF;
                if (number == id)
                    return found(t + 8 + 12 * middle);
                if (number < id)
                    low = middle + 1;
                else
                    high = middle - 1;
            }
        }
        return std::nullopt;
    }

private:
    // Returns the offset of the first type entry that match accepts. Each step skips the 8-byte
    // header and 12 bytes per resource, and the walk stops at a type of 0 or at the end of the
    // table.
    template <typename Match>
    std::optional<size_t> walkTypes(size_t from, Match match) const
    {
        for (size_t t = from; t + 2 <= tableEnd_ && u16(t) != 0; t += 8 + 12 * u16(t + 2))
            if (match(t))
                return t;
        return std::nullopt;
    }

    // Only a reference is kept, so the bytes must outlive the view; the tests hold them in a named
    // variable.
    const Bytes& f_;
    size_t ne_, table_, tableEnd_;
    int shift_;
};

// A refusal is recorded as a failure with the writer's message, and the bytes in out are returned
// all the same.
Bytes write(const std::vector<tools::ContainerResource>& resources, const tools::ContainerOptions& options = {})
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(tools::writeContainer(resources, options, out, error)) << error;
    return out;
}

// The found resource holds the data, padded with zeros to whole units.
void expectData(const Bytes& file, std::optional<ContainerView::Found> found, const Bytes& data, int shift)
{
    ASSERT_TRUE(found);
    const size_t unit = size_t(1) << shift;
    EXPECT_EQ(found->offset % unit, 0u);
    // The length is rounded up to whole units: 33 bytes at shift 4 take 48.
    EXPECT_EQ(found->length, (data.size() + unit - 1) / unit * unit);
    // This has to hold before the data is compared, because the iterators below would otherwise
    // run past the end of the file.
    ASSERT_LE(found->offset + found->length, file.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + found->offset));
    EXPECT_TRUE(std::all_of(file.begin() + found->offset + data.size(),
                            file.begin() + found->offset + found->length, [](uint8_t b) { return b == 0; }));
}

// The order is mixed on purpose for the sorting checks: ASEQ comes three times, apart and with
// falling and rising ids. The sizes lie around the 16-byte unit, with 1, 16 and 17 bytes, and the
// type names include one of three letters and one that ends in a space.
const std::vector<tools::ContainerResource> kMixed = {
    {"WAVE", 7, "", filled(100, 1)},
    {"ASEQ", 5, "", filled(33, 2)},
    {"snd ", 3, "", filled(16, 3)},
    {"ASEQ", 2, "", filled(3000, 4)},
    {"TXT", 4, "", bytesOf("three letters")},
    {"NFNT", 1, "", filled(1, 5)},
    {"ASEQ", 300, "", filled(17, 6)},
};

TEST(ContainerWriter, DefaultLayout)
{
    const Bytes file = write(kMixed);
    const ContainerView v(file);
    ASSERT_EQ(v.u16(0), 0x5A4D);
    // A relocation table offset of at least 64 is the usual sign that the word at 60 leads to a
    // newer header.
    EXPECT_GE(v.u16(24), 64);
    ASSERT_EQ(v.u16(v.ne()), 0x454E);
    EXPECT_EQ(v.shift(), 4);

    // The name table comes first, with exactly one resource.
    ASSERT_TRUE(v.hasNameTable());
    EXPECT_EQ(v.u16(v.table() + 4), 1);

    // Types from 16 up in name order, resources sorted by number.
    const std::vector<std::pair<std::string, std::vector<uint16_t>>> expected = {
        {"ASEQ", {2, 5, 300}}, {"NFNT", {1}}, {"TXT", {4}}, {"WAVE", {7}}, {"snd ", {3}}};
    // The names are in byte order, so "snd " comes after the upper-case ones. t walks the type
    // entries and entry the name table, side by side.
    size_t t = v.firstType();
    size_t entry = v.nameTableOffset();
    uint16_t typeId = 0x8010;
    for (const auto& [name, ids] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(v.u16(t), typeId);
        ASSERT_EQ(v.u16(t + 2), ids.size());
        EXPECT_EQ(v.u32(t + 4), 0u);
        for (size_t i = 0; i < ids.size(); ++i) {
            const size_t n = t + 8 + 12 * i;
            // Bit 15 marks the id as a number; the name table below holds the same id without it.
            EXPECT_EQ(v.u16(n + 6), 0x8000 | ids[i]);
            // One name-table entry per resource: length, type, bare id, type
            // name, empty resource name.
            const size_t length = 6 + name.size() + 2;
            // For "ASEQ" this is 12 and for "TXT" 11, the two sizes olderFind steps by.
            EXPECT_EQ(v.u16(entry), length);
            EXPECT_EQ(v.u16(entry + 2), typeId);
            EXPECT_EQ(v.u16(entry + 4), ids[i]);
            EXPECT_EQ(v.zstring(entry + 6), name);
            EXPECT_EQ(file.at(entry + 6 + name.size() + 1), 0);
            entry += length;
        }
        EXPECT_EQ(v.engineListIds(typeId), ids);
        t += 8 + 12 * ids.size();
        ++typeId;
    }
    EXPECT_EQ(v.u16(t), 0) << "terminator";
    EXPECT_EQ(v.u16(entry), 0) << "name table end";
    // The closing zero word must still lie within the name table's stored length.
    EXPECT_LE(entry + 2, v.nameTableOffset() + v.nameTableLength());

    for (const tools::ContainerResource& r : kMixed) {
        SCOPED_TRACE(r.type + ":" + std::to_string(r.id));
        expectData(file, v.engineFind(r.type, r.id), r.data, v.shift());
        expectData(file, v.olderFind(r.type, r.id), r.data, v.shift());
    }
    // 3 falls between the stored ids 2 and 5, so the binary search has to end without a hit
    // instead of taking a neighbour.
    EXPECT_FALSE(v.engineFind("ASEQ", 3));
    EXPECT_FALSE(v.olderFind("ASEQ", 3));
    EXPECT_FALSE(v.engineFind("MIDI", 1));
}

// One set of writer options with the resources to write, the shift the file must end up with and
// whether olderFind is expected to work on it.
struct Variant {
    const char* name;
    tools::ContainerOptions options;
    std::vector<tools::ContainerResource> resources;
    int shift;
    bool olderReads;  // every resource found by the older library
};

// With std::nullopt as the shift the writer picks one itself.
tools::ContainerOptions options(bool nameTable, tools::TypeStorage types, std::optional<int> shift)
{
    tools::ContainerOptions o;
    o.nameTable = nameTable;
    o.types = types;
    o.alignShift = shift;
    return o;
}

std::vector<Variant> variants()
{
    using tools::TypeStorage;
    const std::vector<tools::ContainerResource> oneType = {
        {"ASEQ", 9, "", filled(40, 1)}, {"ASEQ", 1, "", filled(20, 2)}};
    const std::vector<tools::ContainerResource> withStandard = {
        {"RCDATA", 3, "", filled(10, 1)}, {"ASEQ", 1, "", filled(5, 2)}};
    // olderReads is false for several named types without a name table, because olderFind then
    // sees the first type only. It is false for the RCDATA rows too, whose name is longer than the
    // four characters olderFind compares.
    return {
        {"default", {}, kMixed, 4, true},
        {"shift 0", options(true, TypeStorage::Numbered, 0), kMixed, 0, true},
        {"shift 9", options(true, TypeStorage::Numbered, 9), kMixed, 9, true},
        {"named types with a name table", options(true, TypeStorage::Named, std::nullopt), kMixed, 4, true},
        {"named types, no name table", options(false, TypeStorage::Named, std::nullopt), kMixed, 4, false},
        {"one named type, no name table", options(false, TypeStorage::Named, 5), oneType, 5, true},
        {"standard type, no name table", options(false, TypeStorage::Named, std::nullopt), withStandard, 4, false},
        {"standard type with a name table", {}, withStandard, 4, false},
        {"empty", {}, {}, 4, true},
    };
}

TEST(ContainerWriter, OptionVariantsAreReadBack)
{
    for (const Variant& c : variants()) {
        SCOPED_TRACE(c.name);
        const Bytes file = write(c.resources, c.options);
        const ContainerView v(file);
        EXPECT_EQ(v.shift(), c.shift);
        EXPECT_EQ(v.hasNameTable(), c.options.nameTable);
        for (const tools::ContainerResource& r : c.resources) {
            SCOPED_TRACE(r.type + ":" + std::to_string(r.id));
            expectData(file, v.engineFind(r.type, r.id), r.data, c.shift);
            if (c.olderReads)
                expectData(file, v.olderFind(r.type, r.id), r.data, c.shift);
        }
    }
}

TEST(ContainerWriter, StandardTypesKeepTheirNumbers)
{
    const Bytes file = write({{"RCDATA", 3, "", filled(10, 1)}, {"ASEQ", 1, "", filled(5, 2)}},
                             options(false, tools::TypeStorage::Named, std::nullopt));
    const ContainerView v(file);
    const size_t t = v.firstType();
    // ASEQ was given second but comes first, since types with a stored name go before numbered
    // ones here.
    EXPECT_EQ(v.counted(v.table() + v.u16(t)), "ASEQ");
    // One header and one resource further on is RCDATA, stored as its number 10 with bit 15 set
    // and not as a name.
    EXPECT_EQ(v.u16(t + 8 + 12), 0x8000 | 10);
}

TEST(ContainerWriter, NamedResources)
{
    // An id of 0 together with a name makes a named resource.
    const std::vector<tools::ContainerResource> resources = {
        {"ASEQ", 4, "", filled(8, 1)}, {"ASEQ", 0, "walk", filled(9, 2)}, {"ASEQ", 0, "hop", filled(10, 3)}};
    const Bytes file = write(resources);
    const ContainerView v(file);
    const size_t t = v.firstType();
    ASSERT_EQ(v.u16(t + 2), 3);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const uint16_t rnID = v.u16(t + 8 + 12 * i + 6);
        // Bit 15 set means a number, here only 4. Otherwise the value is the offset of a counted
        // string, measured from the start of the resource table.
        if (rnID & 0x8000)
            EXPECT_EQ(rnID, 0x8004);
        else
            names.push_back(v.counted(v.table() + rnID));
    }
    // The names come out sorted, although "walk" was given before "hop".
    EXPECT_EQ(names, (std::vector<std::string>{"hop", "walk"}));
    // Only numbered resources are listed.
    EXPECT_EQ(v.engineListIds(0x8010), std::vector<uint16_t>{4});
    expectData(file, v.engineFind("ASEQ", 4), resources[0].data, v.shift());
}

TEST(ContainerWriter, AlignmentShiftGrowsToFitLargeData)
{
    const std::vector<tools::ContainerResource> large = {{"WAVE", 1, "", filled(0x180000, 9)},
                                                         {"WAVE", 2, "", filled(10, 1)}};
    const Bytes file = write(large);
    const ContainerView v(file);
    // Lengths are 16-bit counts of units. At shift 4 the 0x180000 bytes would be 98304 units,
    // above the limit of 65535; at shift 5 they are 49152, which fits.
    EXPECT_EQ(v.shift(), 5);
    for (const tools::ContainerResource& r : large)
        expectData(file, v.engineFind(r.type, r.id), r.data, v.shift());
}

TEST(ContainerWriter, RefusesWhatCannotBeStored)
{
    struct Case {
        const char* name;
        std::vector<tools::ContainerResource> resources;
        tools::ContainerOptions options;
    };
    // An id must lie from 1 to 32767, because bit 15 is the mark for numbers, and 0 is accepted
    // only together with a name. 0x20000 bytes at shift 0 would need 131072 units, more than a
    // 16-bit length can hold.
    const Case cases[] = {
        {"id given twice", {{"ASEQ", 3, "", {1}}, {"ASEQ", 3, "", {2}}}, {}},
        {"name given twice", {{"ASEQ", 0, "a", {1}}, {"ASEQ", 0, "a", {2}}}, {}},
        {"id 0", {{"ASEQ", 0, "", {1}}}, {}},
        {"id above 32767", {{"ASEQ", 0x8000, "", {1}}}, {}},
        {"empty type", {{"", 1, "", {1}}}, {}},
        {"numbered types without a name table", {{"ASEQ", 1, "", {1}}},
         options(false, tools::TypeStorage::Numbered, std::nullopt)},
        {"shift too small for the data", {{"WAVE", 1, "", filled(0x20000, 1)}},
         options(true, tools::TypeStorage::Numbered, 0)},
        {"shift out of range", {{"WAVE", 1, "", {1}}}, options(true, tools::TypeStorage::Numbered, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        std::string error;
        EXPECT_FALSE(tools::writeContainer(c.resources, c.options, out, error));
        EXPECT_FALSE(error.empty());
    }
}

// --- Against an independent reader: wrestool from icoutils.

bool haveWrestool()
{
    return std::system("command -v wrestool >/dev/null 2>&1") == 0;
}

// "--type=16 --name=5 [...]" or "--type='snd ' --name='walk' [...]".
std::string field(const std::string& line, const std::string& key)
{
    // A value in quotes runs to the closing quote, so 'snd ' keeps its space; one without quotes
    // runs to the next space or the end of the line. A missing key gives an empty string.
    size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    if (line[at] == '\'')
        return line.substr(at + 1, line.find('\'', at + 1) - at - 1);
    return line.substr(at, line.find(' ', at) - at);
}

std::set<std::pair<std::string, std::string>> wrestoolList(const fs::path& file)
{
    std::set<std::pair<std::string, std::string>> listed;
    // Error output is read along with the list. A warning line has neither key and adds a pair of
    // empty strings, so the comparison fails if wrestool complains.
    const std::string out = testsupport::shellOutput("wrestool -l '" + file.string() + "' 2>&1").out;
    for (const std::string& line : hosttest::splitLines(out))
        listed.insert({field(line, "--type="), field(line, "--name=")});
    return listed;
}

TEST(ContainerWriter, WrestoolListsEveryResource)
{
    if (!haveWrestool())
        GTEST_SKIP() << "wrestool (icoutils) is not installed";
    const hosttest::TempFolder dir;
    for (const Variant& c : variants()) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "out.rsc";
        std::string error;
        ASSERT_TRUE(tools::writeContainerFile(path.string(), c.resources, c.options, error)) << error;

        // Numbered types are listed by number: 16 up in name order.
        std::map<std::string, std::string> numbers;
        // Naming the key is enough to create it. The map then holds each type once and in name
        // order, the order in which the numbers are given out.
        for (const tools::ContainerResource& r : c.resources)
            numbers[r.type];
        int next = 16;
        for (auto& [type, number] : numbers) {
            // A standard type keeps its own number and uses none from next. For kMixed the others
            // become ASEQ 16, NFNT 17, TXT 18, WAVE 19 and "snd " 20.
            if (const uint16_t standard = tools::standardTypeNumber(type))
                number = std::to_string(standard);
            else
                number = c.options.types == tools::TypeStorage::Numbered ? std::to_string(next++) : type;
        }
        std::set<std::pair<std::string, std::string>> expected;
        // The name table is itself a resource, type 15 with id 1, and wrestool lists it too.
        if (c.options.nameTable)
            expected.insert({"15", "1"});
        for (const tools::ContainerResource& r : c.resources)
            expected.insert({numbers[r.type], std::to_string(r.id)});
        EXPECT_EQ(wrestoolList(path), expected);
    }

    // Named resources (wrestool shows their names for numbered types).
    const fs::path path = dir / "named.rsc";
    std::string error;
    ASSERT_TRUE(tools::writeContainerFile(
        path.string(), {{"ASEQ", 4, "", {1}}, {"ASEQ", 0, "walk", {2}}, {"WAVE", 0, "hop", {3}}}, {}, error));
    EXPECT_EQ(wrestoolList(path), (std::set<std::pair<std::string, std::string>>{
                                      {"15", "1"}, {"16", "4"}, {"16", "walk"}, {"17", "hop"}}));
}

// --- The command line.

using testsupport::toolPath;

TEST(ContainerWriter, CommandLineWritesTheListedResources)
{
    const std::string qvrc = toolPath("qvrc");
    if (!fs::exists(qvrc))
        GTEST_SKIP() << qvrc << " is not built";
    const hosttest::TempFolder dir;
    // The second file has "=" in its name, so an entry must be split at its first "=" for the path
    // to come out whole.
    const fs::path a = dir / "a.bin", b = dir / "b=c.bin", list = dir / "list.txt";
    ASSERT_TRUE(tools::writeFileBytes(a.string(), filled(50, 1)));
    ASSERT_TRUE(tools::writeFileBytes(b.string(), filled(70, 2)));
    {
        std::FILE* f = std::fopen(list.c_str(), "w");
        ASSERT_TRUE(f);
        // The list file has a comment, an empty line and one line ending in a carriage return,
        // none of which may get into an entry or a path. It is closed before the tool runs, so the
        // text is on disk.
        std::fprintf(f, "# sounds\n\nsnd :3=%s\r\nWAVE:walk=%s\n", a.c_str(), b.c_str());
        std::fclose(f);
    }
    const fs::path out = dir / "demo.rsc";
    const std::string command = "'" + qvrc + "' write '" + out.string() + "' --align 5 'ASEQ:12=" + b.string() +
                                "' ASEQ:2=" + a.string() + " @" + list.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    tools::ContainerOptions o;
    o.alignShift = 5;
    // The tool is given no module name; the equal bytes below show that it takes the output file's
    // name without the ending, in capitals.
    o.moduleName = "DEMO";
    const Bytes expected = write({{"ASEQ", 12, "", filled(70, 2)},
                                  {"ASEQ", 2, "", filled(50, 1)},
                                  {"snd ", 3, "", filled(50, 1)},
                                  {"WAVE", 0, "walk", filled(70, 2)}},
                                 o);
    Bytes written;
    ASSERT_TRUE(tools::readFileBytes(out.string(), written));
    EXPECT_EQ(written, expected);

    // In order: no id, no "=", an empty type, an id of 0, an id above 32767 and a file that does
    // not exist. Each is tried alone, so one accepted entry cannot hide behind another's failure.
    const char* bad[] = {"ASEQ=x", "ASEQ:5", ":5=x", "ASEQ:0=x", "ASEQ:40000=x", "ASEQ:1=/nonexistent/file"};
    for (const char* entry : bad) {
        SCOPED_TRACE(entry);
        const std::string c = "'" + qvrc + "' write '" + out.string() + "' '" + entry + "' 2>/dev/null";
        EXPECT_NE(testsupport::runCommand(c), 0);
    }
}

} // namespace
