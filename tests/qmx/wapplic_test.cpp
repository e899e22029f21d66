// The application shell: WinMain's start-up and tear-down in order, the two
// programs' builds, the single instance, the window procedure and the event
// codes of CheckEvent under a scripted timeline and the virtual clock.
#include "shelltest.h"

#include "host/system/clock.h"
#include "host/system/instance.h"
#include "host/system/input_state.h"
#include "host/ui/legacy_window.h"
#include "host/ui/menu.h"
#include "host/ui/queue.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace shelltest;

namespace {

// The recorded calls without the sound pump's and the background's.
std::vector<std::string> calls()
{
    std::vector<std::string> out;
    for (const std::string& call : QMXTraceCalls())
        if (call != "sndDoTimeSlice" && call != "SoundStop")
            out.push_back(call);
    return out;
}

// Compares whole entries, arguments included: "DoPrint 0" doesn't count a DoPrint with another
// argument.
int count(const std::string& name)
{
    return int(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), name));
}

// The non-zero codes the polls gave, with repeats of a code in a row kept
// once.
std::vector<int16_t> eventsOf(const std::vector<int16_t>& polls)
{
    std::vector<int16_t> out;
    int16_t last = 0;
    for (int16_t code : polls) {
        if (code != 0 && code != last)
            out.push_back(code);
        // A zero is remembered too, so a code that comes back after a pause counts again: 0x27,
        // 0x27, 0, 0x27 gives two events.
        last = code;
    }
    return out;
}

// Runs the library's main loop with the toy behind it. A run ends in ProcessEvent, by clock
// through runUntil or by frame count through endAfterFrames. Both write to the current toy record,
// so a toy::reset() has to come before them.
class ShellRunTest : public ShellTest {
protected:
    // Runs the toy program until the clock reaches endAt.
    int runUntil(uint32_t endAt, const std::string& commandLine = "")
    {
        toy::program().endAt = endAt;
        return runProgram(commandLine);
    }
    // Ends the run after this many frames.
    static void endAfterFrames(int frames, std::function<void()> each = nullptr)
    {
        // Captured by value, because the callback is called long after this function has returned.
        // ProcessEvent has already counted the frame, so with 3 the third call runs each and then
        // ends the loop.
        toy::program().frame = [frames, each] {
            if (each)
                each();
            if (toy::program().frames >= frames)
                gQuitFlag = -1;
        };
    }
};

TEST_F(ShellRunTest, StartsUpAndTearsDownInOrder)
{
    // Both builds share these lists; only the font calls around LogoDriver differ. "OpenDLLs" and
    // "CloseDLLs" are written by the toy's own data functions, which is why the launcher's build
    // goes through withToyData too.
    const std::vector<std::string> setUp = {"SetWatchCursor", "CheckWINGDLL", "SetWatchCursor", "CheckSystem",
                                            "SetupLIPS", "OpenDLLs", "CheckWINGDLL", "InitAnim",
                                            "smQuerySoundHardware", "smInit", "cClearClip"};
    const std::vector<std::string> tearDown = {"smEnd", "cRemoveCursorAO", "CloseAnim", "CloseDLLs", "ClearLIPS"};
    struct Row {
        const char* name;
        bool launcher;
        const char* className;
        bool font;
    };
    const Row rows[] = {
        {"preschool", false, "QMXNUV2", true},
        {"launcher", true, "QMXKEZ2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toy::reset();
        if (row.launcher)
            toy::program().build = toy::withToyData(LauncherShell(nullptr, nullptr, nullptr, nullptr));
        // Replacing the build also drops the title that reset() gave it, so the launcher shows its
        // own name without a process number.
        const std::string title = row.launcher ? "Wordmeadow" : toy::processTitle();
        QMXTraceCalls().clear();
        startWorld();
        endAfterFrames(3, [] {
            EXPECT_EQ(gActive, 1);
            EXPECT_EQ(gTimerSpeed, kDefaultTimerSpeed);
        });
        EXPECT_EQ(runProgram(), 0);

        std::vector<std::string> expected = setUp;
        if (row.font)
            expected.push_back("fntNew 1014");
        expected.push_back("LogoDriver");
        // The toy's data hold no font 1014: gFont is -1.
        if (row.font)
            expected.push_back("fntDispose -1");
        expected.insert(expected.end(), tearDown.begin(), tearDown.end());
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(toy::program().frames, 3);

        // The window stays up after WinMain, as the process ends with it.
        ASSERT_TRUE(host::isWindow(gWnd));
        EXPECT_EQ(host::getClassName(gWnd), row.className);
        EXPECT_EQ(host::getWindowText(gWnd), title);
        EXPECT_EQ(host::getWindowStyle(gWnd), host::WS_POPUP | host::WS_VISIBLE);
        EXPECT_EQ(host::getClassStyle(gWnd), host::CS_BYTEALIGNCLIENT | host::CS_CLASSDC);
        EXPECT_EQ(host::getActiveWindow(), gWnd);
    }
}

TEST_F(ShellRunTest, TheWholeStageIsOnAScreenOfItsSize)
{
    startWorld();
    endAfterFrames(1);
    runProgram();
    // Two pixels wider than the desktop, with the stage centred in it: the
    // window stands a pixel left of the screen so the stage covers it.
    const host::RECT r = host::getWindowRect(gWnd);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 642);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_EQ(gXOffset, 1);
    EXPECT_EQ(gYOffset, 0);
    EXPECT_EQ(r.left + gXOffset, 0);
}

TEST_F(ShellRunTest, TheTitleComesFromTheProgramsStringResource)
{
    // reset() put in a title with the process number; without one the window must carry the plain
    // name.
    toy::program().build.title = nullptr;
    startWorld();
    endAfterFrames(1);
    runProgram();
    EXPECT_EQ(host::getWindowText(gWnd), "Dewhollow");
    EXPECT_NE(gCursor, nullptr);
}

TEST_F(ShellRunTest, ARefusedSystemCheckEndsAtOnce)
{
    // CheckSystem returns this 0. The call record must stop right there: nothing was opened, so
    // nothing is closed, and WinMain still returns 0.
    toy::program().systemAnswer = 0;
    startWorld();
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"SetWatchCursor", "CheckWINGDLL", "SetWatchCursor", "CheckSystem"}));
    EXPECT_EQ(toy::program().frames, 0);
}

TEST_F(ShellRunTest, GivingUpOnTheDataFilesSkipsTheLoop)
{
    // The library's own data files, none of them there: the CD dialog's
    // Exit sets gQuitFlag to 1.
    toy::program().build.openDataFiles = OpenDLLs;
    // These replace the toy's functions, so neither "OpenDLLs" nor "CloseDLLs" is in the expected
    // calls. Of the start-up only SetupLIPS has run by then, and ClearLIPS is its counterpart.
    toy::program().build.closeDataFiles = CloseDLLs;
    startWorld();
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"SetWatchCursor", "CheckWINGDLL", "SetWatchCursor", "CheckSystem",
                                                 "SetupLIPS", "ClearLIPS"}));
    EXPECT_EQ(dialogsLogged(), std::vector<std::string>{"3099 \"Quillmoor\" pressed 1 -> 1"});
    EXPECT_EQ(gQuitFlag, 1);
    EXPECT_EQ(toy::program().frames, 0);
}

TEST_F(ShellRunTest, ASecondCopyReturnsAtOnce)
{
    startWorld();
    endAfterFrames(1);
    runProgram();
    host::HWND first = gWnd;

    // The same process: the window is there.
    QMXTraceCalls().clear();
    toy::program().frames = 0;
    EXPECT_EQ(runProgram(), 0);
    // An empty record means the second run left before its first SetWatchCursor, and gWnd still
    // names the first window.
    EXPECT_TRUE(QMXTraceCalls().empty());
    EXPECT_EQ(gWnd, first);

    // Another process holds the class and title.
    host::resetWindows();
    const SHELLBUILD& build = toy::program().build;
    // With the first window gone, only this lock can turn the run away. It stays in scope over the
    // run, standing in for the other process.
    auto held = host::lockClassAndTitle(build.className, build.title);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(QMXTraceCalls().empty());
    // No window was made either, so the refusal came from the lock and not from a window that was
    // found.
    EXPECT_EQ(host::findWindow(build.className, build.title), nullptr);
}

TEST_F(ShellRunTest, TheCreateMessageQueuesTheFirstScreen)
{
    startWorld();
    int polls = 0;
    // Taking over the poll lets the test look on both sides of CheckEvent: the first call sets
    // gMainNewProc but doesn't run it, as that is left to ProcessEvent later in the same frame.
    toy::program().poll = [&] {
        if (++polls == 1) {
            EXPECT_EQ(gMainNewProc, nullptr);
        }
        gEventCode = CheckEvent();
        if (polls == 1) {
            EXPECT_EQ(gMainNewProc, &LogoDriver);
            EXPECT_EQ(count("LogoDriver"), 0);
        }
    };
    // The second frame shows that LogoDriver isn't run again, since it cleared gMainNewProc in the
    // first.
    endAfterFrames(2);
    runProgram();
    EXPECT_EQ(count("LogoDriver"), 1);
}

TEST_F(ShellRunTest, EventCodesOfThePolls)
{
    struct Row {
        const char* name;
        const char* timeline;
        std::vector<int16_t> events;
        int nonZeroPolls;   // -1: one on every poll while the key is held
        int toggles;
    };
    // Held function keys give 0x100 plus the virtual key: F1 is 0x70, so 0x170, and F8 is 0x77, so
    // 0x177. F9 is expected to give F8's code. Arrow keys come as the bare virtual key, Ctrl+5 as
    // the digit's 0x35. The Ctrl+M and Ctrl+S rows give no event, only a sound toggle.
    const Row rows[] = {
        {"apostrophe", "at 50 key '", {}, 0, 0},
        {"Ctrl+M", "at 50 key Ctrl+M", {}, 0, 1},
        {"Ctrl+S", "at 50 key Ctrl+S", {}, 0, 1},
        {"Enter", "at 50 key Enter", {13}, 1, 0},
        {"character", "at 50 text \"a\"", {'a'}, 1, 0},
        {"Ctrl+digit", "at 50 key Ctrl+5", {0x35}, 1, 0},
        {"F1", "at 50 keydown F1\nat 100 keyup F1", {0x170}, -1, 0},
        {"F8", "at 50 keydown F8\nat 100 keyup F8", {0x177}, -1, 0},
        {"F9", "at 50 keydown F9\nat 100 keyup F9", {0x177}, -1, 0},
        {"right arrow", "at 50 keydown Right\nat 100 keyup Right", {0x27}, -1, 0},
        {"up arrow", "at 50 keydown Up\nat 100 keyup Up", {0x26}, -1, 0},
        {"click", "at 50 click 100 100", {kMouseEvent}, 1, 0},
        {"right click", "at 50 click right 100 100", {kMouseEvent}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toy::reset();
        QMXTraceCalls().clear();
        startWorld(row.timeline);
        // Runs well past the last key release at 100, so the polls after it are checked to be zero
        // as well.
        runUntil(200);
        const std::vector<int16_t>& polls = toy::program().polls;
        EXPECT_EQ(eventsOf(polls), row.events);
        const auto nonZero = std::count_if(polls.begin(), polls.end(), [](int16_t code) { return code != 0; });
        if (row.nonZeroPolls >= 0) {
            EXPECT_EQ(nonZero, row.nonZeroPolls);
        } else {
            // Every poll while the key is down, and only those.
            const auto first = std::find(polls.begin(), polls.end(), row.events[0]);
            // base() of the reverse search points one past the last match, so last - first is the
            // length of the stretch from the first to the last poll with the code.
            const auto last = std::find(polls.rbegin(), polls.rend(), row.events[0]).base();
            // The key is down for 50 ms, so this asks for nearly one poll a millisecond. The
            // equality below then rules out a zero within the stretch and a code outside it.
            EXPECT_GE(last - first, 40);
            EXPECT_EQ(nonZero, last - first);
        }
        EXPECT_EQ(count("SoundToggle"), row.toggles);
        resetShell();
    }
}

TEST_F(ShellRunTest, AClickGivesItsStagePosition)
{
    startWorld("at 50 click 100 120");
    runUntil(100);
    const auto& polls = toy::program().polls;
    ASSERT_NE(std::find(polls.begin(), polls.end(), kMouseEvent), polls.end());
    // The window stands at x -1, the stage 1 pixel into its client area.
    EXPECT_EQ(gMouseX, 100);
    // 100 on the screen is 101 in the client area of a window at -1, and less gXOffset 1 that is
    // 100 again. The window's top and gYOffset are both 0, so y needs no change.
    EXPECT_EQ(gMouseY, 120);
}

TEST_F(ShellRunTest, WithoutAnEventThePollFollowsThePointer)
{
    startWorld("at 50 move 300 200");
    // The timeline holds only a move, so the position can't come from a mouse event's code path.
    runUntil(100);
    EXPECT_EQ(gMouseX, 300);
    EXPECT_EQ(gMouseY, 200);
}

TEST_F(ShellRunTest, ClearEventsSwallowsTwoPolls)
{
    startWorld("at 50 keydown Left");
    bool cleared = false;
    toy::program().frame = [&] {
        // The frame callback runs after the poll of the same frame, so ClearEvents is called
        // directly after the first 0x25 and affects the polls from the next one on. The key is
        // never released.
        if (!cleared && !toy::program().polls.empty() && toy::program().polls.back() == 0x25) {
            ClearEvents();
            cleared = true;
        }
    };
    runUntil(100);
    const std::vector<int16_t>& polls = toy::program().polls;
    const auto first = std::find(polls.begin(), polls.end(), 0x25);
    // Keeps the five-element copy below within the vector.
    ASSERT_GE(polls.end() - first, 5);
    // The first 0x25 is the poll before ClearEvents, the two zeros are the swallowed ones, and
    // then the held key shows through again.
    EXPECT_EQ(std::vector<int16_t>(first, first + 5), (std::vector<int16_t>{0x25, 0, 0, 0x25, 0x25}));
}

TEST_F(ShellRunTest, InTheBackgroundThePollDoesNotReturn)
{
    struct Row {
        const char* name;
        const char* timeline;
    };
    for (const Row& row : {Row{"other program", "at 50 deactivate\nat 150 activate"},
                           Row{"minimised", "at 50 minimize\nat 150 activate"}}) {
        SCOPED_TRACE(row.name);
        toy::reset();
        QMXTraceCalls().clear();
        startWorld(row.timeline);
        runUntil(200);
        const std::vector<uint32_t>& times = toy::program().pollTimes;
        // Poll times are noted when CheckEvent returns and never go down, so the search is valid.
        // It finds the first poll after 50; the one before it must be at 50 or earlier and this
        // one at 150 or later, which leaves no return in between.
        const auto after = std::upper_bound(times.begin(), times.end(), 50u);
        ASSERT_NE(after, times.end());
        // The poll before this one is read next, so there has to be one.
        ASSERT_NE(after, times.begin());
        EXPECT_LE(*(after - 1), 50u);
        EXPECT_GE(*after, 150u);
        EXPECT_GE(count("SoundStop"), 1);
        // In the second row the activation alone must have restored the window.
        EXPECT_FALSE(host::isIconic(gWnd));
        resetShell();
    }
}

TEST_F(ShellRunTest, TheTwoBuildsDiffer)
{
    struct Row {
        const char* name;
        SHELLBUILD build;
        int prints;            // DoPrint calls after F2
        int terminates;        // CheckTerminate calls after WM_COMMAND 1002
        uint32_t moveState;    // the system menu's Move after WM_INITMENU
    };
    const Row rows[] = {
        {"preschool", toy::withToyData(kPreschoolShell), 1, 0, host::MF_ENABLED},
        {"launcher", LauncherShell(nullptr, nullptr, nullptr, nullptr), 0, 1, host::MF_GRAYED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toy::reset();
        toy::program().build = toy::withToyData(row.build);
        // An empty function keeps CheckTerminate from setting gQuitFlag, so the call is only
        // recorded and the run goes on to the F2 at 50.
        toy::program().terminate = [] {};
        QMXTraceCalls().clear();
        startWorld("at 50 key F2");
        toy::program().frame = [] {
            // Sent once, from inside the loop, when the window is up and the system menu can be
            // changed.
            if (toy::program().frames == 2) {
                host::sendMessage(gWnd, host::WM_INITMENU, 0, 0);
                host::sendMessage(gWnd, host::WM_COMMAND, kCmdQuit, 0);
            }
        };
        runUntil(100);
        EXPECT_EQ(count("DoPrint 0"), row.prints);
        EXPECT_EQ(count("CheckTerminate"), row.terminates);
        // MF_ENABLED is 0, so the state is masked down to the grey bit and compared with either 0
        // or MF_GRAYED.
        EXPECT_EQ(host::getMenuState(host::getSystemMenu(gWnd, false), host::SC_MOVE, host::MF_BYCOMMAND) &
                      host::MF_GRAYED,
                  row.moveState);
        resetShell();
    }
}

TEST_F(ShellRunTest, CloseAsksTheProgram)
{
    startWorld("at 50 close");
    runUntil(1000);
    EXPECT_EQ(count("CheckTerminate"), 1);
    // The limit of 1000 is far off, so an end before 100 shows that the close itself stopped the
    // loop.
    EXPECT_LT(host::timeGetTime(), 100u);
    // Closing only asks the program, and the toy's default answer sets gQuitFlag without
    // destroying the window.
    EXPECT_TRUE(host::isWindow(gWnd));
}

TEST_F(ShellRunTest, TheSessionsEndEndsTheLoopWithoutAskingTheProgram)
{
    startWorld("at 50 shutdown");
    runUntil(1000);
    EXPECT_EQ(count("CheckTerminate"), 0) << "no quit overlay: nobody would answer it";
    EXPECT_EQ(gQuitFlag, -1);
    // ProcessEvent would set the same -1 at 1000, so only the time tells that the shutdown ended
    // the loop.
    EXPECT_LT(host::timeGetTime(), 100u);
}

TEST_F(ShellRunTest, ClosingAMinimisedWindowBringsItBackForTheQuitOverlay)
{
    startWorld("at 30 minimize\nat 50 close");
    // 1 stands for a quit overlay still on show: the loop must go on and run another frame, whose
    // callback then turns it into -1 as an answer would.
    toy::program().terminate = [] { gQuitFlag = 1; };
    toy::program().frame = [] {
        if (gQuitFlag == 1)
            gQuitFlag = -1;
    };
    runUntil(1000);
    EXPECT_EQ(count("CheckTerminate"), 1);
    EXPECT_FALSE(host::isIconic(gWnd));
    EXPECT_LT(host::timeGetTime(), 100u);
}

TEST_F(ShellRunTest, MovesAreUndone)
{
    startWorld();
    endAfterFrames(2, [] {
        // endAfterFrames calls this in both frames; the move is tried in the first only.
        if (toy::program().frames != 1)
            return;
        const host::RECT before = host::getWindowRect(gWnd);
        host::moveWindow(gWnd, 30, 40, before.right - before.left, before.bottom - before.top, true);
        // Read directly after the move, so the position has to be put back within the call and not
        // by a later message.
        EXPECT_EQ(host::getWindowRect(gWnd).left, before.left);
        EXPECT_EQ(host::getWindowRect(gWnd).top, before.top);
        // 0 tells the sender that the message was handled.
        EXPECT_EQ(host::sendMessage(gWnd, host::WM_SYSCOMMAND, host::SC_MOVE, 0), 0);
    });
    runProgram();
}

TEST_F(ShellRunTest, DestroyingTheWindowEndsTheLoop)
{
    startWorld();
    toy::program().frame = [] {
        // Destroyed in the middle of a frame: that frame finishes, and the count staying at 2
        // shows that no further one starts.
        if (toy::program().frames == 2)
            host::destroyWindow(gWnd);
    };
    runUntil(1000);
    EXPECT_EQ(gQuitFlag, -1);
    EXPECT_EQ(toy::program().frames, 2);
}

TEST_F(ShellRunTest, TheCommandLinesLastCharacterChoosesTheBuffer)
{
    struct Row {
        const char* commandLine;
        bool wing;
        bool bottomUp;
        int16_t character;
        Buffer buffer;
        int16_t version;
    };
    // The two flags describe the world the program meets: whether WinG is there and whether it
    // prefers a bottom-up buffer. The character is what gCmdLine must hold, 0 for an empty command
    // line.
    const Row rows[] = {
        {"", true, false, 0, Buffer::WinGTopDown, kVersionWinG},
        {"/fast 1", true, true, '1', Buffer::WinGBottomUp, kVersionWinG},
        {"1", false, false, '1', Buffer::Dib, kVersionDib},   // WinG missing: silently the DIB
        {"x 2", true, false, '2', Buffer::Dib, kVersionDib},  // the device bitmap gives way
        {"3", true, false, '3', Buffer::Dib, kVersionDib},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        toy::reset();
        QMXTraceCalls().clear();
        startWorld("", row.wing, row.bottomUp);
        endAfterFrames(1, [&] {
            EXPECT_EQ(gCmdLine, row.character);
            const bool wing = row.buffer != Buffer::Dib;
            EXPECT_EQ(gUseWING, wing ? 1 : 0);
            // Exactly one of the two buffers exists: WinG's bits or the DIB.
            EXPECT_EQ(gBitPtr != nullptr, wing);
            EXPECT_EQ(gDib != nullptr, !wing);
            if (wing) {
                // -1 stands for rows stored top down, 0 for bottom up.
                EXPECT_EQ(gOrientation, row.buffer == Buffer::WinGTopDown ? -1 : 0);
            }
            // Sent from the frame, while the buffer is in place; the version dialog's number then
            // tells which kind was chosen.
            host::sendMessage(gWnd, host::WM_SYSCOMMAND, kCmdVersion, 0);
        });
        runProgram(row.commandLine);
        const std::vector<std::string> dialogs = dialogsLogged();
        ASSERT_EQ(dialogs.size(), 1u);
        // rfind from position 0 tests for a prefix. The space after the number keeps a longer
        // number from matching.
        EXPECT_EQ(dialogs[0].rfind(std::to_string(row.version) + " ", 0), 0u) << dialogs[0];
        // The next row again expects exactly one dialog in the log.
        forgetLogged();
        resetShell();
    }
}

TEST_F(ShellRunTest, ButtonFollowsTheMouseButtons)
{
    startWorld("at 50 press right 10 10\nat 80 release right 10 10");
    std::vector<std::pair<uint32_t, int16_t>> seen;
    // Notes the clock with each answer, so that the answers can be held against the timeline after
    // the run.
    toy::program().frame = [&] { seen.emplace_back(host::timeGetTime(), Button()); };
    runUntil(120);
    int downs = 0;
    for (const auto& [time, down] : seen) {
        // A step runs in the pass after the clock reaches its time.
        if (time == 50 || time == 80)
            continue;
        EXPECT_EQ(down, time > 50 && time < 80 ? 1 : 0) << time;
        downs += down;
    }
    // Without this the loop would pass even if no frame had run between press and release.
    EXPECT_GE(downs, 20);
    EXPECT_EQ(StillDown(), 0);
}

// A program's main(): the host settings come off the command line and its
// last character chooses the buffer. Run in a copy of this process, whose
// settings, clock and paths it changes.
TEST_F(ShellRunTest, TheProgramsOwnCommandLineLeavesTheHostSettings)
{
    startWorld();
    const std::string windows = "--host-windows=" + windowsFolder();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Text still buffered here would be copied by the fork and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // Set in the child only; a single frame is enough for the report.
        toy::program().frame = [] { gQuitFlag = -1; };
        std::vector<std::string> args = {"qvpw32", "--host-clock=virtual", windows, "/play", "3",
                                         "--host-display=headless"};
        // The pointers lead into args, so that vector must not change while argv is in use.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        const int result = QMXRunProgram(int(argv.size()), argv.data());
        // A failed expectation in the child wouldn't reach the parent's results, so the values
        // travel as text through the pipe and are compared there.
        char report[64];
        const int n = std::snprintf(report, sizeof report, "%d %d %d %d", result, gCmdLine, gUseDib,
                                    toy::program().frames);
        if (::write(fds[1], report, size_t(n)) != n)
            std::_Exit(1);
        // Leaves without running the exit handlers or the rest of the test program a second time.
        // The parent checks the exit status 0.
        std::_Exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[64];
    // Reads to the end of the pipe, which comes only because the parent has closed its own writing
    // end and the child's closes at its exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Result 0, gCmdLine 51, which is the character '3', gUseDib 1 as CheckSystem sets for '3',
    // and one frame. The host option after "3" must be gone, or its last letter would have been
    // taken instead.
    EXPECT_EQ(out, "0 51 1 1");
}

} // namespace
