// Streams over a named file (file and container streams): the name and the
// registry's entry, the file's path, the registry's memory, and reading the
// file block by block or whole.
#include "omistreamnamed.h"

#include "omcachedfile.h"
#include "omsearch.h"
#include "omtext.h"
#include "host/system/paths.h"

#include <algorithm>

namespace {

int32_t readFileAt(std::FILE* file, long offset, uint8_t* into, int32_t count) {
    if (!file || !into || count <= 0 || std::fseek(file, offset, SEEK_SET) != 0)
        return 0;
    return int32_t(std::fread(into, 1, size_t(count), file));
}

void closeIfOpen(std::FILE*& file) {
    if (file)
        std::fclose(file);
    file = nullptr;
}

} // namespace

OMIStreamNamed::OMIStreamNamed(const OMIStreamNamed& other)
    : OMIStream(other), entry_(other.entry_), fileOffset_(other.fileOffset_) {
    if (other.fileName_)
        fileName_ = OMCopyText(other.fileName_.get());
    if (entry_)
        entry_->addStreamUser();
    if (other.inMemory_) {
        // The copy reads the same memory, open.
        inMemory_ = true;
        buffer_ = other.buffer_;
        borrowed_ = true;
        held_ = other.held_;
        open_ = true;
        data_ = other.data_;
    }
}

OMIStreamNamed::~OMIStreamNamed() {
    close();
    if (entry_)
        entry_->releaseStreamUser();
}

OMCachedFile* OMIStreamNamed::attach(const char* fileName) {
    fileName_ = OMCopyText(fileName);
    entry_ = OMCachedFile::find(fileName);
    if (entry_)
        entry_->addStreamUser();
    return entry_;
}

std::string OMIStreamNamed::sourcePath() const {
    if (entry_ && entry_->getDestination())
        return entry_->getDestination();
    if (!fileName_)
        return {};
    const std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName_.get());
    return resolved ? std::string(resolved.get()) : std::string();
}

void OMIStreamNamed::openSource() {
    const std::string path = sourcePath();
    file_ = path.empty() ? nullptr : host::openFile(path, "rb");
}

void OMIStreamNamed::borrowWhole(const uint8_t* bytes, int32_t count) {
    whole_ = true;
    bufferSize_ = -1;
    buffer_ = const_cast<uint8_t*>(bytes);
    borrowed_ = true;
    held_ = bytes ? count : 0;
    open_ = true;
    data_ = buffer_;
    blockOffset_ = 0;
}

int32_t OMIStreamNamed::deliver() {
    if (!open_ && length_ > 0)
        openSource();
    if (!open_) {
        open_ = true;
        held_ = 0;
        if (length_ <= 0 || !file_)
            return 0;
        if (!prepareBuffer()) {
            closeIfOpen(file_);
            return 0;
        }
        if (whole_) {
            // All of it at once (as much as the buffer holds), then the file
            // is closed again.
            held_ = readFileAt(file_, fileOffset_, buffer_, std::min(length_, bufferCapacity()));
            closeIfOpen(file_);
        }
    }
    if (whole_)
        return deliverHeld(held_);
    if (position_ >= length_ || !file_)
        return 0;
    const int32_t count = std::min(bufferCapacity(), length_ - position_);
    const int32_t read = readFileAt(file_, long(fileOffset_) + position_, buffer_, count);
    blockOffset_ = position_;
    position_ += read;
    data_ = buffer_;
    return read;
}

void OMIStreamNamed::close() {
    closeIfOpen(file_);
    resetPosition();
    // A stream over the registry's memory stays open over it.
    if (inMemory_)
        return;
    releaseBuffer();
    held_ = 0;
    open_ = false;
}
