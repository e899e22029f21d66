#pragma once
// One generated cel: a filled shape in its role's colour with a border,
// and in the role's ink the resource id, the label and the cel's number,
// each line centred, dropped from the last when the cel is too small, and
// cut at the border. A talker's face adds eyes and a mouth.
#include <string>

#include "tools/lib/media_lettering.h"
#include "tools/lib/rle_writer.h"

namespace tools {

enum class CelShape {
    Box,   // the whole cel
    Disc,  // the circle the cel holds; transparent around it
    Face,  // a box with eyes and a mouth: cel 0 at rest, 1 closed to 8 wide
           // open, 9 eyes shut
    Outline,  // a colouring page: lines in the border colour over the fill,
              // closing areas (each cel's own), among them a closed box and
              // a single-pixel area; no border, so areas reach the edges
};

struct CelStyle {
    CelShape shape = CelShape::Box;
    int fill = 0;
    int border = 0;
    int ink = 0;
};

struct CelContent {
    int width = 0;
    int height = 0;
    int cel = 0;
    int id = 0;
    std::string label;
    // Not 0: the cel's number is shown as its group and place in it.
    int group = 0;
};

// Where the id's line lies: rows [idTop, idBottom) of the cel.
struct CelLayout {
    int px = 0;
    int idTop = 0;
    int idBottom = 0;
};

// The text size and the id's rows for a cel of this size and shape.
CelLayout celLayout(const CelContent& content, CelShape shape, Lettering& lettering);

// The cel drawn into picture, whose pixel buffer is reused from a previous
// cel. False, with the reason in error, when the face cannot be opened.
bool drawCel(const CelContent& content, const CelStyle& style, Lettering& lettering, RlePicture& picture,
             std::string& error);

} // namespace tools
