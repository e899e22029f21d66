#pragma once
// The pre-assessment's files in the test program's own process: a fresh
// current folder holding a descriptor and its containers (PRsc\pictures.rsc,
// PRsc\sounds.rsc) that the resource locator reads, with nothing kept from
// the test before; and the headless 640 x 480 stage of the trinket tests.
#include "Assessment/descriptorfile.h"
#include "Assessment/locators.h"
#include "Assessment/paths.h"

#include "tests/assessment/assessmentrun.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/qvgb_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace assessmenttest {

// A palette whose entry i is (i, 255 - i, c) for c the third value.
inline tools::Palette rampPalette(uint8_t blue)
{
    tools::Palette palette;
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), blue};
    return palette;
}

class ProgramFiles {
public:
    ProgramFiles()
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        forget();
        hosttest::writeText(folder_ / "ZNTDescriptor.txt",
                            "AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\nIntroScene 100\r\nNoScene 0\r\n");
        loadDescriptor("ZNTDescriptor.txt");
    }
    ~ProgramFiles()
    {
        forget();
        std::filesystem::current_path(previous_);
    }
    ProgramFiles(const ProgramFiles&) = delete;
    ProgramFiles& operator=(const ProgramFiles&) = delete;

    // The containers the locator reads, written before its first request.
    void pictures(const std::vector<tools::ContainerResource>& resources) const
    {
        container("PRsc/pictures.rsc", resources);
    }
    void sounds(const std::vector<tools::ContainerResource>& resources) const
    {
        container("PRsc/sounds.rsc", resources);
    }
    std::string here(const std::string& relative) const { return folder_ / relative; }

private:
    static void forget()
    {
        closeResourceFiles();
        resetPaths();
        deleteCurrentDescriptor();
    }
    void container(const std::string& relative, const std::vector<tools::ContainerResource>& resources) const
    {
        std::filesystem::create_directories(std::filesystem::path(folder_ / relative).parent_path());
        std::string error;
        EXPECT_TRUE(tools::writeContainerFile(folder_ / relative, resources, {}, error)) << error;
    }

    hosttest::TempFolder folder_;
    std::filesystem::path previous_;
};

// The program's files and its stage, with no backdrop before the first
// scene, as in the program.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_ = std::make_unique<ProgramFiles>();
        stage_ = std::make_unique<trinkettest::Stage>();
        world().setBackdrop(nullptr);
        stage_->settle();
    }
    void TearDown() override
    {
        stage_.reset();
        files_.reset();
    }
    OMTrinketWorld& world() { return stage_->world(); }

    std::unique_ptr<ProgramFiles> files_;
    std::unique_ptr<trinkettest::Stage> stage_;
};

} // namespace assessmenttest
