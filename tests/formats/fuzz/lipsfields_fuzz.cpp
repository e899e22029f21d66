// libFuzzer target: LIPS tracks of any bytes in both byte orders, as the
// creative program reads them. What the parse keeps lies inside the track,
// and a little-endian track written again reads back the same cels.
#include "formats/lips.h"
#include "tools/lib/lips_writer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(const uint8_t* data, size_t size, formats::ByteOrder order)
{
    const auto track = formats::parseLips({data, size}, order);
    if (!track) {
        if (size >= formats::kLipsHeaderSize)
            std::abort();
        return;
    }
    const size_t wanted = track->count > 0 ? size_t(track->count) : 0;
    if (track->entries.size() > wanted || track->countCut != (track->entries.size() < wanted) ||
        formats::kLipsHeaderSize + formats::kLipsEntrySize * track->entries.size() > size)
        std::abort();
    if (order != formats::ByteOrder::Little)
        return;
    tools::LipsTrack again;
    again.version = uint16_t(track->version);
    again.aoID = uint16_t(track->aoID);
    again.count = uint16_t(track->entries.size());
    for (const formats::LipsEntry& e : track->entries)
        again.cels.push_back(e.cel);
    const std::vector<uint8_t> bytes = tools::writeLips(again);
    const auto back = formats::parseLips({bytes.data(), bytes.size()}, order);
    if (!back || back->countCut || back->entries.size() != track->entries.size())
        std::abort();
    for (size_t i = 0; i < back->entries.size(); ++i)
        if (back->entries[i].cel != track->entries[i].cel)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(data, size, formats::ByteOrder::Little);
    check(data, size, formats::ByteOrder::Big);
    (void)formats::lipsByteOrder({data, size});
    return 0;
}
