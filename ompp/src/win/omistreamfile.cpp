// File streams: a disk file found through the search path, or the memory of
// the named file of that name.
#include "omistreamfile.h"

#include "omapp.h"
#include "omcachedfile.h"
#include "omdebug.h"
#include "ommodule.h"
#include "host/system/paths.h"

#include <climits>
#include <memory>
#include <string>

namespace {

// The one cached open file: a stream measures its file at construction and
// leaves it open here, so that its first delivery needs no second open.
struct CachedOpenFile {
    std::string path;
    std::FILE* file = nullptr;
};

CachedOpenFile cachedOpenFile;

void closeCached() {
    if (cachedOpenFile.file)
        std::fclose(cachedOpenFile.file);
    cachedOpenFile.file = nullptr;
    cachedOpenFile.path.clear();
}

void cacheOpenFile(const std::string& path, std::FILE* file) {
    closeCached();
    cachedOpenFile.path = path;
    cachedOpenFile.file = file;
}

// The cached file when it is the one for path (the caller then owns it),
// else a newly opened one.
std::FILE* openForReading(const std::string& path) {
    if (cachedOpenFile.file && cachedOpenFile.path == path) {
        std::FILE* file = cachedOpenFile.file;
        cachedOpenFile.file = nullptr;
        cachedOpenFile.path.clear();
        return file;
    }
    return host::openFile(path, "rb");
}

// The size of an open file; -1 when it cannot be told or does not fit.
long fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(file);
    if (size < 0 || size > INT32_MAX)
        return -1;
    return size;
}

OMModule fileStreamModule(nullptr, &OMIStreamFile::closeCachedFile);

} // namespace

void OMIStreamFile::closeCachedFile() {
    closeCached();
}

OMIStreamFile::OMIStreamFile(const char* fileName, int32_t size, void* buffer,
                             int32_t bufferCapacity) {
    if (!OMApp::isInitialized())
        OMDebugError("OMIStreamFile made before the library is initialised");
    if (!OMApp::isInitialized() || !fileName || !*fileName || size < -1) {
        makeEmpty();
        return;
    }
    attach(fileName);
    if (entry_ && !entry_->getDestination()) {
        const int32_t heldSize = entry_->getSize();
        const uint8_t* held = entry_->getData();
        if (held || (entry_->getStatus() == 0 && heldSize == 0)) {
            // The named file's memory is the stream's one whole block.
            inMemory_ = true;
            length_ = heldSize;
            borrowWhole(held, heldSize);
        }
    }
    if (!inMemory_) {
        const std::string path = sourcePath();
        if (std::FILE* file = path.empty() ? nullptr : host::openFile(path, "rb")) {
            const long measured = fileSize(file);
            length_ = measured < 0 ? 0 : static_cast<int32_t>(measured);
            cacheOpenFile(path, file);
        }
        setBufferSize(size, buffer, bufferCapacity);
    }
}

void OMIStreamFile::openSource() {
    const std::string path = sourcePath();
    file_ = path.empty() ? nullptr : openForReading(path);
}
