/*
 * Turns resource numbers and script names into streams. Resource requests go through
 * locateResource, which builds the two container paths on first use and picks one by type; scripts
 * are looked up as plain files, with a second folder to fall back on. newAnimation takes its
 * stream from the animation class's hook instead of calling the locator itself.
 */
#include "Assessment/locators.h"

#include <cstdint>
#include <cstring>

#include "Assessment/descriptorfile.h"
#include "Assessment/paths.h"
#include "Creative/randombag.h"
#include "omalert.h"
#include "omanimation.h"
#include "omapp.h"
#include "omdll16.h"
#include "omistreamfile.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;

struct ResourceFiles {
    bool built = false;
    std::string ao;
    std::string wave;
};

ResourceFiles gFiles;

// A missing entry is an empty name: requests for that file then fail.
std::string descriptorName(const char* key)
{
    // Works without a descriptor too; the result is then the same as for a missing entry.
    const formats::Descriptor* d = currentDescriptor();
    const std::string* name = d ? d->value(key, 1) : nullptr;
    return name ? *name : std::string();
}

void buildResourceFiles()
{
    if (gFiles.built)
        return;
    // Set before the names are known, so the paths are built once even when entries are missing.
    // The descriptor therefore has to be loaded before the first request; one loaded later has no
    // effect until closeResourceFiles resets the record.
    gFiles.built = true;
    const std::string folder = cdPrefix() + "PRsc\\";
    gFiles.wave = folder + descriptorName("WaveDLL");
    gFiles.ao = folder + descriptorName("AODLL");
    // The tables of both files stay read between requests.
    OMIStreamDLL16::openFile(gFiles.ao.c_str(), true);
    OMIStreamDLL16::openFile(gFiles.wave.c_str(), true);
}

} // namespace

OMIStream* locateResource(int32_t number, const char* type)
{
    // Comes before the type check, so even a request with a null type builds the paths.
    buildResourceFiles();
    if (!type)
        return nullptr;
    const std::string* file = nullptr;
    if (std::strcmp(type, "ASEQ") == 0 || std::strcmp(type, "QVGB") == 0 || std::strcmp(type, "NFNT") == 0)
        file = &gFiles.ao;
    else if (std::strcmp(type, "WAVE") == 0)
        file = &gFiles.wave;
    // Looked up first so that a missing resource gives null and not a stream with nothing behind
    // it.
    if (!file || !OMIStreamDLL16::findResource(number, type, file->c_str()).found)
        return nullptr;
    return new OMIStreamDLL16(number, type, file->c_str(), -1);
}

OMIStream* findASEQ(int16_t number) { return locateResource(number, "ASEQ"); }
OMIStream* findWAVE(int16_t number) { return locateResource(number, "WAVE"); }
OMIStream* findWAVEOf(int16_t number, int32_t) { return locateResource(number, "WAVE"); }
OMIStream* findNFNT(int16_t number) { return locateResource(number, "NFNT"); }

const std::string& aoDLLPath() { return gFiles.ao; }
const std::string& waveDLLPath() { return gFiles.wave; }

void closeResourceFiles()
{
    // Without this test, closing before any request would pass empty paths. The paths are used
    // here first and wiped after, and the next request builds them afresh.
    if (gFiles.built) {
        OMIStreamDLL16::closeFile(gFiles.ao.c_str());
        OMIStreamDLL16::closeFile(gFiles.wave.c_str());
    }
    gFiles = ResourceFiles();
}

std::string missingResourceText(const std::string& path)
{
    return "Can't find required resource.\r\rPlease make sure your CD is inserted and its surface is clean.\r\r"
           "Code: " + path + " 0";
}

OMIStream* locateScript(const char* name)
{
    const std::string script = name ? name : "";
    std::string path = cdPrefix() + "PScripts\\" + script;
    // Only this existence test decides between the two folders; the stream is opened once, at the
    // end, on whichever path passed.
    if (!fileExists(path.c_str())) {
        stopUsingCD();
        path = "PScripts\\" + script;
        if (!fileExists(path.c_str())) {
            alertBox(missingResourceText(path).c_str(), kAlertFlags, nullptr);
            OMApp::exitAfterCleanUp(1);
            return nullptr;
        }
    }
    return new OMIStreamFile(path.c_str(), -1);
}

OMAnimation* newAnimation(int32_t id, int32_t x, int32_t y, OMTrinketWorld* world)
{
    OMAnimationStreamHook source = OMAnimation::getSourceHook();
    // The range is tested before narrowing to 16 bits: an id of 65537 would otherwise become 1 and
    // fetch another animation.
    OMIStream* stream = id > 0 && id <= INT16_MAX && source ? source(int16_t(id)) : nullptr;
    if (!stream)
        return nullptr;
    auto* animation = new OMAnimation(stream, x, y, world);
    // Whether the block is usable shows only after construction, so an empty animation is deleted
    // here and callers see null.
    if (animation->isEmpty()) {
        delete animation;
        return nullptr;
    }
    return animation;
}
