#pragma once
// COSTUME: the costume activity, the free activity of scene 3, and its
// dressing. Two children stand on either side of a three-drawer cabinet;
// eleven costumes of six items each (head, middle and bottom for each
// child) are offered one item at a time on the display above the drawers
// and carried onto a child. The dressing's bookkeeping is pure and lives
// here; the activity's screen, talk and handlers are in costume.cpp. All in
// the namespace costume, so that the names other screens use for their own
// functions stay theirs.
#include "qmxtypes.h"

#include <cstdint>

namespace costume {

// The areas: child 0, child 1, the display above the drawers, drawers 0-2
// (layers 0-2), the middle of the screen.
enum : int16_t { kAreaChild0 = 0, kAreaChild1 = 1, kAreaDisplay = 2, kAreaDrawer0 = 3, kAreaMiddle = 6 };
extern const FRAME hot[7];

// Where a drop at (x, y) lands: the carried picture's frame when it holds
// the point, else the point alone, tested against child 0, child 1 and the
// display in that order; -1 beside them all.
int16_t DropArea(const FRAME* carried, int16_t x, int16_t y);

constexpr int16_t kCostumes = 11;
constexpr int16_t kParts = 6;
constexpr int16_t kLayers = 3;
// Worn values: 0 the child's own clothes, c costume c from its own items,
// c + kOtherOffset costume c from the other child's.
constexpr int16_t kOtherOffset = 12;

// Item code of costume c (1-11) and part p (1-6).
inline int16_t ItemCode(int16_t c, int16_t p) { return int16_t(6 * c + p); }
inline int16_t ItemCostume(int16_t code) { return int16_t((code - 1) / 6); }
inline int16_t ItemPart(int16_t code) { return int16_t(code - 6 * ItemCostume(code)); }
// Parts 1-3 are child 0's, 4-6 child 1's.
inline int16_t ItemOwner(int16_t code) { return ItemPart(code) <= 3 ? 0 : 1; }
inline int16_t ItemLayer(int16_t code) { return int16_t((ItemPart(code) - 1) % 3); }
// 67, 69, 70 and 72 do not exist.
bool ItemMissing(int16_t code);
// 68 and 71 fill all three layers.
inline bool ItemWholeBody(int16_t code) { return code == 68 || code == 71; }

// The dressing's state.
struct Dressing {
    int16_t gBodyParts[2][kLayers];
    int16_t gPrevParts[2][kLayers];
    int16_t gCostumeInfo[2 * kLayers];
    int16_t gClothIndx[kCostumes];
    int16_t gPartsIndx[kParts];
    int16_t gCurrPart;
    int16_t gPrevItem;
    // A child's costume prompt is off once it got an item of the offered
    // costume, until the costume order turns.
    bool promptOff[2];
};

// Nothing worn, both orders shuffled, the first costume turned past the
// missing codes.
void ResetDressing(Dressing& d);
void shiftCostumes(Dressing& d);
void shiftParts(Dressing& d);
bool ItemWorn(const Dressing& d, int16_t code);
// The item on the display.
int16_t OfferedItem(const Dressing& d);
// An item of the drawer's layer (0-2); its code.
int16_t updateCostume(Dressing& d, int16_t drawer);
// The next item; its code.
int16_t nextObject(Dressing& d);

// What a drop on a child did.
struct DropResult {
    int16_t child;
    bool otherClothes;  // the other child's item: a line about it
    bool comment;       // the outfit changed on every layer: a comment
    int16_t reward;     // the completed costume (1-11), 0 none
};

// The item (code) goes on the child: values and codes recorded, the
// outfit test made; the next item is not offered here.
DropResult DressChild(Dressing& d, int16_t child, int16_t code);

// The activity's state kept between visits.
extern int16_t gWelcomeFlag;
extern int16_t gMusicID;

void startCostume();

} // namespace costume
