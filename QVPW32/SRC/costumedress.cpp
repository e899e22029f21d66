// The costume activity's dressing: the offer order of the items, the
// drawers, and what putting an item on a child records.
#include "costume.h"

#include "dispatch.h"
#include "frame.h"

#include <algorithm>

namespace costume {

// DropArea takes the first entry that overlaps, so the order counts: the third rectangle spans the
// whole of the three after it.
const FRAME hot[7] = {{59, 152, 177, 387},  {434, 247, 528, 388}, {213, 248, 387, 401}, {213, 248, 387, 306},
                      {213, 305, 387, 355}, {213, 355, 387, 401}, {191, 122, 414, 284}};

// Returns an area index, or -1 when nothing overlaps. The carried picture's whole frame is tested
// only while the pointer lies on it; otherwise, or with nothing carried, a one-pixel frame at the
// pointer decides.
int16_t DropArea(const FRAME* carried, int16_t x, int16_t y)
{
    FRAME test{x, y, int16_t(x + 1), int16_t(y + 1)};
    if (carried && cFrameSelected(carried, x, y))
        test = *carried;
    for (int16_t a = kAreaChild0; a <= kAreaDisplay; ++a)
        if (cFrameOverlap(&test, &hot[a]))
            return a;
    return -1;
}

namespace {

// Bounds the offer loops; an offer is always found well before.
constexpr int kOfferTries = 200;

template <int N>
void shuffle(int16_t (&a)[N])
{
    for (int i = 0; i < N; ++i)
        std::swap(a[i], a[xRandom(int16_t(N))]);
}

bool offerable(const Dressing& d, int16_t code)
{
    return !ItemMissing(code) && !ItemWorn(d, code);
}

} // namespace

bool ItemMissing(int16_t code)
{
    return code == 67 || code == 69 || code == 70 || code == 72 || code < 7 || code > 72;
}

// Searches the slots of both children, so an item on one child is not offered for the other.
bool ItemWorn(const Dressing& d, int16_t code)
{
    return std::find(std::begin(d.gCostumeInfo), std::end(d.gCostumeInfo), code) != std::end(d.gCostumeInfo);
}

void shiftCostumes(Dressing& d)
{
    std::rotate(std::begin(d.gClothIndx), std::begin(d.gClothIndx) + 1, std::end(d.gClothIndx));
    d.promptOff[0] = d.promptOff[1] = false;
}

void shiftParts(Dressing& d)
{
    std::rotate(std::begin(d.gPartsIndx), std::begin(d.gPartsIndx) + 1, std::end(d.gPartsIndx));
}

int16_t OfferedItem(const Dressing& d)
{
    return ItemCode(d.gClothIndx[0], d.gPartsIndx[d.gCurrPart]);
}

void ResetDressing(Dressing& d)
{
    d = Dressing{};
    for (int16_t i = 0; i < kCostumes; ++i)
        d.gClothIndx[i] = int16_t(i + 1);
    for (int16_t i = 0; i < kParts; ++i)
        d.gPartsIndx[i] = int16_t(i + 1);
    shuffle(d.gClothIndx);
    shuffle(d.gPartsIndx);
    d.gPrevItem = -1;
    d.gCurrPart = 0;
    // Nothing is worn yet, so only the gaps in the codes matter here; one full turn of the
    // costumes bounds the search.
    for (int i = 0; i < kCostumes && ItemMissing(OfferedItem(d)); ++i)
        shiftCostumes(d);
}

// Clicks on one drawer alternate. The first moves to the next costume; a repeat keeps the costume
// and steps past the front part, so the search below finds the drawer's other part. Setting
// gPrevItem to -1 makes a third click change the costume again. Unsuitable offers go round the
// loop in the same alternation.
int16_t updateCostume(Dressing& d, int16_t drawer)
{
    // The current part first.
    std::rotate(std::begin(d.gPartsIndx), std::begin(d.gPartsIndx) + d.gCurrPart, std::end(d.gPartsIndx));
    d.gCurrPart = 0;
    for (int tries = 0; tries < kOfferTries; ++tries) {
        if (drawer == d.gPrevItem) {
            shiftParts(d);
            d.gPrevItem = -1;
        } else {
            shiftCostumes(d);
            d.gPrevItem = drawer;
        }
        // Drawer 0 accepts part 1 or 4, drawer 1 part 2 or 5. One turn of the parts is the limit.
        for (int turns = 0; turns < kParts && d.gPartsIndx[0] != drawer + 1 && d.gPartsIndx[0] != drawer + 4; ++turns)
            shiftParts(d);
        if (offerable(d, OfferedItem(d)))
            break;
    }
    return OfferedItem(d);
}

// Walks through the parts of the front costume and goes on to the next costume only when they run
// out.
int16_t nextObject(Dressing& d)
{
    for (int tries = 0; tries < kOfferTries; ++tries) {
        if (++d.gCurrPart >= kParts) {
            d.gCurrPart = 0;
            shiftCostumes(d);
        }
        if (offerable(d, OfferedItem(d)))
            break;
    }
    return OfferedItem(d);
}

DropResult DressChild(Dressing& d, int16_t child, int16_t code)
{
    DropResult r{child, false, false, 0};
    d.promptOff[child] = true;
    const int16_t c = ItemCostume(code);
    // An item belonging to the other child is recorded with an offset, which keeps it out of the
    // range the reward test accepts.
    const int16_t v = ItemOwner(code) == child ? c : int16_t(c + kOtherOffset);
    const int16_t layer = ItemLayer(code);
    int16_t* info = d.gCostumeInfo + kLayers * child;
    int16_t* worn = d.gBodyParts[child];
    // A whole-body item fills the three layers with neighbouring codes: 68 leaves 67, 68 and 69.
    if (ItemWholeBody(code)) {
        info[0] = int16_t(code - 1);
        info[1] = code;
        info[2] = int16_t(code + 1);
        worn[0] = worn[1] = worn[2] = v;
    } else {
        // A middle put over a whole-body item takes its bottom off.
        if (layer == 1 && (info[2] == 69 || info[2] == 72)) {
            // Codes 69 and 72 in the bottom slot are what 68 and 71 leave there. Worn and previous
            // both become 0, so the layers match below and no comment falls due.
            info[2] = 0;
            worn[2] = 0;
            d.gPrevParts[child][2] = 0;
        }
        info[layer] = code;
        worn[layer] = v;
    }
    r.otherClothes = v > kCostumes;
    int16_t* prev = d.gPrevParts[child];
    // A comment is due only when the three layers all differ from the set last recorded; one
    // unchanged layer is enough to hold it back.
    bool due = true;
    for (int16_t l = 0; l < kLayers; ++l)
        if (worn[l] == prev[l])
            due = false;
    if (due)
        std::copy(worn, worn + kLayers, prev);
    // Three layers of one costume, with its own child, earn the reward and return before a comment
    // can be asked for.
    if (worn[0] == worn[1] && worn[1] == worn[2] && worn[0] >= 1 && worn[0] <= kCostumes) {
        std::copy(worn, worn + kLayers, prev);
        r.reward = worn[0];
        return r;
    }
    r.comment = due;
    return r;
}

} // namespace costume
