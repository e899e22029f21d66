// libFuzzer target: arbitrary bytes as the launcher's name list, through
// the line index, the look-up of a name and the second names. The text is
// copied into a buffer of its exact size, so any read past the resource is
// caught.
#include "namelists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 17))
        return 0;
    // The first byte splits the input into a name to look up and the text.
    const size_t split = size ? std::min<size_t>(data[0], size - 1) + 1 : 0;
    const std::string name(reinterpret_cast<const char*>(data) + (size ? 1 : 0), split ? split - 1 : 0);
    const size_t length = size - split;
    std::unique_ptr<char[]> text(new char[length ? length : 1]);
    if (length)
        std::memcpy(text.get(), data + split, length);
    NameList list;
    indexNameList(text.get(), length, list);
    if (list.lineStarts.back() > length)
        __builtin_trap();
    for (size_t i = 1; i < list.lineStarts.size(); ++i)
        if (list.lineStarts[i] < list.lineStarts[i - 1])
            __builtin_trap();
    const int16_t line = findNameIn(list, name.c_str());
    if (line < -1 || line >= list.lineCount())
        __builtin_trap();
    char second[kSecondNameSize];
    for (int16_t i = -1; i <= list.lineCount(); ++i) {
        secondNameIn(list, i, second);
        if (std::strlen(second) >= size_t(kSecondNameSize))
            __builtin_trap();
    }
    return 0;
}
