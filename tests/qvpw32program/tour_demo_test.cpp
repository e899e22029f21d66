// The tour on the demo install: every scene with its skill game and free
// activity, the overlays, the last key and the finale in one run, with no
// resource missing, the exit code 0 and the player's record written whole;
// printing off, the activities' print buttons disabled.
#include "tests/qvpw32program/democapture.h"
#include "tests/qvpw32program/demoinstall.h"

#include "formats/user_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qvpw32demo;

TEST(TourDemoTest, TheTourVisitsEveryScreen)
{
    DemoInstall demo("finale");
    const std::string captures = demo.folder() + "/captures";
    std::filesystem::create_directories(captures);
    const std::vector<Line> log = demo.run(walk("tour"), "QVHOST_CAPTURE_DIR='" + captures + "'");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(linesStarting(log, "resource-missing"), std::vector<std::string>{});
    EXPECT_EQ(linesStarting(log, "exit"), std::vector<std::string>{"exit 0"});

    // Each free activity, in the order of the walk's scenes, and each one
    // left for its scene again.
    const std::vector<long> tabs = inputs(log, "key Tab");
    ASSERT_EQ(tabs.size(), 5u);
    const char* const activities[] = {"2900", "2100", "2500", "2300", "28000"};
    const char* const scenes[] = {"8321", "2498", "18055", "21882", "20505"};
    for (size_t i = 0; i < tabs.size(); ++i) {
        const long shown = timeOf(log, std::string("background ") + activities[i] + " " + activities[i], tabs[i]);
        EXPECT_GE(shown, tabs[i]) << activities[i];
        EXPECT_LT(shown, tabs[i] + 1000) << activities[i];
        EXPECT_GT(timeOf(log, std::string("background ") + scenes[i] + " " + scenes[i], shown), shown) << scenes[i];
    }

    // The grown-ups' overlay over the costume activity, and the activity
    // back after it.
    const Capture overlay(captures, "overlay");
    const Capture costume(captures, "costume");
    EXPECT_GT(overlay.differences(200, 100, costume, 200, 100, 240, 150), 1000);

    // Printing is off for the child: every free activity's print button
    // shows its disabled cel, as the zany zoom draws it, and prints
    // nothing (the colouring book's own button: its walk).
    const Capture zoom(captures, "zoom");
    const struct {
        const char* capture;
        int x, y;
    } buttons[] = {{"hide-seek", 590, 5}, {"costume", 100, 410}, {"costume", 465, 410}, {"bodies", 527, 5}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.capture);
        EXPECT_TRUE(Capture(captures, b.capture).sameArea(b.x, b.y, zoom, 590, 5, 40, 40));
    }
    EXPECT_GT(zoom.differences(590, 5, Capture(captures, "paint"), 590, 5, 40, 40), 0);
    EXPECT_EQ(linesStarting(log, "print part"), std::vector<std::string>{});

    // The last key and the finale: the closing shows and the certificate.
    const long plus = inputs(log, "key +").at(0);
    EXPECT_GT(timeOf(log, "background 31000 31000", plus), plus);
    EXPECT_GT(timeOf(log, "background 13999 13999", plus), plus);

    // The signed-in child's record, whole, with the twentieth key.
    std::ifstream in(demo.users() + "user3GP.DAT", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), formats::kUserInfoSize);
    const formats::USER_INFO record = formats::readUserInfo(formats::ByteView{bytes.data(), bytes.size()});
    for (int g = 0; g < formats::kUserGames; ++g)
        for (int l = 0; l < formats::kUserLevels; ++l)
            EXPECT_EQ(record.keyAvail[g][l], 1) << g << " " << l;
}

} // namespace
