// RLE pictures: the walk over a picture's rows.
#include "formats/rle.h"

namespace formats {

std::optional<size_t> rleRowsLength(ByteView rows, int width, int height)
{
    if (width < 0 || height < 0)
        return std::nullopt;
    const uint8_t* p = rows.data;
    const uint8_t* end = rows.data + rows.size;
    for (int row = 0; row < height; ++row) {
        // A run may pass the width and still counts whole: at width 4, runs of 3 and 3 leave col
        // at 6, and the next row begins with the next run.
        for (int col = 0; col < width;) {
            RleRun run;
            if (!readRleRun(p, end, run))
                return std::nullopt;
            col += run.length;
        }
    }
    return size_t(p - rows.data);
}

} // namespace formats
