/*
 * Checks player records through their serialised bytes, so both the field layout and the text
 * assignments are pinned to fixed offsets. A record starts from the defaults, may be changed by
 * one "name[index]=value" text, and is then turned into bytes for comparison. Cases share nothing,
 * since each begins with a new record.
 */
#include "tools/lib/player_record_writer.h"

#include "tests/host/le_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const formats::USER_INFO& record)
{
    const auto bytes = formats::userInfoBytes(record);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(PlayerRecordWriterTest, NewPlayerDefaults)
{
    const std::vector<uint8_t> bytes = bytesOf(tools::newPlayerRecord());
    EXPECT_EQ(lebytes::get16(bytes, 2), 1u);  // sound
    for (size_t g = 0; g < 5; ++g) {
        EXPECT_EQ(lebytes::get16(bytes, 8 + 2 * g), 1u);         // newAct
        EXPECT_EQ(lebytes::get16(bytes, 126 + 2 * g), 0xFFFFu);  // zntLevel -1
        EXPECT_EQ(lebytes::get16(bytes, 18 + 2 * g), 0u);        // level
    }
}

TEST(PlayerRecordWriterTest, AssignmentsReachTheirBytes)
{
    struct Case {
        const char* assignment;
        size_t offset;
        int width;
        uint32_t value;
    };
    // A list fills elements in order from the place named: level starts at byte 18, so the 2 of
    // "level=1,2" lands at 20.
    const Case cases[] = {
        {"caps=1", 0, 2, 1},
        {"level[2]=3", 22, 2, 3},
        {"level=1,2", 20, 2, 2},
        {"numProb[1][2]=5", 56, 2, 5},
        {"numCorrect[1]=4,3,2,1", 98, 2, 1},
        {"zntAttempted[4][3]=-2", 194, 2, 0xFFFE},
        {"keyPos[4]=8", 42, 1, 8},
        {"completed[4][15]=255", 285, 1, 255},
        {"puzzle[9]=7", 336, 2, 7},
    };
    for (const Case& c : cases) {
        formats::USER_INFO record = tools::newPlayerRecord();
        std::string error;
        ASSERT_TRUE(tools::setPlayerRecordField(record, c.assignment, error)) << c.assignment << ": " << error;
        const std::vector<uint8_t> bytes = bytesOf(record);
        // One-byte fields are read alone, as get16 would mix in the neighbouring byte.
        EXPECT_EQ(c.width == 2 ? lebytes::get16(bytes, c.offset) : bytes[c.offset], c.value) << c.assignment;
    }
}

TEST(PlayerRecordWriterTest, RefusesWhatDoesNotFit)
{
    const char* refused[] = {
        "nothing=1", "level", "level[5]=1", "level[1][1]=1", "numProb[5][0]=1", "numProb[0][4]=1",
        "caps[0]=1", "keyPos[0]=128", "completed[0][0]=-1", "level=1,2,3,4,5,6", "level=x", "level[-1]=0",
        "level[1=0",
    };
    for (const char* assignment : refused) {
        formats::USER_INFO record = tools::newPlayerRecord();
        // The whole record is compared, so a list refused at its sixth value must not leave its
        // first five behind.
        const std::vector<uint8_t> before = bytesOf(record);
        std::string error;
        EXPECT_FALSE(tools::setPlayerRecordField(record, assignment, error)) << assignment;
        EXPECT_FALSE(error.empty()) << assignment;
        EXPECT_EQ(bytesOf(record), before) << assignment;
    }
}

} // namespace
