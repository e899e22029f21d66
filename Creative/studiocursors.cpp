/*
 * Manages the stage's animated cursor, the wait cursor that covers it for a time, and the system
 * cursor's visibility. setStudioCursor builds a cursor from a resource and hands it to the stage's
 * trinkets, while the wait cursor is set on the active window's canvas and later replaced by
 * studioCursor. The cursors are owned here, so users are pointed elsewhere before one is deleted.
 */
#include "Creative/studiocursors.h"

#include "Creative/expandedstream.h"
#include "Creative/studiomain.h"
#include "host/ui/cursor.h"
#include "host/ui/window.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omresfile.h"
#include "omtcursor.h"
#include "omtworld.h"

OMTAnimCursor* studioCursor = nullptr;
int16_t studioCursorId = 0;
OMTAnimCursor* waitCursor = nullptr;
bool waitCursorShown = false;
bool systemCursorHidden = true;

namespace {

constexpr int16_t kWaitCursorId = 2;

OMTAnimCursor* makeCursor(int16_t id, OMTrinketWorld* stage)
{
    return new OMTAnimCursor(loadASEQFromResource(OMResFile::openResource(id, "ASEQ", -1)), stage);
}

// The cursor (or none) over and under the press of every trinket of the
// stage, for the trinkets made later, and over the bare stage.
void applyCursor(OMTAnimCursor* cursor, OMTrinketWorld* stage)
{
    for (OMListIterator<OMTrinket> it(stage->getTrinkets()); it.item(); it.next()) {
        it.item()->setCursor(cursor);
        it.item()->setDragCursor(cursor);
    }
    // The loop reaches existing trinkets only; the defaults serve those made later.
    OMTrinket::setDefaultFlyCursor(cursor);
    OMTrinket::setDefaultDragCursor(cursor);
    OMTrinket::setDefaultCursor(cursor, !stage->isHidden());
    stage->setMovedOnly(1);
}

} // namespace

void setStudioCursor(int16_t id)
{
    OMTrinketWorld* stage = OMTrinketWorld::getDefaultWorld();
    if (id == studioCursorId || !stage)
        return;
    studioCursorId = id;
    auto* cursor = makeCursor(id, stage);
    if (OMAnimation* animation = cursor->getAnimation()) {
        // Frame 2 stands off frame 1 by the hot spot.
        const int32_t x = animation->getX();
        const int32_t y = animation->getY();
        animation->showVisibleFrame(2, true);
        // With frame 1 at (100, 80) and frame 2 at (108, 85), the hot spot is (8, 5). Frame 1 is
        // then shown again as the cursor's picture.
        const OMPoint hotSpot(animation->getX() - x, animation->getY() - y);
        animation->showVisibleFrame(1, true);
        cursor->setHotSpot(hotSpot);
    }
    // The new cursor is in place before the old one is deleted, so the trinkets are not left
    // pointing at freed memory.
    applyCursor(cursor, stage);
    delete studioCursor;
    studioCursor = cursor;
}

void showWaitCursor()
{
    if (!studioRunning || waitCursorShown)
        return;
    OMWindow* active = OMWindow::getActiveWindow();
    OMTrinketWorld* stage = OMTrinketWorld::getDefaultWorld();
    if (active && stage) {
        waitCursor = makeCursor(kWaitCursorId, stage);
        active->getCanvas()->setCursor(waitCursor);
    }
    showSystemCursor();
    // Set even when there was no window or stage to carry a wait cursor; waitCursor is then null
    // and deleting it in hideWaitCursor does nothing.
    waitCursorShown = true;
}

void hideWaitCursor()
{
    if (!studioRunning)
        return;
    if (waitCursorShown) {
        // The canvas gets the studio cursor back, or null if there is none, before the wait cursor
        // is deleted.
        if (OMWindow* active = OMWindow::getActiveWindow())
            active->getCanvas()->setCursor(studioCursor);
        delete waitCursor;
        waitCursor = nullptr;
        waitCursorShown = false;
    }
    showSystemCursor();
}

void releaseCursors()
{
    if (OMTrinketWorld* stage = OMTrinketWorld::getDefaultWorld())
        applyCursor(nullptr, stage);
    delete studioCursor;
    // Cleared before hideWaitCursor, which would otherwise put the deleted cursor on the canvas.
    studioCursor = nullptr;
    studioCursorId = 0;
    hideWaitCursor();
}

void showSystemCursor()
{
    // The flag lets a call through on a change of state only, so repeated shows or hides do not
    // add up.
    if (!systemCursorHidden)
        return;
    OMCursor::showCursor();
    systemCursorHidden = false;
}

void hideSystemCursor()
{
    if (systemCursorHidden)
        return;
    OMCursor::hideCursor();
    systemCursorHidden = true;
}

void setMousePosition(int32_t x, int32_t y)
{
    OMTrinketWorld* stage = OMTrinketWorld::getDefaultWorld();
    if (!stage)
        return;
    const host::POINT screen = host::clientToScreen(stage->getHandle(), host::POINT{x, y});
    host::setCursorPos(screen.x, screen.y);
    // The drawn cursor takes stage coordinates, unlike the system pointer, which needed them
    // converted to the screen's.
    if (studioCursor)
        studioCursor->moveTo(OMPoint(x, y), false);
}
