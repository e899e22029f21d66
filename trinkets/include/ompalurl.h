#pragma once
// OMPaletteURL: the provider of a world's background (the picture behind
// the trinkets, its palette, the saved areas of stamped trinkets and the
// links fired for mouse events on the bare background). The base provider
// has no picture: it paints white and ignores the rest. The world owns the
// provider it is given.
#include <cstdint>

#include "omcanvs.h"
#include "omcolor.h"
#include "omlink.h"
#include "omrect.h"
#include "omregion.h"

class OMIStream;

class OMPaletteURL {
public:
    // Bits of the suppress mask: a set bit makes the world treat that event
    // as if the provider had no link for it.
    static constexpr int32_t kSuppressMouseDown = 1;
    static constexpr int32_t kSuppressMouseUp = 2;
    static constexpr int32_t kSuppressDrag = 4;
    static constexpr int32_t kSuppressDoubleClick = 8;

    OMPaletteURL() = default;
    OMPaletteURL(const OMPaletteURL&) = delete;
    OMPaletteURL& operator=(const OMPaletteURL&) = delete;

    // Virtual operations, in slot order.
    virtual ~OMPaletteURL();
    // The background picture from an ASEQ picture; nothing here.
    virtual void loadBackground(OMIStream* stream) {}
    virtual void loadBackgroundResource(int32_t resource) {}
    // The canvas holding the background picture; none here.
    virtual OMCanvas* getBackgroundCanvas() { return nullptr; }
    // Saves a rectangle of the background before a trinket is stamped there,
    // and puts back the area saved last; nothing here.
    virtual void saveArea(const OMRect& rect) {}
    virtual void restoreArea() {}
    // Draws the background into the canvas within the region and reports
    // the rectangle drawn; non-zero asks the world to add that rectangle to
    // its update region. Here: the region filled with white, 0.
    virtual int32_t drawBackground(OMCanvas* canvas, const OMRegion& region, OMRect& drawn);
    // The world's palette, 256 colours; nothing here.
    virtual void setPalette(const OMColor* colors) {}

    void setMouseDownLink(const OMLink* link) { OMInstallLink(mouseDownLink_, link); }
    void setMouseUpLink(const OMLink* link) { OMInstallLink(mouseUpLink_, link); }
    void setDragLink(const OMLink* link) { OMInstallLink(dragLink_, link); }
    void setDoubleClickLink(const OMLink* link) { OMInstallLink(doubleClickLink_, link); }
    OMLink* getMouseDownLink() const { return mouseDownLink_; }
    OMLink* getMouseUpLink() const { return mouseUpLink_; }
    OMLink* getDragLink() const { return dragLink_; }
    OMLink* getDoubleClickLink() const { return doubleClickLink_; }

    // The program sets and clears bits one mask at a time.
    void setSuppressMask(int32_t bits) { suppressMask_ |= bits; }
    void clearSuppressMask(int32_t bits) { suppressMask_ &= ~bits; }
    int32_t getSuppressMask() const { return suppressMask_; }

private:
    OMLink* mouseDownLink_ = nullptr;
    OMLink* mouseUpLink_ = nullptr;
    OMLink* dragLink_ = nullptr;
    OMLink* doubleClickLink_ = nullptr;
    int32_t suppressMask_ = 0;
};
