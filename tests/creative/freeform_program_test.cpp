// Free painting in the creative program on the demo install (seed ann):
// the painting walk from the hub (strokes, fill, blend, a stamp, undo, a
// new picture from the chooser, print answered OK, the exit), a quit
// through the quit panel right after a stroke, which still saves it, and
// the walk again over a kept painting whatever the header's current entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/creative/creativeprogram.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/picture_writer.h"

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

TEST_F(FreeformProgram, AKeptPaintingStaysWhateverTheCurrentEntry)
{
    struct Case {
        const char* what;
        int16_t current;       // header bytes 4-5
        int16_t afterCurrent;  // as the header names it after
    };
    const Case cases[] = {
        {"current entry 3, sharing slot 0", 3, 3},
        {"current entry 1, whose slot the file does not hold", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ann with her month page, a calendar picture and one kept painting.
        useSeed("ann-pictures");
        StudioUserRecord rec = record();
        rec.paintingPictureCount = 1;
        rec.paintingPictureLast = 1;
        writeRecord(rec);
        const std::vector<uint8_t> kept = tools::picturePattern(460, 330, "Ann's painting");
        ASSERT_TRUE(tools::writeFileBytes(picture(15), kept));
        {
            std::fstream file(userFile(), std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(4);
            const char bytes[2] = {char(c.current & 0xFF), char(c.current >> 8)};
            file.write(bytes, 2);
            ASSERT_TRUE(file.good());
        }
        const ProgramRun r =
            run(walk("painting"), "--host-printer=pdf --host-print-dir='" + (folder_ / "print") + "'");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_FALSE(has(r.log, "save-failed")) << r.log;
        // Her record in slot 0 was read and saved: the kept painting stays
        // and the walk's painting is the second.
        std::vector<uint8_t> keptAfter;
        EXPECT_TRUE(tools::readFileBytes(picture(15), keptAfter));
        EXPECT_EQ(keptAfter, kept);
        EXPECT_TRUE(std::filesystem::exists(picture(16))) << r.log;
        EXPECT_EQ(std::filesystem::file_size(userFile()), kUserFileSize);
        StudioUserHeader header{};
        std::ifstream(userFile(), std::ios::binary).read(reinterpret_cast<char*>(&header), sizeof header);
        EXPECT_EQ(header.currentEntry, c.afterCurrent);
        EXPECT_EQ(header.entries[c.afterCurrent].slot, 0);
        rec = record();
        EXPECT_EQ(rec.paintingPictureCount, 2);
        EXPECT_EQ(rec.paintingPictureLast, 2);
        EXPECT_EQ(rec.calendarPictureCount, 1);
        EXPECT_EQ(rec.calendarLastPage, 1);
    }
}

} // namespace
