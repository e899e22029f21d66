// Scenes: palette and backdrop of the stage by scene number.
#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omdebug.h"
#include "ompicurl.h"
#include "omtworld.h"
#include "ttlmain.h"
#include "ttlscene.h"

namespace {

struct SceneState {
    // Chooses between making the backdrop and loading into the present one.
    bool firstSceneDone = false;
    OMColor colors[256];
};

SceneState& scene()
{
    static SceneState state;
    return state;
}

} // namespace

// The colour table is loaded before the stage is looked at. Without a stage the call ends there
// and firstSceneDone stays false, so the first call that finds a stage still makes the backdrop.
void setUpScenePalette(int16_t sceneId)
{
    SceneState& s = scene();
    const OMAnimationStreamHook paletteURL = OMAnimation::getPaletteHook();
    if (!paletteURL)
        OMDebug::fatal("!pURL", "There is no palette URL", "source/ttlmain", 272);
    loadPaletteTable(paletteURL(sceneId), s.colors);
    const OMAnimationStreamHook sourceURL = OMAnimation::getSourceHook();
    if (!sourceURL)
        OMDebug::fatal("!aURL", "There is no AO source URL", "source/ttlmain", 276);
    OMTrinketWorld* stage = reporterStage;
    if (!stage)
        return;
    if (!s.firstSceneDone) {
        s.firstSceneDone = true;
        OMMemCanvas* offscreen = stage->getOffscreenCanvas();
        const OMRect rect(0, 0, offscreen->getWidth(), offscreen->getHeight());
        stage->setBackdrop(new OMPictureURL(rect, sourceURL(sceneId)));
        stage->setPalette(s.colors, true);
        stage->getCanvas()->clear(OMColor(-2));
    } else {
        stage->setPalette(s.colors, true);
        // Later scenes keep the backdrop object and load the new picture into it; with no backdrop
        // only the palette changes before the redraw.
        if (OMPaletteURL* backdrop = stage->getBackdrop())
            backdrop->loadBackground(sourceURL(sceneId));
        stage->redrawAll();
    }
    stage->show();
}

// The next setUpScenePalette() with a stage then makes a new backdrop.
void clearFirstScene()
{
    scene().firstSceneDone = false;
}
