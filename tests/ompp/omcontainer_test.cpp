// The engine's lookup rules over a container: types by standard name, stored
// name or name table; resources by number; the listings; damaged entries.
#include "omcontainer.h"

#include "rescontainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using restest::buildContainer;
using restest::bytesOf;
using restest::layoutOf;
using restest::put16;
using restest::view;

namespace {

// The fields are type, number, name and data. ASEQ 100 stands before 7 so that a sorted listing
// can be told from one in input order.
const std::vector<tools::ContainerResource> kMixed = {
    {"ASEQ", 100, "", bytesOf("sequence one hundred")},
    {"ASEQ", 7, "", bytesOf("seven")},
    {"WAVE", 5, "", bytesOf("wave five")},
    {"TEXT", 3, "", bytesOf("three")},
    {"TEXT", 0, "readme", bytesOf("named")},
    {"RCDATA", 10, "", bytesOf("ten")},
};

// The offset counts from the start of the file. The caller must have a found location and gives
// the number of bytes itself, because the stored length may include padding.
std::string dataOf(const std::vector<uint8_t>& bytes, const OMContainer::Location& at, size_t n) {
    return std::string(bytes.begin() + at.offset, bytes.begin() + at.offset + long(n));
}

tools::ContainerOptions namedTypes() {
    tools::ContainerOptions options;
    options.nameTable = false;
    options.types = tools::TypeStorage::Named;
    return options;
}

} // namespace

TEST(OMContainerTest, NameTableNamesTheNumberedTypes) {
    const auto bytes = buildContainer(kMixed);
    const OMContainer container = OMContainer::overFile(view(bytes));
    ASSERT_TRUE(container.hasNameTable());
    // The listing is sorted by name, and the name table's own type, the first in the resource
    // table, is left out.
    EXPECT_EQ(container.listTypes(), (std::vector<std::string>{"ASEQ", "RCDATA", "TEXT", "WAVE"}));

    // WAVE is type 0x8012 here; the name table leads to it.
    const auto wave = container.findResource(5, "WAVE");
    ASSERT_TRUE(wave.found);
    // Lengths are stored in alignment units, so the 9 bytes of "wave five" come back as 16.
    EXPECT_EQ(wave.length, 16);
    EXPECT_EQ(dataOf(bytes, wave, 9), "wave five");
    EXPECT_EQ(dataOf(bytes, container.findResource(100, "ASEQ"), 8), "sequence");
    EXPECT_EQ(dataOf(bytes, container.findResource(10, "RCDATA"), 3), "ten");

    EXPECT_EQ(container.listIds("ASEQ"), (std::vector<uint16_t>{7, 100}));
    // The named resource's name-table entry carries its rnID: it is not listed.
    EXPECT_EQ(container.listIds("TEXT"), (std::vector<uint16_t>{3}));

    // Near misses: an absent number, a number that exists only under another type, a name too
    // short, a name too long, and the wrong case. With a name table, the type name has to match
    // exactly.
    for (auto [id, type] : {std::pair{6, "WAVE"}, {5, "ASEQ"}, {5, "WAV"}, {5, "WAVES"}, {5, "wave"}}) {
        EXPECT_FALSE(container.findResource(id, type).found) << id << " " << type;
    }
    EXPECT_TRUE(container.listIds("NONE").empty());
}

TEST(OMContainerTest, ListIdsComparesTheNameTableIdWithBit15) {
    auto bytes = buildContainer({{"WAVE", 5, "", bytesOf("five")}, {"WAVE", 6, "", bytesOf("six")}});
    const auto layout = layoutOf(bytes);
    // The name table is the first data; its second entry is WAVE 6 (id 6).
    const auto info = formats::readNameInfo(layout.parsed.table, layout.types[0], 0);
    // The offset is stored in alignment units; the shift turns it into bytes.
    const size_t names = size_t(info->offset) << layout.parsed.table.alignShift;
    // An entry begins with its own length as a 16-bit value, so adding the first entry's length
    // leads to the second.
    const size_t second = names + *formats::readU16(view(bytes), names);
    EXPECT_EQ(*formats::readU16(view(bytes), second + 4), 6);
    // The entry holds plain 6 while the resource table holds 0x8006. The two differ, so WAVE 6
    // does not count as named and stays in the listing.
    EXPECT_EQ(OMContainer::overFile(view(bytes)).listIds("WAVE"), (std::vector<uint16_t>{5, 6}));

    // An entry with exactly the stored rnID (0x8006) names that resource.
    put16(bytes, second + 4, 0x8006);
    // Now both values are 0x8006 and number 6 drops out. The entry for 5 still holds the plain
    // number, so 5 remains.
    EXPECT_EQ(OMContainer::overFile(view(bytes)).listIds("WAVE"), (std::vector<uint16_t>{5}));
    // It can still be found by number.
    EXPECT_TRUE(OMContainer::overFile(view(bytes)).findResource(6, "WAVE").found);
}

TEST(OMContainerTest, StoredTypeNamesMatchAsThePrefixOfTheWantedName) {
    const auto bytes = buildContainer({{"ASE", 1, "", bytesOf("one")},
                                       {"TEXT", 2, "", bytesOf("two")},
                                       {"TEXT", 0, "readme", bytesOf("named")},
                                       {"DIALOG", 4011, "", bytesOf("cd")}},
                                      namedTypes());
    const OMContainer container = OMContainer::overFile(view(bytes));
    EXPECT_FALSE(container.hasNameTable());
    // The listing gives the stored name "ASE" itself, not the longer names it would match.
    EXPECT_EQ(container.listTypes(), (std::vector<std::string>{"ASE", "DIALOG", "TEXT"}));
    EXPECT_TRUE(container.findResource(1, "ASEQ").found);   // "ASE" starts "ASEQ"
    EXPECT_TRUE(container.findResource(1, "ASE").found);
    EXPECT_FALSE(container.findResource(1, "AS").found);    // longer stored name
    EXPECT_TRUE(container.findResource(4011, "DIALOG").found);
    // Without a name table named resources never appear in the listing.
    EXPECT_EQ(container.listIds("TEXT"), (std::vector<uint16_t>{2}));
}

TEST(OMContainerTest, AZeroLengthStoredTypeNameMatchesNothing) {
    auto bytes = buildContainer({{"ASEQ", 1, "", bytesOf("one")}}, namedTypes());
    const auto layout = layoutOf(bytes);
    // For a type stored by name, typeId is the distance from the start of the resource table to a
    // string that begins with its length byte. Zeroing that byte makes the name empty. An empty
    // name is a prefix of every name, so without a rule of its own it would match all the names
    // tried below.
    bytes.at(layout.tableOffset + layout.types[0].typeId) = 0;  // its length byte
    const OMContainer container = OMContainer::overFile(view(bytes));
    EXPECT_TRUE(container.listTypes().empty());
    for (const char* name : {"ASEQ", "A", "WAVE"}) {
        EXPECT_FALSE(container.findResource(1, name).found) << name;
    }
}

TEST(OMContainerTest, IntegerTypesWithoutAStandardNameAreNotListedWithoutNameTable) {
    auto bytes = buildContainer({{"RCDATA", 1, "", bytesOf("one")}}, namedTypes());
    const auto layout = layoutOf(bytes);
    // Bit 15 marks a numbered type, here number 32. It has no standard name and there is no name
    // table to supply one, so nothing can be listed.
    put16(bytes, layout.typeInfoOffset(0), 0x8020);
    EXPECT_TRUE(OMContainer::overFile(view(bytes)).listTypes().empty());
}

TEST(OMContainerTest, ResourceNumbersMatchWithBit15Cleared) {
    auto bytes = buildContainer({{"ASEQ", 5, "", bytesOf("five")}});
    const OMContainer container = OMContainer::overFile(view(bytes));
    EXPECT_TRUE(container.findResource(5, "ASEQ").found);
    // Only the stored number has bit 15 cleared: 0x8005 in the table becomes 5. The wanted number
    // is compared as it is, so 0x8005 finds nothing.
    EXPECT_FALSE(container.findResource(0x8005, "ASEQ").found);
    EXPECT_FALSE(container.findResource(-5, "ASEQ").found);
}

TEST(OMContainerTest, DamagedEntriesAreNotFound) {
    const auto good = buildContainer(kMixed);
    // Measured once on the undamaged file. The damage overwrites values in place and moves
    // nothing, so these offsets hold for each copy.
    const auto layout = layoutOf(good);
    // Types in the table: name table, ASEQ, RCDATA, TEXT, WAVE.
    ASSERT_EQ(layout.types.size(), 5u);
    struct Case {
        const char* what;
        // The lambdas below capture nothing and so convert to this pointer type, which also fixes
        // their auto parameters.
        void (*damage)(std::vector<uint8_t>&, const restest::Layout&);
        std::vector<std::string> types;
        bool aseq7, wave5;
    };
    // A bad resource entry loses that resource alone; its type stays listed. Without a usable name
    // table only RCDATA keeps a name, because its number 10 is a standard one. A type whose count
    // runs too far ends the walk, so TEXT and the WAVE behind it vanish while the types before
    // them stay.
    const Case cases[] = {
        {"resource offset past the end",
         [](auto& b, auto& l) { put16(b, l.nameInfoOffset(1, 0), 0xFFFF); },
         {"ASEQ", "RCDATA", "TEXT", "WAVE"}, false, true},
        {"resource length past the end",
         [](auto& b, auto& l) { put16(b, l.nameInfoOffset(4, 0) + 2, 0x7FFF); },
         {"ASEQ", "RCDATA", "TEXT", "WAVE"}, true, false},
        {"zero length",
         [](auto& b, auto& l) { put16(b, l.nameInfoOffset(1, 0) + 2, 0); },
         {"ASEQ", "RCDATA", "TEXT", "WAVE"}, false, true},
        {"name table past the end",
         [](auto& b, auto& l) { put16(b, l.nameInfoOffset(0, 0), 0xFFFF); },
         {"RCDATA"}, false, false},
        {"name table cut to nothing",
         [](auto& b, auto& l) { put16(b, l.nameInfoOffset(0, 0) + 2, 0); },
         {"RCDATA"}, false, false},
        {"type count running past the table",
         [](auto& b, auto& l) { put16(b, l.typeInfoOffset(3) + 2, 0x7FFF); },
         {"ASEQ", "RCDATA"}, true, false},
        {"resource table ending inside the last type",
         [](auto& b, auto& l) {
             // The word at 38 in the NE header is the offset of the resident name table, which
             // marks the end of the resource table. The new end lies 10 bytes into WAVE: past its
             // 8-byte type header, 2 bytes into its first entry.
             put16(b, l.neOffset + 38, uint16_t(l.tableOffset - l.neOffset + l.types[4].offset + 10));
         },
         {"ASEQ", "RCDATA", "TEXT"}, true, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damage does not add up.
        auto bytes = good;
        c.damage(bytes, layout);
        const OMContainer container = OMContainer::overFile(view(bytes));
        EXPECT_EQ(container.listTypes(), c.types) << c.what;
        EXPECT_EQ(container.findResource(7, "ASEQ").found, c.aseq7) << c.what;
        EXPECT_EQ(container.findResource(5, "WAVE").found, c.wave5) << c.what;
    }
}

TEST(OMContainerTest, ABadFileIsAnEmptyContainer) {
    auto bytes = buildContainer(kMixed);
    // Breaks the MZ signature at the start of the file. The queries then answer with empty
    // results, as a default-constructed container does.
    bytes[0] = 'X';
    const OMContainer container = OMContainer::overFile(view(bytes));
    EXPECT_FALSE(container.hasTypes());
    EXPECT_TRUE(container.listTypes().empty());
    EXPECT_TRUE(container.listIds("ASEQ").empty());
    EXPECT_FALSE(container.findResource(7, "ASEQ").found);
    EXPECT_FALSE(OMContainer().findResource(7, "ASEQ").found);
}

TEST(OMContainerTest, StandardTypeTableGoesBothWays) {
    EXPECT_EQ(OMContainer::standardTypeNumber("CURSOR"), 12);
    EXPECT_EQ(OMContainer::standardTypeNumber("ACCELERATOR"), 9);
    // The lookup is case-sensitive, and 0 stands for "not a standard type". In the other direction
    // the same answer is a null pointer.
    EXPECT_EQ(OMContainer::standardTypeNumber("cursor"), 0);
    EXPECT_EQ(OMContainer::standardTypeNumber("ASEQ"), 0);
    EXPECT_STREQ(OMContainer::standardTypeName(10), "RCDATA");
    EXPECT_EQ(OMContainer::standardTypeName(16), nullptr);
}
