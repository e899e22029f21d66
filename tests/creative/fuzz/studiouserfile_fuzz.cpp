// libFuzzer target: any bytes as a studio user file, read as the program
// reads it (the header, a short or foreign one made anew, brought to name
// a record the bytes hold; that record), brought into range, and written
// back into the file's bytes; all
// in memory. The bytes written must read back as they were written, with
// nothing left to mend, and the record must always find its place.
#include "Creative/studiouserfile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Creative/studiousers.h"
#include "omwinmain.h"

// The neighbours the user file reads: the players list's birthday and the
// product flags, which a new record takes.
int16_t birthMonth = 0;
int16_t birthDay = 0;
int32_t productFlags[kProductCount] = {};
// No file name: nothing is saved for any player.
host::ChildSave savePlayerFile(const std::string&, const void*, size_t)
{
    return host::ChildSave::NotSaved;
}
bool playerOnRoster(const std::string&)
{
    return true;
}

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The last byte, when there is one, gives the players list's birthday
    // and the installed products.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    birthMonth = int16_t(choice % 16 - 1);
    birthDay = int16_t(choice % 33);
    for (int32_t i = 0; i < kProductCount; ++i)
        productFlags[i] = (choice >> (4 + i)) & 1;

    // No file name: nothing here reaches a disk.
    StudioUserFile file("");
    std::vector<uint8_t> image(data, data + size);
    if (!file.takeHeader(data, size)) {
        // A short or foreign file is made again with a new header alone.
        file.header.version = StudioUserFile::kVersion;
        const auto* header = reinterpret_cast<const uint8_t*>(&file.header);
        image.assign(header, header + sizeof file.header);
    }
    file.takeRecord(image.data(), image.size());
    if (!file.placeInto(image))
        __builtin_trap();

    StudioUserFile again("");
    if (!again.takeHeader(image.data(), image.size()) || again.headerChanged)
        __builtin_trap();
    if (again.takeRecord(image.data(), image.size()))
        __builtin_trap();
    if (std::memcmp(&again.header, &file.header, sizeof file.header) != 0 ||
        std::memcmp(&again.record, &file.record, sizeof file.record) != 0)
        __builtin_trap();
    return 0;
}
