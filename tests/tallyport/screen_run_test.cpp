// The reporter's screen in the built program, copied into a folder of its
// own with the plug-ins beside it: which plug-ins it takes, the alert and
// end without any, the internal error of a plug-in without its query entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/png.h"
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

// Forty players a00 to a39; a25's name runs on for 200 characters, so that
// the row it stands on is seen from the list's right edge.
TEST_F(ReporterScreenRunTest, FastClicksOnTheScrollArrowEachMoveARowAndNamesStayInTheirColumn)
{
    std::string names;
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::string("a") + char('0' + i / 10) + char('0' + i % 10);
        names += i == 25 ? name + std::string(200, 'W') + "\n" : name + "\n";
    }
    plugins.install("QV1G.pol", names);
    // The down arrow's clicks 100 ms apart: every second one arrives as a
    // double click.
    std::string walk = "at 2000 capture top\n";
    for (int i = 0; i < 25; ++i)
        walk += "after 100 click 397 462\n";
    walk += "after 1000 capture scrolled\nafter 100 close\n";
    folder.text("fast.txt", walk);
    const reportertest::Run result =
        folder.run({{"timeline", folder / "fast.txt"}}, 3000,
                   plugins / std::filesystem::path(QV_TALLYPORT).filename().string());
    EXPECT_EQ(result.exitCode, 0) << hosttest::readText(folder / "out.txt");
    const std::optional<host::PixelBuffer> top = host::readPng(folder / "top.png");
    const std::optional<host::PixelBuffer> scrolled = host::readPng(folder / "scrolled.png");
    ASSERT_TRUE(top && scrolled);
    // Dark pixels of the text in a band of the stage.
    auto ink = [](const host::PixelBuffer& shot, int xL, int yT, int xR, int yB) {
        int n = 0;
        for (int y = yT; y < yB; ++y)
            for (int x = xL; x < xR; ++x) {
                const host::RgbQuad c = shot.colorOf(shot.pixel(x, y));
                n += c.red < 60 && c.green < 60 && c.blue < 60 ? 1 : 0;
            }
        return n;
    };
    // Row 0 (y 233 to 261) shows a25 after 25 rows: its name reaches the
    // column's right part, a short name does not.
    EXPECT_EQ(ink(*top, 320, 233, 381, 261), 0);
    EXPECT_GT(ink(*scrolled, 320, 233, 381, 261), 50);
    // Nothing of it passes the column: not between the column and the
    // scroll bar, not past the bar.
    EXPECT_EQ(ink(*scrolled, 382, 233, 389, 261), ink(*top, 382, 233, 389, 261));
    EXPECT_EQ(ink(*scrolled, 410, 233, 640, 261), ink(*top, 410, 233, 640, 261));
}

} // namespace
