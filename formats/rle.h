#pragma once
// RLE pictures, the images of ASEQ blocks in both code bases: three 16-bit
// header words (not read, width, height), then the rows, top first, each a
// series of runs that covers the width:
//   0 n          n transparent pixels (n may be 0)
//   255 c n      n pixels of colour c
//   b (1..254)   b literal pixels, the b colour bytes that follow
// The run data is bytes and never byte-swapped. A run is only read when its
// bytes are all held; a run that overruns its row ends the row.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace formats {

inline constexpr size_t kRleHeaderSize = 6;

enum : uint8_t {
    kRleSkip = 0,
    kRleFill = 255,
};

struct RleRun {
    uint8_t kind = 0;     // kRleSkip, kRleFill, or the literal count
    int length = 0;       // pixels
    uint8_t colour = 0;   // fill
    const uint8_t* bytes = nullptr;   // literal
};

// The run at p, and p moved past it; false when its bytes pass end.
inline bool readRleRun(const uint8_t*& p, const uint8_t* end, RleRun& run)
{
    if (p >= end)
        return false;
    const uint8_t b = *p;
    const std::ptrdiff_t left = end - p;
    if (b == kRleSkip) {
        if (left < 2)
            return false;
        run = RleRun{b, p[1], 0, nullptr};
        p += 2;
    } else if (b == kRleFill) {
        if (left < 3)
            return false;
        run = RleRun{b, p[2], p[1], nullptr};
        p += 3;
    } else {
        if (left < 1 + std::ptrdiff_t(b))
            return false;
        run = RleRun{b, b, 0, p + 1};
        p += 1 + b;
    }
    return true;
}

// The bytes a picture of this width and height takes from the start of its
// rows (the header not counted): every row's runs read in turn. Nothing
// when a run passes the end of the view or a size is negative.
std::optional<size_t> rleRowsLength(ByteView rows, int width, int height);

} // namespace formats
