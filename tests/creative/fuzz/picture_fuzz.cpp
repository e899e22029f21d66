// libFuzzer target: any bytes as a picture file, read into 8-bit canvases
// of a size the first two bytes choose, through a table. A refused file
// must leave the canvas untouched; nothing may be read past the file, which
// lies in memory of its exact size.
#include "Creative/picturefiles.h"
#include "Creative/studiousers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/system/program.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omwinmain.h"

// The picture path's one input, which the reader of bytes never uses.
std::string userFilePath;
// Nor does it save a picture for a player.
host::ChildSave savePlayerFile(const std::string&, const void*, size_t)
{
    return host::ChildSave::NotSaved;
}

// Canvases need the application: an engine program whose entry runs the
// fuzzer's driver.
void fuzzEntry();
void (*const OMProgramEntry)() = fuzzEntry;

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t* data, size_t size));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int gArgc;
char** gArgv;
int gStatus;

std::string contents(OMMemCanvas& canvas)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    std::string out;
    if (!canvas.lockBits(&bits, &pitch))
        return out;
    for (int32_t y = 0; y < canvas.getHeight(); ++y)
        out.append(reinterpret_cast<const char*>(bits + y * pitch), size_t(canvas.getWidth()));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    OMMemCanvas canvas(1 + data[0] % 64, 1 + data[1] % 48, 8);
    const std::string before = contents(canvas);
    std::unique_ptr<uint8_t[]> file(new uint8_t[size - 2 ? size - 2 : 1]);
    std::memcpy(file.get(), data + 2, size - 2);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i ^ 0x5A);
    if (!readPictureData(file.get(), size - 2, &canvas, table) && contents(canvas) != before)
        std::abort();
    return 0;
}

void fuzzEntry()
{
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    gStatus = LLVMFuzzerRunDriver(&gArgc, &gArgv, &LLVMFuzzerTestOneInput);
    delete app;
}

int main(int argc, char** argv)
{
    gArgc = argc;
    gArgv = argv;
    std::string program = argv[0];
    std::string display = "--host-display=headless";
    std::string clock = "--host-clock=virtual";
    char* hostArgs[] = {program.data(), display.data(), clock.data()};
    host::startProcess(3, hostArgs);
    host::Instance instance;
    instance.programFile = program;
    instance.versionStrings["ProductName"] = "picture_fuzz " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return gStatus;
}
