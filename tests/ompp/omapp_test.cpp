// The application object's core: its life, the drawing mode it settles on,
// the class-wide flags and its event links.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "host/system/instance.h"
#include "omapp.h"
#include "omtestprogram.h"
#include "omwinmain.h"

namespace {

const OMRect kStage(0, 0, 640, 480);

TEST(OMAppTest, OneApplicationObjectStandsForTheFrameWindow)
{
    // The library is initialised by the test program before any application object exists, so the
    // instance handle is valid here although there is no application and no frame window.
    EXPECT_EQ(OMApp::getApp(), nullptr);
    EXPECT_TRUE(OMApp::isInitialized());
    EXPECT_EQ(OMApp::getInstanceHandle(), &omtest::programInstance());
    EXPECT_FALSE(host::classWindowExists(OMGetWindowClassName()));
    {
        // Mode 0 is used because it keeps the given rectangle; a mode that covers the screen would
        // hide whether the rectangle was taken over.
        OMApp app(0, OMRect(10, 20, 330, 260), 16);
        EXPECT_EQ(OMApp::getApp(), &app);
        EXPECT_EQ(app.getRect(), OMRect(10, 20, 330, 260));
        EXPECT_EQ(app.getColorDepth(), 16);
        EXPECT_EQ(app.getScreen(), 0);
        // The product name includes the process id, so the expected text has to be built at run
        // time. The title starts out equal to the product name.
        EXPECT_EQ(app.getProductName(), "ompp tests " + std::to_string(::getpid()));
        EXPECT_EQ(app.getProductVersion(), "1.0");
        EXPECT_EQ(app.getTitle(), app.getProductName());
        EXPECT_FALSE(app.isRunning());
        EXPECT_TRUE(host::classWindowExists(OMGetWindowClassName()));
        EXPECT_FALSE(app.takeFrontRequest());
        app.setRect(kStage);
        EXPECT_EQ(app.getRect(), kStage);
    }
    // The destructor clears the class-wide pointer and takes the frame window with it, which lets
    // the next test make an application of its own.
    EXPECT_EQ(OMApp::getApp(), nullptr);
    EXPECT_FALSE(host::classWindowExists(OMGetWindowClassName()));
}

TEST(OMAppDeathTest, RefusesASecondApplicationObject)
{
    OMApp app(0, kStage, 8);
    // The statement runs in a child process, so the fatal error ends only that child. The text is
    // matched against what the child wrote to stderr.
    EXPECT_DEATH(OMApp second(0, kStage, 8), "cannot create a second OMApp");
}

TEST(OMAppTest, SettlesTheModeAndTheCanvasFlags)
{
    struct Case {
        bool useDirectDraw;
        int mode;
        int expectMode;
        bool systemMemory;
    };
    // Without the request modes 0 to 3 are kept and 4 becomes 2. With it every mode becomes 2, and
    // only mode 4 leaves the canvases out of system memory.
    const Case cases[] = {
        {false, 0, 0, true},
        {false, 1, 1, true},
        {false, 2, 2, true},
        {false, 3, 3, true},
        {false, 4, 2, true},
        {true, 0, 2, true},
        {true, 1, 2, true},
        {true, 2, 2, true},
        {true, 3, 2, true},
        // There is no DirectDraw: mode 4 falls back to plain drawing.
        {true, 4, 2, false},
    };
    for (const Case& c : cases) {
        // The request is class-wide; each case starts from a fresh copy.
        const std::string result = omtest::runInChild([&] {
            if (c.useDirectDraw)
                OMApp::useDirectDraw();
            // Has to be read before the application is made, because the constructor may withdraw
            // the request. Mode 1 with the request gives "2 requested system bitmap": asked for at
            // first, back in system memory afterwards.
            const bool requested = !OMApp::systemMemoryCanvases();
            OMApp app(c.mode, kStage, 8);
            return std::to_string(app.getMode()) + (requested ? " requested" : "") +
                   (OMApp::usingDirectDraw() ? " directdraw" : "") +
                   (OMApp::systemMemoryCanvases() ? " system" : "") + (OMApp::bitmapCanvases() ? " bitmap" : "");
        });
        // The expected text has no " directdraw" part in any case, so a child that reported
        // DirectDraw in use would fail the comparison.
        const std::string expected = std::to_string(c.expectMode) + (c.useDirectDraw ? " requested" : "") +
                                     (c.systemMemory ? " system" : "") + " bitmap";
        EXPECT_EQ(result, expected) << "mode " << c.mode << (c.useDirectDraw ? " with DirectDraw" : "");
    }
}

TEST(OMAppTest, DirectDrawQueriesNeedTheRightMoment)
{
    // Each capture covers a single call, so the message found can only come from that call. Asked
    // without an application, the query reports the error and still returns false.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OMApp::usingDirectDraw());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "OMApp::usingDirectDraw - must have an OMApp instance first!"),
              std::string::npos);

    // From here on the request comes too late: the constructor has already settled the canvas
    // flags.
    OMApp app(0, kStage, 8);
    testing::internal::CaptureStderr();
    OMApp::useDirectDraw();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "OMApp::useDirectDraw - cannot useDirectDraw after an OMApp has been instantiated!"),
              std::string::npos);
    EXPECT_TRUE(OMApp::systemMemoryCanvases()) << "the late request is refused";
    EXPECT_FALSE(OMApp::usingDirectDraw());
}

// A link that counts its firings.
struct Counter {
    int fired = 0;
    void hit() { ++fired; }
};

TEST(OMAppTest, EventsFireTheirLinks)
{
    OMApp app(0, kStage, 8);
    using Setter = void (OMApp::*)(const OMLink*);
    using Getter = OMLink* (OMApp::*)() const;
    using Event = void (OMApp::*)();
    // Pointers to members let one table drive the setter, the getter and the event of each link,
    // so a new link needs only a new row.
    struct Slot {
        const char* name;
        Setter set;
        Getter get;
        Event event;
    };
    const Slot slots[] = {
        {"about", &OMApp::setAboutLink, &OMApp::getAboutLink, &OMApp::about},
        {"activated", &OMApp::setActivatedLink, &OMApp::getActivatedLink, &OMApp::activated},
        {"deactivated", &OMApp::setDeactivatedLink, &OMApp::getDeactivatedLink, &OMApp::deactivated},
        {"close", &OMApp::setCloseLink, &OMApp::getCloseLink, &OMApp::close},
        {"idle", &OMApp::setIdleLink, &OMApp::getIdleLink, &OMApp::idle},
        {"maximize", &OMApp::setMaximizeLink, &OMApp::getMaximizeLink, &OMApp::maximized},
        {"minimize", &OMApp::setMinimizeLink, &OMApp::getMinimizeLink, &OMApp::minimized},
        {"before dispatch", &OMApp::setBeforeDispatchLink, &OMApp::getBeforeDispatchLink, &OMApp::beforeDispatch},
        {"after dispatch", &OMApp::setAfterDispatchLink, &OMApp::getAfterDispatchLink, &OMApp::afterDispatch},
        {"move", &OMApp::setMoveLink, &OMApp::getMoveLink, &OMApp::moved},
        {"resumed", &OMApp::setResumedLink, &OMApp::getResumedLink, &OMApp::resumed},
        {"restore", &OMApp::setRestoreLink, &OMApp::getRestoreLink, &OMApp::restored},
        {"size", &OMApp::setSizeLink, &OMApp::getSizeLink, &OMApp::resized},
        {"suspended", &OMApp::setSuspendedLink, &OMApp::getSuspendedLink, &OMApp::suspended},
    };
    // Counter i belongs to slot i. The array stays in place for the whole test, since the
    // installed links hold the addresses of its elements.
    Counter counters[std::size(slots)];
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        const Slot& slot = slots[i];
        // This link is gone at the end of the loop body, before any event fires. The slot
        // therefore has to hold a clone and not this address.
        OMMethodLink<Counter> link(&counters[i], &Counter::hit);
        (app.*slot.set)(&link);
        OMLink* installed = (app.*slot.get)();
        ASSERT_NE(installed, nullptr) << slot.name;
        EXPECT_NE(installed, &link) << slot.name << ": the slot keeps a clone";
        EXPECT_EQ(installed->getTarget(), &counters[i]);
    }
    // The events fire only after all links are installed. Two slots sharing storage, or an event
    // firing a neighbour's link, would then show as a count of 0 or 2.
    for (const Slot& slot : slots)
        (app.*slot.event)();
    for (std::size_t i = 0; i < std::size(slots); ++i)
        EXPECT_EQ(counters[i].fired, 1) << slots[i].name << " fires only its own link";

    for (const Slot& slot : slots) {
        (app.*slot.set)(nullptr);
        EXPECT_EQ((app.*slot.get)(), nullptr) << slot.name;
        // Without links, about shows its box (the dialog tests) and close
        // quits; the others do nothing.
        if (slot.event != &OMApp::about)
            (app.*slot.event)();
    }
    // The events were fired again after the links had been removed, so a count still at 1 shows
    // that no clone was left behind.
    for (const Counter& counter : counters)
        EXPECT_EQ(counter.fired, 1);
}

TEST(OMAppTest, StartAndExitLinksAreClassWide)
{
    Counter counter;
    OMMethodLink<Counter> link(&counter, &Counter::hit);
    OMApp::setStartLink(&link);
    OMApp::setExitLink(&link);
    ASSERT_NE(OMApp::getStartLink(), nullptr);
    ASSERT_NE(OMApp::getExitLink(), nullptr);
    // The same link was given to both setters, so different pointers mean that each slot made its
    // own clone.
    EXPECT_NE(OMApp::getStartLink(), OMApp::getExitLink());
    OMApp::getStartLink()->fire();
    OMApp::getExitLink()->fire();
    EXPECT_EQ(counter.fired, 2);
    // The slots outlive the test while the counter does not, so both have to be emptied before it
    // goes out of scope.
    OMApp::setStartLink(nullptr);
    OMApp::setExitLink(nullptr);
    EXPECT_EQ(OMApp::getStartLink(), nullptr);
    EXPECT_EQ(OMApp::getExitLink(), nullptr);
}

} // namespace
