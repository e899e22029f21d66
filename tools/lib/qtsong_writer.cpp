/*
 * Builds a whole movie file in memory from a list of tracks. Each track's media bytes are made
 * first, either a tune of 32-bit events or plain sound samples, and laid end to end in mdat at the
 * start of the file. That fixes the chunk offsets which the headers in moov, built afterwards,
 * refer to. Atoms are put together from the inside out, because an atom's size must be known
 * before its head is written. The lists of samples and offsets run parallel to the tracks, by
 * index.
 */
#include "tools/lib/qtsong_writer.h"

#include <algorithm>
#include <string>

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

using Bytes = std::vector<uint8_t>;

// The size field counts its own four bytes and the four of the type, so a 100-byte body gives 108.
// Exactly four characters of the type are read.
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
    // The length in 32-bit words: head and tail, two for the request's fields, and 19 for the 76
    // bytes of tone description (4 + 64 + 4 + 4). Head and tail both carry it, so a changed field
    // must change this sum.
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
    // A sorted copy, since rests can only move the time forward. The sort is stable: a controller
    // given before a note of the same time stays before it.
    std::vector<QtSongEvent> events = track.events;
    std::stable_sort(events.begin(), events.end(), [](const QtSongEvent& a, const QtSongEvent& b) { return a.time < b.time; });
    Bytes out;
    uint32_t now = 0;
    for (const QtSongEvent& e : events) {
        // A rest holds 24 bits, so a longer gap is split: 0x1000000 becomes a rest of 0xFFFFFF and
        // one of 1. Notes do not advance the time, whatever their duration, so notes of one time
        // form a chord.
        while (e.time > now) {
            const uint32_t rest = std::min<uint32_t>(e.time - now, 0xFFFFFF);
            appendBE32(out, rest);
            now += rest;
        }
        if (!e.note) {
            appendBE32(out, 0x40000000u | uint32_t(e.part & 0x1F) << 24 | uint32_t(e.key & 0xFF) << 16 |
                                uint32_t(e.value & 0xFFFF));
        } else if (e.part < 32 && e.key >= 32 && e.key < 96 && e.duration < 0x800) {
            // One word: 5 bits of part, 6 of key less 32, 7 of velocity and 11 of duration, the
            // ranges tested above. Part 1, key 60, velocity 100 and duration 600 give 0x21732258.
            appendBE32(out, 0x20000000u | uint32_t(e.part) << 24 | uint32_t(e.key - 32) << 18 |
                                uint32_t(e.value & 0x7F) << 11 | e.duration);
        } else {
            // Two words, for what the short form cannot hold, such as key 96 or a duration of
            // 0x800: 12 bits of part and 16 of key, then the velocity above 22 bits of duration.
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

Bytes soundSamples(const QtSongTrack& track)
{
    Bytes out;
    for (int16_t s : track.pcm)
        appendBE16(out, uint16_t(s));
    return out;
}

// The sound description after its 16-byte head: version 0, mono 16-bit
// samples at the rate (16.16 fixed point).
void appendSoundDescription(Bytes& desc, uint32_t rate)
{
    appendBE16(desc, 0);  // version
    appendBE16(desc, 0);  // revision
    appendBE32(desc, 0);  // vendor
    appendBE16(desc, 1);  // channels
    appendBE16(desc, 16); // bits a sample
    appendBE16(desc, 0);  // compression
    appendBE16(desc, 0);  // packet size
    // 22050 becomes 0x56220000. The rate must fit in 16 bits to survive the shift.
    appendBE32(desc, rate << 16);
}

} // namespace

std::vector<uint8_t> writeQtSong(const std::vector<QtSongTrack>& tracks)
{
    // Samples first, after the file's head, so their offsets are known.
    std::vector<Bytes> samples;
    for (const QtSongTrack& track : tracks)
        samples.push_back(track.sound ? soundSamples(track) : musicEvents(track));
    Bytes mdat;
    std::vector<uint32_t> offsets;
    // The mdat atom opens the file, so its data begins after its 8-byte head. Tracks of 100 and 40
    // bytes get the offsets 8 and 108.
    uint32_t at = 8;
    for (const Bytes& s : samples) {
        offsets.push_back(at);
        mdat.insert(mdat.end(), s.begin(), s.end());
        at += uint32_t(s.size());
    }
    // The movie header: times, a time scale of 600, rate and volume 1.0,
    // the unit matrix and the next track number.
    Bytes mvhd = fullAtomHead();
    for (uint32_t v : {0u, 0u, 600u, 0u, 0x10000u})
        appendBE32(mvhd, v);
    appendBE16(mvhd, 0x100);
    mvhd.insert(mvhd.end(), 10, 0);
    for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        appendBE32(mvhd, v);
    mvhd.insert(mvhd.end(), 24, 0);
    appendBE32(mvhd, uint32_t(tracks.size() + 1));
    Bytes moovBody = atom("mvhd", mvhd);
    for (size_t t = 0; t < tracks.size(); ++t) {
        const QtSongTrack& track = tracks[t];
        const uint32_t timeScale = track.sound ? track.soundRate : track.timeScale;
        const uint32_t sampleCount = track.sound ? uint32_t(track.pcm.size()) : 1;
        Bytes mdhd = fullAtomHead();
        appendBE32(mdhd, 0);
        appendBE32(mdhd, 0);
        appendBE32(mdhd, timeScale);
        // The sound's time scale is its rate, so one frame lasts one unit and the frame count is
        // the duration.
        appendBE32(mdhd, track.sound ? sampleCount : 0);
        appendBE32(mdhd, 0);
        // The track header: enabled, its number, the unit matrix.
        Bytes tkhd{0, 0, 0, 1};
        // Track numbers start at 1, which is why the movie header gives the track count plus 1 as
        // the next one.
        for (uint32_t v : {0u, 0u, uint32_t(t + 1), 0u, 0u, 0u, 0u})
            appendBE32(tkhd, v);
        appendBE16(tkhd, 0);
        appendBE16(tkhd, 0);
        appendBE16(tkhd, track.sound ? 0x100 : 0);
        appendBE16(tkhd, 0);
        for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u, 0u, 0u})
            appendBE32(tkhd, v);
        Bytes hdlr = fullAtomHead();
        hdlr.insert(hdlr.end(), {'m', 'h', 'l', 'r'});
        const char* media = track.sound ? "soun" : "musi";
        hdlr.insert(hdlr.end(), media, media + 4);
        hdlr.insert(hdlr.end(), 12, 0);
        Bytes desc;
        // Sound: big-endian 16-bit samples.
        const char* format = track.sound ? "twos" : media;
        desc.insert(desc.end(), format, format + 4);
        desc.insert(desc.end(), 6, 0);
        appendBE16(desc, 1);  // data reference
        if (track.sound) {
            appendSoundDescription(desc, track.soundRate);
        } else {
            appendBE32(desc, 0);  // music flags
            // The tune header: a 92-byte request for each part, closed by the same marker that
            // ends the events.
            for (const auto& [part, instrument] : track.parts)
                appendNoteRequest(desc, part, instrument);
            appendBE32(desc, 0x60000000u);
        }
        Bytes stsd = fullAtomHead();
        appendBE32(stsd, 1);
        // The size counts its own four bytes too: a sound description of 32 bytes is entered as
        // 36.
        appendBE32(stsd, uint32_t(desc.size() + 4));
        stsd.insert(stsd.end(), desc.begin(), desc.end());
        // A tune has at least its end marker, so only a sound track without samples is empty here.
        // Its tables are then written with no entries.
        const bool hasSample = !samples[t].empty();
        Bytes stts = fullAtomHead(), stsc = fullAtomHead(), stsz = fullAtomHead(), stco = fullAtomHead();
        // Music: one sample of events. Sound: a sample a frame, all in one
        // chunk, each two bytes.
        appendBE32(stts, hasSample ? 1 : 0);
        if (hasSample) {
            appendBE32(stts, sampleCount);
            appendBE32(stts, 1);
        }
        appendBE32(stsc, hasSample ? 1 : 0);
        if (hasSample) {
            appendBE32(stsc, 1);
            appendBE32(stsc, sampleCount);
            appendBE32(stsc, 1);
        }
        // A size other than zero holds for all samples and no list follows. Zero announces a list,
        // here the byte count of the tune's single sample.
        appendBE32(stsz, track.sound ? 2 : 0);
        appendBE32(stsz, hasSample ? sampleCount : 0);
        if (hasSample && !track.sound)
            appendBE32(stsz, uint32_t(samples[t].size()));
        appendBE32(stco, hasSample ? 1 : 0);
        if (hasSample)
            appendBE32(stco, offsets[t]);
        const Bytes stbl = atom("stbl", join({atom("stsd", stsd), atom("stts", stts), atom("stsc", stsc),
                                              atom("stsz", stsz), atom("stco", stco)}));
        const Bytes mdia = atom("mdia", join({atom("mdhd", mdhd), atom("hdlr", hdlr), atom("minf", stbl)}));
        const Bytes trak = atom("trak", join({atom("tkhd", tkhd), mdia}));
        moovBody.insert(moovBody.end(), trak.begin(), trak.end());
    }
    // The offsets are counted from the start of the file, so mdat has to stay in front of moov.
    return join({atom("mdat", mdat), atom("moov", moovBody)});
}

} // namespace tools
