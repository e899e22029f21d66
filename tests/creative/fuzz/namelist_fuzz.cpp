// libFuzzer target: arbitrary bytes as a TEXT resource of names, through
// the line index, the names, the second fields and the look-up. The input
// is copied into a buffer of its exact size, so any read past the text is
// caught.
#include "Creative/namelist.h"
#include "omistream.h"
#include "omwinmain.h"

#include <cstring>
#include <memory>
#include <string_view>

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile size_t gSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The first byte splits the input into the text and a name to look up.
    const size_t split = size ? data[0] % (size + 1) : 0;
    std::unique_ptr<uint8_t[]> text(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(text.get(), data, size);
    NameList list(new OMIStreamMem(int32_t(size - split), text.get() + split));
    const std::string_view name(reinterpret_cast<const char*>(data), split);
    gSink = size_t(list.findName(name) + 1);
    char buffer[20];
    for (int32_t i = 0; i < list.getLineCount() && i < 64; ++i) {
        list.copyName(i, buffer, sizeof buffer);
        gSink = gSink + std::strlen(buffer) + list.secondField(i).size();
        gSink = gSink + size_t(list.findName(buffer) + 1);
    }
    return 0;
}
