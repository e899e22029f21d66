// The reporter's screen in the built program, copied into a folder of its
// own with the plug-ins beside it: which plug-ins it takes, the alert and
// end without any, the internal error of a plug-in without its query entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tallyport/plugintest.h"
#include "tests/tallyport/reporterrun.h"

namespace {

using Lines = std::vector<std::string>;

class ReporterScreenRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.screen();
        folder.container("tally.rsc", {{"ASEQ", 10000, "", reportertest::backdrop(42)},
                                       {"QVGB", 10000, "", reportertest::palette(42, {0, 200, 0})}});
        folder.text("default.mps", "for\n[\n  pause 10\n]\n");
        // The reporter's copy: its file and its resources.
        const std::filesystem::path built(QV_TALLYPORT);
        for (const std::string& name : {built.filename().string(), built.filename().string() + ".rsc"}) {
            std::error_code error;
            std::filesystem::copy_file(built.parent_path() / name, plugins / name, error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
    }
    reportertest::Run run()
    {
        return folder.run({}, 3000, plugins / std::filesystem::path(QV_TALLYPORT).filename().string());
    }

    reportertest::ReporterFolder folder;
    plugintest::PluginFolder plugins;
};

TEST_F(ReporterScreenRunTest, WithoutAPlugInBesideItTheAlertEndsTheProgram)
{
    // One in the working folder is not the reporter's.
    std::filesystem::copy_file(std::string(QV_TALLYPORT_PLUGINS) + "/FAKE.pol", folder / "QVPW.pol");
    const reportertest::Run result = run();
    EXPECT_EQ(result.exitCode, 0) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(result.logged("message-box"),
              Lines{"\"Alert\" \"You currently have none of our products installed.\" pressed 1 -> 1"});
    EXPECT_FALSE(std::filesystem::exists(folder / "shown.png")) << "the message loop never ran";
}

TEST_F(ReporterScreenRunTest, APlugInWithoutItsQueryEntryIsAnInternalError)
{
    plugins.install("QV1G.pol", "bob\n", "NOZNT");
    const reportertest::Run result = run();
    EXPECT_EQ(result.exitCode, 1) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(result.logged("message-box"),
              Lines{"\"Alert\" \"Oopps!  An internal error has occured.  The application is unstable and will exit "
                    "now.\" pressed 1 -> 1"});
}

TEST_F(ReporterScreenRunTest, TheScreenShowsThePlayersOfThePlugInBesideIt)
{
    plugins.install("QV1G.pol", "bob\nAnna\ncarl\n");
    const reportertest::Run result = run();
    EXPECT_EQ(result.exitCode, 0) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(result.logged("message-box"), Lines{});
    EXPECT_TRUE(std::filesystem::exists(folder / "shown.png"));
}

} // namespace
