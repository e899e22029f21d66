#pragma once
// File streams: a disk file found by name through the search path, or the
// held copy of it when the named file registry has one.
#include <cstdint>

#include "omistreamnamed.h"

class OMIStreamFile : public OMIStreamNamed {
public:
    OMIStreamFile(const char* fileName, int32_t size = -1, void* buffer = nullptr,
                  int32_t bufferCapacity = 0);
    OMIStreamFile(const OMIStreamFile& other) = default;

    const char* className() const override { return "OMIStreamFile"; }
    OMIStream* clone() const override { return cloneOf(*this); }

    // The file streams' module keeps the last file opened to measure a
    // stream open for that stream's first delivery; this closes it.
    static void closeCachedFile();

private:
    // The file measured at construction is taken over when still open.
    void openSource() override;
};
