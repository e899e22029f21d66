#pragma once
// OMPictureURL: a background provider that keeps the stage's picture in an
// 8-bit memory canvas, paints it back wherever the world restores damage,
// and keeps a stack of saved rectangles (OMCanvasSnapshot) so that stamps
// can be taken back, newest first.
#include <cstdint>

#include "omcanvs.h"
#include "omlist.h"
#include "ompalurl.h"

// A saved rectangle of a canvas: its top-left corner there and an 8-bit
// copy of its pixels with the source's palette. A rectangle without area
// gives a snapshot without a canvas, which restores nothing.
class OMCanvasSnapshot {
public:
    OMCanvasSnapshot(const OMRect& rect, OMCanvas* source);
    ~OMCanvasSnapshot() { delete canvas_; }
    OMCanvasSnapshot(const OMCanvasSnapshot&) = delete;
    OMCanvasSnapshot& operator=(const OMCanvasSnapshot&) = delete;

    // Copies the saved pixels into the canvas at (x, y), plainly.
    void restore(OMCanvas* destination) const;

    int32_t getX() const { return x_; }
    int32_t getY() const { return y_; }
    OMMemCanvas* getCanvas() const { return canvas_; }

private:
    int32_t x_;
    int32_t y_;
    OMMemCanvas* canvas_ = nullptr;
};

class OMPictureURL : public OMPaletteURL {
public:
    // A background canvas of the rectangle's size, then loadBackground.
    OMPictureURL(const OMRect& rect, OMIStream* stream);
    ~OMPictureURL() override;

    // The first picture of the ASEQ data drawn at (0, 0), direction 0; the
    // stream is deleted. The resource form takes the number of an ASEQ
    // resource of the program.
    void loadBackground(OMIStream* stream) override;
    void loadBackgroundResource(int32_t resource) override;
    OMCanvas* getBackgroundCanvas() override { return background_; }
    // Pushes a snapshot of the rectangle, cut to the background.
    void saveArea(const OMRect& rect) override;
    // Pops the newest snapshot back into the background.
    void restoreArea() override;
    // Copies the background inside the region; always 0.
    int32_t drawBackground(OMCanvas* canvas, const OMRegion& region, OMRect& drawn) override;
    void setPalette(const OMColor* colors) override;

    int32_t getSnapshotCount() const { return snapshots_.count(); }

private:
    OMMemCanvas* background_;
    OMList<OMCanvasSnapshot> snapshots_;
};
