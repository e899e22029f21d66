// The auto-reset event: a set stays until one wait takes it.
#include "host/system/event.h"

#include <gtest/gtest.h>

#include <thread>

TEST(AutoResetEvent, ASuccessfulWaitClearsTheEvent) {
    host::AutoResetEvent event(true);
    EXPECT_TRUE(event.tryWait());
    EXPECT_FALSE(event.tryWait());
    event.set();
    // The event holds one state, not a count: setting it twice leaves it set once, so the single
    // wait below takes both and the next try fails.
    event.set();
    event.wait();
    EXPECT_FALSE(event.tryWait());
    event.set();
    event.reset();
    EXPECT_FALSE(event.tryWait());
    EXPECT_FALSE(host::AutoResetEvent().tryWait());
}

TEST(AutoResetEvent, TwoEventsPassTurnsBetweenThreads) {
    host::AutoResetEvent go;
    host::AutoResetEvent ready;
    // A plain int is enough: go and ready hand it back and forth, so the two threads never touch
    // it at once.
    int shared = 0;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            go.wait();
            ++shared;
            ready.set();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        go.set();
        ready.wait();
        EXPECT_EQ(shared, i + 1);
    }
    worker.join();
}
