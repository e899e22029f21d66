// The sliders and the gauge on a headless stage: the position's quiet and
// notified changes, the layouts and state texts, the thumb drag, stepping
// and paging with their auto-repeat on the virtual clock, and the pieces of
// the animated sliders.
#include "rslider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omcomponent.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "rgauge.h"
#include "rwslider.h"
#include "tests/enginetest.h"
#include "tests/host/virtual_clock_scope.h"
#include "tests/trinkets/standardtrinkettest.h"

namespace {

using enginetest::ProfileScope;
using standardtest::Blocks;
using standardtest::EventLog;
using standardtest::setClock;
using Lines = std::vector<std::string>;

// Returns a copy, since the text belongs to the local result object.
std::string stateOf(OMScriptableObject* object)
{
    OMScriptResult out;
    object->stateString(out);
    return out.text();
}

// A horizontal slider over the track (100, 100, 300, 120): thickness 20,
// travel 180, maximum 99 and step 5 by default; "moved" and the moved
// link logged.
struct SliderStage {
    // The text holds the track's four edges, then maximum and step, where 0 0 selects the defaults
    // of 99 and 5.
    explicit SliderStage(const char* timeline = "", const char* text = "100 100 300 120 0 0")
        : stage(timeline), events(&stage.log)
    {
        // Set after the stage is built, because the stage brings a clock of its own.
        setClock(1000);
        slider.reset(static_cast<RSlider*>(OMComponentRegistration::createFromString("RSlider", text)));
        events.watch(slider.get(), {"moved"});
        // With the link and the event both logged, each notified change adds two lines, "link" and
        // then "moved".
        slider->setMovedLink(events.link("link"));
    }
    ~SliderStage() { setClock(0); }
    // The order of the members matters: the events write to the stage's log, and the slider,
    // declared last, is destroyed first, while the world and the log still exist.
    trinkettest::Stage stage;
    EventLog events;
    std::unique_ptr<RSlider> slider;
};

// The arrows are squares of the track's thickness placed outside its ends, and the thumb is such a
// square inside. Travel is the length less the thumb, 200 - 20 = 180. The state text gives the
// number of positions, so a maximum of 99 reads as 100.
TEST(RSlider, LayoutAndStateTextFollowTheTrack)
{
    SliderStage s;
    EXPECT_EQ(s.slider->isVertical(), 0);
    EXPECT_EQ(s.slider->getDecreaseRect(), OMRect(80, 100, 100, 120));
    EXPECT_EQ(s.slider->getIncreaseRect(), OMRect(300, 100, 320, 120));
    EXPECT_EQ(s.slider->getThumbRect(), OMRect(100, 100, 120, 120));
    EXPECT_EQ(s.slider->getBounds(), OMRect(80, 100, 320, 120));
    EXPECT_EQ(s.slider->travel(), 180);
    EXPECT_EQ(stateOf(s.slider.get()), "100 100 300 120 100 5");
    EXPECT_EQ(s.slider->clone(), nullptr);

    RSlider vertical(OMRect(10, 50, 30, 250), 10, 3);
    EXPECT_EQ(vertical.isVertical(), 1);
    EXPECT_EQ(vertical.getDecreaseRect(), OMRect(10, 30, 30, 50));
    EXPECT_EQ(vertical.getIncreaseRect(), OMRect(10, 250, 30, 270));
    EXPECT_EQ(stateOf(&vertical), "10 50 30 250 11 3");
    // The thumb moves by 5 * 180 / 10 = 90 points, from 50 to 140.
    vertical.setPosition(5);
    EXPECT_EQ(vertical.getThumbRect(), OMRect(10, 140, 30, 160));
}

TEST(RSlider, DrawsTheTrackLightAndThePartsDark)
{
    SliderStage s;
    // Puts the thumb at 100 + 50 * 180 / 99 = 190, up to 210, so 150 is bare track and 200 lies on
    // the thumb. The points at 90 and 310 are on the arrows.
    s.slider->setPosition(50);
    s.slider->draw();
    const uint32_t track = s.stage.offscreen(150, 110);
    const uint32_t thumb = s.stage.offscreen(200, 110);
    EXPECT_NE(track, thumb);
    EXPECT_EQ(s.stage.offscreen(90, 110), thumb);
    EXPECT_EQ(s.stage.offscreen(310, 110), thumb);
    EXPECT_NE(s.stage.offscreen(150, 100), track);   // the black frame
}

// The rows fit one rule: a script's value has 20000 added, and a value of 10000 or more is quiet,
// with 20000 taken off again. So script 40 becomes 20040, a quiet 40; script -15000 becomes 5000,
// notified and clamped to 99; script -10000 becomes 10000, quiet, and clamps from -10000 to 0.
TEST(RSlider, SetPositionClampsAndNotifiesByItsRule)
{
    struct Row {
        const char* name;
        int32_t start;
        const char* script;   // else the program's value below
        int32_t value;
        int32_t expected;
        bool notified;
    };
    const Row rows[] = {
        {"script 250: clamped, quiet", 0, "250", 0, 99, false},
        {"script 40: quiet", 0, "40", 0, 40, false},
        {"script -15000 is 5000: clamped, notified", 0, "-15000", 0, 99, true},
        {"script -10000 is 10000: quiet 0", 40, "-10000", 0, 0, false},
        {"program -3: 0, notified", 40, nullptr, -3, 0, true},
        {"program 60: notified", 40, nullptr, 60, 60, true},
        {"program 20050: quiet 50", 40, nullptr, 20050, 50, false},
        {"the same value again: nothing", 40, nullptr, 40, 40, false},
        {"clamped to the same value: nothing", 99, "500", 0, 99, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SliderStage s;
        // The start is set without notifying, so the log holds nothing but the effect of the
        // change under test.
        s.slider->changePosition(row.start, false);
        if (row.script)
            s.slider->setProperty("position", row.script);
        else
            s.slider->setPosition(row.value);
        EXPECT_EQ(s.slider->getPosition(), row.expected);
        EXPECT_EQ(std::string(s.slider->getProperty("position")), std::to_string(row.expected));
        // A script's own setting hears of the move once the set has
        // returned.
        EXPECT_EQ(s.stage.log.lines, row.notified ? Lines({"link", "moved"}) : Lines());
        // The division drops the fraction: position 60 gives 60 * 180 / 99 = 109, so the thumb
        // starts at 209.
        EXPECT_EQ(s.slider->getThumbRect().left(), 100 + row.expected * 180 / 99);
    }
}

// The thumb follows the distance from the press, not the mouse's own place: 200 - 110 = 90 points
// give 90 * 99 / 180 = 49. The release changes no position, so the two moves account for the four
// lines in the log.
TEST(RSlider, ThumbDragsNotifiedAndClampedToTheMaximum)
{
    SliderStage s;
    standardtest::Mouse mouse(s.stage.world());
    mouse.down(110, 110);
    EXPECT_EQ(s.slider->getState(), RSliderBase::kThumb);
    mouse.move(200, 110);
    EXPECT_EQ(s.slider->getPosition(), 49);
    // Far past the end: clamped, and notified all the same.
    mouse.move(630, 300);
    EXPECT_EQ(s.slider->getPosition(), 99);
    mouse.up(630, 300);
    EXPECT_EQ(s.stage.log.lines, Lines({"link", "moved", "link", "moved"}));
    EXPECT_EQ(s.slider->getState(), RSliderBase::kIdle);
    EXPECT_EQ(s.slider->getBounds(), OMRect(80, 100, 320, 120));
}

TEST(RSlider, AShortTrackOfTheLargestMaximumDragsToItsEnds)
{
    // Travel 6 for a maximum of 2^31 - 1: a move of 7 points is more than
    // 32 bits of positions either way.
    SliderStage s("", "100 100 110 104 2147483647 1");
    // Puts the thumb at 105 to 109, since 2000000000 * 6 / 2147483647 is 5 after rounding down, so
    // the press at 106 lands on it.
    s.slider->changePosition(2000000000, false);
    standardtest::Mouse mouse(s.stage.world());
    mouse.down(106, 102);
    ASSERT_EQ(s.slider->getState(), RSliderBase::kThumb);
    // 7 points back are 7 * 2147483647 / 6, about 2.5 billion positions, more than the slider has.
    // The product must be formed in wider arithmetic, or it would wrap and the clamping would pick
    // a wrong value.
    mouse.move(99, 102);
    EXPECT_EQ(s.slider->getPosition(), 0);
    mouse.move(113, 102);
    EXPECT_EQ(s.slider->getPosition(), 2147483647);
    mouse.up(113, 102);
}

// The press itself moves nothing; the first tick does. The next change waits for about 20
// sixtieths of a second: 320 ms are 19 and change nothing, 340 ms are 20 and do, and from then on
// each tick counts.
TEST(RSlider, HeldPartsRepeatAfterAThirdOfASecondThenAtEveryTick)
{
    struct Case {
        const char* name;
        OMPoint press;
        int32_t start;
        std::vector<int32_t> positions;   // at each tick below
    };
    // Ticks at 1000 (at once), 1320 (19 sixtieths later), 1340 and 1350.
    const Case cases[] = {
        {"increase part", OMPoint(310, 110), 10, {11, 11, 12, 13}},
        {"decrease part at 0: no change", OMPoint(90, 110), 0, {0, 0, 0, 0}},
        {"paging up stops at the mouse", OMPoint(250, 110), 60, {65, 65, 70, 75}},
        {"paging down", OMPoint(150, 110), 60, {55, 55, 50, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderStage s;
        standardtest::Mouse mouse(s.stage.world());
        s.slider->changePosition(c.start, false);
        mouse.down(c.press.x(), c.press.y());
        std::vector<int32_t> seen;
        for (uint32_t ms : {1000u, 1320u, 1340u, 1350u}) {
            setClock(ms);
            s.slider->tick();
            seen.push_back(s.slider->getPosition());
        }
        EXPECT_EQ(seen, c.positions);
        // Each change fires the link and "moved".
        size_t changes = 0;
        // The first value is compared with the start, the others with the one before. For 11, 11,
        // 12, 13 from 10 that makes 3 changes and 6 log lines.
        for (size_t i = 0; i < seen.size(); ++i)
            changes += seen[i] != (i ? seen[i - 1] : c.start);
        EXPECT_EQ(s.stage.log.lines.size(), 2 * changes);
        mouse.up(c.press.x(), c.press.y());
        // The mark is shared by the sliders, so the release must clear it or the next press would
        // inherit the old timing.
        EXPECT_EQ(RSliderBase::getRepeatMark(), 0u);
    }
}

// Ticks far longer than needed, to show that the thumb stays once it is reached. At 70 it covers
// 227 to 247 and misses the mouse at 250; at 75 it covers 236 to 256.
TEST(RSlider, PagingEndsWithTheThumbUnderTheMouse)
{
    SliderStage s;
    standardtest::Mouse mouse(s.stage.world());
    mouse.down(250, 110);
    for (uint32_t ms = 1000; ms < 3000; ms += 20) {
        setClock(ms);
        s.slider->tick();
    }
    EXPECT_EQ(s.slider->getPosition(), 75);
    EXPECT_TRUE(s.slider->getThumbRect().contains(OMPoint(250, 110)));
    mouse.up(250, 110);
    EXPECT_EQ(s.slider->getState(), RSliderBase::kIdle);
}

TEST(RSlider, ShiftHeldIgnoresThePress)
{
    SliderStage s("pass 1 keydown Shift\npass 5 keyup Shift\n");
    // Three passes play the keydown of pass 1 but not the keyup of pass 5, so Shift is down during
    // the press.
    s.stage.run(3);
    standardtest::Mouse mouse(s.stage.world());
    mouse.down(310, 110);
    EXPECT_EQ(s.slider->getState(), RSliderBase::kIdle);
    s.slider->tick();
    EXPECT_EQ(s.slider->getPosition(), 0);
    mouse.up(310, 110);
    // Plays on past pass 5, so that the key is up again before the test ends.
    s.stage.run(4);
}

// Here the thumb fills the track and travel is 0, so turning a drag into positions must not divide
// by it. The press at 130 falls on the increase arrow, at 120 to 140, and the position then
// changes while the thumb stays where it is.
TEST(RSlider, ASquareTrackMovesOnlyByItsArrows)
{
    SliderStage s("", "100 100 120 120 0 0");
    standardtest::Mouse mouse(s.stage.world());
    EXPECT_EQ(s.slider->travel(), 0);
    mouse.down(110, 110);
    mouse.move(200, 110);
    mouse.up(200, 110);
    EXPECT_EQ(s.slider->getPosition(), 0);
    mouse.down(130, 110);
    s.slider->tick();
    mouse.up(130, 110);
    EXPECT_EQ(s.slider->getPosition(), 1);
    EXPECT_EQ(s.slider->getThumbRect(), OMRect(100, 100, 120, 120));
}

// Arrows and thumb: two pictures each, the first 17 by 17 (thumb 17 by
// 13), the second of the same size in another colour.
class AnimatedSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two pictures each, because a part shows its second one while it is held.
        for (int16_t id : {11111, 11112, 11113, 11114})
            blocks.add(id, standardtest::pictureBlock({{17, 17}, {17, 17}}));
        blocks.add(11115, standardtest::pictureBlock({{17, 13}, {17, 13}}));
        blocks.add(11116, standardtest::pictureBlock({{10, 10}, {10, 10}}));
        blocks.add(500, standardtest::pictureBlock({{200, 30}}));
    }
    // At 1000 ms before the stage, which brings a clock of its own, and
    // after it.
    hosttest::VirtualClockScope clockScope;
    Blocks blocks;
};

// The texts are x, y, length, vertical, maximum and step. The thumb is 13 high in a track of 17,
// so it sits (17 - 13) / 2 = 2 points down, at 102. Unlike that of RSlider, this state text gives
// the maximum itself, 50.
TEST_F(AnimatedSlider, PiecesLayOutTheSliderAndLetClicksThrough)
{
    trinkettest::Stage stage;
    standardtest::Mouse mouse(stage.world());
    std::unique_ptr<RWSlider> slider(static_cast<RWSlider*>(
        OMComponentRegistration::createFromString("RWSlider", "100 100 200 0 50 10")));
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->getThumbPiece() && slider->getDecreasePiece() && slider->getIncreasePiece());
    EXPECT_EQ(slider->getDecreaseRect(), OMRect(83, 100, 100, 117));
    EXPECT_EQ(slider->getIncreaseRect(), OMRect(300, 100, 317, 117));
    EXPECT_EQ(slider->getTrackRect(), OMRect(100, 100, 300, 117));
    EXPECT_EQ(slider->getThumbRect(), OMRect(100, 102, 117, 115));
    EXPECT_EQ(slider->getBounds(), OMRect(83, 100, 317, 117));
    // The pieces do not take the mouse, so the press at 310,108 below reaches the slider although
    // the arrow's picture lies there.
    EXPECT_EQ(slider->getIncreasePiece()->isTouchy(), 0);
    EXPECT_EQ(stateOf(slider.get()), "100 100 200 0 50 10");

    mouse.down(310, 108);
    EXPECT_EQ(slider->getState(), RSliderBase::kIncrease);
    EXPECT_EQ(slider->getIncreasePiece()->getVisibleFrame(), 2);
    slider->tick();
    mouse.up(310, 108);
    EXPECT_EQ(slider->getState(), RSliderBase::kIdle);
    EXPECT_EQ(slider->getIncreasePiece()->getVisibleFrame(), 1);
    EXPECT_EQ(slider->getPosition(), 1);
    slider->setPosition(50);
    // Travel is the length less the thumb, 200 - 17 = 183, so at the maximum the thumb starts at
    // 283.
    EXPECT_EQ(slider->getThumbPiece()->getX(), 100 + 50 * 183 / 50);

    // The pieces stay in the world after the slider.
    OMAnimation* thumb = slider->getThumbPiece();
    const int32_t before = stage.world().getTrinkets().count();
    slider.reset();
    EXPECT_EQ(stage.world().getTrinkets().count(), before - 1);
    EXPECT_GE(thumb->indexOf(), 0);
}

// The track's left and right edges are both 50, so it has no width for a press to land on. Paging
// is therefore tried by setting the state directly, and it still moves nothing. The state text
// gives the length laid out, 239 - 101 = 138, not the 150 asked for.
TEST_F(AnimatedSlider, AVerticalOneNeverPagesButDragsAndSteps)
{
    trinkettest::Stage stage;
    RWSlider slider(OMPoint(50, 100), 150, 1, 0, 0);
    EXPECT_EQ(slider.getTrackRect(), OMRect(50, 101, 50, 239));
    EXPECT_EQ(stateOf(&slider), "50 101 138 1 99 5");
    slider.setState(RSliderBase::kPageUp);
    slider.tick();
    EXPECT_EQ(slider.getPosition(), 0);
    slider.setState(RSliderBase::kIdle);
    slider.setState(RSliderBase::kIncrease);
    EXPECT_EQ(slider.getIncreasePiece()->getVisibleFrame(), 2);
    slider.onMouseUp();
    EXPECT_EQ(slider.getIncreasePiece()->getVisibleFrame(), 1);
    // step() moves the position at once, without a tick or a held part.
    slider.step(3);
    EXPECT_EQ(slider.getPosition(), 3);
}

TEST_F(AnimatedSlider, MissingPiecesAreLeftOut)
{
    trinkettest::Stage stage;
    // Takes away the thumb's pictures. The position must work without the piece, so code that
    // moves the thumb has to allow for null.
    blocks.remove(11115);
    RWSlider slider(OMPoint(100, 100), 200, 0, 0, 0);
    EXPECT_EQ(slider.getThumbPiece(), nullptr);
    slider.setPosition(40);
    EXPECT_EQ(slider.getPosition(), 40);

    // With no hook the creative program makes a slider that has no pieces but still steps. The
    // inner block ends that profile before the reporter's begins, where the same lack stops the
    // program.
    OMAnimation::setSourceHook(nullptr);
    {
        ProfileScope creative(OMProgramProfile::creative);
        RWSlider bare(OMPoint(100, 100), 200, 0, 0, 0);
        EXPECT_EQ(bare.getDecreasePiece(), nullptr);
        bare.step(1);
        EXPECT_EQ(bare.getPosition(), 1);
    }
    // Without the source hook the reporter stops.
    ProfileScope reporter(OMProgramProfile::reporter);
    // The death test runs the constructor in a child process, so this test goes on after the stop.
    // The text is matched against what the child writes to its error output.
    EXPECT_DEATH(RGauge(OMPoint(0, 0), 0, 0, 0), "URL has to be installed in OMAnimation");
}

// The frame is 200 by 30 at 20,40, with 60 points at each end for the arrows, which leaves a track
// from 80 to 160. The thumb is 10 high, so the track lies (30 - 10) / 2 = 10 points down, at 50.
TEST_F(AnimatedSlider, GaugeFitsItsTrackInsideTheFrame)
{
    trinkettest::Stage stage;
    RGauge framed(OMPoint(20, 40), 500, 0, 0);
    ASSERT_TRUE(framed.getFramePiece());
    EXPECT_EQ(framed.getBounds(), OMRect(20, 40, 220, 70));
    EXPECT_EQ(framed.getDecreaseRect(), OMRect(20, 40, 80, 70));
    EXPECT_EQ(framed.getIncreaseRect(), OMRect(160, 40, 220, 70));
    EXPECT_EQ(framed.getTrackRect(), OMRect(80, 50, 160, 60));
    EXPECT_EQ(framed.getThumbRect(), OMRect(80, 50, 90, 60));
    EXPECT_EQ(stateOf(&framed), "20 40 500 99 5");

    // Frame id 0 means no frame, and the gauge takes 100 by 20. Its track of 20 less the thumb of
    // 10 leaves a travel of 10, so at the maximum of 10 the thumb starts at 40 + 10 = 50.
    RGauge plain(OMPoint(0, 0), 0, 10, 2);
    EXPECT_EQ(plain.getFramePiece(), nullptr);
    EXPECT_EQ(plain.getBounds(), OMRect(0, 0, 100, 20));
    EXPECT_EQ(plain.getTrackRect(), OMRect(40, 5, 60, 15));
    plain.setPosition(10);
    // The piece and the computed rectangle are checked apart, because the picture has to be moved
    // along with the position.
    EXPECT_EQ(plain.getThumbPiece()->getBounds(), OMRect(50, 5, 60, 15));
    EXPECT_EQ(plain.getThumbRect(), OMRect(50, 5, 60, 15));
}

} // namespace
