// The shape game's board: the two cubbies and their slots, the object the
// host puts into a slot at levels 0 and 1 and the rejection of a wrong
// one, the floor and the drag and drop of levels 2 and 3, the banners that
// name a cubby's category, and the keyboard's hiliter.
#include "shipshape.h"

#include "dispatch.h"

#include "animlist.h"
#include "frame.h"
#include "lipsutil.h"
#include "wapplic.h"

#include <algorithm>

namespace ship {

// Slots 0 to 2 are the left cubby and 3 to 5 the right, each from the bottom up. The middle slot
// stands 20 pixels further in until the cubby is straightened.
const int16_t cubby1Pos[3][2] = {{79, 295}, {99, 225}, {79, 155}};
const int16_t cubby2Pos[3][2] = {{467, 295}, {447, 225}, {467, 155}};
const int16_t objectPos[kObjects][2] = {
    {320, 228}, {309, 229}, {302, 231}, {304, 230}, {300, 231}, {307, 231}, {309, 229}, {309, 229}, {309, 229},
    {309, 229}, {318, 231}, {290, 228}, {315, 231}, {315, 231}, {315, 231}, {320, 227}, {308, 231}, {307, 231},
    {317, 231}, {306, 231}, {321, 231}, {309, 231}, {323, 231}, {314, 231}, {318, 231}, {316, 227}, {314, 231},
    {300, 231}, {309, 229}, {325, 231}, {302, 231}, {302, 231}, {306, 231}, {307, 231}, {331, 231}, {331, 231},
    {331, 231}, {331, 231}, {328, 231}, {328, 231}, {328, 231}, {293, 231}, {316, 231}, {316, 231}, {320, 231},
    {316, 231}, {300, 231}};
// Each row is x, y and the picture's entry: six floor places, then the left and the right cubby
// from the bottom up. setupHiliter finds the row from where the object stands.
const int16_t hiliterPos[12][3] = {{205, 307, 11}, {281, 307, 10}, {351, 307, 12}, {205, 377, 11},
                                   {281, 377, 10}, {351, 377, 12}, {97, 300, 13},  {117, 230, 13},
                                   {97, 160, 13},  {467, 300, 13}, {447, 230, 13}, {467, 160, 13}};
// The middle of the bottom edge of an object standing there, not a corner.
const int16_t floorPlace[kFloorPlaces][2] = {{248, 348}, {318, 348}, {388, 348},
                                              {248, 418}, {318, 418}, {388, 418}};

ACT* objectInfo;
// In spite of the name this holds the number of the piece standing on each place, and 0 when the
// place is free. stackAvail does the same for the slots.
int16_t floorAvail[kFloorPlaces];
int16_t stackAvail[kSlots];
int16_t stackSelected;
// Above 0 the piece being dragged, 0 for none. -1 says a piece has just gone into a cubby, and
// checkSort turns that into a check of the board.
int16_t gDragIndx;
// The frames the button has been held, up to kMaxDragCount; -1 asks dragFrame to put the piece
// down.
int16_t gDragCount;
int16_t gDragX;
int16_t gDragY;
FRAME objectDst;
FRAME objectLoc;
int16_t objectMoved;
// Steps left in a banner's move: positive while it comes down, negative while it goes up, 0 when
// it is still.
int16_t bannerAnim[2];
int16_t bannerYB[2];
// The hilited piece counted from kFirstPiece, -1 for none. gFloorIndx is something else: the
// place, from 0 to 11, where the keyboard's search stands.
int16_t gHiliterIndx = -1;
int16_t gFloorIndx = -1;
int16_t prevSeq;

namespace {

constexpr int16_t kEntryBanner = 2;
constexpr int16_t kEntrySlots = 4;
constexpr int16_t kEntryRejectPicture = 8;
constexpr int16_t kEntryHiliter = 13;
constexpr int16_t kEntrySharedIcon = 27;
constexpr int16_t kFirstBanner = 6;
constexpr int16_t kFirstIcon = 16;
constexpr int16_t kFirstMaskPicture = 25;
constexpr int16_t kStillStep = 4;
constexpr int16_t kRightStep = 2;
constexpr int16_t kWrongStep = 8;
constexpr int16_t kStraighten = 10;
constexpr int16_t kSlotInset = 18;
constexpr int16_t kSlotFloat = 6;
constexpr int16_t kGlideTicks = 5;
constexpr int16_t kHeldFrames = 15;
constexpr int16_t kMaxDragCount = 30;
constexpr int16_t kStageW = 640;
constexpr int16_t kStageH = 480;
constexpr int16_t kWaiting = 21;
constexpr int16_t kSharedWord = 24116;
constexpr int16_t kSlotSound = 3045;
constexpr int16_t kBannerSound = 4503;
constexpr int16_t kRejectSound = 4504;
constexpr int16_t kRejectLate = 4411;
constexpr int16_t kHandSound = 4412;
constexpr int16_t kBannerPos[2][2] = {{88, 50}, {436, 57}};
constexpr int16_t kRightIconShift = 348;

// The object pressed has become the copy in hand (the frame after the
// press).
bool dragStarted;

ACT& piece(int16_t k)
{
    return gObject[k];
}

int16_t codeOf(int16_t k)
{
    // An empty place is stored as 0, which falls below kFirstObject here and gives code 0 instead
    // of reading outside the stack.
    const int i = kFirstObject + k - kFirstPiece;
    return i >= kFirstObject && i < kStackSize ? objectStack[i] : 0;
}

int16_t width(const FRAME& f)
{
    return int16_t(f.xR - f.xL);
}

int16_t height(const FRAME& f)
{
    return int16_t(f.yB - f.yT);
}

// The object's next image and origin moved by (dx, dy).
void shift(ACT* o, int16_t dx, int16_t dy)
{
    if (!placed(o))
        return;
    o->x = int16_t(o->x + dx);
    o->y = int16_t(o->y + dy);
    // The origin and the frame move together; if one were left behind, the next step of the
    // animation would jump.
    cOffsetFrame(&o->next->f, dx, dy);
}

// The next image placed with its frame's top-left at (x, y).
void placeAt(ACT* o, int16_t x, int16_t y)
{
    if (placed(o))
        shift(o, int16_t(x - o->next->f.xL), int16_t(y - o->next->f.yT));
}

// The object no longer has an animation; what it shows is erased at the
// next update.
void empty(ACT* o)
{
    if (placed(o))
        o->next->cel = kStepEnd;
    o->anim = nullptr;
}

// dst takes src's animation and images (its own image records).
void copyObject(ACT& dst, const ACT& src)
{
    dst = src;
    if (!src.curr || !src.next)
        return;
    // The plain copy leaves curr and next pointing into src's own images. They are set to the same
    // places in dst: a pointer to src.i[1] becomes one to dst.i[1].
    dst.curr = &dst.i[src.curr - src.i];
    dst.next = &dst.i[src.next - src.i];
}

bool inside(const FRAME& f, int16_t x, int16_t y)
{
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

// A slot's frame; empty when its picture is missing.
FRAME slotFrame(int16_t slot)
{
    return placed(&piece(slot)) ? piece(slot).next->f : FRAME{};
}

int16_t homeX(int16_t side)
{
    return side == 0 ? cubby1Pos[0][0] : cubby2Pos[0][0];
}

// A free slot of slot's cubby: up from slot, or down from a top slot,
// wrapping; -1 when all three are taken.
template <typename Taken>
int16_t freeSlot(int16_t slot, Taken taken)
{
    const int16_t base = slot < 3 ? 0 : 3;
    // From slot 4 the order is 4, 5, 3. From top slot 2 the step of 2 gives 2, 1, 0, so an object
    // let go at the top settles downward.
    const int16_t step = slot % 3 == 2 ? 2 : 1;
    int16_t s = slot;
    for (int t = 0; t < 3; ++t) {
        if (!taken(s))
            return s;
        s = int16_t(base + (s - base + step) % 3);
    }
    return -1;
}

// The destination in a slot: its frame with the inner edge moved in.
FRAME slotDestination(int16_t slot)
{
    FRAME f = slotFrame(slot);
    if (slot < 3)
        f.xL = int16_t(f.xL + kSlotInset);
    else
        f.xR = int16_t(f.xR - kSlotInset);
    return f;
}

// The frame's top-left centring a picture of size w x h in dst, its
// bottom kSlotFloat above dst's.
void centreIn(const FRAME& dst, int16_t w, int16_t h, int16_t* x, int16_t* y)
{
    *x = int16_t(dst.xL + (width(dst) - w) / 2);
    *y = int16_t(dst.yB - kSlotFloat - h);
}

// The object's sound when picked up or selected.
void objectPicked(int16_t k, bool selected)
{
    const int16_t code = codeOf(k);
    int16_t sound = 0;
    // An object with a subcategory speaks its generic word, others their own name. The word is
    // remembered only for a pick by the mouse, which passes selected as true.
    if (subCategory(code)) {
        sound = genericWord(subCategory(code));
        if (selected)
            gSndSelected = sound;
    } else if (objectNumber(code) < kObjects) {
        sound = sndObject[objectNumber(code)];
    }
    if (sound)
        SoundStart(sound);
}

// The copy in hand stops being drawn; the update erases it.
void releaseHand()
{
    if (placed(&piece(kHandObject)))
        piece(kHandObject).next->cel = kStepEnd;
    objectInfo = nullptr;
}

// The drag begins: the copy in hand, the object itself no longer drawn,
// its floor place free.
void startDrag(int16_t k)
{
    ACT& hand = piece(kHandObject);
    copyObject(hand, piece(k));
    objectInfo = &hand;
    // Only the animation is taken away. The images keep the old frame, which releaseObject and
    // dropObject need to find where the piece came from.
    piece(k).anim = nullptr;
    gDragIndx = k;
    gDragCount = 0;
    dragStarted = true;
    // A floor place is given up at once, but a cubby slot stays taken until releaseObject frees
    // it.
    for (int16_t& f : floorAvail)
        if (f == k)
            f = 0;
}

// The object k back in play showing the copy's picture, its next image at
// (x, y).
void settle(int16_t k, int16_t x, int16_t y)
{
    ACT& o = piece(k);
    const ACT& hand = piece(kHandObject);
    o.anim = hand.anim;
    // The piece takes the hand's current image and is then moved in its next image alone, so the
    // update sees the change from where the hand was to where the piece now stands.
    if (hand.curr)
        *o.curr = *hand.curr;
    *o.next = *o.curr;
    o.x = hand.x;
    o.y = hand.y;
    placeAt(&o, x, y);
    releaseHand();
}

int16_t placeAtPoint(int16_t x, int16_t y, int16_t halfWidth, int16_t above, int16_t below)
{
    for (int16_t p = 0; p < kFloorPlaces; ++p) {
        // With 35, 65 and 5 place 0 covers x from 213 to 282 and y from 283 to 352. The places are
        // 70 apart, so these boxes meet without a gap or an overlap.
        const FRAME r{int16_t(floorPlace[p][0] - halfWidth), int16_t(floorPlace[p][1] - above),
                      int16_t(floorPlace[p][0] + halfWidth), int16_t(floorPlace[p][1] + below)};
        if (inside(r, x, y))
            return p;
    }
    return -1;
}

int16_t slotAtPoint(int16_t x, int16_t y)
{
    for (int16_t s = 0; s < kSlots; ++s)
        if (placed(&piece(s)) && inside(slotFrame(s), x, y))
            return s;
    return -1;
}

// A w x h frame's top-left centred on floor place p, bottom on its line.
void onFloor(int16_t p, int16_t w, int16_t h, int16_t* x, int16_t* y)
{
    *x = int16_t(floorPlace[p][0] - w / 2);
    *y = int16_t(floorPlace[p][1] - h);
}

// The order is fixed: the release fills the slot, checkBanner straightens or loosens the cubbies,
// and checkSort then reads that result.
void releaseAt(int16_t x, int16_t y)
{
    releaseObject(x, y);
    checkBanner();
    checkSort();
}

int16_t hiliterObject(int16_t position)
{
    if (position < kFloorPlaces)
        return floorAvail[position];
    // The keyboard goes through each cubby from the top: positions 6, 7, 8 are slots 2, 1, 0, and
    // 9, 10, 11 are slots 5, 4, 3.
    if (position < 9)
        return stackAvail[8 - position];
    return stackAvail[3 + 11 - position];
}

void banner(int16_t side, int16_t step)
{
    ACT* b = &piece(int16_t(kFirstBanner + side));
    show(b, entry(int16_t(kEntryBanner + side)), kBannerPos[side][0], kBannerPos[side][1], step);
}

void moveBanner(int16_t side, int16_t bottom)
{
    ACT* b = &piece(int16_t(kFirstBanner + side));
    if (!placed(b))
        return;
    // The banner is set by its bottom edge, and the icon moves by the same distance to stay in its
    // place on the banner.
    const int16_t dy = int16_t(bottom - b->next->f.yB);
    shift(b, 0, dy);
    ACT* icon = &piece(int16_t(kFirstIcon + side));
    if (icon->anim)
        shift(icon, 0, dy);
}

// The cubby's name as the banner speech's first word.
void nameCubby(int16_t side)
{
    const int16_t name = side == 0 ? gSndCategory1 : gSndCategory2;
    // When the category's name is the shared word, the word of the banner's icon is spoken
    // instead.
    bannerList[0] = name == kSharedWord ? (side == 0 ? gSndIcon1 : gSndIcon2) : name;
    bannerList[1] = 0;
    setupBanner();
}

} // namespace

bool straightened(int16_t side)
{
    const ACT& bottom = piece(int16_t(side * 3));
    // Whether a cubby is straightened is not stored anywhere; it is read from the bottom slot
    // having left its home x. Code that moves slots must therefore move the bottom one with the
    // others.
    return placed(&bottom) && bottom.x != homeX(side);
}

void setupBoard()
{
    for (int16_t s = 0; s < kSlots; ++s) {
        const int16_t* pos = s < 3 ? cubby1Pos[s] : cubby2Pos[s - 3];
        A* slots = entry(int16_t(kEntrySlots + (s < 3 ? 0 : 1)));
        cInitImage(&piece(s), slots, pos[0], pos[1], 1);
        ACT* o = &piece(int16_t(kFirstPiece + s));
        *o = ACT{};
        // The piece borrows the slot's picture so that its curr and next images exist from the
        // start, though nothing is shown and it has no animation yet.
        if (cInitImage(o, slots, pos[0], pos[1], 1))
            o->next->cel = o->curr->cel = kStepEnd;
        o->anim = nullptr;
        stackAvail[s] = 0;
    }
    for (int16_t k = 0; k < kFloorPlaces; ++k)
        floorAvail[k] = 0;
    for (int16_t side = 0; side < 2; ++side) {
        piece(int16_t(kFirstBanner + side)) = ACT{};
        piece(int16_t(kFirstIcon + side)) = ACT{};
        bannerAnim[side] = 0;
        bannerYB[side] = 0;
    }
    if (level >= 2) {
        for (int16_t k = 0; k < kFloorPlaces; ++k) {
            ACT* o = &piece(int16_t(kFirstPiece + k));
            // At levels 2 and 3 the six objects begin on the floor. Pictures come two to an
            // object, and the first of each pair is used here.
            A* picture = entry(int16_t(kFirstObjectPicture + 2 * k));
            if (!cInitImage(o, picture, 0, 0, kStillStep))
                continue;
            int16_t x = 0;
            int16_t y = 0;
            onFloor(k, width(o->next->f), height(o->next->f), &x, &y);
            // The size is known only after the picture is set up at 0, 0, so the object is placed
            // in a second step. curr is made equal to next, so the object starts out in its place.
            placeAt(o, x, y);
            *o->curr = *o->next;
            floorAvail[k] = int16_t(kFirstPiece + k);
        }
    } else {
        cInitImage(&piece(kFirstBanner), entry(kEntryBanner), kBannerPos[0][0], kBannerPos[0][1], 1);
        if (level == 0)
            cInitImage(&piece(kFirstBanner + 1), entry(kEntryBanner + 1), kBannerPos[1][0], kBannerPos[1][1], 1);
        // Level 0 has a banner with an icon over each cubby, the icon centred and ending 20 pixels
        // above the banner's bottom. Level 1 has the left banner alone, with its icon at a place
        // from the table.
        if (level == 0) {
            for (int16_t side = 0; side < 2; ++side) {
                ACT* icon = &piece(int16_t(kFirstIcon + side));
                const ACT& b = piece(int16_t(kFirstBanner + side));
                if (!placed(&b) || !cInitImage(icon, entry(int16_t(kFixedEntries + 2 * side)), 0, 0, kStillStep))
                    continue;
                const FRAME& bf = b.next->f;
                placeAt(icon, int16_t(bf.xL + (width(bf) - width(icon->next->f)) / 2),
                        int16_t(bf.yB - 20 - height(icon->next->f)));
                *icon->curr = *icon->next;
            }
        } else {
            const int16_t icon = std::clamp<int16_t>(objectStack[0], 0, kIcons - 1);
            cInitImage(&piece(kFirstIcon), entry(kFixedEntries), iconPos[icon][0], iconPos[icon][1], 1);
        }
    }
    objectInfo = nullptr;
    piece(kHandObject) = ACT{};
    piece(kRejectObject) = ACT{};
    piece(kHiliterObject) = ACT{};
    gHiliterIndx = gFloorIndx = -1;
    gDragIndx = 0;
    gDragCount = 0;
    dragStarted = false;
    objectMoved = 0;
    stackSelected = 0;
    for (int16_t m = 0; m < 2; ++m)
        cInitImage(&piece(int16_t(kFirstMaskPicture + m)), entry(int16_t(kEntryRejectPicture + m)), 0, 0, 1);
}

void moveCubby(int16_t slot, int16_t align)
{
    // For align 1 even slots move right and odd ones left by 10. The left cubby's 79, 99, 79 all
    // become 89, and the right one's 467, 447, 467 all become 457. Align 0 takes the same steps
    // back.
    int16_t dx = slot % 2 == 1 ? -kStraighten : kStraighten;
    if (align == 0)
        dx = int16_t(-dx);
    shift(&piece(slot), dx, 0);
    // The object in the slot moves along, or it would be left standing beside it.
    if (stackAvail[slot] > 0)
        shift(&piece(stackAvail[slot]), dx, 0);
}

void selectCubby(int16_t slot)
{
    if (level >= 2 || !objectInfo || !placed(objectInfo) || cSameImage(objectInfo->curr, objectInfo->next) != 0)
        return;
    const int16_t side = slot < 3 ? 0 : 1;
    // At levels 0 and 1 a slot is taken when its piece has an animation; stackAvail is used by the
    // drag and drop levels.
    const int16_t s = freeSlot(slot, [](int16_t t) { return piece(int16_t(kFirstPiece + t)).anim != nullptr; });
    if (s < 0) {
        // A full cubby gives an answer instead of a move: at level 0 the cubby's own object is
        // named if it has a sound, otherwise the category is. The right cubby at level 1 stays
        // silent.
        if (level == 1 && side == 1)
            return;
        const int16_t own = level == 0 ? sndObject[std::clamp<int16_t>(objectNumber(objectStack[side]), 0, kObjects - 1)] : 0;
        if (own) {
            SoundStart(own);
            return;
        }
        bannerList[0] = side == 0 ? gSndCategory1 : gSndCategory2;
        bannerList[1] = 0;
        setupBanner();
        return;
    }
    // Stored as the number of the piece that will fill the slot. The functions that accept or
    // reject subtract kFirstPiece to get the slot back.
    stackSelected = int16_t(kFirstPiece + s);
    objectDst = slotDestination(s);
    // Each object has a picture for the left cubby and one for the right: for object count 3 they
    // lie 6 and 7 after the first.
    const int16_t picture = int16_t(kFirstObjectPicture + 2 * objectCount + side);
    show(objectInfo, entry(picture), objectInfo->x, objectInfo->y, 1);
    prepareHost(int16_t(18 + side));
    whimseyFlag = 3;
    objectMoved = 0;
    hostAnimFlag = 1;
    animSeq = 26;
}

void tickHand()
{
    // The hand first plays its sequence to the end and then glides to the slot in five ticks.
    // objectMoved stays 0 through the first part and counts the ticks of the second.
    if (whimseyFlag != 3 || !objectInfo || !placed(objectInfo))
        return;
    if (objectMoved == 0 && hasNextStep(objectInfo)) {
        cProcessAnim(objectInfo);
        if (objectInfo->next->seqPos == 2)
            SoundStart(kHandSound);
        return;
    }
    if (objectMoved >= kGlideTicks)
        return;
    // The starting frame is kept once, before the first tick; each later position is worked out
    // from it.
    if (objectMoved == 0)
        objectLoc = objectInfo->next->f;
    ++objectMoved;
    int16_t gx = 0;
    int16_t gy = 0;
    centreIn(objectDst, width(objectLoc), height(objectLoc), &gx, &gy);
    // Working from the start avoids piling up rounding. From 300 to 97 the first tick gives 300 -
    // 40 = 260, and the fifth lands on 97 exactly.
    placeAt(objectInfo, int16_t(objectLoc.xL + (gx - objectLoc.xL) * objectMoved / kGlideTicks),
            int16_t(objectLoc.yT + (gy - objectLoc.yT) * objectMoved / kGlideTicks));
}

void acceptObject()
{
    const int16_t s = int16_t(stackSelected - kFirstPiece);
    if (s < 0 || s >= kSlots || !objectInfo)
        return;
    // The piece takes over the hand's images, so the hand is simply cleared and needs no erasing
    // of its own.
    copyObject(piece(stackSelected), *objectInfo);
    piece(kHandObject) = ACT{};
    objectInfo = nullptr;
    // A slot is straightened as it is filled, by the same 10 pixels and directions as in
    // moveCubby, and its object goes with it.
    const int16_t dx = s % 2 == 1 ? -kStraighten : kStraighten;
    shift(&piece(s), dx, 0);
    shift(&piece(stackSelected), dx, 0);
    // At level 1 the right cubby takes objects without the sound or the right-answer step.
    if (level == 1 && s >= 3) {
        setStep(&piece(s), 1);
        return;
    }
    // The sound follows the height in the cubby: slots 1 and 4 both give 3046.
    SoundStart(int16_t(kSlotSound + s % 3));
    setStep(&piece(s), kRightStep);
}

void tickSlots()
{
    for (int16_t s = 0; s < kSlots; ++s) {
        ACT* o = &piece(s);
        if (!placed(o) || !o->anim)
            continue;
        const int16_t nextStep = int16_t(o->next->seqPos + 1);
        // Steps 2 and 8 begin the sequences for a right and a wrong object. Stopping in front of
        // them keeps one sequence from running into the next: after step 7 the slot stays where it
        // is.
        if (nextStep != kRightStep && nextStep != kWrongStep && hasNextStep(o))
            cProcessAnim(o);
    }
}

// The slot still keeps its place in stackSelected; endRejection uses it to set the slot's first
// step again.
void startRejection()
{
    const int16_t s = int16_t(stackSelected - kFirstPiece);
    if (s < 0 || s >= kSlots)
        return;
    loadResponse(s < 3 ? 15006 : 15005);
    setStep(&piece(s), kWrongStep);
    const FRAME f = slotFrame(s);
    ACT* r = &piece(kRejectObject);
    *r = ACT{};
    // On the left the picture starts 69 pixels outside the slot's frame, on the right at its edge.
    show(r, entry(int16_t(aoCount - 1)), int16_t(s < 3 ? f.xL - 69 : f.xL), int16_t(f.yT + 6), 1);
    if (placed(r))
        r->wait = int16_t(r->wait | 0x80);
    SoundStart(kRejectSound);
}

void tickRejection()
{
    ACT* r = &piece(kRejectObject);
    if (!placed(r) || !r->anim)
        return;
    // The end takes two calls. The first hides the picture so that an update can erase it, and the
    // next takes the animation away, which is what rejectionDone waits for.
    if (r->next->cel == kStepEnd && !hasNextStep(r)) {
        r->anim = nullptr;
        return;
    }
    if (!hasNextStep(r)) {
        r->next->cel = kStepEnd;
        return;
    }
    cProcessAnim(r);
    if (r->next->seqPos == 13)
        SoundStart(kRejectLate);
    // The object in hand goes at step 15, while the rejection is still running; endRejection calls
    // releaseHand again at the close.
    if (r->next->seqPos == 15)
        releaseHand();
}

bool rejectionDone()
{
    // Also true when no rejection was started.
    return !piece(kRejectObject).anim;
}

void endRejection()
{
    const int16_t s = int16_t(stackSelected - kFirstPiece);
    if (s >= 0 && s < kSlots)
        setStep(&piece(s), 1);
    releaseHand();
    rejectObject();
}

void drawMask(ACT* object)
{
    // The two mask pictures are drawn again over the rejection's picture and no other object,
    // clipped to its frame. The clip found on entry is put back at the end.
    if (object != &piece(kRejectObject) || !object->curr)
        return;
    const FRAME saved{gClipLeft, gClipTop, gClipRight, gClipBottom};
    cSetClip(&object->curr->f);
    for (int16_t m = 0; m < 2; ++m) {
        const ACT& p = piece(int16_t(kFirstMaskPicture + m));
        if (p.anim && p.curr)
            AODrawCel(p.anim, p.curr->cel, p.curr->f.xL, p.curr->f.yT);
    }
    gClipLeft = saved.xL;
    gClipTop = saved.yT;
    gClipRight = saved.xR;
    gClipBottom = saved.yB;
}

void pressBoard(int16_t x, int16_t y)
{
    // A press while an object is already in hand puts it down, which ends a drag made with two
    // clicks.
    if (gDragIndx > 0 && dragStarted) {
        releaseAt(x, y);
        return;
    }
    for (int16_t k = kFirstPiece; k < kFirstPiece + kFloorPlaces; ++k) {
        const ACT& o = piece(k);
        if (o.anim && o.curr && inside(o.curr->f, x, y)) {
            gDragX = x;
            gDragY = y;
            gDragIndx = k;
            // The copy in hand is made by the next dragFrame; until then the piece is still drawn
            // in its place.
            dragStarted = false;
            objectPicked(k, true);
            return;
        }
    }
}

void dragFrame()
{
    if (gDragIndx <= 0)
        return;
    if (!dragStarted) {
        startDrag(gDragIndx);
        return;
    }
    // Held for 20 frames and let go, the object is put down at once. After a short click of 5
    // frames it stays on the pointer without the button until the next press.
    if (!StillDown()) {
        if (gDragCount > kHeldFrames)
            gDragCount = -1;
    } else if (gDragCount < kMaxDragCount) {
        ++gDragCount;
    }
    if (gDragCount < 0) {
        // Leaving the stage counts as giving up: the object goes back to where it was, and no
        // check of the sorting follows.
        releaseAt(gMouseX, gMouseY);
    } else if (gMouseX < 0 || gMouseX >= kStageW || gMouseY < 0 || gMouseY >= kStageH) {
        dropObject();
        checkBanner();
    } else if (objectInfo) {
        // The object moves by the distance the mouse has gone since the last frame, so it keeps
        // the spot at which it was taken.
        shift(objectInfo, int16_t(gMouseX - gDragX), int16_t(gMouseY - gDragY));
        gDragX = gMouseX;
        gDragY = gMouseY;
    }
}

void releaseObject(int16_t x, int16_t y)
{
    const int16_t k = gDragIndx;
    if (k < kFirstPiece || k >= kFirstPiece + kFloorPlaces || !objectInfo)
        return;
    ACT& o = piece(k);
    // The slot it came from is free again.
    if (o.curr) {
        // The piece's own frame has not moved since the drag began, so a point 20 pixels inside it
        // tells which slot it came from.
        const int16_t from = slotAtPoint(int16_t(o.curr->f.xL + 20), int16_t(o.curr->f.yT + 20));
        if (from >= 0 && stackAvail[from] == k)
            stackAvail[from] = 0;
    }
    const FRAME held = objectInfo->curr->f;
    const int16_t w = width(held);
    const int16_t h = height(held);
    const int16_t hit = slotAtPoint(x, y);
    if (hit >= 0) {
        // Any free slot of the cubby will do, not just the one under the pointer. When all three
        // are taken, dropObject sends the object home and marks its old slot again.
        const int16_t s = freeSlot(hit, [](int16_t t) { return stackAvail[t] != 0; });
        if (s < 0) {
            dropObject();
            return;
        }
        int16_t px = 0;
        int16_t py = 0;
        centreIn(slotDestination(s), w, h, &px, &py);
        stackAvail[s] = k;
        settle(k, px, py);
        // Tells checkSort, called next by releaseAt, that the contents of a cubby changed. A floor
        // place sets 0 instead, and no sorting check follows.
        gDragIndx = -1;
        return;
    }
    const int16_t place = placeAtPoint(x, y, 35, 65, 5);
    if (place >= 0) {
        int16_t p = place;
        // A taken place passes the object on to the next one round the floor: from place 4 to 5
        // and then to 0.
        for (int t = 0; t < kFloorPlaces && floorAvail[p] != 0; ++t)
            p = int16_t((p + 1) % kFloorPlaces);
        if (floorAvail[p] != 0) {
            dropObject();
            return;
        }
        int16_t px = 0;
        int16_t py = 0;
        onFloor(p, w, h, &px, &py);
        floorAvail[p] = k;
        settle(k, px, py);
        gDragIndx = 0;
        return;
    }
    dropObject();
}

void dropObject()
{
    const int16_t k = gDragIndx;
    if (k < kFirstPiece || k >= kFirstPiece + kFloorPlaces)
        return;
    ACT& o = piece(k);
    const ACT& hand = piece(kHandObject);
    if (o.next && hand.curr) {
        o.anim = hand.anim;
        // The next image still holds the old place. With the hand's image as the current one, the
        // update erases the object where it was let go and draws it back at home.
        const IMAGE before = *o.next;
        *o.curr = *hand.curr;
        *o.next = before;
        const int16_t px = int16_t(before.f.xL + 20);
        const int16_t py = int16_t(before.f.yT + 20);
        // The old place is found again from a point inside the frame, floor first and then slots,
        // and its entry is filled in once more, because the drag or the release had cleared it.
        const int16_t place = placeAtPoint(px, py, 30, 60, 0);
        if (place >= 0) {
            floorAvail[place] = k;
        } else {
            const int16_t s = slotAtPoint(px, py);
            if (s >= 0)
                stackAvail[s] = k;
        }
    }
    releaseHand();
    gDragIndx = 0;
}

void checkBanner()
{
    if (level < 2)
        return;
    for (int16_t side = 0; side < 2; ++side) {
        const int16_t base = int16_t(side * 3);
        int16_t codes[3] = {};
        bool full = true;
        for (int16_t i = 0; i < 3; ++i) {
            // The codes are handed over from the top slot down. One empty slot is enough to make
            // the cubby count as having no category.
            const int16_t k = stackAvail[base + 2 - i];
            full = full && k != 0;
            codes[i] = codeOf(k);
        }
        const int16_t r = full ? cubbyCategory(codes, categoryRow()).result : 0;
        const bool straight = straightened(side);
        ACT* b = &piece(int16_t(kFirstBanner + side));
        // Action is taken only when the category and the slots' alignment disagree, so calling
        // this again without a change does nothing.
        if (r == 0 && straight) {
            for (int16_t s = base; s < base + 3; ++s)
                moveCubby(s, 0);
            const int16_t step = placed(b) ? int16_t(b->next->seqPos + 1) : 1;
            banner(side, step);
            bannerAnim[side] = -5;
            bannerYB[side] = 0;
        } else if (r != 0 && !straight) {
            for (int16_t s = base; s < base + 3; ++s)
                moveCubby(s, 1);
            SoundStart(kBannerSound);
            checkCubby(side, codes);
            const int16_t icon = gBannerIcon;
            // Icons 24 to 27 are part of the banner itself, as steps 2 to 5: icon 25 shows step 3.
            // Others use the plain banner with an icon object on top.
            const int16_t step = icon >= 24 && icon <= 27 ? int16_t(icon - 22) : 1;
            banner(side, step);
            if (!placed(b))
                continue;
            bannerAnim[side] = 5;
            bannerYB[side] = b->next->f.yB;
            // The banner is placed at its final spot first to learn its bottom edge, then lifted
            // until that edge is at 0. tickBanners brings it down from there.
            shift(b, 0, int16_t(-bannerYB[side]));
            ACT* iconObject = &piece(int16_t(kFirstIcon + side));
            if (step == 1) {
                const int16_t i = std::clamp<int16_t>(icon, 0, kIcons - 1);
                const int16_t picture = r == 5 ? kEntrySharedIcon : int16_t(kFixedEntries + r - 1);
                // The right banner hangs 348 pixels to the right of the left one, so the one table
                // of icon places serves both.
                show(iconObject, entry(picture), int16_t(iconPos[i][0] + (side ? kRightIconShift : 0)), iconPos[i][1], 1);
                shift(iconObject, 0, int16_t(-bannerYB[side]));
            } else {
                empty(iconObject);
            }
        }
    }
}

void checkSort()
{
    if (gDragIndx != -1)
        return;
    // Cleared before the check, so one placement leads to one check of the sorting.
    gDragIndx = 0;
    bool floorEmpty = true;
    for (int16_t k : floorAvail)
        floorEmpty = floorEmpty && k == 0;
    // Despite its name the flag also asks that all six slots be filled.
    for (int16_t k : stackAvail)
        floorEmpty = floorEmpty && k != 0;
    checkSort(straightened(0), straightened(1), floorEmpty);
}

void tickBanners()
{
    for (int16_t side = 0; side < 2; ++side) {
        if (bannerAnim[side] > 0) {
            --bannerAnim[side];
            // Coming down, the bottom edge stands 80, 60, 40 and 20 pixels above its goal and then
            // on it, and the cubby's name is spoken on landing. Going up, the edge passes 80, 60,
            // 40, 20 and 0.
            moveBanner(side, int16_t(bannerYB[side] - 20 * bannerAnim[side]));
            if (bannerAnim[side] == 0)
                nameCubby(side);
        } else if (bannerAnim[side] < 0) {
            ++bannerAnim[side];
            moveBanner(side, int16_t(-20 * bannerAnim[side]));
        }
    }
}

void setupBanner()
{
    // The speech starts only from the waiting state; at other moments the request is dropped.
    // prevSeq keeps the state it came from.
    if (animSeq != kWaiting)
        return;
    prevSeq = animSeq;
    animSeq = 46;
}

void setupHiliter()
{
    if (gHiliterIndx < 0)
        return;
    const ACT& o = piece(int16_t(kFirstPiece + gHiliterIndx));
    const FRAME f = o.next ? o.next->f : FRAME{};
    const int16_t cx = int16_t((f.xL + f.xR) / 2);
    const int16_t cy = int16_t((f.yT + f.yB) / 2);
    // If no 70 by 70 field holds the object's middle, the first floor place is used.
    int16_t p = 0;
    for (int16_t i = 0; i < 12; ++i) {
        if (cx >= hiliterPos[i][0] && cx < hiliterPos[i][0] + 70 && cy >= hiliterPos[i][1] && cy < hiliterPos[i][1] + 70) {
            p = i;
            break;
        }
    }
    int16_t x = hiliterPos[p][0];
    if (p >= 6 && p <= 8 && straightened(0))
        x = int16_t(piece(0).x + kSlotInset);
    if (p >= 9 && straightened(1))
        x = piece(3).x;
    show(&piece(kHiliterObject), entry(hiliterPos[p][2]), x, hiliterPos[p][1], 1);
}

void selectNext()
{
    if (gDragIndx > 0)
        return;
    if (gHiliterIndx < 0)
        show(&piece(kHiliterObject), entry(kEntryHiliter), hiliterPos[6][0], hiliterPos[6][1], 1);
    // Six objects share twelve positions, so at most six empty ones lie in a row and the seventh
    // try finds an object when all six are on the board.
    for (int t = 0; t < 7; ++t) {
        gFloorIndx = int16_t((gFloorIndx + 1) % 12);
        const int16_t k = hiliterObject(gFloorIndx);
        if (k) {
            gHiliterIndx = int16_t(k - kFirstPiece);
            setupHiliter();
            objectPicked(k, false);
            return;
        }
    }
}

void hideHiliter()
{
    // The picture goes, but the indices stay, so the next search goes on from the same position.
    if (gHiliterIndx >= 0)
        hideNext(&piece(kHiliterObject));
}

void keyToCubby(int16_t side)
{
    if (gHiliterIndx < 0 || gDragIndx > 0)
        return;
    const int16_t base = int16_t(side * 3);
    // Tested before the drag begins, so a full cubby leaves the object untouched.
    if (stackAvail[base] && stackAvail[base + 1] && stackAvail[base + 2])
        return;
    startDrag(int16_t(kFirstPiece + gHiliterIndx));
    // The corner of the bottom slot is used as the point of release, so the cubby fills from the
    // bottom up.
    releaseAt(slotFrame(base).xL, slotFrame(base).yT);
    hideHiliter();
}

void keyOutOfCubby()
{
    // Positions 0 to 5 are the floor, and an object found there has no cubby to leave.
    if (gHiliterIndx < 0 || gFloorIndx <= 5 || gDragIndx > 0)
        return;
    startDrag(int16_t(kFirstPiece + gHiliterIndx));
    // Aimed at the first floor place; if that is taken, releaseObject looks for the next free one.
    releaseObject(floorPlace[0][0], floorPlace[0][1]);
    checkBanner();
    hideHiliter();
}

} // namespace ship
