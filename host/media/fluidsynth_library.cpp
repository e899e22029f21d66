#include "host/media/fluidsynth_library.h"

#include <dlfcn.h>

namespace host {

namespace {

// The library of the interface the header describes: FluidSynth 2's
// functions, in the library's third binary version.
static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "another FluidSynth's library name");
constexpr const char* kLibrary = "libfluidsynth.so.3";

bool load(FluidsynthLibrary& library)
{
    // Kept for the process's life: the synthesizer may play until it ends.
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    bool all = true;
#define QV_FLUIDSYNTH_FIND(name)                                                                                 \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                               \
    all = all && library.name;
    QV_FLUIDSYNTH_FUNCTIONS(QV_FLUIDSYNTH_FIND)
#undef QV_FLUIDSYNTH_FIND
    return all;
}

} // namespace

const FluidsynthLibrary* fluidsynthLibrary()
{
    static FluidsynthLibrary library;
    static const bool loaded = load(library);
    return loaded ? &library : nullptr;
}

} // namespace host
