// Hide-and-seek's places: each picture's ten hiding places, their
// backgrounds and animations, taken in turn.
#include "QVPW32/INCLUDE/whereami.h"

#include <gtest/gtest.h>

namespace {

using namespace whereami;

TEST(WhereAmIPlaceTest, EachPictureHasTenPlacesInTurn)
{
    // Picture 1's places: 0-4 on its own background, 5-9 on the second.
    const int16_t animations[kPlaces] = {2121, 2122, 2123, 2124, 2125, 3121, 3122, 3123, 3124, 3125};
    for (int16_t n = 0; n < kPlaces; ++n) {
        EXPECT_EQ(PlaceAnimation(1, n), animations[n]) << n;
        EXPECT_EQ(PlaceBackground(1, n), n < 5 ? 2120 : 3120) << n;
    }
    const struct {
        int16_t p, background, animation;
    } lastPlaces[] = {{2, 3150, 3155}, {3, 3110, 3115}, {4, 3140, 3145}, {5, 3130, 3135}};
    for (const auto& c : lastPlaces) {
        EXPECT_EQ(PlaceBackground(c.p, 9), c.background);
        EXPECT_EQ(PlaceAnimation(c.p, 9), c.animation);
    }
    int16_t n = 0;
    for (int16_t i = 1; i <= kPlaces; ++i) {
        n = NextPlace(n);
        EXPECT_EQ(n, i % kPlaces);
    }
}

} // namespace
