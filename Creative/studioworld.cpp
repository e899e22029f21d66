/*
 * Puts one picture at a time behind the sprites and covers the change from one to the next. The
 * free functions work on the shared studioStage and return at once while it is null. loadScreen
 * creates the backdrop on its first call and later only exchanges its picture, so the other two
 * test for a backdrop before touching its presses. blankStage paints the window canvas directly
 * and suppresses presses; revealStage has to follow it, since nothing else here lifts that
 * suppression.
 */
#include "Creative/studioworld.h"

#include "Creative/expandedstream.h"
#include "Creative/studiobackdrop.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omevent.h"
#include "omistream.h"
#include "omlink.h"
#include "omregion.h"
#include "omresfile.h"

StudioWorld* studioStage = nullptr;

namespace {

// The background that the window canvas only stores: it paints nothing.
constexpr int32_t kNoBackground = -2;

OMIStream* openScreenPicture(int16_t screenId)
{
    return loadASEQFromResource(OMResFile::openResource(screenId, "ASEQ", -1));
}

} // namespace

StudioWorld::StudioWorld(const OMRect& rect) : OMTrinketWorld(rect, nullptr)
{
    getCanvas()->clear(OMColor(0));
    getOffscreenCanvas()->clear(OMColor(0));
    show();
    // Set after show(), so the fill above is already on the window; storing this value leaves
    // those pixels alone.
    getCanvas()->clear(OMColor(kNoBackground));
    OMMethodLink<OMTrinketWorld> redraw(this, &OMTrinketWorld::redrawAll);
    setPaintLink(&redraw);
    activate();
}

StudioWorld::~StudioWorld() = default;

void loadScreen(int16_t screenId, int16_t paletteId, const OMLink* link)
{
    StudioWorld* stage = studioStage;
    if (!stage)
        return;
    OMColor colors[256];
    if (paletteId != 0) {
        OMIStream* palette = loadASEQFromResource(OMResFile::openResource(paletteId, "QVGB", -1));
        if (palette)
            loadPaletteTable(palette, colors);
    }
    OMPaletteURL* backdrop = stage->getBackdrop();
    if (!backdrop) {
        OMMemCanvas* canvas = stage->getOffscreenCanvas();
        backdrop = new StudioBackdrop(OMRect(0, 0, canvas->getWidth(), canvas->getHeight()),
                                      openScreenPicture(screenId));
        stage->setBackdrop(backdrop);
        if (paletteId != 0) {
            stage->setNeedsUpdate(0);
            stage->setPalette(colors, false);
        }
        stage->getCanvas()->clear(OMColor(kNoBackground));
        stage->getOffscreenCanvas()->clear(OMColor(0));
    } else {
        backdrop->loadBackground(openScreenPicture(screenId));
        stage->redrawAll();
        stage->setNeedsUpdate(1);
        if (paletteId != 0) {
            // Withdraws the update requested two lines up: the flag ends at 0 with a new palette
            // and at 1 when paletteId is 0.
            stage->setNeedsUpdate(0);
            stage->setPalette(colors, false);
        }
    }
    // Runs on both paths, so a reused backdrop does not keep the link of the screen before.
    backdrop->setMouseDownLink(link);
}

void blankStage()
{
    StudioWorld* stage = studioStage;
    if (!stage)
        return;
    OMWndCanvas* canvas = stage->getCanvas();
    const OMRect whole(0, 0, canvas->getWidth(), canvas->getHeight());
    canvas->setClipRegion(OMRegion(whole));
    canvas->setFrameColor(OMColor(0));
    canvas->setFillColor(OMColor(0));
    canvas->setFilled(1);
    canvas->setFramed(1);
    canvas->drawRect(whole);
    stage->setNeedsUpdate(0);
    if (OMPaletteURL* backdrop = stage->getBackdrop())
        backdrop->setSuppressMask(OMPaletteURL::kSuppressMouseDown);
}

void revealStage()
{
    StudioWorld* stage = studioStage;
    if (!stage)
        return;
    stage->redrawAll();
    // blankStage left this flag at 0, so it is raised before update().
    stage->setNeedsUpdate(1);
    stage->update();
    if (OMPaletteURL* backdrop = stage->getBackdrop())
        backdrop->clearSuppressMask(OMPaletteURL::kSuppressMouseDown);
    // Comes last, so clicks made on the black stage are dropped instead of reaching the new
    // picture.
    OMEvent::flushInput();
}
