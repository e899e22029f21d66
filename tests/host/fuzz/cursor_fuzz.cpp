// libFuzzer target: arbitrary bytes as a CURSOR resource, as a cursor
// directory and as an input timeline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/cursor.h"
#include "host/ui/headless/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (host::HCURSOR cursor = host::createCursorFromResource(data, size)) {
        const host::CursorImage& image = host::cursorImage(cursor);
        volatile uint32_t sink = image.argb.empty() ? 0 : image.argb.back();
        (void)sink;
        host::destroyCursor(cursor);
    }
    volatile int id = host::lookupCursorIdFromDirectory(data, size);
    (void)id;
    std::string error;
    host::parseTimeline(std::string_view(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
