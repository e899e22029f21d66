#pragma once
// The creative program run as a process on a generated demo install,
// headless on the virtual clock: one demo for the test suite (the build's), a fresh copy
// for each test, a players' seed copied in, the timeline written, the
// event log read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Creative/studiouserfile.h"
#include "tests/host/temp_folder.h"
#include "tests/support/built_demo.h"
#include "tests/support/child_status.h"

namespace creativetest {

struct ProgramRun {
    int exitCode = -1;
    std::string log;
};

class CreativeProgram : public ::testing::Test {
public:
    static constexpr uintmax_t kUserFileSize = 86 + 11778;

protected:
    static void SetUpTestSuite()
    {
        demo_ = new hosttest::TempFolder;
        std::string error;
        ASSERT_TRUE(testsupport::copyBuiltDemo(std::string(QV_BINARY_DIR) + "/demo", *demo_ / "demo", "ann", error))
            << error;
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override { std::filesystem::copy(*demo_ / "demo", root_, std::filesystem::copy_options::recursive); }

    // The seed's players' files in place of the install's.
    void useSeed(const std::string& seed)
    {
        namespace fs = std::filesystem;
        const std::string users = root_ + "/c/install/users";
        fs::remove_all(users);
        fs::create_directories(users);
        fs::copy(root_ + "/seeds/" + seed + "/users", users, fs::copy_options::recursive);
    }

    ProgramRun run(const std::string& timeline, const std::string& settings = "")
    {
        hosttest::writeText(folder_ / "walk.txt", timeline);
        std::filesystem::remove(folder_ / "events.log");
        // Each run keeps the single-instance lock in its own folder: a second
        // copy of the product only brings the first forward and ends.
        const std::string command =
            "cd '" + root_ + "/c/install' && XDG_RUNTIME_DIR='" + folder_.path() + "' '" + QV_BINARY_DIR +
            "/programs/Creative' --host-display=headless --host-clock=virtual --host-drive-c='" + root_ +
            "/c' --host-drive-e='" + root_ + "/e' --host-install='" + root_ + "/c/install' --host-windows='" + root_ +
            "/c/windows' --host-registry='" + root_ + "/registry.txt' --host-timeline='" + (folder_ / "walk.txt") +
            "' --host-capture-dir='" + (folder_ / "captures") + "' --host-event-log='" + (folder_ / "events.log") +
            "' --host-time-limit=120000 " + settings + " >/dev/null 2>&1";
        std::filesystem::create_directories(folder_ / "captures");
        ProgramRun r;
        r.exitCode = testsupport::runCommand(command);
        r.log = hosttest::readText(folder_ / "events.log");
        return r;
    }
    std::string userFile() const { return root_ + "/c/install/users/user3.dat"; }
    // A walk of the demo install.
    std::string walk(const std::string& name) const
    {
        return hosttest::readText(root_ + "/timelines/Creative/" + name + ".txt");
    }
    // The player's studio record as the user file holds it.
    StudioUserRecord record() const
    {
        StudioUserRecord r{};
        std::ifstream in(userFile(), std::ios::binary);
        in.seekg(sizeof(StudioUserHeader));
        in.read(reinterpret_cast<char*>(&r), sizeof r);
        EXPECT_TRUE(in.good()) << userFile();
        return r;
    }
    void writeRecord(const StudioUserRecord& r) const
    {
        std::fstream out(userFile(), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(sizeof(StudioUserHeader));
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
        ASSERT_TRUE(out.good()) << userFile();
    }
    std::string capture(const std::string& name) const { return folder_ / ("captures/" + name + ".png"); }
    static bool has(const std::string& log, const std::string& part) { return log.find(part) != std::string::npos; }
    // The clips and effects started, in order ("sound N" lines).
    static std::vector<int> sounds(const std::string& log)
    {
        std::vector<int> out;
        for (const std::string& line : hosttest::splitLines(log)) {
            const size_t at = line.find(" sound ");
            if (at != std::string::npos)
                out.push_back(std::atoi(line.c_str() + at + 7));
        }
        return out;
    }

    static inline hosttest::TempFolder* demo_ = nullptr;
    hosttest::TempFolder folder_;
    std::string root_ = folder_ / "demo";
};

} // namespace creativetest
