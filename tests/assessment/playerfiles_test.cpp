// The results file: where begin puts the recording, what record and end
// write, and where the finish clears the mark.
#include "Assessment/paths.h"
#include "Assessment/playerfiles.h"

#include "host/system/paths.h"
#include "host/system/settings.h"
#include "tests/host/temp_folder.h"
#include "tests/support/unprivileged.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Keys = std::map<std::string, std::string>;

// Drive D holds the install folder the registry names; the current folder
// is c/ beside it.
class PlayerFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = host::settings();
        previous_ = fs::current_path();
        fs::create_directories(folder_ / "c");
        fs::create_directories(folder_ / "d");
        fs::current_path(folder_ / "c");
        host::paths().mapDrive('D', folder_ / "d");
        host::useSettings(host::Settings::fromPairs({{"registry", folder_ / "registry.reg"}}));
        installedAt("D:\\\\");
        resetPaths();
        resetPlayerFiles();
    }
    void TearDown() override
    {
        resetPlayerFiles();
        resetPaths();
        host::useSettings(saved_);
        host::paths().mapDrive('D', "");
        fs::current_path(previous_);
    }

    void installedAt(const std::string& value) const
    {
        hosttest::writeText(folder_ / "registry.reg",
                            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath]\r\n"
                            "@=\"" + value + "\"\r\n");
    }
    // A results file of these records, below d/ or c/.
    void results(const std::string& where, const std::vector<tools::VariableRecord>& records) const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, tools::kGlobalsFileSlots, bytes, error)) << error;
        fs::create_directories(folder_ / (where + "/users"));
        std::ofstream(file(where), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string file(const std::string& where) const { return folder_ / (where + "/users/GLOBALS.DAT"); }
    // The values of the keys asked for ("" when the file is missing).
    Keys read(const std::string& where, const std::vector<std::string>& names) const
    {
        Keys out;
        std::ifstream in(file(where), std::ios::binary);
        if (!in)
            return out;
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const formats::VariablesFile parsed =
            formats::VariablesFile::fromBytes(formats::ByteView{bytes.data(), bytes.size()}, tools::kGlobalsFileSlots, 0);
        for (const std::string& name : names)
            out[name] = std::string(parsed.valueOf(name));
        return out;
    }

    hosttest::TempFolder folder_;
    host::Settings saved_;
    fs::path previous_;
};

const std::vector<std::string> kKeys{"preAssessment", "act1", "act2", "act9", "act12"};

TEST_F(PlayerFilesTest, BeginRecordEndWriteTheFileThatTakesTheMark)
{
    struct Case {
        const char* name;
        bool installUsers;  // the install folder has its users folder
        Keys install, current;
    };
    const Keys untouched{{"preAssessment", "empty"}, {"act1", "3"}, {"act2", "empty"}, {"act9", "2"}, {"act12", "2"}};
    const Keys recorded{{"preAssessment", "1"}, {"act1", "2"}, {"act2", "empty"}, {"act9", "empty"}, {"act12", "2"}};
    const Case cases[] = {
        // A level of activity 12 from an earlier run stays.
        {"the install folder takes it", true, recorded, {}},
        {"no users folder there", false, {}, recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "d/users");
        if (c.installUsers)
            results("d", {{"act1", "3"}, {"act9", "2"}, {"act12", "2"}});
        results("c", {{"act1", "3"}, {"act9", "2"}, {"act12", "2"}});
        resetPaths();
        resetPlayerFiles();
        EXPECT_EQ(installPath(), "D:\\");
        installedAt("D:\\\\elsewhere");
        beginResults();
        recordResult(1, 2);
        endResults();
        if (c.installUsers) {
            EXPECT_EQ(read("d", kKeys), c.install);
            EXPECT_EQ(read("c", kKeys), untouched);
            EXPECT_EQ(installPath(), "D:\\");
        } else {
            EXPECT_EQ(read("c", kKeys), c.current);
            EXPECT_FALSE(fs::exists(file("d")));
            // The install path is read again on its next request.
            EXPECT_EQ(installPath(), "D:\\elsewhere\\");
        }
        installedAt("D:\\\\");
    }
}

TEST_F(PlayerFilesTest, AReadOnlyInstallFileSendsTheRecordingToTheCurrentFolder)
{
    results("d", {{"act1", "3"}});
    const std::string install = file("d");
    ::chmod(install.c_str(), 0444);
    fs::create_directories(folder_ / "c/users");
    for (const char* path : {"", "/c", "/c/users", "/d", "/d/users"})
        ::chmod((folder_.path() + path).c_str(), 0777);
    EXPECT_EXIT(
        {
            if (!testsupport::dropRootRights())
                std::_Exit(2);
            beginResults();
            recordResult(1, 3);
            endResults();
            finishAssessment();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read("d", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    EXPECT_EQ(read("c", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    ::chmod(install.c_str(), 0644);
}

TEST_F(PlayerFilesTest, RecordAndEndWithoutBeginDoNothing)
{
    results("d", {{"act1", "3"}});
    recordResult(1, 2);
    endResults();
    EXPECT_EQ(read("d", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "3"}}));
    EXPECT_FALSE(fs::exists(file("c")));
}

TEST_F(PlayerFilesTest, TheFinishClearsTheMark)
{
    struct Case {
        const char* name;
        bool record;                   // begin, record and end in this run
        bool installUsers;
        std::vector<tools::VariableRecord> install;  // before
        Keys installAfter, currentAfter;
    };
    const Case cases[] = {
        // The remembered file, though activity 1 was not recorded.
        {"remembered, no activity 1", true, true, {}, {{"preAssessment", "empty"}, {"act2", "2"}}, {}},
        {"remembered, current folder", true, false, {}, {}, {{"preAssessment", "empty"}, {"act2", "2"}}},
        {"no recording, act1 in the install file", false, true,
         {{"preAssessment", "1"}, {"act2", "3"}, {"act1", "3"}}, {{"preAssessment", "empty"}, {"act2", "3"}}, {}},
        {"no recording, no act1 there", false, true, {{"preAssessment", "1"}, {"act2", "3"}},
         {{"preAssessment", "1"}, {"act2", "3"}}, {{"preAssessment", "empty"}, {"act2", "empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "d/users");
        fs::remove_all(folder_ / "c/users");
        fs::create_directories(folder_ / "c/users");
        if (c.installUsers)
            results("d", c.install);
        resetPaths();
        resetPlayerFiles();
        if (c.record) {
            beginResults();
            recordResult(2, 2);
            endResults();
        }
        finishAssessment();
        EXPECT_EQ(read("d", {"preAssessment", "act2"}), c.installAfter);
        EXPECT_EQ(read("c", {"preAssessment", "act2"}), c.currentAfter);
    }
}

} // namespace
