#include "Creative/resourcefiles.h"

#include <cstdio>
#include <memory>

#include "Creative/studiocursors.h"
#include "Creative/studiopaths.h"
#include "host/system/ending.h"
#include "host/system/paths.h"
#include "omcachedfile.h"
#include "omdll16.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "omsearch.h"

namespace {

// Set while a cached open or close runs: the file is the cached-file
// service's rather than the container service's.
bool cachedMode = false;

const char* const kFolders[] = {".\\", "data\\", "..\\data\\", "smk\\", "..\\smk\\"};

// Whether the name resolves through the search path to a file that opens
// for reading.
bool readable(const std::string& fileName)
{
    const std::unique_ptr<char[]> path = OMSearchPath::resolve(fileName.c_str());
    if (!path)
        return false;
    std::FILE* file = host::openFile(path.get(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

void setupSearchPath()
{
    setupSearchPath(getCDPath());
}

void setupSearchPath(const char* cdPath)
{
    OMSearchPath::clear();
    for (const char* folder : kFolders) {
        OMSearchPath::addDirectory(folder, false);
        OMSearchPath::addDirectory((std::string(folder) + "sounds\\").c_str(), false);
    }
    if (cdPath && *cdPath) {
        OMSearchPath::addDirectory((std::string(cdPath) + "sounds\\").c_str(), false);
        OMSearchPath::addDirectory(cdPath, true);
    }
}

std::string resourceFileName(const char* name)
{
    if (!name || !*name)
        return std::string();
    for (const char* extension : {".rsc", ".dll"}) {
        std::string fileName = std::string(name) + extension;
        if (readable(fileName))
            return fileName;
    }
    return std::string();
}

bool openResourceFile(const char* name)
{
    for (;;) {
        const std::string fileName = resourceFileName(name);
        if (!fileName.empty()) {
            if (cachedMode)
                OMCachedFile::open(fileName.c_str());
            else
                OMIStreamDLL16::openFile(fileName.c_str(), true);
            OMResFile::open(fileName.c_str(), true);
            return true;
        }
        showSystemCursor();
        // An end under way is no answer: the file stays closed, and the
        // loop ends the program with the end's code.
        const auto answer = host::answerUnlessEnding([] { return runResourceDialog(kDialogCDUnreadable); });
        if (!answer)
            return false;
        if (*answer != kDialogAnswerRetry)
            exitForMissingResource();
    }
}

void closeResourceFile(const char* name)
{
    std::string fileName = resourceFileName(name);
    // Gone since it was opened (the CD taken out): the name it is open under.
    if (fileName.empty() && name) {
        for (const char* extension : {".rsc", ".dll"}) {
            if (OMResFile::find((std::string(name) + extension).c_str())) {
                fileName = std::string(name) + extension;
                break;
            }
        }
    }
    if (fileName.empty())
        return;
    OMResFile::close(fileName.c_str(), true);
    if (cachedMode)
        OMCachedFile::close(fileName.c_str());
    else
        OMIStreamDLL16::closeFile(fileName.c_str());
}

bool openCachedResourceFile(const char* name)
{
    cachedMode = true;
    const bool opened = openResourceFile(name);
    cachedMode = false;
    return opened;
}

void closeCachedResourceFile(const char* name)
{
    cachedMode = true;
    closeResourceFile(name);
    cachedMode = false;
}

bool ResourceFileSet::open(const char* name)
{
    return add(name, false);
}

bool ResourceFileSet::openCached(const char* name)
{
    return add(name, true);
}

bool ResourceFileSet::add(const char* name, bool cached)
{
    if (stopped_ || !name)
        return false;
    if (!(cached ? openCachedResourceFile(name) : openResourceFile(name))) {
        stopped_ = true;
        return false;
    }
    files_.push_back(File{name, cached});
    return true;
}

void ResourceFileSet::closeAll()
{
    while (!files_.empty()) {
        const File file = files_.back();
        files_.pop_back();
        if (file.cached)
            closeCachedResourceFile(file.name.c_str());
        else
            closeResourceFile(file.name.c_str());
    }
    stopped_ = false;
}
