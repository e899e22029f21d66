// File streams: a disk file found through the search path, or the memory of
// the named file of that name.
#include "omistream.h"

#include "omapp.h"
#include "omcachedfile.h"
#include "omtext.h"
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
    fileName_ = OMCopyText(fileName);
    entry_ = OMCachedFile::find(fileName_.get());
    if (entry_ && !entry_->getDestination()) {
        const int32_t heldSize = entry_->getSize();
        const uint8_t* held = entry_->getData();
        if (held || (entry_->getStatus() == 0 && heldSize == 0)) {
            // The named file's memory is the stream's one whole block.
            inMemory_ = 1;
            length_ = heldSize;
            borrowWhole(held, heldSize);
        }
    }
    if (!inMemory_) {
        const std::string path = namedFilePath(entry_, fileName_.get());
        if (std::FILE* file = path.empty() ? nullptr : host::openFile(path, "rb")) {
            const long measured = fileSize(file);
            length_ = measured < 0 ? 0 : static_cast<int32_t>(measured);
            cacheOpenFile(path, file);
        }
        setBufferSize(size, buffer, bufferCapacity);
    }
    if (entry_)
        entry_->addStreamUser();
}

OMIStreamFile::OMIStreamFile(const OMIStreamFile& other) : OMIStream(other), entry_(other.entry_) {
    if (other.fileName_)
        fileName_ = OMCopyText(other.fileName_.get());
    if (entry_)
        entry_->addStreamUser();
    if (other.inMemory_) {
        inMemory_ = 1;
        shareBorrowed(other);
    }
}

OMIStreamFile::~OMIStreamFile() {
    close();
    if (entry_)
        entry_->releaseStreamUser();
}

OMIStream* OMIStreamFile::clone() const {
    auto* copy = new OMIStreamFile(*this);
    copy->matchCurrentBlock(*this);
    return copy;
}

void OMIStreamFile::openSource() {
    const std::string path = namedFilePath(entry_, fileName_.get());
    file_ = path.empty() ? nullptr : openForReading(path);
}

int32_t OMIStreamFile::deliver() {
    if (!open_ && length_ > 0)
        openSource();
    return deliverFromFile(file_, 0);
}

void OMIStreamFile::close() {
    closeFileSource(file_, inMemory_ != 0);
}
