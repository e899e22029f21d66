// Free painting in the creative program on the demo install (seed ann):
// the painting walk from the hub (strokes, fill, blend, a stamp, undo, a
// new picture from the chooser, print answered OK, the exit), and a quit
// through the quit panel right after a stroke, which still saves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

TEST_F(FreeformProgram, AQuitRightAfterAStrokeSavesThePicture)
{
    const ProgramRun r = run("at 3000 click 430 80\nat 8000 move 100 100\nafter 50 press\nafter 100 move 200 150\n"
                             "after 100 release\nafter 100 close\nafter 1500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, " activity 2\n")) << r.log;
    EXPECT_TRUE(std::filesystem::exists(picture(15))) << r.log;
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.paintingPictureCount, 1);
    EXPECT_EQ(rec.paintingPictureLast, 1);
}

} // namespace
