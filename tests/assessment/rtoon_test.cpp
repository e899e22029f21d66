// RToon on the headless stage and the virtual clock: its runs forwards and
// backwards with repeats, its rate in ticks, the mouse, stamping, the script
// face and a handler that deletes it.
#include "Assessment/rtoon.h"

#include "host/system/clock.h"
#include "omcanvs.h"
#include "omistreammem.h"
#include "ompicurl.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "omutil.h"
#include "tests/assessment/trinketfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using assessmenttest::kEndStep;
using assessmenttest::kPauseStep;
using assessmenttest::picture;
using Lines = std::vector<std::string>;

// A block whose 20 x 20 pictures are opaque on their left half only.
std::vector<uint8_t> halfBlock()
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    d.sequences = {{picture(0), kEndStep}};
    tools::RlePicture p;
    p.width = p.height = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            p.pixels.push_back(x < 10 ? 10 : tools::kRleTransparent);
    d.images.push_back(p);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

class RToonTest : public assessmenttest::TrinketTest {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        // Pictures 0 to 5, a pause point, picture 6: seven frames, 10 a second.
        blocks.add(800, assessmenttest::block({{picture(0), picture(1), picture(2), picture(3), picture(4), picture(5),
                                                 kPauseStep, picture(6), kEndStep}},
                                               7, 20, 20));
        blocks.add(801, halfBlock());
    }
    RToon* toon(const char* visible = "1", const char* start = "0", const char* stampFlag = "0",
                const char* id = "800")
    {
        auto* t = make<RToon>("RToon", "100", "100", id, visible, start, stampFlag);
        if (t)
            events.watch(t, {"finished", "hit", "rectHit", "dblClick"});
        return t;
    }
    // Idle passes, one per tick of 1/60 second, for n ticks: each change of
    // the shown record is logged as "f N", between the events.
    Lines ticks(RToon* t, int n, int32_t* firstChange = nullptr)
    {
        auto& clock = static_cast<host::VirtualClock&>(host::clock());
        const uint32_t start = getTicks();
        int32_t shown = t->getPosition();
        Lines out;
        for (int i = 1; i <= n; ++i) {
            // A millisecond past the tick's start: exactly one tick later.
            clock.set((start + uint32_t(i)) * 50 / 3 + 1);
            stage.app().runIdleHooks();
            if (t->getPosition() != shown) {
                shown = t->getPosition();
                out.push_back("f " + std::to_string(shown));
                if (firstChange && *firstChange < 0)
                    *firstChange = i;
            }
            for (const std::string& line : take())
                out.push_back(line);
        }
        return out;
    }
};

TEST_F(RToonTest, RunsForwardsBackwardsAndOnce)
{
    RToon* t = toon();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTicksPerFrame(), 6);
    EXPECT_EQ(t->getProperty("frames"), std::string("7"));
    EXPECT_EQ(t->getStatus(), RToon::kStopped);
    take();

    // 0 to 5 twice: frame 0 at the start, then 0..5, 0..5 and one "finished".
    call(t, "startToon", {"0", "5", "2", "0"});
    EXPECT_EQ(t->getStatus(), RToon::kForward);
    const Lines twice = ticks(t, 6 * 14);
    EXPECT_EQ(twice, (Lines{"f 1", "f 2", "f 3", "f 4", "f 5", "f 0", "f 1", "f 2", "f 3", "f 4", "f 5", "finished"}));
    EXPECT_EQ(t->getProperty("frame"), std::string("5"));
    EXPECT_EQ(t->getProperty("status"), std::string("0"));

    // Backwards, once (a repeat of 0 counts as 1), ending on 0.
    call(t, "startToon", {"5", "0", "0", "0"});
    EXPECT_EQ(t->getStatus(), RToon::kBackward);
    EXPECT_EQ(ticks(t, 6 * 8), (Lines{"f 4", "f 3", "f 2", "f 1", "f 0", "finished"}));
    EXPECT_EQ(t->getShownFrame(), 0);

    // 3 to 3: shown at once, one step, no event.
    call(t, "startToon", {"3", "3", "1", "0"});
    EXPECT_EQ(t->getStatus(), RToon::kOneFrame);
    EXPECT_EQ(t->getPosition(), 3);
    EXPECT_EQ(ticks(t, 30), Lines{});
    EXPECT_EQ(t->getStatus(), RToon::kStopped);
    EXPECT_EQ(t->getShownFrame(), 3);

    // Without end: never finished; stopToon then shows its frame and stops.
    call(t, "startToon", {"0", "1", "-1", "0"});
    const Lines endless = ticks(t, 6 * 40);
    EXPECT_EQ(std::count(endless.begin(), endless.end(), "finished"), 0);
    EXPECT_EQ(t->getStatus(), RToon::kForward);
    call(t, "stopToon", {"4"});
    ticks(t, 12);
    EXPECT_EQ(t->getStatus(), RToon::kStopped);
    EXPECT_EQ(t->getShownFrame(), 4);

    // A delay puts the first step that many ticks off; a command record is
    // a frame too, a record outside the sequence is not shown.
    int32_t first = -1;
    call(t, "startToon", {"5", "7", "1", "30"});
    EXPECT_EQ(ticks(t, 60, &first), (Lines{"f 6", "f 7", "finished"}));
    EXPECT_EQ(first, 36);
    t->setProperty("frame", "99");
    EXPECT_EQ(t->getPosition(), 7);
    t->setProperty("frame", "2");
    EXPECT_EQ(t->getPosition(), 2);
    EXPECT_EQ(t->getProperty("frame"), std::string("2"));
    delete t;

    // Created hidden, a run shows it.
    t = toon("0");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isVisible());
    call(t, "startToon", {"1", "2", "1", "0"});
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->getProperty("visible"), std::string("1"));
    delete t;
}

TEST_F(RToonTest, StepsAtItsRateInTicks)
{
    struct Case {
        const char* rate;
        int32_t ticksPerFrame;
    };
    // 60 / rate; above 60 every tick; 0 and below keep the ticks before.
    for (const Case& c : {Case{"7", 8}, Case{"90", 0}, Case{"0", 6}, Case{"-3", 6}}) {
        RToon* t = toon();
        ASSERT_TRUE(t);
        t->setProperty("rate", c.rate);
        EXPECT_EQ(t->getTicksPerFrame(), c.ticksPerFrame) << c.rate;
        EXPECT_EQ(t->getProperty("rate"), std::string(c.rate));
        call(t, "startToon", {"0", "5", "-1", "0"});
        int32_t firstChange = -1;
        const Lines shown = ticks(t, 16, &firstChange);
        // The first step shows 0 again; the second shows 1.
        EXPECT_EQ(firstChange, c.ticksPerFrame ? 2 * c.ticksPerFrame : 2) << c.rate;
        // Without ticks per frame it steps on every tick.
        if (c.ticksPerFrame == 0) {
            EXPECT_EQ(shown.size(), 15u);
        }
        delete t;
    }
    // A block whose own rate is 0 starts with 4 ticks a frame.
    tools::AseqDescription d;
    d.framesPerSecond = 0;
    d.sequences = {{picture(0), kEndStep}};
    d.images.push_back({4, 4, std::vector<int>(16, 10)});
    std::vector<uint8_t> still;
    std::string error;
    ASSERT_TRUE(tools::writeAseq(d, still, error)) << error;
    blocks.add(802, still);
    RToon* t = toon("1", "0", "0", "802");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTicksPerFrame(), 4);
    delete t;
}

TEST_F(RToonTest, StaysInPlaceAndJudgesReleasesByThePixel)
{
    // Created hidden and untouchy: no click reaches it.
    RToon* t = toon("0", "0", "0", "801");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(t->isTouchy());
    call(t, "stopToon", {"0"});
    EXPECT_TRUE(t->isVisible());
    mouse.down(105, 105);
    mouse.up(105, 105);
    EXPECT_EQ(take(), (Lines{"bg.down 105,105", "bg.up 105,105"}));

    t->setProperty("hot", "1");
    EXPECT_TRUE(t->isTouchy());
    // Released over the opaque half: "hit"; dragged to the clear half and
    // released: "rectHit", and the sprite has not moved.
    mouse.down(105, 105);
    mouse.up(105, 105);
    EXPECT_EQ(take(), Lines{"hit"});
    mouse.down(105, 105);
    mouse.move(115, 118);
    mouse.move(140, 160);
    mouse.move(115, 118);
    mouse.up(115, 118);
    EXPECT_EQ(take(), Lines{"rectHit"});
    EXPECT_EQ(t->getBounds(), OMRect(100, 100, 120, 120));
    t->setProperty("offset", "30");
    EXPECT_EQ(t->getBounds(), OMRect(100, 100, 120, 120));

    // A double click fires "dblClick" only over a drawn pixel; elsewhere it
    // reaches the background.
    mouse.move(105, 105);
    stage.world().doubleClick();
    mouse.move(115, 105);
    stage.world().doubleClick();
    EXPECT_EQ(take(), (Lines{"dblClick", "bg.dbl 115,105"}));

    // Untouchy again: nothing.
    t->setProperty("touchy", "0");
    mouse.down(105, 105);
    mouse.up(105, 105);
    EXPECT_EQ(take(), (Lines{"bg.down 105,105", "bg.up 105,105"}));
    // Write-only properties read as nothing, read-only ones ignore writes.
    t->setProperty("status", "3");
    EXPECT_EQ(t->getStatus(), RToon::kOneFrame);
    EXPECT_EQ(t->getProperty("hot"), std::string(""));
    EXPECT_EQ(t->getProperty("width"), std::string("20"));
    EXPECT_EQ(t->getProperty("height"), std::string("20"));
    t->setProperty("movable", "0");
    EXPECT_FALSE(t->isMovable());
    delete t;
}

TEST_F(RToonTest, StampsIntoTheBackdrop)
{
    // Without a backdrop nothing is painted and nothing fails.
    stage.world().setBackdrop(nullptr);
    RToon* bare = toon("1", "2", "1");
    ASSERT_TRUE(bare);
    call(bare, "stamp", {});
    delete bare;

    const std::vector<uint8_t> back = assessmenttest::block({{picture(0), kEndStep}}, 1, 640, 480);
    stage.world().setBackdrop(
        new OMPictureURL(OMRect(0, 0, 640, 480), new OMIStreamMem(int32_t(back.size()), back.data())));
    const auto background = [&](int32_t x, int32_t y) {
        return static_cast<OMMemCanvas*>(stage.world().getBackdrop()->getBackgroundCanvas())->getPixels().pixel(x, y);
    };
    EXPECT_EQ(background(105, 105), 10u);
    // Created with the stamp flag on frame 2 (colour 12): stamped at once.
    RToon* t = toon("1", "2", "1");
    ASSERT_TRUE(t);
    EXPECT_EQ(background(105, 105), 12u);
    // Every shown frame of a run is stamped, and the sprite stays shown.
    call(t, "startToon", {"3", "4", "1", "0"});
    ticks(t, 6 * 3);
    EXPECT_EQ(background(105, 105), 14u);
    EXPECT_TRUE(t->isVisible());
    delete t;

    // Without the flag only the method stamps.
    RToon* plain = toon("1", "1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(background(105, 105), 14u);
    call(plain, "stamp", {});
    EXPECT_EQ(background(105, 105), 11u);
    delete plain;
}

TEST_F(RToonTest, AHandlerMayDeleteTheSprite)
{
    for (const char* event : {"finished", "hit"}) {
        RToon* t = toon();
        ASSERT_TRUE(t);
        t->setProperty("hot", "1");
        struct Deleter {
            RToon* toon;
            void fire() { delete toon; }
        } deleter{t};
        const OMMethodLink<Deleter> link(&deleter, &Deleter::fire);
        t->setEventHandler(event, &link, nullptr);
        if (std::string(event) == "finished") {
            call(t, "startToon", {"0", "1", "1", "0"});
            runFor(1000);
        } else {
            mouse.down(105, 105);
            mouse.up(105, 105);
        }
        stage.app().runIdleHooks();
        EXPECT_EQ(OMTrinketWorld::getDefaultWorld()->getTrinkets().count(), 0) << event;
    }
    // An id without a block makes nothing.
    EXPECT_EQ(make<RToon>("RToon", "0", "0", "999", "1", "0", "0"), nullptr);
}

} // namespace
