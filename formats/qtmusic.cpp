#include "formats/qtmusic.h"

#include <algorithm>

namespace formats {

namespace {

std::optional<uint32_t> be32(ByteView b, uint64_t at)
{
    if (b.size < 4 || at > b.size - 4)
        return std::nullopt;
    const uint8_t* p = b.data + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::optional<uint16_t> be16(ByteView b, uint64_t at)
{
    if (b.size < 2 || at > b.size - 2)
        return std::nullopt;
    return uint16_t(b.data[at] << 8 | b.data[at + 1]);
}

constexpr uint32_t tag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

// Calls f(type, body) for each child atom; stops at the first that does not
// fit.
template <typename F>
void forEachAtom(ByteView bytes, F f)
{
    uint64_t at = 0;
    while (at + 8 <= bytes.size) {
        uint64_t size = *be32(bytes, at);
        const uint32_t type = *be32(bytes, at + 4);
        uint64_t header = 8;
        if (size == 1) {
            const std::optional<uint32_t> hi = be32(bytes, at + 8);
            const std::optional<uint32_t> lo = be32(bytes, at + 12);
            if (!hi || !lo)
                return;
            size = uint64_t(*hi) << 32 | *lo;
            header = 16;
        } else if (size == 0) {
            size = bytes.size - at;
        }
        if (size < header)
            return;
        const std::optional<ByteView> body = bytes.sub(at + header, size - header);
        if (!body)
            return;
        f(type, *body);
        at += size;
    }
}

std::optional<ByteView> child(ByteView bytes, uint32_t wanted)
{
    std::optional<ByteView> found;
    forEachAtom(bytes, [&](uint32_t type, ByteView body) {
        if (type == wanted && !found)
            found = body;
    });
    return found;
}

// A note request's part, polyphony and instrument (8 bytes of request
// information, then the tone description: synthesizer type, two 32-byte
// names, instrument number, General MIDI number).
void readNoteRequest(ByteView data, int part, std::vector<QtMusicPart>& parts)
{
    const std::optional<uint16_t> polyphony = be16(data, 2);
    const std::optional<uint32_t> instrument = be32(data, 8 + 4 + 32 + 32);
    const std::optional<uint32_t> gm = be32(data, 8 + 4 + 32 + 32 + 4);
    if (!polyphony || !instrument || !gm)
        return;
    QtMusicPart p;
    p.part = part;
    p.polyphony = *polyphony;
    p.instrument = int(std::min<uint32_t>(*gm ? *gm : *instrument, 0x7FFFFFFF));
    for (QtMusicPart& known : parts)
        if (known.part == part) {
            known = p;
            return;
        }
    parts.push_back(p);
}

// The samples' offsets, sizes and start times from stco/co64, stsc, stsz
// and stts. Every loop is bounded by the bytes held: a table lists no more
// entries than its bytes hold, a uniform size no more samples than fit in
// the file, and samples do not overlap, so those of all tracks together
// (bytesTaken) hold no more bytes than the file. Tables that lie end the list
// where they stop making sense.
std::vector<std::pair<ByteView, uint64_t>> samples(ByteView file, ByteView stbl, uint64_t& bytesTaken)
{
    std::vector<std::pair<ByteView, uint64_t>> out;
    std::vector<uint64_t> chunks;
    if (std::optional<ByteView> stco = child(stbl, tag("stco"))) {
        const uint64_t held = stco->size >= 8 ? (stco->size - 8) / 4 : 0;
        const uint64_t n = std::min<uint64_t>(be32(*stco, 4).value_or(0), held);
        for (uint64_t i = 0; i < n; ++i)
            chunks.push_back(*be32(*stco, 8 + i * 4));
    } else if (std::optional<ByteView> co64 = child(stbl, tag("co64"))) {
        const uint64_t held = co64->size >= 8 ? (co64->size - 8) / 8 : 0;
        const uint64_t n = std::min<uint64_t>(be32(*co64, 4).value_or(0), held);
        for (uint64_t i = 0; i < n; ++i)
            chunks.push_back(uint64_t(*be32(*co64, 8 + i * 8)) << 32 | *be32(*co64, 12 + i * 8));
    }
    const std::optional<ByteView> stsz = child(stbl, tag("stsz"));
    const std::optional<ByteView> stsc = child(stbl, tag("stsc"));
    const std::optional<ByteView> stts = child(stbl, tag("stts"));
    if (!stsz || !stsc || chunks.empty())
        return out;
    const uint32_t uniform = be32(*stsz, 4).value_or(0);
    uint64_t sampleCount = be32(*stsz, 8).value_or(0);
    if (uniform)
        sampleCount = std::min<uint64_t>(sampleCount, file.size / uniform);
    else
        sampleCount = std::min<uint64_t>(sampleCount, stsz->size >= 12 ? (stsz->size - 12) / 4 : 0);
    auto sizeOf = [&](uint64_t i) { return uniform ? uniform : *be32(*stsz, 12 + i * 4); };
    // Sample times: each stts entry gives count samples of one delta; an
    // entry of no samples is skipped, and past the table the time stays.
    const uint64_t timeEntries =
        stts ? std::min<uint64_t>(be32(*stts, 4).value_or(0), stts->size >= 8 ? (stts->size - 8) / 8 : 0) : 0;
    uint64_t timeEntry = 0;
    uint32_t leftInEntry = 0, delta = 0;
    uint64_t time = 0;
    auto nextTime = [&]() {
        while (leftInEntry == 0 && timeEntry < timeEntries) {
            leftInEntry = *be32(*stts, 8 + timeEntry * 8);
            delta = *be32(*stts, 12 + timeEntry * 8);
            ++timeEntry;
        }
        const uint64_t t = time;
        if (leftInEntry > 0) {
            --leftInEntry;
            time += delta;
        }
        return t;
    };
    const uint64_t scEntries = std::min<uint64_t>(be32(*stsc, 4).value_or(0), stsc->size >= 8 ? (stsc->size - 8) / 12 : 0);
    uint64_t sample = 0;
    // Chunks run forward only: an entry that names an earlier chunk goes on
    // from where the last one stopped.
    uint64_t chunk = 1;
    for (uint64_t e = 0; e < scEntries && sample < sampleCount; ++e) {
        const uint32_t first = *be32(*stsc, 8 + e * 12);
        const uint32_t perChunk = *be32(*stsc, 12 + e * 12);
        if (first == 0)
            break;
        const uint64_t last = e + 1 < scEntries ? *be32(*stsc, 8 + (e + 1) * 12) : chunks.size() + 1;
        for (chunk = std::max<uint64_t>(chunk, first); chunk < last && chunk <= chunks.size() && sample < sampleCount;
             ++chunk) {
            uint64_t at = chunks[size_t(chunk - 1)];
            for (uint32_t s = 0; s < perChunk && sample < sampleCount; ++s, ++sample) {
                const uint32_t size = sizeOf(sample);
                const std::optional<ByteView> body = file.sub(at, size);
                bytesTaken += size;
                // No sample lies outside the file, and all of them together
                // hold no more than it.
                if (!body || bytesTaken > file.size)
                    return out;
                out.emplace_back(*body, nextTime());
                at += size;
                if (out.size() >= kQtMaxEvents)
                    return out;
            }
        }
    }
    return out;
}

QtTrack readTrack(ByteView file, ByteView trak, uint64_t& bytesTaken)
{
    QtTrack track;
    const std::optional<ByteView> mdia = child(trak, tag("mdia"));
    if (!mdia)
        return track;
    if (std::optional<ByteView> hdlr = child(*mdia, tag("hdlr")))
        track.mediaType = be32(*hdlr, 8).value_or(0);
    if (std::optional<ByteView> mdhd = child(*mdia, tag("mdhd"))) {
        if ((*mdhd).size > 0 && (*mdhd).data[0] == 1) {
            track.timeScale = be32(*mdhd, 20).value_or(600);
            track.duration = uint64_t(be32(*mdhd, 24).value_or(0)) << 32 | be32(*mdhd, 28).value_or(0);
        } else {
            track.timeScale = be32(*mdhd, 12).value_or(600);
            track.duration = be32(*mdhd, 16).value_or(0);
        }
        if (track.timeScale == 0)
            track.timeScale = 600;
    }
    if (track.mediaType != kQtMusicMedia)
        return track;
    const std::optional<ByteView> minf = child(*mdia, tag("minf"));
    const std::optional<ByteView> stbl = minf ? child(*minf, tag("stbl")) : std::nullopt;
    if (!stbl)
        return track;
    // The tune header: the first description's events after its 16-byte
    // head and the music flags.
    if (std::optional<ByteView> stsd = child(*stbl, tag("stsd"))) {
        const uint32_t descSize = be32(*stsd, 8).value_or(0);
        if (std::optional<ByteView> desc = stsd->sub(8, descSize)) {
            if (std::optional<ByteView> header = desc->sub(20, desc->size >= 20 ? desc->size - 20 : 0)) {
                std::vector<QtMusicEvent> ignored;
                parseQtMusicEvents(*header, 0, ignored, &track.parts);
            }
        }
    }
    for (const auto& [sample, time] : samples(file, *stbl, bytesTaken)) {
        parseQtMusicEvents(sample, time, track.events, &track.parts);
        if (track.events.size() >= kQtMaxEvents)
            break;
    }
    return track;
}

} // namespace

void parseQtMusicEvents(ByteView words, uint64_t start, std::vector<QtMusicEvent>& events,
                        std::vector<QtMusicPart>* parts)
{
    uint64_t time = start;
    uint64_t at = 0;
    while (events.size() < kQtMaxEvents) {
        const std::optional<uint32_t> w = be32(words, at);
        if (!w)
            return;
        const uint32_t kind = *w >> 29;
        if (kind == 0) {  // rest
            time += *w & 0xFFFFFF;
            at += 4;
        } else if (kind == 1) {  // note
            events.push_back({time, int((*w >> 24) & 0x1F), true, int(((*w >> 18) & 0x3F) + 32),
                              int((*w >> 11) & 0x7F), *w & 0x7FF});
            at += 4;
        } else if (kind == 2) {  // controller, 8.8 value
            events.push_back({time, int((*w >> 24) & 0x1F), false, int((*w >> 16) & 0xFF), int(*w & 0xFFFF), 0});
            at += 4;
        } else if (kind == 3) {  // marker: the end one ends the events
            if (((*w >> 16) & 0xFF) == 0)
                return;
            at += 4;
        } else {
            const uint32_t nibble = *w >> 28;
            const std::optional<uint32_t> second = be32(words, at + 4);
            if (nibble == 0x9 && second) {  // extended note
                const uint32_t pitch = *w & 0xFFFF;
                const int key = int(pitch > 127 ? pitch >> 8 : pitch);
                events.push_back({time, int((*w >> 16) & 0xFFF), true, std::min(key, 127), int((*second >> 22) & 0x7F),
                                  *second & 0x3FFFFF});
                at += 8;
            } else if (nibble == 0xA && second) {  // extended controller
                events.push_back({time, int((*w >> 16) & 0xFFF), false, int(*w & 0x3FFF), int(*second & 0xFFFF), 0});
                at += 8;
            } else if (nibble == 0xB && second) {  // knob: not played
                at += 8;
            } else if (nibble == 0xF) {  // general event: length in words in head and tail
                const uint32_t length = *w & 0xFFFF;
                if (length < 2)
                    return;
                const std::optional<uint32_t> tail = be32(words, at + uint64_t(length - 1) * 4);
                if (!tail || (*tail & 0xFFFF) != length)
                    return;
                const uint32_t subtype = (*tail >> 16) & 0x3FFF;
                if (subtype == 1 && parts)
                    if (std::optional<ByteView> data = words.sub(at + 4, uint64_t(length - 2) * 4))
                        readNoteRequest(*data, int((*w >> 16) & 0xFFF), *parts);
                at += uint64_t(length) * 4;
            } else {
                return;
            }
        }
    }
}

std::optional<QtMovie> parseQtMovie(ByteView bytes)
{
    const std::optional<ByteView> moov = child(bytes, tag("moov"));
    if (!moov)
        return std::nullopt;
    QtMovie movie;
    uint64_t bytesTaken = 0;
    forEachAtom(*moov, [&](uint32_t type, ByteView body) {
        if (type == tag("trak"))
            movie.tracks.push_back(readTrack(bytes, body, bytesTaken));
    });
    return movie;
}

} // namespace formats
