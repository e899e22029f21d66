// The reporter on the demo install: scripts/demo.sh --headless over this
// build starts it in C:\install\reporter\, where it shows its backdrop,
// names itself in the trace, chimes, sends a report and opens the web
// service along its walk, and ends with the walk's close.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include "host/ui/png.h"
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

namespace {

TEST(ReporterDemoTest, TheWalkSendsAReportAndOpensTheWebService)
{
    hosttest::TempFolder temp;
    std::filesystem::create_directory(temp / "tmp");
    // The single-instance lock in the test's folder, apart from other runs;
    // the form files in it too.
    const std::string command = "cd '" + temp.path() + "' && XDG_RUNTIME_DIR='" + temp.path() + "' TMPDIR='" +
                                (temp / "tmp") + "' QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR + "' bash '" +
                                QV_SOURCE_DIR + "/scripts/demo.sh' --no-build --headless --program tallyport" +
                                " --players family --out out >out.txt 2>&1";
    ASSERT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(temp / "out.txt");

    const std::string reporter = temp / "out/c/install/reporter";
    EXPECT_EQ(hosttest::readText(reporter + "/debug.txt"), "tallyport\n");
    const std::string events = hosttest::readText(temp / "out/events.log");
    EXPECT_EQ(events.find("message-box"), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 0\n"), std::string::npos) << events;
    EXPECT_NE(events.find(" sound 10002\n"), std::string::npos) << "the start-up chime";

    // One form, for bea, opened in the browser; then the web service.
    std::vector<std::string> forms;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "tmp"))
        forms.push_back(entry.path().string());
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_NE(events.find(" url-open " + forms[0] + " (not started)\n"), std::string::npos) << events;
    EXPECT_NE(events.find(" url-open https://lantern-nook.example.com/ (not started)\n"), std::string::npos)
        << events;
    const std::string page = hosttest::readText(forms[0]);
    EXPECT_NE(page.find("action=\"https://progress.example.com/personalization\">"), std::string::npos) << page;
    EXPECT_NE(page.find("name=user value=\"bea\""), std::string::npos) << page;

    // The backdrop fills the stage: the screen is neither the frame's black
    // nor the bare stage's white.
    const std::optional<host::PixelBuffer> shot = host::readPng(temp / "out/captures/tallyport/screen.png");
    ASSERT_TRUE(shot);
    const host::RgbQuad corner = shot->colorOf(shot->pixel(4, 4));
    EXPECT_NE(corner, (host::RgbQuad{0, 0, 0, 0}));
    EXPECT_NE(corner, (host::RgbQuad{255, 255, 255, 0}));
    // Both dialogs were shown and captured.
    for (const char* name : {"send-dialog", "lantern-dialog"})
        EXPECT_TRUE(host::readPng(temp / ("out/captures/tallyport/" + std::string(name) + ".png"))) << name;
}

// A browser command that fails, at once or after the reporter has ended, is
// the platform's failure: the chain's code stays the reporter's 0, the
// command's own words go to the event log and not to the terminal, and a
// report the browser did not get is named on the terminal and in the log.
TEST(ReporterDemoTest, AFailingBrowserLeavesTheChainsCodeAndTheReportsPathIsSaid)
{
    struct Row {
        const char* what;
        const char* waits;  // before the command fails
        bool toldAtOnce;
    };
    for (const Row& row : {Row{"fails at once", "", true}, Row{"fails after the reporter ended", "sleep 3", false}}) {
        hosttest::TempFolder temp;
        std::filesystem::create_directory(temp / "tmp");
        const std::string install = "cd '" + temp.path() + "' && XDG_RUNTIME_DIR='" + temp.path() +
                                    "' QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR + "' bash '" + QV_SOURCE_DIR +
                                    "/scripts/demo.sh' --no-build --headless --program tallyport --players family" +
                                    " --out out >install.txt 2>&1";
        ASSERT_EQ(testsupport::runCommand(install), 0) << hosttest::readText(temp / "install.txt");
        const std::string browser = temp / "browser";
        hosttest::writeText(browser, std::string("#!/bin/sh\n") + row.waits +
                                         "\necho \"no browser for $1\"\necho \"not found\" >&2\nexit 3\n");
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        std::string registry = hosttest::readText(temp / "out/registry-all.txt");
        const std::string command = "@=\"xdg-open \\\"%1\\\"\"";
        ASSERT_NE(registry.find(command), std::string::npos) << registry;
        registry.replace(registry.find(command), command.size(), "@=\"" + browser + " \\\"%1\\\"\"");
        hosttest::writeText(temp / "registry.txt", registry);

        const std::string out = temp / "out";
        // The install's settings (demo.env) with the registry of the test.
        const std::string run = "cd '" + out + "/c/install/reporter' && QVHOST_DRIVE_C='" + out + "/c' QVHOST_DRIVE_E='" +
                                out + "/e' QVHOST_INSTALL='" + out + "/c/install' QVHOST_WINDOWS='" + out +
                                "/c/windows' QVHOST_PROGRAMS='" + QV_BINARY_DIR + "/programs' XDG_RUNTIME_DIR='" +
                                temp.path() + "' TMPDIR='" + (temp / "tmp") + "' QVHOST_REGISTRY='" +
                                (temp / "registry.txt") +
                                "' QVHOST_BROWSER=run QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual QVHOST_TIMELINE='" +
                                out + "/timelines/%p/walk.txt' QVHOST_EVENT_LOG='" + (temp / "events.log") + "' '" +
                                QV_BINARY_DIR + "/tools/qvchain' -- '" + QV_BINARY_DIR +
                                "/programs/tallyport' >chain.txt 2>'" + (temp / "terminal.txt") + "'";
        EXPECT_EQ(testsupport::runCommand(run), 0) << row.what;
        const std::string terminal = hosttest::readText(temp / "terminal.txt");
        const std::string events = hosttest::readText(temp / "events.log");
        std::vector<std::string> forms;
        for (const auto& entry : std::filesystem::directory_iterator(temp / "tmp"))
            forms.push_back(entry.path().string());
        ASSERT_EQ(forms.size(), 1u) << row.what;
        EXPECT_EQ(terminal.find("not found"), std::string::npos) << row.what << "\n" << terminal;
        if (row.toldAtOnce) {
            EXPECT_NE(events.find(" url-open-output no browser for " + forms[0] + "\n"), std::string::npos) << events;
            EXPECT_NE(events.find(" url-open-output not found\n"), std::string::npos) << events;
            EXPECT_NE(events.find(" url-open-failed " + forms[0] + " exit 3\n"), std::string::npos) << events;
            EXPECT_NE(terminal.find("tallyport: the report is in " + forms[0] + "\n"), std::string::npos) << terminal;
        } else {
            EXPECT_NE(events.find(" url-open " + forms[0] + "\n"), std::string::npos) << events;
        }
        EXPECT_EQ(hosttest::readText(out + "/c/install/reporter/chain.txt").find(" browser "), std::string::npos);
    }
}

// The colour of a capture's pixel.
host::RgbQuad colourAt(const host::PixelBuffer& shot, int32_t x, int32_t y)
{
    return shot.colorOf(shot.pixel(x, y));
}

// The rows of the player list (x 239 to 381, 28 pixels each from y 233)
// that hold red text.
std::vector<int> redRows(const host::PixelBuffer& shot)
{
    std::vector<int> rows;
    for (int row = 0; row < 8; ++row) {
        bool red = false;
        for (int y = 233 + 28 * row; y < 233 + 28 * row + 20 && !red; ++y) {
            for (int x = 239; x < 381 && !red; ++x) {
                const host::RgbQuad c = colourAt(shot, x, y);
                red = c.red > 200 && c.green < 60 && c.blue < 60;
            }
        }
        if (red)
            rows.push_back(row);
    }
    return rows;
}

TEST(ReporterDemoTest, TheBrowseWalkShowsTheFamilyThroughThePreschoolPlugIn)
{
    hosttest::TempFolder temp;
    const std::string command = "cd '" + temp.path() + "' && XDG_RUNTIME_DIR='" + temp.path() +
                                "' QV_DEMO_BUILD_DIR='" + QV_BINARY_DIR + "' bash '" + QV_SOURCE_DIR +
                                "/scripts/demo.sh' --no-build --headless --program tallyport --players family" +
                                " --walk browse --out out >out.txt 2>&1";
    ASSERT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(temp / "out.txt");
    const std::string events = hosttest::readText(temp / "out/events.log");
    EXPECT_EQ(events.find("message-box"), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 0\n"), std::string::npos) << "OK of the exit dialog ends the program";

    auto shot = [&](const char* name) {
        std::optional<host::PixelBuffer> png = host::readPng(temp / ("out/captures/tallyport/" + std::string(name) + ".png"));
        EXPECT_TRUE(png) << name;
        return png ? *png : host::PixelBuffer();
    };
    // Sorted without regard to case, bea is the second of Ava, bea, eli,
    // Iris, liam, Maya, Noah, Owen, Theo and zoe: chosen, only her row is red.
    EXPECT_EQ(redRows(shot("scrolled")), std::vector<int>{});
    EXPECT_EQ(redRows(shot("child")), std::vector<int>{1});
    // The dialog's panel covers the screen's corner of the list while open.
    const host::RgbQuad open = colourAt(shot("exit-dialog"), 160, 90);
    const host::RgbQuad closed = colourAt(shot("cancelled"), 160, 90);
    EXPECT_NE(open, closed);
    EXPECT_EQ(closed, colourAt(shot("child"), 160, 90));
}

} // namespace
