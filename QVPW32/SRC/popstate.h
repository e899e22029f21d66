#pragma once
// The grown-ups' overlay's shared parts: its 40 slots (not the library's
// gObject), its tables, the state its pages and its input share, and the
// page drawing (poppages.cpp) that its input and actions (popup.cpp) use.
#include "popup.h"

#include "keycodes.h"
#include "playerrec.h"

#include "animlist.h"
#include "qmxfont.h"

#include <cstdint>
#include <vector>

namespace pop {

constexpr int kSlots = 40;
constexpr int kMainButtons = 12;
// The library's sound switch calls the key handler with this event.
constexpr int16_t kSoundToggleEvent = -1;
constexpr int16_t kTextColour = 6;
constexpr int16_t kHeadingColour = 62;
constexpr uint32_t kFirstIdleWait = 10000;
constexpr uint32_t kIdleWait = 5000;
// The wait field: low 7 bits the program's counter, 0x80 the draw hook.
constexpr int16_t kWaitCount = 0x7F;
constexpr int16_t kWaitHook = 0x80;

enum : int { kPanelSlot = 0, kHostSlot = 1, kBackSlot = 2, kFirstButton = 3 };
// Text pages: section buttons, previous, next, the movement animation.
enum : int { kSectionSlot = 3, kPrevSlot = 6, kNextSlot = 7, kMovementSlot = 8 };
// Progress picture and board.
enum : int { kPictureSlot = 3, kPrintSlot = 4 };

// Host reactions.
enum : int16_t { kReactBack = 1, kReactPress = 7, kReactIdle = 14 };

// Action codes.
enum : int16_t {
    kToMain = -1,
    kToQuit = 1,
    kToMap = 2,
    kToStudio = 3,
    kToProgress = 4,
    kToFocus = 5,
    kToLevels = 6,
    kToMovement = 7,
    kTextFirst = 103,
    kTextSection = 104,
    kTextPrev = 107,
    kTextNext = 108,
    kToBoard = 200,
};

constexpr int16_t kPanel = 22301;
constexpr int16_t kHost = 22300;
constexpr int16_t kBackButton = 22320;
constexpr int16_t kFocusText = 1001;
constexpr int16_t kMovementText = 1002;
constexpr int16_t kLevelsTitle = 4009;
constexpr int16_t kBoardHeading = 22378;
constexpr int16_t kBoardPalette = 22374;
constexpr int16_t kFont12 = 1012;
constexpr int16_t kFont14 = 1014;
constexpr int16_t kFont18 = 1018;
// The level marks of font 1018.
constexpr char kMarkEmpty = 31;
constexpr char kMarkSet = 30;

constexpr int16_t popButton[kMainButtons] = {22302, 22377, 22303, 22304, 22305, 22308,
                                             22312, 22313, 22310, 22306, 22307, 22309};
constexpr int16_t sndButton[kMainButtons] = {1237, 1240, 1210, 1234, 1233, 1239, 1242, 1244, 1231, 1235, 0, 0};
constexpr int16_t edButton[5] = {22322, 22321, 22323, 22330, 22331};
constexpr int16_t activity[kGames] = {1, 2, 0, 3, 4};
constexpr int16_t title[kGames] = {4001, 4002, 4003, 4004, 4005};

struct PLACE {
    int16_t x;
    int16_t y;
    int16_t id;
};
constexpr int kMovementPages = 12;
constexpr PLACE movementPos[kMovementPages] = {
    {0, 0, 0},         {0, 0, 0},         {0, 0, 0},         {374, 140, 22353}, {362, 126, 22352}, {378, 122, 22351},
    {0, 0, 0},         {271, 174, 22354}, {279, 178, 22355}, {384, 138, 22356}, {398, 130, 22357}, {0, 0, 0}};
constexpr PLACE progrBoard[3] = {{532, 392, 22375}, {0, 0, 22374}, {444, 392, 22376}};
constexpr PLACE progressPos[2] = {{540, 408, 22361}, {0, 0, 22360}};

// Main-page buttons by index.
constexpr int kButtonProgress = 0;
constexpr int kButtonBoard = 1;
constexpr int kButtonFocus = 2;
constexpr int kButtonLevels = 3;
constexpr int kButtonCaps = 4;
constexpr int kButtonSound = 5;
constexpr int kButtonRecord = 6;
constexpr int kButtonPrint = 7;
constexpr int kButtonMovement = 8;
constexpr int kButtonMap = 9;
constexpr int kButtonStudio = 10;
constexpr int kButtonQuit = 11;

// The option sounds: caps on / off, record, print; the sound switch.
constexpr int16_t kCapsOff = 1232;
constexpr int16_t kRecordOff = 1241;
constexpr int16_t kPrintOff = 1243;
constexpr int16_t kSoundOffMessage = 1238;
constexpr int16_t kSoundOnMessage = 1239;

extern ACT gObject[kSlots];
// What gEdFocus points into.
extern std::vector<char> gEdFocusText;
// The host, always slot 1.
extern ACT* const hostAnim;
// When the host plays its idle reaction.
extern uint32_t gIdleTime;
// The panel's top-left corner; the main page's back button.
extern int16_t xs;
extern int16_t ys;
extern int16_t xd;
extern int16_t yd;
// Font indexes; kNoFont while not loaded.
extern int16_t gFont12;
extern int16_t gFont14;
extern int16_t gFont18;
// The board changed the palette; the screen's comes back at close.
extern bool gBoardPalette;

uint32_t now();

// Slots: whether one holds an animation; its animation placed at step of
// (x, y); emptied (from..to, downwards); its current cel drawn; hit at a
// stage point.
bool loaded(int slot);
void loadSlot(int slot, int16_t id, int16_t x, int16_t y, int16_t step);
void unloadSlot(int slot);
void unloadSlots(int from, int to);
void drawSlot(int slot);
bool hits(int slot, int16_t x, int16_t y);
// Every slot empty, without unloading (a fresh opening).
void clearSlots();

// Loads the font unless the index holds it already.
void loadFont(int16_t& index, int16_t number);
void freePageText();
// Everything the pages loaded: the page text, the fonts, the 40 slots.
void freeAll();

// The player's options as the buttons show them: true where the button
// shows its second state (step 4): caps on, sound off, record off, print
// off. Without a record, none.
bool optionAlternate(int button);
// The board's print button answers (the player's print setting).
bool printAllowed();

// The main page: panel, host, back button and the twelve buttons.
void setupScreen();
// Pages 2 and 4: the text, its fonts and buttons. False when no data file
// holds the text.
bool setupTextPage(int16_t number);
// The movement animation of the page shown.
void setMovementAnimation();
// The page drawn again (first blanked and the palette restored when
// gNeedToRestore says so) and shown.
void restoreScreen();
// Where the levels page's mark of level k and row i lie.
int16_t markX(int k);
int16_t rowY(int i);

} // namespace pop
