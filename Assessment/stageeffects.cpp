/*
 * Changes what the stage shows: its picture, its palette and its fades. The script functions at
 * the end read their arguments and pass the program's stage to the plain functions above them.
 * Scenes and palette copies share one table of 256 colours, so a copy alters the colours the last
 * scene loaded. Without a stage these functions do nothing.
 */
#include "Assessment/stageeffects.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "Assessment/descriptorfile.h"
#include "Assessment/dissolve.h"
#include "Assessment/locators.h"
#include "Assessment/startup.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "ompicurl.h"
#include "omscriptargs.h"
#include "omtworld.h"

namespace {

// The first scene clears the off-screen canvas with this entry before the
// picture is drawn.
constexpr int32_t kSceneBackground = 248;
constexpr int32_t kStageWidth = 640;
constexpr int32_t kStageHeight = 480;

OMColor gStagePalette[256];
// copyPal's scratch table, made on its first use.
std::unique_ptr<OMColor[]> gScratchPalette;

OMIStream* palette(int32_t number) { return locateResource(number, "QVGB"); }
OMIStream* picture(int32_t number) { return locateResource(number, "ASEQ"); }

} // namespace

OMColor* stagePalette()
{
    return gStagePalette;
}

int32_t sceneNumber(const char* argument)
{
    if (!argument || !*argument)
        return 0;
    // A leading digit means a number, kept to 16 bits, so "65537" is scene 1. Anything else, even
    // "-5", is looked up as a descriptor key. The cast is needed because isdigit is undefined for
    // negative char values.
    if (std::isdigit(static_cast<unsigned char>(argument[0])))
        return uint16_t(OMScriptNumber(argument));
    const formats::Descriptor* descriptor = currentDescriptor();
    const int32_t number = descriptor ? descriptor->number(argument, 1) : -1;
    // A key the descriptor lacks is no scene either.
    return number == -1 ? 0 : number;
}

void showScene(OMTrinketWorld* stage, int32_t number)
{
    if (!stage || number == 0)
        return;
    loadPaletteTable(palette(number), gStagePalette);
    // Later scenes reuse the backdrop and only swap its picture. The first scene has none yet, so
    // it takes the longer path below, which creates one at the window's size and shows the stage.
    if (OMPaletteURL* backdrop = stage->getBackdrop()) {
        stage->setPalette(gStagePalette, false);
        backdrop->loadBackground(picture(number));
        stage->redrawAll();
        return;
    }
    OMWndCanvas* window = stage->getCanvas();
    stage->setBackdrop(new OMPictureURL(OMRect(0, 0, window->getWidth(), window->getHeight()), picture(number)));
    stage->setPalette(gStagePalette, false);
    // The window keeps what it shows until the stage's update copies the
    // picture there.
    window->clear(OMColor(int32_t(-2)));
    stage->getOffscreenCanvas()->clear(OMColor(kSceneBackground));
    stage->show();
}

void copyPalette(OMTrinketWorld* stage, int32_t id, int32_t first, int32_t last, int32_t destination)
{
    if (!stage || !stage->getBackdrop())
        return;
    if (!gScratchPalette)
        gScratchPalette = std::make_unique<OMColor[]>(256);
    // Loaded into a separate table so that stage entries outside the copied range keep their
    // colours.
    loadPaletteTable(palette(id), gScratchPalette.get());
    // Source entry i goes to destination + (i - first); both stay in 0-255.
    const int64_t shift = int64_t(destination) - first;
    // With first 10, last 20 and destination 250 the shift is 240, so i runs from 10 to 15 and
    // fills 250 to 255; the rest is dropped. A destination of -5 with first 0 starts at entry 5.
    // 64 bits keep the sums from overflowing.
    const int64_t from = std::max<int64_t>({first, 0, -shift});
    const int64_t to = std::min<int64_t>({last, 255, 255 - shift});
    // When first is above last nothing is copied, but the palette is still set and the stage
    // redrawn.
    for (int64_t i = from; i <= to; ++i)
        gStagePalette[i + shift] = gScratchPalette[i];
    stage->setPalette(gStagePalette, false);
    stage->redrawAll();
}

void fillBackdrop(OMTrinketWorld* stage, int32_t colorIndex)
{
    OMPaletteURL* backdrop = stage ? stage->getBackdrop() : nullptr;
    OMCanvas* canvas = backdrop ? backdrop->getBackgroundCanvas() : nullptr;
    if (!canvas)
        return;
    // Index 0, or one no palette has, is pure black.
    const bool entry = colorIndex > 0 && colorIndex <= 255;
    canvas->setFillColor(entry ? OMColor(colorIndex) : OMColor(0, 0, 0));
    canvas->drawRect(OMRect(0, 0, kStageWidth, kStageHeight));
    stage->redrawAll();
}

void dissolveStageToBlack(OMTrinketWorld* stage, int32_t colorIndex)
{
    if (!stage)
        return;
    // The window dissolves before the backdrop is filled, because the fill redraws the stage and
    // would otherwise replace the old picture at once.
    dissolveToBlack(stage->getCanvas());
    fillBackdrop(stage, colorIndex);
}

void dissolveStageFromBackdrop(OMTrinketWorld* stage)
{
    if (!stage)
        return;
    stage->redrawAll();
    OMPaletteURL* backdrop = stage->getBackdrop();
    dissolveFrom(backdrop ? backdrop->getBackgroundCanvas() : nullptr, stage->getCanvas());
}

namespace builtin {

void scene(OMLinkArgument)
{
    showScene(programStage(), sceneNumber(OMScriptArgs::next()));
}

void blackScreen(OMLinkArgument)
{
    fillBackdrop(programStage(), OMScriptNumber(OMScriptArgs::next()));
}

void copyPal(OMLinkArgument)
{
    // Read in separate statements, since C++ leaves the evaluation order of call arguments open
    // and the values could change places.
    const int32_t id = OMScriptNumber(OMScriptArgs::next());
    const int32_t first = OMScriptNumber(OMScriptArgs::next());
    const int32_t last = OMScriptNumber(OMScriptArgs::next());
    const int32_t destination = OMScriptNumber(OMScriptArgs::next());
    copyPalette(programStage(), id, first, last, destination);
}

void fadeToBlack(OMLinkArgument)
{
    dissolveStageToBlack(programStage(), OMScriptNumber(OMScriptArgs::next()));
}

void fadeFromBlack(OMLinkArgument)
{
    dissolveStageFromBackdrop(programStage());
}

} // namespace builtin
