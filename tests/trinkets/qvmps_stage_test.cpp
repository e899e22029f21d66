// The stage of "qvmps run" and its test class "TestBox".
#include "qvmps_stage.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/drawing/surface.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omscrptb.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "tests/ompp/omuitest.h"

namespace {

TEST(QvmpsStage, IsTheDefaultWorldAndMakesTestBoxesOnlyWhenAsked)
{
    uitest::HeadlessWorld headless;
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    for (const bool testClasses : {false, true}) {
        SCOPED_TRACE(testClasses ? "with test classes" : "without");
        QvmpsStage stage(testClasses);
        OMTrinketWorld& world = stage.world();
        EXPECT_EQ(OMTrinketWorld::getDefaultWorld(), &world);
        EXPECT_EQ(world.getRect(), OMRect(0, 0, 640, 480));
        EXPECT_FALSE(world.isHidden());
        OMScriptableObject* made = OMComponentRegistration::createFromString("testbox", "10 20 30 40 5");
        ASSERT_EQ(made != nullptr, testClasses);
        if (!made)
            continue;
        auto* box = dynamic_cast<OMTrinket*>(made);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getBounds(), OMRect(10, 20, 40, 60));
        EXPECT_EQ(box->getRedrawMode(), 2);
        EXPECT_STREQ(box->getProperty("width"), "30");
        EXPECT_NE(box->findEntry("place"), nullptr);
        EXPECT_EQ(box->getEntries().count(), 1 + 5 + 2 + 9) << "born and the base interface only";
        world.update();
        const host::PixelBuffer& shown = host::windowSurface(world.getHandle())->pixels();
        EXPECT_EQ(shown.pixel(15, 25), 5u);
        EXPECT_EQ(shown.pixel(45, 25), 255u);
    }
    EXPECT_EQ(OMComponentRegistration::lookup("TestBox"), nullptr) << "gone with the stage";
}

} // namespace
