// The sign-in screen: the player list, the on-screen keys and their
// animations, the greeting, and the commands typed, clicked or pressed.
#include "signin.h"

#include "dispatch.h"
#include "newuser.h"
#include "players.h"
#include "qvcheck.h"
#include "qvres.h"
#include "usersdb.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "wapplic.h"
#include "windlog.h"
#include "wscreen.h"

#include "host/system/input_state.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Objects: the 26 letters, space, the four commands, the two arrows.
constexpr int kLetterKeys = 26;
// An object's hot spot number is its index plus one, so the space key at 26 answers to hot spot
// 27.
constexpr int kSpaceKey = 26;
constexpr int kUpArrow = 31;
constexpr int kDownArrow = 32;
constexpr int kObjects = 33;

constexpr int16_t kLetterKeyAnim = 30211;
constexpr int16_t kCommandAnims[4] = {30212, 30213, 30214, 30215};
constexpr int16_t kUpArrowAnim = 30201;
constexpr int16_t kDownArrowAnim = 30202;

// Event codes of the keys the screen reads.
enum : int16_t {
    kKeyUp = 0x26,
    kKeyDown = 0x28,
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEnterPad = 3,
    kKeyEscape = 27,
    kKeyCtrlR = 18,
};

// The list area and its rows.
constexpr FRAME kListArea = {94, 76, 494, 155};
constexpr int16_t kRowLeft = 99;
constexpr int16_t kRowRight = 494;
constexpr int16_t kRowTop = 78;
constexpr int16_t kRowHeight = 24;
constexpr int16_t kRowHitHeight = 30;
constexpr int16_t kTextX = 100;
constexpr int16_t kTextBaseline = 96;
constexpr int16_t kBarHeight = 24;
constexpr int kRowsShown = 3;

// The key rests on this frame; frame 0 is the pressed look.
constexpr int16_t kRestStep = 1;

// What a finished command key leaves for pendingAction to carry out on a later frame.
enum : int16_t { kActionNone = 0, kActionQuit = 1, kActionGo = 2 };

// All the state of one showing of the screen. launcherSigninDriver resets it by assignment, which
// releases nothing, so disposeHandler must have run before the screen starts again.
struct Screen {
    int16_t file = 0;
    int16_t font = kNoFont;
    // In the order placeKeys relies on: 0 for the letters and space, 1 to 4 for the commands, 5
    // for the up arrow and 6 for the down arrow.
    A* anims[7] = {};
    ACT keys[kObjects] = {};
    // Per key: the step shown, and whether its animation runs.
    int16_t step[kObjects] = {};
    bool running[kObjects] = {};
    int16_t stepClock = 0;
    int16_t pressed = 0;
    // 1: first frame to come; 2: waiting for the key to rest; 3: done,
    // cleared by the next frame.
    int16_t pressPhase = 0;
    int16_t pendingSound = 0;
    int16_t pendingAction = kActionNone;
    // The last key event, cleared once no key is held, so that a held arrow key moves the
    // selection only once.
    int16_t lastKey = 0;
    uint32_t lastClick = 0;
    // True while lastClick holds a first click that a second one can complete.
    bool clicked = false;
    SigninList list;
};

Screen screen;

// Null when there is no list or the selection lies outside it. The pointer goes into the list
// itself, so don't keep it across a change to the list.
GAME_ENTRY* selectedEntry()
{
    SigninList& s = screen.list;
    if (!s.list || s.selected < 0 || s.selected >= s.list->count)
        return nullptr;
    return &s.list->entries[s.selected];
}

FRAME keyFrame(int object)
{
    const ACT& key = screen.keys[object];
    // A key without a cel gets an empty frame, which no point can be inside.
    return key.curr ? key.curr->f : FRAME{0, 0, 0, 0};
}

bool inside(const FRAME& f, int16_t x, int16_t y)
{
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

// The bar of the selected row, straight into the working screen.
void fillBar(int16_t top)
{
    // The unlock below runs even when the lock gave no rows.
    const VSCREENROWS rows = LockVScreen();
    if (rows.row0) {
        const uint8_t ink = gColorTable[uint8_t(kBarColour)];
        for (int y = std::max<int>(top, 0); y < top + kBarHeight && y < kStageHeight; ++y)
            std::memset(rows.row(y) + kListArea.xL, ink, size_t(kListArea.xR - kListArea.xL));
    }
    UnlockVScreen();
}

void drawRow(int row, const GAME_ENTRY& e, bool selected)
{
    const int16_t y = int16_t(kTextBaseline + kRowHeight * row);
    // One byte longer than the stored name, which may fill its field without a closing zero.
    char name[kPlayerNameSize + 1] = {};
    std::memcpy(name, e.name, kPlayerNameSize);
    size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == kNewPlayerMarker)
        name[--length] = 0;
    if (!selected) {
        fntDrawString(screen.font, name, kTextX, y, kNameColour);
        return;
    }
    fillBar(int16_t(kRowTop + kRowHeight * row));
    // The name is drawn in two pieces. With a typed count of 2 and the name "Bob", "Bo" gets the
    // typed colour and "b" follows at kTextX plus the width of "Bo".
    const size_t typed = std::min<size_t>(size_t(typedCount(screen.list)), length);
    char head[kPlayerNameSize + 1] = {};
    std::memcpy(head, name, typed);
    fntDrawString(screen.font, head, kTextX, y, kTypedColour);
    fntDrawString(screen.font, name + typed, int16_t(kTextX + fntStringLength(screen.font, head)), y, kNameColour);
}

void drawList()
{
    SigninList& s = screen.list;
    // Comes first because the loop draws from s.top.
    keepSelectionShown(s);
    cEraseAnim(&kListArea);
    for (int row = 0; row < kRowsShown && s.top + row < s.list->count; ++row) {
        const int16_t index = int16_t(s.top + row);
        drawRow(row, s.list->entries[index], index == s.selected);
    }
    cViewAnim(&kListArea);
}

// The letter over a letter key's cel.
void drawLetter(ACT* object)
{
    // The index comes from the object's place in screen.keys. Space, commands and arrows fall
    // outside the letters and get nothing.
    const int index = int(object - screen.keys);
    if (index < 0 || index >= kLetterKeys || !object->curr)
        return;
    const char letter[2] = {char('A' + index), 0};
    const FRAME& f = object->curr->f;
    // The letter sits 2 pixels further right and down on any cel but cel 0. For a cel from 80 to
    // 130 and a letter 10 wide, x is 99 on cel 0 and 101 on the others.
    const int16_t shift = object->curr->cel == 0 ? 0 : 2;
    const int16_t x = int16_t((f.xL + f.xR - fntStringLength(screen.font, letter)) / 2 - 1 + shift);
    fntDrawString(screen.font, letter, x, int16_t(f.yB - 14 + shift), kLetterColour);
}

// The arrows show the first cel of their sequence (steps before it may be
// control codes).
int16_t firstCelStep(const A* anim)
{
    // An animation that is null or has no sequence counts as having no steps and gives step 0.
    const int16_t count = anim && anim->CurrentSeq ? anim->CurrentSeq->Count : 0;
    for (int16_t step = 0; step < count; ++step)
        if (cGetAnimFrame(nullptr, anim, step, 0, 0) >= 0)
            return step;
    return 0;
}

void placeKeys()
{
    A* letterAnim = screen.anims[0];
    for (int i = 0; i <= kSpaceKey; ++i) {
        ACT& key = screen.keys[i];
        // Nine keys to a row, 54 apart across and 53 down. A is at 80, 174; K, index 10, at 134,
        // 227; space, index 26, at 512, 280.
        cInitImage(&key, letterAnim, int16_t(80 + (i % 9) * 54), int16_t(174 + (i / 9) * 53), kRestStep);
        if (i < kLetterKeys)
            key.wait = 0x80;
    }
    for (int j = 0; j < 4; ++j)
        cInitImage(&screen.keys[kSpaceKey + 1 + j], screen.anims[1 + j], int16_t(80 + j * 122), 338, kRestStep);
    cInitImage(&screen.keys[kUpArrow], screen.anims[5], 507, 78, firstCelStep(screen.anims[5]));
    cInitImage(&screen.keys[kDownArrow], screen.anims[6], 507, 116, firstCelStep(screen.anims[6]));
    // Empties the animation list so that it holds just this screen's objects, added in index
    // order.
    gAnimCount = 0;
    for (int i = 0; i < kObjects; ++i) {
        // Takes over the step the key was placed at, so that stepKeys continues from what is on
        // screen.
        screen.step[i] = screen.keys[i].curr ? screen.keys[i].curr->seqPos : 0;
        cAddAnim(&screen.keys[i]);
        cDrawAnim(&screen.keys[i]);
    }
}

void showListFull()
{
    cContinueDialog(kDlgListFull);
}

void afterChange(ListChange change)
{
    // The dialog comes before the redraw, and the list is redrawn whatever the outcome was.
    if (change == ListChange::Full)
        showListFull();
    drawList();
}

// The list as the roster holds it now, the selection on the player
// numbered current.
void readListAgain(int32_t current)
{
    ReadDatFile();
    signinListStart(screen.list, gGameInfo, current);
    drawList();
}

// Says that the players' files cannot be read: once a run, at the start
// or at the first change that meets it; later changes stop without a word.
void sayNotRead()
{
    // Static rather than part of Screen, so a new showing of the screen does not repeat the
    // message.
    static bool said = false;
    if (!said)
        ErrorMsg(kNotReadText);
    said = true;
}

// Says why a sign-in or a removal did not come about, once; the screen
// stays. A stale list is read again.
void sayChangeFailed(const char* notSaved)
{
    // Describes the latest roster change, so call this straight after the change that failed.
    const host::RosterChange& change = gPlayersChange();
    switch (change.outcome) {
    case host::RosterOutcome::Unreadable:
        sayNotRead();
        break;
    case host::RosterOutcome::NoNumber:
        ErrorMsg(kNoNewPlayerText);
        break;
    case host::RosterOutcome::NotListed:
        ErrorMsg(kNotListedText);
        // The callers return right after this, so no entry pointer taken from the old list is used
        // again.
        readListAgain(0);
        break;
    case host::RosterOutcome::NotPutBack:
        // Half made, the roster's part saved: the list as it now lies.
        ErrorMsg(notSaved);
        readListAgain(0);
        break;
    default:
        ErrorMsg(notSaved);
        break;
    }
}

// The saved player numbered n, listed under that name, becomes the current
// one and the launcher ends through the launch decision.
void signInSaved(int32_t n, const char* listed)
{
    // Both the number and the listed name are passed, and a refusal leaves the screen up with its
    // reason shown.
    if (!gSetUserNumber(n, listed)) {
        sayChangeFailed(kNotSavedText);
        return;
    }
    launchAfterSignin(0);
}

// Carries out Go in one of three ways: a saved entry signs in, a typed name that matches a saved
// player signs that one in, and any other typed name goes to gSetUser. Only a player new to
// gSetUser continues to newUserDriver; the others leave through launchAfterSignin.
void go()
{
    SigninList& s = screen.list;
    GAME_ENTRY* e = selectedEntry();
    if (!e)
        return;
    if (e->state == kPlayerSaved) {
        signInSaved(e->number, listedName(*e).c_str());
        return;
    }
    if (typedCount(s) == 0)
        return;
    // Trimming can shorten the name, so its length is tested again before it is used.
    trimTyped(s, true);
    if (s.typedLength == 0)
        return;
    // "bob " or "BOB" is Bob: the saved player signs in.
    const int16_t saved = savedEntryNamed(*s.list, s.typed);
    if (saved >= 0) {
        signInSaved(s.list->entries[saved].number, listedName(s.list->entries[saved]).c_str());
        return;
    }
    const int16_t existing = gSetUser(s.typed);
    // The outcome is checked before existing is looked at, because the result means something only
    // when the change was made.
    if (!gPlayersChange().done()) {
        sayChangeFailed(kNotSavedText);
        return;
    }
    if (existing) {
        launchAfterSignin(0);
        return;
    }
    // The row turns into the saved player, with the rest of the name field zeroed so that nothing
    // of a longer name stays behind.
    std::memset(e->name, 0, sizeof e->name);
    std::memcpy(e->name, s.typed, size_t(std::min<int16_t>(s.typedLength, kTypedNameMax)));
    e->state = kPlayerSaved;
    e->number = int16_t(gUserIndex);
    // Above the values greet acts on, 1 and 2, so no greeting starts while the next screen takes
    // over.
    gSigninFlag = 99;
    gMainNewProc = newUserDriver;
}

// Asks first, then removes the player from the roster, and only then changes the list on screen. A
// failed removal leaves the row where it is.
void removeSelected()
{
    GAME_ENTRY* e = selectedEntry();
    if (!e)
        return;
    if (cYNDialog(kDlgRemoveName) != 'y')
        return;
    SigninList& s = screen.list;
    // A typed entry is only dropped: no player holds it.
    const bool saved = e->state == kPlayerSaved;
    // The extra byte guarantees a closing zero for a name that fills its field.
    char listed[kPlayerNameSize + 1] = {};
    std::memcpy(listed, e->name, kPlayerNameSize);
    // One wait at most, and one alert.
    if (saved && !gKillUserNumber(e->number, listed)) {
        sayChangeFailed(kNotRemovedText);
        return;
    }
    e->state = kPlayerTyped;
    s.typedLength = 0;
    s.typed[0] = 0;
    takeOut(s, s.selected);
    drawList();
}

void move(int direction)
{
    // When the selection cannot move, nothing is redrawn.
    if (moveSelection(screen.list, direction) == ListChange::Done)
        drawList();
}

// Runs the command of a pressed key. Changes to the list happen at once, while Go and Quit are
// only noted, so that the key finishes its press before the screen is left.
void command(int16_t hotSpot)
{
    if (hotSpot >= 1 && hotSpot <= kLetterKeys) {
        afterChange(typeCharacter(screen.list, char('A' + hotSpot - 1)));
    } else if (hotSpot == kHotSpace) {
        afterChange(typeCharacter(screen.list, ' '));
    } else if (hotSpot == kHotBackspace) {
        afterChange(backspace(screen.list));
    } else if (hotSpot == kHotNewPlayer) {
        const ListChange change = newPlayer(screen.list);
        // Starts the greeting over. The new row is a typed one, so it should lead to the prompt
        // for typing a name.
        if (change == ListChange::Done)
            gSigninFlag = 1;
        afterChange(change);
    } else if (hotSpot == kHotGo) {
        screen.pendingAction = kActionGo;
    } else if (hotSpot == kHotQuit) {
        screen.pendingAction = kActionQuit;
    }
}

// Starts a key press that stepKeys animates and handlePress carries through. The hot spot must be
// between 1 and kObjects, as it indexes the key arrays.
void press(int16_t hotSpot, int16_t sound)
{
    const int object = hotSpot - 1;
    screen.pressed = hotSpot;
    screen.pressPhase = 1;
    screen.pendingSound = sound;
    // stepKeys adds one before it shows a step, so -1 makes step 0, the pressed look, come first.
    screen.step[object] = -1;
    screen.running[object] = true;
    // The first step shows on the next frame.
    screen.stepClock = kKeyStepFrames - 1;
}

// While this is true, keys and clicks are dropped, not kept for later.
bool busy()
{
    return screen.pressed != 0 || screen.pendingAction != kActionNone;
}

bool goAllowed()
{
    const GAME_ENTRY* e = selectedEntry();
    if (!e)
        return false;
    return e->state == kPlayerSaved || typedCount(screen.list) > 0;
}

void pressLetter(int index)
{
    // Letter sounds are numbered two apart: A is kSoundFirstLetter and C is four above it.
    press(int16_t(index + 1), int16_t(kSoundFirstLetter + 2 * index));
}

void keyHandler()
{
    const int16_t key = gEventCode;
    const int16_t last = screen.lastKey;
    // Stored before the busy test, so an arrow held down through a key press is not taken for a
    // new one afterwards.
    screen.lastKey = key;
    if (busy())
        return;
    if (key == kKeyUp || key == kKeyDown) {
        if (key != last)
            move(key == kKeyUp ? -1 : 1);
    } else if (key >= 'a' && key <= 'z') {
        pressLetter(key - 'a');
    } else if (key >= 'A' && key <= 'Z') {
        pressLetter(key - 'A');
    } else if (key == ' ') {
        // From the keyboard, a space is accepted only after something has been typed.
        if (typedCount(screen.list) > 0)
            press(kHotSpace, kSoundSpace);
    } else if (key == kKeyBackspace) {
        press(kHotBackspace, kSoundBackspace);
    } else if (key == kKeyEnter || key == kKeyEnterPad) {
        // Enter stands for New Player when no row is selected. With a row selected it stands for
        // Go, or does nothing while the name is still empty.
        if (!selectedEntry())
            press(kHotNewPlayer, kSoundNewPlayer);
        else if (goAllowed())
            press(kHotGo, kSoundGo);
    } else if (key == kKeyEscape) {
        press(kHotQuit, kSoundQuit);
    } else if (key == kKeyCtrlR) {
        // Has no key on screen, so it acts at once without a press.
        removeSelected();
    }
}

// A click on a list row; true when it was on one.
bool clickRow(int16_t x, int16_t y)
{
    SigninList& s = screen.list;
    for (int row = 0; row < kRowsShown; ++row) {
        const int16_t top = int16_t(kRowTop + kRowHeight * row);
        // Rows are 24 apart but take clicks 30 deep, so their bands overlap and the upper row
        // wins: y 105 falls in both row 0 (78 to 108) and row 1 (102 to 132) and selects row 0.
        if (x < kRowLeft || x > kRowRight || y < top || y > top + kRowHitHeight)
            continue;
        const int16_t index = int16_t(s.top + row);
        // A click below the last name still counts as handled, so it goes no further.
        if (index >= s.list->count)
            return true;
        const uint32_t now = timerGetMilliSecondCount();
        // A double click needs the same row twice within kDoubleClickMs. The unsigned subtraction
        // stays right when the counter wraps.
        if (index == s.selected && screen.clicked && now - screen.lastClick <= kDoubleClickMs) {
            screen.clicked = false;
            if (goAllowed())
                press(kHotGo, kSoundGo);
            return true;
        }
        // While a temporary entry is selected, clicks on rows do not move the selection away from
        // it.
        if (selectedIsTemporary(s))
            return true;
        s.selected = index;
        // Text typed so far belonged to the old selection and is dropped with it.
        s.typedLength = 0;
        s.typed[0] = 0;
        screen.lastClick = now;
        screen.clicked = true;
        drawList();
        return true;
    }
    return false;
}

void mouseHandler()
{
    if (busy())
        return;
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (clickRow(x, y))
        return;
    // Runs backwards through the order of drawing, so where frames overlap the key drawn last gets
    // the click.
    for (int object = kObjects - 1; object >= 0; --object) {
        if (!inside(keyFrame(object), x, y))
            continue;
        if (object == kUpArrow || object == kDownArrow) {
            // The arrows act at once, without a press, sound or animation.
            move(object == kUpArrow ? -1 : 1);
        } else if (object <= kSpaceKey) {
            // When the name is full, the click is dropped before the key moves or sounds.
            if (typedCount(screen.list) >= kTypedNameMax)
                return;
            press(int16_t(object + 1), object == kSpaceKey ? int16_t(kSoundSpace) : int16_t(kSoundFirstLetter + 2 * object));
        } else if (object + 1 == kHotNewPlayer) {
            if (!selectedIsTemporary(screen.list))
                press(kHotNewPlayer, kSoundNewPlayer);
        } else if (object + 1 == kHotGo) {
            if (screen.list.list->count > 0 && goAllowed())
                press(kHotGo, kSoundGo);
        } else if (object + 1 == kHotBackspace) {
            press(kHotBackspace, kSoundBackspace);
        } else {
            press(kHotQuit, kSoundQuit);
        }
        return;
    }
}

bool anyKeyHeld()
{
    for (int key = 1; key < 256; ++key)
        if (host::asyncKeyDown(key))
            return true;
    return false;
}

void stepKeys()
{
    // One clock serves all the keys: running animations advance together, once every
    // kKeyStepFrames calls.
    if (++screen.stepClock < kKeyStepFrames)
        return;
    screen.stepClock = 0;
    for (int i = 0; i < kObjects; ++i) {
        if (!screen.running[i])
            continue;
        ACT& key = screen.keys[i];
        // The sequence's end or a control code: the key rests.
        int16_t next = int16_t(screen.step[i] + 1);
        if (cGetAnimFrame(nullptr, key.anim, next, 0, 0) < 0) {
            next = kRestStep;
            screen.running[i] = false;
        }
        screen.step[i] = next;
        cSetAnimPos(&key, key.anim, next, key.x, key.y);
    }
}

// Takes a press through its phases, one call a frame: phase 1 plays the sound, phase 2 waits for
// the animation, and phase 3 lasts until the next frame, when the key is released. Letters pass
// from 1 to 3 in a single call.
void handlePress()
{
    if (screen.pressed == 0)
        return;
    if (screen.pressPhase == 3) {
        screen.pressed = 0;
        screen.pressPhase = 0;
        return;
    }
    if (screen.pressPhase == 1) {
        // Any press ends the greeting, so that its next sound does not cut off the key's own.
        if (gSigninFlag < 3)
            gSigninFlag = 3;
        SoundStop();
        SoundStart(screen.pendingSound);
        screen.pendingSound = 0;
        screen.pressPhase = 2;
    }
    // Hot spots below kHotNewPlayer, the letters and space among them, act without waiting, so
    // typing keeps pace; the others wait until stepKeys has brought the key to rest.
    if (screen.pressed >= kHotNewPlayer && screen.running[screen.pressed - 1])
        return;
    screen.pressPhase = 3;
    command(screen.pressed);
}

// Moves gSigninFlag from 1 to 3, one sound at a time: the hello at 1, and the prompt at 2 once the
// hello is over. The prompt asks to type a name when the list is empty or a temporary entry is
// selected, otherwise to find it.
void greet()
{
    if (gSigninFlag == 1) {
        SoundStart(kSoundHello);
        gSigninFlag = 2;
    } else if (gSigninFlag == 2 && SoundTest() == 0) {
        const bool typeName = screen.list.list->count == 0 || selectedIsTemporary(screen.list);
        SoundStart(typeName ? kSoundTypeYourName : kSoundFindYourName);
        gSigninFlag = 3;
    }
}

void pendingAction()
{
    // Waits until the press has been cleared, so Go and Quit run one frame after their key has
    // come to rest.
    if (screen.pressed != 0 || screen.pendingAction == kActionNone)
        return;
    const int16_t action = screen.pendingAction;
    // Cleared before it runs, so the action is carried out once even if go shows an alert and
    // stays on the screen.
    screen.pendingAction = kActionNone;
    if (action == kActionQuit) {
        // A quit flag that is already set keeps its value.
        if (gQuitFlag == 0)
            gQuitFlag = 1;
    } else {
        go();
    }
}

// The order matters. stepKeys runs before handlePress, which can then see in the same frame that a
// key has come to rest, and pendingAction runs last, so it acts in the very frame that clears the
// press.
void idleHandler()
{
    SetAnimSpeed(kSigninFramesPerSecond);
    if (!anyKeyHeld())
        screen.lastKey = 0;
    stepKeys();
    cUpdateAnim();
    handlePress();
    greet();
    pendingAction();
}

// Undoes launcherSigninDriver. The drawing hook goes first because drawLetter needs the font and
// the cels, and the sound stops before the file closes because it may be streaming from it.
void disposeHandler()
{
    gDrawProc = nullptr;
    ResetHandlers();
    SoundStop();
    gAnimCount = 0;
    for (A*& anim : screen.anims) {
        UnloadAnimatingObject(anim);
        anim = nullptr;
    }
    fntDispose(screen.font);
    screen.font = kNoFont;
    // The file is 0 when resOpenFile gave up, and then there is nothing to close.
    if (screen.file)
        resCloseFile(screen.file);
    screen.file = 0;
}

} // namespace

void launcherSigninDriver()
{
    screen = Screen();
    // Opened before anything is loaded, so that the background, font and animations can be found
    // in it. On 0 the set-up goes on without the file.
    screen.file = resOpenFile(kSigninResources);
    const int32_t current = ReadPlayersAtStart();
    signinListStart(screen.list, gGameInfo, current);

    DrawBackgroundScreen(kSigninBackground, kSigninBackground);
    screen.font = fntNew(kSigninFont);
    // The order must match the indexes placeKeys uses for screen.anims.
    const int16_t numbers[7] = {kLetterKeyAnim,   kCommandAnims[0], kCommandAnims[1], kCommandAnims[2],
                                kCommandAnims[3], kUpArrowAnim,     kDownArrowAnim};
    // An animation that is not held leaves a null slot, which firstCelStep accepts.
    for (int i = 0; i < 7; ++i)
        screen.anims[i] = AnimHeld(numbers[i]) ? LoadAnimatingObject(numbers[i]) : nullptr;
    // Set after the font exists and before placeKeys draws, since drawLetter uses the font to put
    // the letters on the keys.
    gDrawProc = drawLetter;
    placeKeys();
    drawList();

    SetupHandlers(keyHandler, mouseHandler, disposeHandler, idleHandler);
    // Makes the first idle pass start the greeting.
    gSigninFlag = 1;
    screen.pendingAction = kActionNone;
    // Over the screen: its children cannot be listed.
    if (gPlayersReadError())
        sayNotRead();
}

// Gives the live list, not a copy, so its contents change as the screen runs.
const SigninList& signinList()
{
    return screen.list;
}

// Goes straight to the sign-in screen; no logo is shown here.
void LogoDriver()
{
    launcherSigninDriver();
}
