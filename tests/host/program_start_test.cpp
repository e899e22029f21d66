// Program starts between the suite's programs: the stand-in child copied
// into a program folder under the suite's names, started by winExec.
#include "host/system/program_start.h"

#include "host/system/command_line.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "tests/support/stand_in.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosttest::readText;
using hosttest::TempFolder;
using hosttest::writeText;
using testsupport::linesAfter;
using testsupport::reportOf;

TEST(CommandLineTest, SplitsAsWindowsDoes)
{
    // Replaces the file system for the splitter, so the prefix search depends on these two names
    // and not on the machine.
    auto isFile = [](const std::string& s) { return s == "C:\\Program Files\\Quill\\QV.exe" || s == "a b"; };
    const struct {
        const char* line;
        std::vector<std::string> items;
    } rows[] = {
        {"", {}},
        {"   ", {}},
        {"QV.exe", {"QV.exe"}},
        {"  QV.exe  one\ttwo ", {"QV.exe", "one", "two"}},
        {"QV.exe \"one two\" x\"y z\"w \"\"", {"QV.exe", "one two", "xy zw", ""}},
        {"\"C:\\Program Files\\Quill\\QV.exe\" a", {"C:\\Program Files\\Quill\\QV.exe", "a"}},
        // Unquoted: the shortest prefix ending at a blank that names a file.
        {"C:\\Program Files\\Quill\\QV.exe a  b", {"C:\\Program Files\\Quill\\QV.exe", "a", "b"}},
        {"C:\\Program Files\\Quill\\QV.exe", {"C:\\Program Files\\Quill\\QV.exe"}},
        {"a b c", {"a b", "c"}},
        // No prefix names a file: the first blank ends the item.
        {"C:\\Program Files\\Other.exe a", {"C:\\Program", "Files\\Other.exe", "a"}},
        // A quote ends the search.
        {"a \"b\" c", {"a", "b", "c"}},
    };
    // With "C:\Program Files\Quill\QV.exe a  b" the prefix "C:\Program" names no file, and the
    // next one, up to the blank before "a", does, so it becomes the first item. The run of two
    // blanks then separates "a" and "b" without an empty item between them; an empty item takes a
    // pair of quotes.
    for (const auto& row : rows)
        EXPECT_EQ(host::splitCommandLine(row.line, isFile), row.items) << row.line;
}

// The program's own command line: its path in Windows form under a mapped
// drive, else its file name, quoted; then its arguments.
TEST(CommandLineTest, TheProgramsOwnLineNamesItsFileFirst)
{
    // A copy, because the test takes away the drives of the translator the whole process shares.
    const host::PathTranslator saved = host::paths();
    const std::string file = host::runningProgramFile();
    ASSERT_FALSE(file.empty());
    const std::optional<std::string> windows = host::paths().toWindows(file);
    ASSERT_TRUE(windows);
    // The blank after the closing quote is there only when arguments follow, so a program without
    // arguments has no trailing blank.
    EXPECT_EQ(host::getCommandLine(), "\"" + *windows + "\"" +
                                          (host::programArguments().empty() ? "" : " " + host::programArguments()));
    // With each letter mapped to an empty folder the program's file has no Windows form, which
    // forces the fallback to its bare file name.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        host::paths().mapDrive(letter, "");
    const std::string line = host::getCommandLine();
    // Put back before the checks, since at(0) below throws on an empty list and would otherwise
    // leave later tests without drives.
    host::paths() = saved;
    // The search starts at 1 to pass the opening quote, and the added 1 keeps the closing one: for
    // "prog" in quotes it stops at 5 and six characters are compared.
    EXPECT_EQ(line.substr(0, line.find('"', 1) + 1), "\"" + std::filesystem::path(file).filename().string() + "\"");
    EXPECT_EQ(host::splitCommandLine(line).at(0), std::filesystem::path(file).filename().string());
}

// A program folder with the stand-in as QV, QVPW32, Assessment and Creative
// (no tallyport), an install placeholder "Program Files\QVPW32.exe", the
// report and the event log; settings and translator restored afterwards.
class ProgramStartTest : public ::testing::Test {
protected:
    // The settings and the translator are saved before use() replaces the settings, or TearDown
    // would restore the test's own values.
    void SetUp() override
    {
        ASSERT_FALSE(root.path().empty());
        savedSettings = host::settings();
        savedPaths = host::paths();
        testsupport::placeStandIns(programs(), {"QV", "QVPW32", "Assessment", "Creative"});
        writeText(root / "Program Files/QVPW32.exe", "");
        use({});
    }
    void TearDown() override
    {
        // The ending flag and the event log belong to the process, not to the fixture, so a test
        // that sets them would otherwise change the next one.
        host::setEndingOnSignal(false);
        host::openEventLog("");
        host::useSettings(savedSettings);
        host::paths() = savedPaths;
    }

    // Replaces all settings, so pairs from an earlier call are gone unless given again. emplace
    // leaves an existing key alone, which lets a test pass its own value for one of the three
    // defaults.
    void use(std::map<std::string, std::string> more)
    {
        more.emplace("programs", programs());
        more.emplace("stand-in-report", report());
        more.emplace("event-log", events());
        host::useSettings(host::Settings::fromPairs(more));
        host::openEventLog(events());
    }

    std::string programs() const { return root / "programs"; }
    std::string report() const { return root / "report.txt"; }
    std::string events() const { return root / "events.log"; }
    // Needs the temporary folder to lie under a mapped drive, as the optional is dereferenced
    // without a test.
    std::string windowsRoot() const { return *host::paths().toWindows(root.path()); }

    // The lines of the event log of one kind, without time and kind.
    std::vector<std::string> logged(const std::string& kind) const
    {
        // A log line is a time, a blank, the kind, a blank and the text. For "T program-start X"
        // the blank is at 1, the kind is compared from 2 and the text begins at 1 + 13 + 2 = 16.
        std::vector<std::string> out;
        const std::string text = readText(events());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            // A last line without a newline ends the loop here; substr above has already cut its
            // oversized length to the end of the text.
            start = end == std::string::npos ? text.size() : end + 1;
            const std::size_t space = line.find(' ');
            // The blank after the kind is part of the comparison, so "program-start" doesn't match
            // a "program-start-failed" line.
            if (space != std::string::npos && line.compare(space + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(line.substr(space + kind.size() + 2));
        }
        return out;
    }

    // Waits for the one child started; its exit code.
    static int waitForChild()
    {
        // Returning after the child's end also means its report is complete when the test reads
        // it. A child that ended on a signal gives -1, so 0 stands for a normal exit.
        int status = 0;
        if (::waitpid(-1, &status, 0) < 0)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static bool noChild()
    {
        // With WNOHANG a running child gives 0 and a finished one its process id; just -1 with
        // ECHILD proves that there is no child. Children from earlier starts must have been waited
        // for, or they are found here.
        int status = 0;
        return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    }

    TempFolder root;
    host::Settings savedSettings;
    host::PathTranslator savedPaths;
};

TEST_F(ProgramStartTest, StartsOnlyTheSuitesProgramsFromTheirFolder)
{
    const std::string placeholder = windowsRoot() + "\\Program Files\\QVPW32";
    // As with WinExec on Windows, a result above 31 means started and 2 means file not found. The
    // reason separates two refusals: tallyport is a suite name without a file in the folder,
    // whereas Wordpad is no suite name at all. A full path to a folder that doesn't exist is
    // refused too, although Creative lies in the programs folder.
    const struct {
        std::string line;
        int result;
        const char* program;  // nullptr: nothing runs
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {"Assessment.exe", 33, "Assessment", {}, nullptr},
        {"aSSESSMENT.EXE one two", 33, "Assessment", {"one", "two"}, nullptr},
        {"creative \"a b\"  c", 33, "Creative", {"a b", "c"}, nullptr},
        {"\"" + placeholder + ".exe\" x \"y z\"", 33, "QVPW32", {"x", "y z"}, nullptr},
        {placeholder + ".exe x", 33, "QVPW32", {"x"}, nullptr},
        // Windows adds ".exe" to a name without an extension.
        {placeholder + " x", 33, "QVPW32", {"x"}, nullptr},
        {windowsRoot() + "\\missing\\Creative.exe", 2, nullptr, {}, "not-found"},
        {"tallyport.exe", 2, nullptr, {}, "not-found"},
        {"Wordpad.exe", 2, nullptr, {}, "not-a-suite-program"},
        {"/bin/sh -c true", 2, nullptr, {}, "not-a-suite-program"},
        {"..\\..\\bin\\sh", 2, nullptr, {}, "not-a-suite-program"},
        {"QV.com", 2, nullptr, {}, "not-a-suite-program"},
        {"", 2, nullptr, {}, "not-found"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // Report and log are removed so that each row sees its own lines alone; the log is then
        // opened again to start a new file.
        std::remove(report().c_str());
        std::remove(events().c_str());
        host::openEventLog(events());
        // A refusal also writes its reason to stderr, and a successful start must write nothing
        // there.
        testing::internal::CaptureStderr();
        EXPECT_EQ(host::winExec(row.line, 5), row.result);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (row.program) {
            // Waiting comes before reading the report, and it also clears the child away so that
            // noChild() holds in the later refusal rows.
            ASSERT_EQ(waitForChild(), 0);
            EXPECT_EQ(linesAfter(reportOf(report(), row.program), "arg "), row.args);
            // The command line is logged just as it was given, with its quotes and case, followed
            // by the file that was run.
            EXPECT_EQ(logged("program-start"),
                      std::vector<std::string>{row.line + " -> " + programs() + "/" + row.program});
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_TRUE(noChild());
            EXPECT_EQ(readText(report()), "");
            EXPECT_EQ(logged("program-start-failed"), std::vector<std::string>{row.line + " " + row.reason});
            EXPECT_NE(errors.find(row.reason), std::string::npos) << errors;
        }
    }
}

TEST_F(ProgramStartTest, StartsLogOnlyRunsNothing)
{
    use({{"starts", "log"}});
    // The caller gets the result of a real start, so it goes on as if the program were running.
    EXPECT_EQ(host::winExec("Creative.exe 1", 5), 33);
    EXPECT_TRUE(noChild());
    EXPECT_EQ(logged("program-start"),
              std::vector<std::string>{"Creative.exe 1 -> " + programs() + "/Creative (not started)"});
    // Refusals are still refusals.
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::winExec("sh", 5), 2);
    // The text isn't checked, but the capture has to be ended, as googletest allows one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
}

TEST_F(ProgramStartTest, AProgramEndingOnASignalStartsNothing)
{
    host::setEndingOnSignal(true);
    // The starter is still told 33, while the log entry, unlike that of a log-only start, names no
    // program file.
    EXPECT_EQ(host::winExec("Creative.exe", 5), 33);
    EXPECT_TRUE(noChild());
    EXPECT_EQ(logged("program-start"), std::vector<std::string>{"Creative.exe (not started: ending)"});
}

TEST_F(ProgramStartTest, TheChildRunsInTheStartersFolderWithItsSettings)
{
    use({{"marker", "one two"}});
    // A host setting this process no longer has does not reach the child.
    hosttest::ScopedEnv stale("QVHOST_STALE", "1");
    // The working folder belongs to the process, so it is put back right after the start and
    // before the result is checked; a failed check would otherwise leave later tests in the wrong
    // folder.
    const std::string before = std::filesystem::current_path().string();
    const std::string here = root / "Program Files";
    ASSERT_EQ(::chdir(here.c_str()), 0);
    const int result = host::winExec("QV.exe", 5);
    ASSERT_EQ(::chdir(before.c_str()), 0);
    ASSERT_EQ(result, 33);
    ASSERT_EQ(waitForChild(), 0);
    const std::vector<std::string> lines = reportOf(report(), "QV");
    EXPECT_EQ(linesAfter(lines, "cwd "), std::vector<std::string>{here});
    const std::vector<std::string> settings = linesAfter(lines, "setting ");
    // A setting reaches the child under its name in capitals after "QVHOST_": "marker" becomes
    // QVHOST_MARKER, and its blank survives.
    EXPECT_NE(std::find(settings.begin(), settings.end(), "QVHOST_MARKER=one two"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "QVHOST_PROGRAMS=" + programs()), settings.end());
    // Searching backwards from position 0 can match only at the start of the line, so npos means
    // that the line isn't this setting.
    for (const std::string& s : settings)
        EXPECT_EQ(s.rfind("QVHOST_STALE", 0), std::string::npos);
}

TEST_F(ProgramStartTest, TheProgramsFolderDefaultsToTheRunningExecutables)
{
    // Without a "programs" pair the folder comes from the executable, which /proc/self/exe links
    // to on Linux.
    host::useSettings(host::Settings::fromPairs({}));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(host::programsFolder(), self);
}

} // namespace
