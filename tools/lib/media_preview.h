#pragma once
// Pictures of a demo install for people writing demo sources: each cel of
// an ASEQ block as a PNG in a palette (RGB, transparent pixels a grey
// checker), written through host/'s PNG writer.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/media_palette.h"

namespace tools {

// The palette of a QVGB resource (the first byte of each component); false
// when it holds fewer than 256 entries.
bool paletteOfQvgb(const std::vector<uint8_t>& qvgb, Palette& palette);

// Writes cel i of the block as stem + "-i.png" and counts them in written.
// The byte order is the engine's (byte 5 set: big-endian). False, with the
// reason in error, for a block that does not parse or a file that cannot be
// written.
bool previewAseq(const std::vector<uint8_t>& block, const Palette& palette, const std::string& stem, int& written,
                 std::string& error);

} // namespace tools
