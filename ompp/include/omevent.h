#pragma once
// OMEvent: the engine's view of the message being handled (the current
// message) and of the keyboard state that came with it.
#include <cstdint>

#include "host/ui/message.h"
#include "omrect.h"

class OMEvent {
public:
    typedef void (*PointHook)(OMPoint& point);

    static void setCurrent(const host::MSG& message) { sCurrent_ = message; }
    static host::MSG& getCurrent() { return sCurrent_; }
    // The word parameter of the current message.
    static uintptr_t getKey() { return sCurrent_.wParam; }
    // A mouse message's point (the signed halves of the long parameter),
    // else (0, 0); through the point hook.
    static OMPoint getMousePoint();
    static void setPointHook(PointHook hook) { sPointHook_ = hook; }
    static PointHook getPointHook() { return sPointHook_; }
    // The key state as of the current message.
    static bool isShiftDown();
    static bool isControlDown();
    // Drops every queued mouse, non-client mouse and key message, then
    // releases the mouse capture.
    static void flushInput();

private:
    inline static host::MSG sCurrent_{};
    inline static PointHook sPointHook_ = nullptr;
};
