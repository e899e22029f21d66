// Start-up: the module list, WinMain and the single-instance test. This file
// also holds the test program's main() and its OMProgramEntry.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/system/instance.h"
#include "host/ui/dialog.h"
#include "host/ui/input.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "ommodule.h"
#include "omtestprogram.h"
#include "omuitest.h"
#include "omwinmain.h"
#include "tools/lib/dialog_template_writer.h"

namespace omtest {

namespace {

// A static inside a function is made on first use, so the order in which the files' globals are
// constructed does not matter.
std::function<void()>& entry()
{
    static std::function<void()> current;
    return current;
}

void runEntry()
{
    // An empty function is skipped, since calling an empty std::function would throw.
    if (entry())
        entry()();
}

} // namespace

host::Instance makeInstance(const char* name, const char* version)
{
    host::Instance instance;
    instance.programFile = "/opt/quillsuite/ompp_tests";
    // A null argument leaves the key out altogether, which is not the same as an entry with an
    // empty text; the product string tests use both.
    if (name)
        instance.versionStrings["ProductName"] = name;
    if (version)
        instance.versionStrings["ProductVersion"] = version;
    return instance;
}

host::Instance& programInstance()
{
    // Made once, with the process id of the first call. main() makes that call before any test
    // runs, so a forked copy keeps its parent's name. Callers get the same object each time, and a
    // test compares its address.
    static host::Instance instance =
        makeInstance(("ompp tests " + std::to_string(::getpid())).c_str(), "1.0");
    return instance;
}

void setEntry(std::function<void()> next)
{
    entry() = std::move(next);
}

std::string runInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<no pipe>";
    // Text still in the stdio buffers would be copied by the fork and printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return "<no fork>";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = body();
        std::size_t done = 0;
        // A write to a pipe may take only part of the text, so the loop goes on from where the
        // last one stopped.
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        std::fflush(nullptr);
        // Leaves without running destructors or exit handlers, which belong to the parent's test
        // run. The buffers are flushed by hand above because _Exit need not do it.
        std::_Exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    // The read ends only when no write end is open, which is why the parent has closed its own.
    // Reading comes before waiting: a child with more output than the pipe holds would otherwise
    // block, and the parent with it.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "<child failed>";
    return out;
}

} // namespace omtest

// The pointer is fixed, but runEntry looks up the current function at each call, so setEntry can
// give a later WinMain something else to run.
void (*const OMProgramEntry)() = &omtest::runEntry;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Stays 1 if WinMain returns without reaching the entry, so a run in which no test started
    // counts as a failure.
    int result = 1;
    omtest::setEntry([&result] { result = RUN_ALL_TESTS(); });
    WinMain(&omtest::programInstance(), nullptr, "", 1);
    return result;
}

namespace {

std::vector<std::string>& moduleLog()
{
    static std::vector<std::string> log;
    return log;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : ",") + line;
    return text;
}

// Globals of one file are constructed in the order they are written, and the expected logs rely on
// it: moving one of these lines changes the order of the start and cleanup entries.
OMModule moduleA([] { moduleLog().push_back("start A"); }, [] { moduleLog().push_back("cleanup A"); });
OMModule moduleB([] { moduleLog().push_back("start B"); }, [] { moduleLog().push_back("cleanup B"); });
OMModule moduleC([] { moduleLog().push_back("start C"); }, [] { moduleLog().push_back("cleanup C"); });
// Either function of a module may be null and is then passed over: D appears only among the
// starts, E only among the cleanups, and the last module in neither.
OMModule startOnly([] { moduleLog().push_back("start D"); }, nullptr);
OMModule cleanupOnly(nullptr, [] { moduleLog().push_back("cleanup E"); });
OMModule neither(nullptr, nullptr);

std::string uniqueName(const char* what)
{
    // Must be called in the test process and the result handed on: in a forked copy getpid() gives
    // another number, and so another product.
    return std::string("ompp tests ") + what + " " + std::to_string(::getpid());
}

// Runs WinMain for an instance in a copy of this process; answers the module
// log, what the entry saw and WinMain's result.
std::string runProgram(const host::Instance& instance, std::function<void()> entry)
{
    // The test process is itself inside WinMain, so a second start happens in a copy, where it
    // cannot touch this program's modules or class name.
    return omtest::runInChild([&] {
        // The copy inherits the lines that the modules wrote when the test program itself started.
        moduleLog().clear();
        omtest::setEntry(std::move(entry));
        host::Instance copy = instance;
        const int rc = WinMain(&copy, nullptr, "a command line", 1);
        moduleLog().push_back("rc=" + std::to_string(rc));
        // The list is looked at after WinMain has returned: a full run frees it, while a start
        // that gives way to an earlier copy leaves it in place.
        moduleLog().push_back(OMModuleList() ? "list kept" : "list freed");
        return joined(moduleLog());
    });
}

TEST(WinMainTest, StartsAndCleansUpModulesInRegistrationOrder)
{
    const host::Instance instance = omtest::makeInstance(uniqueName("modules").c_str(), "2.0");
    const std::string log = runProgram(instance, [] {
        moduleLog().push_back(std::string("entry initialized=") + (OMApp::isInitialized() ? "1" : "0"));
        moduleLog().push_back("class=" + OMGetWindowClassName());
    });
    // The entry already sees an initialised library, so its lines fall between the last start and
    // the first cleanup.
    EXPECT_EQ(log, "start A,start B,start C,start D,entry initialized=1,class=QMX: " + uniqueName("modules") +
                       " 2.0,cleanup A,cleanup B,cleanup C,cleanup E,rc=0,list freed");
}

TEST(WinMainTest, KeepsTheInstanceHandleForTheApplication)
{
    EXPECT_EQ(OMApp::getInstanceHandle(), &omtest::programInstance());
    EXPECT_TRUE(OMApp::isInitialized());
    EXPECT_EQ(OMGetWindowClassName(), "QMX: ompp tests " + std::to_string(::getpid()) + " 1.0");
}

TEST(WinMainTest, ReadsProductStringsOnlyWhenBothArePresent)
{
    struct Case {
        const char* name;
        const char* version;
        const char* expectName;
        const char* expectVersion;
    };
    // One missing string empties both results: a name without a version gives two empty strings,
    // not the name alone.
    const Case cases[] = {
        {"Studio", "1.2", "Studio", "1.2"},
        {"Studio", nullptr, "", ""},
        {nullptr, "1.2", "", ""},
        {nullptr, nullptr, "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(none)") + " / " + (c.version ? c.version : "(none)"));
        host::Instance instance = omtest::makeInstance(c.name, c.version);
        // The old contents show that the function clears its results when it finds nothing.
        std::string name = "stale";
        std::string version = "stale";
        getProductStrings(&instance, name, version);
        EXPECT_EQ(name, c.expectName);
        EXPECT_EQ(version, c.expectVersion);
    }

    // A value ends at its first zero; no instance answers nothing.
    host::Instance padded = omtest::makeInstance("x", "x");
    // The length 7 is needed to keep the zero and what follows it; without it the string would end
    // at "Stu" before the function saw it.
    padded.versionStrings["ProductName"] = std::string("Stu\0dio", 7);
    std::string name;
    std::string version;
    getProductStrings(&padded, name, version);
    EXPECT_EQ(name, "Stu");
    // name still holds "Stu" from the call before, so the empty result shows that it is
    // overwritten here too.
    getProductStrings(nullptr, name, version);
    EXPECT_EQ(name, "");
    EXPECT_EQ(version, "");
}

TEST(WinMainTest, BuildsTheWindowClassName)
{
    struct Case {
        const char* name;
        const char* version;
        const char* className;
    };
    // The fixed parts stay when the strings are empty: "QMX: ", no name, a space and no version
    // leave two spaces at the end.
    const Case cases[] = {
        {"Studio", "1.2", "QMX: Studio 1.2"},
        {"Studio", nullptr, "QMX:  "},
        {nullptr, nullptr, "QMX:  "},
    };
    for (const Case& c : cases) {
        // Building the name replaces this program's own; do it in a copy.
        const std::string built = omtest::runInChild([&] {
            host::Instance instance = omtest::makeInstance(c.name, c.version);
            // The result is 0 when no earlier copy of the product is found, which is the "|0"
            // expected below.
            const int found = activatePreviousInstance(&instance);
            return OMGetWindowClassName() + "|" + std::to_string(found);
        });
        EXPECT_EQ(built, std::string(c.className) + "|0");
    }
}

// Writes one character to a pipe, or reads one (blank at end of file).
void send(int fd, char c)
{
    // A failed assertion leaves only this function, not the test that called it.
    ASSERT_EQ(::write(fd, &c, 1), 1);
}

char receive(int fd)
{
    char c = ' ';
    // The blank at end of file keeps a caller from waiting for a process that has ended; readLine
    // takes it as the end of its line.
    return ::read(fd, &c, 1) == 1 ? c : ' ';
}

// The first copy of a product, started in a forked process: its frame is
// minimised and the program inactive (with an open dialog of the frame
// active last when asked), so its loop blocks waiting for messages. Once
// told to go on it runs its loop until it is active again, then reports
// what it shows: "restored" or "minimised", "active" or "inactive", and the
// window on top ("frame" or "dialog").
pid_t startFirstCopy(const host::Instance& product, bool withDialog, int toParent, int fromParent)
{
    std::fflush(nullptr);
    const pid_t holder = ::fork();
    // Also returns -1 when the fork fails; the caller checks for that.
    if (holder != 0)
        return holder;
    omtest::setEntry([&] {
        uitest::HeadlessWorld world;
        OMApp app(0, OMRect(0, 0, 640, 480), 8);
        const host::HWND frame = app.getFrame();
        host::showWindow(frame, host::SW_MINIMIZE);
        host::HWND dialog = nullptr;
        if (withDialog) {
            tools::DialogResource d;
            d.style = 0x80C80080;  // popup, caption, system menu, modal frame
            d.cx = 100;
            d.cy = 40;
            d.title = "Open";
            const std::vector<uint8_t> bytes = tools::writeDialogTemplate(d);
            dialog = host::createDialogIndirectParam(
                bytes.data(), bytes.size(), frame, [](host::HWND, uint32_t, host::WPARAM, host::LPARAM) -> host::INT_PTR { return 0; },
                0);
            host::showWindow(dialog, host::SW_SHOWNORMAL);
            host::setActiveWindow(dialog);
        }
        // Comes after the dialog was made active, so the dialog is the window that was active last
        // when the program goes to the background.
        host::inputActivate(false);
        char ready = 'R';
        // Tells the parent that the frame is minimised and the program inactive. A second copy
        // started earlier could find the first one half set up.
        if (::write(toParent, &ready, 1) != 1)
            return;
        char go;
        if (::read(fromParent, &go, 1) != 1)
            return;
        // Idle tasks run only once the program is active again.
        omuitest::StopAfter stop(app, 1);
        app.run();
        const host::HWND top = host::getTopWindow(nullptr);
        // Without a dialog the variable is null, so the test for a top window keeps "no window at
        // all" from being reported as "dialog".
        std::string report = std::string(host::isIconic(frame) ? "minimised" : "restored") + "," +
                             (host::isProgramActive() ? "active" : "inactive") + "," +
                             (top == frame ? "frame" : top && top == dialog ? "dialog" : "other") + "\n";
        if (::write(toParent, report.data(), report.size()) != ssize_t(report.size()))
            return;
    });
    host::Instance copy = product;
    WinMain(&copy, nullptr, "", 1);
    // The child must not return, or it would carry on with its copy of the parent's test run.
    std::_Exit(0);
}

std::string readLine(int fd)
{
    std::string line;
    // Stops at the newline or at the blank that receive() gives at end of file, so a first copy
    // that died yields a short line instead of an endless loop.
    for (char c = receive(fd); c != '\n' && c != ' '; c = receive(fd))
        line += c;
    return line;
}

TEST(WinMainTest, ASecondCopyOfAProductOnlyBringsTheFirstToTheFront)
{
    struct Case {
        bool withDialog;
        const char* shown;
    };
    const Case cases[] = {
        {false, "restored,active,frame"},
        {true, "restored,active,dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withDialog ? "with an open dialog" : "frame only");
        const host::Instance product = omtest::makeInstance(uniqueName("single").c_str(), "3.1");
        int toParent[2];
        int toHolder[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(toHolder), 0);
        const pid_t holder = startFirstCopy(product, c.withDialog, toParent[1], toHolder[0]);
        ASSERT_GE(holder, 0);
        ::close(toParent[1]);
        ::close(toHolder[0]);
        // Waits until the first copy has reported itself ready; a blank here means that it ended
        // early.
        ASSERT_EQ(receive(toParent[0]), 'R');

        // A second copy of the same product runs nothing and returns 0.
        EXPECT_EQ(runProgram(product, [] { moduleLog().push_back("entry"); }), "rc=0,list kept");

        // One round is enough for this part, as it does not depend on the dialog.
        if (!c.withDialog) {
            // Another product, or another version of it, runs side by side.
            for (const char* version : {"3.1", "3.2"}) {
                // Each run differs from the first copy in one part only: 3.1 goes with another
                // name, 3.2 with the same name. Both the name and the version must therefore count
                // when copies are compared.
                const host::Instance other =
                    omtest::makeInstance(version == std::string("3.1") ? uniqueName("other").c_str()
                                                                       : uniqueName("single").c_str(),
                                         version);
                const std::string log = runProgram(other, [] {
                    // Making an application shows that the program gets past its start-up while
                    // the first copy is still there.
                    OMApp app(2, OMRect(), 8);
                    moduleLog().push_back("entry");
                });
                EXPECT_EQ(log,
                          "start A,start B,start C,start D,entry,cleanup A,cleanup B,cleanup C,cleanup E,rc=0,list freed")
                    << version;
            }
        }

        // The first copy, blocked in its wait, wakes up and comes forward.
        send(toHolder[1], 'G');
        // The report comes only after the loop has had an idle pass, which needs the program to be
        // active again.
        EXPECT_EQ(readLine(toParent[0]), c.shown);
        ::close(toHolder[1]);
        ::close(toParent[0]);
        int status = 0;
        ::waitpid(holder, &status, 0);
        // Waiting for the first copy to end matters for the last check too, which needs its
        // process gone before the product is started again.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // With the first copy gone the product starts again.
        EXPECT_EQ(runProgram(product, [] { moduleLog().push_back("entry"); }),
                  "start A,start B,start C,start D,entry,cleanup A,cleanup B,cleanup C,cleanup E,rc=0,list freed");
    }
}

} // namespace
