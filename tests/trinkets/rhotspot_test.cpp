// RHotSpot on a headless stage: creation texts, the click that fires "hit"
// wherever it is released, a hot spot that stays put, the two cursors and
// each program's script interface.
#include "rhotspot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omcomponent.h"
#include "omcursor.h"
#include "omprofile.h"
#include "omsearch.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/sound_writer.h"
#include "tests/enginetest.h"
#include "tests/trinkets/standardtrinkettest.h"

namespace {

using enginetest::ProfileScope;
using Lines = std::vector<std::string>;

using standardtest::EventLog;

// The caller owns the result and wraps it in a unique_ptr. The cast gives null when the
// registration returns null or another type, so tests check the pointer before using it. No world
// is passed in, yet the spot ends up in the stage's world, so a Stage has to exist first.
RHotSpot* createSpot(const char* text)
{
    return dynamic_cast<RHotSpot*>(OMComponentRegistration::createFromString("RHotSpot", text));
}

TEST(RHotSpot, CreationTextOrdersTheCornersAndSetsTheCursorSwitch)
{
    trinkettest::Stage stage;
    struct Row {
        const char* text;
        OMRect bounds;
        int32_t flyCursor;
    };
    // Each axis is ordered by itself: "50 10 10 50 7" swaps 50 and 10 for left and right but keeps
    // 10 and 50 for top and bottom. A nonzero fifth number turns the fly cursor off; leaving it
    // out keeps it on, and an empty text gives an empty rectangle at the origin.
    const Row rows[] = {
        {"100 80 20 10", OMRect(20, 10, 100, 80), 1},
        {"10 10 50 50", OMRect(10, 10, 50, 50), 1},
        {"50 10 10 50 7", OMRect(10, 10, 50, 50), 0},
        {"", OMRect(0, 0, 0, 0), 1},
    };
    for (const Row& row : rows) {
        std::unique_ptr<RHotSpot> spot(createSpot(row.text));
        ASSERT_TRUE(spot) << row.text;
        EXPECT_EQ(spot->getBounds(), row.bounds) << row.text;
        EXPECT_EQ(spot->showsFlyCursor(), row.flyCursor) << row.text;
        EXPECT_EQ(spot->getWorld(), &stage.world()) << row.text;
    }
    // Program code's rectangle is taken as it stands.
    RHotSpot spot(OMRect(100, 80, 20, 10), 0, &stage.world());
    EXPECT_EQ(spot.getBounds(), OMRect(100, 80, 20, 10));
}

TEST(RHotSpot, PressThenReleaseAnywhereFiresHitAndTheSpotNeverMoves)
{
    struct Case {
        const char* name;
        const char* timeline;
        bool movable;
        Lines expected;
    };
    // The spot covers 100 to 200 on both axes, so 150,150 is inside and 400,400 outside. After the
    // drag "hit" still comes, ahead of "mouseUp", and "flyOff" follows only then. A spot that
    // isn't movable gets the press but not the release, which goes to the background, so there is
    // no "hit".
    const Case cases[] = {
        {"click inside", "pass 1 click 150 150\n", true, {"flyOn", "mouseDown", "hit", "mouseUp"}},
        {"drag off and release outside",
         "pass 1 press 150 150\npass 2 move 400 400\npass 3 release 400 400\n", true,
         {"flyOn", "mouseDown", "hit", "mouseUp", "flyOff"}},
        {"not movable: released at its mouse-down", "pass 1 click 150 150\n", false,
         {"flyOn", "mouseDown", "bg.up 150,150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trinkettest::Stage stage(c.timeline);
        std::unique_ptr<RHotSpot> spot(createSpot("100 100 200 200"));
        ASSERT_TRUE(spot);
        spot->setMovable(c.movable ? 1 : 0);
        // Events go into the stage's own log, where "bg.up" also lands, so one list comparison
        // checks the order across spot and background.
        EventLog events(&stage.log);
        events.watch(spot.get(), {"flyOn", "flyOff", "mouseDown", "mouseUp", "hit"});
        stage.run(8);
        EXPECT_EQ(stage.log.lines, c.expected);
        // Even the movable spot dragged to 400,400 keeps its rectangle.
        EXPECT_EQ(spot->getBounds(), OMRect(100, 100, 200, 200));
    }
}

TEST(RHotSpot, ShowsTheFlyOrTheBackgroundCursorAndItsCloneTheFlyCursor)
{
    trinkettest::Stage stage;
    OMCursor fly(-3, nullptr), background(-4, nullptr);
    OMTrinket::setDefaultFlyCursor(&fly);
    OMTrinket::setDefaultCursor(&background, false);
    std::unique_ptr<RHotSpot> plain(createSpot("100 100 200 200 0"));
    std::unique_ptr<RHotSpot> flagged(createSpot("300 100 400 200 1"));
    std::unique_ptr<RHotSpot> copy(static_cast<RHotSpot*>(flagged->clone()));
    // The copy starts on top of its original; moving it down to 300,300 lets the points below
    // reach each of them separately.
    copy->setPosition(300, 300);
    struct Row {
        OMPoint point;
        OMCursor* shown;
    };
    // The flagged spot at 350,150 shows the background cursor, while its clone at 350,350 shows
    // the fly cursor: the switch isn't carried over by cloning.
    for (const Row& row : {Row{OMPoint(150, 150), &fly}, Row{OMPoint(10, 10), &background},
                           Row{OMPoint(350, 150), &background}, Row{OMPoint(350, 350), &fly}}) {
        stage.world().routeMouseMove(row.point);
        EXPECT_EQ(stage.world().getCanvas()->getCursor(), row.shown) << row.point.x() << "," << row.point.y();
    }
    EXPECT_EQ(copy->getBounds(), OMRect(300, 300, 400, 400));
    EXPECT_STREQ(copy->getClassName(), "RHotSpot");
    EXPECT_TRUE(copy->findEntry("hit"));
    // The defaults are static and point to cursors local to this test, so they are cleared before
    // those go out of scope.
    OMTrinket::setDefaultFlyCursor(nullptr);
    OMTrinket::setDefaultCursor(nullptr, false);
}

TEST(RHotSpot, EachProgramDeclaresItsInterface)
{
    trinkettest::Stage stage;
    struct Row {
        OMProgramProfile profile;
        bool base;
    };
    // "hit" and "dblClick" exist in all three programs. "mouseDown" and "top" exclude each other:
    // assessment has "top", the other two have "mouseDown".
    for (const Row& row : {Row{OMProgramProfile::creative, true}, Row{OMProgramProfile::reporter, true},
                           Row{OMProgramProfile::assessment, false}}) {
        // Declared ahead of the spot, so the profile is in force when the spot is created and
        // outlasts it.
        ProfileScope profile(row.profile);
        std::unique_ptr<RHotSpot> spot(createSpot("1 2 3 4"));
        ASSERT_TRUE(spot);
        const char* name = OMProgramProfileName(row.profile);
        EXPECT_TRUE(spot->findEntry("hit")) << name;
        EXPECT_EQ(spot->findEntry("mouseDown") != nullptr, row.base) << name;
        EXPECT_EQ(spot->findEntry("top") != nullptr, !row.base) << name;
        EXPECT_TRUE(spot->findEntry("dblClick")) << name;
    }
    ProfileScope assessment(OMProgramProfile::assessment);
    std::unique_ptr<RHotSpot> back(createSpot("0 0 10 10"));
    std::unique_ptr<RHotSpot> front(createSpot("0 0 10 10"));
    // Both spots share one rectangle, and "top" takes no arguments; afterwards the one created
    // first must have the larger Z.
    back->invokeMethod("top", OMScriptArgsEnd);
    EXPECT_GT(back->getZ(), front->getZ());
}

TEST(RHotSpot, TheReportersClickSoundIsFoundThroughTheSearchPath)
{
    trinkettest::Stage stage;
    hosttest::TempFolder folder;
    const std::vector<uint8_t> wave = tools::writeWave(std::vector<uint8_t>(2205, 128), 22050);
    // The string is built from iterators, so zero bytes in the wave don't cut it short.
    hosttest::writeText(folder / "12.wav", std::string(wave.begin(), wave.end()));
    OMSearchPath::addDirectory(folder.path().c_str(), false);
    struct Row {
        OMProgramProfile profile;
        const char* text;
        bool sound;
    };
    // The sixth number names the sound: 12 finds "12.wav" and 13 finds no file. Creative has no
    // click sound even with the number given.
    for (const Row& row : {Row{OMProgramProfile::reporter, "0 0 10 10 0 12", true},
                           Row{OMProgramProfile::reporter, "0 0 10 10 0 13", false},
                           Row{OMProgramProfile::reporter, "0 0 10 10 0", false},
                           Row{OMProgramProfile::creative, "0 0 10 10 0 12", false}}) {
        ProfileScope profile(row.profile);
        std::unique_ptr<RHotSpot> spot(createSpot(row.text));
        ASSERT_TRUE(spot) << row.text;
        EXPECT_EQ(spot->hasClickSound(), row.sound) << row.text;
        // The release plays it before "hit".
        spot->onMouseUp();
    }
    // The search path is shared state, so the temporary folder must not stay on it for later
    // tests.
    OMSearchPath::clear();
}

} // namespace
