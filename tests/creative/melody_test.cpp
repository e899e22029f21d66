// The composer's melody: slot snapping, the placement rules on the melody
// and the other staff, refused drops, the frame choice, letters and
// pitch-name buttons in both ranges, flats mode, tunes and instruments.
#include "Creative/musicomp/melody.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Creative/stafftables.h"

namespace {

// The tests below show durations counted in slots: 1 for a quarter, 2 for a half and 4 for a
// whole. A rest has the same length with a minus sign, so a whole rest is -4.
constexpr int32_t kQuarter = 21200;
constexpr int32_t kHalf = 21201;
constexpr int32_t kWhole = 21202;
constexpr int32_t kWholeRest = 21205;

// The staff as "pitch:duration" per slot, "-" for a covered slot.
std::string render(const Melody& m, bool other = false)
{
    std::string out;
    for (int32_t s = 0; s < kMelodySlots; ++s) {
        const MelodySlot& slot = other ? m.otherSlot(s) : m.slot(s);
        if (!out.empty())
            out += ' ';
        // Duration 0 marks a slot covered by a longer symbol before it, so a half note of pitch 67
        // renders as "67:2 -". Rests print a pitch as well, as in "71:-1".
        out += slot.duration == 0 ? "-" : std::to_string(slot.pitch) + ":" + std::to_string(slot.duration);
    }
    return out;
}

// Every placed symbol's record agrees with its slot, in slot order.
void expectListsMatch(const Melody& m)
{
    for (bool other : {false, true}) {
        const auto& items = other ? m.otherPlaced() : m.placed();
        // Starting below slot 0 lets the first record sit there, and the strict comparison then
        // rejects both a wrong order and two records on one slot.
        int32_t last = -1;
        for (const PlacedSymbol& item : items) {
            const MelodySlot& slot = other ? m.otherSlot(item.slot) : m.slot(item.slot);
            EXPECT_GT(item.slot, last) << render(m, other);
            EXPECT_EQ(slot.symbol, item.symbol) << "slot " << item.slot;
            EXPECT_EQ(slot.duration, item.duration) << "slot " << item.slot;
            last = item.slot;
        }
        // The loop above only goes from records to slots. Counting the slots where a symbol starts
        // also catches a symbol that has no record.
        int32_t starts = 0;
        for (int32_t s = 0; s < kMelodySlots; ++s)
            starts += (other ? m.otherSlot(s) : m.slot(s)).duration != 0;
        EXPECT_EQ(size_t(starts), items.size()) << render(m, other);
    }
}

// Turns a slot into the id that pickUpPlaced takes. It gives -1 for a slot where no symbol of the
// melody starts, a covered one included.
int32_t idAt(const Melody& m, int32_t slot)
{
    for (const PlacedSymbol& item : m.placed())
        if (item.slot == slot)
            return item.id;
    return -1;
}

// The pointer leads into the list that placed() returns, so the tests look a symbol up again after
// changing the melody.
const PlacedSymbol* placedAt(const Melody& m, int32_t slot)
{
    for (const PlacedSymbol& item : m.placed())
        if (item.slot == slot)
            return &item;
    return nullptr;
}

TEST(Melody, TunesLoadWithTheirCompanionsByRangeAndProducts)
{
    Melody treble(false, true);
    treble.loadTune(0);
    EXPECT_EQ(render(treble), "64:1 62:1 60:1 60:1 64:1 62:1 60:1 60:1 67:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1");
    EXPECT_TRUE(treble.otherPlaced().empty());
    EXPECT_EQ(treble.cursor(), 0);
    expectListsMatch(treble);

    // The grand staff with the first product: tune 0 takes tune 7's rests.
    Melody grandAll(true, true);
    grandAll.loadTune(0);
    EXPECT_EQ(render(grandAll, true), "53:-4 - - - 53:-4 - - - 53:-4 - - - 53:-4 - - -");
    // Without the product, tune 0 has no companion and the other staff stays empty, while tune 13
    // below brings its own other staff and its flats mode.
    Melody grandAlone(true, false);
    grandAlone.loadTune(0);
    EXPECT_TRUE(grandAlone.otherPlaced().empty());
    grandAlone.loadTune(13);
    EXPECT_EQ(grandAlone.flats(), 1);
    EXPECT_EQ(render(grandAlone), "65:1 64:1 62:1 60:1 58:1 57:1 55:1 53:1 58:1 62:1 60:1 67:1 65:2 - 53:2 -");
    EXPECT_EQ(render(grandAlone, true), "53:-4 - - - 74:-4 - - - 71:-1 50:-1 71:-1 50:-1 50:-2 - 71:-2 -");
    // The pitch class is the pitch modulo 12: slot 4 holds 58, and 58 - 48 = 10.
    EXPECT_EQ(grandAlone.slot(4).pitchClass, 10);
    expectListsMatch(grandAlone);

    // The grand staff without the product starts at tune 7. With the product, or on the treble
    // staff, the first tune is 0.
    EXPECT_EQ(firstTune(true, false), 7);
    EXPECT_EQ(firstTune(true, true), 0);
    EXPECT_EQ(firstTune(false, false), 0);
}

TEST(Melody, MouseDropsSnapToTheBeatsASymbolMayStartOn)
{
    struct Case {
        int32_t tune;
        int32_t symbol;
        int32_t slot;
        bool fromKey;
        int32_t expected;
    };
    // A whole goes back to the first slot of its four-slot bar, so 15 becomes 12 and 6 becomes 4.
    // A half on a bar's last slot moves back by one, 3 to 2 and 7 to 6, because it would otherwise
    // run into the next bar.
    const Case cases[] = {
        {0, kQuarter, 3, false, 3},  {0, kQuarter, 6, false, 6},  {0, kHalf, 0, false, 0},
        {0, kHalf, 2, false, 2},     {0, kHalf, 3, false, 2},     {0, kHalf, 7, false, 6},
        {0, kHalf, 5, false, 5},     // the second beat, not covered
        {1, kHalf, 9, false, 8},     // the second beat, covered by the half on the first
        {1, kHalf, 9, true, 9},      // a key placement keeps the second beat
        {0, kWhole, 6, false, 4},    {0, kWholeRest, 7, false, 4}, {0, kWhole, 15, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.symbol) + " at " + std::to_string(c.slot));
        Melody m(false, false);
        m.loadTune(c.tune);
        m.pickUpNew(c.symbol);
        const DropResult r = m.drop(c.slot, c.fromKey, 237, 0, true);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.slot, c.expected);
        EXPECT_EQ(m.cursor(), c.expected);
        EXPECT_EQ(m.slot(c.expected).symbol, c.symbol);
        // Only a mouse drop of a note asks for a sound. A rest has a negative duration, and a key
        // placement gives none even for a note.
        EXPECT_EQ(r.sound, !c.fromKey && symbolDuration(c.symbol) > 0);
        expectListsMatch(m);
    }
    // A whole rest in bar 2 is centred on the bar.
    Melody m(false, false);
    m.loadTune(0);
    m.pickUpNew(kWholeRest);
    m.drop(6, false, 237, 0, true);
    const PlacedSymbol* rest = placedAt(m, 4);
    ASSERT_TRUE(rest);
    // The drop at slot 6 snaps to slot 4, the start of the bar, so the record belongs to slot 4
    // although the picture stands 39 to the right of that slot's centre.
    EXPECT_EQ(rest->place.x, slotCentreX(4) + 39);
    EXPECT_EQ(rest->place.anchor, SymbolPlace::Anchor::Top);
}

TEST(Melody, DropsClearWhatTheyOverlapOnBothStaves)
{
    struct Case {
        const char* name;
        bool grand;
        int32_t tune;
        // Each action must put down what it picks up, since the loop below expects an empty hand
        // afterwards.
        std::function<void(Melody&)> act;
        const char* melody;
        const char* other;  // null: the other staff as loaded
    };
    // What is left of a cut symbol turns into quarter rests, so the bar still adds up to four. In
    // tune 1 a whole fills slots 0 to 3, and a quarter dropped on slot 2 leaves -1 on slots 0, 1
    // and 3. A symbol moved away whole leaves one rest of its own length instead. On the other
    // staff, a rest's pitch shows its side of middle C: quarter rests are 71 above and 50 below,
    // whole rests 74 and 53.
    const Case cases[] = {
        {"a half over two quarters", false, 0,
         [](Melody& m) { m.pickUpNew(kHalf); m.drop(4, false, 237, 0, true); },
         "64:1 62:1 60:1 60:1 67:2 - 60:1 60:1 67:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1", nullptr},
        {"a half over a quarter before a half leaves a quarter rest", true, 11,
         [](Melody& m) { m.pickUpNew(kHalf); m.drop(0, false, 237, 0, true); },
         "67:2 - 71:-1 69:1 72:1 71:-2 - 77:1 48:1 50:-1 60:1 50:-1 53:1 50:-1 50:-2 -", nullptr},
        {"a quarter inside a whole leaves quarter rests on its side", false, 1,
         [](Melody& m) { m.pickUpNew(kQuarter); m.drop(2, false, 237, 0, true); },
         "71:-1 71:-1 67:1 71:-1 62:4 - - - 67:2 - 79:2 - 72:4 - - -", nullptr},
        {"a quarter moved away leaves a rest at its origin", false, 0,
         [](Melody& m) { m.pickUpPlaced(idAt(m, 0)); m.drop(5, false, 237, 0, true); },
         "71:-1 62:1 60:1 60:1 64:1 67:1 60:1 60:1 67:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1", nullptr},
        {"a whole moved to the next bar leaves a whole rest", false, 1,
         [](Melody& m) { m.pickUpPlaced(idAt(m, 0)); m.drop(5, false, 237, 0, true); },
         "74:-4 - - - 67:4 - - - 67:2 - 79:2 - 72:4 - - -", nullptr},
        {"a quarter put back where it was changes only its pitch", false, 0,
         [](Melody& m) { m.pickUpPlaced(idAt(m, 1)); m.drop(1, false, 237, 0, true); },
         "64:1 67:1 60:1 60:1 64:1 62:1 60:1 60:1 67:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1", nullptr},
        {"a low note splits the whole rest below the melody", true, 7,
         [](Melody& m) { m.pickUpNew(kQuarter); m.drop(1, false, 298, 0, true); },
         "69:1 48:1 67:1 64:1 65:2 - 60:2 - 69:1 72:1 67:1 69:1 65:4 - - -",
         "50:-1 71:-1 50:-1 50:-1 53:-4 - - - 53:-4 - - - 53:-4 - - -"},
        {"a note taken across middle C moves its rest across too", true, 7,
         [](Melody& m) { m.pickUpPlaced(idAt(m, 1)); m.drop(1, false, 298, 0, true); },
         "69:1 48:1 67:1 64:1 65:2 - 60:2 - 69:1 72:1 67:1 69:1 65:4 - - -",
         "50:-1 71:-1 50:-1 50:-1 53:-4 - - - 53:-4 - - - 53:-4 - - -"},
        {"a high note on the melody's side leaves the other staff alone", true, 7,
         [](Melody& m) { m.pickUpNew(kQuarter); m.drop(1, false, 237, 0, true); },
         "69:1 67:1 67:1 64:1 65:2 - 60:2 - 69:1 72:1 67:1 69:1 65:4 - - -", nullptr},
        {"a key on a quarter rest keeps the bar's rest on the other staff", true, 0,
         [](Melody& m) {
             m.pickUpNew(21203);
             m.drop(8, false, 226, 0, true);
             // No setCursor is needed here, because the drop has left the cursor on slot 8. The
             // key therefore turns the rest just placed there into a quarter of pitch 62.
             m.placePitch(62);
         },
         "64:1 62:1 60:1 60:1 64:1 62:1 60:1 60:1 62:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1", nullptr},
        {"a half note over a lower whole rest's bar", true, 7,
         [](Melody& m) { m.pickUpNew(kHalf); m.drop(8, false, 298, 0, true); },
         "69:1 65:1 67:1 64:1 65:2 - 60:2 - 48:2 - 67:1 69:1 65:4 - - -",
         "53:-4 - - - 53:-4 - - - 71:-1 71:-1 50:-1 50:-1 53:-4 - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Melody m(c.grand, true);
        m.loadTune(c.tune);
        // Taken after loading and before the action, so that a null expectation means the other
        // staff did not change at all.
        const std::string before = render(m, true);
        c.act(m);
        EXPECT_FALSE(m.holding());
        EXPECT_EQ(render(m), c.melody);
        EXPECT_EQ(render(m, true), c.other ? std::string(c.other) : before);
        expectListsMatch(m);
    }
}

TEST(Melody, DropsBelowTheRangeOrOffTheStaffAreRefused)
{
    struct Case {
        bool grand;
        int32_t y;
        bool inside;
        int32_t pitch;  // 0: refused
    };
    // The treble staff ends at middle C: y 260 still gives 60 and 261 is refused. The grand staff
    // goes on down to 41 at y 321 and refuses 322. The last case has a good height, 237, and is
    // refused only because the drop is outside the staff.
    const Case cases[] = {
        {false, 265, true, 0}, {true, 265, true, 59}, {false, 261, true, 0}, {false, 260, true, 60},
        {true, 322, true, 0},  {true, 321, true, 41}, {false, 237, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + (c.grand ? " grand" : " treble"));
        Melody m(c.grand, true);
        m.loadTune(0);
        // Picked up from slot 2: a refusal puts a rest of its length back.
        ASSERT_TRUE(m.pickUpPlaced(idAt(m, 2)));
        const DropResult r = m.drop(6, false, c.y, 0, c.inside);
        EXPECT_EQ(r.valid, c.pitch != 0);
        EXPECT_FALSE(m.holding());
        if (c.pitch) {
            EXPECT_EQ(m.slot(6).pitch, c.pitch);
        } else {
            // The refused note is not returned to slot 2, which now holds a quarter rest, and the
            // target slot 6 keeps the 60 it was loaded with.
            EXPECT_EQ(m.slot(2).duration, -1);
            EXPECT_EQ(m.slot(6).pitch, 60);
        }
        expectListsMatch(m);
    }
    // A fresh melody is needed, since firstRefusal is set for the first refused drop and not for
    // the next one.
    Melody m(false, false);
    m.loadTune(0);
    m.pickUpNew(kQuarter);
    EXPECT_TRUE(m.drop(0, false, 300, 0, true).firstRefusal);
    // A refusal also empties the hand, so the symbol has to be picked up again before the second
    // try.
    m.pickUpNew(kQuarter);
    EXPECT_FALSE(m.drop(0, false, 300, 0, true).firstRefusal);
    EXPECT_EQ(render(m).substr(0, 4), "64:1");
}

TEST(Melody, FramesFollowThePositionTheAccidentalAndTheMode)
{
    struct Case {
        const char* name;
        bool grand;
        int32_t tune;
        int32_t slot;
        int32_t pitch;  // placed by a key; 0 as loaded
        int32_t flats;
        int32_t frame;
        int32_t y;
        int32_t x;  // the centre, or the left edge when left
        bool left;
    };
    const int32_t c0 = slotCentreX(0);
    // An accidental is drawn at the position of the natural it is spelled from. Pitch 61 stands at
    // y 264 as C sharp, level with middle C, and at 259 as D flat. Frame and height do not follow
    // from pitch alone: tune 13 shows middle C with frame 2 at y 264 in slot 3, but with frame 4
    // at 259 in slot 10.
    const Case cases[] = {
        {"plain", false, 0, 0, 64, 0, 1, 253, c0, false},
        {"middle C's ledger line", false, 0, 0, 60, 0, 2, 264, c0, false},
        {"C sharp on the ledger line", false, 0, 0, 61, 0, 6, 264, 59, true},
        {"D flat below the middle", false, 0, 0, 61, 1, 7, 259, 58, true},
        {"stem down", false, 0, 0, 72, 0, 3, 221, c0, false},
        {"stem down sharp", false, 0, 0, 73, 0, 8, 216, 58, true},
        {"stem down flat", false, 0, 0, 73, 1, 10, 206, 58, true},
        {"sharp below the middle", false, 0, 0, 63, 0, 5, 259, 58, true},
        {"whole middle C", false, 1, 0, 0, 0, 2, 264, c0, false},
        {"whole C sharp", false, 1, 0, 61, 0, 4, 251, 59, true},
        {"whole sharp", false, 1, 0, 63, 0, 3, 247, c0, false},
        {"whole flat", false, 1, 0, 63, 1, 5, 239, c0, false},
        {"grand middle C", true, 0, 0, 60, 0, 2, 264, c0, false},
        {"grand bass upper half", true, 0, 0, 55, 0, 3, 276, c0, false},
        {"grand bass lower half", true, 0, 0, 48, 0, 1, 303, c0, false},
        {"grand treble upper half", true, 0, 0, 71, 0, 3, 226, c0, false},
        {"grand treble lower half", true, 0, 0, 69, 0, 1, 237, c0, false},
        {"tune 9's middle C on the bass side", true, 9, 4, 0, 0, 4, 259, slotCentreX(4), false},
        {"tune 13's middle C on the bass side", true, 13, 10, 0, 1, 4, 259, slotCentreX(10), false},
        {"tune 13's other middle C", true, 13, 3, 0, 1, 2, 264, slotCentreX(3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Melody m(c.grand, true);
        m.loadTune(c.tune);
        // Set before the key is placed, because the mode decides the spelling, and before
        // setCursor, because changing the mode sends the cursor back to slot 0. Tune 13 already
        // loads with flats and needs no change.
        if (c.flats != m.flats())
            m.setFlats(c.flats);
        if (c.pitch) {
            m.setCursor(c.slot);
            m.placePitch(c.pitch);
            EXPECT_EQ(m.slot(c.slot).pitch, c.pitch);
        }
        const PlacedSymbol* item = placedAt(m, c.slot);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->place.frame, c.frame);
        EXPECT_EQ(item->place.y, c.y);
        EXPECT_EQ(item->place.x, c.x);
        // The same x means a different spot when it is a left edge and not a centre, so both must
        // agree.
        EXPECT_EQ(item->place.leftEdge, c.left);
    }
}

TEST(Melody, LettersAndPitchNameButtonsNameTheOctaveFromMiddleC)
{
    struct Case {
        bool grand;
        int32_t tune;
        int32_t slot;  // a quarter rest in both
        int32_t key;   // a letter, or 0 for the button below
        int32_t button;
        int32_t pitch;  // 0: nothing placed
    };
    const Case cases[] = {
        {false, 5, 13, 'D', 0, 62}, {true, 9, 3, 'D', 0, 62}, {false, 5, 13, 'e', 0, 64},
        {true, 9, 3, 'E', 0, 64},   {false, 5, 13, 'H', 0, 0}, {false, 5, 13, 0, 11, 71},
        {true, 9, 3, 0, 0, 60},     {true, 9, 3, 0, 1, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.button) + (c.grand ? " grand" : " treble"));
        Melody m(c.grand, true);
        m.loadTune(c.tune);
        ASSERT_EQ(m.slot(c.slot).duration, -1);
        m.setCursor(c.slot);
        // Keys count from the lowest one of the range, 60 on the treble staff and 41 on the grand
        // staff. Adding 19 brings button 0 to middle C there: 41 + 19 = 60, and button 1 gives 61.
        // A letter that names no note, such as H, gives a negative index and places nothing.
        const int32_t index = c.key ? pitchForLetter(c.key, c.grand) : c.button + (c.grand ? 19 : 0);
        if (index >= 0)
            m.placePitch(lowestKey(c.grand) + index);
        if (!c.pitch) {
            EXPECT_EQ(m.slot(c.slot).duration, -1);
            continue;
        }
        // A pitch placed on a quarter rest keeps the length and becomes a note, so the duration
        // goes from -1 to 1.
        EXPECT_EQ(m.slot(c.slot).symbol, kQuarter);
        EXPECT_EQ(m.slot(c.slot).duration, 1);
        EXPECT_EQ(m.slot(c.slot).pitch, c.pitch);
        EXPECT_EQ(m.slot(c.slot).pitchClass, c.pitch % 12);
        expectListsMatch(m);
        // The release moves the cursor to the next symbol.
        m.advanceCursor();
        // The quarter fills a single slot, so the next symbol starts in the one right after it.
        EXPECT_EQ(m.cursor(), c.slot + 1);
    }
}

TEST(Melody, FlatsModeMovesAccidentalsBetweenTheirPositions)
{
    Melody m(false, false);
    m.loadTune(0);
    m.setCursor(3);
    m.placePitch(61);
    // Copied as a number before the mode changes, since the placement is worked out anew by
    // setFlats.
    const int32_t sharpY = placedAt(m, 3)->place.y;
    m.setFlats(1);
    EXPECT_EQ(m.cursor(), 0);
    const PlacedSymbol* flat = placedAt(m, 3);
    // From the C position (259) to the D position (254).
    EXPECT_EQ(sharpY, 259 + 5);
    EXPECT_EQ(flat->place.y, 254 + 5);
    EXPECT_EQ(flat->place.frame, 7);
    // Only the drawing moves. The sounding pitch is 61 under both spellings.
    EXPECT_EQ(m.slot(3).pitch, 61);
    // Naturals stay; nothing else on the staff changed.
    EXPECT_EQ(placedAt(m, 0)->place.y, 248 + 5);
    EXPECT_EQ(render(m), "64:1 62:1 60:1 61:1 64:1 62:1 60:1 60:1 67:1 67:1 62:1 65:1 64:1 62:1 60:1 60:1");
}

TEST(Melody, InstrumentsValidForTheRange)
{
    struct Case {
        int32_t index;
        bool grand;
        bool all;
        int32_t expected;
    };
    // With everything installed, the treble staff accepts up to 6 and the grand staff up to 13,
    // and an index past the end falls back to 0. The grand staff alone turns 2 into 7 and keeps
    // 13. A negative index also gives 0.
    const Case cases[] = {
        {3, false, false, 3}, {6, false, true, 6},  {7, false, true, 0},  {13, true, false, 13},
        {2, true, false, 7},  {2, true, true, 2},   {13, true, true, 13}, {14, true, true, 0},
        {-1, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instrumentFor(c.index, c.grand, c.all), c.expected) << c.index << " " << c.grand << c.all;
}

TEST(Melody, WhilePlayingNoRuleRunsAndKeysChangeNothing)
{
    Melody m(false, false);
    m.loadTune(1);
    m.setPlaying(true);
    m.setCursor(0);
    // While playing, a key must not replace the whole note under the cursor, so the staff renders
    // exactly as tune 1 was loaded.
    m.placePitch(64);
    EXPECT_EQ(render(m), "60:4 - - - 62:4 - - - 67:2 - 79:2 - 72:4 - - -");
    // The cursor walks the symbols and wraps.
    const int32_t walk[] = {4, 8, 10, 12};
    for (int32_t s : walk) {
        EXPECT_FALSE(m.advanceCursor());
        EXPECT_EQ(m.cursor(), s);
    }
    // The result is true only for the step that wraps from the last symbol, at slot 12, back to
    // slot 0.
    EXPECT_TRUE(m.advanceCursor());
    EXPECT_EQ(m.cursor(), 0);
}

} // namespace
