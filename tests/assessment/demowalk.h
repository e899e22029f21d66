#pragma once
// The build's demo install copied into a program folder (with a players'
// seed) and the pre-assessment walked through it by a timeline; the files
// the walk leaves in the install.
#include "tests/assessment/assessmentrun.h"
#include "tests/support/built_demo.h"

#include "formats/variables_file.h"
#include "host/ui/png.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace assessmenttest {

// Copies the build's demo install into the folder (with the players' seed,
// if one is named), lets `prepare` change it, and gives the settings that
// run the pre-assessment in its install folder with the demo's settings and
// the walk's timeline: the demo's walk of that name, or a file (a path).
inline std::vector<std::string> demoWalkSettings(ProgramFolder& folder, const std::string& walk,
                                                 const std::string& timeLimit, const std::string& seed,
                                                 const std::function<void(const std::string& demo)>& prepare)
{
    const std::string demo = folder.path("demo");
    std::string error;
    EXPECT_TRUE(testsupport::copyBuiltDemo(std::string(QV_BINARY_DIR) + "/demo", demo, seed, error)) << error;
    if (prepare)
        prepare(demo);
    folder.runIn("demo/c/install");
    // C:\windows is demo/c/windows, found from drive C.
    folder.windowsOnDriveC();
    std::filesystem::create_directories(folder.path("captures"));
    const std::string timeline =
        walk.find('/') == std::string::npos ? demo + "/timelines/Assessment/" + walk + ".txt" : walk;
    return {"drive-c=" + demo + "/c", "drive-e=" + demo + "/e", "registry=" + demo + "/registry.txt",
            "timeline=" + timeline, "capture-dir=" + folder.path("captures"), "time-limit=" + timeLimit};
}

inline RunResult runDemoWalk(ProgramFolder& folder, const std::string& walk, const std::string& timeLimit = "30000",
                             const std::string& seed = "",
                             const std::function<void(const std::string& demo)>& prepare = nullptr)
{
    return folder.run(demoWalkSettings(folder, walk, timeLimit, seed, prepare));
}

// A file of the folder, whole (empty when it is missing).
inline std::vector<uint8_t> fileBytes(const ProgramFolder& folder, const std::string& relative)
{
    std::ifstream in(folder.path(relative), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The values of a variables file of the demo install ("USERS.DAT").
inline formats::VariablesFile demoFile(const ProgramFolder& folder, const std::string& name, int32_t slots)
{
    const std::vector<uint8_t> bytes = fileBytes(folder, "demo/c/install/users/" + name);
    return formats::VariablesFile::fromBytes(formats::ByteView{bytes.data(), bytes.size()}, slots, 0);
}

// Writes a variables file of these records into the users folder of a demo
// install ("USERS.DAT", its slots).
inline void writeDemoFile(const std::string& demo, const std::string& name,
                          const std::vector<tools::VariableRecord>& records, int32_t slots)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::writeVariables(records, slots, bytes, error)) << error;
    std::ofstream(demo + "/c/install/users/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A pixel of a capture of the walk (all ones when there is none).
inline uint32_t capturePixel(const ProgramFolder& folder, const std::string& name, int32_t x, int32_t y)
{
    const std::optional<host::PixelBuffer> png = host::readPng(folder.path("captures/" + name + ".png"));
    return png ? png->pixel(x, y) : 0xFFFFFFFFu;
}

// How many pixels of the area (left, top, right, bottom) differ between two
// captures, outside the area `but`; -1 when one is missing.
inline int32_t capturesDiffer(const ProgramFolder& folder, const std::string& a, const std::string& b,
                              const std::array<int32_t, 4>& area, const std::array<int32_t, 4>& but = {0, 0, 0, 0})
{
    const std::optional<host::PixelBuffer> first = host::readPng(folder.path("captures/" + a + ".png"));
    const std::optional<host::PixelBuffer> second = host::readPng(folder.path("captures/" + b + ".png"));
    if (!first || !second)
        return -1;
    int32_t n = 0;
    for (int32_t y = area[1]; y < area[3]; ++y) {
        for (int32_t x = area[0]; x < area[2]; ++x) {
            const bool excluded = x >= but[0] && x < but[2] && y >= but[1] && y < but[3];
            n += !excluded && first->pixel(x, y) != second->pixel(x, y);
        }
    }
    return n;
}

} // namespace assessmenttest
