#pragma once
// OMCursor: a mouse cursor from a CURSOR resource or one of the system's
// shapes. One cursor is current; a window canvas remembers its own, and the
// window procedures show the active window canvas's. The engine can hide the
// cursor as a whole (a flag, not a counter). Derived cursors (drawn by the
// program itself) override the operations.
#include <cstdint>

#include "host/ui/cursor.h"

class OMResource;
class OMResourceModule;
class OMWndCanvas;

class OMCursor {
public:
    // The system arrow, number -1.
    OMCursor();
    // 0 or more: that CURSOR resource of the module (the program for null);
    // -2 the hourglass, -3 the text beam, -4 the cross hair, other negative
    // numbers the arrow. A resource that cannot be loaded gives the arrow
    // with number -1.
    OMCursor(int16_t number, OMResourceModule* module);
    virtual ~OMCursor();
    OMCursor(const OMCursor&) = delete;
    OMCursor& operator=(const OMCursor&) = delete;

    // Makes this the system cursor for the canvas.
    virtual void apply(OMWndCanvas* canvas);
    // The cursor stopped being current.
    virtual void deselected() {}
    // The program or its window became active / inactive.
    virtual void activate() {}
    virtual void deactivate() {}
    // The system cursor's show counter to -1 / to 0.
    virtual void hide();
    virtual void show();

    // Makes this current, the canvas's cursor, and applies it; nothing when
    // it is current already.
    void install(OMWndCanvas* canvas);

    int16_t getNumber() const { return number_; }
    host::HCURSOR getHandle() const { return handle_; }
    OMResource* getResource() const { return resource_; }

    // Null makes the default current (and applies it to the active
    // window's canvas).
    static void setCurrent(OMCursor* cursor);
    // Null while the default is current.
    static OMCursor* getCurrent();
    // The current cursor, the default included.
    static OMCursor* current();
    static OMCursor* getDefault();
    static void hideCursor();
    static void showCursor();
    static bool isHidden() { return sHidden_; }
    // Steps the system's show counter until it is exactly 0 or -1.
    static void setVisible(bool visible);

private:
    int16_t number_ = -1;
    OMResource* resource_ = nullptr;
    host::HCURSOR handle_ = nullptr;

    inline static OMCursor* sCurrent_ = nullptr;
    inline static bool sHidden_ = false;
};
