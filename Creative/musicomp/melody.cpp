/*
 * Keeps a melody as two staves, each held twice: records by beat slot with duration and pitch, and
 * a list of items that says how each symbol is drawn. A symbol enters the hand through pickUpNew
 * or pickUpPlaced and leaves it through drop, which snaps it to a slot, has clearOverlap make
 * room, then writes the record and the item. Loading a tune and giving a pitch by key take the
 * same path. Record and item must change together: the record sits at the symbol's first slot, and
 * the item finds it by slot number.
 */
#include "Creative/musicomp/melody.h"

#include <algorithm>
#include <cstdlib>

#include "Creative/stafftables.h"

// clang-format off
const int16_t composerSongs[kComposerSongCount][kSongValues] = {
    {0, 64, 1, 62, 1, 60, 1, 60, 1, 64, 1, 62, 1, 60, 1, 60, 1, 67, 1, 67, 1, 62, 1, 65, 1, 64, 1, 62, 1, 60, 1, 60, 1},
    {0, 60, 4, 0, 0, 0, 0, 0, 0, 62, 4, 0, 0, 0, 0, 0, 0, 67, 2, 0, 0, 79, 2, 0, 0, 72, 4, 0, 0, 0, 0, 0, 0},
    {0, 60, 1, 62, 1, 64, 1, 65, 1, 67, 1, 69, 1, 71, 1, 72, 1, 62, 1, 69, 1, 67, 1, 71, 1, 72, 1, 60, 1, 72, 2, 0, 0},
    {0, 64, 1, 62, 1, 60, 2, 0, 0, 76, 1, 74, 1, 72, 2, 0, 0, 67, 2, 0, 0, 79, 2, 0, 0, 60, 2, 0, 0, 60, 2, 0, 0},
    {0, 79, 1, 77, 1, 76, 1, 74, 1, 74, -4, 0, 0, 0, 0, 0, 0, 67, 1, 65, 1, 64, 1, 62, 1, 60, 2, 0, 0, 71, -2, 0, 0},
    {0, 60, 1, 60, 1, 67, 1, 67, 1, 69, 1, 69, 1, 67, 2, 0, 0, 79, 1, 76, 1, 79, 1, 76, 1, 72, 1, 71, -1, 71, -2, 0, 0},
    {0, 69, 1, 71, 1, 72, 1, 74, 1, 76, 1, 77, 1, 79, 2, 0, 0, 71, -1, 77, 1, 76, 2, 0, 0, 71, -1, 74, 1, 72, 2, 0, 0},
    {0, 69, 1, 65, 1, 67, 1, 64, 1, 65, 2, 0, 0, 60, 2, 0, 0, 69, 1, 72, 1, 67, 1, 69, 1, 65, 4, 0, 0, 0, 0, 0, 0},
    {0, 57, 2, 0, 0, 53, 2, 0, 0, 55, 2, 0, 0, 48, 2, 0, 0, 48, 2, 0, 0, 55, 2, 0, 0, 57, 1, 55, 1, 53, 2, 0, 0},
    {0, 60, 2, 0, 0, 67, 1, 71, -1, 60, 2, 0, 0, 55, 1, 50, -1, 72, 1, 69, 1, 67, 1, 64, 1, 48, 1, 48, 1, 48, 1, 50, -1},
    {0, 71, -1, 79, 1, 76, 1, 71, -1, 71, -1, 76, 1, 72, 1, 71, -1, 71, -1, 74, 1, 71, 1, 71, -1, 72, 1, 76, 1, 48, 2, 0, 0},
    {0, 65, 1, 71, -2, 0, 0, 69, 1, 72, 1, 71, -2, 0, 0, 77, 1, 48, 1, 50, -1, 60, 1, 50, -1, 53, 1, 50, -1, 50, -2, 0, 0},
    {0, 66, 1, 66, 1, 69, 2, 0, 0, 66, 1, 64, 1, 62, 2, 0, 0, 52, 1, 52, 1, 54, 1, 52, 1, 50, -1, 50, 1, 74, 2, 0, 0},
    {1, 65, 1, 64, 1, 62, 1, 60, 1, 58, 1, 57, 1, 55, 1, 53, 1, 58, 1, 62, 1, 60, 1, 67, 1, 65, 2, 0, 0, 53, 2, 0, 0},
};

// loadTune uses these pitches only to choose a side: 74 and 71 give an upper rest, 53 and 50 a
// lower one. The pitch stored in the slot comes from restPitch.
const int16_t composerCompanions[7][kSongValues] = {
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0},
    {0, 74, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0},
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0},
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 50, -2, 0, 0, 71, -2, 0, 0},
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0},
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 53, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 71, -2, 0, 0, 50, -2, 0, 0},
    {0, 53, -4, 0, 0, 0, 0, 0, 0, 74, -4, 0, 0, 0, 0, 0, 0, 71, -1, 50, -1, 71, -1, 50, -1, 50, -2, 0, 0, 71, -2, 0, 0},
};
// clang-format on

const int32_t composerInstruments[kComposerInstrumentCount] = {1, 41, 72, 57, 14, 23, 252, 20, 74, 43, 58, 106, 115, 255};
const int32_t beatTicks[3] = {30, 20, 10};

namespace {

constexpr int32_t kTrebleLowestKey = 60;
constexpr int32_t kGrandLowestKey = 41;
constexpr int32_t kTrebleKeys = 20;
constexpr int32_t kGrandKeys = 39;
constexpr int32_t kTrebleLimit = 261;
constexpr int32_t kGrandLimit = 322;
constexpr int32_t kFirstGrandInstrument = 7;
constexpr int32_t kFirstGrandTune = 7;
// A note's picture stands this far below its staff position.
constexpr int32_t kNoteFoot = 5;
// A whole rest is centred this far right of its slot.
constexpr int32_t kWholeRestShift = 39;

bool isNote(int32_t duration) { return duration > 0; }

// The upper half of a staff, where quarter and half notes are drawn with
// their stems down.
bool stemDown(int32_t index, bool grand)
{
    // Middle C has index 0 on the treble staff and 11 on the grand staff, so 17 and up there is
    // the same stretch as 6 and up here. Indexes 6 to 10 are the matching part of the lower staff.
    return grand ? (index >= 6 && index <= 10) || index >= 17 : index >= 6;
}

StaffSide sideOf(bool upper) { return upper ? StaffSide::Upper : StaffSide::Lower; }

} // namespace

int32_t lowestKey(bool grand) { return grand ? kGrandLowestKey : kTrebleLowestKey; }
int32_t keyCount(bool grand) { return grand ? kGrandKeys : kTrebleKeys; }
int32_t staffLimit(bool grand) { return grand ? kGrandLimit : kTrebleLimit; }

int32_t slotCentreX(int32_t slot) { return 70 + 26 * slot + slot / 4; }

int32_t slotFromX(int32_t x)
{
    // Division rounds toward zero, so without this test an x from 32 to 56 would land in slot 0.
    if (x < 57)
        return -1;
    const int32_t slot = (x - 57) / 26;
    return slot < kMelodySlots ? slot : -1;
}

int32_t cursorX(int32_t slot, int32_t duration)
{
    // A whole note's cursor spans the bar, so each slot of a bar gives the same x: slot 6 gives 57
    // + 105 = 162, just as slot 4 does. The 105 is four slots of 26 and the bar's extra pixel.
    return std::abs(duration) == 4 ? 57 + 105 * (slot / 4) : 57 + 26 * slot + slot / 4;
}

int32_t cursorFrame(int32_t duration)
{
    switch (std::abs(duration)) {
    case 2: return 2;
    case 4: return 3;
    default: return 1;
    }
}

int32_t instrumentFor(int32_t index, bool grand, bool allInstruments)
{
    if (grand && allInstruments)
        return index >= 0 && index < kComposerInstrumentCount ? index : 0;
    if (grand)
        return index >= kFirstGrandInstrument && index < kComposerInstrumentCount ? index : kFirstGrandInstrument;
    return index >= 0 && index < kFirstGrandInstrument ? index : 0;
}

int32_t firstTune(bool grand, bool allInstruments) { return grand && !allInstruments ? kFirstGrandTune : 0; }

int32_t symbolDuration(int32_t symbol) { return durationOfSymbol(symbol); }

int32_t symbolForDuration(int32_t duration)
{
    const int32_t length = std::abs(duration);
    // A length other than 2 or 4 counts as a quarter. A duration of -2 gives k = 1 and so symbol
    // 21204, the half rest.
    const int32_t k = length == 4 ? 2 : length == 2 ? 1 : 0;
    return (duration < 0 ? kFirstRestSymbol : kFirstSymbol) + k;
}

Melody::Melody(bool grand, bool allInstruments) : grand_(grand), allInstruments_(allInstruments) {}

bool Melody::advanceCursor()
{
    int32_t s = cursor_;
    for (int32_t i = 0; i < kMelodySlots; ++i) {
        ++s;
        // A wrap parks the cursor on slot 0 without looking whether a symbol starts there.
        if (s >= kMelodySlots) {
            cursor_ = 0;
            return true;
        }
        if (melody_.slots[s].duration != 0) {
            cursor_ = s;
            return false;
        }
    }
    cursor_ = 0;
    return true;
}

void Melody::clear()
{
    // nextId_ keeps running through a clear, so new items don't take the ids of the old ones. The
    // tune, flats and cursor also stay as they are.
    hand_ = Hand();
    melody_ = Staff();
    other_ = Staff();
}

void Melody::loadTune(int32_t tune)
{
    if (tune < 0 || tune >= kComposerSongCount)
        return;
    tune_ = tune;
    clear();
    const int16_t* song = composerSongs[tune];
    flats_ = song[0] ? 1 : 0;
    // The table's symbols already fit side by side, so drop skips its overlap rules while this is
    // set and takes them as they come.
    loading_ = true;
    for (int32_t s = 0; s < kMelodySlots; ++s) {
        const int32_t pitch = song[1 + 2 * s];
        const int32_t duration = song[2 + 2 * s];
        if (pitch == 0 || duration == 0)
            continue;
        pickUpNew(symbolForDuration(duration));
        // A note keeps exactly the table's pitch because it is passed as carried. For a rest the
        // pitch only supplies the y that chooses the side; drop then stores the pitch from
        // restPitch.
        drop(s, true, staffYForPitch(pitch, grand_, flats_), pitch, true);
    }
    const int16_t* companion = nullptr;
    // Tune 9 takes row 2, for example, while tunes below 7 share row 0 if allInstruments_ is set.
    // With no companion the other staff stays without items, and clearOverlap then leaves it alone
    // for good.
    if (grand_ && tune >= kFirstGrandTune)
        companion = composerCompanions[tune - kFirstGrandTune];
    else if (grand_ && allInstruments_)
        companion = composerCompanions[0];
    if (companion)
        for (int32_t s = 0; s < kMelodySlots; ++s) {
            const int32_t pitch = companion[1 + 2 * s];
            const int32_t duration = companion[2 + 2 * s];
            if (pitch != 0 && duration != 0)
                putRest(other_, s, std::abs(duration), pitch >= kMiddleC);
        }
    loading_ = false;
    // Starting from -1 makes advanceCursor look at slot 0 first; from 0 it would begin at slot 1.
    cursor_ = -1;
    advanceCursor();
}

void Melody::pickUpNew(int32_t symbol)
{
    if (hand_.active)
        dropInHand();
    hand_ = Hand();
    hand_.active = true;
    hand_.symbol = symbol;
}

bool Melody::pickUpPlaced(int32_t id)
{
    PlacedSymbol* item = findItem(melody_, id);
    if (!item)
        return false;
    if (hand_.active)
        dropInHand();
    const int32_t s = item->slot;
    const MelodySlot& record = melody_.slots[s];
    const MelodySlot& other = other_.slots[s];
    bool upper = record.pitch >= kMiddleC;
    if (other.duration < 0 && other.pitch > kMiddleC && std::abs(other.duration) != std::abs(record.duration))
        upper = false;
    hand_ = Hand();
    hand_.active = true;
    hand_.symbol = item->symbol;
    hand_.itemId = id;
    hand_.originSlot = s;
    hand_.originSide = sideOf(upper);
    cursor_ = s;
    return true;
}

void Melody::dropInHand()
{
    if (!hand_.active)
        return;
    const Hand hand = hand_;
    hand_ = Hand();
    // A symbol from the palette has no item and no origin slot, so nothing on the staff changes.
    if (hand.itemId < 0)
        return;
    // A symbol that came from the staff leaves a rest of its length.
    eraseItem(melody_, hand.itemId);
    putRest(melody_, hand.originSlot, std::abs(symbolDuration(hand.symbol)), hand.originSide != StaffSide::Lower);
}

void Melody::putBack()
{
    hand_ = Hand();
}

bool Melody::accepts(int32_t slot, int32_t y, int32_t carried, bool inside) const
{
    const int32_t positionPitch = pitchAtStaffIndex(staffIndexFromY(snapStaffY(y), grand_), grand_);
    // Without a carried pitch the note must get its pitch from y, so a y that matches no staff
    // position is refused. A carried pitch lifts only that one test.
    return inside && slot >= 0 && slot < kMelodySlots && y < staffLimit(grand_) &&
           (carried != 0 || positionPitch >= 0);
}

DropResult Melody::drop(int32_t slot, bool fromKey, int32_t y, int32_t carried, bool inside)
{
    DropResult result;
    if (!hand_.active)
        return result;
    const int32_t snapped = snapStaffY(y);
    const int32_t positionPitch = pitchAtStaffIndex(staffIndexFromY(snapped, grand_), grand_);
    if (!accepts(slot, y, carried, inside)) {
        dropInHand();
        result.firstRefusal = !refused_;
        // clear doesn't reset this, so loading another tune doesn't bring the first refusal back.
        refused_ = true;
        return result;
    }
    const int32_t duration = symbolDuration(hand_.symbol);
    const int32_t length = std::abs(duration);
    // Snapping keeps a symbol within its bar, so t + length stays at 16 or less. A whole dropped
    // on slot 6 goes to 4 and a half on slot 7 goes to 6. A half dropped by mouse on slot 5, when
    // no symbol starts there, goes to 4.
    int32_t t = slot;
    if (length == 4)
        t = slot - slot % 4;
    else if (length == 2 && (slot % 4 == 3 || (!fromKey && slot % 4 == 1 && melody_.slots[slot].duration == 0)))
        t = slot - 1;
    cursor_ = t;
    const bool dropUpper = upperY(snapped);
    const bool rules = !loading_ && !playing_;
    const StaffSide handSide = hand_.originSide != StaffSide::None ? hand_.originSide : sideOf(dropUpper);
    // The melody is cleared first because its result decides about the other staff: 0 means the
    // drop stays on the same side or replaces nothing, and the rests opposite can remain.
    if (rules && clearOverlap(t, melody_, dropUpper, handSide) != 0)
        clearOverlap(t, other_, dropUpper, handSide);

    int32_t pitch = duration > 0 ? (carried != 0 ? carried : positionPitch) : restPitch(length, dropUpper);
    const bool moved = hand_.itemId >= 0 && t != hand_.originSlot;
    // A half moved from slot 4 to 6 leaves its whole old place, which gets a half rest below.
    // Moved from 5 to 6 it overlaps that place, and clearOverlap has already put a quarter rest at
    // 5.
    const bool movedAway = moved && std::abs(t - hand_.originSlot) >= length;
    // The origin's record goes with the symbol; a rest may take its place.
    if (moved && !otherItemAt(melody_, hand_.originSlot, hand_.itemId))
        emptySlot(melody_, hand_.originSlot);
    melody_.slots[t] = {hand_.symbol, duration, pitch, isNote(duration) ? pitchClass(pitch) : -1};
    for (int32_t s = t + 1; s < t + length && s < kMelodySlots; ++s)
        melody_.slots[s] = MelodySlot();

    // A symbol picked up from the staff goes on with its item and id; only one from the palette
    // gets a new id.
    PlacedSymbol* item = hand_.itemId >= 0 ? findItem(melody_, hand_.itemId) : nullptr;
    if (!item) {
        melody_.items.push_back(PlacedSymbol());
        item = &melody_.items.back();
        item->id = nextId_++;
    }
    item->symbol = hand_.symbol;
    item->duration = duration;
    item->slot = t;
    // The id is copied because sorting and putRest rearrange the vector that item points into.
    const int32_t itemId = item->id;
    const int32_t drawY = duration > 0 ? snapped : staffYForPitch(pitch, grand_, 0);
    if (!playing_)
        item->place = choosePlace(hand_.symbol, t, drawY, carried, !fromKey);
    sortItems(melody_);

    const Hand hand = hand_;
    hand_ = Hand();
    if (rules && movedAway) {
        if (!otherItemAt(melody_, hand.originSlot, itemId))
            putRest(melody_, hand.originSlot, length, hand.originSide != StaffSide::Lower);
    }
    if (rules && hand.itemId >= 0 && duration > 0) {
        const MelodySlot& other = other_.slots[t];
        bool upper = pitch >= kMiddleC;
        if (other.duration == -length && other.pitch > kMiddleC)
            upper = false;
        if (sideOf(upper) != hand.originSide) {
            // clearOverlap reads the symbol's length from the hand, so the hand is filled again
            // for this one call. It runs when a moved note's final pitch puts it on a side other
            // than its origin's, and brings the opposite rests into line.
            hand_ = hand;
            clearOverlap(t, other_, dropUpper, sideOf(upper));
            hand_ = Hand();
        }
    }
    result.valid = true;
    result.slot = t;
    result.pitch = pitch;
    result.sound = !fromKey && duration > 0;
    return result;
}

int32_t Melody::clearOverlap(int32_t t, Staff& staff, bool dropUpper, StaffSide handSide)
{
    const bool isMelody = &staff == &melody_;
    if (staff.items.empty())
        return 0;
    // The hand must still hold the symbol here, as its length decides which slots are freed.
    const int32_t length = std::abs(symbolDuration(hand_.symbol));
    const bool restsAgainst = handSide != StaffSide::Upper;  // the other staff's rests for the symbol: opposite it
    PlacedSymbol* covering = nullptr;
    for (PlacedSymbol& item : staff.items)
        if (item.slot <= t && t < item.slot + std::abs(item.duration))
            covering = &item;
    if (!covering) {
        if (!isMelody) {
            bool flip = false;
            removeStarting(staff, t, t + length - 1, dropUpper, flip);
            putRest(staff, t, length, restsAgainst);
        }
        return 0;
    }
    const int32_t s0 = covering->slot;
    const int32_t oldLength = std::abs(covering->duration);
    const int32_t oId = covering->id;
    // This is read before emptySlot wipes the record. drop looks only at whether the melody's
    // result is 0.
    int32_t result = staff.slots[s0].duration;
    const bool oIsHand = isMelody && oId == hand_.itemId;
    // Put back on its own slot: only a change of side (below) touches the
    // other staff.
    if (oIsHand && s0 == t)
        return 0;
    const int32_t otherPitch = other_.slots[s0].pitch;
    const int32_t oPitch = isMelody ? staff.slots[s0].pitch : otherPitch;
    // An upper rest on the other staff, at 71 or 74, makes the symbol count as lower, even a
    // middle C. An empty slot there has pitch 0 and leaves the choice to the symbol's own pitch.
    bool oUpper = oPitch >= kMiddleC && otherPitch <= kMiddleC;
    emptySlot(staff, s0);
    if (!oIsHand)
        eraseItem(staff, oId);

    bool flip = false;
    if (length > oldLength) {
        // Take a half dropped on a quarter at slot 4 while another half starts at 5. The new one
        // covers 4 and 5, so the beat left over at 6 becomes a quarter rest.
        if (length == 2 && oldLength == 1 && s0 + 2 < kMelodySlots && std::abs(staff.slots[s0 + 1].duration) == 2)
            putRest(staff, s0 + 2, 1, oUpper);
        removeStarting(staff, s0 + 1, s0 + length - 1, dropUpper, flip);
        if (!isMelody)
            putRest(staff, t, length, restsAgainst);
    } else if (length < oldLength) {
        // A longer symbol is broken into single beats. A quarter dropped on slot 6 of a whole that
        // starts at 4 leaves quarter rests at 4, 5 and 7 in the melody, and slot 6 stays free for
        // it. On the other staff each of the four beats gets a rest.
        for (int32_t s = s0; s < s0 + oldLength && s < kMelodySlots; ++s) {
            const bool inside = s >= t && s < t + length;
            if (isMelody && !inside)
                putRest(staff, s, 1, oUpper);
            else if (!isMelody)
                putRest(staff, s, 1, inside ? restsAgainst : dropUpper);
        }
    } else {
        // Equal lengths can still be out of step: a half dropped at 6 over one starting at 5
        // leaves a quarter rest at 5 and removes what starts at 7.
        if (s0 != t) {
            putRest(staff, s0, 1, oUpper);
            removeStarting(staff, s0 + length, t + length - 1, dropUpper, flip);
        }
        if (!isMelody)
            putRest(staff, t, length, !dropUpper);
    }
    // One removed symbol from the opposite side is enough to make the result nonzero, so that the
    // other staff is adjusted too.
    if (flip)
        oUpper = !dropUpper;
    if (isMelody && dropUpper == oUpper)
        return 0;
    return result;
}

void Melody::removeStarting(Staff& staff, int32_t from, int32_t to, bool dropUpper, bool& sideFlip)
{
    for (int32_t s = std::max(from, 0); s <= to && s < kMelodySlots; ++s) {
        PlacedSymbol* item = itemAt(staff, s);
        if (!item)
            continue;
        if (isUpper(*item, staff.slots[s].pitch) != dropUpper)
            sideFlip = true;
        const int32_t id = item->id;
        emptySlot(staff, s);
        // The carried symbol loses its old record but not its item, which drop looks up by id
        // afterwards.
        if (&staff == &melody_ && id == hand_.itemId)
            continue;
        eraseItem(staff, id);
    }
}

// The pitch is passed in because an item doesn't store one. Frames 4 and 9 are those choosePlace
// gives a bassSideC note.
bool Melody::isUpper(const PlacedSymbol& item, int32_t pitch) const
{
    // A middle C drawn on the bass staff's side counts as lower.
    if (pitch == kMiddleC && (item.place.frame == 4 || item.place.frame == 9))
        return false;
    return pitch >= kMiddleC;
}

// These pitches stand for drawing positions, not sounds. The upper ones lie above kMiddleC and the
// lower ones below it, so comparing with kMiddleC also tells a rest's side.
int32_t Melody::restPitch(int32_t length, bool upper)
{
    if (length == 4)
        return upper ? 74 : 53;
    return upper ? 71 : 50;
}

void Melody::putRest(Staff& staff, int32_t s, int32_t length, bool upper)
{
    // Beyond this range check, only slot s is written and only an item starting there is replaced.
    // For a longer rest the caller has to have freed the slots it covers.
    if (s < 0 || s >= kMelodySlots)
        return;
    // The symbol in hand keeps its item: it is about to move.
    if (PlacedSymbol* old = otherItemAt(staff, s, &staff == &melody_ ? hand_.itemId : -1))
        eraseItem(staff, old->id);
    const int32_t symbol = symbolForDuration(-length);
    const int32_t pitch = restPitch(length, upper);
    staff.slots[s] = {symbol, -length, pitch, -1};
    PlacedSymbol item;
    item.id = nextId_++;
    item.symbol = symbol;
    item.duration = -length;
    item.slot = s;
    item.place = choosePlace(symbol, s, staffYForPitch(pitch, grand_, 0), 0, false);
    staff.items.push_back(item);
    sortItems(staff);
}

void Melody::emptySlot(Staff& staff, int32_t s) { staff.slots[s] = MelodySlot(); }

PlacedSymbol* Melody::findItem(Staff& staff, int32_t id)
{
    for (PlacedSymbol& item : staff.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Two items can share a slot for a moment during a drop: the carried one, still listed at its
// origin, and a rest just put there. exceptId tells them apart, and -1 matches no item because ids
// start at 1.
PlacedSymbol* Melody::otherItemAt(Staff& staff, int32_t s, int32_t exceptId)
{
    for (PlacedSymbol& item : staff.items)
        if (item.slot == s && item.id != exceptId)
            return &item;
    return nullptr;
}

PlacedSymbol* Melody::itemAt(Staff& staff, int32_t s)
{
    for (PlacedSymbol& item : staff.items)
        if (item.slot == s)
            return &item;
    return nullptr;
}

void Melody::eraseItem(Staff& staff, int32_t id)
{
    std::erase_if(staff.items, [id](const PlacedSymbol& item) { return item.id == id; });
}

void Melody::sortItems(Staff& staff)
{
    std::stable_sort(staff.items.begin(), staff.items.end(),
                     [](const PlacedSymbol& a, const PlacedSymbol& b) { return a.slot < b.slot; });
}

SymbolPlace Melody::choosePlace(int32_t symbol, int32_t slot, int32_t y, int32_t carried, bool fromMouse) const
{
    SymbolPlace place;
    const int32_t duration = symbolDuration(symbol);
    const int32_t length = std::abs(duration);
    place.x = slotCentreX(slot);
    if (duration < 0) {
        if (length == 1) {
            place.anchor = SymbolPlace::Anchor::Centre;
            place.y = y;
        } else if (length == 2) {
            place.y = y + 1;
        } else {
            place.anchor = SymbolPlace::Anchor::Top;
            place.y = y;
            // This centres the rest in its bar: in the first bar 70 + 39 = 109, the middle of the
            // 104 pixels that start at 57.
            place.x += kWholeRestShift;
        }
        return place;
    }
    const int32_t index = staffIndexFromY(y, grand_);
    const bool accidental = carried != 0 && isAccidental(carried, grand_);
    const int32_t accidentalLeft = 58 + 26 * slot + slot / 4;
    int32_t raise = 0;
    // This is middle C's position, and a carried 61 drawn here is a C sharp. It has frames of its
    // own, apart from the accidentals handled below.
    if (index == (grand_ ? 11 : 0)) {
        place.frame = 2;
        if (carried == 61 && length < 4) {
            place.frame = 6;
            place.leftEdge = true;
            place.x = 59 + 26 * slot + slot / 4;
        } else if (carried == 61) {
            place.frame = 4;
            raise = 13;
            place.leftEdge = true;
            place.x = 59 + 26 * slot + slot / 4;
        }
        // Tunes 9 and 13 draw one middle C on the bass staff's side.
        const bool bassSideC = !fromMouse && length < 4 && ((tune_ == 13 && slot == 10) || (tune_ == 9 && slot == 4));
        // This overrides the frame and x chosen just above. tune_ stays set while the melody is
        // edited, so a middle C given by key at that slot gets this picture too, but one dropped
        // with the mouse does not.
        if (bassSideC) {
            place.frame = carried == 61 ? 9 : 4;
            raise = carried == 61 ? 10 : 5;
            place.leftEdge = false;
            place.x = slotCentreX(slot);
        }
    } else if (length < 4) {
        if (stemDown(index, grand_)) {
            place.frame = 3;
            raise = 5;
            if (accidental) {
                place.frame = flats_ ? 10 : 8;
                raise = flats_ ? 14 : 10;
            }
        } else if (accidental) {
            place.frame = flats_ ? 7 : 5;
        }
        // Quarters and halves with an accidental are placed by their left edge instead of their
        // centre, at 58 + 104 + 1 = 163 for slot 4. Whole notes with one stay centred.
        if (accidental) {
            place.leftEdge = true;
            place.x = accidentalLeft;
        }
    } else if (accidental) {
        place.frame = flats_ ? 5 : 3;
        raise = flats_ ? 14 : 12;
    }
    // y grows downward, so raise lifts the picture: a plain stem-down note ends at y + 5 - 5 = y,
    // a plain stem-up one at y + 5.
    place.y = y + kNoteFoot - raise;
    return place;
}

void Melody::placePitch(int32_t pitch)
{
    const int32_t s = cursor_;
    if (s < 0 || s >= kMelodySlots || melody_.slots[s].duration == 0 || playing_)
        return;
    PlacedSymbol* item = itemAt(melody_, s);
    if (!item)
        return;
    // The rest becomes a note in both item and record before the pickup, because pickUpPlaced
    // copies the item's symbol into the hand. A half rest goes from -2 to 2 and keeps its slot.
    if (melody_.slots[s].duration < 0) {
        item->symbol = symbolForDuration(-melody_.slots[s].duration);
        item->duration = -item->duration;
        melody_.slots[s].symbol = item->symbol;
        melody_.slots[s].duration = item->duration;
    }
    pickUpPlaced(item->id);
    // Dropped on its own slot, the symbol displaces nothing in the melody; the other staff changes
    // only if the new pitch lies on the other side.
    drop(s, true, staffYForPitch(pitch, grand_, flats_), pitch, true);
}

void Melody::setFlats(int32_t flag)
{
    flats_ = flag ? 1 : 0;
    // Pitches stay the same and only the drawing changes. Rests are placed without the flats flag,
    // so they are passed over, and the other staff, which holds nothing but rests, needs no pass.
    for (PlacedSymbol& item : melody_.items) {
        const MelodySlot& record = melody_.slots[item.slot];
        if (record.duration > 0)
            item.place = choosePlace(item.symbol, item.slot, staffYForPitch(record.pitch, grand_, flats_),
                                     record.pitch, false);
    }
    cursor_ = -1;
    advanceCursor();
}
