// Resource containers for "qvmps run": their animations, sounds and
// palettes, served through the animation class's hooks.
#include "qvmps_resources.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "omanimation.h"
#include "omcontainer.h"
#include "omistream.h"
#include "omistreamres.h"
#include "omresource.h"

namespace {

// The container is built over a view of these bytes, so they must not be resized or freed while it
// is in use. Holding each pair through a pointer keeps its address fixed when the list grows.
struct LoadedContainer {
    // Kept for the run: animations read (and convert) their blocks in it.
    std::vector<uint8_t> bytes;
    OMContainer container;
};

std::vector<std::unique_ptr<LoadedContainer>> gContainers;

OMIStream* serve(int16_t id, const char* type)
{
    // Searched in command-line order. An entry that runs past the end of its file counts as absent
    // and the next file is tried: in a file of 100 bytes, offset 90 with length 11 is passed over.
    for (const auto& loaded : gContainers) {
        const OMContainer::Location at = loaded->container.findResource(id, type);
        if (at.found && at.offset >= 0 && size_t(at.offset) + size_t(at.length) <= loaded->bytes.size())
            return new OMIStreamMem(at.length, loaded->bytes.data() + at.offset);
    }
    return nullptr;
}

// The tool's own container (qvmps.rsc) holds the dialogs' cursor, ASEQ 1:
// it serves what no named file holds.
OMIStream* serveAnimation(int16_t id)
{
    if (OMIStream* stream = serve(id, "ASEQ"))
        return stream;
    int32_t size = 0;
    // An empty resource counts as absent, like one that is not found.
    if (OMResource::sizeOf(id, "ASEQ", nullptr, size) && size > 0)
        return new OMIStreamRes(id, "ASEQ");
    return nullptr;
}
OMIStream* serveSound(int16_t id) { return serve(id, "WAVE"); }
OMIStream* servePalette(int16_t id) { return serve(id, "QVGB"); }

} // namespace

bool qvmpsServeResources(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        auto loaded = std::make_unique<LoadedContainer>();
        loaded->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reading through buffer iterators does not set the stream's end or fail flags, so this
        // tests whether the file opened. An empty file gets past it and is left to the container
        // check.
        if (in)
            loaded->container = OMContainer::overFile(formats::ByteView{loaded->bytes.data(), loaded->bytes.size()});
        if (!in || !loaded->container.hasTypes()) {
            std::fprintf(stderr, "qvmps: %s is not a resource container\n", file.c_str());
            // One bad file drops those already loaded. The hooks are set only after the loop, so
            // this call has installed none yet.
            gContainers.clear();
            return false;
        }
        gContainers.push_back(std::move(loaded));
    }
    OMAnimation::setSourceHook(&serveAnimation);
    // Without files there is nothing for the sound and palette hooks to search.
    if (gContainers.empty())
        return true;
    OMAnimation::setSoundHook(&serveSound);
    OMAnimation::setPaletteHook(&servePalette);
    OMAnimation::setUseASEQPosition(1);
    return true;
}

void qvmpsStopServingResources()
{
    // The hooks go before the containers they search are freed.
    OMAnimation::setSourceHook(nullptr);
    OMAnimation::setSoundHook(nullptr);
    OMAnimation::setPaletteHook(nullptr);
    gContainers.clear();
}
