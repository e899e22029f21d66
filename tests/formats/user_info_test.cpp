/*
 * Checks the 338-byte user record against its in-memory structure in both directions. One table of
 * offsets, widths and values builds the bytes, and its getters then check what the reader made of
 * them. Writing the structure back must give the same bytes again. A field without a row is zero
 * on both sides, so it is covered only once it gets one.
 */
#include "formats/user_info.h"

#include "tests/host/le_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using formats::USER_INFO;

// One element of the record: where the file holds it, how wide it is, and
// how the structure reaches it.
struct Element {
    // For arrays this is the element's own offset: numProb starts at 44 with rows of four 2-byte
    // values, so numProb[1][2] is at 44 + 2 * (1 * 4 + 2) = 56.
    size_t offset;
    int width;
    // The value as the getter must return it, sign included: keyPos reads its byte as -5, while
    // completed reads 0x81 as 129 and not as a negative number.
    int value;
    std::function<int(const USER_INFO&)> get;
};

const std::vector<Element>& elements()
{
    // Built on the first call and shared by later ones, so the bytes and the checks come from the
    // same rows.
    static const std::vector<Element> table = {
        {0, 2, 1, [](const USER_INFO& u) { return u.caps; }},
        {2, 2, 1, [](const USER_INFO& u) { return u.sound; }},
        {4, 2, 1, [](const USER_INFO& u) { return u.record; }},
        {6, 2, 1, [](const USER_INFO& u) { return u.print; }},
        {8, 2, 1, [](const USER_INFO& u) { return u.newAct[0]; }},
        {16, 2, -2, [](const USER_INFO& u) { return u.newAct[4]; }},
        {22, 2, 3, [](const USER_INFO& u) { return u.level[2]; }},
        {26, 2, 2, [](const USER_INFO& u) { return u.level[4]; }},
        {28, 2, 9, [](const USER_INFO& u) { return u.gameCount[0]; }},
        {38, 1, 8, [](const USER_INFO& u) { return u.keyPos[0]; }},
        {42, 1, -5, [](const USER_INFO& u) { return u.keyPos[4]; }},
        {44, 2, 11, [](const USER_INFO& u) { return u.numProb[0][0]; }},
        {56, 2, 300, [](const USER_INFO& u) { return u.numProb[1][2]; }},
        {82, 2, -300, [](const USER_INFO& u) { return u.numProb[4][3]; }},
        {84, 2, 12, [](const USER_INFO& u) { return u.numCorrect[0][0]; }},
        {122, 2, 13, [](const USER_INFO& u) { return u.numCorrect[4][3]; }},
        {124, 2, 1, [](const USER_INFO& u) { return u.zntOn; }},
        {126, 2, -1, [](const USER_INFO& u) { return u.zntLevel[0]; }},
        {136, 2, 4, [](const USER_INFO& u) { return u.zntInARow[0]; }},
        {146, 2, 1, [](const USER_INFO& u) { return u.zntLeveled[0]; }},
        {156, 2, 21, [](const USER_INFO& u) { return u.zntAttempted[0][0]; }},
        {170, 2, 22, [](const USER_INFO& u) { return u.zntAttempted[1][3]; }},
        {194, 2, 23, [](const USER_INFO& u) { return u.zntAttempted[4][3]; }},
        {196, 2, 3, [](const USER_INFO& u) { return u.keyCount[0]; }},
        {206, 1, 0x81, [](const USER_INFO& u) { return u.completed[0][0]; }},
        {285, 1, 0xFF, [](const USER_INFO& u) { return u.completed[4][15]; }},
        {286, 1, 1, [](const USER_INFO& u) { return u.keyAvail[0][0]; }},
        {305, 1, 1, [](const USER_INFO& u) { return u.keyAvail[4][3]; }},
        {306, 2, 5, [](const USER_INFO& u) { return u.ponyFlag; }},
        {308, 2, 6, [](const USER_INFO& u) { return u.ponyPart[0]; }},
        {318, 2, 7, [](const USER_INFO& u) { return u.puzzle[0]; }},
        {336, 2, -7, [](const USER_INFO& u) { return u.puzzle[9]; }},
    };
    return table;
}

std::vector<uint8_t> recordBytes()
{
    // The last element, puzzle[9], is at 336 and 2 bytes wide, which gives 338. Bytes that no row
    // names stay zero.
    std::vector<uint8_t> bytes(338);
    for (const Element& e : elements()) {
        if (e.width == 2)
            lebytes::put16(bytes, e.offset, uint32_t(e.value));
        else
            bytes[e.offset] = uint8_t(e.value);
    }
    return bytes;
}

TEST(UserInfoTest, FieldsSitAtTheirFileOffsets)
{
    std::vector<uint8_t> bytes = recordBytes();
    bytes.push_back(0x55);  // past the record: not part of it
    bytes.push_back(0x55);
    const USER_INFO info = formats::readUserInfo(formats::ByteView{bytes.data(), bytes.size()});
    for (const Element& e : elements())
        EXPECT_EQ(e.get(info), e.value) << "offset " << e.offset;

    // The two extra bytes must not come back: the comparison is with a fresh record of 338 bytes.
    const auto written = formats::userInfoBytes(info);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), recordBytes());
}

TEST(UserInfoTest, ShortFileLeavesTheRestZero)
{
    const std::vector<uint8_t> bytes = recordBytes();
    // Through the first byte of level[2]: its low byte only.
    const USER_INFO info = formats::readUserInfo(formats::ByteView{bytes.data(), 23});
    // level[2] takes bytes 22 and 23, and the 23-byte view ends after byte 22. The missing high
    // byte counts as zero, so the 3 survives.
    EXPECT_EQ(info.level[2], 3);
    EXPECT_EQ(info.level[4], 0);
    // The full record holds 300 here, so 0 shows that nothing past the view was read.
    EXPECT_EQ(info.numProb[1][2], 0);

    // An empty view is valid input and gives a record that is zero throughout.
    const USER_INFO none = formats::readUserInfo(formats::ByteView{});
    const auto zero = formats::userInfoBytes(none);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), 0), 338);
}

} // namespace
