// The module's screens run by the dispatcher: the closing sequence right
// after a sign-in (the two closing slide shows, the credits and the
// certificate with the signed-in child's name, printed only when the child's
// print setting is on, then back to where the sequence was started from),
// and the sign-in after the opening using the pre-assessment's results up
// only once the new record is written.
#include "screensfixture.h"
#include "savefailure.h"

#include "gateway.h"
#include "mapdriver.h"
#include "opening.h"
#include "userglobals.h"
#include "playerrec.h"
#include "syscheck.h"
#include "usersdb.h"

#include "tests/qmx/screencolours.h"

#include "qmxfont.h"
#include "qmxtrace.h"

#include "formats/user_info.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/ui/png_file.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/variables_writer.h"

#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>

using namespace screenstest;

namespace {

TEST_F(ScreensTest, TheChainEndsWhereItWasStartedAndPrintsOnlyWhenAllowed)
{
    struct Row {
        const char* what;
        int16_t cameFrom;
        int16_t print;
        std::vector<std::string> flow;
    };
    const std::vector<std::string> chain = {"nextScreen 31000 transition 2", "nextScreen 31400 transition 0",
                                            "nextScreen 32000 transition 0"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = chain;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Row rows[] = {
        {"from the map, printing on", 0, 1, with({"nextScreen 13999 transition 0", "MapDriver"})},
        {"from a gateway, printing off", 1, 0,
         with({"nextScreen 13999 transition 0", "GateWayDriver"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        resetProgramGlobals();
        QMXTraceCalls().clear();
        writeRecord(row.print);
        cameFrom = row.cameFrom;
        gToGWfrom = 0;
        gCameToMenuFrom = 0;
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().dataFile = kept.dataFile;
        startWorld("at 2300 capture certificate\nat 2400 click 10 10\nat 2700 close\nafter 300 key j\n",
                   {{"printer", "pdf"}, {"print-dir", prints_.path()}}, captures_.path());
        EXPECT_EQ(runWinMain(), 0);

        EXPECT_EQ(flow(), row.flow);
        // Each slide with a picture drawn at its place and shown, the last
        // ones included.
        EXPECT_EQ(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), "cViewAnim 100 80 300 230"), 4);
        const std::string log = eventLog();
        const size_t closing = log.find(" background 31000 31000\n");
        const size_t closing2 = log.find(" background 31400 31400\n");
        const size_t credits = log.find(" background 32000 32000\n");
        const size_t certificate = log.find(" background 13999 13999\n");
        ASSERT_NE(closing, std::string::npos) << log;
        EXPECT_LT(closing, log.find(" music 3902\n")) << log;
        EXPECT_LT(closing, closing2) << log;
        EXPECT_LT(closing2, log.find(" music 3903\n")) << log;
        EXPECT_LT(closing2, credits) << log;
        EXPECT_LT(credits, log.find(" music 30999\n")) << log;
        EXPECT_LT(credits, certificate) << log;
        // This data file holds no map and no gateway: only their objects may
        // be missing.
        EXPECT_EQ(log.substr(0, certificate).find("resource-missing"), std::string::npos) << log;
        const size_t print = log.find(" print document ");
        EXPECT_EQ(print != std::string::npos, row.print == 1) << log;
        EXPECT_EQ(log.find(" print document ", print == std::string::npos ? 0 : print + 1), std::string::npos);
        if (row.print) {
            EXPECT_LT(certificate, print);
        }
        EXPECT_EQ(gToGWfrom, row.cameFrom == 1 ? 2 : 0);
        EXPECT_EQ(gCameToMenuFrom, row.cameFrom == 1 ? 0 : 1);
        EXPECT_EQ(gFont36, kNoFont);

        // The name in colour 22, centred on x 320, its baseline at 275: the
        // test font's characters are 3 x 6 blocks 4 pixels apart.
        const auto shot = host::readPngFile(captures_ / "certificate.png", host::PngKind::Rgb);
        ASSERT_TRUE(shot);
        const shelltest::Rgb ink = shelltest::plainColour(22);
        int left = 640, right = -1, top = 480, bottom = -1;
        for (int y = 0; y < shot->height; ++y) {
            for (int x = 0; x < shot->width; ++x) {
                const uint8_t* p = &shot->bytes[size_t(y * shot->width + x) * 3];
                if (shelltest::Rgb{p[0], p[1], p[2]} == ink) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const int width = 4 * int(std::strlen(kName));
        EXPECT_EQ(left, 320 - width / 2);
        EXPECT_EQ(right, 320 - width / 2 + width - 2);
        EXPECT_GE(top, 275 - 8);
        EXPECT_LT(bottom, 275);
    }
}

// Waiting results replace only the record of the child they were made for,
// and at most once: the flag is emptied before the record takes them.
TEST_F(ScreensTest, WaitingResultsReachOnlyTheirChildAndAtMostOnce)
{
    struct Row {
        const char* what;
        const char* child;
        bool recordWritable;
        bool saves;
        bool used;
        const char* flagAfter;
    };
    const Row rows[] = {
        {"made for this child", "user3", true, true, true, "empty"},
        {"the record cannot be written", "user3", false, true, true, "empty"},
        {"made for another child", "user7", true, true, false, "empty"},
        {"no child named", nullptr, true, true, false, "empty"},
        // Two starts: the record is never replaced while the flag stays.
        {"GLOBALS.DAT cannot be written", "user3", true, false, false, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeRecord(1);
        writeGlobals(row.child);
        if (!row.recordWritable) {
            // A folder where the record file belongs.
            std::filesystem::remove(players_ / "users/user3GP.dat");
            std::filesystem::create_directory(players_ / "users/user3GP.dat");
        }
        host::setSafeSaveProbe(row.saves ? nullptr : &programtest::diskFull);
        for (int start = 0; start < (row.saves ? 1 : 2); ++start) {
            SCOPED_TRACE(start);
            resetProgramGlobals();
            const dispatchprogram::Program kept = dispatchprogram::program();
            dispatchprogram::reset(false);
            dispatchprogram::program().logo = opening;
            dispatchprogram::program().dataFile = kept.dataFile;
            startWorld("at 3000 close\nafter 300 key j\n");
            EXPECT_EQ(runWinMain(), 0);
            gCloseDB();
            const std::string log = eventLog();
            // The introduction plays only for a replaced record.
            EXPECT_EQ(log.find(" background 10400 10400\n") != std::string::npos, row.used) << log;
            EXPECT_NE(log.find(" background 10000 10000\n"), std::string::npos) << log;

            std::vector<uint8_t> bytes;
            ASSERT_TRUE(tools::readFileBytes(players_ / "users/globals.dat", bytes));
            std::string flag;
            for (size_t at = 4; at + 68 <= bytes.size(); at += 68)
                if (std::strcmp(reinterpret_cast<const char*>(&bytes[at]), "preAssessment") == 0)
                    flag = reinterpret_cast<const char*>(&bytes[at + 32]);
            EXPECT_EQ(flag, row.flagAfter);
            if (row.recordWritable) {
                ASSERT_TRUE(tools::readFileBytes(players_ / "users/user3GP.dat", bytes));
                const formats::USER_INFO record = formats::readUserInfo({bytes.data(), bytes.size()});
                EXPECT_EQ(record.zntOn, row.used ? 1 : 0);
                // act1 3 is game 2's level 2.
                EXPECT_EQ(record.level[2], row.used ? 2 : 0);
            }
        }
        host::setSafeSaveProbe(nullptr);
        std::filesystem::remove_all(players_ / "users/user3GP.dat");
    }
}

} // namespace
