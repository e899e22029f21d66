// The movie record's palette as engine colours: the format word says how
// the 256 entries lie in the record's bytes.
#include "rsmkmovie.h"

void RSmackerMovie::convertPalette(const host::MovieRecord& record, OMColor* colors)
{
    const uint32_t format = record.paletteFormat;
    const bool wide = (format & host::kMoviePalette16Bit) != 0;
    const bool blueFirst = (format & host::kMoviePaletteBgr) != 0;
    const bool quad = (format & host::kMoviePaletteQuad) != 0;
    const bool skipFirst = quad && (format & host::kMoviePaletteSkipFirst) != 0;
    const size_t componentSize = wide ? 2 : 1;
    const size_t entrySize = (quad ? 4 : 3) * componentSize;
    const size_t first = skipFirst ? componentSize : 0;
    const uint8_t* bytes = record.palette.data();
    const size_t size = record.palette.size();
    for (size_t i = 0; i < 256; ++i) {
        const size_t at = first + i * entrySize;
        // Wide entries of four components need more bytes than the record
        // holds: those past its end are black.
        if (at + 3 * componentSize > size) {
            colors[i] = OMColor(0, 0, 0);
            continue;
        }
        uint16_t c[3];
        for (size_t k = 0; k < 3; ++k) {
            const uint8_t* p = bytes + at + k * componentSize;
            c[k] = wide ? uint16_t(p[0] | (p[1] << 8)) : uint16_t(p[0] * 257);
        }
        colors[i] = blueFirst ? OMColor(c[2], c[1], c[0]) : OMColor(c[0], c[1], c[2]);
    }
}
