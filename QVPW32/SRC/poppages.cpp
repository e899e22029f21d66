// POPPAGES: the grown-ups' overlay's pages: the main page's panel, host and
// buttons, the text pages' set-up, the levels page, the progress picture and
// the board, drawn over the screen saved underneath.
#include "popstate.h"

#include "dispatch.h"
#include "syscheck.h"
#include "zntprogress.h"

#include "asequtil.h"
#include "graphhi.h"
#include "resutil.h"
#include "wapplic.h"
#include "wscreen.h"

#include <string>

namespace pop {

// Keeps the overlay's slots, fonts and page text, and draws from them whichever page gPopFlag
// names. The input code fills the slots and fonts a page needs, sets gPopFlag and gCurrPage, then
// calls restoreScreen, which draws through drawPage and shows the result. Slots from 3 up are
// shared between pages, so old animations are unloaded before new ones take their place.
// setupScreen has to run before setupTextPage, which places its buttons by the panel corner and
// button row measured there. freeAll releases text, fonts and slots together.
ACT gObject[kSlots];
std::vector<char> gEdFocusText;
ACT* const hostAnim = &gObject[kHostSlot];
uint32_t gIdleTime;
int16_t xs;
int16_t ys;
int16_t xd;
int16_t yd;
int16_t gFont12 = kNoFont;
int16_t gFont14 = kNoFont;
int16_t gFont18 = kNoFont;
bool gBoardPalette;

namespace {

void disposeFont(int16_t& index)
{
    if (index != kNoFont)
        fntDispose(index);
    // Resetting the caller's index makes a second disposal harmless and lets loadFont load the
    // font again.
    index = kNoFont;
}

// A TEXT resource as a 0-terminated copy (the resource itself need not end
// in a 0); false when no data file holds it.
bool loadTextCopy(int16_t number, std::vector<char>& copy)
{
    copy.clear();
    if (!QMXResourceHeld("TEXT", number))
        return false;
    uint32_t length = 0;
    const auto* data = static_cast<const char*>(QMXLoadResource(number, "TEXT", &length));
    if (!data)
        return false;
    copy.assign(data, data + length);
    copy.push_back(0);
    QMXFreeResource(number, "TEXT");
    return true;
}

// A TEXT resource's first line.
std::string textLine(int16_t number)
{
    std::vector<char> text;
    if (!loadTextCopy(number, text))
        return std::string();
    char line[256];
    // CopyStr stops at the first character below 32, so a carriage return or the closing 0 ends
    // the line; anything past 255 characters is dropped.
    CopyStr(text.data(), line, sizeof line);
    return line;
}

void drawCentred(int16_t font, const std::string& text, int16_t x, int16_t y, int16_t colour)
{
    fntDrawString(font, text.c_str(), int16_t(x - fntStringLength(font, text.c_str()) / 2), y, colour);
}

void drawPrevNext()
{
    // screenHandler tests the same bounds before it accepts a press, so a button that is not drawn
    // cannot be hit.
    if (gCurrPage > gFirstPage)
        drawSlot(kPrevSlot);
    if (gCurrPage < gLastPage)
        drawSlot(kNextSlot);
}

void drawFocusPage()
{
    drawText(gEdFocus, gCurrPage);
    if (gCurrPage == 1) {
        for (int slot = kSectionSlot; slot < kSectionSlot + 3; ++slot)
            drawSlot(slot);
        return;
    }
    drawPrevNext();
}

// The movement text's pages stay within its animation table.
int16_t lastMovementPage()
{
    // Pages index movementPos directly, so the last one is 11: a table giving 15 pages is cut to
    // 11, one giving 9 stays 9.
    return int16_t(gEdPages[1] < kMovementPages - 1 ? gEdPages[1] : kMovementPages - 1);
}

void drawMovementPage()
{
    // These bounds come from the previous draw; after setupTextPage both are 0, so the first draw
    // settles on page 1.
    if (gCurrPage < gFirstPage || gCurrPage > gLastPage)
        gCurrPage = 1;
    drawText(gEdFocus, gCurrPage);
    // Read only after drawText, which fills gEdPages when it passes the text's "&0" line; before
    // that each entry is still 1 and no next button would show.
    gFirstPage = gEdPages[0];
    gLastPage = lastMovementPage();
    drawPrevNext();
    drawSlot(kMovementSlot);
}

void drawLevelsPage()
{
    drawCentred(gFont18, textLine(kLevelsTitle), 320, 113, kTextColour);
    for (int k = 0; k < kGameLevels; ++k) {
        const char digit[2] = {char('1' + k), 0};
        fntDrawString(gFont18, digit, markX(k), 143, kTextColour);
    }
    for (int i = 0; i < kGames; ++i) {
        fntDrawString(gFont14, textLine(title[i]).c_str(), 164, rowY(i), kTextColour);
        // Rows are not in level order: activity maps row 0 to 1, row 1 to 2 and row 2 to 0.
        const int16_t level = GetUserLevel(activity[i]);
        for (int k = 0; k < kGameLevels; ++k) {
            fntDrawChar(gFont18, kMarkEmpty, markX(k), rowY(i), kTextColour);
            // The set mark goes over the empty one; a level outside the columns leaves the whole
            // row empty.
            if (k == level)
                fntDrawChar(gFont18, kMarkSet, markX(k), rowY(i), kTextColour);
        }
    }
}

void drawBoard()
{
    drawSlot(kPictureSlot);
    drawSlot(kPrintSlot);
    drawCentred(gFont18, textLine(kBoardHeading) + sGetUserName(), 320, 20, kHeadingColour);
    zntDrawBars();
}

void drawPage()
{
    // Later cels cover earlier ones, so the panel comes first and the host next, under the page's
    // own content.
    drawSlot(kPanelSlot);
    drawSlot(kHostSlot);
    switch (gPopFlag) {
    case kPopMain:
        for (int slot = kFirstButton; slot < kFirstButton + kMainButtons; ++slot)
            drawSlot(slot);
        break;
    case kPopProgress:
        drawSlot(kPictureSlot);
        break;
    case kPopFocus:
        drawFocusPage();
        break;
    case kPopLevels:
        drawLevelsPage();
        break;
    case kPopMovement:
        drawMovementPage();
        break;
    case kPopBoard:
        drawBoard();
        break;
    default:
        break;
    }
    // The main page has its back button loaded too, but neither draws it nor answers presses on
    // it.
    if (gPopFlag != kPopMain)
        drawSlot(kBackSlot);
}

} // namespace

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool loaded(int slot)
{
    return gObject[slot].anim && gObject[slot].curr;
}

void loadSlot(int slot, int16_t id, int16_t x, int16_t y, int16_t step)
{
    // Whatever the slot held is forgotten, not unloaded, so callers empty it first. If the load
    // fails the slot stays empty, and drawSlot and hits pass over it.
    gObject[slot] = ACT();
    A* anim = LoadAnimatingObject(id);
    if (anim)
        cInitImage(&gObject[slot], anim, x, y, step);
}

void unloadSlot(int slot)
{
    if (gObject[slot].anim)
        UnloadAnimatingObject(gObject[slot].anim);
    gObject[slot] = ACT();
}

// Unloads slots from..to, downwards.
void unloadSlots(int from, int to)
{
    for (int slot = from; slot >= to; --slot)
        unloadSlot(slot);
}

void drawSlot(int slot)
{
    const ACT& object = gObject[slot];
    if (loaded(slot) && object.curr->cel >= 0)
        AODrawCel(object.anim, object.curr->cel, object.curr->f.xL, object.curr->f.yT);
}

bool hits(int slot, int16_t x, int16_t y)
{
    if (!loaded(slot))
        return false;
    const FRAME& f = gObject[slot].curr->f;
    // Right and bottom edges are outside: with xL 10 and xR 20, x 19 hits and 20 misses.
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

void loadFont(int16_t& index, int16_t number)
{
    if (index == kNoFont)
        index = fntNew(number);
}

void freePageText()
{
    gEdFocusText.clear();
    gEdFocus = nullptr;
    gEdFocusID = 0;
}

// Everything the pages loaded: the page text, the fonts, the 40 slots.
void freeAll()
{
    freePageText();
    disposeFont(gFont12);
    disposeFont(gFont14);
    disposeFont(gFont18);
    // The text drawer keeps its own copy of the font index, which would otherwise still name a
    // disposed font.
    SetPopTextFont(kNoFont);
    unloadSlots(kSlots - 1, 0);
}

// The player's options as the buttons show them: true where the button
// shows its second state (step 4): caps on, sound off, record off, print
// off. Without a record, none.
bool optionAlternate(int button)
{
    if (!gUser)
        return false;
    switch (button) {
    case kButtonCaps:
        return gUser->caps != 0;
    case kButtonSound:
        return gUser->sound == 0;
    case kButtonRecord:
        return gUser->record == 0;
    case kButtonPrint:
        return gUser->print == 0;
    default:
        return false;
    }
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

// The main page: panel, host, back button and the twelve buttons.
void setupScreen()
{
    A* panel = LoadAnimatingObject(kPanel);
    const int16_t w = GetFrameWidth(panel, 0);
    const int16_t h = GetFrameHeight(panel, 0);
    xs = int16_t((kStageWidth - w) / 2);
    ys = int16_t((kStageHeight - h) / 2);
    gObject[kPanelSlot] = ACT();
    if (panel)
        cInitImage(&gObject[kPanelSlot], panel, xs, ys, 1);

    A* host = LoadAnimatingObject(kHost);
    gObject[kHostSlot] = ACT();
    if (host) {
        // The host's right edge ends 5 beyond the panel's, whatever the width of its frame.
        cInitImage(&gObject[kHostSlot], host, int16_t(xs + w + 5 - GetFrameWidth(host, 0)), int16_t(ys + 2), 1);
        // Still until the first reaction.
        gObject[kHostSlot].wait = 1;
    }

    A* back = LoadAnimatingObject(kBackButton);
    xd = int16_t(xs + w - 56 - GetFrameWidth(back, 0));
    yd = int16_t(ys + h - 30 - GetFrameHeight(back, 0));
    gObject[kBackSlot] = ACT();
    if (back)
        cInitImage(&gObject[kBackSlot], back, xd, yd, 1);

    int x = 0;
    int y = ys;
    int previousWidth = 0;
    int previousHeight = 20;
    for (int i = 0; i < kMainButtons; ++i) {
        x += previousWidth + 10;
        // Rows hold four buttons. The starting height of 20 puts the first row at ys + 30; if its
        // last button is 40 high, the second starts at ys + 80.
        if (i % 4 == 0) {
            x = xs + 50;
            y += previousHeight + 10;
        }
        if (popButton[i] == 0)
            continue;
        const int16_t step = optionAlternate(i) ? 4 : 1;
        loadSlot(kFirstButton + i, popButton[i], int16_t(x), int16_t(y), step);
        previousWidth = GetFrameWidth(gObject[kFirstButton + i].anim, 0);
        previousHeight = GetFrameHeight(gObject[kFirstButton + i].anim, 0);
    }
    gIdleTime = now() + kFirstIdleWait;
}

int16_t markX(int k)
{
    // Column 2 lies at 388. levelClick builds its 25 by 25 click boxes from markX and rowY, so
    // steps below 25 would make neighbouring boxes overlap.
    return int16_t(324 + 32 * k);
}

int16_t rowY(int i)
{
    return int16_t(173 + 30 * i);
}

void restoreScreen()
{
    // Set by backToMain, whose old page may lie outside the panel or use another palette;
    // RestorePop then brings back the saved screen before the page is drawn.
    if (gNeedToRestore) {
        EraseOffScreen();
        ShowFullNewScreen();
        RestorePalette();
        RestorePop();
        gNeedToRestore = 0;
    }
    // Erased before drawing and drawn again afterwards, so the cursor stays on top of the new
    // page.
    cEraseCursor();
    drawPage();
    cDrawCursor();
    ShowFullNewScreen();
}

// The movement animation of the page shown.
void setMovementAnimation()
{
    // Unloaded before any check, so a page without an animation, such as 6 with id 0, does not
    // keep the last page's.
    unloadSlot(kMovementSlot);
    if (gCurrPage < 0 || gCurrPage >= kMovementPages)
        return;
    const PLACE& place = movementPos[gCurrPage];
    if (place.id != 0)
        loadSlot(kMovementSlot, place.id, place.x, place.y, 1);
}

// Pages 2 and 4: the text, its fonts and buttons. False when no data file
// holds the text.
bool setupTextPage(int16_t number)
{
    // Panel, host and back button in slots 0 to 2 stay for the text page.
    unloadSlots(11, 3);
    loadFont(gFont12, kFont12);
    loadFont(gFont18, kFont18);
    SetPopTextFont(gFont12);
    gFirstPage = 0;
    gLastPage = 0;
    gEdItem = 0;
    // One page until the text's table says more.
    for (int16_t& entry : gEdPages)
        entry = 1;
    freePageText();
    if (!loadTextCopy(number, gEdFocusText))
        return false;
    // Points into the vector's own storage, so gEdFocusText must not change while gEdFocus is in
    // use; freePageText drops both together.
    gEdFocus = gEdFocusText.data();
    gEdFocusID = number;
    int16_t x = int16_t(xs + 24);
    for (int i = 0; i < 3; ++i) {
        loadSlot(kSectionSlot + i, edButton[i], x, yd, 1);
        x = int16_t(x + GetFrameWidth(gObject[kSectionSlot + i].anim, 0) + 4);
    }
    // Previous and next share the row at yd with the section buttons and overlap their area; both
    // sets are loaded, and the page drawn decides which one shows.
    x = int16_t(xs + 54);
    loadSlot(kPrevSlot, edButton[3], x, yd, 1);
    x = int16_t(x + GetFrameWidth(gObject[kPrevSlot].anim, 0) + 4);
    loadSlot(kNextSlot, edButton[4], x, yd, 1);
    return true;
}

void clearSlots()
{
    // Nothing is unloaded here, so this suits only an opening, after disposeProc has already freed
    // the slots.
    for (ACT& object : gObject)
        object = ACT();
}

} // namespace pop

void RestorePop()
{
    GetBackgroundScreen();
    pop::drawPage();
    cDrawCursor();
    ShowFullNewScreen();
}
