// libFuzzer target: the older library's container reader on any file. Every
// type and number the table names is found, loaded whole and streamed;
// nothing may be read beyond the file, and a stream gives exactly the bytes
// of the whole load.
#include "wresfile.h"

#include "formats/necontainer.h"
#include "host/system/paths.h"
#include "tests/support/fuzz_scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Loads pump the sound between chunks; no mixer here.
void sndDoTimeSlice() {}

namespace {

// The library opens files by name; the file goes when the target ends.
std::string scratchFile()
{
    static const fuzzsupport::ScratchFile file("wresfile.dat");
    return file.path();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void exercise(int16_t file, size_t fileSize, uint16_t number, const char* type)
{
    const int16_t found = xFindResource(file, int16_t(number), type);
    if (!found)
        return;
    HGLOBAL mem = xLoadResource(file, found);
    const int16_t stream = xAccessResource(file, found);
    if (mem) {
        check(xSizeResource(mem) <= fileSize);
        check(stream != 0);
        std::vector<uint8_t> streamed(xSizeResource(mem) + 16);
        int32_t total = 0;
        for (int32_t n; (n = xRead(stream, streamed.data() + total, 4096)) > 0;) {
            total += n;
            check(size_t(total) <= xSizeResource(mem));
        }
        check(size_t(total) == xSizeResource(mem));
        check(std::memcmp(streamed.data(), xLockResource(mem), size_t(total)) == 0);
    }
    xClose(stream);
    xFreeResource(mem);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const int16_t file = xLoadLibrary(host::paths().toWindows(path).value_or("").c_str());
    if (!file)
        return 0;
    // Every tag and number the library stored in its table copy, and a few
    // that are not there.
    const RESINFO& slot = gResFile[file - kResHandleBase];
    const auto* table = static_cast<const uint8_t*>(xLockResource(slot.hBuff));
    const formats::ByteView view{table, xSizeResource(slot.hBuff)};
    const auto parsed = formats::readResourceTable(view);
    for (auto type = parsed ? formats::readTypeInfo(*parsed, formats::kFirstTypeOffset) : std::nullopt;
         type && type->typeId != 0; type = formats::readTypeInfo(*parsed, type->next)) {
        char tag[5] = {};
        std::memcpy(tag, table + type->offset + 4, 4);
        for (uint16_t i = 0; i < type->resourceCount && i < 64; ++i) {
            const uint16_t id = formats::readNameInfo(*parsed, *type, i)->id;
            exercise(file, size, id, tag);
        }
        exercise(file, size, 0x7FFF, tag);
    }
    exercise(file, size, 1, "WAVE");
    xFreeLibrary(file);
    return 0;
}
