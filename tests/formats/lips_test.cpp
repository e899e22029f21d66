/*
 * Tests the LIPS parse on tracks from the project's writer and on bytes laid out by hand. Each
 * track goes through the local parse helper, which asks lipsByteOrder for the order first, so the
 * detection is tested together with the parse. One test reads the same track in both orders; the
 * other feeds short data and odd counts and checks how many entries survive and whether the loss
 * is flagged.
 */
#include "formats/lips.h"
#include "tools/lib/lips_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using formats::ByteOrder;

// Big-endian words, a 32-bit value as two of them (high word first).
std::vector<uint8_t> bigWords(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.insert(out.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
    return out;
}

std::optional<formats::LipsTrack> parse(const std::vector<uint8_t>& bytes)
{
    const formats::ByteView view{bytes.data(), bytes.size()};
    return formats::parseLips(view, formats::lipsByteOrder(view));
}

TEST(LipsTest, TracksInBothOrders)
{
    // The writer's track: three cels and the closing record (count 4).
    const auto little = tools::writeLips({1, 2900, {3, 1, 8}, {}, {}});
    // The same written the other way round by hand: version 1 reads 256.
    const auto big = bigWords({1, 2900, 4, 3, 0, 0, 1, 0, 1, 8, 0, 2, 0, 0, 3});
    // Both byte strings hold the same track, so one set of expectations serves for the two orders.
    for (const auto* bytes : {&little, &big}) {
        SCOPED_TRACE(bytes == &little ? "little" : "big");
        const auto track = parse(*bytes);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->version, 1);
        EXPECT_EQ(track->aoID, 2900);
        EXPECT_EQ(track->count, 4);
        EXPECT_FALSE(track->countCut);
        ASSERT_EQ(track->entries.size(), 4u);
        // The fourth cel is the 0 of the closing record, which the parse keeps as an ordinary
        // entry at position 3.
        const int16_t cels[] = {3, 1, 8, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(track->entries[i].cel, cels[i]);
            EXPECT_EQ(track->entries[i].pos, i);
        }
    }
}

TEST(LipsTest, WhatPassesTheTrackIsCutAndSaid)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool parsed;
        size_t entries;
        bool countCut;
    };
    // The header takes 6 bytes and an entry 6 more, so the half entry has 3 bytes left and is
    // dropped. The count of 40 finds two cels and the closing record, hence 3 entries. 0xFFFE
    // reads as -2, which asks for nothing and so counts as uncut.
    const Case cases[] = {
        {"no header", {1, 0, 5, 0, 9}, false, 0, false},
        {"no entries", tools::writeLips({1, 7, {}, uint16_t(0), {}}), true, 0, false},
        {"a count past the data", tools::writeLips({1, 7, {2, 3}, uint16_t(40), {}}), true, 3, true},
        {"half an entry", {1, 0, 7, 0, 1, 0, 4, 0, 0}, true, 0, true},
        {"a negative count", tools::writeLips({1, 7, {2, 3}, uint16_t(0xFFFE), {}}), true, 0, false},
        {"big-endian, cut", bigWords({1, 7, 3, 5, 0, 0}), true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto track = parse(c.bytes);
        ASSERT_EQ(bool(track), c.parsed);
        if (!track)
            continue;
        EXPECT_EQ(track->entries.size(), c.entries);
        EXPECT_EQ(track->countCut, c.countCut);
    }
}

} // namespace
