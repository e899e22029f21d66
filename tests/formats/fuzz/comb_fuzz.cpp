// libFuzzer target: COMB records of any bytes in both byte orders. What the
// parse keeps lies inside the record, and written again it reads back the
// same.
#include "formats/comb.h"
#include "tools/lib/comb_writer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs one parse, write and parse round in a single byte order. Any broken rule ends in abort(),
// which libFuzzer records as a crash along with the input.
void check(const uint8_t* data, size_t size, formats::ByteOrder order)
{
    const auto record = formats::parseComb({data, size}, order);
    if (!record) {
        // The parse may refuse only a record shorter than the header. Damage further in has to
        // show up as cut flags instead.
        if (size >= formats::kCombHeaderSize)
            std::abort();
        return;
    }
    // aoCount is signed; a negative count asks for no entries, so it must yield none and leave
    // countCut clear.
    const size_t wanted = record->aoCount > 0 ? size_t(record->aoCount) : 0;
    if (record->entries.size() > wanted || record->countCut != (record->entries.size() < wanted) ||
        formats::kCombHeaderSize + formats::kCombEntrySize * record->entries.size() > size)
        std::abort();
    tools::CombDescription d;
    d.order = order;
    d.sceneID = record->sceneID;
    for (const formats::CombEntry& e : record->entries) {
        // Offset 0 stands for no sound table, so it allows neither sounds nor the cut flag.
        // Otherwise two bytes precede the 4-byte sounds: three sounds at offset 20 need a record
        // of at least 34 bytes.
        if ((e.soundsCut && !e.sounds.empty()) || (e.sndOffset == 0 && (e.soundsCut || !e.sounds.empty())) ||
            (!e.sounds.empty() && e.sndOffset + 2 + 4 * e.sounds.size() > size))
            std::abort();
        tools::CombObject o{e.id, e.xL, e.yT, e.xR, e.yB, {}};
        for (const formats::CombSound& s : e.sounds)
            o.sounds.emplace_back(s.waveId, s.position);
        d.objects.push_back(std::move(o));
    }
    std::vector<uint8_t> again;
    std::string error;
    if (!tools::writeComb(d, again, error))
        return;  // tables shared in the input can make the written record too long
    // The description held only the entries that were kept, so countCut must now be clear even if
    // the input's count was cut.
    const auto back = formats::parseComb({again.data(), again.size()}, order);
    if (!back || back->entries.size() != record->entries.size() || back->countCut)
        std::abort();
    for (size_t i = 0; i < back->entries.size(); ++i) {
        const auto& a = record->entries[i];
        const auto& b = back->entries[i];
        // sndOffset is left out of the comparison because the writer gets no offsets, only the
        // sounds themselves.
        if (a.id != b.id || a.xL != b.xL || a.yT != b.yT || a.xR != b.xR || a.yB != b.yB ||
            a.sounds.size() != b.sounds.size() || b.soundsCut)
            std::abort();
        for (size_t s = 0; s < a.sounds.size(); ++s)
            if (a.sounds[s].waveId != b.sounds[s].waveId || a.sounds[s].position != b.sounds[s].position)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(data, size, formats::ByteOrder::Little);
    check(data, size, formats::ByteOrder::Big);
    (void)formats::combByteOrder({data, size});
    return 0;
}
