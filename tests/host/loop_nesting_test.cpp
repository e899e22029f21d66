// Which loop takes the session's end: the main loop's own retrieval, or a
// nested one (a loop run from a message's handler, a loop nobody marked),
// as the frame sees it when WM_ENDSESSION comes. And an object deleted
// while its own code runs ends the process with its name. A session's end
// cannot be taken back: each row runs in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/system/ending.h"
#include "host/ui/loop_nesting.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "tests/host/uitest.h"

namespace {

using namespace host;

// What the frame saw as the session ended: "nested" or "main".
std::string& sessionEndSeen()
{
    static std::string text;
    return text;
}

constexpr uint32_t kOpenNestedLoop = WM_USER + 1;

// A loop as a dialog's runs it: until WM_QUIT, which it posts again.
void runNestedLoop()
{
    MSG msg;
    while (getMessage(msg, nullptr, 0, 0))
        dispatchMessage(msg);
    postQuitMessage(int(msg.wParam));
}

LRESULT nestingFrameProc(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION)
        sessionEndSeen() += insideNestedLoop() ? "nested\n" : "main\n";
    if (message == kOpenNestedLoop) {
        // The end comes while the handler's loop runs.
        requestSessionEnd(124);
        runNestedLoop();
    }
    if (message == WM_PAINT)
        return defWindowProc(hwnd, message, wParam, lParam);
    return 1;
}

// The main loop, its retrievals marked or not, until WM_QUIT or 20 passes.
void runMainLoop(bool marked)
{
    for (int pass = 0; pass < 20; ++pass) {
        MSG msg;
        bool got = false;
        if (marked) {
            const MainLoopRetrieval mainLoop;
            got = peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
        } else {
            got = peekMessage(msg, nullptr, 0, 0, PM_REMOVE);
        }
        if (got && msg.message == WM_QUIT)
            return;
        if (got)
            dispatchMessage(msg);
    }
}

TEST(LoopNestingDeathTest, TheFrameTellsTheMainLoopFromANestedOne)
{
    struct Row {
        const char* name;
        bool marked;
        bool openLoop;
        const char* expected;
    };
    const Row rows[] = {
        {"the main loop's own retrieval", true, false, "main\n"},
        {"a loop a handler runs", true, true, "nested\n"},
        {"a loop nobody marked", false, false, "nested\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EXIT(
            {
                uitest::HeadlessWorld world;
                registerClass(WindowClass{0, nestingFrameProc, 0, nullptr, "Frame"});
                HWND frame = createWindow("Frame", "frame", WS_POPUP, 0, 0, 64, 48, nullptr);
                showWindow(frame, SW_SHOWNORMAL);
                if (row.openLoop)
                    postMessage(frame, kOpenNestedLoop, 0, 0);
                else
                    requestSessionEnd(124);
                runMainLoop(row.marked);
                const bool ok = sessionEndSeen() == row.expected && !insideNestedLoop();
                if (!ok)
                    std::fprintf(stderr, "seen: %s", sessionEndSeen().c_str());
                std::fflush(stderr);
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << row.name;
    }
}

TEST(LoopNestingDeathTest, AnObjectDeletedWhileItsOwnCodeRunsEndsTheProcessNamingIt)
{
    int activity = 0;
    int other = 0;
    // Not running: nothing happens.
    checkNotRunning(&activity, "activity 2");
    {
        const OwnCodeRunning own(&other);
        checkNotRunning(&activity, "activity 2");
        EXPECT_TRUE(ownCodeRunning(&other));
        EXPECT_FALSE(ownCodeRunning(&activity));
    }
    EXPECT_DEATH(
        {
            const OwnCodeRunning outer(&activity);
            const OwnCodeRunning inner(&other);
            checkNotRunning(&activity, "activity 2");
        },
        "activity 2 deleted while its own code runs");
}

} // namespace
