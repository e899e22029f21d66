// The stream base's part for streams over a named file (file and container
// streams): the file's path, the registry's memory, and reading the file
// block by block or whole.
#include "omistream.h"

#include "omcachedfile.h"
#include "omsearch.h"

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

std::string OMIStream::namedFilePath(const OMCachedFile* entry, const char* fileName) {
    if (entry && entry->getDestination())
        return entry->getDestination();
    if (!fileName)
        return {};
    const std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName);
    return resolved ? std::string(resolved.get()) : std::string();
}

void OMIStream::borrowWhole(const uint8_t* bytes, int32_t count) {
    whole_ = 1;
    bufferSize_ = -1;
    buffer_ = const_cast<uint8_t*>(bytes);
    borrowed_ = 1;
    held_ = bytes ? count : 0;
    open_ = 1;
    data_ = buffer_;
    blockOffset_ = 0;
}

void OMIStream::shareBorrowed(const OMIStream& other) {
    buffer_ = other.buffer_;
    borrowed_ = 1;
    held_ = other.held_;
    open_ = 1;
    data_ = other.data_;
}

int32_t OMIStream::deliverFromFile(std::FILE*& file, int32_t fileOffset) {
    if (!open_) {
        open_ = 1;
        held_ = 0;
        if (length_ <= 0 || !file)
            return 0;
        if (!prepareBuffer()) {
            closeIfOpen(file);
            return 0;
        }
        if (whole_) {
            // All of it at once (as much as the buffer holds), then the file
            // is closed again.
            held_ = readFileAt(file, fileOffset, buffer_, std::min(length_, bufferCapacity()));
            closeIfOpen(file);
        }
    }
    if (whole_)
        return deliverHeld(held_);
    if (position_ >= length_ || !file)
        return 0;
    const int32_t count = std::min(bufferCapacity(), length_ - position_);
    const int32_t read = readFileAt(file, long(fileOffset) + position_, buffer_, count);
    blockOffset_ = position_;
    position_ += read;
    data_ = buffer_;
    return read;
}

void OMIStream::closeFileSource(std::FILE*& file, bool overBorrowedMemory) {
    closeIfOpen(file);
    resetPosition();
    if (overBorrowedMemory)
        return;
    releaseBuffer();
    held_ = 0;
    open_ = 0;
}
