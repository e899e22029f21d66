// GRAPHHI: the background picture and the cursor object.
#include "graphhi.h"

#include "frame.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include "host/system/eventlog.h"

#include <algorithm>
#include <cstring>
#include <string>

// Manages the background picture and the mouse cursor in a buffer with two parts: the work half at
// the top and the clean background half from kBackgroundTop. Pictures are drawn into the
// background half and copied up, so objects can be erased from the work half later. The cursor
// uses the object type of the animation list but has its own cycle: restore the saved pixels,
// choose a position, save what lies there, draw. cSetupCursorAO must have succeeded before that
// cycle has any effect.
int16_t gBackgroundRes;
int16_t gPaletteRes;
int16_t gBackgroundUpdate;
int16_t gOffsetDX;
int16_t gOffsetDY;

ACT gCursorAnim;
A* gCursorAO;
uint8_t* gCursorBuff;
int16_t gCursorIndx;
int16_t gCursorDraw;
int16_t gCursorX;
int16_t gCursorY;

namespace {

constexpr uint8_t kBlack = 255;
constexpr FRAME kBackgroundHalf = {0, kBackgroundTop, kStageWidth, kScreenHeight};

// Cel 0 of the picture, centred in the background half; a picture narrower
// than the stage is drawn over black.
void drawBackgroundPicture(int16_t picture)
{
    // The animation is held only while it is drawn; afterwards the pixels in the background half
    // are enough.
    A* anim = LoadAnimatingObject(picture);
    if (!anim)
        return;
    const int16_t width = GetFrameWidth(anim, 0);
    const int16_t height = GetFrameHeight(anim, 0);
    if (width != kStageWidth)
        xSolidBox(kBackgroundHalf, kBlack);
    // Half the spare room on each side: a picture 40 pixels narrower than the stage starts at 20.
    // A wider one gets a negative offset and is centred as well.
    gOffsetDX = int16_t((kStageWidth - width) / 2);
    gOffsetDY = int16_t((kStageHeight - height) / 2);
    // The offsets are relative to the stage, so the top of the background half is added only for
    // this call.
    AODrawCel(anim, 0, gOffsetDX, int16_t(gOffsetDY + kBackgroundTop));
    UnloadAnimatingObject(anim);
}

void copyBackgroundToWork()
{
    CopyArea(0, kBackgroundTop, kStageWidth, kStageHeight, 0, 0);
}

} // namespace

void DrawBackgroundScreen(int16_t picture, int16_t palette)
{
    // A picture already in the background half is not loaded again, and its palette argument is
    // then ignored, but the copy below still takes place.
    if (picture != gBackgroundRes) {
        if (palette) {
            SetupPalette(palette);
            gPaletteRes = palette;
            if (!gCursorAO)
                cSetupCursorAO(kCursorAnimation);
        }
        drawBackgroundPicture(picture);
    }
    if (gClipTop == 0)
        copyBackgroundToWork();
    gBackgroundRes = picture;
    gBackgroundUpdate = 0;
    host::logEvent("background", std::to_string(picture) + " " + std::to_string(palette));
}

// Redraws the background half alone and raises gBackgroundUpdate, which UpdateBackground reports
// once and clears.
void RestoreBackground()
{
    if (!gBackgroundRes) {
        BlackBackground();
        return;
    }
    drawBackgroundPicture(gBackgroundRes);
    gBackgroundUpdate = 1;
}

void BlackBackground()
{
    xSolidBox(kBackgroundHalf, kBlack);
    // Zero stands for no picture, so a later DrawBackgroundScreen with the former number draws it
    // again.
    gBackgroundRes = 0;
}

void RestorePalette()
{
    if (gPaletteRes)
        SetupPalette(gPaletteRes);
}

int16_t UpdateBackground()
{
    if (!gBackgroundUpdate)
        return 0;
    gBackgroundUpdate = 0;
    return 1;
}

void GetBackgroundScreen()
{
    // Must come before the copy: restoring the cursor's saved pixels afterwards would put old
    // picture over new.
    cEraseCursor();
    copyBackgroundToWork();
}

void SetBackgroundScreen()
{
    CopyArea(0, 0, kStageWidth, kStageHeight, 0, kBackgroundTop);
}

void ShowBackBuffer()
{
    GetBackgroundScreen();
    Copy2Screen(0, 0, kStageWidth, kStageHeight);
}

void cSetupCursorAO(int16_t number)
{
    // A build whose files may lack the cursor's animation goes without it.
    if (gCursorAO || !AnimHeld(number))
        return;
    gCursorAO = LoadAnimatingObject(number);
    if (!gCursorAO)
        return;
    int16_t width = 0;
    int16_t height = 0;
    GetAOInfo(gCursorAO, &width, &height);
    // Room for a FRAME followed by one byte per pixel of the largest cel, so the area under
    // whichever cel is shown fits.
    gCursorBuff = new uint8_t[size_t(width) * size_t(height) + sizeof(FRAME)]();
    gCursorIndx = 1;
    cInitImage(&gCursorAnim, gCursorAO, gMouseX, gMouseY, gCursorIndx);
    // The save area starts empty: nothing to restore.
    const FRAME empty{0, 0, 0, 0};
    std::memcpy(gCursorBuff, &empty, sizeof empty);
    // Fills next from the mouse position; curr is then made equal, so both describe the same place
    // from the start.
    cCheckCursor();
    *gCursorAnim.curr = *gCursorAnim.next;
}

void cCheckCursor()
{
    if (!gCursorAO)
        return;
    // The size of the image it is about to show, so that a change of image
    // at an edge never sticks out for a frame.
    FRAME f = gCursorAnim.next->f;
    // Only the size is used, hence position 0,0; a step without a picture keeps the size of the
    // previous image.
    cGetAnimFrame(&f, gCursorAO, gCursorIndx, 0, 0);
    // Keeps the whole image on the stage: one 16 wide stops 16 before the right edge. The outer
    // limit of 0 wins if the image is larger than the stage.
    const int16_t x = std::max<int16_t>(0, std::min<int16_t>(gMouseX, int16_t(kStageWidth - (f.xR - f.xL))));
    const int16_t y = std::max<int16_t>(0, std::min<int16_t>(gMouseY, int16_t(kStageHeight - (f.yB - f.yT))));
    gCursorX = x;
    gCursorY = y;
    cSetAnimPos(&gCursorAnim, gCursorAO, gCursorIndx, x, y);
}

void cEraseCursor()
{
    if (gCursorBuff)
        xRestoreArea(gCursorBuff);
}

void cDrawCursor()
{
    // An index below 2 means no cursor image, as cSetCursorImage stores 1 for that.
    if (gCursorType != 0 || !gCursorBuff || gCursorIndx < 2)
        return;
    const IMAGE& next = *gCursorAnim.next;
    // Saved before drawing, or the cursor itself would be among the pixels that cEraseCursor puts
    // back.
    xSaveArea(next.f, gCursorBuff);
    AODrawCel(gCursorAO, next.cel, next.f.xL, next.f.yT);
}

void cUpdateCursor()
{
    gCursorX = gMouseX;
    gCursorY = gMouseY;
    if (gCursorAO && gCursorDraw == 1) {
        // Over the working half only.
        const int16_t clipBottom = gClipBottom;
        // cViewAnim clips against this global, so the former value is kept and put back at the
        // end.
        gClipBottom = kStageHeight;
        // The place now on the screen, noted before the new one overwrites curr.
        const FRAME old = gCursorAnim.curr->f;
        cEraseCursor();
        if (gCursorType == 0) {
            cCheckCursor();
            cDrawCursor();
            const FRAME now = gCursorAnim.next->f;
            gCursorAnim.curr->f = now;
            // Overlapping places go out in one copy, so the screen does not show the old one
            // erased without the new cursor.
            if (cFrameOverlap(&old, &now)) {
                FRAME both;
                cUnionFrame(&both, &old, &now);
                cViewAnim(&both);
            } else {
                cViewAnim(&old);
                cViewAnim(&now);
            }
        } else {
            cViewAnim(&old);
        }
        gClipBottom = clipBottom;
    }
    // With the index at 1 the pass above has erased the cursor and drawn none, so the following
    // calls have nothing left to do.
    if (gCursorIndx < 2)
        gCursorDraw = 0;
}

// Switching the cursor off leaves gCursorDraw set, because cUpdateCursor needs one more pass to
// erase it.
void cSetCursorImage(int16_t n)
{
    gCursorIndx = n > 1 ? n : 1;
    if (n > 1)
        gCursorDraw = 1;
}

void cRemoveCursorAO()
{
    QMXTrace("cRemoveCursorAO");
    delete[] gCursorBuff;
    // The null pointers turn the erase and draw functions into no-ops and let cSetupCursorAO load
    // a cursor again.
    gCursorBuff = nullptr;
    UnloadAnimatingObject(gCursorAO);
    gCursorAO = nullptr;
}
