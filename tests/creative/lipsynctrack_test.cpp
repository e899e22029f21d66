// Lip-sync tracks: one mouth picture every 125 ms from the start whatever
// the stored positions, then -1; both byte orders; a track that claims more
// entries than it holds gives the ones it holds.
#include "Creative/lipsynctrack.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/creative/creativetest.h"
#include "tools/lib/lips_writer.h"

namespace {

std::vector<uint8_t> lips(const std::vector<int16_t>& cels, std::optional<uint16_t> count)
{
    tools::LipsTrack track;
    track.aoID = 77;
    track.cels = cels;
    track.count = count;
    track.positions = {0, 9000, 9001, 9002, 9003};
    return tools::writeLips(track);
}

// The same track with every 16-bit field and position swapped.
std::vector<uint8_t> bigEndian(std::vector<uint8_t> bytes)
{
    for (size_t at = 0; at + 1 < 6; at += 2)
        std::swap(bytes[at], bytes[at + 1]);
    for (size_t entry = 6; entry + 6 <= bytes.size(); entry += 6) {
        std::swap(bytes[entry], bytes[entry + 1]);
        std::swap(bytes[entry + 2], bytes[entry + 5]);
        std::swap(bytes[entry + 3], bytes[entry + 4]);
    }
    return bytes;
}

std::vector<tools::ContainerResource> resources()
{
    std::vector<uint8_t> cut = lips({3, 4, 5, 6}, 40);
    cut.resize(6 + 2 * 6 + 3);
    return {
        {"LIPS", 800, "", lips({3, 4, 5, 6}, 4)},
        {"LIPS", 801, "", bigEndian(lips({3, 4, 5, 6}, 4))},
        {"LIPS", 802, "", cut},
        {"LIPS", 803, "", {1}},
    };
}

class LipSyncTrackTest : public ::testing::Test {
protected:
    creativetest::OpenContainer container{resources()};
};

TEST_F(LipSyncTrackTest, OneCelEvery125MillisecondsThenNone)
{
    for (int16_t id : {800, 801}) {
        SCOPED_TRACE(id);
        LipSyncTrack track(id);
        ASSERT_EQ(track.getCount(), 4);
        const uint32_t t = 5000;
        track.start(t);
        EXPECT_FALSE(track.isDue(t + 124));
        std::vector<int16_t> cels;
        for (uint32_t now = t + 125; now <= t + 625; now += 125) {
            EXPECT_TRUE(track.isDue(now)) << now;
            cels.push_back(track.nextCel());
            if (cels.back() != -1) {
                EXPECT_FALSE(track.isDue(now)) << "the next one waits another 125 ms";
            }
        }
        EXPECT_EQ(cels, (std::vector<int16_t>{3, 4, 5, 6, -1}));
        track.start(t + 1000);
        EXPECT_TRUE(track.isDue(t + 1125));
        EXPECT_EQ(track.nextCel(), 3) << "a new start begins again";
    }
}

TEST_F(LipSyncTrackTest, ATrackGivesTheEntriesThatLieInsideIt)
{
    // The container pads the resource: more than the two whole entries may
    // be read, never the forty claimed.
    LipSyncTrack cut(802);
    EXPECT_GE(cut.getCount(), 2);
    EXPECT_LT(cut.getCount(), 40);
    LipSyncTrack tooShort(803);
    EXPECT_EQ(tooShort.getCount(), 0);
    tooShort.start(0);
    EXPECT_EQ(tooShort.nextCel(), -1);
}

TEST_F(LipSyncTrackTest, TheClockMayWrapDuringATrack)
{
    LipSyncTrack track(800);
    track.start(0xFFFFFFF0u);
    EXPECT_FALSE(track.isDue(0xFFFFFFFFu));
    EXPECT_TRUE(track.isDue(125 - 16));
}

} // namespace
