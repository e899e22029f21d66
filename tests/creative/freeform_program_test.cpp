// Free painting in the creative program on the demo install (seed ann):
// the painting walk from the hub (strokes, fill, blend, a stamp, undo, a
// new picture from the chooser, print answered OK, the exit), a quit
// through the quit panel right after a stroke, which still saves it, and
// the same after a header that named no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/creative/creativeprogram.h"

namespace {

using creativetest::ProgramRun;

class FreeformProgram : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        useSeed("ann");
    }
    std::string picture(int n) const { return root_ + "/c/install/users/user3P" + std::to_string(n) + ".dat"; }
    static int count(const std::vector<int>& clips, int id) { return int(std::count(clips.begin(), clips.end(), id)); }
};

TEST_F(FreeformProgram, TheWalkPaintsSavesOnANewPicturePrintsAndGoesBack)
{
    const ProgramRun r =
        run(walk("painting"), "--host-printer=pdf --host-print-dir='" + (folder_ / "print") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, " activity 2\n")) << r.log;
    EXPECT_TRUE(has(r.log, "stage-dialog 3200 -> 1002")) << r.log;
    EXPECT_TRUE(has(r.log, "print document \"Bramblewick\" 1 page(s)")) << r.log;
    const std::vector<int> clips = sounds(r.log);
    // The first greeting; the brush, the fill and the blend; the stamp;
    // undo twice; the chooser's first background.
    EXPECT_NE(std::find(clips.begin(), clips.end(), 17500), clips.end());
    for (int id : {17012, 17011, 17013, 17050, 17300})
        EXPECT_GE(count(clips, id), 1) << id;
    EXPECT_EQ(count(clips, 17115), 2);
    // The new-picture button saved the painting; leaving on the chosen
    // background saved nothing more.
    ASSERT_TRUE(std::filesystem::exists(picture(15)));
    EXPECT_EQ(std::filesystem::file_size(picture(15)), uintmax_t(8 + 460 * 330));
    EXPECT_FALSE(std::filesystem::exists(picture(16)));
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.paintingPictureCount, 1);
    EXPECT_EQ(rec.paintingPictureLast, 1);
    EXPECT_EQ(rec.paintingVisits, 0);
    // Tools 1, 2 and 3 used; a swatch, the new picture, a stamp and print.
    EXPECT_EQ(rec.paintingTips[0] & 0x1F, 0x0E);
    for (int byte : {1, 2, 3, 4, 7})
        EXPECT_EQ(rec.paintingTips[byte] & 0x40, 0x40) << byte;
}

// The painting door, one stroke, and the quit panel's two closes.
constexpr const char* kStrokeAndQuit = "at 3000 click 430 80\nat 8000 move 100 100\nafter 50 press\n"
                                       "after 100 move 200 150\nafter 100 release\nafter 100 close\nafter 1500 close\n";

TEST_F(FreeformProgram, AQuitRightAfterAStrokeSavesThePicture)
{
    const ProgramRun r = run(kStrokeAndQuit);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, " activity 2\n")) << r.log;
    EXPECT_TRUE(std::filesystem::exists(picture(15))) << r.log;
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.paintingPictureCount, 1);
    EXPECT_EQ(rec.paintingPictureLast, 1);
}

TEST_F(FreeformProgram, AHeaderNamingNoRecordIsMendedAndThePaintingKept)
{
    struct Case {
        const char* what;
        size_t offset;  // in the header
        uint16_t value;
    };
    const Case cases[] = {
        {"current entry 500", 4, 500},
        {"entry 0's slot 9", 6 + 18, 9},
        {"entry 0's slot owned by entry 1 too", 6 + 18, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useSeed("ann-pictures");
        {
            std::fstream file(userFile(), std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(std::streamoff(c.offset));
            const char bytes[2] = {char(c.value & 0xFF), char(c.value >> 8)};
            file.write(bytes, 2);
            ASSERT_TRUE(file.good());
        }
        const ProgramRun r = run(kStrokeAndQuit);
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_FALSE(has(r.log, "save-failed")) << r.log;
        EXPECT_TRUE(std::filesystem::exists(picture(15))) << r.log;
        // The header names entry 0 and its record in slot 0 again: hers, with
        // her month page, and the painting counted there.
        StudioUserHeader header{};
        std::ifstream(userFile(), std::ios::binary).read(reinterpret_cast<char*>(&header), sizeof header);
        EXPECT_EQ(header.currentEntry, 0);
        EXPECT_EQ(header.entries[0].slot, 0);
        EXPECT_EQ(std::filesystem::file_size(userFile()), kUserFileSize);
        const StudioUserRecord rec = record();
        EXPECT_EQ(rec.calendarLastPage, 1);
        EXPECT_EQ(rec.paintingPictureCount, 1);
        EXPECT_EQ(rec.paintingPictureLast, 1);
    }
}

} // namespace
