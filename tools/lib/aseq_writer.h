#pragma once
// Writes ASEQ blocks (formats/aseq.h) in either byte order, from a
// description in memory or from its readable text form (tools/qvaseq):
// one statement per line, "#" starts a comment, numbers are decimal:
//
//   order little|big        the byte order of every 16- and 32-bit field
//   fps N                   header word 4 (default 12)
//   invisible N             header word 6 (default 0)
//   rects N                 header word 8 (default 0)
//   slot B0 B1 B2 B3        the four bytes of sequence 0's slot
//   sequence                starts a sequence; its steps follow
//   step DX DY FRAME PAD    one step of the sequence above
//   image                   starts an image; its rows follow
//   row P P P ...           one row: "." transparent, else the colour index
//                           in hexadecimal
//   image W H C             a W x H image of one colour C ("." transparent)
//
// Images are RLE pictures written with the RLE encoder, one after another
// in the image area, the offset table pointing at each.
#include "formats/aseq.h"
#include "tools/lib/rle_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct AseqStepRecord {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t frame = 0;
    int16_t pad = 0;
};

struct AseqDescription {
    formats::ByteOrder order = formats::ByteOrder::Little;
    int16_t framesPerSecond = 12;
    int16_t invisibleColor = 0;
    int16_t numberOfRects = 0;
    std::array<uint8_t, 4> slot0{};
    std::vector<std::vector<AseqStepRecord>> sequences;
    std::vector<RlePicture> images;
};

// False, with the reason in error, for a block the format cannot hold (no
// sequence, too many sequences, steps or images, a bad image).
bool writeAseq(const AseqDescription& description, std::vector<uint8_t>& out, std::string& error);

// The same block with cels writeRleCel has encoded already in place of the
// description's images, for a writer that draws one cel at a time and
// keeps only its encoding.
bool writeAseqCels(const AseqDescription& description, const std::vector<std::vector<uint8_t>>& cels,
                   std::vector<uint8_t>& out, std::string& error);

// False, with the line number and the reason in error, when the text is not
// a description.
bool parseAseqDescription(std::string_view text, AseqDescription& description, std::string& error);

} // namespace tools
