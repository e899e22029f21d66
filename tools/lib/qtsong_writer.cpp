#include "tools/lib/qtsong_writer.h"

#include <algorithm>
#include <string>

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes atom(const char* type, const Bytes& body)
{
    Bytes out;
    appendBE32(out, uint32_t(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A note request general event: head, request, tone description, tail.
void appendNoteRequest(Bytes& out, int part, int instrument)
{
    const uint32_t words = 2 + 2 + 19;
    appendBE32(out, 0xF0000000u | uint32_t(part & 0xFFF) << 16 | words);
    appendBE16(out, 0);         // flags, reserved
    appendBE16(out, 2);         // polyphony
    appendBE32(out, 0x10000);   // typical polyphony 1.0
    out.insert(out.end(), {'s', 's', ' ', ' '});
    out.insert(out.end(), 64, 0);  // synthesizer and instrument names
    appendBE32(out, uint32_t(instrument));
    appendBE32(out, uint32_t(instrument));
    appendBE32(out, 0xC0000000u | 1u << 16 | words);
}

Bytes musicEvents(const QtSongTrack& track)
{
    std::vector<QtSongEvent> events = track.events;
    std::stable_sort(events.begin(), events.end(), [](const QtSongEvent& a, const QtSongEvent& b) { return a.time < b.time; });
    Bytes out;
    uint32_t now = 0;
    for (const QtSongEvent& e : events) {
        while (e.time > now) {
            const uint32_t rest = std::min<uint32_t>(e.time - now, 0xFFFFFF);
            appendBE32(out, rest);
            now += rest;
        }
        if (!e.note) {
            appendBE32(out, 0x40000000u | uint32_t(e.part & 0x1F) << 24 | uint32_t(e.key & 0xFF) << 16 |
                                uint32_t(e.value & 0xFFFF));
        } else if (e.part < 32 && e.key >= 32 && e.key < 96 && e.duration < 0x800) {
            appendBE32(out, 0x20000000u | uint32_t(e.part) << 24 | uint32_t(e.key - 32) << 18 |
                                uint32_t(e.value & 0x7F) << 11 | e.duration);
        } else {
            appendBE32(out, 0x90000000u | uint32_t(e.part & 0xFFF) << 16 | uint32_t(e.key & 0xFFFF));
            appendBE32(out, uint32_t(e.value & 0x7F) << 22 | (e.duration & 0x3FFFFF));
        }
    }
    appendBE32(out, 0x60000000u);  // end marker
    return out;
}

Bytes fullAtomHead()
{
    return Bytes(4, 0);  // version and flags
}

} // namespace

std::vector<uint8_t> writeQtSong(const std::vector<QtSongTrack>& tracks)
{
    // Samples first, after the file's head, so their offsets are known.
    std::vector<Bytes> samples;
    for (const QtSongTrack& track : tracks)
        samples.push_back(track.sound ? Bytes() : musicEvents(track));
    Bytes mdat;
    std::vector<uint32_t> offsets;
    uint32_t at = 8;
    for (const Bytes& s : samples) {
        offsets.push_back(at);
        mdat.insert(mdat.end(), s.begin(), s.end());
        at += uint32_t(s.size());
    }
    Bytes moovBody;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const QtSongTrack& track = tracks[t];
        Bytes mdhd = fullAtomHead();
        appendBE32(mdhd, 0);
        appendBE32(mdhd, 0);
        appendBE32(mdhd, track.timeScale);
        appendBE32(mdhd, 0);
        appendBE32(mdhd, 0);
        Bytes hdlr = fullAtomHead();
        hdlr.insert(hdlr.end(), {'m', 'h', 'l', 'r'});
        const char* media = track.sound ? "soun" : "musi";
        hdlr.insert(hdlr.end(), media, media + 4);
        hdlr.insert(hdlr.end(), 12, 0);
        Bytes desc;
        desc.insert(desc.end(), media, media + 4);
        desc.insert(desc.end(), 6, 0);
        appendBE16(desc, 1);  // data reference
        appendBE32(desc, 0);  // music flags
        for (const auto& [part, instrument] : track.parts)
            appendNoteRequest(desc, part, instrument);
        appendBE32(desc, 0x60000000u);
        Bytes stsd = fullAtomHead();
        appendBE32(stsd, 1);
        appendBE32(stsd, uint32_t(desc.size() + 4));
        stsd.insert(stsd.end(), desc.begin(), desc.end());
        const bool hasSample = !samples[t].empty();
        Bytes stts = fullAtomHead(), stsc = fullAtomHead(), stsz = fullAtomHead(), stco = fullAtomHead();
        appendBE32(stts, hasSample ? 1 : 0);
        if (hasSample) {
            appendBE32(stts, 1);
            appendBE32(stts, 1);
        }
        appendBE32(stsc, hasSample ? 1 : 0);
        if (hasSample) {
            appendBE32(stsc, 1);
            appendBE32(stsc, 1);
            appendBE32(stsc, 1);
        }
        appendBE32(stsz, 0);
        appendBE32(stsz, hasSample ? 1 : 0);
        if (hasSample)
            appendBE32(stsz, uint32_t(samples[t].size()));
        appendBE32(stco, hasSample ? 1 : 0);
        if (hasSample)
            appendBE32(stco, offsets[t]);
        const Bytes stbl = atom("stbl", join({atom("stsd", stsd), atom("stts", stts), atom("stsc", stsc),
                                              atom("stsz", stsz), atom("stco", stco)}));
        const Bytes mdia = atom("mdia", join({atom("mdhd", mdhd), atom("hdlr", hdlr), atom("minf", stbl)}));
        const Bytes trak = atom("trak", mdia);
        moovBody.insert(moovBody.end(), trak.begin(), trak.end());
    }
    return join({atom("mdat", mdat), atom("moov", moovBody)});
}

} // namespace tools
