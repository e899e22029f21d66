#pragma once
// What the streams over a named file share (file streams, omistreamfile.h,
// and container streams, omdll16.h): the name and the named file
// registry's entry of it, reading the registry's memory when it holds the
// file, else the file itself at the stream's file offset, block by block or
// whole; copying, closing and cloning such a stream.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "omistreambase.h"

class OMCachedFile;

class OMIStreamNamed : public OMIStream {
public:
    ~OMIStreamNamed() override;

    // Opens the source on the first call (when there are bytes to read).
    int32_t deliver() override;
    void close() override;

    const char* getFileName() const { return fileName_.get(); }
    // True while the stream reads a named file's memory.
    bool readsMemory() const { return inMemory_; }

protected:
    OMIStreamNamed() = default;
    // Copies the name and the entry (one more stream user of it); a copy of
    // a stream over the registry's memory reads the same memory.
    OMIStreamNamed(const OMIStreamNamed& other);

    // Keeps a copy of the name and the registry's entry of it (one more
    // stream user); returns the entry, null when the registry has none.
    OMCachedFile* attach(const char* fileName);
    // A new stream of the same kind holding the same current block.
    template <class Stream>
    static OMIStream* cloneOf(const Stream& stream)
    {
        auto* copy = new Stream(stream);
        copy->matchCurrentBlock(stream);
        return copy;
    }
    // Opens the file for the first delivery (file_ stays null when it
    // cannot): the registry entry's destination when it has one, else the
    // name resolved through the search path.
    virtual void openSource();

    // The path that opens the named file; empty when there is none.
    std::string sourcePath() const;
    // Whole mode over `count` bytes of the registry's memory, open with its
    // first block current. Null bytes hold nothing.
    void borrowWhole(const uint8_t* bytes, int32_t count);

    std::unique_ptr<char[]> fileName_;
    std::FILE* file_ = nullptr;
    OMCachedFile* entry_ = nullptr;
    bool inMemory_ = false;
    // Where the stream's bytes start in the file.
    int32_t fileOffset_ = 0;
};
