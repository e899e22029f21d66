// Delayed links on the virtual clock: they fire once, on the first idle pass
// strictly after the deadline; deleting one before cancels it; a link may
// delete its own timer.
#include "Creative/delayedlink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/system/clock.h"
#include "omapp.h"
#include "omutil.h"
#include "tests/host/virtual_clock_scope.h"

namespace {

std::vector<uint32_t> gFiredAt;
std::unique_ptr<DelayedLink> gOwned;

void note(OMLinkArgument)
{
    gFiredAt.push_back(host::clock().milliseconds());
}

// The usual owner: the handler deletes the timer that fired it.
void noteAndDelete(OMLinkArgument)
{
    note(0);
    gOwned.reset();
}

class DelayedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFiredAt.clear();
        clock_.clock().set(0);
    }
    void TearDown() override { gOwned.reset(); }

    // Idle passes, one per millisecond, until the clock reads `until`.
    void runUntil(uint32_t until)
    {
        while (clock_.clock().milliseconds() < until) {
            clock_.clock().advance(1);
            app_.runIdleHooks();
        }
    }

    hosttest::VirtualClockScope clock_;
    OMApp app_{0, OMRect(0, 0, 640, 480), 8};
    const OMFunctionLink noteLink_{&note, 0};
};

TEST_F(DelayedLinkTest, FiresOnceStrictlyAfterItsDelay)
{
    struct Case {
        int32_t delay;
        uint32_t firstMs;  // the first millisecond whose ticks pass the deadline
    };
    // Ticks are milliseconds x 0.06, cut: tick n + 1 begins at ms ceil((n + 1) / 0.06).
    const Case cases[] = {{0, 17}, {1, 34}, {300, 5017}, {7200, 120017}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        gFiredAt.clear();
        clock_.clock().set(0);
        DelayedLink timer(c.delay, &noteLink_);
        EXPECT_TRUE(timer.isWaiting());
        runUntil(c.firstMs - 1);
        EXPECT_TRUE(gFiredAt.empty());
        runUntil(c.firstMs + 2000);
        EXPECT_EQ(gFiredAt, (std::vector<uint32_t>{c.firstMs}));
        EXPECT_FALSE(timer.isWaiting());
    }
}

TEST_F(DelayedLinkTest, DeletedBeforeItsDeadlineItNeverFires)
{
    auto timer = std::make_unique<DelayedLink>(60, &noteLink_);
    runUntil(900);
    timer.reset();
    runUntil(3000);
    EXPECT_TRUE(gFiredAt.empty());
    EXPECT_EQ(app_.getIdleHooks().count(), 0);
}

TEST_F(DelayedLinkTest, ItsHandlerMayDeleteIt)
{
    const OMFunctionLink link(&noteAndDelete, 0);
    gOwned = std::make_unique<DelayedLink>(300, &link);
    // Another timer after it in the idle list still runs in the same pass.
    DelayedLink later(300, &noteLink_);
    runUntil(6000);
    EXPECT_EQ(gOwned, nullptr);
    EXPECT_EQ(gFiredAt, (std::vector<uint32_t>{5017, 5017}));
}

} // namespace
