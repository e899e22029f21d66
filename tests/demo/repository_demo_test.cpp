// The repository's demo sources (demo/): generated twice to the same bytes,
// checked, and its players' seeds read back through formats/.
#include "demotest.h"

#include "formats/players.h"
#include "formats/user_info.h"
#include "formats/variables_file.h"

namespace {

using namespace demotest;

// Every test reads the one tree held by the static members, so a test must leave that tree as it
// found it. A test that needs to write puts its output beside it, as the first one does with
// "again".
class RepositoryDemoTest : public ::testing::Test {
protected:
    // gtest runs this once, before the first test of the suite. The outcome is kept in generated_
    // so that SetUp can act on it for each test.
    static void SetUpTestSuite()
    {
        temp_ = new hosttest::TempFolder;
        demo::GenerateOptions options;
        options.sources = std::string(QV_SOURCE_DIR) + "/demo";
        options.out = *temp_ / "demo";
        options.programs = "/suite/programs";
        std::string error;
        generated_ = demo::generateDemo(options, error);
        EXPECT_TRUE(generated_) << error;
    }
    static void TearDownTestSuite()
    {
        delete temp_;
        // Cleared after the delete so that a repeated run of the suite starts from null again.
        temp_ = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to read a tree
    // that was only partly generated.
    void SetUp() override { ASSERT_TRUE(generated_); }

    static std::string path(const std::string& relative) { return *temp_ / ("demo/" + relative); }
    // The slot count fixes the file size expected: the tests pass 109 for USERS.DAT and 100 for
    // GLOBALS.DAT. A wrong size is only reported and parsing goes on, because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    static formats::VariablesFile variables(const std::string& relative, int32_t slots)
    {
        const std::vector<uint8_t> bytes = readBytes(path(relative));
        EXPECT_EQ(bytes.size(), formats::variablesFileSize(slots)) << relative;
        return formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, slots, 0);
    }

    static hosttest::TempFolder* temp_;
    static bool generated_;
};

hosttest::TempFolder* RepositoryDemoTest::temp_ = nullptr;
bool RepositoryDemoTest::generated_ = false;

TEST_F(RepositoryDemoTest, GeneratesTheSameTreeTwiceAndChecks)
{
    // Sources and programs repeat the values of SetUpTestSuite, leaving the output folder as the
    // only option that differs. An output path, a clock time or an unstable order that got into a
    // file would then show up as a difference between the trees.
    demo::GenerateOptions options;
    options.sources = std::string(QV_SOURCE_DIR) + "/demo";
    options.out = *temp_ / "again";
    options.programs = "/suite/programs";
    std::string error;
    ASSERT_TRUE(demo::generateDemo(options, error)) << error;
    EXPECT_EQ(readTree(*temp_ / "again"), readTree(*temp_ / "demo"));
    demo::CheckCounts counts;
    EXPECT_TRUE(demo::checkDemo(*temp_ / "demo", error, &counts)) << error;
    // Keeps the check from passing after looking at next to nothing: 20 files would fail, 21 pass.
    EXPECT_GT(counts.files, 20u);
}

TEST_F(RepositoryDemoTest, InstallAndCd)
{
    for (const char* file : {"c/install/QVCREATE.INI", "c/install/QV.exe", "c/install/QVPW32.exe",
                             "c/install/Creative.exe", "c/install/Assessment.exe", "c/install/tallyport.exe",
                             "e/ZNTDescriptor.txt", "e/HDInstall/QVPW32.exe", "registry.txt", "demo.env"})
        EXPECT_TRUE(std::filesystem::is_regular_file(path(file))) << file;
    for (const char* folder : {"c/install/reporter", "c/windows", "e/SGRSC", "e/DATAPW", "e/PRsc", "e/PScripts",
                               "e/data/MIDI", "timelines", "seeds/empty/users"})
        EXPECT_TRUE(std::filesystem::is_directory(path(folder))) << folder;
    EXPECT_FALSE(std::filesystem::exists(path("c/windows/SYSTEM/WING32.DLL")));
    // is_empty throws when the path does not exist; the folder list above includes this one, so a
    // missing folder is first reported by name.
    EXPECT_TRUE(std::filesystem::is_empty(path("seeds/empty/users")));
    EXPECT_EQ(hosttest::readText(path("c/install/QVCREATE.INI")),
              "[Artlumen]\r\nCDDrive=E:\\\r\nCheckSound=1\r\nPRINTOUT=1\r\nRECORDOUT=1\r\n");
    const std::string descriptor = hosttest::readText(path("e/ZNTDescriptor.txt"));
    // Takes the first line with its line break. Without any '\n', npos + 1 wraps to 0, the piece
    // is empty and the comparison fails.
    EXPECT_EQ(descriptor.substr(0, descriptor.find('\n') + 1), "WinExeName QVPW32.exe\r\n");
    const std::string registry = hosttest::readText(path("registry.txt"));
    for (const char* product : {"Artlumen", "Dewhollow"})
        EXPECT_NE(registry.find(std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\") + product +
                                "\\InstalledPath]\r\n@=\"C:\\\\install\\\\\""),
                  std::string::npos)
            << product;
    EXPECT_NE(registry.find("@=\"xdg-open \\\"%1\\\"\""), std::string::npos);
    // The layout's seed is in the install.
    EXPECT_EQ(readTree(path("c/install/users")), readTree(path("seeds/returning/users")));
}

TEST_F(RepositoryDemoTest, ReturningPlayers)
{
    const auto users = variables("seeds/returning/users/USERS.DAT", 109);
    // The five are totalUsers, currentUser, newUserID and the two records user1 and user2.
    EXPECT_EQ(users.usedCount(), 5);
    EXPECT_EQ(users.valueOf("totalUsers"), "2");
    EXPECT_EQ(users.valueOf("currentUser"), "user1");
    EXPECT_EQ(users.valueOf("newUserID"), "3");
    const int32_t anna = users.scanVariable("user1");
    // scanVariable gives a negative index for a name that is absent, and the index is used for
    // record() next, so the test has to stop here.
    ASSERT_GE(anna, 0);
    // The length is given because the text holds zero bytes: 5 for the name and 9 for the date
    // make 14. The literal is split after \0, since "\003" in one piece would be read as a single
    // octal escape.
    EXPECT_EQ(std::string(users.record(anna).data, 14), std::string("Anna\0" "03/14/00\0", 14));
    EXPECT_EQ(std::string(users.record(users.scanVariable("user2")).data, 14), std::string("Otto\0" "00/00/00\0", 14));
    // A fixed stamp; one taken from the clock would make two generated trees differ.
    EXPECT_EQ(users.record(anna).timeStamp, 946684800);
    const auto globals = variables("seeds/returning/users/GLOBALS.DAT", 100);
    EXPECT_EQ(globals.valueOf("currentUser"), "user1");
    const std::vector<uint8_t> bytes = readBytes(path("seeds/returning/users/user1GP.DAT"));
    const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
    EXPECT_EQ(std::vector<int>(record.level, record.level + 5), (std::vector<int>{1, 2, 1, 2, 1}));
}

// The finale seed has a gap in its ids: user2 is gone, so the total is 2 while the next id is 4.
TEST_F(RepositoryDemoTest, FinaleAndTheFlags)
{
    const auto users = variables("seeds/finale/users/USERS.DAT", 109);
    EXPECT_EQ(users.valueOf("newUserID"), "4");
    EXPECT_EQ(users.valueOf("currentUser"), "user3");
    EXPECT_EQ(users.valueOf("totalUsers"), "2");
    EXPECT_LT(users.scanVariable("user2"), 0);
    EXPECT_GE(users.scanVariable("user1"), 0);
    EXPECT_GE(users.scanVariable("user3"), 0);
    EXPECT_EQ(variables("seeds/finale/users/GLOBALS.DAT", 100).valueOf("currentUser"), "user3");
    const std::vector<uint8_t> bytes = readBytes(path("seeds/finale/users/user3GP.DAT"));
    // The size is settled before readUserInfo interprets the bytes.
    ASSERT_EQ(bytes.size(), formats::kUserInfoSize);
    const formats::USER_INFO cleo = formats::readUserInfo({bytes.data(), bytes.size()});
    int keys = 0;
    for (const auto& game : cleo.keyAvail)
        for (int8_t key : game)
            keys += key;
    // The sum alone does not tell which entry is zero, so the next line pins [4][3].
    EXPECT_EQ(keys, 19);
    EXPECT_EQ(cleo.keyAvail[4][3], 0);
    EXPECT_EQ(cleo.keyPos[4], 7);

    const auto pre = variables("seeds/preassessed/users/GLOBALS.DAT", 100);
    EXPECT_EQ(pre.valueOf("preAssessment"), "1");
    for (const char* act : {"act1", "act2", "act3", "act4", "act5"}) {
        const std::string level(pre.valueOf(act));
        // The comparison goes by characters, so "10" or "35" would also lie between "1" and "4";
        // the size test rules them out.
        EXPECT_TRUE(level >= "1" && level <= "4" && level.size() == 1) << act << " " << level;
    }
    EXPECT_EQ(pre.valueOf("currentUser"), "user1");
    // Made for Anna's record as the seed gives it.
    EXPECT_EQ(pre.valueOf("preAssessmentUser"), "user1");
    const std::vector<uint8_t> anna = readBytes(path("seeds/preassessed/users/user1GP.DAT"));
    // The stamp is computed from all the bytes of this seed's user1GP.DAT, so a change to that
    // record needs a matching preAssessmentRecord in GLOBALS.DAT.
    EXPECT_EQ(pre.valueOf("preAssessmentRecord"), formats::playerRecordStamp(formats::ByteView{anna.data(), anna.size()}));
    EXPECT_EQ(variables("seeds/clubhouse/users/GLOBALS.DAT", 100).valueOf("clubHouseFlag"), "1");
    // The clubhouse flag sits in GLOBALS.DAT, and the user list stays byte for byte that of the
    // returning seed.
    EXPECT_EQ(readBytes(path("seeds/clubhouse/users/USERS.DAT")), readBytes(path("seeds/returning/users/USERS.DAT")));
}

} // namespace
