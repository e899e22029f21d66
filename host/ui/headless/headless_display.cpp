/*
 * Runs a program without a screen: input comes from a timeline of steps and pictures go to PNG
 * files. beginPass counts the pass and runs the steps that are due; waitForInput then moves
 * virtual time towards the next step or wake, or sleeps briefly under a real clock. The time limit
 * is checked along the way and, once reached, takes the exit picture and asks the session to end.
 * makeDisplayFromSettings reads the capture folder, limit and timeline that drive all this.
 */
#include "host/ui/headless/headless_display.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/program_name.h"
#include "host/system/settings.h"
#include "host/ui/png.h"
#include "host/ui/queue.h"
#include "host/ui/rest.h"
#include "host/ui/virtual_time.h"
#include "host/ui/window_tree.h"

namespace host {

namespace {

// The headless display in use, for the capture at process exit.
HeadlessDisplay*& liveDisplay()
{
    static HeadlessDisplay* current = nullptr;
    return current;
}

// Goes through liveDisplay(), which the destructor empties, so a display already destroyed is not
// touched at exit.
void captureOnExit()
{
    if (HeadlessDisplay* d = liveDisplay())
        d->captureAtExit();
}

// Makes a capture name fit for a file name of at most 64 characters: "../a b" becomes "_._a_b".
std::string safeName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        out += plain ? c : '_';
    }
    // No hidden files and no way up the folder tree.
    while (!out.empty() && out.front() == '.')
        out.front() = '_';
    return out.substr(0, 64);
}

bool hasWindows()
{
    for (const Window* w : windowState().topLevel) {
        if (!w->destroying)
            return true;
    }
    return false;
}

} // namespace

HeadlessDisplay::HeadlessDisplay(HeadlessOptions options) : options_(std::move(options))
{
    if (SteppingClock* stepping = useSteppingClock())
        stepping->setStepHandler([this] { checkTimeLimit(); });
    lastStepTime_ = clock().milliseconds();
    // Displays may be made more than once in a process, but the exit handler is registered once.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(captureOnExit);
    }
    liveDisplay() = this;
}

HeadlessDisplay::~HeadlessDisplay()
{
    // A newer display may have taken the slot already; then it stays.
    if (liveDisplay() == this)
        liveDisplay() = nullptr;
    // The handler holds a pointer to this object, so it must not outlive it.
    if (auto* stepping = dynamic_cast<SteppingClock*>(&clock()))
        stepping->setStepHandler(nullptr);
}

bool HeadlessDisplay::isDue(const TimelineStep& step) const
{
    switch (step.when) {
    case TimelineStep::When::Pass:
        return passes_ >= step.value;
    case TimelineStep::When::At:
        return clock().milliseconds() >= step.value;
    case TimelineStep::When::After:
        // Counted from the moment the previous step ran: with that at 1200 and a value of 300, the
        // step is due from 1500 on.
        return uint64_t(clock().milliseconds()) >= uint64_t(lastStepTime_) + step.value;
    }
    return false;
}

// Empty has two meanings: no steps are left, or the next one waits for a pass and has no time.
// Callers tell them apart by next_.
std::optional<uint32_t> HeadlessDisplay::nextDueTime() const
{
    if (next_ >= options_.steps.size())
        return std::nullopt;
    const TimelineStep& step = options_.steps[next_];
    switch (step.when) {
    case TimelineStep::When::At:
        return uint32_t(std::min<uint64_t>(step.value, UINT32_MAX));
    case TimelineStep::When::After:
        return uint32_t(std::min<uint64_t>(uint64_t(lastStepTime_) + step.value, UINT32_MAX));
    case TimelineStep::When::Pass:
        break;
    }
    return std::nullopt;
}

void HeadlessDisplay::runDueSteps()
{
    // A step's input may send messages whose procedures poll again.
    if (running_)
        return;
    running_ = true;
    while (next_ < options_.steps.size() && isDue(options_.steps[next_])) {
        // next_ moves on before the step acts, and the time kept is when it really ran. A step
        // meant for 1000 but run at 1040 puts an After step of 200 at 1240.
        const TimelineStep& step = options_.steps[next_++];
        lastStepTime_ = clock().milliseconds();
        logEvent("input", step.source);
        // capture() raises the count itself, hence the + 1 here.
        if (step.action == TimelineStep::Action::Capture)
            capture(step.text.empty() ? "capture-" + std::to_string(captures_ + 1) : step.text);
        else
            runTimelineInput(step);
    }
    running_ = false;
}

void HeadlessDisplay::beginPass()
{
    // Counted first, so a step set for pass 1 runs in the first pass. Input comes before the frame
    // is noted, which lets a window it opens count.
    ++passes_;
    checkTimeLimit();
    runDueSteps();
    firstFrame_.frame();
}

void HeadlessDisplay::waitForInput(bool block)
{
    checkTimeLimit();
    // A wake has just posted a message, so there is something to fetch and time need not move.
    if (wakeIfDue())
        return;
    VirtualClock* virtualTime = virtualClock();
    std::optional<uint32_t> due = nextDueTime();
    const uint32_t now = clock().milliseconds();
    if (!virtualTime) {
        // Nothing wakes a headless program but the timeline, the sound and
        // its own clock: it rests as a windowed one does.
        rest(kPollRestMs);
        wakeIfDue();
        return;
    }
    if (!block) {
        uint32_t step = kPollStepMs;
        if (due)
            step = *due > now ? std::min(step, *due - now) : 0;
        if (wake_)
            step = std::min(step, wake_->at - now);
        virtualTime->advance(step);
        wakeIfDue();
        return;
    }
    // A step due by pass comes with the next wake-up; with no steps left
    // time moves on by a fixed step.
    if (!due && next_ >= options_.steps.size())
        due = now + kIdleWaitStepMs;
    // The earlier of the two wins: at 500 with no steps left, the idle step of 100 would lead to
    // 600, but a wake at 540 moves the clock to 540.
    if (due && wake_)
        due = std::min(*due, wake_->at);
    // When the next step waits for a pass and no wake is set, due is empty and the clock stays.
    if (due && *due > now)
        virtualTime->set(*due);
    wakeIfDue();
}

bool HeadlessDisplay::wakeIfDue()
{
    // The signed difference holds across the wrap of the 32-bit clock: at 4294967290 a wake at 5
    // gives -11, so it is 11 ms away and not overdue.
    if (!wake_ || int32_t(clock().milliseconds() - wake_->at) < 0)
        return false;
    const HWND window = wake_->window;
    // Cleared before posting, so a wake fires once.
    wake_.reset();
    postMessage(window, WM_NULL, 0, 0);
    return true;
}

// Hands back the wake it replaces, so that a caller can put it back later.
std::optional<HeadlessDisplay::Wake> HeadlessDisplay::setWake(std::optional<Wake> wake)
{
    std::swap(wake, wake_);
    return wake;
}

void HeadlessDisplay::rest(uint32_t ms)
{
    // A step due at a loop pass comes only by passing.
    if (virtualClock() || (next_ < options_.steps.size() && options_.steps[next_].when == TimelineStep::When::Pass))
        return;
    uint32_t sleep = restMs(ms);
    const std::optional<uint32_t> due = nextDueTime();
    const uint32_t now = clock().milliseconds();
    // Never sleeps past the next timed step; one already due means no sleep.
    if (due)
        sleep = *due > now ? std::min(sleep, *due - now) : 0;
    if (sleep > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
}

void HeadlessDisplay::programEnding()
{
    if (exitCaptured_)
        return;
    // The main window's end, the time limit and the process exit can all lead here; the first one
    // takes the picture.
    exitCaptured_ = true;
    if (!options_.captureDir.empty())
        capture("exit");
}

void HeadlessDisplay::captureAtExit()
{
    if (!exitCaptured_ && hasWindows())
        programEnding();
}

std::string HeadlessDisplay::capture(std::string_view name)
{
    // Counted even when skipped or failed, so the numbers in default names follow the captures
    // asked for.
    ++captures_;
    if (options_.captureDir.empty()) {
        logEvent("capture", "skipped: no capture-dir");
        return std::string();
    }
    const std::string safe = safeName(name);
    const std::string path =
        options_.captureDir + "/" + (safe.empty() ? "capture-" + std::to_string(captures_) : safe) + ".png";
    if (!writePng(path, composeScreen())) {
        logEvent("capture", "failed: " + path);
        return std::string();
    }
    logEvent("capture", path);
    return path;
}

void HeadlessDisplay::busyWork(uint32_t steps)
{
    // The stepping clock checks the limit when the reads move it.
    if (auto* stepping = dynamic_cast<SteppingClock*>(&clock()))
        stepping->countReads(steps);
    else
        checkTimeLimit();
}

void HeadlessDisplay::checkTimeLimit()
{
    if (timeLimitReached_ || options_.timeLimitMs == 0 || clock().milliseconds() < options_.timeLimitMs)
        return;
    // Set before the work below, so that this runs once however often the limit is checked.
    timeLimitReached_ = true;
    std::fprintf(stderr, "headless run reached its time limit of %u ms\n", options_.timeLimitMs);
    // Taken before the session is asked to end, while the windows are still there.
    captureAtExit();
    logEvent("time-limit", std::to_string(options_.timeLimitMs));
    // The session ends in order, so the program writes its players' data
    // back; the process then exits with the time limit's code.
    requestSessionEnd(kTimeLimitExitCode);
}

std::unique_ptr<Display> makeDisplayFromSettings()
{
    const Settings& s = settings();
    HeadlessOptions options;
    const std::string captureDir = s.get("capture-dir", "");
    options.captureDir = withProgramName(captureDir);
    // A folder per program of a chain is made as each program starts.
    if (hasProgramName(captureDir) && !options.captureDir.empty())
        ::mkdir(options.captureDir.c_str(), 0777);
    const std::string limit = s.get("time-limit", "");
    if (!limit.empty()) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(limit.c_str(), &end, 10);
        // The number must reach the end of the setting: "5000ms" leaves the default limit in
        // place. Larger values are held at UINT32_MAX.
        if (end && *end == '\0')
            options.timeLimitMs = uint32_t(std::min<unsigned long>(value, UINT32_MAX));
    }
    if (s.display() == DisplayKind::Headless) {
        const std::string timeline = s.get("timeline", "");
        const std::string path = withProgramName(timeline);
        struct stat st;
        // This covers just a missing file whose setting has the program's name in it. A fixed path
        // that is missing, or a file that cannot be examined for another reason, goes on to the
        // reading below.
        if (!path.empty() && hasProgramName(timeline) && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            // A program of a chain without a timeline of its own gets no input.
            logEvent("timeline", "none " + path);
        } else if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            std::optional<std::vector<TimelineStep>> steps;
            if (in)
                steps = parseTimeline(text.str(), error);
            else
                error = "cannot read the file";
            // A timeline that cannot be read or parsed ends the process with code 2 instead of
            // running without its input.
            if (!steps) {
                std::fprintf(stderr, "timeline %s: %s\n", path.c_str(), error.c_str());
                logEvent("timeline-error", path + ": " + error);
                std::exit(2);
            }
            options.steps = std::move(*steps);
        }
    }
    return std::make_unique<HeadlessDisplay>(std::move(options));
}

} // namespace host
