// The current message and the key state that came with it.
#include "omevent.h"

#include "host/system/input_state.h"
#include "host/ui/queue.h"
#include "omwindow.h"

// Answers questions about the current message and the keyboard, and discards waiting input.
// getMousePoint takes the point from a mouse message, otherwise leaves it as constructed, and in
// both cases passes it to the hook if one is set.
OMPoint OMEvent::getMousePoint()
{
    OMPoint point;
    if (host::isMouseMessage(sCurrent_.message))
        point.set(host::getXLParam(sCurrent_.lParam), host::getYLParam(sCurrent_.lParam));
    if (sPointHook_)
        sPointHook_(point);
    return point;
}

bool OMEvent::isShiftDown()
{
    // A key that is down sets the top bit, which makes the value negative; the toggle bit does not
    // count.
    return host::getKeyState(host::VK_SHIFT) < 0;
}

bool OMEvent::isControlDown()
{
    return host::getKeyState(host::VK_CONTROL) < 0;
}

void OMEvent::flushInput()
{
    host::removeMessages(host::WM_MOUSEFIRST, host::WM_MOUSELAST);
    host::removeMessages(host::WM_NCMOUSEFIRST, host::WM_NCMOUSELAST);
    host::removeMessages(host::WM_KEYFIRST, host::WM_KEYLAST);
    OMWindow::releaseCapture();
}
