// RTBitmap on a headless stage, its BITMAP resource in a program resource
// container written at test time: the bounds inside the given rectangle,
// the clipped drawing that leaves the canvas's clip as it was, a missing
// resource, and clicks that pass through to the trinket below.
#include "rtbitmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "omapp.h"
#include "omcomponent.h"
#include "omprofile.h"
#include "omregion.h"
#include "omresource.h"
#include "tests/enginetest.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/container_writer.h"

namespace {

using enginetest::ProfileScope;

// Differs from the picture's colour index 1, so one pixel tells whether the bitmap was drawn there
// or the fill was left alone.
constexpr int kFill = 20;

// The program's resources become a container holding BITMAP 5, a 100 by 50
// picture of colour index 1.
class BitmapTrinket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("rtbitmap_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        tools::BmpImage image;
        image.width = 100;
        image.height = 50;
        image.bitsPerPixel = 8;
        image.palette = {0x000000, 0x0000FF};
        image.pixels.assign(100 * 50, 1);
        tools::BmpOptions options;
        // A BITMAP resource starts at the info header; the 14-byte header of a .bmp file has no
        // place in it.
        options.fileHeader = false;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeBmp(image, options, bytes, error)) << error;
        ASSERT_TRUE(tools::writeContainerFile((folder_ / "bitmaps.rsc").string(), {{"BITMAP", 5, "", bytes}}, {},
                                              error))
            << error;
        saved_ = OMApp::getInstanceHandle()->programFile;
        // The program file is named without an extension, and the resources are then found in
        // bitmaps.rsc beside it. The old name is kept in saved_ because the application object
        // outlives the test.
        OMApp::getInstanceHandle()->programFile = (folder_ / "bitmaps").string();
        // Drops the module that may already be open for the former program file, so that the next
        // resource lookup opens the new container. This has to follow the change of programFile.
        OMResourceModule::deleteDefaultModule();
    }
    void TearDown() override
    {
        // The module goes before the folder is removed, so that no later test gets resources from
        // this container.
        OMResourceModule::deleteDefaultModule();
        OMApp::getInstanceHandle()->programFile = saved_;
        std::filesystem::remove_all(folder_);
    }
    // Paints the whole 640 by 480 offscreen canvas with kFill. Call it before setting a clip,
    // since the fill goes through the canvas like other drawing.
    void fillOffscreen()
    {
        OMCanvas* canvas = stage.world().getOffscreenCanvas();
        canvas->setFilled(1);
        canvas->setFramed(0);
        canvas->setFillColor(OMColor(int32_t(kFill)));
        canvas->drawRect(OMRect(0, 0, 640, 480));
    }

    trinkettest::Stage stage;
    std::filesystem::path folder_;
    std::string saved_;
};

std::string stateOf(OMScriptableObject* object)
{
    OMScriptResult out;
    object->stateString(out);
    return out.text();
}

TEST_F(BitmapTrinket, BoundsAreThePictureCutByTheRectangle)
{
    struct Row {
        const char* text;
        OMRect bounds;
        int32_t clipped;
        const char* state;
    };
    // The picture is 100 by 50, so from 10,20 it reaches 110,70. The first rectangle leaves room
    // for that, the second cuts it at 60,40, and the third fits exactly, which does not count as
    // clipped. The state string gives the resulting bounds, not the rectangle asked for: 400 300
    // comes back as 110 70.
    const Row rows[] = {
        {"10 20 400 300 5", OMRect(10, 20, 110, 70), 0, "10 20 110 70 5"},
        {"10 20 60 40 5", OMRect(10, 20, 60, 40), 1, "10 20 60 40 5"},
        {"0 0 100 50 5", OMRect(0, 0, 100, 50), 0, "0 0 100 50 5"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<RTBitmap> bitmap(
            static_cast<RTBitmap*>(OMComponentRegistration::createFromString("RTBitmap", row.text)));
        ASSERT_TRUE(bitmap) << row.text;
        EXPECT_EQ(bitmap->getBounds(), row.bounds) << row.text;
        EXPECT_EQ(bitmap->isClipped(), row.clipped) << row.text;
        EXPECT_EQ(stateOf(bitmap.get()), row.state) << row.text;
        EXPECT_EQ(bitmap->isTouchy(), 0);
        EXPECT_EQ(bitmap->clone(), nullptr);
    }
    // The profile changes after the loop, because under the assessment the same creation text
    // yields no trinket at all.
    ProfileScope assessment(OMProgramProfile::assessment);
    EXPECT_EQ(OMComponentRegistration::createFromString("RTBitmap", "10 20 400 300 5"), nullptr);
}

TEST_F(BitmapTrinket, ClippedDrawingShowsTheTopLeftPartAndRestoresTheClip)
{
    RTBitmap bitmap(OMRect(10, 20, 60, 40), 5);
    OMCanvas* canvas = stage.world().getOffscreenCanvas();
    fillOffscreen();
    const OMRegion before(OMRect(0, 0, 300, 300));
    canvas->setClipRegion(before);
    bitmap.draw();
    EXPECT_EQ(canvas->getClipRegion().boundingBox(), OMRect(0, 0, 300, 300));
    EXPECT_EQ(stage.offscreen(10, 20), 1u);
    // Right and bottom are exclusive: with bounds ending at 60,40 the last drawn pixel is 59,39,
    // and the two checks after this look just past each edge.
    EXPECT_EQ(stage.offscreen(59, 39), 1u);
    EXPECT_EQ(stage.offscreen(60, 20), uint32_t(kFill));
    EXPECT_EQ(stage.offscreen(10, 40), uint32_t(kFill));

    // A clip with nothing in common with the bounds draws nothing.
    fillOffscreen();
    canvas->setClipRegion(OMRegion(OMRect(400, 400, 500, 500)));
    bitmap.draw();
    EXPECT_EQ(stage.offscreen(10, 20), uint32_t(kFill));
    EXPECT_EQ(canvas->getClipRegion().boundingBox(), OMRect(400, 400, 500, 500));
    canvas->setClipRegion(OMRegion());
}

TEST_F(BitmapTrinket, AMissingResourceShowsNothing)
{
    RTBitmap bitmap(OMRect(10, 20, 400, 300), 9);
    // Accepts bounds that are unset as well as bounds that are set with no width; either way there
    // is nothing to draw.
    EXPECT_FALSE(bitmap.getBounds().isSet() && bitmap.getBounds().width() > 0);
    fillOffscreen();
    bitmap.draw();
    EXPECT_EQ(stage.offscreen(10, 20), uint32_t(kFill));
}

TEST(RTBitmapInput, ClicksReachTheTrinketBelow)
{
    trinkettest::Stage stage("pass 1 click 30 30\n");
    // The box is made before the bitmap and covers 30,30 as well, so it is the trinket below. The
    // caller owns it and deletes it at the end.
    trinkettest::BoxTrinket* box = stage.box("a", OMRect(0, 0, 200, 200));
    box->setMovable(0);
    RTBitmap bitmap(OMRect(10, 20, 400, 300), 5);
    stage.run(4);
    // The press goes to the box and its mouseDown script, and the release to the background; the
    // bitmap appears in neither.
    EXPECT_EQ(stage.log.lines, std::vector<std::string>({"a.down", "a:mouseDown", "bg.up 30,30"}));
    delete box;
}

} // namespace
