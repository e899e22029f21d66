/*
 * Checks how a comb record, a run of 16-bit words, is parsed in either byte order. Each test
 * builds its bytes, mostly with words(), hands them to the parser through parse(), and compares
 * the fields, entries and sound tables that come back. A record too short for its header is
 * refused, while a count or table that runs past the data still gives a record, with a flag that
 * says what was cut. The byte order itself is told from the first word.
 */
#include "formats/comb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using formats::ByteOrder;

// A record of 16-bit words in the given order.
std::vector<uint8_t> words(std::initializer_list<int> values, ByteOrder order)
{
    std::vector<uint8_t> out;
    for (int v : values) {
        // The cast keeps the low 16 bits, so negative values can be written plainly: -12 becomes
        // 0xFFF4, stored as F4 FF in little-endian order.
        const auto u = uint16_t(v);
        if (order == ByteOrder::Little)
            out.insert(out.end(), {uint8_t(u), uint8_t(u >> 8)});
        else
            out.insert(out.end(), {uint8_t(u >> 8), uint8_t(u)});
    }
    return out;
}

std::optional<formats::CombRecord> parse(const std::vector<uint8_t>& bytes, ByteOrder order)
{
    return formats::parseComb({bytes.data(), bytes.size()}, order);
}

TEST(CombTest, RecordsInBothOrders)
{
    // A hot spot (id -12, bottom -300) and a picture whose table plays 2203
    // at position 4 and 2206 at position 11; the table follows the entries.
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Little ? "little" : "big");
        // The header is 3 words and an entry 6, so the entries start at bytes 6 and 18 and the
        // table at 6 + 2 * 12 = 30, the last word of the second entry. The hot spot's 0 there
        // means it has no table.
        const auto bytes = words({1, 3100, 2,                     //
                                  -12, 10, 20, 110, -300, 0,      //
                                  2850, 40, 50, 0, 0, 30,         //
                                  2, 2203, 4, 2206, 11},
                                 order);
        const auto record = parse(bytes, order);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->version, 1);
        EXPECT_EQ(record->sceneID, 3100);
        EXPECT_FALSE(record->countCut);
        ASSERT_EQ(record->entries.size(), 2u);
        const auto& spot = record->entries[0];
        EXPECT_EQ(spot.id, -12);
        EXPECT_EQ(spot.xL, 10);
        EXPECT_EQ(spot.yT, 20);
        EXPECT_EQ(spot.xR, 110);
        EXPECT_EQ(spot.yB, -300);
        EXPECT_TRUE(spot.sounds.empty());
        const auto& picture = record->entries[1];
        EXPECT_EQ(picture.sndOffset, 30);
        ASSERT_EQ(picture.sounds.size(), 2u);
        EXPECT_EQ(picture.sounds[0].waveId, 2203);
        EXPECT_EQ(picture.sounds[0].position, 4);
        EXPECT_EQ(picture.sounds[1].waveId, 2206);
        EXPECT_EQ(picture.sounds[1].position, 11);
        EXPECT_FALSE(picture.soundsCut);
        // Written big-endian, version 1 reads as 256 in little-endian order, which marks the
        // record as big.
        EXPECT_EQ(formats::combByteOrder({bytes.data(), bytes.size()}), order);
    }
}

TEST(CombTest, WhatPassesTheRecordIsCutAndSaid)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t entries;
        bool countCut;
        bool soundsCut;
        size_t sounds;
    };
    const ByteOrder le = ByteOrder::Little;
    // Whole entries before the cut are kept: a count of 3 with data for one gives one entry. A
    // sound table is taken whole or not at all, so 3 sounds with room for one give none. Counts of
    // 0 or below are not cuts. The last row's table offset 2 points at the scene id, so the 2
    // there is the sound count and the next four words make the pairs 1, 7 and 0, 0.
    const Case cases[] = {
        {"no entries", words({1, 5, 0}, le), 0, false, false, 0},
        {"a count past the data", words({1, 5, 3, 7, 0, 0, 1, 1, 0}, le), 1, true, false, 0},
        {"half an entry", words({1, 5, 1, 7, 0, 0, 1, 1}, le), 0, true, false, 0},
        {"a negative count", words({1, 5, -2, 7, 0, 0, 1, 1, 0}, le), 0, false, false, 0},
        {"a table past the end", words({1, 5, 1, 7, 0, 0, 1, 1, 18, 3, 2203, 4}, le), 1, false, true, 0},
        {"a table offset past the end", words({1, 5, 1, 7, 0, 0, 1, 1, 400}, le), 1, false, true, 0},
        {"a table of no sounds", words({1, 5, 1, 7, 0, 0, 1, 1, 18, 0}, le), 1, false, false, 0},
        {"a table of a negative count", words({1, 5, 1, 7, 0, 0, 1, 1, 18, -1}, le), 1, false, false, 0},
        {"a table over the header", words({1, 2, 1, 7, 0, 0, 1, 1, 2}, le), 1, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = parse(c.bytes, le);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->entries.size(), c.entries);
        EXPECT_EQ(record->countCut, c.countCut);
        // The sound columns describe the first entry, so they go unread in rows that expect no
        // entries.
        if (!record->entries.empty()) {
            EXPECT_EQ(record->entries[0].soundsCut, c.soundsCut);
            EXPECT_EQ(record->entries[0].sounds.size(), c.sounds);
        }
    }
}

TEST(CombTest, ShortRecordsAndTheOrderMark)
{
    // One byte short of the 6-byte header.
    const std::vector<uint8_t> five = {1, 0, 5, 0, 0};
    EXPECT_FALSE(parse(five, ByteOrder::Little));
    EXPECT_FALSE(parse({}, ByteOrder::Big));
    // The creative program's rule: above 255 read little-endian means big.
    const std::vector<uint8_t> v255 = {0xFF, 0x00}, v256 = {0x00, 0x01}, v1be = {0x00, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(formats::combByteOrder({v255.data(), v255.size()}), ByteOrder::Little);
    EXPECT_EQ(formats::combByteOrder({v256.data(), v256.size()}), ByteOrder::Big);
    // A single byte holds no whole version word, so the answer falls back to little-endian.
    EXPECT_EQ(formats::combByteOrder({v1be.data(), 1}), ByteOrder::Little);
    const auto record = parse(v1be, formats::combByteOrder({v1be.data(), v1be.size()}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, 1);
}

} // namespace
