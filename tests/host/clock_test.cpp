/*
 * Checks the virtual clock's 32-bit wrap, the real clock's count and the swap of the clock shared
 * by the process. The last test puts the earlier clock back, so tests after it don't run on
 * virtual time.
 */
#include "host/system/clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(VirtualClock, MovesOnlyWhenAskedAndWraps)
{
    host::VirtualClock c(0xFFFFFFF0u);
    EXPECT_EQ(c.milliseconds(), 0xFFFFFFF0u);
    EXPECT_EQ(c.milliseconds(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x10 is 2^32, which leaves 0 in 32 bits.
    c.advance(0x10);
    EXPECT_EQ(c.milliseconds(), 0u);
    c.wait(25);
    EXPECT_EQ(c.milliseconds(), 25u);
    c.set(0xFFFFFFFFu);
    c.wait(2);
    EXPECT_EQ(c.milliseconds(), 1u);
    // Differences taken across the wrap stay right in 32-bit arithmetic.
    EXPECT_EQ(c.milliseconds() - 0xFFFFFFFFu, 2u);
}

TEST(RealClock, CountsMillisecondsFromItsStart)
{
    host::RealClock c;
    const uint32_t before = c.milliseconds();
    EXPECT_LT(before, 1000u);
    c.wait(20);
    // Only a lower bound: a busy machine may sleep longer.
    EXPECT_GE(c.milliseconds() - before, 20u);
}

TEST(ChosenClock, UseClockSwapsAndReturnsThePrevious)
{
    auto owned = std::make_unique<host::VirtualClock>(500);
    host::VirtualClock* virt = owned.get();
    std::unique_ptr<host::Clock> previous = host::useClock(std::move(owned));
    EXPECT_EQ(&host::clock(), virt);
    EXPECT_EQ(host::timeGetTime(), 500u);
    host::clock().wait(1000);  // never sleeps
    EXPECT_EQ(host::timeGetTime(), 1500u);

    // The virtual clock comes back owned by `back`, so `virt` still points to a live object here.
    std::unique_ptr<host::Clock> back = host::useClock(std::move(previous));
    EXPECT_EQ(back.get(), virt);
    EXPECT_EQ(dynamic_cast<host::VirtualClock*>(&host::clock()), nullptr);
}

} // namespace
