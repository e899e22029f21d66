// qvmps eval, compile, dump and run, as a person would use them: the tool
// run in a folder of scripts, its output and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tests/support/tool_run.h"

namespace {

// The status is compared below with plain exit codes such as 1, 2 and 124; the two texts are what
// the shell redirected from the tool.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool from inside the folder, so scripts, compiled files and logs need no path. The
// shell reads the arguments as they stand, so a caller must quote what the shell would take for
// itself, as Eval does with 's|2|3'. A further run overwrites out.txt and err.txt, which is why
// their texts are copied into the Result.
Result qvmps(const hosttest::TempFolder& folder, const std::string& arguments)
{
    std::string command = "cd '" + folder.path() + "' && " + testsupport::toolCommand("qvmps") + " " +
                          arguments + " >out.txt 2>err.txt";
    const int status = testsupport::runCommand(command);
    return Result{status, hosttest::readText(folder / "out.txt"), hosttest::readText(folder / "err.txt")};
}

TEST(QvmpsScripts, Eval)
{
    hosttest::TempFolder folder;
    // With a=12, a+1 gives 13, and a remainder by zero gives error 4 followed by the expression.
    // The name walk has no value and reads as empty, s|2|3 takes three characters of abcdef from
    // the second on, and 7.0 counts as an integer but keeps its spelling.
    Result r = qvmps(folder, "eval --set a=12 --set s=abcdef 'a+1' '7%0' walk 's|2|3' '7.0' 'a@s'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "integer 13\nerror 4 7%0\nempty walk\ntext bcd\ninteger 7.0\ninteger 0\n");
}

TEST(QvmpsScripts, CompileAndDump)
{
    hosttest::TempFolder folder;
    // The include asks for part.mps while the file is PART.MPS, and the two differ in their line
    // ends, so this pair checks the search in another case and mixed line ends together.
    hosttest::writeText(folder / "main.mps", "include part.mps\r\nfor i 1 2\r\n[\r\nsay i\r\n]\r\n");
    hosttest::writeText(folder / "PART.MPS", "x=[ a b ]\n");
    Result compiled = qvmps(folder, "compile main.mps main.mpc");
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    Result source = qvmps(folder, "dump main.mps");
    Result file = qvmps(folder, "dump main.mpc");
    EXPECT_EQ(source.status, 0);
    EXPECT_EQ(file.out, source.out);
    // Instruction 4 carries 1 and leads back to the head of the loop; instruction 2 carries 5, the
    // index of the end. The cut at "var" leaves the variable rows to the next check.
    EXPECT_EQ(source.out.substr(0, source.out.find("var")),
              "0\t0x08\t3\ti 1 2\n1\t0x09\t3\ti 1 2\n2\t0x0a\t5\n3\t0x0e\t7\ti\n4\t0x0b\t1\n5\t0x00\t0\n");
    EXPECT_NE(source.out.find("var\t4\t0\t2\tx.1\ta\n"), std::string::npos);

    hosttest::writeText(folder / "bad.mps", "say a\nsay (b\n");
    Result bad = qvmps(folder, "compile bad.mps bad.mpc");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Line 2: a\rsay (b\r\n");
    EXPECT_EQ(qvmps(folder, "dump gone.mps").err, "can't find gone.mps\n");
}

TEST(QvmpsScripts, RunEndsWithTheScriptsOutcome)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "hello.mps", "yield 1\nsay hello\ncall \"sub.mps\"\n");
    hosttest::writeText(folder / "sub.mps", "say sub\nquit\n");
    Result hello = qvmps(folder, "run hello.mps");
    EXPECT_EQ(hello.status, 0) << hello.err;
    EXPECT_EQ(hello.out, "hello\nsub\n");
    // A compiled file runs like its source.
    EXPECT_EQ(qvmps(folder, "compile hello.mps hello.mpc").status, 0);
    EXPECT_EQ(qvmps(folder, "run hello.mpc").out, "hello\nsub\n");

    hosttest::writeText(folder / "ends.mps", "say once\nexit\n");
    EXPECT_EQ(qvmps(folder, "run ends.mps").status, 0);

    hosttest::writeText(folder / "error.mps", "yield 1\nprocedure p\n[\ndrop stack\n]\ncall p\n");
    Result error = qvmps(folder, "run error.mps");
    // An error while the script runs gives 2 and is printed on the output, whereas a script that
    // is missing or does not compile gives 1.
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.out.substr(0, 13), "script error:");

    Result missing = qvmps(folder, "run gone.mps");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "gone.mps not found\n");

    hosttest::writeText(folder / "broken.mps", "say \"open\n");
    EXPECT_EQ(qvmps(folder, "run broken.mps").status, 1);

    hosttest::writeText(folder / "waits.mps", "wait\n");
    EXPECT_EQ(qvmps(folder, "run --time-limit 500 waits.mps").status, 124);
    // A script that runs on without ever waiting ends at the limit too.
    hosttest::writeText(folder / "spins.mps", "yield abc\nfor\n[\nx=x+1\n]\n");
    EXPECT_EQ(qvmps(folder, "run --time-limit 100 spins.mps").status, 124);

    // A file that starts like a compiled one but is not one is damaged.
    hosttest::writeText(folder / "damaged.mpc", std::string("\x02\x05\x00", 3));
    // The explicit length 3 keeps the zero byte, which would have ended a plain literal.
    Result damaged = qvmps(folder, "run damaged.mpc");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "damaged.mpc is damaged\n");

    // The same script returned 0 above, so the 2 comes from the option.
    EXPECT_EQ(qvmps(folder, "run --depth 12 ends.mps").status, 2);
}

TEST(QvmpsScripts, ACompileErrorsReasonGoesToTheEventLog)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "bad.mps", "say a\nsay (b\n");
    // The child inherits the variable, and the relative name falls in the folder the command
    // changes to. It is unset straight after the run so that tools started later by this process
    // do not log there.
    setenv("QVHOST_EVENT_LOG", "events.txt", 1);
    Result bad = qvmps(folder, "run bad.mps");
    unsetenv("QVHOST_EVENT_LOG");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Line 2: a\rsay (b\r\n");
    const std::string events = hosttest::readText(folder / "events.txt");
    // The log adds the reason that the alert on the error output leaves out, and has blanks where
    // the alert has carriage returns, which keeps the entry on one line.
    EXPECT_NE(events.find(" script-error bad.mps line 2: unbalanced parentheses or quotes: a say (b\n"),
              std::string::npos)
        << events;
}

TEST(QvmpsScripts, TheSourceLimitIs65535Bytes)
{
    hosttest::TempFolder folder;
    std::string head = "say fits\nquit\n";
    // The head is 14 bytes, so 65,521 blanks bring the file to exactly 65,535; the single blank
    // added further down makes it 65,536. The blanks follow quit and add no statement.
    std::string fill(65535 - head.size(), ' ');
    hosttest::writeText(folder / "fits.mps", head + fill);
    Result fits = qvmps(folder, "run fits.mps");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, "fits\n");
    hosttest::writeText(folder / "long.mps", head + fill + " ");
    Result tooLong = qvmps(folder, "run long.mps");
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "Script too long\n");
    // An empty output shows that the refusal comes before the first statement runs.
    EXPECT_EQ(tooLong.out, "");
}

} // namespace
