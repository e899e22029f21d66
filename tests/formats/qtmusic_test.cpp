// The song reader: tracks, parts and timed events of songs written by the
// song writer, every event kind, and cut or lying atoms and events.
#include "formats/qtmusic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/lib/byte_fields.h"
#include "tools/lib/qtsong_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::optional<formats::QtMovie> parse(const Bytes& b)
{
    // Only a view of the bytes is passed on. Some callers give a temporary buffer and use the
    // movie after it is gone, so the result must not point into it.
    return formats::parseQtMovie({b.data(), b.size()});
}

// Overwrites a big-endian word in the body of the first atom of a type.
void patchBE32(Bytes& b, const char* type, size_t inBody, uint32_t value)
{
    // This is a plain search for the four type letters, not a walk through the atoms, so the same
    // letters earlier in the file would be hit first.
    const auto at = std::search(b.begin(), b.end(), type, type + 4);
    // A fatal assertion returns from this helper only, not from the calling test, and needs the
    // helper to return void.
    ASSERT_NE(at, b.end()) << type;
    // The match points at the type, so the body starts 4 bytes on; inBody 4 therefore lands 8
    // bytes after the match.
    const size_t word = size_t(at - b.begin()) + 4 + inBody;
    ASSERT_LE(word + 4, b.size());
    for (int i = 0; i < 4; ++i)
        b[word + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

TEST(QtMusic, ReadsTracksPartsAndTimedEvents)
{
    tools::QtSongTrack music;
    music.timeScale = 480;
    music.parts = {{1, 41}, {2, 16384}};
    // The fields are time, part, note flag, key, value and duration. The third row is a controller
    // change, not a note: controller 7 set to 0x5000. Times are in units of the track's 480 per
    // second.
    music.events = {{0, 1, true, 60, 100, 240},
                    {0, 2, true, 36, 127, 10},
                    {480, 1, false, 7, 0x5000, 0},
                    {960, 1, true, 100, 90, 5000},  // outside the short note: extended
                    {960, 40, true, 64, 80, 100}};  // part past 31: extended
    // Stands for a track that is not music: it must still be listed, with its own media type and
    // no events.
    tools::QtSongTrack sound;
    sound.sound = true;
    const std::optional<formats::QtMovie> movie = parse(tools::writeQtSong({music, sound}));
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->tracks.size(), 2u);
    const formats::QtTrack& t = movie->tracks[0];
    EXPECT_EQ(t.mediaType, formats::kQtMusicMedia);
    EXPECT_EQ(t.timeScale, 480u);
    ASSERT_EQ(t.parts.size(), 2u);
    EXPECT_EQ(t.parts[0].part, 1);
    EXPECT_EQ(t.parts[0].instrument, 41);
    // The parts above give only a number and an instrument, so this 2 is supplied by the writer.
    EXPECT_EQ(t.parts[0].polyphony, 2);
    EXPECT_EQ(t.parts[1].instrument, 16384);
    // The loop below indexes up to 4, so a shorter list has to end the test here.
    ASSERT_EQ(t.events.size(), 5u);
    const formats::QtMusicEvent want[] = {{0, 1, true, 60, 100, 240},  {0, 2, true, 36, 127, 10},
                                          {480, 1, false, 7, 0x5000, 0}, {960, 1, true, 100, 90, 5000},
                                          {960, 40, true, 64, 80, 100}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.events[i].time, want[i].time);
        EXPECT_EQ(t.events[i].part, want[i].part);
        EXPECT_EQ(t.events[i].note, want[i].note);
        EXPECT_EQ(t.events[i].key, want[i].key);
        EXPECT_EQ(t.events[i].value, want[i].value);
        EXPECT_EQ(t.events[i].duration, want[i].duration);
    }
    EXPECT_EQ(movie->tracks[1].mediaType, formats::kQtSoundMedia);
    EXPECT_TRUE(movie->tracks[1].events.empty());
}

TEST(QtMusic, EventStreamsEndAtTheEndMarkerOrAtDamage)
{
    struct Case {
        const char* name;
        // The raw stream, one 32-bit word per entry, stored big-endian before parsing.
        std::vector<uint32_t> words;
        size_t events;
    };
    // Most bad streams end in 0x20000000, a valid short note. The expected count of 0 shows that
    // reading stops at the damage and does not pick up again at the next word. In the first row
    // the same word after the end marker must stay uncounted, so the result is 1, not 2. The lying
    // general event gives its length as 4 words at the head and 5 at the tail. The knob takes two
    // words, and the note after it is still read.
    const Case cases[] = {
        {"end marker stops", {0x20000000u | 1u << 24 | 28u << 18 | 100u << 11 | 5, 0x60000000u, 0x20000000u}, 1},
        {"extended note cut in half", {0x90010045u}, 0},
        {"general event whose tail lies", {0xF0010004u, 0, 0, 0xC0010005u, 0x20000000u}, 0},
        {"general event too short", {0xF0010001u, 0x20000000u}, 0},
        {"reserved kind stops", {0x80000000u, 0x20000000u}, 0},
        {"knob skipped", {0xB0010002u, 5, 0x20000000u}, 1},
        {"rests add up", {10, 20, 0x40000000u | 7u << 16 | 0x100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        for (uint32_t w : c.words)
            tools::appendBE32(b, w);
        std::vector<formats::QtMusicEvent> events;
        std::vector<formats::QtMusicPart> parts;
        // The 5 is the time at which the stream starts; events are timed from there.
        formats::parseQtMusicEvents({b.data(), b.size()}, 5, events, &parts);
        EXPECT_EQ(events.size(), c.events);
    }
    Bytes rests;
    for (uint32_t w : {10u, 20u, 0x40000000u | 7u << 16 | 0x100u})
        tools::appendBE32(rests, w);
    std::vector<formats::QtMusicEvent> events;
    // The table above checks only counts, so the rests are parsed again for their time: 5 + 10 +
    // 20 = 35. The null pointer also shows that a caller may leave out the part list.
    formats::parseQtMusicEvents({rests.data(), rests.size()}, 5, events, nullptr);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, 35u);
}

TEST(QtMusic, SurvivesCutAndLyingFiles)
{
    tools::QtSongTrack music;
    music.parts = {{1, 1}};
    music.events = {{0, 1, true, 60, 100, 240}, {600, 1, true, 62, 100, 240}};
    const Bytes whole = tools::writeQtSong({music, music});
    EXPECT_FALSE(parse({}));
    EXPECT_FALSE(parse(Bytes(40, 0xFF)));
    // The results are ignored: a cut file may or may not give a movie, and the loop only asks that
    // parsing returns.
    for (size_t keep = 0; keep < whole.size(); ++keep)
        parse(Bytes(whole.begin(), whole.begin() + ptrdiff_t(keep)));
    // Every 32-bit word made huge in turn: sizes, counts and offsets lie.
    for (size_t at = 0; at + 4 <= whole.size(); at += 4) {
        // A fresh copy for each position keeps the lie to one word. It is tried twice: as a huge
        // value, 0x7FFF over the old low half, and then as 1, too small for an atom's size.
        Bytes lying = whole;
        lying[at] = 0x7F;
        lying[at + 1] = 0xFF;
        parse(lying);
        lying[at] = 0;
        lying[at + 1] = 0;
        lying[at + 2] = 0;
        lying[at + 3] = 1;
        parse(lying);
    }
}

// Sample tables whose counts promise billions of samples in a small file:
// the read stops at the bytes the tables and the file hold.
TEST(QtMusic, SampleTablesCannotPromiseMoreThanTheFileHolds)
{
    tools::QtSongTrack music;
    music.parts = {{1, 1}};
    music.events = {{0, 1, true, 60, 100, 240}, {600, 1, true, 62, 100, 240}};
    struct Patch {
        // The first atom of this type is changed, at this offset into its body, past the type.
        const char* atom;
        size_t at;
        uint32_t value;
    };
    struct Case {
        const char* name;
        std::vector<Patch> patches;
    };
    const Case cases[] = {
        {"uniform size, endless counts",
         {{"stsz", 4, 4}, {"stsz", 8, 0xFFFFFFFFu}, {"stsc", 8, 0xFFFFFFFFu}, {"stts", 4, 0xFFFFFFFFu}}},
        {"one-byte samples without end", {{"stsz", 4, 1}, {"stsz", 8, 0xFFFFFFFFu}, {"stsc", 8, 0xFFFFFFFFu}}},
        {"listed sizes counted past the table", {{"stsz", 8, 0xFFFFFFFFu}, {"stsc", 8, 0xFFFFFFFFu}}},
        {"chunk and entry counts past their tables",
         {{"stco", 4, 0xFFFFFFFFu}, {"stsc", 4, 0xFFFFFFFFu}, {"stts", 4, 0xFFFFFFFFu}}},
        {"sample outside the file", {{"stco", 8, 0xFFFFFFF0u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the patches would otherwise add up.
        Bytes lying = tools::writeQtSong({music});
        for (const Patch& p : c.patches)
            patchBE32(lying, p.atom, p.at, p.value);
        const std::optional<formats::QtMovie> movie = parse(lying);
        // Lying tables do not void the movie: the track must still be there, and only the events
        // it yields are bounded.
        ASSERT_TRUE(movie);
        ASSERT_EQ(movie->tracks.size(), 1u);
        // Each sample is read on its own; no more samples than bytes.
        EXPECT_LE(movie->tracks[0].events.size(), lying.size() / 4);
    }
}

} // namespace
