// QVPW.pol loaded by path, as the progress reporter loads it, over a
// fixture install whose settings reach it through the environment.
#include "tests/qvpw/qvpw_fixture.h"
#include "tests/qvpw/loaded_plugin.h"
#include "tests/support/child_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using qvpwtest::InstallFixture;
using qvpwtest::LoadedPlugin;

constexpr const char* kUntouched = "untouched";

struct Row {
    uint32_t code;
    int32_t index;
    const char* text;  // the buffer's content before the call; null: no buffer
    uint32_t buflen;
    int32_t result;
    const char* answer;  // the buffer's text after the call
};

constexpr const char* B = kUntouched;  // a buffer that holds nothing of use
constexpr const char* N = nullptr;     // no buffer

// One session of queries, in order: the selection lasts from call to call.
const Row kSession[] = {
    // Counts, names and the answer rule.
    {0, 0, B, 256, 0, "22"},
    {0, 0, B, 2, 7, ""},
    {0, 0, B, 3, 0, "22"},
    {1, 0, B, 256, 0, "Dewhollow"},
    {1, 0, N, 256, 7, nullptr},
    {2, 0, B, 256, 0, "3"},
    {2, 0, B, 1, 7, ""},
    {3, 0, B, 256, 0, "Cara"},
    {3, 1, B, 256, 0, "Dan"},
    {3, 2, B, 256, 0, "Cara"},
    {3, 3, B, 256, 3, kUntouched},
    {3, -1, B, 256, 3, kUntouched},
    {5, 0, B, 256, 0, "5"},
    {5, 0, N, 256, 7, nullptr},
    {6, 3, B, 256, 0, "Completing Patterns"},
    {6, 3, B, 19, 7, ""},
    {6, 3, B, 20, 0, "Completing Patterns"},
    {6, 5, B, 256, 3, kUntouched},
    {8, 0, B, 256, 0, "NOT SUPPORTED"},
    {9, 0, B, 13, 7, ""},
    {9, 0, B, 14, 0, "NOT SUPPORTED"},
    {12, 0, B, 0, 7, kUntouched},
    {13, 0, B, 256, 0, "4"},
    {22, 0, B, 256, 5, "What is a 22?"},
    {4294967295u, 0, B, 256, 5, "What is a -1?"},
    {22, 0, B, 5, 5, ""},
    // Nothing selected yet.
    {14, 0, B, 256, 10, kUntouched},
    {17, 0, B, 256, 10, kUntouched},
    {18, 0, B, 256, 5, kUntouched},
    {19, 0, B, 256, 10, kUntouched},
    {20, 0, B, 256, 10, kUntouched},
    {21, 0, B, 256, 10, kUntouched},
    {16, 0, B, 256, 10, kUntouched},
    // Skills by name (case counts) and by index; the activity needs no player.
    {7, 0, "Counting", 256, 0, "Counting"},
    {16, 0, B, 256, 0, "Counting Club"},
    {7, 0, "counting", 256, 4, "counting"},
    {16, 0, B, 256, 10, kUntouched},
    {7, 2, "", 256, 0, ""},
    {16, 0, B, 256, 0, "ABC Diner"},
    {7, 5, N, 0, 3, nullptr},
    {16, 0, B, 256, 10, kUntouched},
    {7, 1, N, 0, 0, nullptr},
    // A name that is not a player selects nobody: still no figures.
    {4, 0, "Nobody", 256, 3, "Nobody"},
    {14, 0, B, 256, 10, kUntouched},
    {4, 3, N, 0, 3, nullptr},
    // Cara (player 3) by index.
    {4, 0, N, 0, 0, nullptr},
    {14, 0, B, 256, 0, "0"},
    {15, 4, N, 0, 3, nullptr},
    {17, 0, B, 256, 10, kUntouched},
    {18, 0, B, 256, 5, kUntouched},
    {21, 0, B, 256, 10, kUntouched},
    {15, 3, N, 0, 0, nullptr},
    {17, 0, B, 256, 9, kUntouched},  // counting at level 3: not reported
    {18, 0, B, 256, 0, "5"},
    {19, 0, B, 256, 0, "83"},        // 5 of 6 over the skill
    {20, 0, B, 256, 0, "6"},
    {15, 0, N, 0, 0, nullptr},
    {17, 0, B, 256, 0, "50"},
    {18, 0, B, 256, 8, kUntouched},
    {21, 0, B, 256, 0, "8"},
    {21, 0, B, 1, 7, ""},
    {7, 0, N, 0, 0, nullptr},
    {14, 0, B, 256, 0, "1"},
    {15, 1, N, 0, 0, nullptr},
    {17, 0, B, 256, 0, "66"},        // 2 of 3
    {17, 0, B, 2, 7, ""},
    {18, 0, B, 256, 0, "3"},
    {7, 2, N, 0, 0, nullptr},
    {14, 0, B, 256, 0, "2"},
    {19, 0, B, 256, 0, "100"},
    {20, 0, B, 256, 8, kUntouched},  // attempts, but no answers
    {7, 4, N, 0, 0, nullptr},
    {15, 0, N, 0, 0, nullptr},
    {17, 0, B, 256, 9, kUntouched},  // matching is never reported per level
    {18, 0, B, 256, 0, "5"},
    // A name is not a selection of who answers.
    {7, 0, N, 0, 0, nullptr},
    {15, 1, N, 0, 0, nullptr},
    {3, 1, B, 256, 0, "Dan"},
    {17, 0, B, 256, 0, "66"},
    // Dan by name; an unknown name keeps him.
    {4, 0, "Dan", 256, 0, "Dan"},
    {14, 0, B, 256, 0, "3"},
    {17, 0, B, 256, 8, kUntouched},
    {18, 0, B, 256, 0, "1"},
    {4, 0, "Dan", 2, 3, "Dan"},      // read no further than the length: "Da"
    {4, 0, "Nobody", 256, 3, "Nobody"},
    {18, 0, B, 256, 0, "1"},
    // The second Cara by index selects the first one of that name.
    {4, 2, N, 0, 0, nullptr},
    {17, 0, B, 256, 0, "66"},
    // A name that fills the length without its terminator selects nobody,
    // not the shorter player it begins with; Cara's figures stay.
    {4, 0, "Danny", 3, 3, "Danny"},
    {4, 0, "Dan", 3, 3, "Dan"},
    {4, 0, "Dan", 0, 3, "Dan"},
    {17, 0, B, 256, 0, "66"},
    {4, 0, "Dan", 4, 0, "Dan"},
    {17, 0, B, 256, 8, kUntouched},
};

class ZNTPlugTest : public ::testing::Test {
protected:
    // The call of a row, with its buffer prepared as the row says.
    void run(LoadedPlugin& plugin, const Row& row)
    {
        char buffer[300];
        std::memset(buffer, '#', sizeof buffer);
        if (row.text)
            std::strcpy(buffer, row.text);
        const int32_t result = plugin.plug(row.code, row.index, row.text ? buffer : nullptr, row.buflen);
        const std::string where = "code " + std::to_string(row.code) + " index " + std::to_string(row.index) +
                                  " length " + std::to_string(row.buflen);
        EXPECT_EQ(result, row.result) << where;
        if (row.answer) {
            EXPECT_STREQ(buffer, row.answer) << where;
        }
    }

    // The plug-in loaded over the install at C:\Quill, and rows run on it.
    void runLoaded(std::initializer_list<Row> rows)
    {
        install.writeRegistry("C:\\Quill");
        LoadedPlugin plugin(qvpwtest::kPluginPath);
        ASSERT_TRUE(plugin.plug) << plugin.error;
        for (const Row& row : rows)
            run(plugin, row);
    }

    InstallFixture install;
};

TEST_F(ZNTPlugTest, AnswersTheSessionOfQueries)
{
    install.writePlayers();
    install.writeRecords();
    install.writeRegistry("C:\\Quill\\");
    LoadedPlugin plugin(qvpwtest::kPluginPath);
    ASSERT_TRUE(plugin.plug) << plugin.error;
    for (const Row& row : kSession)
        run(plugin, row);
}

TEST_F(ZNTPlugTest, ReadsThePlayersOncePerLoad)
{
    install.writePlayers();
    install.writeRegistry("");
    hosttest::ScopedEnv installSetting("QVHOST_INSTALL", (install.root / "Quill").c_str());
    {
        LoadedPlugin plugin(qvpwtest::kPluginPath);
        ASSERT_TRUE(plugin.plug) << plugin.error;
        run(plugin, {2, 0, B, 256, 0, "3"});
        install.writePlayers("2");
        run(plugin, {2, 0, B, 256, 0, "3"});
    }
    LoadedPlugin again(qvpwtest::kPluginPath);
    ASSERT_TRUE(again.plug) << again.error;
    run(again, {2, 0, B, 256, 0, "2"});
    run(again, {3, 1, B, 256, 0, "Dan"});
}

TEST_F(ZNTPlugTest, TotalUsersPastThePlayersGivesThePlayersFound)
{
    using varrecords::Record;
    qvpwtest::writeBytes(install.usersFile(),
                         varrecords::fileBytes(4, {{"totalUsers", "50"}, {"newUserID", "2147483647"},
                                                   {"user9", "Ida"}, {"user2000000000", "Zed"}, {"user07", "Odd"}},
                                               109));
    // A key past 999 holds no player in any program's walk: Zed is not one.
    runLoaded({{2, 0, B, 256, 0, "1"},
               {3, 0, B, 256, 0, "Ida"},
               {3, 1, B, 256, 3, kUntouched},
               {4, 0, N, 0, 0, nullptr},
               {7, 0, N, 0, 0, nullptr},
               {14, 0, B, 256, 0, "0"},  // no record file: all zero
               {19, 0, B, 256, 8, kUntouched}});
}

// A players file cut inside a record: that record is not a player (it would
// read as one named " ", the value of a free record).
TEST_F(ZNTPlugTest, ARecordTheFileCutsIsNoPlayer)
{
    std::vector<uint8_t> bytes =
        varrecords::fileBytes(4, {{"totalUsers", "3"}, {"user3", "Cara"}, {"user4", "Dan"}, {"user5", "Eve"}}, 109);
    bytes.resize(4 + varrecords::kRecord * 3 + 8);  // "user5" and three zero bytes
    qvpwtest::writeBytes(install.usersFile(), bytes);
    runLoaded({{2, 0, B, 256, 0, "2"},
               {3, 0, B, 256, 0, "Cara"},
               {3, 1, B, 256, 0, "Dan"},
               {3, 2, B, 256, 3, kUntouched},
               {4, 0, " ", 256, 3, " "}});
}

TEST_F(ZNTPlugTest, MissingInstallOrPlayersFileMeansNoPlayersAndNoFileMade)
{
    for (const std::string& installed : {std::string(), std::string("C:\\Quill")}) {
        install.writeRegistry(installed);
        LoadedPlugin plugin(qvpwtest::kPluginPath);
        ASSERT_TRUE(plugin.plug) << plugin.error;
        run(plugin, {2, 0, B, 256, 0, "0"});
        run(plugin, {3, 0, B, 256, 3, kUntouched});
        run(plugin, {4, 0, N, 0, 3, nullptr});
        run(plugin, {14, 0, B, 256, 10, kUntouched});
    }
    EXPECT_FALSE(std::filesystem::exists(install.root / "Users"));
    EXPECT_FALSE(std::filesystem::exists(install.usersFile()));
}

TEST(QVPWLibraryTest, ExportsZNTPlugOnly)
{
    const testsupport::CommandOutput nm =
        testsupport::commandOutput("nm -D --defined-only '" + qvpwtest::kPluginPath + "'");
    EXPECT_EQ(nm.exitCode, 0);
    std::string names;
    for (const std::string& entry : hosttest::splitLines(nm.out))
        names += entry.substr(entry.find_last_of(' ') + 1) + "\n";
    EXPECT_EQ(names, "ZNTPlug\n");
}

} // namespace
