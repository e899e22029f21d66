// The world's update: damage-only redraw and copy, the background
// provider, the palette, the clock and the flags of all trinkets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omevent.h"
#include "omtrinket.h"
#include "omprofile.h"
#include "omtworld.h"
#include "trinkettest.h"

namespace {

using trinkettest::BoxTrinket;
using trinkettest::Stage;

// Records the update region's bounding box and the region itself each
// time the world has drawn, before it copies.
struct UpdateWatch {
    OMTrinketWorld* world;
    std::vector<OMRect> boxes;
    OMRegion last;
    // Updates that found nothing to draw are left out.
    void drawn()
    {
        // An update without damage leaves the region unset, so it adds no box. The tests rely on
        // this: boxes.size() counts the updates that drew something, not the calls to update().
        if (!world->getUpdateRegion().boundingBox().isSet())
            return;
        boxes.push_back(world->getUpdateRegion().boundingBox());
        last = world->getUpdateRegion();
    }
};

bool inRegion(const OMRegion& region, int32_t x, int32_t y)
{
    // An unset region counts as empty. The isSet() test must come first, because the handle is
    // dereferenced right after it.
    return region.isSet() && region.handle()->containsPoint(x, y);
}

TEST(OMTrinketWorldTest, TheFirstUpdateDrawsEverythingOnWhite)
{
    Stage stage;
    stage.box("a", OMRect(100, 100, 200, 200), 20);
    stage.box("b", OMRect(150, 150, 250, 250), 21);
    stage.run(1);
    EXPECT_EQ(stage.shown(5, 5), 255u) << "the base provider paints white";
    EXPECT_EQ(stage.shown(120, 120), 20u);
    EXPECT_EQ(stage.shown(160, 160), 21u) << "the later box in front";
    EXPECT_EQ(stage.shown(240, 240), 21u);
    EXPECT_FALSE(stage.world().getNeedsUpdate());
}

TEST(OMTrinketWorldTest, AMoveCopiesOnlyTheDamagedArea)
{
    struct Case {
        const char* name;
        int neighbourMode;        // -1: no neighbour
        OMRect neighbour;
        // Bounding box of the region about to be copied. The box alone cannot tell an L-shaped
        // region from a full rectangle, hence the probe point below.
        OMRect expectedBox;
        // A point outside old and new bounds that the copy must (not) reach.
        OMPoint probe;
        bool probeCopied;
    };
    // a (mode 2) moves from (100, 100, 150, 150) to (120, 120, 170, 170).
    const Case cases[] = {
        {"alone: the union of old and new bounds", -1, OMRect(), OMRect(100, 100, 170, 170), OMPoint(160, 110), false},
        {"a mode 2 neighbour redraws only the damage", 2, OMRect(140, 90, 200, 130), OMRect(100, 100, 170, 170),
         OMPoint(160, 110), false},
        {"a mode 1 neighbour redraws the damage's bounding box", 1, OMRect(140, 90, 200, 130),
         OMRect(100, 100, 170, 170), OMPoint(160, 110), true},
        {"a mode 0 neighbour redraws itself whole", 0, OMRect(140, 90, 200, 130), OMRect(100, 90, 200, 170),
         OMPoint(190, 95), true},
    };
    // The probe (160, 110) lies inside the union's box but outside both positions of a: x is past
    // the old right edge 150 and y is above the new top edge 120. It is therefore copied only if
    // the neighbour widens the damage. In mode 1 the neighbour redraws the part of the damage box
    // it covers, (140, 100, 170, 130), which takes in the probe while the overall box stays the
    // same. In mode 0 its full bounds push the box out to (100, 90, 200, 170).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        BoxTrinket* a = stage.box("a", OMRect(100, 100, 150, 150), 20, 2);
        BoxTrinket* n = c.neighbourMode >= 0 ? stage.box("n", c.neighbour, 21, c.neighbourMode) : nullptr;
        stage.settle();
        // Index 7 is used by neither the boxes (20 and 21) nor the white background (255), so a
        // window pixel that still reads 7 was not copied. This has to follow settle(), or the
        // first full draw would overwrite the marker.
        stage.paintWindow(7);
        UpdateWatch watch{&stage.world(), {}, {}};
        // Hooked up only after settling, so that the boxes hold nothing from the initial full
        // redraw.
        OMMethodLink<UpdateWatch> hook(&watch, &UpdateWatch::drawn);
        stage.world().setAfterDrawHook(&hook);
        const int neighbourDraws = n ? n->draws : 0;
        a->setPosition(120, 120);
        stage.world().update();
        // Fatal on purpose: boxes[0] below would be out of range if the update had drawn nothing.
        ASSERT_EQ(watch.boxes.size(), 1u);
        EXPECT_EQ(watch.boxes[0], c.expectedBox);
        EXPECT_EQ(inRegion(watch.last, c.probe.x(), c.probe.y()), c.probeCopied);
        EXPECT_EQ(stage.shown(c.probe.x(), c.probe.y()) != 7u, c.probeCopied);
        EXPECT_EQ(stage.shown(130, 130), 20u);
        EXPECT_EQ(stage.shown(105, 105), 255u) << "the background where a was";
        EXPECT_EQ(stage.shown(300, 300), 7u) << "nothing else is copied";
        if (n) {
            EXPECT_EQ(n->draws, neighbourDraws + 1);
        }
        // Nothing damaged: the next update only ticks.
        const int draws = a->draws;
        // With no new damage the hook adds no box and a's draw count stands still, which shows
        // that the first update used up the damage completely.
        stage.world().update();
        stage.world().update();
        EXPECT_EQ(watch.boxes.size(), 1u);
        EXPECT_EQ(a->draws, draws);
    }
}

TEST(OMTrinketWorldTest, APartialRedrawWithNothingLeftToClipDrawsNothing)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200), 20, 2);
    stage.run(1);
    const int draws = a->draws;
    // Damage that lies outside the trinket leaves an empty clip.
    a->invalidateRegion(OMRegion(OMRect(300, 300, 310, 310)));
    // A rectangle whose right and bottom lie before its left and top stands for an empty area
    // here, and the unset region after it is the second form of "no damage". Neither may lead to a
    // draw.
    a->addInvalidRegion(OMRegion(OMRect(0, 0, -1, -1)));
    OMRegion nothing;
    a->invalidateRegion(nothing);
    stage.run(1);
    EXPECT_EQ(a->draws, draws);
    // The trinket must end up clean although its draw method was not called. Otherwise it would
    // stay marked for redrawing in later updates.
    EXPECT_EQ(a->drawState(), OMTrinket::kClean);
}

TEST(OMTrinketWorldTest, FlushingDisabledKeepsTheWindowAsItIs)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 150, 150), 20);
    // Set before settling, so the initial drawing stays off the window as well.
    stage.world().disableFlush();
    stage.settle();
    stage.paintWindow(7);
    // Moves the box from x 100..150 to 200..250. The update draws this off-screen and uses up the
    // damage, but the window keeps its 7s.
    a->setX(200);
    stage.world().update();
    EXPECT_EQ(stage.offscreen(220, 120), 20u) << "the off-screen canvas is up to date";
    EXPECT_EQ(stage.shown(220, 120), 7u) << "the window is not";
    stage.world().enableFlush();
    // The new damage covers 200..250 and 300..350. The older damage at 100..150 was spent while
    // flushing was off, so enabling it again does not bring that area back: (120, 120) keeps its 7
    // until paint() copies the picture.
    a->setX(300);
    stage.world().update();
    EXPECT_EQ(stage.shown(320, 120), 20u) << "the next damage copies its own area";
    EXPECT_EQ(stage.shown(220, 120), 255u);
    EXPECT_EQ(stage.shown(120, 120), 7u);
    stage.world().paint();
    EXPECT_EQ(stage.shown(120, 120), 255u);
}

TEST(OMTrinketWorldTest, RedrawAllNeedsABackdropAndSetBackdropReplacesIt)
{
    Stage stage;
    stage.run(1);
    stage.world().setBackdrop(nullptr);
    // Clears whatever earlier calls left in the flag, so that the next check depends on
    // redrawAll() alone, which does nothing without a backdrop.
    stage.world().setNeedsUpdate(0);
    stage.world().redrawAll();
    EXPECT_FALSE(stage.world().getNeedsUpdate());
    // Installing a backdrop asks for a full redraw by itself: the flag is set and the restore
    // region spans the stage's 640 by 480 pixels without a call to redrawAll().
    stage.world().setBackdrop(new OMPaletteURL);
    EXPECT_TRUE(stage.world().getNeedsUpdate());
    EXPECT_EQ(stage.world().getRestoreRegion().boundingBox(), OMRect(0, 0, 640, 480));
}

TEST(OMTrinketWorldTest, SetPaletteClearsTheWindowOnlyForChangesIn10To245)
{
    OMColor base[256];
    for (int i = 0; i < 256; ++i)
        base[i] = OMColor(uint16_t(i << 8), uint16_t((255 - i) << 8), uint16_t(0x4000));
    base[50] = OMColor(0, 0, 0); // stored as (1, 1, 1): still the same palette
    struct Case {
        const char* name;
        int entry;      // -1: none changed
        bool cleared;
    };
    const Case cases[] = {
        {"the same palette", -1, false}, {"entry 5", 5, false}, {"entry 250", 250, false},
        {"entry 10", 10, true},          {"entry 245", 245, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        // Installed before the first run, so the comparison further down is between base and next,
        // not with whatever palette the stage started with.
        stage.world().setPalette(base, false);
        stage.run(1);
        ASSERT_EQ(stage.shown(5, 5), 255u);
        OMColor next[256];
        for (int i = 0; i < 256; ++i)
            next[i] = base[i];
        // Blue is 0x4000 in base except at entry 50, so 0x5600 makes this a real change for each
        // tested entry.
        if (c.entry >= 0)
            next[c.entry] = OMColor(0x1200, 0x3400, 0x5600);
        stage.world().setPalette(next, true);
        // Read before another update can repaint the background: 0 means the window was cleared,
        // while 255 means the white is still there. Entries 10 and 245 are the inclusive ends of
        // the range that triggers clearing.
        EXPECT_EQ(stage.shown(5, 5) == 0u, c.cleared);
        // Entry 100 is never the changed one, so its red is 100 << 8 in each case. Both canvases
        // must hold the palette, whether or not the window was cleared.
        EXPECT_EQ(stage.world().getCanvas()->getPaletteEntry(100).getRed(), 100 << 8);
        EXPECT_EQ(stage.world().getOffscreenCanvas()->getPaletteEntry(100).getRed(), 100 << 8);
    }
}

TEST(OMTrinketWorldTest, TheClockLeavesOutPausesAndSoundStalls)
{
    Stage stage;
    auto& clock = static_cast<host::VirtualClock&>(host::clock());
    // Needed for addPausedTime() below, which counts nothing in a world without trinkets.
    stage.box("a", OMRect(0, 0, 10, 10));
    clock.set(1000);
    stage.world().update();
    EXPECT_EQ(stage.world().getWorldTime(), 1000u);
    stage.world().pause();
    // Pausing takes the world's idle hook out of the application, and resuming puts it back.
    EXPECT_EQ(stage.app().getIdleHooks().count(), 0);
    clock.set(1500);
    stage.world().pause();  // a second pause keeps the first stop time
    clock.set(1800);
    stage.world().resume();
    EXPECT_EQ(stage.app().getIdleHooks().count(), 1);
    stage.world().addPausedTime(50);
    clock.set(2000);
    // The pause ran from 1000 to 1800, which is 800, and the stall adds 50, giving 850 in total.
    // World time is then 2000 - 850 = 1150. Had the second pause restarted the count at 1500, the
    // total would be 350.
    stage.world().update();
    EXPECT_EQ(stage.world().getPausedTotal(), 850u);
    EXPECT_EQ(stage.world().getWorldTime(), 1150u);
    stage.world().resume();  // not paused: nothing
    EXPECT_EQ(stage.world().getPausedTotal(), 850u);
}

TEST(OMTrinketWorldTest, SoundStallsCountOnlyForAWorldWithTrinkets)
{
    Stage stage;
    stage.world().addPausedTime(40);
    EXPECT_EQ(stage.world().getPausedTotal(), 0u);
}

TEST(OMTrinketWorldTest, TickSkipsFlag0x200AndGathersFrameRates)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    BoxTrinket* b = stage.box("b", OMRect(0, 0, 10, 10));
    // Both boxes share the same bounds and differ in this flag, so the tick counts below depend on
    // the flag and not on position.
    b->setFlags(OMTrinket::kNoTick);
    stage.world().tick();
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 0);
    EXPECT_EQ(stage.world().getFrameRate(), 1);
}

TEST(OMTrinketWorldTest, TrinketFlagsReachTheDefaultAndTheNamedClass)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(0, 0, 10, 10));
    stage.world().setTrinketFlags(0, nullptr);
    EXPECT_EQ(stage.world().getDefaultTrinketFlags(), 0);
    // A null class name reaches the trinkets that already exist as well as the default, which
    // later trinkets copy when they are created.
    stage.world().setTrinketFlags(OMTrinket::kAllFlags, nullptr);
    EXPECT_EQ(a->getFlags(), OMTrinket::kAllFlags);
    BoxTrinket* later = stage.box("later", OMRect(0, 0, 10, 10));
    EXPECT_EQ(later->getFlags(), OMTrinket::kAllFlags) << "copied from the default";
    // A named clear still changes the default, which drops to 0, but leaves the existing box alone
    // even though the name is that of its C++ class.
    stage.world().clearTrinketFlags(OMTrinket::kAllFlags, "BoxTrinket");
    EXPECT_EQ(a->getFlags(), OMTrinket::kAllFlags) << "no class name never matches";
    EXPECT_EQ(stage.world().getDefaultTrinketFlags(), 0);
    // Clearing removes just the given bits: the low four go and the remaining flags of a stay set.
    stage.world().clearTrinketFlags(0x0F, nullptr);
    EXPECT_EQ(a->getFlags(), OMTrinket::kAllFlags & ~0x0F);
}

TEST(OMTrinketWorldTest, SetMinimumZClamps)
{
    Stage stage;
    // Values outside -32767..32764 are pulled to the nearer end instead of being refused. The two
    // ends are not symmetrical, so the upper one cannot be derived by negating the lower.
    stage.world().setMinimumZ(-40000);
    EXPECT_EQ(stage.world().getMinimumZ(), -32767);
    stage.world().setMinimumZ(40000);
    EXPECT_EQ(stage.world().getMinimumZ(), 32764);
}

TEST(OMTrinketWorldTest, TheFirstWorldIsTheDefaultUntilItGoes)
{
    Stage stage;
    EXPECT_EQ(OMTrinketWorld::getDefaultWorld(), &stage.world());
    {
        // A second world neither takes over the default while it lives nor resets it when it is
        // destroyed at the end of this block. It has an off-screen canvas of its own although
        // isDoubleBuffered() is false, so that method does not tell whether such a canvas exists.
        OMTrinketWorld second(OMRect(0, 0, 100, 100), nullptr, 0, -1, -1, 8, 1);
        EXPECT_EQ(OMTrinketWorld::getDefaultWorld(), &stage.world());
        EXPECT_FALSE(second.isDoubleBuffered()) << "no page flipping";
        EXPECT_EQ(second.getOffscreenCanvas()->getWidth(), 100);
    }
    EXPECT_EQ(OMTrinketWorld::getDefaultWorld(), &stage.world());
}

TEST(OMTrinketWorldTest, TheScrollOffsetMovesTheCopyAndThePoints)
{
    Stage stage("pass 1 click 50 50\n");
    OMTrinketWorld& world = stage.world();
    stage.box("a", OMRect(100, 100, 150, 150), 20)->setMovable(0);
    // A window point is the world point minus the offset. The scripted click at window (50, 50)
    // therefore becomes world (130, 130), inside the box, and the background reports its mouse up
    // in world coordinates too.
    world.setScrollOffset(80, 80);
    stage.run(10);
    EXPECT_EQ(stage.shown(30, 30), 20u) << "world (110, 110) at window (30, 30)";
    EXPECT_EQ(stage.log.lines, (std::vector<std::string>{"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 130,130"}));
    // The point hook is static state shared by the whole process, so clearing it keeps it from
    // reaching later tests.
    OMEvent::setPointHook(nullptr);
}

} // namespace

namespace {

TEST(OMTrinketWorldTest, SuspendStopsInputAndTickingAndResumeGivesBothBack)
{
    Stage stage;
    OMTrinketWorld& world = stage.world();
    world.suspend();
    EXPECT_TRUE(world.isInputSuspended());
    EXPECT_TRUE(world.isPaused());
    EXPECT_EQ(stage.app().getIdleHooks().count(), 0);
    world.resume();
    EXPECT_FALSE(world.isInputSuspended());
    EXPECT_FALSE(world.isPaused());
    EXPECT_EQ(stage.app().getIdleHooks().count(), 1);
    // Input the program suspended itself stays suspended.
    world.suspendInput();
    // resume() gives back only what its own suspend() took. Input was already off before this
    // call, so it stays off afterwards, while in the first half the same pair switched it on
    // again.
    world.suspend();
    world.resume();
    EXPECT_TRUE(world.isInputSuspended());
}

TEST(OMTrinketWorldTest, HooksSeeTheInputRecord)
{
    struct Hook {
        std::vector<std::string> seen;
        void fire(OMLinkArgument value)
        {
            // The link argument carries the address of the record. The fields are turned into text
            // at once, so nothing here keeps the pointer after the call.
            const auto* record = reinterpret_cast<const OMTrinketWorld::InputRecord*>(value);
            seen.push_back(std::to_string(record->kind) + " " + std::to_string(record->point.x()) + "," +
                           std::to_string(record->point.y()));
        }
    } move, input;
    Stage stage("pass 1 move 20 30\npass 1 click 40 50\n");
    OMMethodLink<Hook> moveLink(&move, &Hook::fire, 0), inputLink(&input, &Hook::fire, 0);
    stage.world().setMoveHook(&moveLink);
    stage.world().setInputHook(&inputLink);
    stage.run(10);
    // A click first moves the pointer to its point, so it yields kind 3 before 1 (down) and 2
    // (up). The move hook gets just the kind 3 records, the input hook gets the full sequence.
    EXPECT_EQ(move.seen, (std::vector<std::string>{"3 20,30", "3 40,50"}));
    EXPECT_EQ(input.seen, (std::vector<std::string>{"3 20,30", "3 40,50", "1 40,50", "2 40,50"}));
}

} // namespace

namespace {

// The pre-assessment's stage: whole updates from the start, and trinkets
// whose scripts know no width or height.
class AssessmentProfile {
public:
    // Create this before the Stage: the world already has its whole-update setting from the
    // profile once it is constructed. The destructor restores the previous profile, so one test
    // does not change the next.
    AssessmentProfile() : saved_(OMGetProgramProfile()) { OMSetProgramProfile(OMProgramProfile::assessment); }
    ~AssessmentProfile() { OMSetProgramProfile(saved_); }

private:
    OMProgramProfile saved_;
};

TEST(OMTrinketWorldTest, ThePreAssessmentsStageIsAChildOfItsParent)
{
    Stage stage;
    OMWindow parent(OMRect(0, 0, 640, 480), 0, 1);
    OMTrinketWorld child(OMRect(10, 10, 110, 110), nullptr, &parent, 0);
    EXPECT_EQ(host::getParent(child.getHandle()), parent.getHandle());
    // The cast selects the constructor that takes a parent window. With a null parent the world
    // becomes a child of the application's frame.
    OMTrinketWorld framed(OMRect(10, 10, 110, 110), nullptr, static_cast<OMWindow*>(nullptr), 0);
    EXPECT_EQ(host::getParent(framed.getHandle()), OMApp::getApp()->getFrame());
}

TEST(OMTrinketWorldTest, ThePreAssessmentStageRedrawsAndCopiesEverything)
{
    for (const bool assessment : {false, true}) {
        SCOPED_TRACE(assessment ? "pre-assessment" : "creative");
        // Declared before the stage and therefore destroyed after it, so the profile stays in
        // force for as long as the stage exists.
        std::unique_ptr<AssessmentProfile> profile;
        if (assessment)
            profile = std::make_unique<AssessmentProfile>();
        Stage stage;
        EXPECT_EQ(stage.world().getWholeUpdate(), assessment ? 1 : 0);
        BoxTrinket* a = stage.box("a", OMRect(100, 100, 150, 150), 20);
        stage.settle();
        stage.paintWindow(7);
        // Even an update without damage copies the whole picture.
        stage.world().update();
        EXPECT_EQ(stage.shown(300, 300), assessment ? 255u : 7u);
        EXPECT_EQ(stage.shown(120, 120), assessment ? 20u : 7u);
        // The profile hides width and height from scripts, while x remains available under both
        // profiles.
        EXPECT_EQ(a->getProperty("width") != nullptr, !assessment);
        EXPECT_EQ(a->getProperty("height") != nullptr, !assessment);
        ASSERT_NE(a->getProperty("x"), nullptr);
        stage.world().setWholeUpdate(0);
        stage.paintWindow(7);
        stage.world().update();
        EXPECT_EQ(stage.shown(300, 300), 7u) << "switched off: damage only";
    }
}

} // namespace

namespace {

// A box that walks 3 pixels right at each tick while it has steps left.
class WalkingBox : public BoxTrinket {
public:
    using BoxTrinket::BoxTrinket;
    void tick() override
    {
        BoxTrinket::tick();
        // Without steps left the box does not call setPosition(), so it causes no damage at rest,
        // yet its ticks are still counted.
        if (steps > 0) {
            --steps;
            setPosition(getBounds().left() + 3, getBounds().top());
        }
    }
    int steps = 0;
};

// The window's pixels and colours as the screen would show them.
std::string shownPicture(OMTrinketWorld& world)
{
    // Read through a const surface: taking the pixels to write would count
    // as drawing.
    const host::Surface* surface = host::windowSurface(world.getHandle());
    const host::PixelBuffer& p = surface->pixels();
    std::string out(reinterpret_cast<const char*>(p.bits()), p.byteSize());
    // The colour table is part of the picture because a palette change alters what is seen without
    // touching a pixel index.
    out.append(reinterpret_cast<const char*>(p.colorTable()), size_t(p.colorCount()) * sizeof(host::RgbQuad));
    return out;
}

// The pre-assessment's stage through a walk, a rest and outside drawings
// (each followed by rest), with the picture shown after every update.
struct WholeUpdateRun {
    std::vector<std::string> shown;
    int restDraws = 0;
    int restTicks = 0;
};

WholeUpdateRun runWholeUpdates(bool skipUnchanged)
{
    AssessmentProfile profile;
    Stage stage;
    stage.world().setSkipUnchanged(skipUnchanged);
    stage.box("still", OMRect(300, 300, 340, 340), 40);
    // Hidden, it keeps the damage its hiding gave it until it shows again.
    BoxTrinket* hidden = stage.box("hidden", OMRect(400, 100, 440, 140), 50);
    hidden->hide();
    auto* walker = new WalkingBox(&stage.world(), "walker", OMRect(100, 100, 150, 150), 20, 2, &stage.log);
    // Settles while steps is still 0, so the walk begins with the first recorded update.
    stage.settle();
    WholeUpdateRun run;
    const auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            stage.world().update();
            run.shown.push_back(shownPicture(stage.world()));
        }
    };
    // Six steps of 3 pixels take the box from x 100 to 118. The two further updates let the last
    // step's damage clear before the counts for the rest phase are taken.
    walker->steps = 6;
    passes(8);
    const int draws = walker->draws, ticks = walker->ticks;
    passes(5);
    run.restDraws = walker->draws - draws;
    run.restTicks = walker->ticks - ticks;
    // Drawings from outside the update, each to be wiped by the next renewal.
    const std::vector<std::function<void()>> outside = {
        [&] { stage.paintWindow(7); },
        [&] {
            // Draws straight into the off-screen canvas without invalidating a trinket, so
            // skipping has to notice the change by other means than trinket damage.
            OMCanvas* off = stage.world().getOffscreenCanvas();
            off->setFilled(1);
            off->setFramed(0);
            off->setFillColor(OMColor(int32_t(9)));
            off->drawRect(OMRect(0, 0, 50, 50));
        },
        [&] {
            OMColor colors[256];
            stage.world().getCanvas()->getPalette(colors);
            // Entry 40 is the colour of the box "still", so the picture changes although that box
            // has no damage.
            colors[40] = OMColor(0x1000, 0x8000, 0x2000);
            stage.world().setPalette(colors, true);
        },
        [&] { stage.world().setScrollOffset(5, 0); },
        [&] { walker->hide(); },
        [&] { hidden->show(); },
    };
    for (const auto& draw : outside) {
        draw();
        // The first update has to renew the picture after the outside change, and the other two
        // are rest again. Each run thus records 8 + 5 + 6 * 3 = 31 pictures.
        passes(3);
    }
    return run;
}

TEST(OMTrinketWorldTest, AWholeUpdateAtRestShowsTheSamePicturesWithoutRedrawing)
{
    const WholeUpdateRun every = runWholeUpdates(false), saving = runWholeUpdates(true);
    ASSERT_EQ(saving.shown.size(), every.shown.size());
    // Compares with == inside EXPECT_TRUE, because EXPECT_EQ would print both binary pictures on a
    // mismatch.
    for (size_t i = 0; i < every.shown.size(); ++i)
        EXPECT_TRUE(saving.shown[i] == every.shown[i]) << "update " << i;
    // The walk shows, and so does each outside drawing before it is wiped.
    EXPECT_NE(every.shown[0], every.shown[7]);
    EXPECT_EQ(every.restTicks, 5);
    EXPECT_EQ(every.restDraws, 5);
    // Skipping saves the drawing but not the ticking: trinkets still get one tick per update, so
    // their timing is the same in both modes.
    EXPECT_EQ(saving.restTicks, 5);
    EXPECT_EQ(saving.restDraws, 0) << "at rest nothing is redrawn";
}

} // namespace
