#pragma once
// The headless display back-end: nothing is shown; input comes from a
// timeline (host/ui/headless/timeline.h) and the screen is written as PNG at
// each capture step and when the program ends (its last top-level window
// that is not a dialog goes, or the process exits with windows still up) as
// "exit.png". The program counts as in front and not minimised until the
// timeline says otherwise. Under the virtual clock its waits move time as
// host/ui/virtual_time.h says; under the real clock they sleep until the
// next step is due (host/ui/rest.h).
//
// Host settings it reads:
//   timeline     host path of the timeline file (default: none, no input)
//   capture-dir  host folder the PNG captures go to (default: none, no
//                captures)
// "%p" in either stands for the running program's file name
// (host/system/program_name.h); then a missing timeline file means no input
// (logged "timeline none PATH") and a missing capture folder is made (one
// level). Without "%p" a missing timeline file ends the run (exit code 2).
//   time-limit   clock milliseconds after which the run ends: the screen is
//                captured as exit.png, "time-limit" is logged, the session
//                ends in order (host/system/ending.h) and the process exits
//                with code 124 (default 600000; 0: no limit)
//   first-frame  file noting when a window was first on screen
//                (host/ui/first_frame.h)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/display.h"
#include "host/ui/first_frame.h"
#include "host/ui/headless/timeline.h"

namespace host {

inline constexpr uint32_t kDefaultTimeLimitMs = 600000;
inline constexpr int kTimeLimitExitCode = 124;

struct HeadlessOptions {
    std::vector<TimelineStep> steps;
    std::string captureDir;
    // 0: no limit.
    uint32_t timeLimitMs = kDefaultTimeLimitMs;
};

class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(HeadlessOptions options = {});
    ~HeadlessDisplay() override;

    void beginPass() override;
    void waitForInput(bool block) override;
    void rest(uint32_t ms) override;
    void programEnding() override;
    void busyWork(uint32_t steps) override;

    // Writes the composed screen to capture-dir/NAME.png (a safe form of
    // the name) and logs it; returns the path, empty without a folder or
    // when it cannot be written.
    std::string capture(std::string_view name);
    // Steps not yet run.
    std::size_t pendingSteps() const { return options_.steps.size() - next_; }
    uint64_t passes() const { return passes_; }

    // The exit capture, once, when the process ends with windows up.
    void captureAtExit();

    // A wake-up at a clock time for a window's loop (a modal dialog whose
    // answer falls due): a wait for input moves the clock no further and,
    // once the time has come, posts WM_NULL to the window, before any step
    // due then runs. Once only; returns the one set before.
    struct Wake {
        uint32_t at = 0;
        HWND window = nullptr;
    };
    std::optional<Wake> setWake(std::optional<Wake> wake);

private:
    bool isDue(const TimelineStep& step) const;
    // The clock time the next step is due at, when it is due by time.
    std::optional<uint32_t> nextDueTime() const;
    void runDueSteps();
    void checkTimeLimit();
    // Posts the wake-up once its time has come; true then.
    bool wakeIfDue();

    HeadlessOptions options_;
    std::size_t next_ = 0;
    uint64_t passes_ = 0;
    std::optional<Wake> wake_;
    uint32_t lastStepTime_ = 0;
    int captures_ = 0;
    bool exitCaptured_ = false;
    bool running_ = false;
    bool timeLimitReached_ = false;
    FirstFrameNote firstFrame_;
};

// The back-end the settings choose. A timeline that cannot be read ends the
// process with a message and exit code 2.
std::unique_ptr<Display> makeDisplayFromSettings();

} // namespace host
