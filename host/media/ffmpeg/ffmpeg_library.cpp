/*
 * Opens FFmpeg's shared libraries at run time and fills a table of function pointers by looking
 * each name up in them. The table is built on the first request and the outcome is kept, so a
 * failed load is not tried again and callers get null rather than a partly filled table.
 */
#include "host/media/ffmpeg/ffmpeg_library.h"

#include <dlfcn.h>

#include <array>

extern "C" {
#include <libavutil/macros.h>
}

namespace host {

namespace {

// The libraries of the major versions the headers describe, the ones each
// needs first.
constexpr std::array<const char*, 4> kLibraries = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

bool load(FfmpegLibrary& library)
{
    std::array<void*, kLibraries.size()> handles{};
    for (size_t i = 0; i < kLibraries.size(); ++i) {
        // Kept for the process's life: decoders may run until it ends.
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return false;
    }
    // Libraries are searched in load order and the first match wins; the caller need not know
    // which one holds a function.
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
    bool all = true;
// The cast takes its type from the member itself, so a name added to the header's list is found
// here without further change.
#define QV_FFMPEG_FIND(name)                                                                                     \
    library.name = reinterpret_cast<decltype(library.name)>(find(#name));                                        \
    all = all && library.name;
    QV_FFMPEG_FUNCTIONS(QV_FFMPEG_FIND)
#undef QV_FFMPEG_FIND
    return all;
}

} // namespace

const FfmpegLibrary* ffmpegLibrary()
{
    static FfmpegLibrary library;
    static const bool loaded = load(library);
    return loaded ? &library : nullptr;
}

} // namespace host
