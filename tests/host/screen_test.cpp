/*
 * Checks that the screen format is read from the settings until one is set, and again after a
 * reset.
 */
#include "host/system/screen.h"

#include "host/system/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFormat, FollowsTheSettingsUntilSet)
{
    // The settings are shared by the whole program, so they are put back at the end.
    const host::Settings saved = host::settings();
    host::resetScreenFormat();
    host::useSettings(host::Settings::fromPairs({{"screen", "800x600"}, {"depth", "16"}}));
    host::ScreenFormat f = host::screenFormat();
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
    EXPECT_EQ(f.bitsPerPixel, 16);
    EXPECT_EQ(f.planes, 1);

    host::setScreenFormat({1024, 768, 32, 1});
    // Empty settings alone would give 640 and 8, so 1024 and 32 below can only come from the
    // format set.
    host::useSettings(host::Settings::fromPairs({}));
    f = host::screenFormat();
    EXPECT_EQ(f.width, 1024);
    EXPECT_EQ(f.bitsPerPixel, 32);

    host::resetScreenFormat();
    f = host::screenFormat();
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.bitsPerPixel, 8);
    host::useSettings(saved);
}

} // namespace
