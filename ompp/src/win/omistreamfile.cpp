// File streams: a disk file found through the search path, or the memory of
// the named file of that name.
#include "omistream.h"

#include "omapp.h"
#include "omcachedfile.h"
#include "omdebug.h"
#include "ommodule.h"
#include "omsearch.h"
#include "host/system/paths.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

std::unique_ptr<char[]> copyText(const char* text) {
    size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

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
    fileName_ = copyText(fileName);
    entry_ = OMCachedFile::find(fileName_.get());
    if (entry_ && !entry_->getDestination()) {
        const int32_t heldSize = entry_->getSize();
        const uint8_t* held = entry_->getData();
        if (held || (entry_->getStatus() == 0 && heldSize == 0)) {
            // The named file's memory is the stream's one whole block.
            inMemory_ = 1;
            length_ = heldSize;
            whole_ = 1;
            bufferSize_ = -1;
            buffer_ = const_cast<uint8_t*>(held);
            borrowed_ = 1;
            held_ = heldSize;
            open_ = 1;
            data_ = buffer_;
            blockOffset_ = 0;
        }
    }
    if (!inMemory_) {
        std::string path;
        if (entry_ && entry_->getDestination()) {
            path = entry_->getDestination();
        } else if (std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName_.get())) {
            path = resolved.get();
        }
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

OMIStreamFile::OMIStreamFile(const OMIStreamFile& other) : OMIStream(other) {
    if (other.fileName_)
        fileName_ = copyText(other.fileName_.get());
    entry_ = other.entry_;
    if (entry_)
        entry_->addStreamUser();
    if (other.inMemory_) {
        inMemory_ = 1;
        buffer_ = other.buffer_;
        borrowed_ = 1;
        held_ = other.held_;
        open_ = 1;
        data_ = other.data_;
    }
}

OMIStreamFile::~OMIStreamFile() {
    close();
    if (entry_)
        entry_->releaseStreamUser();
}

OMIStream* OMIStreamFile::clone() const {
    auto* copy = new OMIStreamFile(*this);
    if (!inMemory_)
        copy->matchCurrentBlock(*this);
    return copy;
}

bool OMIStreamFile::openSource() {
    if (!fileName_)
        return false;
    std::string path;
    if (entry_ && entry_->getDestination()) {
        path = entry_->getDestination();
    } else if (std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName_.get())) {
        path = resolved.get();
    }
    file_ = path.empty() ? nullptr : openForReading(path);
    return file_ != nullptr;
}

int32_t OMIStreamFile::readAt(int32_t offset, uint8_t* into, int32_t count) {
    if (!file_ || !into || count <= 0 || std::fseek(file_, offset, SEEK_SET) != 0)
        return 0;
    return static_cast<int32_t>(std::fread(into, 1, static_cast<size_t>(count), file_));
}

int32_t OMIStreamFile::deliver() {
    if (inMemory_)
        return deliverHeld(held_);
    if (!open_) {
        open_ = 1;
        held_ = 0;
        if (length_ <= 0 || !openSource())
            return 0;
        if (!prepareBuffer()) {
            std::fclose(file_);
            file_ = nullptr;
            return 0;
        }
        if (whole_) {
            // The whole file at once (as much as the buffer holds), then the
            // file is closed again.
            held_ = readAt(0, buffer_, std::min(length_, bufferCapacity()));
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    if (whole_)
        return deliverHeld(held_);
    if (position_ >= length_)
        return 0;
    const int32_t count = std::min(bufferCapacity(), length_ - position_);
    const int32_t read = readAt(position_, buffer_, count);
    blockOffset_ = position_;
    position_ += read;
    data_ = buffer_;
    return read;
}

void OMIStreamFile::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    resetPosition();
    if (inMemory_)
        return;
    releaseBuffer();
    held_ = 0;
    open_ = 0;
}
