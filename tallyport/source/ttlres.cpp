// The resource search over the current folder's resource files.
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "Creative/directorywalker.h"
#include "host/system/paths.h"
#include "omalert.h"
#include "omdll16.h"
#include "omlist.h"
#include "ttlmain.h"
#include "ttlres.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;
// A longer extension is cut to this many characters before it is compared or stored, so "abcde"
// and "abcd" count as the same one.
constexpr size_t kExtensionLength = 4;

// The list of owned file names, the cursor on the file of the last hit and
// the extension the list was made for.
struct ResourceFiles {
    // A program that ends in the middle (an internal error) frees the names
    // with the list.
    ~ResourceFiles() { files.clear(true); }
    OMList<std::string> files;
    // The cursor is built on files, so files has to stay declared above it.
    OMListIterator<std::string> cursor{files};
    std::string extension;
};

ResourceFiles& resources()
{
    static ResourceFiles state;
    return state;
}

bool sameNoCase(const std::string& a, const std::string& b)
{
    return host::equalsNoCase(a, b);
}

} // namespace

// The search begins at the file of the last hit and goes round the list once: with three files and
// the cursor on the second, the order is 2, 3, 1. A hit leaves the cursor on its file, so the next
// search tries that file first. A null type answers null without an alert.
OMIStream* findResource(int16_t id, const char* type)
{
    ResourceFiles& r = resources();
    if (!type)
        return nullptr;
    if (!r.cursor.item())
        r.cursor.toFirst();
    const std::string* start = r.cursor.item();
    while (const std::string* file = r.cursor.item()) {
        if (OMIStreamDLL16::findResource(id, type, file->c_str()).found)
            return new (std::nothrow) OMIStreamDLL16(id, type, file->c_str(), -1);
        r.cursor.next();
        if (!r.cursor.item())
            r.cursor.toFirst();
        // Pointers are compared, not names, so a name listed twice does not end the round early.
        if (r.cursor.item() == start)
            break;
    }
    // A missing palette is answered with null alone; a miss of another type also shows the alert.
    if (std::strcmp(type, "QVGB") == 0)
        return nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "Can't find %.8s %d", type, int(id));
    alertBox(text, kAlertFlags, nullptr);
    return nullptr;
}

OMIStream* findPalette(int16_t id)
{
    return findResource(id, "QVGB");
}

OMIStream* findAnimation(int16_t id)
{
    return findResource(id, "ASEQ");
}

extern "C" OMIStream* getAOWaveSrc(int16_t id)
{
    return findResource(id, "WAVE");
}

void setResourceExtension(const char* ext)
{
    ResourceFiles& r = resources();
    const std::string wanted = std::string(ext ? ext : "").substr(0, kExtensionLength);
    // The same extension keeps the list as it is, with the appended files and the cursor.
    if (wanted == r.extension)
        return;
    r.extension = wanted;
    r.files.clear(true);
    {
        DirectoryWalker walker(host::paths().currentFolder());
        if (*walker.name()) {
            do {
                const std::optional<std::string> extension = walker.extension();
                if (extension && sameNoCase(*extension, r.extension))
                    r.files.append(new std::string(walker.name()));
            } while (walker.next());
        }
    }
    r.cursor.toFirst();
}

void appendResourceFile(const char* name)
{
    if (name)
        resources().files.append(new std::string(name));
}

void clearResourceFiles()
{
    ResourceFiles& r = resources();
    r.files.clear(true);
    // With the extension forgotten, the next setResourceExtension() scans the folder again even
    // for the same non-empty one.
    r.extension.clear();
    r.cursor.toFirst();
}

std::vector<std::string> resourceFiles()
{
    std::vector<std::string> names;
    // An iterator of its own leaves the search cursor where it is.
    for (OMListIterator<std::string> it(resources().files); it.item(); it.next())
        names.push_back(*it.item());
    return names;
}

std::string resourceCursorFile()
{
    const std::string* file = resources().cursor.item();
    return file ? *file : std::string();
}
