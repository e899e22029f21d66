// scripts/compare-walks.sh over walks of its own and two stand-in builds:
// their mkdemo makes a bare install and their program P writes a start and
// an exit line to the event log, except on the walk "silent" (no log), and
// build a's ends the walk "slow" with 124 (the time limit's code), each
// ends the walk "waits" with 3 unless its dialog wait is 1500; on the
// walk "starter" it logs a start of program Q, which has no walks. The
// comparison passes only when every walk ran as it declares in both.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

void writeProgram(const std::string& path, const std::string& text)
{
    hosttest::writeText(path, text);
    fs::permissions(path, fs::perms::owner_all);
}

// A stand-in build in folder: mkdemo, the build's qvchain and program P,
// which ends the walk "slow" with slowCode.
void makeBuild(const fs::path& folder, int slowCode)
{
    fs::create_directories(folder / "tools");
    fs::create_directories(folder / "programs");
    writeProgram(folder / "tools/mkdemo",
                 "#!/bin/sh\n"
                 "mkdir -p \"$2/c/install\" && : >\"$2/demo.env\" && : >\"$2/registry-all.txt\"\n");
    fs::create_symlink(std::string(QV_BINARY_DIR) + "/tools/qvchain", folder / "tools/qvchain");
    writeProgram(folder / "programs/P",
                 "#!/bin/sh\n"
                 "walk=$(basename \"$QVHOST_TIMELINE\" .txt)\n"
                 "[ \"$walk\" = silent ] && exit 0\n"
                 "[ \"$walk\" = starter ] && echo '0 program-start Q.exe -> /suite/programs/Q (not started)' "
                 ">>\"$QVHOST_EVENT_LOG\"\n"
                 "code=0\n"
                 "[ \"$walk\" = waits ] && [ \"${QVHOST_DIALOG_WAIT:-none}\" != 1500 ] && code=3\n"
                 "[ \"$walk\" = slow ] && code=" +
                     std::to_string(slowCode) +
                     "\n"
                     "printf '0 start P\\n1 exit %s\\n' \"$code\" >>\"$QVHOST_EVENT_LOG\"\n"
                     "exit \"$code\"\n");
}

struct Case {
    const char* name;
    std::map<std::string, std::string> walks;  // file under the walks folder -> text
    int exitCode;
    const char* said;
};

TEST(CompareWalksTest, AWalkPassesOnlyWhenItRanAsItDeclaresInBothBuilds)
{
    const Case cases[] = {
        {"one walk", {{"P/fine.txt", "# A walk (seed ann-pictures).\n"}}, 0, "1 walks, each ended as it declares"},
        {"a misspelt seed", {{"P/fine.txt", "# A walk (seed famly).\n"}}, 1, "its seed \"famly\" does not exist"},
        // Cut at its hyphen, the name would read as the seed "ann".
        {"a misspelt seed read whole",
         {{"P/fine.txt", "# A walk (seed ann-pictrues).\n"}},
         1,
         "its seed \"ann-pictrues\" does not exist"},
        {"124 in one build", {{"P/slow.txt", "# A walk.\n"}}, 1, "it ended with exit code 124, not 0"},
        {"no event log", {{"P/silent.txt", "# A walk.\n"}}, 1, "it wrote no event log"},
        {"a start without its walk, undeclared",
         {{"P/starter.txt", "# A walk.\n"}},
         1,
         "it starts Q, which has no walk starter: its comment must say \"starts log\""},
        {"a start without its walk, declared", {{"P/starter.txt", "# A walk.\n# starts log\n"}}, 0, "1 walks"},
        // The dialog wait a walk declares reaches its program as the host
        // setting, which ends the walk "waits" with 3 without it.
        {"a dialog wait declared", {{"P/waits.txt", "# A walk.\n# dialog wait 1500\n"}}, 0, "1 walks"},
        {"no dialog wait declared", {{"P/waits.txt", "# A walk.\n"}}, 1, "it ended with exit code 3, not 0"},
        {"no walks", {}, 1, "no walks"},
    };
    for (const Case& c : cases) {
        hosttest::TempFolder temp;
        makeBuild(temp / "a", 124);
        makeBuild(temp / "b", 0);
        const fs::path walks = temp / "walks";
        fs::create_directories(walks);
        for (const auto& [file, text] : c.walks) {
            fs::create_directories((walks / file).parent_path());
            hosttest::writeText(walks / file, text);
        }
        const std::string command = "cd '" + temp.path() + "' && QV_JOBS=1 QV_WALKS_DIR=walks bash '" +
                                    QV_SOURCE_DIR + "/scripts/compare-walks.sh' a b work 2>&1";
        const testsupport::CommandOutput r = testsupport::commandOutput(command);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.name << "\n" << r.out;
    }
}

} // namespace
