/*
 * Gives each test its own temporary folder, with sources under src and generated output under out.
 * A test writes source files, calls generate or generateOk, then inspects the result through
 * check, readTree or readBytes. All of them work on the same two folders, so the calls within one
 * test build on each other.
 */
#pragma once
// The demo tests' fixtures: source folders written at test time, generated
// trees read back whole.
#include "tests/host/temp_folder.h"
#include "tools/lib/demo/demo_check.h"
#include "tools/lib/demo/demo_generate.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace demotest {

using Files = std::map<std::string, std::string>;

inline void writeFiles(const std::string& folder, const Files& files)
{
    for (const auto& [path, text] : files)
        hosttest::writeText(folder + "/" + path, text);
}

// Every file below a folder by relative path.
inline std::map<std::string, std::vector<uint8_t>> readTree(const std::string& folder)
{
    // Folders are entries too, keyed with a trailing slash and holding no bytes, so comparing two
    // trees also notices an added or lost empty folder.
    std::map<std::string, std::vector<uint8_t>> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), folder).generic_string();
        std::vector<uint8_t> bytes;
        if (entry.is_regular_file())
            tools::readFileBytes(entry.path().string(), bytes);
        tree[relative + (entry.is_directory() ? "/" : "")] = std::move(bytes);
    }
    return tree;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(tools::readFileBytes(path, bytes)) << path;
    return bytes;
}

class DemoTest : public ::testing::Test {
protected:
    std::string sources() const { return temp_ / "src"; }
    std::string out() const { return temp_ / "out"; }

    // Source files from an earlier call stay in place, so leaving out files generates again from
    // the folder as it stands.
    bool generate(std::string& error, Files files = {}, std::optional<std::string> players = std::nullopt)
    {
        writeFiles(sources(), files);
        demo::GenerateOptions options;
        options.sources = sources();
        options.out = out();
        options.players = players;
        options.programs = "/suite/programs";
        return demo::generateDemo(options, error);
    }
    // ASSERT_TRUE returns from this helper only; after a failure the calling test still runs on.
    void generateOk(const Files& files, std::optional<std::string> players = std::nullopt)
    {
        std::string error;
        ASSERT_TRUE(generate(error, files, players)) << error;
    }
    // Returns the message in place of false, so that a failed EXPECT_EQ against "ok" prints it.
    std::string check() const
    {
        std::string error;
        return demo::checkDemo(out(), error) ? "ok" : error;
    }

    hosttest::TempFolder temp_;
};

} // namespace demotest
