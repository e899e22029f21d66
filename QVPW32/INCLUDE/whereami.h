#pragma once
// WHEREAMI: the hide-and-seek activity, the free activity of scene 0. A
// host on a menu offers five pictures; in the chosen one a character hides
// in the next of ten places, which the player's record keeps per picture.
// Everything in the namespace whereami, so that the names other screens
// use for their own functions stay theirs.
#include <cstdint>

namespace whereami {

constexpr int16_t kPictures = 5;
constexpr int16_t kPlaces = 10;

// The hiding place n (0-9) of picture p (1-5): its background and its
// animation.
int16_t PlaceBackground(int16_t p, int16_t n);
int16_t PlaceAnimation(int16_t p, int16_t n);
// The place after n (after 9 back to 0).
inline int16_t NextPlace(int16_t n) { return n >= kPlaces - 1 || n < 0 ? int16_t(0) : int16_t(n + 1); }

// The state kept between visits: the again line said, the menu's music,
// the welcome reached (-1 before the first visit) and each picture's place.
extern int16_t gAgainFlag;
extern int16_t gMusicID;
extern int16_t gWelcomeFlag;
extern int16_t gPictureCount[kPictures + 1];

void startWhereQV();

} // namespace whereami
