// The type index: sorted merging, newest file first, the per-type cap and
// removal.
#include "omrestypeindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The index only compares file pointers; these stand for three files.
OMResFile* fileNumber(uintptr_t n) {
    // Multiplying by 16 gives distinct, non-null values, and dump() divides by 16 to get the
    // number back: file 3 is the pointer value 48. Such a pointer must never be dereferenced.
    return reinterpret_cast<OMResFile*>(n * 16);
}

// Writes each entry as id@file in index order, so one comparison checks both the sorting by id and
// the order of the files within an id.
std::vector<std::string> dump(const OMResTypeIndex& index, const char* type) {
    std::vector<std::string> out;
    for (const auto& e : index.entries(type))
        out.push_back(std::to_string(e.id) + "@" + std::to_string(reinterpret_cast<uintptr_t>(e.file) / 16));
    return out;
}

} // namespace

TEST(OMResTypeIndexTest, EntriesOfThreeFilesStaySortedNewestFirst) {
    OMResTypeIndex index;
    EXPECT_TRUE(index.add("ASEQ", {30, 10, 20}, fileNumber(1)));
    EXPECT_TRUE(index.add("ASEQ", {20, 5}, fileNumber(2)));
    EXPECT_TRUE(index.add("WAVE", {1}, fileNumber(2)));
    // The ids come unsorted and overlap earlier files. Id 20 is now in all three, and the file
    // added last comes first: 20@3, 20@2, 20@1.
    EXPECT_TRUE(index.add("ASEQ", {20, 40, 10}, fileNumber(3)));
    EXPECT_EQ(dump(index, "ASEQ"),
              (std::vector<std::string>{"5@2", "10@3", "10@1", "20@3", "20@2", "20@1", "30@1", "40@3"}));
    EXPECT_EQ(index.typeNames(), (std::vector<std::string>{"ASEQ", "WAVE"}));

    const auto twenty = index.find("ASEQ", 20);
    ASSERT_EQ(twenty.size(), 3u);
    EXPECT_EQ(twenty[0].file, fileNumber(3));
    EXPECT_TRUE(index.find("ASEQ", 21).empty());
    // Type names are compared with regard to case, and a null name finds nothing.
    EXPECT_TRUE(index.find("aseq", 20).empty());
    EXPECT_TRUE(index.find(nullptr, 20).empty());
}

TEST(OMResTypeIndexTest, RemovingAFileKeepsTheOthersInOrder) {
    OMResTypeIndex index;
    index.add("ASEQ", {1, 2}, fileNumber(1));
    index.add("WAVE", {7}, fileNumber(2));
    index.add("ASEQ", {2, 3}, fileNumber(2));
    // Removal goes through every type and matches the file, not the id: 2@2 goes while 2@1 stays.
    index.remove(fileNumber(2));
    EXPECT_EQ(dump(index, "ASEQ"), (std::vector<std::string>{"1@1", "2@1"}));
    EXPECT_EQ(index.typeNames(), (std::vector<std::string>{"ASEQ"}));  // WAVE was left empty
    index.remove(fileNumber(1));
    EXPECT_TRUE(index.typeNames().empty());
}

TEST(OMResTypeIndexTest, ATypeHoldsAtMost10922Entries) {
    std::vector<uint16_t> full(OMResTypeIndex::kMaxEntries);
    // Gives the ids 1 to 10922 without a repeat, so id 5 occurs exactly once in the part used
    // below.
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = uint16_t(i % 30000 + 1);
    OMResTypeIndex index;
    // One entry over the cap is refused as a whole, and the type name is not created either.
    EXPECT_FALSE(index.add("ASEQ", std::vector<uint16_t>(OMResTypeIndex::kMaxEntries + 1, 1), fileNumber(1)));
    EXPECT_TRUE(index.typeNames().empty());

    std::vector<uint16_t> part(full.begin(), full.begin() + 10000);
    EXPECT_TRUE(index.add("ASEQ", part, fileNumber(1)));
    // The merge would pass the cap: this file's ASEQ entries are left out,
    // its other types are not.
    EXPECT_FALSE(index.add("ASEQ", std::vector<uint16_t>(923, 5), fileNumber(2)));
    EXPECT_TRUE(index.add("WAVE", {5}, fileNumber(2)));
    EXPECT_EQ(index.entries("ASEQ").size(), 10000u);
    EXPECT_EQ(index.find("ASEQ", 5).size(), 1u);
    // 10000 + 922 is exactly 10922, which still fits; the 923 entries refused above would have
    // made 10923.
    EXPECT_TRUE(index.add("ASEQ", std::vector<uint16_t>(922, 5), fileNumber(3)));
    EXPECT_EQ(index.entries("ASEQ").size(), OMResTypeIndex::kMaxEntries);
    EXPECT_EQ(index.find("ASEQ", 5)[0].file, fileNumber(3));
}
