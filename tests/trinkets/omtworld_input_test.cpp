// The world's input routing, driven by headless input timelines: which
// links and script events fire, in what order, where dragged trinkets end
// up, captures, fly-over and the flags that silence a trinket.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omcursor.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "trinkettest.h"

namespace {

using trinkettest::BoxTrinket;
using trinkettest::Stage;
using Lines = std::vector<std::string>;

// A trinket whose mouse-down link captures the mouse.
struct Capturer {
    BoxTrinket* box;
    bool track;
    // The track argument decides whether fly-over tests go on while the mouse is captured.
    void capture() { box->captureMouse(true, track); }
};

// In the expected lines a dot marks a link and a colon the script event of the same happening, as
// a.down and a:mouseDown. The prefixes bg and win stand for the background's and the window's
// links.
struct Case {
    const char* name;
    const char* timeline;
    // Builds the boxes; may keep what it needs for the check.
    std::function<void(Stage&)> setup;
    Lines expected;
};

// Each case gets a stage of its own, so neither log lines nor a held trinket pass to the next. The
// whole log is compared, so an extra event or a changed order fails just as a missing one does.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(c.timeline);
        c.setup(stage);
        stage.run(40);
        EXPECT_EQ(stage.log.lines, c.expected);
    }
}

// Being movable decides who gets the release: a press holds a movable box, which then receives the
// up as well, while a fixed box gets the press alone and the up goes to the background.
TEST(OMTrinketWorldInputTest, ClicksReachTheFrontMostTrinketOrTheBackground)
{
    runCases({
        {"a click on a non-movable box: mouseDown only, the up to the background", "pass 1 click 150 150\n",
         [](Stage& s) { s.box("a", OMRect(100, 100, 200, 200))->setMovable(0); },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 150,150"}},
        {"a click on a movable box: down and up", "pass 1 click 150 150\n",
         [](Stage& s) { s.box("a", OMRect(100, 100, 200, 200)); },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "a.up", "a:mouseUp"}},
        {"a click on the bare background", "pass 1 click 10 10\n", [](Stage& s) {},
         {"bg.down 10,10", "bg.up 10,10"}},
        {"moves over the background reach its drag link", "pass 1 move 10 10\npass 1 move 150 150\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200));
             // With nothing held, a move goes to the background's drag link even when the pointer
             // is over a box, and before the fly-over events of that move.
             s.logBackgroundDrags();
         },
         {"bg.drag 10,10", "bg.drag 150,150", "a.on", "a:flyOn"}},
        {"equal z: the later box is in front and takes the click", "pass 1 click 150 150\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200))->setMovable(0);
             s.box("b", OMRect(120, 120, 220, 220))->setMovable(0);
         },
         {"b.on", "b:flyOn", "b.down", "b:mouseDown", "bg.up 150,150"}},
        {"a higher z wins over a later box", "pass 1 click 150 150\n",
         [](Stage& s) {
             BoxTrinket* a = s.box("a", OMRect(100, 100, 200, 200));
             a->setMovable(0);
             // The boxes would otherwise share a z, and b, made later, would take the click.
             a->setZ(5);
             s.box("b", OMRect(120, 120, 220, 220))->setMovable(0);
         },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 150,150"}},
        {"a box below the minimum z is never hit", "pass 1 click 150 150\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200))->setZ(-5);
             // The box at -5 lies one below the limit, so it gets neither the click nor a
             // fly-over.
             s.world().setMinimumZ(-4);
         },
         {"bg.down 150,150", "bg.up 150,150"}},
        {"a double click", "pass 1 doubleclick 150 150\n",
         [](Stage& s) { s.box("a", OMRect(100, 100, 200, 200))->setMovable(0); },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 150,150", "a.dbl", "a:dblClick", "bg.up 150,150"}},
        {"with input suspended nothing fires at all", "pass 1 click 150 150\npass 1 key a\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200));
             // Input stays suspended for the whole case, so the click and the key both vanish
             // instead of going to the background or the window.
             s.world().suspendInput();
         },
         {}},
        {"suspend stops input until resume", "pass 1 click 150 150\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200));
             s.world().suspend();
         },
         {}},
    });
}

// The press lands on a, and what follows happens over b. Since a is fixed, only the capture made
// by its link can keep the mouse on it.
TEST(OMTrinketWorldInputTest, CapturesKeepTheMouseWithOrWithoutFlyTracking)
{
    const char* timeline = "pass 1 press 150 150\npass 1 move 350 150\npass 1 release\npass 1 click 350 150\n";
    for (const bool track : {false, true}) {
        SCOPED_TRACE(track ? "tracking" : "not tracking");
        Stage stage(timeline);
        BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200));
        a->setMovable(0);
        stage.box("b", OMRect(300, 100, 400, 200));
        Capturer capturer{a, track};
        OMMethodLink<Capturer> capture(&capturer, &Capturer::capture);
        // Replaces the link that logs a.down, which is why the expected lines have a:mouseDown
        // without it.
        a->setMouseDownLink(&capture);
        stage.run(40);
        Lines expected = {"a.on", "a:flyOn", "a:mouseDown", "a.drag"};
        // With tracking, fly-over still follows the pointer from a to b, although the buttons go
        // on to a.
        if (track)
            expected.insert(expected.end(), {"a.off", "a:flyOff", "b.on", "b:flyOn"});
        // The release and the next click on b still go to a.
        expected.insert(expected.end(), {"a.up", "a:mouseUp", "a:mouseDown", "a.up", "a:mouseUp"});
        EXPECT_EQ(stage.log.lines, expected);
        // Unlike an ordinary press, a capture outlasts the release, so it has to be ended by an
        // explicit call.
        EXPECT_EQ(stage.world().getHitTrinket(), a);
        EXPECT_EQ(a->getPressState(), track ? OMTrinket::kCapturedTracking : OMTrinket::kCaptured);
        a->captureMouse(false, false);
        EXPECT_EQ(stage.world().getHitTrinket(), nullptr);
        EXPECT_EQ(a->getPressState(), OMTrinket::kIdle);
    }
}

// The box is gripped 10 from its left edge. The first move asks for 165 and is held at 160, 5 out;
// the next makes that 25 out. Going back 35 gives 150, then 4 more give 146, and the release snaps
// to 150.
TEST(OMTrinketWorldInputTest, ADragRaisesClampsHoldsPaysOutAndSnaps)
{
    // a lies behind b at the same z; pressing it brings it in front.
    Stage stage("pass 1 press 110 110\n"
                "pass 1 move 175 110\n"   // 65 right: past the limit 160, held there
                "pass 1 capture far\n"
                "pass 1 move 195 110\n"   // further out: stays at 160
                "pass 1 move 160 110\n"   // back 35: the held position 150 is inside again
                "pass 1 move 156 110\n"   // left 146
                "pass 1 release\n");      // snapped to 150
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 140, 140), 30);
    BoxTrinket* b = stage.box("b", OMRect(120, 100, 160, 140), 40);
    a->setClipRect(OMRect(0, 0, 200, 480));
    // A step of 0 for y leaves the grid working on x only.
    a->setGrid(10, 0, 0, 0);
    std::vector<int32_t> lefts;
    struct Watch {
        BoxTrinket* a;
        std::vector<int32_t>* lefts;
        void drag() { lefts->push_back(a->getX()); }
    } watch{a, &lefts};
    OMMethodLink<Watch> drag(&watch, &Watch::drag);
    a->setDragLink(&drag);
    stage.run(60);
    // The drag link fires before each move: it sees where the last one left a.
    EXPECT_EQ(lefts, (std::vector<int32_t>{100, 160, 160, 150}));
    // The last position comes from the snap on release, which no drag call sees.
    EXPECT_EQ(a->getX(), 150);
    EXPECT_FALSE(a->isHeldX());
    EXPECT_EQ(stage.world().getTrinkets().lastItem(), a) << "raised within its z";
    EXPECT_EQ(a->getZ(), b->getZ());
    // At the end a covers 150 to 190 and b 120 to 160. So 155 lies in both and shows which is in
    // front, 145 lies in b alone, and 105 was covered only by a at the start.
    EXPECT_EQ(stage.shown(155, 120), 30u) << "a is drawn over b";
    EXPECT_EQ(stage.shown(145, 120), 40u);
    EXPECT_EQ(stage.shown(105, 120), 255u) << "the background behind a's old place";
    EXPECT_EQ(stage.world().getHitTrinket(), nullptr);
}

TEST(OMTrinketWorldInputTest, FlyOverFollowsTheMouseButNotAHeldTrinket)
{
    runCases({
        {"off before on, then off when leaving", "pass 1 move 150 150\npass 1 move 350 150\npass 1 move 10 10\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200));
             s.box("b", OMRect(300, 100, 400, 200));
         },
         {"a.on", "a:flyOn", "a.off", "a:flyOff", "b.on", "b:flyOn", "b.off", "b:flyOff"}},
        {"none while held; the test runs at the release point",
         "pass 1 press 150 150\npass 1 move 350 150\npass 1 release\n",
         [](Stage& s) {
             BoxTrinket* a = s.box("a", OMRect(100, 100, 200, 200));
             // The clip equals the box, so a cannot follow the pointer. Otherwise it would still
             // be under the mouse at the release and no fly-over change would come.
             a->setClipRect(OMRect(100, 100, 200, 200));
             s.box("b", OMRect(300, 100, 400, 200));
         },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "a.drag", "a.up", "a:mouseUp", "a.off", "a:flyOff", "b.on",
          "b:flyOn"}},
        {"flags 0x080 and 0x100 silence flyOn and flyOff",
         "pass 1 move 150 150\npass 1 move 350 150\npass 1 move 10 10\n",
         [](Stage& s) {
             // A flag silences both the link and the script event, but the fly-over itself still
             // changes: b gets its on as usual after a, whose on was never reported.
             s.box("a", OMRect(100, 100, 200, 200))->setFlags(OMTrinket::kNoFlyOn);
             s.box("b", OMRect(300, 100, 400, 200))->setFlags(OMTrinket::kNoFlyOff);
         },
         {"a.off", "a:flyOff", "b.on", "b:flyOn"}},
    });
}

TEST(OMTrinketWorldInputTest, HidingOrDeletingTheTrinketUnderTheMouseSendsNoFlyOff)
{
    Stage stage("pass 1 move 150 150\n");
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200));
    BoxTrinket* b = stage.box("b", OMRect(120, 120, 220, 220));
    // Both boxes lie under the pointer; b is the later one and so in front.
    stage.run(10);
    EXPECT_EQ(stage.log.lines, (Lines{"b.on", "b:flyOn"}));
    stage.log.lines.clear();
    b->hide();
    // Hiding only forgets the trinket. No test follows at once, so a, now the front one under the
    // mouse, is not told.
    EXPECT_EQ(OMTrinket::getFlyOverTrinket(), nullptr);
    b->show();
    // The mouse has not moved since, so the test is asked for directly, and b counts as newly
    // entered.
    stage.world().refreshMouseOver(false);
    EXPECT_EQ(stage.log.lines, (Lines{"b.on", "b:flyOn"}));
    stage.log.lines.clear();
    // Unlike hiding, deleting runs the fly-over test at once, which is how a gets its events
    // without a further call.
    delete b;
    EXPECT_EQ(stage.log.lines, (Lines{"a.on", "a:flyOn"})) << "the trinket now under the mouse";
    EXPECT_EQ(OMTrinket::getFlyOverTrinket(), a);
}

// A silenced mouse event is often passed on rather than lost: the tables show presses, releases,
// drags and double clicks arriving at the background instead, and a mouse-down the background
// suppresses arriving at the window.
TEST(OMTrinketWorldInputTest, FlagsSilenceTheirEvents)
{
    runCases({
        {"0x001: never hit, the click goes to the background", "pass 1 click 150 150\n",
         [](Stage& s) { s.box("a", OMRect(100, 100, 200, 200))->setFlags(OMTrinket::kDisabled); },
         {"bg.down 150,150", "bg.up 150,150"}},
        {"0x001 on a captured trinket: the press ends there", "pass 1 click 150 150\n",
         [](Stage& s) {
             BoxTrinket* a = s.box("a", OMRect(300, 300, 310, 310));
             a->captureMouse(true, false);
             // Set after the capture, and it does not end it by itself: the move of the click
             // still reaches a as a drag, and only the press finds it disabled and goes on to the
             // background.
             a->setFlags(OMTrinket::kDisabled);
         },
         {"a.drag", "bg.down 150,150", "bg.up 150,150"}},
        {"0x002: no mouse-up, the trinket stays held", "pass 1 click 150 150\n",
         [](Stage& s) { s.box("a", OMRect(100, 100, 200, 200))->setFlags(OMTrinket::kNoMouseUp); },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 150,150"}},
        {"0x004: no drag and no move", "pass 1 press 150 150\npass 1 move 160 150\npass 1 release\n",
         [](Stage& s) {
             s.box("a", OMRect(100, 100, 200, 200))->setFlags(OMTrinket::kNoDrag);
             // Makes the redirected moves visible: the drag at 160 shows up at the background
             // while a still gets its release.
             s.logBackgroundDrags();
         },
         {"bg.drag 150,150", "a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.drag 160,150", "a.up", "a:mouseUp"}},
        {"0x008: the double click goes to the background", "pass 1 doubleclick 150 150\n",
         [](Stage& s) {
             BoxTrinket* a = s.box("a", OMRect(100, 100, 200, 200));
             // A movable box would hold the mouse from the first press; a fixed one leaves both
             // releases to the background.
             a->setMovable(0);
             a->setFlags(OMTrinket::kNoDoubleClick);
         },
         {"a.on", "a:flyOn", "a.down", "a:mouseDown", "bg.up 150,150", "bg.dbl 150,150", "bg.up 150,150"}},
        {"the background's suppress bit 1 stops its mouse-down link", "pass 1 click 10 10\n",
         [](Stage& s) { s.world().getBackdrop()->setSuppressMask(OMPaletteURL::kSuppressMouseDown); },
         {"win.down", "bg.up 10,10"}},
    });
}

TEST(OMTrinketWorldInputTest, KeysGoToTheFocusTrinketOrTheWindow)
{
    runCases({
        {"no focus: the window's key link", "pass 1 key a\n", [](Stage& s) { s.box("a", OMRect(0, 0, 10, 10)); },
         {"win.key"}},
        {"the focus trinket", "pass 1 key a\n",
         [](Stage& s) { s.box("a", OMRect(0, 0, 10, 10))->takeKeyFocus(); }, {"a.key"}},
        {"a focus trinket with 0x020 swallows the key", "pass 1 key a\n",
         [](Stage& s) {
             BoxTrinket* a = s.box("a", OMRect(0, 0, 10, 10));
             a->takeKeyFocus();
             // The box keeps the focus, so the key does not fall through to the window's link
             // either.
             a->setFlags(OMTrinket::kNoKeys);
         },
         {}},
    });
}

TEST(OMTrinketWorldInputTest, TheMovedOnlyFlagSkipsFlyTestsWithoutMovement)
{
    for (const int movedOnly : {0, 1}) {
        Stage stage("pass 1 move 140 140\npass 1 move 150 150\n");
        BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200));
        stage.world().setMovedOnly(movedOnly);
        // Enough passes for both moves, so the pointer ends at 150, 150 with a under it.
        stage.run(5);
        ASSERT_EQ(OMTrinket::getFlyOverTrinket(), a);
        // A trinket moved in front meanwhile is found only by a test.
        BoxTrinket* b = stage.box("b", OMRect(400, 400, 500, 500));
        // Now in front of a and under the pointer, but moving a trinket does not look for a new
        // fly-over by itself.
        b->setPosition(100, 100);
        stage.log.lines.clear();
        // The same point as the last move. With the flag set the world sees no movement and keeps
        // a; without it the test runs and finds b.
        stage.world().routeMouseMove(OMPoint(150, 150));
        EXPECT_EQ(OMTrinket::getFlyOverTrinket(), movedOnly ? a : b);
    }
}

} // namespace

namespace {

// The routing calls are made directly and take effect at once, so no loop has to run between the
// checks.
TEST(OMTrinketWorldInputTest, CursorsFollowThePressAndTheFlyOver)
{
    Stage stage;
    OMCursor fly(-2, nullptr), drag(-3, nullptr), background(-4, nullptr);
    // The default cursor is static and points to a local object, so the test has to clear it
    // before it ends.
    OMTrinket::setDefaultCursor(&background, false);
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200));
    a->setCursor(&fly);
    a->setDragCursor(&drag);
    OMWndCanvas* window = stage.world().getCanvas();
    stage.world().routeMouseMove(OMPoint(150, 150));
    EXPECT_EQ(window->getCursor(), &fly);
    stage.world().routeMouseDown(OMPoint(150, 150));
    EXPECT_EQ(window->getCursor(), &drag);
    stage.world().routeMouseUp(OMPoint(150, 150));
    EXPECT_EQ(window->getCursor(), &fly);
    stage.world().routeMouseMove(OMPoint(10, 10));
    EXPECT_EQ(window->getCursor(), &background);
    stage.world().setShowCursors(0);
    stage.world().routeMouseMove(OMPoint(150, 150));
    EXPECT_EQ(window->getCursor(), &background) << "a world that shows no cursors leaves it";
    // Asks for the change to be shown at once, but the world still shows no cursors, so the window
    // keeps the old one.
    OMTrinket::setDefaultCursor(nullptr, true);
    EXPECT_EQ(window->getCursor(), &background);
    stage.world().setShowCursors(1);
    // The same call again, now with cursors on, reaches the window without a mouse move.
    OMTrinket::setDefaultCursor(nullptr, true);
    EXPECT_EQ(window->getCursor(), nullptr);
}

} // namespace

namespace {

// A link that deletes its trinket.
struct Deleter {
    OMTrinket* trinket;
    void fire() { delete trinket; }
};

// A link may destroy the very trinket whose event is being sent. The world must notice this after
// the link returns and skip the script event, which would otherwise go to a deleted object.
TEST(OMTrinketWorldInputTest, ATrinketDeletedByItsOwnFlyLinkGetsNoEvent)
{
    Stage stage;
    BoxTrinket* a = stage.box("a", OMRect(100, 100, 200, 200));
    BoxTrinket* b = stage.box("b", OMRect(300, 100, 400, 200));
    Deleter deleteA{a}, deleteB{b};
    OMMethodLink<Deleter> onA(&deleteA, &Deleter::fire), offB(&deleteB, &Deleter::fire);
    // These replace the logging links for a's on and b's off, so for those two only the script
    // events could still appear in the log.
    a->setFlyOnLink(&onA);
    b->setFlyOffLink(&offB);
    stage.world().routeMouseMove(OMPoint(150, 150));
    EXPECT_EQ(stage.world().getTrinkets().count(), 1);
    // Neither shared pointer may be left on the deleted trinket, as the next move would then work
    // with freed memory.
    EXPECT_EQ(OMTrinket::getFlyOverTrinket(), nullptr);
    EXPECT_EQ(OMTrinket::getFlyGuard(), nullptr);
    stage.world().routeMouseMove(OMPoint(350, 150));
    // Leaving b runs its off link, which deletes it, so the last box is gone and b:flyOff is not
    // sent.
    stage.world().routeMouseMove(OMPoint(10, 10));
    EXPECT_EQ(stage.world().getTrinkets().count(), 0);
    EXPECT_EQ(stage.log.lines, (Lines{"b.on", "b:flyOn"})) << "neither a:flyOn nor b:flyOff";
}

} // namespace
