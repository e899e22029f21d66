// libFuzzer target: a packed bitmap block (as BITMAP resources hold them)
// viewed as pixels and drawn onto 8- and 32-bit buffers, plain, stretched
// and through its own 1-bit mask.
#include "host/drawing/blit.h"
#include "host/drawing/pixels.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<host::PixelBuffer> view = host::PixelBuffer::fromPackedDib(data, size);
    if (!view)
        return 0;
    const uint8_t* end = data + size;
    const uint8_t* last = view->bits() + view->byteSize();
    if (view->bits() < data || last > end)
        std::abort();
    // Keep the drawing small however large the picture claims to be.
    const int32_t w = view->width() < 64 ? view->width() : 64;
    const int32_t h = view->height() < 64 ? view->height() : 64;
    host::PixelBuffer mask(w, h, 1);
    for (int depth : {8, 32}) {
        host::PixelBuffer target(48, 48, depth);
        host::bitBlt(target, -3, 5, w, h, &*view, 0, 0, host::SRCCOPY);
        host::stretchBlt(target, 1, 1, 40, 30, *view, 0, 0, w, h, host::SRCINVERT);
        host::bitBlt(target, 2, 2, w, h, &mask, 0, 0, host::SRCAND);
    }
    return 0;
}
