// Picture files: the file's layout, reading back at the same width through
// any table, whole-step reduction, unreadable files that leave the canvas
// alone and empty the path, read-only files, a failed save that keeps the
// old picture, the picture's path; thumbnails of a picture, of an
// animation's first image, cloned, and drawn on the stage.
#include "Creative/picturefiles.h"
#include "Creative/picturethumbnail.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "host/system/safe_save.h"
#include "omcanvs.h"
#include "tests/creative/studiostage.h"
#include "tests/ompp/testfiles.h"
#include "tools/lib/picture_writer.h"

namespace {

// Copies row by row through the pitch and takes just the width of each row, so any padding between
// rows is dropped and the result compares directly with the packed bytes of rowsOf.
std::vector<uint8_t> pixelsOf(OMMemCanvas* canvas)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(canvas->lockBits(&bits, &pitch));
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < canvas->getHeight(); ++y)
        out.insert(out.end(), bits + y * pitch, bits + y * pitch + canvas->getWidth());
    return out;
}

// ASSERT_TRUE returns from this helper alone: a failed lock marks the test as failed, but the
// caller carries on with an unfilled canvas.
void fill(OMMemCanvas* canvas, uint8_t (*value)(int32_t x, int32_t y))
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(canvas->lockBits(&bits, &pitch));
    for (int32_t y = 0; y < canvas->getHeight(); ++y)
        for (int32_t x = 0; x < canvas->getWidth(); ++x)
            bits[y * pitch + x] = value(x, y);
}

// The sum wraps at 256: pattern(36, 20) is 252 + 620 + 1 = 873, stored as 105. A step right adds 7
// and a step down adds 31, so a shifted row, swapped axes or a wrong reduction step changes the
// bytes.
uint8_t pattern(int32_t x, int32_t y)
{
    return uint8_t(x * 7 + y * 31 + 1);
}

std::vector<uint8_t> rowsOf(int32_t w, int32_t h, uint8_t (*value)(int32_t, int32_t))
{
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rows.push_back(value(x, y));
    return rows;
}

// A 256-entry colour table. The inverted form maps no index to itself, since i and 255 - i always
// differ, so a picture that went through it can't pass for an unmapped one.
struct Table {
    uint8_t bytes[256];
    explicit Table(bool identity)
    {
        for (int i = 0; i < 256; ++i)
            bytes[i] = uint8_t(identity ? i : 255 - i);
    }
};

class PictureFiles : public ::testing::Test {
protected:
    // userFilePath is global and outlives the fixture, so it is emptied here to keep one test's
    // user file from steering the picture paths of the next.
    void TearDown() override { userFilePath.clear(); }

    // A path the reader may empty.
    std::vector<char> path(const std::string& name) const
    {
        const std::string p = folder.winPath(name);
        return std::vector<char>(p.begin(), p.end() + 1);
    }

    creativetest::StudioStage stage;
    restest::Folder folder;
};

TEST_F(PictureFiles, TheFileHoldsTheSizesAndTheRowsTopFirstAndReadsBackAsItWasAtTheSameWidth)
{
    OMMemCanvas canvas(7, 5, 8);
    fill(&canvas, pattern);
    writePicture(folder.winPath("p.dat").c_str(), &canvas);
    // The expected bytes come from the tools' own writer, so a layout mistake shared by
    // writePicture and readPicture would still show here.
    EXPECT_EQ(folder.read("p.dat"), tools::writePictureFile(7, 5, rowsOf(7, 5, pattern)));

    OMMemCanvas back(7, 5, 8);
    std::vector<char> p = path("p.dat");
    readPicture(p.data(), &back, Table(false).bytes);
    EXPECT_NE(p[0], 0);
    EXPECT_EQ(pixelsOf(&back), pixelsOf(&canvas)) << "no colour mapping at the same width";

    // A lower canvas of the same width takes the top rows.
    OMMemCanvas top(7, 3, 8);
    readPicture(p.data(), &top, Table(false).bytes);
    EXPECT_EQ(pixelsOf(&top), rowsOf(7, 3, pattern));
}

TEST_F(PictureFiles, AWiderPictureIsReducedByWholeStepsThroughTheTable)
{
    // 640 / 160 and 480 / 120 both give a step of 4, so canvas pixel (x, y) must be the file's
    // pixel (4x, 4y) after the inverted table.
    folder.write("big.dat", tools::writePictureFile(640, 480, rowsOf(640, 480, pattern)));
    OMMemCanvas canvas(160, 120, 8);
    std::vector<char> p = path("big.dat");
    const Table table(false);
    readPicture(p.data(), &canvas, table.bytes);
    // An emptied path means the read was refused, so the test stops here instead of reporting
    // thousands of wrong pixels.
    ASSERT_NE(p[0], 0);
    const std::vector<uint8_t> got = pixelsOf(&canvas);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            ASSERT_EQ(got[size_t(y * 160 + x)], table.bytes[pattern(4 * x, 4 * y)]) << x << "," << y;

    // Steps that do not divide evenly: 10 / 3 is 3 across, 7 / 2 is 3 down.
    folder.write("odd.dat", tools::writePictureFile(10, 7, rowsOf(10, 7, pattern)));
    // With steps of 3 the canvas takes columns 0, 3 and 6 and rows 0 and 3; column 9 and row 6 of
    // the file are left over.
    OMMemCanvas small(3, 2, 8);
    std::vector<char> q = path("odd.dat");
    readPicture(q.data(), &small, Table(true).bytes);
    EXPECT_EQ(pixelsOf(&small), (std::vector<uint8_t>{pattern(0, 0), pattern(3, 0), pattern(6, 0), pattern(0, 3),
                                                       pattern(3, 3), pattern(6, 3)}));
}

TEST_F(PictureFiles, AnUnreadableFileLeavesTheCanvasAloneAndEmptiesThePath)
{
    const std::vector<uint8_t> rows = rowsOf(8, 6, pattern);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each file breaks one expectation of an 8 by 6 canvas. In the last, the step is 2 and the
    // canvas needs rows 0 to 10 at most, yet the file is refused because row 11, which would be
    // dropped anyway, is missing.
    const std::vector<Case> cases = {
        {"no header", {8, 0, 0, 0, 6, 0}},
        {"a row short", tools::writePictureFile(8, 6, std::vector<uint8_t>(rows.begin(), rows.end() - 8))},
        {"negative width", tools::writePictureFile(-8, 6, rows)},
        {"negative height", tools::writePictureFile(8, -6, rows)},
        {"narrower than the canvas", tools::writePictureFile(7, 6, rows)},
        {"lower than the canvas", tools::writePictureFile(16, 5, std::vector<uint8_t>(16 * 6, 3))},
        {"wider than 4096", tools::writePictureFile(4097 * 2, 6, rows)},
        {"reduced, the dropped rows missing", tools::writePictureFile(16, 12, std::vector<uint8_t>(16 * 11, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("bad.dat", c.bytes);
        OMMemCanvas canvas(8, 6, 8);
        // A uniform 77 in all 48 pixels makes a partial read visible: the canvas must be untouched
        // even when the file fails late, as with the missing last row.
        fill(&canvas, [](int32_t, int32_t) { return uint8_t(77); });
        // The path is built again for every case because a failed read empties the buffer it was
        // given.
        std::vector<char> p = path("bad.dat");
        readPicture(p.data(), &canvas, Table(true).bytes);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(pixelsOf(&canvas), std::vector<uint8_t>(48, 77));
    }
    // A missing file, and the empty path, read nothing.
    OMMemCanvas canvas(8, 6, 8);
    std::vector<char> missing = path("none.dat");
    readPicture(missing.data(), &canvas, Table(true).bytes);
    EXPECT_EQ(missing[0], 0);
    // The empty path is a writable array, not a literal, because the reader takes a buffer it may
    // write to. There is no result to check: the call just has to return.
    char empty[1] = {0};
    readPicture(empty, &canvas, Table(true).bytes);
}

TEST_F(PictureFiles, AReadOnlyPictureIsRead)
{
    folder.write("ro.dat", tools::writePictureFile(8, 6, rowsOf(8, 6, pattern)));
    // With owner read as the sole permission, an open that also asks for write access would be
    // refused for an ordinary user.
    std::filesystem::permissions(folder.hostPath("ro.dat"), std::filesystem::perms::owner_read);
    OMMemCanvas canvas(8, 6, 8);
    std::vector<char> p = path("ro.dat");
    readPicture(p.data(), &canvas, Table(true).bytes);
    EXPECT_NE(p[0], 0);
    EXPECT_EQ(pixelsOf(&canvas), rowsOf(8, 6, pattern));
}

// Reports a full disk at both the normal write and the in-place write, so a save can't succeed by
// falling back from one to the other. Other steps get 0, no error.
int failWrite(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Write || step == host::SafeSaveStep::InPlaceWrite ? ENOSPC : 0;
}

TEST_F(PictureFiles, AFailedSaveKeepsTheOldPicture)
{
    const std::vector<uint8_t> old = tools::writePictureFile(8, 6, rowsOf(8, 6, pattern));
    folder.write("keep.dat", old);
    OMMemCanvas canvas(8, 6, 8);
    const host::SafeSaveProbe before = host::setSafeSaveProbe(&failWrite);
    writePicture(folder.winPath("keep.dat").c_str(), &canvas);
    // The probe is process-wide, so the earlier one goes back before anything else is saved.
    host::setSafeSaveProbe(before);
    EXPECT_EQ(folder.read("keep.dat"), old);
}

TEST_F(PictureFiles, APicturesPathIsTheUserFilesWithoutItsExtension)
{
    userFilePath = "C:\\Artlumen\\users\\user3.dat";
    EXPECT_STREQ(picturePath(1), "C:\\Artlumen\\users\\user3P1.dat");
    EXPECT_STREQ(picturePath(28), "C:\\Artlumen\\users\\user3P28.dat");
    // The dot in the folder name must not be taken for the start of an extension; the name after
    // the last backslash has none, so P15.dat is simply appended.
    userFilePath = "C:\\A.B\\users\\USER0";
    EXPECT_STREQ(picturePath(15), "C:\\A.B\\users\\USER0P15.dat");
    // No user file: no picture is read or written.
    userFilePath.clear();
    EXPECT_STREQ(picturePath(1), "");
    OMMemCanvas canvas(8, 6, 8);
    writePicture(picturePath(1), &canvas);
    readPicture(picturePath(1), &canvas, Table(true).bytes);
}

TEST_F(PictureFiles, ThumbnailsOfAPictureOfAnAnimationClonedAndDrawn)
{
    // Picture 2 of this user file resolves to users/user3P2.dat, the file written next, which is
    // how the thumbnail finds it by number alone.
    userFilePath = folder.winPath("users/user3.dat");
    folder.write("users/user3P2.dat", tools::writePictureFile(640, 480, rowsOf(640, 480, pattern)));
    creativetest::OpenContainer container({{"ASEQ", 500, "", creativetest::aseq({{0, 0, 0}}, {77}, 8, 6)}});

    auto* picture = new PictureThumbnail(OMRect(100, 100, 260, 220), 2, studioStage);
    EXPECT_EQ(picture->getKind(), PictureThumbnail::kKind);
    EXPECT_EQ(picture->getPictureNumber(), 2);
    const std::vector<uint8_t> reduced = pixelsOf(picture->getPictureCanvas());
    // The 160 by 120 bounds reduce the picture by 4, so thumbnail pixel (9, 5) is the file's (36,
    // 20).
    EXPECT_EQ(reduced[size_t(5 * 160 + 9)], pattern(36, 20));

    auto* copy = static_cast<PictureThumbnail*>(picture->clone());
    EXPECT_EQ(copy->getBounds(), picture->getBounds());
    EXPECT_EQ(copy->getPictureNumber(), 2);
    EXPECT_EQ(pixelsOf(copy->getPictureCanvas()), reduced) << "a clone shows the same picture";

    StudioAnimation* animation = createAnimation(500, 0);
    ASSERT_NE(animation, nullptr);
    // The 8 by 6 image sits at offset (4, 2) in a 20 by 10 canvas, covering x 4 to 11 and y 2 to
    // 7; the surrounding pixels stay 255. A thumbnail made from an animation has picture number 0.
    auto* image = new PictureThumbnail(OMRect(300, 100, 320, 110), animation, 4, 2, studioStage);
    EXPECT_EQ(image->getPictureNumber(), 0);
    const std::vector<uint8_t> drawn = pixelsOf(image->getPictureCanvas());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(drawn[size_t(y * 20 + x)], x >= 4 && x < 12 && y >= 2 && y < 8 ? 77 : 255) << x << "," << y;

    auto* empty = new PictureThumbnail(OMRect(0, 0, 10, 10), 9, studioStage);
    EXPECT_EQ(empty->getPictureNumber(), 9) << "a missing picture leaves the new canvas";

    // Hiding the animation keeps its own image out of the stage pixels read below, which should
    // come from the thumbnails.
    animation->hide();
    stage.run(3);
    const host::PixelBuffer& shown = studioStage->getOffscreenCanvas()->getPixels();
    // Stage positions are the bounds' corner plus the thumbnail pixel: (109, 105) is (9, 5) of the
    // picture and of its clone, which share bounds. Below, (305, 104) is (5, 4), inside the
    // animation's image, and (301, 101) is (1, 1), in its border.
    EXPECT_EQ(shown.pixel(100 + 9, 100 + 5), pattern(36, 20));
    EXPECT_EQ(shown.pixel(305, 104), 77u);
    EXPECT_EQ(shown.pixel(301, 101), 255u);
    // The test owns the thumbnails, the clone included, and deletes them while the fixture's stage
    // still exists.
    delete empty;
    delete image;
    delete copy;
    delete picture;
}

} // namespace
