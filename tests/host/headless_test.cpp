// The headless display: the input timeline, virtual time, PNG captures, the
// virtual screen with its palette and the first-frame note.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/system/ending.h"
#include "host/system/screen.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_message_box.h"
#include "host/ui/png.h"
#include "host/ui/virtual_time.h"
#include "tests/host/sound_settings_scope.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"
#include "tools/lib/dialog_description.h"

namespace {

using namespace host;
using hosttest::TempFolder;

LRESULT plainProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(hwnd, message, wParam, lParam);
}

HWND makeFrame()
{
    registerClass(WindowClass{0, plainProc, 0, nullptr, "Frame"});
    // A popup without caption or border at 0,0: its client coordinates equal screen coordinates,
    // which lets the tests compare a step's point with lParam directly.
    HWND frame = createWindow("Frame", "", WS_POPUP, 0, 0, 640, 480, nullptr);
    showWindow(frame, SW_SHOW);
    // Painted at once, so that no paint waits in the queue.
    updateWindow(frame);
    return frame;
}

TEST(TimelineTest, ReadsEveryKindOfStep)
{
    using A = TimelineStep::Action;
    using W = TimelineStep::When;
    struct Case {
        const char* line;
        W when;
        uint64_t value;
        A action;
        bool hasPoint;
        int32_t x, y;
        MouseButton button;
        std::vector<int> keys;
        int repeat;
        std::string text;
    };
    const Case cases[] = {
        {"at 1500 move 10 20", W::At, 1500, A::Move, true, 10, 20, MouseButton::Left, {}, 1, ""},
        {"after 5 click", W::After, 5, A::Click, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"pass 3 click right 7 8", W::Pass, 3, A::Click, true, 7, 8, MouseButton::Right, {}, 1, ""},
        {"PASS 1 DoubleClick middle", W::Pass, 1, A::DoubleClick, false, 0, 0, MouseButton::Middle, {}, 1, ""},
        {"at 0 press 1 2", W::At, 0, A::Press, true, 1, 2, MouseButton::Left, {}, 1, ""},
        {"at 0 release left", W::At, 0, A::Release, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 key Ctrl+F4", W::At, 0, A::Key, false, 0, 0, MouseButton::Left, {VK_CONTROL, VK_F1 + 3}, 1, ""},
        {"at 0 key a 4", W::At, 0, A::Key, false, 0, 0, MouseButton::Left, {'A'}, 4, ""},
        {"at 0 key Shift++", W::At, 0, A::Key, false, 0, 0, MouseButton::Left, {VK_SHIFT, 0xBB}, 1, ""},
        {"at 0 keydown Alt", W::At, 0, A::KeyDown, false, 0, 0, MouseButton::Left, {VK_MENU}, 1, ""},
        {"at 0 keyup esc", W::At, 0, A::KeyUp, false, 0, 0, MouseButton::Left, {VK_ESCAPE}, 1, ""},
        {"at 0 text \"h\\\"\u00e9\\n\"", W::At, 0, A::Text, false, 0, 0, MouseButton::Left, {}, 1, "h\"\xE9\r"},
        {"at 0 activate", W::At, 0, A::Activate, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 deactivate", W::At, 0, A::Deactivate, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 minimise", W::At, 0, A::Minimize, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 close", W::At, 0, A::Close, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 shutdown", W::At, 0, A::Shutdown, false, 0, 0, MouseButton::Left, {}, 1, ""},
        {"at 0 capture title", W::At, 0, A::Capture, false, 0, 0, MouseButton::Left, {}, 1, "title"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The step is wrapped in a comment line, a blank line, indentation and a CRLF ending. None
        // of these may count as a step, and source must come back without the indentation and the
        // line ending.
        const auto parsed = parseTimeline(std::string("# comment\n\n  ") + c.line + "\r\n", error);
        ASSERT_TRUE(parsed) << c.line << ": " << error;
        if (!parsed)
            continue;
        ASSERT_EQ(parsed->size(), 1u) << c.line;
        const TimelineStep& s = parsed->front();
        EXPECT_EQ(s.when, c.when) << c.line;
        EXPECT_EQ(s.value, c.value) << c.line;
        EXPECT_EQ(s.action, c.action) << c.line;
        EXPECT_EQ(s.hasPoint, c.hasPoint) << c.line;
        EXPECT_EQ(s.x, c.x) << c.line;
        EXPECT_EQ(s.y, c.y) << c.line;
        EXPECT_EQ(s.button, c.button) << c.line;
        EXPECT_EQ(s.keys, c.keys) << c.line;
        EXPECT_EQ(s.repeat, c.repeat) << c.line;
        EXPECT_EQ(s.text, c.text) << c.line;
        EXPECT_EQ(s.source, c.line);
    }
}

TEST(TimelineTest, RefusesLinesItCannotRead)
{
    const char* bad[] = {
        "at", "soon 5 click", "at x click", "at 5 jump", "at 5 move 1", "at 5 click left 1",
        "at 5 key", "at 5 key Hyper", "at 5 key a 0", "at 5 key Ctrl+", "at 5 text hello",
        "at 5 text \"open", "at 5 text \"\u4e2d\"", "at 5 close now", "at 5 capture a b",
        "at 5 signal", "at 5 signal KILL", "at 5 signal SIGTERM", "at 5 signal 15", "at 5 signal TERM HUP",
    };
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(parseTimeline(std::string("at 1 move 0 0\n") + line, error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << ": " << error;
    }
}

TEST(TimelineTest, TheSignalStepNamesItsSignal)
{
    const struct {
        const char* line;
        int signal;
    } rows[] = {{"at 10 signal TERM", SIGTERM}, {"after 0 signal HUP", SIGHUP}, {"pass 2 Signal INT", SIGINT}};
    for (const auto& row : rows) {
        std::string error;
        const auto parsed = parseTimeline(row.line, error);
        ASSERT_TRUE(parsed && parsed->size() == 1) << row.line << ": " << error;
        EXPECT_EQ(parsed->front().action, TimelineStep::Action::Signal) << row.line;
        EXPECT_EQ(parsed->front().signal, row.signal) << row.line;
    }
}

TEST(HeadlessTest, StepsRunWhenTheyAreDue)
{
    // The three kinds of due time: the second poll of the queue, virtual time 100, and 50 ms after
    // the step before it, which makes 150.
    uitest::HeadlessWorld world("pass 2 move 5 5\nat 100 move 6 6\nafter 50 move 7 7\n");
    HWND frame = makeFrame();
    MSG msg;
    // This poll is pass 1. It finds the queue empty only because makeFrame has already painted the
    // window.
    EXPECT_FALSE(peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) << "pass 1: nothing yet";
    EXPECT_TRUE(peekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, frame);
    EXPECT_EQ(msg.lParam, makeLParam(5, 5));
    ASSERT_TRUE(getMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.lParam, makeLParam(6, 6));
    EXPECT_EQ(msg.time, 100u) << "the blocking wait jumped to the step";
    ASSERT_TRUE(getMessage(msg, nullptr, 0, 0));
    EXPECT_EQ(msg.lParam, makeLParam(7, 7));
    EXPECT_EQ(msg.time, 150u);
    EXPECT_EQ(world.display().pendingSteps(), 0u);
}

TEST(HeadlessTest, WaitingFiveSecondsOfVirtualTimeTakesMuchLess)
{
    // Each way a program waits: an empty poll loop, a blocking wait for the
    // next input, a busy wait on the clock, a timed wait.
    enum class Way { Poll, Block, BusyWait, ClockWait };
    // A new world for each way starts the virtual clock and the timeline afresh.
    for (Way way : {Way::Poll, Way::Block, Way::BusyWait, Way::ClockWait}) {
        uitest::HeadlessWorld world("at 5000 move 1 1\n");
        makeFrame();
        const auto started = std::chrono::steady_clock::now();
        MSG msg;
        switch (way) {
        case Way::Poll:
            // An empty poll has to move virtual time on, or this loop would never reach the step
            // at 5000.
            while (!peekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            }
            break;
        case Way::Block:
            getMessage(msg, nullptr, 0, 0);
            break;
        case Way::BusyWait:
            // Nothing but the clock is called here, so reading the time must itself move it on;
            // otherwise the loop would not end.
            while (timeGetTime() < 5000) {
            }
            break;
        case Way::ClockWait:
            host::clock().wait(5000);
            break;
        }
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(timeGetTime(), 5000u) << int(way);
        // One millisecond of overshoot is allowed for.
        EXPECT_LE(timeGetTime(), 5001u) << int(way);
        // Far under the five seconds a real wait would take, also on a loaded machine.
        EXPECT_LT(took, std::chrono::milliseconds(4000)) << int(way);
    }
}

TEST(HeadlessTest, TheProgramIsInFrontUntilTheTimelineSaysOtherwise)
{
    uitest::HeadlessWorld world("pass 1 deactivate\npass 3 activate\n");
    HWND frame = makeFrame();
    EXPECT_EQ(getActiveWindow(), frame);
    EXPECT_FALSE(isIconic(frame));
    MSG msg;
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_FALSE(isProgramActive());
    // This is pass 2, for which the timeline has no step; the next poll is pass 3 and activates
    // the program again.
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_TRUE(isProgramActive());
}

TEST(HeadlessTest, ABlockedProgramWithNothingDueMovesOnByFixedSteps)
{
    uitest::HeadlessWorld world;
    makeFrame();
    // With true the program is blocked and time moves by the idle step; with false it is only
    // polling and time moves by the poll step. The second expectation is the sum of both.
    display().waitForInput(true);
    EXPECT_EQ(timeGetTime(), kIdleWaitStepMs);
    display().waitForInput(false);
    EXPECT_EQ(timeGetTime(), kIdleWaitStepMs + kPollStepMs);
}

TEST(HeadlessDeathTest, TheTimeLimitEndsTheRunInOrder)
{
    // The session ends (WM_QUIT ends the loop here), and the program's end
    // gives the time limit's code.
    auto run = [] {
        uitest::HeadlessWorld world;
        HeadlessOptions options;
        options.timeLimitMs = 1000;
        // Replaces the world's display with one that has a time limit; this must come before
        // makeFrame, so that the window is made on the new display.
        useDisplay(std::make_unique<HeadlessDisplay>(options));
        makeFrame();
        MSG msg;
        // getMessage returns false on WM_QUIT, so the loop is left only when the session has been
        // ended.
        while (getMessage(msg, nullptr, 0, 0))
            dispatchMessage(msg);
        // Exits with 1 if the loop ended before the limit or because of a signal, so neither can
        // pass for the time limit's own code.
        std::exit(timeGetTime() >= 1000 && !endingOnSignal() ? endingExitCode() : 1);
    };
    // EXPECT_EXIT runs this in a child process, so std::exit does not end the test program. The
    // text is matched against what the child wrote to standard error.
    EXPECT_EXIT(run(), testing::ExitedWithCode(kTimeLimitExitCode), "time limit of 1000 ms");
}

// A 64 x 48 child with four coloured quarters on a frame cleared to black.
struct Pattern {
    HWND frame;
    HWND child;
};

Pattern drawPattern()
{
    Pattern p;
    p.frame = makeFrame();
    p.child = createWindow("Frame", "", WS_CHILD | WS_VISIBLE, 100, 50, 64, 48, p.frame);
    // Entries not set below stay zero, which is black.
    PaletteEntry palette[256] = {};
    palette[10] = PaletteEntry{200, 10, 10, 0};
    palette[11] = PaletteEntry{10, 200, 10, 0};
    palette[12] = PaletteEntry{10, 10, 200, 0};
    palette[13] = PaletteEntry{250, 250, 0, 0};
    realizeSystemPalette(palette);
    // The quarters are filled by palette index, not by colour: the pixels hold 10 to 13, and what
    // they look like depends on the palette at the time of the capture.
    PixelBuffer& pixels = windowSurface(p.child)->pixels();
    fillRect(pixels, RegionRect{0, 0, 32, 24}, PALETTEINDEX(10));
    fillRect(pixels, RegionRect{32, 0, 64, 24}, PALETTEINDEX(11));
    fillRect(pixels, RegionRect{0, 24, 32, 48}, PALETTEINDEX(12));
    fillRect(pixels, RegionRect{32, 24, 64, 48}, PALETTEINDEX(13));
    return p;
}

TEST(HeadlessTest, CapturesAreThePresentedScreen)
{
    TempFolder folder;
    // The name tries to climb out of the capture folder. The leading dot and the slash each become
    // an underscore, so "../quarters" is saved as "_._quarters.png" inside it.
    uitest::HeadlessWorld world("pass 1 capture \"../quarters\"\n", folder.path());
    drawPattern();
    MSG msg;
    // A poll counts as a pass even with PM_NOREMOVE, so this one runs the capture step.
    peekMessage(msg, nullptr, 0, 0, PM_NOREMOVE);
    const std::string path = folder.path() + "/_._quarters.png";
    ASSERT_TRUE(std::filesystem::exists(path)) << "the name is made safe";
    const std::optional<PixelBuffer> shot = readPng(path);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 640);
    ASSERT_EQ(shot->height(), 480);
    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    };
    // The child covers x 100 to 163 and y 50 to 97, and its quarters meet at x 132 and y 74. The
    // probes sit on both sides of these edges, so a shift by one pixel shows. Entry 10, with 200,
    // 10, 10, reads as 0xC80A0A.
    const Probe probes[] = {
        {99, 50, 0x000000},  {100, 50, 0xC80A0A}, {131, 73, 0xC80A0A}, {132, 50, 0x0AC80A},
        {100, 74, 0x0A0AC8}, {163, 97, 0xFAFA00}, {164, 97, 0x000000}, {163, 98, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot->pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST(HeadlessTest, APaletteChangeRecoloursWhatIsShown)
{
    TempFolder folder;
    uitest::HeadlessWorld world("", folder.path());
    drawPattern();
    PaletteEntry palette[256] = {};
    // Starts from the palette in force, so entry 10 is the only one that differs.
    getSystemPalette(palette);
    palette[10] = PaletteEntry{1, 2, 3, 0};
    EXPECT_TRUE(realizeSystemPalette(palette));
    EXPECT_FALSE(realizeSystemPalette(palette)) << "nothing changed";
    const std::string path = world.display().capture("after");
    const std::optional<PixelBuffer> shot = readPng(path);
    ASSERT_TRUE(shot);
    // Nothing was filled after the palette changed: the quarter takes its new colour from index
    // 10, while its neighbour with index 11 keeps the old one.
    EXPECT_EQ(shot->pixel(100, 50), 0x010203u) << "the pixels were not drawn again";
    EXPECT_EQ(shot->pixel(132, 50), 0x0AC80Au);
    // The static colours never change.
    palette[0] = PaletteEntry{9, 9, 9, 0};
    realizeSystemPalette(palette);
    PaletteEntry system[256];
    getSystemPalette(system);
    EXPECT_EQ(system[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(system[255], (PaletteEntry{255, 255, 255, 0}));
}

TEST(HeadlessTest, TheLastWindowGoingIsCapturedAsTheExit)
{
    TempFolder folder;
    uitest::HeadlessWorld world("", folder.path());
    Pattern p = drawPattern();
    // The child goes with its parent, so this leaves no window and triggers the exit capture
    // without a timeline step.
    destroyWindow(p.frame);
    const std::optional<PixelBuffer> shot = readPng(folder.path() + "/exit.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixel(100, 50), 0xC80A0Au) << "taken before the window went";
}

INT_PTR endOnCommand(HWND dialog, uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        // The control's id becomes the dialog's result: the OK button has id 1, which the modal
        // calls below expect to get back.
        endDialog(dialog, loWord(wParam));
        return 1;
    }
    return message == WM_INITDIALOG ? 1 : 0;
}

std::vector<uint8_t> noticeTemplate(bool visible)
{
    std::string text = "DIALOG 250, 200, 120, 40\nCAPTION \"Notice\"\nFONT 8, \"MS Sans Serif\"\n"
                       "DEFPUSHBUTTON \"OK\", 1, 35, 20, 50, 14\n";
    // A modal dialog is shown without WS_VISIBLE, but a modeless one appears only if its template
    // has it.
    if (visible)
        text += "STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE\n";
    tools::DialogResource dialog;
    std::string error;
    EXPECT_TRUE(tools::parseDialogDescription(text, dialog, error)) << error;
    return tools::writeDialogTemplate(dialog);
}

TEST(HeadlessTest, DialogsAreNotTheProgramsEnd)
{
    TempFolder folder;
    uitest::HeadlessWorld world("", folder.path());
    const std::string exitShot = folder.path() + "/exit.png";
    const std::vector<uint8_t> notice = noticeTemplate(false);

    // Shown and gone before the main window exists: not the end.
    EXPECT_EQ(dialogBoxIndirectParam(notice.data(), notice.size(), nullptr, endOnCommand, 0, 7), 1);
    EXPECT_EQ(messageBox(nullptr, "Before the window", "Notice", MB_OK), IDOK);
    EXPECT_FALSE(std::filesystem::exists(exitShot));

    // Over the main window: not the end either.
    Pattern p = drawPattern();
    EXPECT_EQ(dialogBoxIndirectParam(notice.data(), notice.size(), p.frame, endOnCommand, 0, 7), 1);
    EXPECT_FALSE(std::filesystem::exists(exitShot));

    // The main window going is, though a modeless dialog stays up.
    const std::vector<uint8_t> shown = noticeTemplate(true);
    // Made without an owner, so destroying the main window does not take the dialog along; it is
    // still up when the exit is captured and has to be destroyed at the end.
    HWND left = createDialogIndirectParam(shown.data(), shown.size(), nullptr, endOnCommand, 0);
    ASSERT_NE(left, nullptr);
    destroyWindow(p.frame);
    const std::optional<PixelBuffer> shot = readPng(exitShot);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixel(100, 50), 0xC80A0Au) << "taken before the main window went";
    destroyWindow(left);
}

TEST(HeadlessTest, ADeeperScreenHasNoPalette)
{
    TempFolder folder;
    uitest::HeadlessWorld world("", folder.path());
    // Set before the frame is made, so that its surface gets the 32-bit depth.
    setScreenFormat(ScreenFormat{320, 200, 32, 1});
    HWND frame = makeFrame();
    EXPECT_EQ(windowSurface(frame)->bitsPerPixel(), 32);
    fillRect(windowSurface(frame)->pixels(), RegionRect{0, 0, 2, 2}, RGB(1, 2, 3));
    const std::optional<PixelBuffer> shot = readPng(world.display().capture("deep"));
    // Reset before the ASSERT, which returns from the test when it fails and would leave the
    // changed format to the tests that follow.
    resetScreenFormat();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 320);
    EXPECT_EQ(shot->pixel(1, 1), 0x010203u);
    // The right and bottom edges of a rectangle are exclusive: 0,0 to 2,2 fills pixel 1,1 but not
    // 2,2.
    EXPECT_EQ(shot->pixel(2, 2), 0u);
}

} // namespace

namespace {

double monotonicNow()
{
    // Seconds since an arbitrary start, unaffected by changes to the wall clock. The note has to
    // use the same clock, since its number is checked against readings taken before and after.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TEST(HeadlessTest, TheFirstFrameWithAWindowOnScreenIsNotedOnce)
{
    TempFolder folder;
    const std::string note = folder.path() + "/first-frame";
    // The setting is in place before the world is made and holds until the test ends.
    hosttest::SettingsScope settings({{"first-frame", note}}, nullptr);
    const double before = monotonicNow();
    uitest::HeadlessWorld world;
    MSG msg;
    registerClass(WindowClass{0, plainProc, 0, nullptr, "Frame"});
    // makeFrame is not used here because it shows the window at once; this one has to stay hidden
    // for the first poll.
    HWND frame = createWindow("Frame", "", WS_POPUP, 0, 0, 640, 480, nullptr);
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_FALSE(std::filesystem::exists(note)) << "a hidden window is not on screen";
    showWindow(frame, SW_MINIMIZE);
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_FALSE(std::filesystem::exists(note)) << "nor a minimised one";
    showWindow(frame, SW_RESTORE);
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    const std::string text = hosttest::readText(note);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // atof stops at the newline that ends the note.
    const double noted = std::atof(text.c_str());
    EXPECT_GE(noted, before);
    EXPECT_LE(noted, monotonicNow());
    // With the note removed, a second write would show as the file coming back.
    std::filesystem::remove(note);
    peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_FALSE(std::filesystem::exists(note)) << "noted once";
}

} // namespace
