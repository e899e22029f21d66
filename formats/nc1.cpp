#include "formats/nc1.h"

#include <algorithm>
#include <cstring>

namespace formats {

std::vector<uint8_t> unpackNC1(const uint8_t* data, size_t size)
{
    if (!isNC1(data, size))
        return {};
    const uint32_t unpacked = nc1UnpackedSize(data, size);
    // Never allocate more than the input can possibly fill.
    if (unpacked == 0 || unpacked > nc1MaxUnpackedSize(size))
        return {};

    std::vector<uint8_t> out(unpacked);
    uint8_t* const dst = out.data();
    const uint8_t* in = data + kNC1HeaderSize;
    const uint8_t* const end = data + size;
    dst[0] = *in++;
    size_t produced = 1;

    while (produced < unpacked) {
        if (in == end)
            return {};
        const uint8_t control = *in++;
        const size_t room = unpacked - produced;
        if (control < 0x80) {
            // Literal run, shortened at the unpacked size; the bytes it would
            // have copied past that point are never read.
            const size_t count = std::min<size_t>(control, room);
            if (size_t(end - in) < count)
                return {};
            std::memcpy(dst + produced, in, count);
            in += count;
            produced += count;
        } else {
            if (end - in < 2)
                return {};
            const size_t distance = size_t(control & 0x7F) << 8 | in[0];
            const size_t length = std::min<size_t>(in[1], room);
            in += 2;
            if (distance == 0 || distance > produced)
                return {};
            uint8_t* o = dst + produced;
            const uint8_t* s = o - distance;
            if (distance >= length) {
                std::memcpy(o, s, length);
            } else if (distance == 1) {
                std::memset(o, *s, length);
            } else {
                // Overlapping copy: the output repeats the last `distance`
                // bytes. Lay the pattern once, then double what is written
                // (a whole number of patterns) until the run is complete.
                std::memcpy(o, s, distance);
                size_t done = distance;
                while (done < length) {
                    const size_t step = std::min(done, length - done);
                    std::memcpy(o + done, o, step);
                    done += step;
                }
            }
            produced += length;
        }
    }
    return out;
}

} // namespace formats
