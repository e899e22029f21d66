#pragma once
// The music composer's melody: sixteen beats (four bars of four) on a
// treble staff, or a grand staff whose other staff holds the rests that
// match the melody's notes. Symbols are picked up, dropped on slots with
// the placement rules, given pitches by keys and letters, and drawn where
// the frame choice says. No drawing or sound here: the screen follows the
// placed-symbol lists, the player sounds the slots.
#include <cstdint>
#include <vector>

inline constexpr int32_t kMelodySlots = 16;
inline constexpr int32_t kComposerSongCount = 14;
inline constexpr int32_t kComposerInstrumentCount = 14;
// A tune: the flats flag, then sixteen (pitch, duration) pairs.
inline constexpr int32_t kSongValues = 33;
inline constexpr int32_t kMiddleC = 60;
// The symbols' order from kFirstSymbol: quarter, half, whole note, then
// the same rests.
inline constexpr int32_t kFirstRestSymbol = 21203;

extern const int16_t composerSongs[kComposerSongCount][kSongValues];
// The other staff's rests of tunes 7 to 13 (index tune - 7).
extern const int16_t composerCompanions[7][kSongValues];
extern const int32_t composerInstruments[kComposerInstrumentCount];
// Ticks (1/60 s) per beat at tempo 0, 1, 2.
extern const int32_t beatTicks[3];

struct MelodySlot {
    int32_t symbol = 0;    // 21200-21205, 0 for an empty or covered slot
    int32_t duration = 0;  // beats, negative for a rest
    int32_t pitch = 0;     // a rest: the pitch of the position it is drawn at
    int32_t pitchClass = -1;
};

enum class StaffSide { None, Upper, Lower };

// Where and how a placed symbol is drawn: frame (1-based) of its symbol's
// animation, x the slot's centre or the left edge, y the bottom, centre or
// top of the picture.
struct SymbolPlace {
    enum class Anchor { Bottom, Centre, Top };
    int32_t frame = 1;
    int32_t x = 0;
    bool leftEdge = false;
    int32_t y = 0;
    Anchor anchor = Anchor::Bottom;
};

struct PlacedSymbol {
    int32_t id = 0;  // unique for the melody's life: the screen matches its pictures by it
    int32_t symbol = 0;
    int32_t duration = 0;
    int32_t slot = 0;
    SymbolPlace place;
};

// The range's constants.
int32_t lowestKey(bool grand);
int32_t keyCount(bool grand);
int32_t staffLimit(bool grand);
// Centre x of a slot (one pixel more per bar).
int32_t slotCentreX(int32_t slot);
// The slot under x, -1 outside the sixteen.
int32_t slotFromX(int32_t x);
// The slot cursor's x and frame for the symbol at the slot.
int32_t cursorX(int32_t slot, int32_t duration);
int32_t cursorFrame(int32_t duration);
// The instrument index the range and products allow: the grand staff with
// the first sibling product all 14, the grand staff alone 7 to 13 (else 7),
// the treble range 0 to 6 (else 0).
int32_t instrumentFor(int32_t index, bool grand, bool allInstruments);
// The tune the composer starts with.
int32_t firstTune(bool grand, bool allInstruments);
int32_t symbolDuration(int32_t symbol);
// The symbol of a length (1, 2, 4; negative for a rest).
int32_t symbolForDuration(int32_t duration);

struct DropResult {
    bool valid = false;
    int32_t slot = -1;
    int32_t pitch = 0;
    // A note dropped with the mouse sounds for its length.
    bool sound = false;
    // The first refused drop of the melody's life.
    bool firstRefusal = false;
};

class Melody {
public:
    // allInstruments: the grand staff's extra tunes' companions and
    // instruments (the first sibling product is installed too).
    Melody(bool grand, bool allInstruments);

    bool grand() const { return grand_; }
    const MelodySlot& slot(int32_t s) const { return melody_.slots[s]; }
    const MelodySlot& otherSlot(int32_t s) const { return other_.slots[s]; }
    const std::vector<PlacedSymbol>& placed() const { return melody_.items; }
    const std::vector<PlacedSymbol>& otherPlaced() const { return other_.items; }
    int32_t flats() const { return flats_; }
    int32_t tune() const { return tune_; }
    int32_t cursor() const { return cursor_; }
    void setCursor(int32_t s) { cursor_ = s; }
    // To the next slot holding a symbol, wrapping after 15; true on a wrap.
    bool advanceCursor();
    // While set no placement rule runs and nothing is re-drawn.
    void setPlaying(bool on) { playing_ = on; }
    bool playing() const { return playing_; }

    // Both staves and the hand emptied.
    void clear();
    void loadTune(int32_t tune);

    // A new symbol from the palette, or the placed symbol of that id (its
    // origin slot and side remembered, the cursor on it).
    void pickUpNew(int32_t symbol);
    bool pickUpPlaced(int32_t id);
    bool holding() const { return hand_.active; }
    int32_t handSymbol() const { return hand_.symbol; }
    int32_t handId() const { return hand_.itemId; }
    // Dropped at a slot: y unsnapped; carried, when not 0, is the pitch
    // (keys, tunes), else the staff position's; inside: within the staff
    // area.
    DropResult drop(int32_t slot, bool fromKey, int32_t y, int32_t carried, bool inside);
    // The hand emptied as a refused drop does.
    void dropInHand();
    // Whether a drop (as drop() takes it) would be taken.
    bool accepts(int32_t slot, int32_t y, int32_t carried, bool inside) const;
    // The hand emptied with a symbol from the staff left where it was: its
    // slot has kept it while it was carried. A new symbol is gone.
    void putBack();

    // A key's pitch given to the symbol under the cursor (a rest becomes a
    // note of its length).
    void placePitch(int32_t pitch);
    // Every note re-drawn at its slot for the flats mode.
    void setFlats(int32_t flag);

    // The staff side of a y and of a placed symbol.
    static bool upperY(int32_t y) { return y <= 259; }

private:
    struct Staff {
        MelodySlot slots[kMelodySlots];
        std::vector<PlacedSymbol> items;
    };
    struct Hand {
        bool active = false;
        int32_t symbol = 0;
        int32_t itemId = -1;  // the melody's item when picked up from the staff
        int32_t originSlot = -1;
        StaffSide originSide = StaffSide::None;
    };

    int32_t clearOverlap(int32_t t, Staff& staff, bool dropUpper, StaffSide handSide);
    void removeStarting(Staff& staff, int32_t from, int32_t to, bool dropUpper, bool& sideFlip);
    void putRest(Staff& staff, int32_t s, int32_t length, bool upper);
    void emptySlot(Staff& staff, int32_t s);
    PlacedSymbol* findItem(Staff& staff, int32_t id);
    PlacedSymbol* itemAt(Staff& staff, int32_t s);
    PlacedSymbol* otherItemAt(Staff& staff, int32_t s, int32_t exceptId);
    void eraseItem(Staff& staff, int32_t id);
    void sortItems(Staff& staff);
    SymbolPlace choosePlace(int32_t symbol, int32_t slot, int32_t snappedY, int32_t pitch, bool fromMouse) const;
    static int32_t restPitch(int32_t length, bool upper);
    bool isUpper(const PlacedSymbol& item, int32_t pitch) const;

    bool grand_;
    bool allInstruments_;
    Staff melody_;
    Staff other_;
    Hand hand_;
    int32_t flats_ = 0;
    int32_t tune_ = -1;
    int32_t cursor_ = 0;
    int32_t nextId_ = 1;
    bool loading_ = false;
    bool playing_ = false;
    bool refused_ = false;
};
