#include "Creative/resourcefiles.h"

#include <cstdio>
#include <memory>
#include <utility>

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

namespace {

// Opens the container through the cached-file service or the container
// service: the file name it opened under, empty when an end kept it closed.
std::string openByName(const char* name, bool cached)
{
    for (;;) {
        std::string fileName = resourceFileName(name);
        if (!fileName.empty()) {
            if (cached)
                OMCachedFile::open(fileName.c_str());
            else
                OMIStreamDLL16::openFile(fileName.c_str(), true);
            OMResFile::open(fileName.c_str(), true);
            return fileName;
        }
        showSystemCursor();
        // An end under way is no answer: the file stays closed, and the
        // loop ends the program with the end's code.
        const auto answer = host::answerUnlessEnding([] { return runResourceDialog(kDialogCDUnreadable); });
        if (!answer)
            return std::string();
        if (*answer != kDialogAnswerRetry)
            exitForMissingResource();
    }
}

// Closes a container by the file name it was opened under, through the
// service that opened it.
void closeByFileName(const std::string& fileName, bool cached)
{
    OMResFile::close(fileName.c_str(), true);
    if (cached)
        OMCachedFile::close(fileName.c_str());
    else
        OMIStreamDLL16::closeFile(fileName.c_str());
}

// The file name a container of that base name is open under: the one the
// search finds now, else (gone since it was opened: the CD taken out) the
// name it is open under.
std::string openFileName(const char* name)
{
    std::string fileName = resourceFileName(name);
    if (fileName.empty() && name) {
        for (const char* extension : {".rsc", ".dll"}) {
            if (OMResFile::find((std::string(name) + extension).c_str()))
                return std::string(name) + extension;
        }
    }
    return fileName;
}

} // namespace

bool openResourceFile(const char* name)
{
    return !openByName(name, false).empty();
}

void closeResourceFile(const char* name)
{
    const std::string fileName = openFileName(name);
    if (!fileName.empty())
        closeByFileName(fileName, false);
}

bool openCachedResourceFile(const char* name)
{
    return !openByName(name, true).empty();
}

void closeCachedResourceFile(const char* name)
{
    const std::string fileName = openFileName(name);
    if (!fileName.empty())
        closeByFileName(fileName, true);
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
    std::string fileName = openByName(name, cached);
    if (fileName.empty()) {
        stopped_ = true;
        return false;
    }
    files_.push_back(File{std::move(fileName), cached});
    return true;
}

void ResourceFileSet::closeAll()
{
    while (!files_.empty()) {
        const File file = files_.back();
        files_.pop_back();
        closeByFileName(file.fileName, file.cached);
    }
    stopped_ = false;
}
