#pragma once
// StudioBackdrop: the stage's screen picture behind the sprites, with its
// palette, the saved areas and the background link (fired for a press on
// the bare picture unless background clicks are off:
// OMPaletteURL::kSuppressMouseDown). The engine's picture provider does all
// of it; this is the creative program's name for it.
#include "ompicurl.h"

class StudioBackdrop : public OMPictureURL {
public:
    // An 8-bit canvas of the rectangle's size holding the first picture of
    // the ASEQ stream (taken).
    StudioBackdrop(const OMRect& rect, OMIStream* stream) : OMPictureURL(rect, stream) {}
};
