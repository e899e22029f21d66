// The browser start: targets checked, the registry's command split and run
// by argument vector. A fake browser (a script on the search path) writes
// its arguments to a file.
#include "host/system/browser.h"

#include "host/print/cups_submit.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosttest::readText;
using hosttest::splitLines;
using hosttest::ScopedEnv;
using hosttest::TempFolder;
using hosttest::writeText;
using host::BrowseResult;

// Text escaped for a quoted value of the registry file.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        savedSettings = host::settings();
        savedPaths = host::paths();
        // The fake browser, as "browser", "xdg-open" and in a folder with a blank.
        const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile() + "'\n";
        for (const std::string& name : {root / "bin/browser", root / "bin/xdg-open", root / "my bin/browser"}) {
            writeText(name, script);
            ::chmod(name.c_str(), 0755);
        }
        writeText(formFile(), "<html></html>");
        path.emplace("PATH", (root / "bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str());
        use(std::nullopt);
    }
    void TearDown() override
    {
        host::openEventLog("");
        host::useSettings(savedSettings);
        host::paths() = savedPaths;
    }

    // The registry file holds this http command line (none: no value, the
    // store's default); the browser runs.
    void use(const std::optional<std::string>& commandLine, const std::string& browser = "run")
    {
        std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\n";
        if (commandLine)
            text += *commandLine == "-" ? "@=-\n" : "@=\"" + escaped(*commandLine) + "\"\n";
        writeText(root / "registry.reg", text);
        std::map<std::string, std::string> pairs{{"registry", root / "registry.reg"}, {"event-log", events()}};
        if (!browser.empty())
            pairs.emplace("browser", browser);
        host::useSettings(host::Settings::fromPairs(pairs));
        std::remove(events().c_str());
        std::remove(argsFile().c_str());
        host::openEventLog(events());
    }

    std::string argsFile() const { return root / "args.txt"; }
    std::string events() const { return root / "events.log"; }
    std::string formFile() const { return root / "zkw2.htm"; }

    // The event log without the times.
    std::vector<std::string> logged() const
    {
        std::vector<std::string> out;
        for (const std::string& line : splitLines(readText(events())))
            out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    // The fake browser's arguments: it has ended, and the start, which
    // waits a moment for a failure, has reaped it.
    std::vector<std::string> browserArgs() const
    {
        EXPECT_TRUE(noChild());
        return splitLines(readText(argsFile()));
    }

    static bool noChild()
    {
        int status = 0;
        return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    TempFolder root;
    std::optional<ScopedEnv> path;
    host::Settings savedSettings;
    host::PathTranslator savedPaths;
};

TEST_F(BrowserTest, TheCommandRunsWithTheTargetInPlaceOfPercentOne)
{
    const std::string url = "http://example.org/report?a=1&b='x'";
    const struct {
        std::optional<std::string> command;
        std::string target;
        std::vector<std::string> args;
        std::string opened;  // the target as passed on
    } rows[] = {
        {std::nullopt, url, {url}, url},  // the default: xdg-open "%1"
        {"browser %1 --new", "HTTPS://Example.org", {"HTTPS://Example.org", "--new"}, "HTTPS://Example.org"},
        {"browser --new", url, {"--new", url}, url},
        {"browser --url=%1 \"%1 again\"", url, {"--url=" + url, url + " again"}, url},
        {"\"" + (root / "my bin/browser") + "\" \"%1\"", url, {url}, url},
        {root / "my bin/browser %1", url, {url}, url},
        // The form file by Windows path and by host path, passed as its host path.
        {"browser \"%1\"", *host::paths().toWindows(formFile()), {formFile()}, formFile()},
        {"browser \"%1\"", formFile(), {formFile()}, formFile()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command.value_or("(default)") + " " + row.target);
        use(row.command);
        ASSERT_EQ(host::openBrowser(row.target), BrowseResult::Started);
        EXPECT_EQ(browserArgs(), row.args);
        EXPECT_EQ(logged(), std::vector<std::string>{"url-open " + row.opened});
    }
}

TEST_F(BrowserTest, OnlyWebAddressesAndExistingFilesAreOpened)
{
    const std::string refused[] = {
        "http://example.org/a b",  "javascript:alert(1)",     "file:///etc/passwd", "ftp://example.org",
        "http://",                 "http://a\x01" "b",        "http://a\tb",        "mailto:x@example.org",
        root / "missing.htm",      root.path(),               "",                   "-x",
    };
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        use("browser %1");
        EXPECT_EQ(host::openBrowser(target), BrowseResult::Refused);
        EXPECT_TRUE(noChild());
        EXPECT_EQ(logged().size(), 1u);
        EXPECT_EQ(logged().front().rfind("url-refused", 0), 0u);
    }
}

TEST_F(BrowserTest, WithoutACommandNothingStarts)
{
    for (const std::string command : {"-", ""}) {
        use(command);
        EXPECT_EQ(host::openBrowser("http://example.org"), BrowseResult::NoCommand);
        EXPECT_TRUE(noChild());
        EXPECT_EQ(logged(), std::vector<std::string>{"url-open-failed http://example.org no-command"});
    }
}

TEST_F(BrowserTest, ABrowserThatCannotStartFails)
{
    use("no-such-browser-anywhere %1");
    EXPECT_EQ(host::openBrowser("http://example.org"), BrowseResult::Failed);
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged().front().rfind("url-open-failed http://example.org spawn: ", 0), 0u) << logged().front();
}

// xdg-open without a browser to run says so and ends with 3: at once, or,
// on a busy machine, after the start's wait, which then went on as if it
// had started. The late failure is the failure all the same: when the
// program looks, it is handed out once, for the program to say, logged
// with the rest of the command's words, and the command is reaped; the
// terminal hears nothing of it from here. A print between its end and the
// program's look (its lp started and waited for) leaves it to the browser's
// watch.
TEST_F(BrowserTest, ACommandThatEndsWithAnErrorFailsWithItsOwnWordsInTheLog)
{
    writeText(root / "bin/lp", "#!/bin/sh\nexit 0\n");
    ::chmod((root / "bin/lp").c_str(), 0755);
    const std::string go = root / "go";
    const std::string said = "url-open-output no method for http://example.org";
    const std::string complained = "url-open-output not found";
    const std::string failure = "url-open-failed http://example.org exit 3";
    const std::string opened = "url-open http://example.org";
    const struct {
        std::string waits;  // before the command's last words
        BrowseResult result;
        std::vector<std::string> loggedAtStart;
        std::vector<std::string> failedLater;
        std::vector<std::string> loggedAtEnd;
        // A print once the command has ended, before the program looks.
        bool print = false;
    } rows[] = {
        {"", BrowseResult::Failed, {said, complained, failure}, {}, {said, complained, failure}},
        {"while [ ! -e '" + go + "' ]; do sleep 0.01; done\n", BrowseResult::Started, {said, opened},
         {"http://example.org"}, {said, opened, complained, failure}},
        {"while [ ! -e '" + go + "' ]; do sleep 0.01; done\n", BrowseResult::Started, {said, opened},
         {"http://example.org"}, {said, opened, complained, failure}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.waits + (row.print ? " then a print" : ""));
        const std::string failing = root / "bin/failing";
        writeText(failing, "#!/bin/sh\necho \"no method for $1\"\n" + row.waits + "echo 'not found' >&2\nexit 3\n");
        ::chmod(failing.c_str(), 0755);
        std::remove(go.c_str());
        use("failing %1");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(host::openBrowser("http://example.org"), row.result);
        EXPECT_EQ(logged(), row.loggedAtStart);
        EXPECT_TRUE(host::browserCommandsFailed().empty());
        writeText(go, "");
        if (row.print) {
            // Ended, not reaped: the watched command is this process's
            // only child.
            siginfo_t ended{};
            ASSERT_EQ(::waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT), 0);
            EXPECT_EQ(host::submitToCups("Office", "form", formFile()), host::CupsSubmit::Taken);
        }
        std::vector<std::string> failedLater;
        for (int look = 0; look < 3000 && host::browserCommandsWatched(); ++look) {
            ::usleep(10000);
            for (const std::string& target : host::browserCommandsFailed())
                failedLater.push_back(target);
        }
        EXPECT_EQ(failedLater, row.failedLater);
        EXPECT_TRUE(host::browserCommandsFailed().empty()) << "handed out once";
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(noChild());
        EXPECT_EQ(logged(), row.loggedAtEnd);
    }
}

TEST_F(BrowserTest, LoggedOnlyUnderBrowserLogAndHeadless)
{
    use("browser %1", "log");
    EXPECT_EQ(host::openBrowser("http://example.org"), BrowseResult::Logged);
    EXPECT_TRUE(noChild());
    EXPECT_EQ(logged(), std::vector<std::string>{"url-open http://example.org (not started)"});

    use("browser %1", "");
    auto s = host::settings();
    s.set("display", "headless");
    host::useSettings(s);
    EXPECT_EQ(host::openBrowser("http://example.org"), BrowseResult::Logged);
    EXPECT_TRUE(noChild());
}

// A logout must leave no browser behind: once the program's end is under
// way nothing starts, whatever the setting.
TEST_F(BrowserTest, NothingStartsOnceTheProgramEnds)
{
    for (const std::string browser : {"run", "log"}) {
        SCOPED_TRACE(browser);
        use("browser %1", browser);
        host::setEndingOnSignal(true);
        const BrowseResult result = host::openBrowser(formFile());
        host::setEndingOnSignal(false);
        EXPECT_EQ(result, BrowseResult::Logged);
        EXPECT_TRUE(noChild());
        EXPECT_FALSE(std::filesystem::exists(argsFile()));
        EXPECT_EQ(logged(), std::vector<std::string>{"url-open " + formFile() + " (not started: ending)"});
    }
}

// An end that begins while the start waits for the command's failure stops
// the wait: it is not taken out of the end's grace. A command that has
// failed by then is told as the failure; one still running counts as
// started, and the log says it was not waited for. The command hangs the
// program up itself; to have failed first, it stops the program, ends, and
// a helper hangs it up and lets it go on once the command is over.
TEST_F(BrowserTest, AnEndDuringTheStartStopsTheWait)
{
    const struct {
        const char* script;
        BrowseResult result;
        const char* logged;
    } rows[] = {
        {"kill -STOP $PPID\n"
         "(while grep -q '^State:.[^Z]' /proc/$$/status 2>/dev/null; do sleep 0.01; done\n"
         " kill -HUP $PPID; kill -CONT $PPID) &\n"
         "exit 3\n",
         BrowseResult::Failed, "url-open-failed http://example.org exit 3"},
        {"kill -HUP $PPID\n"
         "while kill -0 $PPID 2>/dev/null; do sleep 0.1; done\n",
         BrowseResult::Started, "url-open http://example.org (not waited: ending)"},
    };
    for (const auto& row : rows) {
        const std::string hangingUp = root / "bin/hanging-up";
        writeText(hangingUp, std::string("#!/bin/sh\n") + row.script);
        ::chmod(hangingUp.c_str(), 0755);
        use("hanging-up %1");
        EXPECT_EXIT(
            {
                host::installEndingSignals();
                const BrowseResult result = host::openBrowser("http://example.org");
                const bool ok = result == row.result && host::endingExitCode() == host::kHangUpExitCode &&
                                logged() == std::vector<std::string>{row.logged};
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << row.logged;
    }
}

} // namespace
