#pragma once
// The launcher on the demo install, headless on the virtual clock, with
// program starts only logged: a build folder whose tools are the build's
// and whose programs are the launcher and stand-ins for the programs it
// starts (so a start is logged as it would be once they are built).
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/ui/png_file.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace demorun {

namespace fs = std::filesystem;

// Build folder BUILD: BUILD/tools the build's tools, BUILD/programs the
// launcher with its resources and stand-ins for QVPW32 and Assessment.
inline void makeBuildFolder(const std::string& build)
{
    fs::create_directories(build + "/programs");
    fs::create_symlink(std::string(QV_BINARY_DIR) + "/tools", build + "/tools");
    for (const char* file : {"QV", "QV.rsc"})
        fs::create_symlink(std::string(QV_BINARY_DIR) + "/programs/" + file, build + "/programs/" + file);
    for (const char* program : {"QVPW32", "Assessment", "Creative"})
        fs::create_symlink(QV_CHAIN_PROBE, build + "/programs/" + program);
}

// A users-folder file read back (empty records when it is missing).
inline formats::VariablesFile readVariables(const std::string& path, int32_t slots)
{
    std::vector<uint8_t> bytes;
    tools::readFileBytes(path, bytes);
    return formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, slots, 0);
}

// The whole 32-byte value of a record ("" when there is none).
inline std::string rawValue(const formats::VariablesFile& file, const std::string& name)
{
    const int32_t index = file.scanVariable(name);
    return index < 0 ? "" : std::string(file.record(index).data, formats::kVariableTextSize);
}

// How often what occurs in text.
inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct LauncherRun {
    int exitCode = -1;
    std::string log;
};

// The launcher run whole on one demo install made for the test suite
// (speech as tones): users folders from the demo's seeds or written here,
// each run with its own timeline, captures and event log.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp_ = new hosttest::TempFolder;
        demorun::makeBuildFolder(*temp_ / "build");
        const std::string command = "cd '" + std::string(QV_SOURCE_DIR) + "' && '" + temp_->path() + "/build/tools/mkdemo' demo '" +
                                    demo() + "' --programs '" + temp_->path() + "/build/programs' --speech=tone >/dev/null";
        ASSERT_EQ(testsupport::runCommand(command), 0);
    }

    static void TearDownTestSuite()
    {
        delete temp_;
        temp_ = nullptr;
    }

    static std::string demo() { return *temp_ / "demo"; }
    static std::string users() { return demo() + "/c/install/users"; }

    // The users folder of a demo seed.
    void seed(const std::string& name)
    {
        fs::remove_all(users());
        const std::string from = demo() + "/seeds/" + name + "/users";
        fs::create_directories(users());
        if (fs::exists(from))
            fs::copy(from, users());
    }

    // A users folder of these players (user1, user2, ...), the one numbered
    // current signed in last.
    void players(const std::vector<std::string>& names, int current)
    {
        fs::remove_all(users());
        fs::create_directories(users());
        std::vector<tools::VariableRecord> records = {
            {"totalUsers", std::to_string(names.size())},
            {"currentUser", formats::playerKey(current)},
            {"newUserID", std::to_string(names.size() + 1)},
        };
        for (size_t i = 0; i < names.size(); ++i)
            records.push_back({formats::playerKey(int(i + 1)), names[i] + std::string("\0" "00/00/00\0", 10)});
        write("USERS.DAT", records, 109);
        write("GLOBALS.DAT", {{"currentUser", formats::playerKey(current)}}, 100);
    }

    static void write(const std::string& name, const std::vector<tools::VariableRecord>& records, int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
        std::ofstream(users() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    LauncherRun run(const std::string& timeline, const std::string& answers = "")
    {
        return runProgram(temp_->path() + "/build/programs/QV", timeline, answers);
    }

    // Another program of the build on the same install (its starts logged
    // too), such as the preschool program the launcher chose; the run ends
    // after its timeline or at the time limit.
    LauncherRun runProgram(const std::string& program, const std::string& timeline, const std::string& answers = "",
                           const std::string& timeLimit = "")
    {
        ++runs_;
        const std::string name = "run" + std::to_string(runs_);
        hosttest::writeText(*temp_ / (name + ".txt"), timeline);
        captures_ = *temp_ / (name + "-captures");
        fs::create_directories(captures_);
        const std::string log = *temp_ / (name + ".log");
        // A lock folder of its own, so that launchers run at the same time
        // by other tests do not count as a running copy.
        fs::create_directories(*temp_ / "run");
        std::string command = "bash -c \"source '" + demo() + "/demo.env' && export XDG_RUNTIME_DIR='" + temp_->path() +
                              "/run' QVHOST_DISPLAY=headless "
                              "QVHOST_CLOCK=virtual QVHOST_STARTS=log QVHOST_TIMELINE='" + temp_->path() + "/" + name +
                              ".txt' QVHOST_CAPTURE_DIR='" + captures_ + "' QVHOST_EVENT_LOG='" + log + "'";
        if (!answers.empty())
            command += " QVHOST_DIALOG_ANSWERS='" + answers + "'";
        if (!timeLimit.empty())
            command += " QVHOST_TIME_LIMIT=" + timeLimit;
        command += " && cd '" + demo() + "/c/install' && '" + temp_->path() + "/build/tools/qvchain' -- '" + program +
                   "'\" >/dev/null 2>&1";
        LauncherRun result;
        result.exitCode = testsupport::runCommand(command);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        result.log = text.str();
        return result;
    }

    std::optional<host::PngImage> capture(const std::string& name) const
    {
        return host::readPngFile(captures_ + "/" + name + ".png", host::PngKind::Rgb);
    }

    static tools::PaletteColor pixel(const host::PngImage& shot, int x, int y)
    {
        const uint8_t* p = &shot.bytes[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
        return tools::PaletteColor{p[0], p[1], p[2]};
    }


    // How many pixels of the area show palette colour index.
    static int count(const host::PngImage& shot, int xL, int yT, int xR, int yB, int index)
    {
        const tools::PaletteColor colour = tools::demoPalette(1)[size_t(index)];
        int n = 0;
        for (int y = yT; y < yB; ++y)
            for (int x = xL; x < xR; ++x)
                n += pixel(shot, x, y) == colour ? 1 : 0;
        return n;
    }

    // USERS.DAT as the launcher left it (a file it made is users.dat).
    static formats::VariablesFile usersFile()
    {
        for (const auto& entry : fs::directory_iterator(users()))
            if (entry.path().filename() == "USERS.DAT" || entry.path().filename() == "users.dat")
                return demorun::readVariables(entry.path().string(), 109);
        return formats::VariablesFile(109, 0);
    }

    static inline hosttest::TempFolder* temp_ = nullptr;
    static inline int runs_ = 0;
    std::string captures_;
};

} // namespace demorun
