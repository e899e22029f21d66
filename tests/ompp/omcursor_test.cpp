// Engine cursors: resource and system cursors, the current cursor, window
// canvases' cursors and the engine's hidden flag.
#include <gtest/gtest.h>

#include <memory>

#include "host/system/program_resources.h"
#include "host/ui/cursor.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcursor.h"
#include "omresource.h"
#include "omsearch.h"
#include "omtestprogram.h"
#include "omuitest.h"
#include "omutil.h"
#include "omwindow.h"
#include "rescontainers.h"
#include "tests/host/cursorres.h"

namespace {

// Runs each test with a fresh application and a search path that holds just the test's own folder.
class OMCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_ = std::make_unique<OMApp>(2, getScreenRect(0), 8);
        OMSearchPath::clear();
        OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
    }
    void TearDown() override
    {
        // The current cursor and the hidden flag are static, so they would carry over into the
        // next test. They are reset while the application still exists.
        OMCursor::setCurrent(nullptr);
        OMCursor::showCursor();
        app_.reset();
        OMSearchPath::clear();
    }

    // Declared first, so it is built before the folder and the application and destroyed after
    // them.
    uitest::HeadlessWorld world_;
    restest::Folder folder_;
    std::unique_ptr<OMApp> app_;
};

TEST_F(OMCursorTest, NegativeNumbersTakeTheSystemsShapes)
{
    struct Case {
        int16_t number;
        int systemId;
    };
    // -9 has no shape of its own and falls back to the arrow, yet the cursor keeps -9 as its
    // number.
    const Case cases[] = {{-1, host::IDC_ARROW}, {-2, host::IDC_WAIT}, {-3, host::IDC_IBEAM},
                          {-4, host::IDC_CROSS}, {-9, host::IDC_ARROW}};
    for (const Case& c : cases) {
        OMCursor cursor(c.number, nullptr);
        EXPECT_EQ(host::systemCursorId(cursor.getHandle()), c.systemId) << c.number;
        EXPECT_EQ(cursor.getNumber(), c.number);
        EXPECT_EQ(cursor.getResource(), nullptr) << "no resource for a system cursor";
    }
    OMCursor arrow;
    EXPECT_EQ(arrow.getNumber(), -1);
}

TEST_F(OMCursorTest, ResourceCursorsComeFromTheModulesContainer)
{
    // A 2 by 2 image with its hot spot at (1, 1). The digits pick from the two colours, so the
    // first row "10" is white, then black.
    const std::vector<uint8_t> image = cursortest::cursorResource(1, {"10", "01"}, {0, 0xFFFFFF}, 1, 1);
    // The container's "CURSOR" type is the cursor directory; the images are
    // the standard type 1, which the writer does not name: they are stored
    // as RCDATA and the type renumbered.
    std::vector<uint8_t> container = restest::buildContainer({
        {"CURSOR", 20, "", cursortest::cursorDirectory({{2, 2, 31}})},
        {"CURSOR", 21, "", image},
        {"CURSOR", 22, "", cursortest::cursorDirectory({{2, 2, 99}})},
        {"RCDATA", 31, "", image},
    });
    const restest::Layout layout = restest::layoutOf(container);
    bool renumbered = false;
    for (size_t t = 0; t < layout.types.size(); ++t) {
        // Numbered types carry bit 15, so RCDATA appears as 0x800A and the standard type 1 as
        // 0x8001.
        if (layout.types[t].typeId == (0x8000 | 10)) {
            restest::put16(container, layout.typeInfoOffset(t), 0x8001);
            renumbered = true;
        }
    }
    // Without the renumbering, cursor 20 would fail to find image 31 and the cause would be hard
    // to see.
    ASSERT_TRUE(renumbered);
    folder_.write("CURSORS.DLL", container);
    // The file was written as CURSORS.DLL, so the module has to be found in spite of the different
    // case.
    OMResourceModule module("cursors.dll");
    ASSERT_EQ(module.getStatus(), OMResourceModule::kOk);

    struct Case {
        int16_t number;
        int16_t expectNumber;
        bool fromResource;
    };
    const Case cases[] = {
        {20, 20, true},   // through the directory
        {21, 21, true},   // an image stored as the CURSOR resource itself
        {22, -1, false},  // the directory names a missing image
        {23, -1, false},  // no such resource
    };
    // A cursor that can't be loaded turns into the system arrow and changes its number to -1,
    // unlike an unknown negative number, which is kept. A cursor made from a resource has the
    // system id 0.
    for (const Case& c : cases) {
        OMCursor cursor(c.number, &module);
        EXPECT_EQ(cursor.getNumber(), c.expectNumber) << c.number;
        EXPECT_EQ(cursor.getResource() != nullptr, c.fromResource) << c.number;
        EXPECT_EQ(host::systemCursorId(cursor.getHandle()), c.fromResource ? 0 : int(host::IDC_ARROW));
        if (c.fromResource) {
            const host::CursorImage& picture = host::cursorImage(cursor.getHandle());
            EXPECT_EQ(picture.width, 2);
            EXPECT_EQ(picture.hotX, 1);
            EXPECT_EQ(picture.argb[0], 0xFFFFFFFFu);
            EXPECT_EQ(picture.argb[1], 0xFF000000u);
        }
    }
}

TEST_F(OMCursorTest, HidingIsAFlagNotACounter)
{
    OMCursor::hideCursor();
    EXPECT_TRUE(OMCursor::isHidden());
    EXPECT_EQ(host::cursorShowCount(), -1);
    OMCursor::hideCursor();
    // The second hide leaves the host's count at -1, so one show is enough to undo both.
    EXPECT_EQ(host::cursorShowCount(), -1);
    host::showCursor(false);
    host::showCursor(false);
    // The two direct host calls took the count from -1 to -3. A single step up would give -2;
    // showCursor() has to bring it all the way to 0.
    OMCursor::showCursor();
    EXPECT_FALSE(OMCursor::isHidden());
    EXPECT_EQ(host::cursorShowCount(), 0) << "exactly 0 whatever others did";
    OMCursor::setVisible(false);
    EXPECT_EQ(host::cursorShowCount(), -1);
    OMCursor::setVisible(true);
    EXPECT_EQ(host::cursorShowCount(), 0);
}

TEST_F(OMCursorTest, TheCurrentCursorFollowsInstallAndDestruction)
{
    // Declared before the cursors, so the window and its canvas outlive them. A cursor's
    // destruction also changes the canvas that uses it.
    OMWindow stage(omuitest::kStage, 0, 1);
    stage.activate();
    OMWndCanvas* canvas = stage.getCanvas();
    // getCurrent() returns null while no cursor is set; current() returns the default cursor in
    // that case.
    EXPECT_EQ(OMCursor::getCurrent(), nullptr) << "the default";
    EXPECT_EQ(OMCursor::current(), OMCursor::getDefault());
    {
        auto wait = std::make_unique<OMCursor>(int16_t(-2), nullptr);
        wait->install(canvas);
        EXPECT_EQ(OMCursor::getCurrent(), wait.get());
        EXPECT_EQ(canvas->getCursor(), wait.get());
        EXPECT_EQ(host::getCursor(), wait->getHandle());

        OMCursor cross(-4, nullptr);
        // Giving the canvas another cursor replaces the current cursor and the one the host shows
        // as well.
        canvas->setCursor(&cross);
        EXPECT_EQ(OMCursor::getCurrent(), &cross);
        EXPECT_EQ(host::getCursor(), cross.getHandle());
        // Puts wait back before the block ends. cross is destroyed first, when it is no longer in
        // use, and then wait is destroyed while it is both the current cursor and the canvas's.
        canvas->setCursor(wait.get());
        EXPECT_EQ(host::getCursor(), wait->getHandle());
    }
    EXPECT_EQ(OMCursor::getCurrent(), nullptr) << "the destroyed current cursor gave way to the default";
    EXPECT_EQ(canvas->getCursor(), nullptr) << "the canvas lost it";
    EXPECT_EQ(host::systemCursorId(host::getCursor()), int(host::IDC_ARROW)) << "the canvas shows the arrow";

    // A hidden engine cursor stays hidden when a cursor is applied.
    OMCursor::hideCursor();
    OMCursor beam(-3, nullptr);
    // Installing sets the host's cursor without raising the show count, so beam becomes visible
    // only after showCursor().
    beam.install(canvas);
    EXPECT_FALSE(host::isCursorVisible());
    OMCursor::showCursor();
    EXPECT_TRUE(host::isCursorVisible());

    // A canvas that forbids cursors is never given one.
    canvas->setNoCursor(1);
    OMCursor cross(-4, nullptr);
    // apply() has no effect on this canvas: the host still shows beam, installed before the ban.
    cross.apply(canvas);
    EXPECT_EQ(host::getCursor(), beam.getHandle());
}

} // namespace
