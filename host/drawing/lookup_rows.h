#pragma once
// 8-bit values through a 256-entry table onto rows of whole-byte pixels:
// the fast path of every palette copy onto a deeper target.
#include <cstddef>
#include <cstdint>

namespace host {

// rows rows of count values; the steps are the distances in bytes from one
// row to the next (negative for bottom-up buffers). Each value's table
// entry is written in bytesPerPixel (1 to 4) bytes, lowest byte first.
// Source and target do not overlap.
void lookUpRows(uint8_t* out, ptrdiff_t outStep, const uint8_t* in, ptrdiff_t inStep, int32_t count, int32_t rows,
                int bytesPerPixel, const uint32_t* table);

} // namespace host
