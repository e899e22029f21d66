#pragma once
// The picture roles of the demo install: ASEQ blocks whose cels are drawn
// by media_cel (a shape in the role's colour, the id, the label and the
// cel's number) and whose sequences give each role its behaviour in both
// code bases:
//
//   background  one 640 x 480 cel resting: -4, 0, -1 (a QVGB of the same id
//               goes with it)
//   still       one sequence per cel, each resting on it: -4, k, -1
//   once        plays to its end: 0 .. n-1, -1
//   loop        ends in a restart: 0 .. n-1, -2, -1
//   slide       0 .. n-1, -1 (a slide show's last slide starts with a
//               control record: give it steps=)
//   button      1 to 4 cels (normal, pressed, hover, disabled) resting on
//               the first: -4, 0 .. n-1, -1
//   key         plays once and rests on cel 1: 0 .. n-1, -4, 1, -1
//   talker      cels 0 to 9 (0 the face at rest, 1 mouth closed to 8 wide
//               open, 9 eyes shut), step k + 1 showing cel k: -4, 0 .. 9, -1
//   marker      a disc; -4, 0 .. n-1, -1
//   cell        -4, 0 .. n-1, -1
//   outline     a colouring page per cel (lines in colour 224 closing areas
//               of the fill, a single-pixel area among them), step k + 1
//               showing cel k: -4, 0 .. n-1, -1
//
// Every block is little-endian with byte 5 of the header 0 and a frame
// rate below 255 (order=big writes the engine's big-endian form, for
// tests). A sequence without an end record (-1) gets one, as the engine
// needs it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/media_lettering.h"

namespace tools {

enum class PictureRole { Background, Still, Once, Loop, Slide, Button, Key, Talker, Marker, Cell, Outline };

// False for a name that is no picture role.
bool pictureRoleOf(const std::string& name, PictureRole& role);

struct PictureParams {
    int width = 0;
    int height = 0;
    int frames = 1;
    std::string label;
    int fps = 8;
    int fill = 0;
    // The texts' colour.
    int ink = 0;
    formats::ByteOrder order = formats::ByteOrder::Little;
    // Given: the one sequence, as written.
    std::optional<std::vector<AseqStepRecord>> steps;
    // background: the palette written with it (1 to 3).
    int palette = 1;
    // Given: cels counted in groups of this many, numbered "#G.I".
    int group = 0;
    // Given: each cel's own label, in place of label.
    std::vector<std::string> labels;
    // Where the block places itself when its user gives no place.
    int x = 0;
    int y = 0;
};

// The role's defaults.
PictureParams pictureDefaults(PictureRole role);

// The parameters a picture role takes (palette only a background).
inline constexpr std::array<const char*, 14> kPictureParamKeys = {
    "w", "h", "frames", "label", "labels", "fps", "colour", "ink", "order", "steps", "palette", "group", "x", "y"};

// Applies the key=value parameters: w, h, frames, label, labels (one per
// cel, separated by commas), fps, colour, ink, order, steps, group, x, y (and palette for a background). False, with the reason in
// error, for a key the role does not take or a value out of range.
bool applyPictureParams(PictureRole role, const std::map<std::string, std::string>& params, PictureParams& p,
                        std::string& error);

// steps=: comma-separated records VALUE[:DX:DY[:PAD]], each a 16-bit
// signed number (a frame number, or a control code below 0).
bool parseSteps(const std::string& text, std::vector<AseqStepRecord>& steps, std::string& error);

// The role's sequences for its cel count (the given steps when there are).
std::vector<std::vector<AseqStepRecord>> pictureSequences(PictureRole role, const PictureParams& p);

// The block of the picture with this id. False, with the reason in error,
// when a step names a cel the block lacks or the face cannot be opened.
bool makePicture(PictureRole role, int id, const PictureParams& p, Lettering& lettering, std::vector<uint8_t>& out,
                 std::string& error);
// The same, drawing on canvas, whose pixel buffer a maker of many pictures
// keeps from one to the next.
bool makePicture(PictureRole role, int id, const PictureParams& p, Lettering& lettering, RlePicture& canvas,
                 std::vector<uint8_t>& out, std::string& error);

} // namespace tools
