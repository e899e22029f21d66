#pragma once
// The results file's folders: drive D holds the install folder the registry
// names, the current folder is c/ beside it. Files are written by the
// tools' writer and read back by the format's reader.
#include "Assessment/paths.h"
#include "Assessment/playerfiles.h"

#include "host/system/paths.h"
#include "host/system/settings.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace assessmenttest {

namespace fs = std::filesystem;
using Keys = std::map<std::string, std::string>;

class ResultsFolders {
public:
    ResultsFolders()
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
    ~ResultsFolders()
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
    // The roster of the current folder names Ann (user1) as its current
    // child, and the run starts with her: results are hers.
    void startWithAnn() const
    {
        writeRoster({{"totalUsers", "1"}, {"currentUser", "user1"}, {"newUserID", "2"}, {"user1", "Ann"}});
        roster::noteStartingChild();
    }
    // Another program adds a child of that key and name after Ann and signs
    // it in, as the launcher leaves the roster.
    void signIn(const std::string& key, const std::string& name) const
    {
        writeRoster(
            {{"totalUsers", "2"}, {"currentUser", key}, {"newUserID", "3"}, {"user1", "Ann"}, {key, name}});
    }
    void writeRoster(const std::vector<tools::VariableRecord>& records) const
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, 109, bytes, error)) << error;
        fs::create_directories(folder_ / "c/users");
        std::ofstream(folder_ / "c/users/USERS.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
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

class ResultsTest : public ::testing::Test, public ResultsFolders {};

} // namespace assessmenttest
