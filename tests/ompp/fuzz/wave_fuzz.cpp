// libFuzzer target for reading WAVE and "snd " headers: whatever the bytes,
// the samples found lie within the stream, and nothing outside the header
// bytes is read (AddressSanitizer watches the copy).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "omwavefmt.h"

namespace {

void check(const uint8_t* header, int32_t headerSize, int32_t streamLength)
{
    const OMWaveFormat format = OMReadWaveFormat(header, headerSize, streamLength);
    if (format.dataOffset < 0 || format.dataLength < 0 || format.sampleRate < 0)
        std::abort();
    if (static_cast<int64_t>(format.dataOffset) + format.dataLength > streamLength && format.dataLength > 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t headerSize = static_cast<int32_t>(size < kOMWaveHeaderBytes ? size : kOMWaveHeaderBytes);
    // An exact-size copy, so that any read past the header bytes is caught.
    std::unique_ptr<uint8_t[]> header(new uint8_t[headerSize > 0 ? headerSize : 1]);
    if (headerSize > 0)
        std::memcpy(header.get(), data, static_cast<size_t>(headerSize));
    // The stream is the input itself, or a much longer one of which only
    // the header bytes are at hand.
    check(header.get(), headerSize, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    check(header.get(), headerSize, 0x7FFFFFFF);
    check(header.get(), headerSize, 0);
    return 0;
}
