/*
 * Checks how a date setting is parsed and how the wall time is derived from it under a virtual or
 * a real clock. Each fixture test installs its own settings through use(), moves the clock, then
 * compares wallTime(), rendered by localTime() and shown(), with a fixed text. A zone west of UTC
 * is set where a mix-up of local time and UTC would otherwise go unseen. Settings, event log and
 * clock are shared by the process, so the fixture puts the settings and clock back after each
 * test.
 */
#include "host/system/wall_clock.h"

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/settings.h"

#include "temp_folder.h"
#include "virtual_clock_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using hosttest::readText;
using hosttest::TempFolder;

std::string shown(const std::tm& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// The machine's zone five hours west of UTC while it lives.
class WestZone {
public:
    // zone_ is initialised before this body runs, so tzset() already reads the new TZ.
    WestZone() { ::tzset(); }
    ~WestZone()
    {
        // The override must end before tzset(); left to the member's own destruction, it would
        // still be in force when the zone is read again.
        zone_.reset();
        ::tzset();
    }

private:
    std::optional<hosttest::ScopedEnv> zone_{std::in_place, "TZ", "XST5"};
};

class WallClockTest : public ::testing::Test {
protected:
    void SetUp() override { saved = host::settings(); }
    void TearDown() override
    {
        host::openEventLog("");
        host::useSettings(saved);
    }
    static void use(std::map<std::string, std::string> pairs)
    {
        host::useSettings(host::Settings::fromPairs(pairs));
    }

    host::Settings saved;
    hosttest::VirtualClockScope clock;
};

TEST(WallClockDateTest, ReadsTheTwoFormsOfADate)
{
    EXPECT_EQ(host::parseDate("2000-01-01"), std::optional<std::time_t>(946684800));
    EXPECT_EQ(host::parseDate("2024-06-01"), std::optional<std::time_t>(1717200000));
    EXPECT_EQ(host::parseDate("2024-02-29T23:59:59"), std::optional<std::time_t>(1709251199));
    EXPECT_EQ(host::parseDate("1970-01-01T00:00:00"), std::optional<std::time_t>(0));
    // Among these are days the month lacks, missing zero padding, a time without seconds, and
    // "+024", which a lenient number parser would take as 24.
    for (const char* bad : {"", "2024-6-01", "2024-06-1", "2023-02-29", "2024-04-31", "2024-13-01", "2024-00-10",
                            "2024-06-00", "2024-06-01T24:00:00", "2024-06-01T12:60:00", "2024-06-01 12:00:00",
                            "2024-06-01T12:00", "1969-12-31", "2038-01-01", "2024/06/01", "+024-06-01"})
        EXPECT_EQ(host::parseDate(bad), std::nullopt) << bad;
}

TEST_F(WallClockTest, TheDateMovesWithTheVirtualClockInUtc)
{
    const WestZone zone;
    use({{"clock", "virtual"}, {"date", "2024-06-01"}});
    // The scope starts the clock at 1000 ms, which would show as one second past midnight.
    clock.clock().set(0);
    EXPECT_EQ(shown(host::localTime(host::wallTime())), "2024-06-01 00:00:00");
    clock.clock().advance(3600 * 1000);
    EXPECT_EQ(shown(host::localTime(host::wallTime())), "2024-06-01 01:00:00");

    // The clock still stands at one hour and the date means the time at clock zero, so 23:59:30
    // plus 1:00:00 falls on the next day.
    use({{"clock", "virtual"}, {"date", "2024-06-01T23:59:30"}});
    EXPECT_EQ(shown(host::localTime(host::wallTime())), "2024-06-02 00:59:30");
}

TEST_F(WallClockTest, TheVirtualClockStartsIn2000)
{
    const WestZone zone;
    use({{"clock", "virtual"}});
    clock.clock().set(0);
    EXPECT_EQ(host::wallTime(), host::kVirtualEpoch);
    EXPECT_EQ(shown(host::localTime(host::wallTime())), "2000-01-01 00:00:00");
}

TEST_F(WallClockTest, TheRealClockReadsTheSystemsTimeInTheMachinesZone)
{
    const WestZone zone;
    // Without the clock setting, wallTime() reads the system's time although the fixture's virtual
    // clock is still installed.
    use({});
    const std::time_t before = std::time(nullptr);
    const std::time_t now = host::wallTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
    EXPECT_EQ(shown(host::localTime(host::kVirtualEpoch)), "1999-12-31 19:00:00");

    // A date under the real clock starts there, in UTC.
    host::useClock(std::make_unique<host::RealClock>());
    // The virtual clock handed back by useClock() was destroyed with the discarded result, so
    // clock.clock() must not be used from here on.
    use({{"date", "2024-06-01T08:00:00"}});
    EXPECT_LE(host::wallTime() - 1717228800, 1);
    EXPECT_EQ(shown(host::localTime(1717228800)), "2024-06-01 08:00:00");
}

TEST_F(WallClockTest, AMalformedDateIsReportedAndTheDefaultUsed)
{
    TempFolder folder;
    host::openEventLog(folder / "events.log");
    use({{"clock", "virtual"}, {"date", "2024-02-30"}});
    clock.clock().set(0);
    testing::internal::CaptureStderr();
    host::checkDateSetting();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("2024-02-30"), std::string::npos);
    EXPECT_EQ(readText(folder / "events.log"), "0 settings-error date 2024-02-30\n");
    EXPECT_EQ(host::wallTime(), host::kVirtualEpoch);

    // A well-formed date and none are not reported.
    for (const char* date : {"2024-02-29", ""}) {
        use({{"date", date}});
        host::checkDateSetting();
    }
    EXPECT_EQ(readText(folder / "events.log"), "0 settings-error date 2024-02-30\n");
}

} // namespace
