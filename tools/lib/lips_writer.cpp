/*
 * Serialises a track in one pass, a record for each cel and then a closing one.
 */
#include "tools/lib/lips_writer.h"

#include "tools/lib/byte_fields.h"

namespace tools {

std::vector<uint8_t> writeLips(const LipsTrack& track)
{
    std::vector<uint8_t> out;
    appendLE16(out, track.version);
    appendLE16(out, track.aoID);
    appendLE16(out, track.count.value_or(uint16_t(track.cels.size() + 1)));
    // Positions of any other number are ignored in favour of indices: three cels then get 0, 1, 2
    // and the closing record 3.
    const bool given = track.positions.size() == track.cels.size() + 1;
    uint32_t pos = 0;
    for (int16_t cel : track.cels) {
        appendLE16(out, uint16_t(cel));
        appendLE32(out, given ? track.positions[pos] : pos);
        pos += 1;
    }
    appendLE16(out, 0);
    appendLE32(out, given ? track.positions[pos] : pos);
    return out;
}

} // namespace tools
