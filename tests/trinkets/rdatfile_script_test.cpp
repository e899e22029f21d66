// A variables file kept by a script run through `qvmps run`, as the
// pre-assessment's scripts keep GLOBALS.DAT: the tool in a folder with a
// users folder, its output and the files it leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/formats/variables_records.h"
#include "tests/host/temp_folder.h"

namespace {

TEST(RDatFileScript, AScriptCreatesSetsReadsAndDumpsVariables)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "users/keep.txt", "");
    hosttest::writeText(folder / "store.mps",
                        "d=RDatFile 10 users\\GLOBALS.DAT\n"
                        "set d var currentUser 3\n"
                        "set d newVar totalUsers 2\n"
                        "set d subVar flags 2 x\n"
                        "play d incSubVar flags 2\n"
                        "play d createArray score 45 -\n"
                        "set d arrayVar score 31 Z\n"
                        "get d var currentUser v\nsay v\n"
                        "get d subVar flags 2 c\nsay c\n"
                        "get d arrayVar score 31 a\nsay a\n"
                        "get d var nobody n\nsay n\n"
                        "play d dump\n"
                        "d=\n"
                        "quit\n");
    const char* tools = std::getenv("QV_TOOLS_DIR");
    const std::string command = "cd '" + folder.path() + "' && '" + std::string(tools ? tools : ".") +
                                "/qvmps' run store.mps >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << hosttest::readText(folder / "err.txt");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "3\ny\nZ\nempty\n");

    // Dropping the store wrote it back.
    const std::string stored = hosttest::readText(folder / "users/GLOBALS.DAT");
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    ASSERT_EQ(bytes.size(), 4u + 68u * 10u);
    EXPECT_EQ(varrecords::usedCount(bytes), 5);
    const std::vector<std::pair<std::string, std::string>> records = {
        {"currentUser", "3"},
        {"totalUsers", "2"},
        {"flags", "  y" + std::string(28, ' ')},
        {"score0to29", std::string(30, '-')},
        {"score30to59", "-Z" + std::string(28, '-')},
        {"empty", " "},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(varrecords::recordAt(bytes, i).name, records[i].first) << i;
        EXPECT_EQ(varrecords::recordAt(bytes, i).value, records[i].second) << i;
    }
    const std::string dump = hosttest::readText(folder / "users/GLOBALS.TXT");
    EXPECT_EQ(dump.substr(0, 29), "# of used variables =    5 \r\n");
    EXPECT_EQ(dump.substr(29, 43), "   0) currentUser                      = 3 ");
}

} // namespace
