// "exec": which program the pre-assessment starts at its end, and that it
// ends in every case.
#include "tests/assessment/assessmentrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using assessmenttest::ProgramFolder;
using assessmenttest::RunResult;
using Lines = std::vector<std::string>;

// One run of the program each: descriptor, registry and call go into a fresh ProgramFolder, so no
// row sees another's files, and starts and alerts are what the run's events must then show.
struct Case {
    const char* name;
    std::string descriptor;
    std::string registry;  // the keys and values of the registry file
    std::string call;      // the script's exec line
    Lines starts;          // the program-start lines' command texts
    Lines alerts;
};

// Ends with its line break, so a row can append the key's default value (`@=...`) directly as the
// next line.
const std::string kMainExe = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\MainExe]\r\n";

TEST(ExecTest, StartsTheProductProgramAndEnds)
{
    // The path key's value, Artlumen, also appears in kMainExe's path. The row with only
    // WinExeName keeps the registry value but expects QVPW32.exe, so the registry counts only when
    // the path key is present.
    const std::string both = "WinExeNamePath Artlumen\r\nWinExeName QVPW32.exe\r\n";
    // 300 characters are taken as no value at all, not cut short: the row expects the fallback to
    // WinExeName.
    const std::string longValue(300, 'x');
    const Case cases[] = {
        {"the registry wins", both, kMainExe + "@=\"Creative.exe\"\r\n", "exec", {"Creative.exe"}, {}},
        {"no MainExe key", both, "", "exec", {"QVPW32.exe"}, {}},
        {"an empty value", both, kMainExe + "@=\"\"\r\n", "exec", {"QVPW32.exe"}, {}},
        {"a value too long", both, kMainExe + "@=\"" + longValue + "\"\r\n", "exec", {"QVPW32.exe"}, {}},
        {"only the path key", "WinExeNamePath Artlumen\r\n", kMainExe + "@=\"Creative.exe\"\r\n", "exec",
         {"Creative.exe"}, {}},
        {"only the name", "WinExeName QVPW32.exe\r\n", kMainExe + "@=\"Creative.exe\"\r\n", "exec",
         {"QVPW32.exe"}, {}},
        {"neither key", "ExitButton 3\r\n", "", "exec", {}, {}},
        {"false starts nothing", both, "", "exec false", {}, {}},
        {"False starts", both, "", "exec False", {"QVPW32.exe"}, {}},
        {"a blank and an argument", "WinExeName \"QVPW32.exe /x\"\r\n", "", "exec 1", {"QVPW32.exe /x"}, {}},
        {"a program that does not start", "WinExeName notepad.exe\r\n", "", "exec", {},
         {"\"Alert\" \"Unable to launch notepad.exe.\" pressed 1 -> 1"}},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        folder.write("c/ZNTDescriptor.txt", c.descriptor);
        folder.registry(c.registry);
        // Nothing after exec runs: the script thread is stopped.
        folder.write("c/PScripts/welcome.mps", "say before\n" + c.call + "\nsay after\n");
        const RunResult r = folder.run();
        EXPECT_EQ(r.exitCode, 0) << c.name;
        // Holds for the rows that start nothing too: even `exec false` ends the script before its
        // next line.
        EXPECT_EQ(r.trace, "before\n") << c.name;
        Lines starts;
        // An event line reads as the command, " -> " and a result. Cutting at the arrow turns
        // "QVPW32.exe /x -> ..." into "QVPW32.exe /x", so the result is not compared.
        for (const std::string& line : r.of("program-start"))
            starts.push_back(line.substr(0, line.find(" -> ")));
        EXPECT_EQ(starts, c.starts) << c.name;
        // Compared as whole lines, so every row without alerts also proves that no message box
        // appeared. The notepad.exe row expects an alert and no program-start line.
        EXPECT_EQ(r.of("message-box"), c.alerts) << c.name;
        EXPECT_EQ(r.events.back(), "exit 0") << c.name;
    }
}

// A script's event handler that calls exec while the main flow waits: the
// program ends all the same, at once.
TEST(ExecTest, EndsFromAnEventHandler)
{
    ProgramFolder folder;
    folder.write("c/ZNTDescriptor.txt", "WinExeName QVPW32.exe\r\nAODLL pictures.rsc\r\n");
    // The resource number 7 must match the last number of the script's OMAnimation line, and the
    // container's name must match the descriptor's AODLL line.
    folder.container("c/PRsc/pictures.rsc", {{"ASEQ", 7, {}, assessmenttest::solidAnimation(40, 40, 5, 100, 100)}});
    folder.write("c/PScripts/welcome.mps",
                 "b=OMAnimation 0 0 7\nset b mouseDown go\nsay waiting\nwait\nprocedure go\n[\nsay clicked\nexec\n]\n");
    // The click has to land on the animation to reach its mouseDown handler, so move the two
    // together.
    folder.timeline("at 300 click 110 110\n");
    const RunResult r = folder.run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.trace, "waiting\nclicked\n");
    // Stops the test here when nothing was started, since the next line indexes the first element.
    ASSERT_EQ(r.of("program-start").size(), 1u);
    // 14 characters are the 10 of "QVPW32.exe" and the 4 of " -> ", which shows that no argument
    // follows the name.
    EXPECT_EQ(r.of("program-start")[0].substr(0, 14), "QVPW32.exe -> ");
}

} // namespace
