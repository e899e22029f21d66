#pragma once
// The launcher on the demo install, headless on the virtual clock, with
// program starts only logged: a build folder whose tools are the build's
// and whose programs are the launcher and stand-ins for the programs it
// starts (so a start is logged as it would be once they are built).
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include "formats/variables_file.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

} // namespace demorun
