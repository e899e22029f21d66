#pragma once
// Bitmap fonts ("NFNT") for the demo install, rasterised from a TrueType
// face with FreeType in monochrome and written through writeNfnt, one
// resource per reader: the older library's (little-endian, missing
// characters marked by the value 255) or the engine's (big-endian, marked
// FF FF). The codes 32 to 255 that the face has come from the face, in the
// Windows Latin-1 code page; 254 is the hollow box that both readers draw
// for a missing character (they draw lastChar - 1, and lastChar is 255).
//
// Extra glyphs (the control characters 30 and 31 among them) come from a
// glyph file, where they replace the face's:
//   # a comment
//   glyph CODE [advance=N] [offset=N]
//   ..#..          rows from the top of the font's cell, '#' ink, '.' none,
//   .###.          all of one width
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/nfnt_writer.h"

namespace tools {

enum class FontReader { Older, Engine };

inline constexpr int kMinFontPx = 6;
inline constexpr int kMaxFontPx = 72;

// The glyphs of a glyph file's text. False, with "LINE: reason" in error,
// for a line that is neither, a code outside 0 to 255, or a row of another
// width than the glyph's first.
bool parseGlyphFile(const std::string& text, std::map<int, NfntGlyph>& glyphs, std::string& error);

// The font of the face file at px (6 to 72) for the reader. False, with the
// reason in error, when the face cannot be opened or an extra glyph has more
// rows than the font's cell.
bool makeFont(const std::string& facePath, int px, FontReader reader, const std::map<int, NfntGlyph>& extra,
              std::vector<uint8_t>& out, std::string& error);

} // namespace tools
