#pragma once
// A preschool install for the plug-in's tests, written with the suite's own
// writers: drive C over a temporary folder, the install folder Quill in it,
// the players file and progress records in Quill\Users, and the registry
// file naming the install folder. The plug-in reads its host settings from
// the environment, so the fixture sets them there before loading it.
#include "tests/formats/variables_records.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/registry_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qvpwtest {

inline const std::string kPluginPath = std::string(QV_BINARY_DIR) + "/programs/QVPW.pol";

// A record from assignments on a new player's record.
inline void writeRecord(const std::string& path, std::initializer_list<const char*> assignments)
{
    formats::USER_INFO record = tools::newPlayerRecord();
    for (const char* assignment : assignments) {
        std::string error;
        ASSERT_TRUE(tools::setPlayerRecordField(record, assignment, error)) << error;
    }
    ASSERT_TRUE(tools::writePlayerRecord(path, record));
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class InstallFixture {
public:
    InstallFixture()
    {
        std::filesystem::create_directories(root / "Quill/Users");
    }

    // Players 1 and 2 removed; 3 "Cara" with her birthday after a zero byte,
    // 4 "Dan", 5 a second "Cara". Free records between them.
    void writePlayers(const char* totalUsers = "3")
    {
        using varrecords::Record;
        writeBytes(usersFile(), varrecords::fileBytes(6,
            {{"totalUsers", totalUsers}, {"currentUser", "user3"}, {"newUserID", "6"},
             {"user3", std::string("Cara\0" "06/12/21", 13)}, varrecords::freeRecord(),
             {"user4", "Dan"}, {"user5", "Cara"}},
            109));
    }

    // Cara's record: skill 0 level 1 2 of 3 correct; skill 1 level 3 with
    // attempts (not reported per level); skill 2 attempts without answers;
    // skill 4 level 0 with attempts and 5 answers. Dan's: one skill 0 answer.
    void writeRecords()
    {
        writeRecord(root / "Quill/Users/user3GP.DAT",
                    {"level=1,0,2,3,0", "numProb[0][1]=3", "numCorrect[0][1]=2", "zntAttempted[0][1]=3",
                     "numProb[1][3]=5", "numCorrect[1][3]=4", "zntAttempted[1][3]=4", "numCorrect[1][0]=1",
                     "zntAttempted[1][0]=2", "zntAttempted[2][0]=1", "numCorrect[2][0]=1",
                     "numProb[4][0]=5", "zntAttempted[4][0]=2", "numCorrect[4][0]=2"});
        writeRecord(root / "Quill/Users/user4gp.dat", {"level=3", "numProb[0][1]=1"});
    }

    void writeRegistry(const std::string& installedPath)
    {
        std::vector<tools::RegistryEntry> entries;
        if (!installedPath.empty())
            entries.push_back({"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath", "", installedPath});
        hosttest::writeText(registryFile(), tools::registryText(entries));
    }

    std::string usersFile() const { return root / "Quill/Users/USERS.DAT"; }
    std::string registryFile() const { return root / "registry.reg"; }

    hosttest::TempFolder root;
    // The host settings the plug-in reads at load.
    hosttest::ScopedEnv driveC{"QVHOST_DRIVE_C", root.path().c_str()};
    hosttest::ScopedEnv registry{"QVHOST_REGISTRY", (root / "registry.reg").c_str()};
    hosttest::ScopedEnv install{"QVHOST_INSTALL", nullptr};
};

} // namespace qvpwtest
