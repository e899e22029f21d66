/*
 * Builds a whole Smacker movie in memory. writeSmk first checks the movie and gathers the pixel
 * pairs of its frames, then builds the code tree over them, and only then codes the frames,
 * because each pair needs its path from that finished tree. Frame bodies are kept apart until the
 * end, since the header and the size table that come before them need their sizes and the largest
 * sound chunk of each track.
 */
#include "tools/lib/smk_writer.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

// The 4-byte mark, five words, seven sound sizes, the trees' size, four tree sizes, seven track
// words and one last word: 4 + 20 + 28 + 4 + 16 + 28 + 4 = 104.
constexpr size_t kHeaderSize = 104;
constexpr int kMaxTracks = 7;
constexpr uint32_t kTrackPresent = 0x40000000;
constexpr uint32_t kTrack16Bit = 0x20000000;
constexpr uint32_t kTrackStereo = 0x10000000;
constexpr uint8_t kFramePalette = 0x01;
constexpr uint32_t kFrameKey = 0x01;
// Block type: a full block, run of one.
constexpr uint16_t kFullBlockType = 0x0001;
// Three 16-bit values are kept back as the trees' cache markers.
constexpr size_t kMaxPairs = 65536 - 3;

// The 8-bit value of each stored 6-bit level.
uint8_t levelValue(int level)
{
    // The top two bits are repeated at the bottom so that the levels span the full range: 63 gives
    // 252 | 3 = 255, and 0 stays 0.
    return uint8_t(level << 2 | level >> 4);
}

// On a tie the lower level stays, as only a strictly smaller distance replaces it: 2 lies midway
// between 0 and 4 and gives level 0.
int nearestLevel(uint8_t v)
{
    int best = 0;
    for (int level = 1; level < 64; ++level)
        if (std::abs(int(levelValue(level)) - v) < std::abs(int(levelValue(best)) - v))
            best = level;
    return best;
}

// Bits written from the lowest bit of each byte up.
class BitWriter {
public:
    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    void bit(uint32_t b)
    {
        if (used_ == 0)
            bytes_.push_back(0);
        if (b)
            bytes_.back() |= uint8_t(1u << used_);
        // Counts the bits used in the last byte; at 0 that byte is full, or there is none yet, and
        // the next bit opens a new one.
        used_ = (used_ + 1) & 7;
    }
    void code(const std::vector<uint8_t>& path)
    {
        for (uint8_t b : path)
            bit(b);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// A balanced binary tree over sorted symbols: the path of each (0 left,
// 1 right) and the tree written in pre-order (1 node, 0 leaf + the leaf).
template <typename Symbol>
class BalancedTree {
public:
    // The symbols must be sorted, distinct and not empty: the halving ends only at a count of one.
    // A single symbol gets an empty path, so coding it writes no bits.
    explicit BalancedTree(std::vector<Symbol> symbols) : symbols_(std::move(symbols))
    {
        std::vector<uint8_t> path;
        assign(0, symbols_.size(), path);
    }
    const std::vector<uint8_t>& path(Symbol s) const { return paths_.at(s); }
    // A tree of n leaves has n - 1 inner nodes.
    size_t entries() const { return symbols_.size() * 2 - 1; }

    template <typename WriteLeaf>
    void write(BitWriter& out, WriteLeaf writeLeaf) const
    {
        write(out, 0, symbols_.size(), writeLeaf);
    }

private:
    // Splits the range exactly as the private write does; if the two differed, the paths would not
    // fit the stored tree. Three symbols a, b, c split into one and two, which gives the paths 0,
    // 10 and 11.
    void assign(size_t first, size_t count, std::vector<uint8_t>& path)
    {
        if (count == 1) {
            paths_[symbols_[first]] = path;
            return;
        }
        const size_t left = count / 2;
        path.push_back(0);
        assign(first, left, path);
        path.back() = 1;
        assign(first + left, count - left, path);
        path.pop_back();
    }

    template <typename WriteLeaf>
    void write(BitWriter& out, size_t first, size_t count, WriteLeaf& writeLeaf) const
    {
        if (count == 1) {
            out.bit(0);
            writeLeaf(symbols_[first]);
            return;
        }
        out.bit(1);
        const size_t left = count / 2;
        write(out, first, left, writeLeaf);
        write(out, first + left, count - left, writeLeaf);
    }

    std::vector<Symbol> symbols_;
    std::map<Symbol, std::vector<uint8_t>> paths_;
};

// The bytes a tree of 16-bit values needs; a byte tree gets at least two
// leaves so that every reader builds a code for it.
std::vector<uint8_t> byteSymbols(const std::set<uint16_t>& values, int shift)
{
    std::set<uint8_t> bytes;
    for (uint16_t v : values)
        bytes.insert(uint8_t(v >> shift));
    // A filler already in the set adds nothing and the loop goes on: with only the byte 0 present,
    // 0 is tried in vain, then 1 is added.
    for (uint8_t filler = 0; bytes.size() < 2; ++filler)
        bytes.insert(filler);
    return {bytes.begin(), bytes.end()};
}

// Writes one tree of 16-bit values (present bit first); gives the tree and
// the size field of the header.
BalancedTree<uint16_t> writeValueTree(BitWriter& out, const std::set<uint16_t>& values, uint32_t& sizeField)
{
    out.bit(1);
    BalancedTree<uint8_t> low(byteSymbols(values, 0));
    BalancedTree<uint8_t> high(byteSymbols(values, 8));
    for (const BalancedTree<uint8_t>* bytes : {&low, &high}) {
        out.bit(1);
        bytes->write(out, [&](uint8_t b) { out.put(b, 8); });
        out.bit(0);
    }
    int escapes = 0;
    // Takes the three smallest values that no leaf uses, so no real value is mistaken for a
    // marker: for the values 0, 1 and 3 these are 2, 4 and 5. The loop ends only if three are
    // free, which kMaxPairs ensures.
    for (uint32_t e = 0; escapes < 3; ++e) {
        if (!values.count(uint16_t(e))) {
            out.put(e, 16);
            ++escapes;
        }
    }
    BalancedTree<uint16_t> tree(std::vector<uint16_t>(values.begin(), values.end()));
    tree.write(out, [&](uint16_t v) {
        out.code(low.path(uint8_t(v)));
        out.code(high.path(uint8_t(v >> 8)));
    });
    out.bit(0);
    // Four bytes for each node and leaf, and for eight entries more: the block-type tree with its
    // one leaf gives (1 + 8) * 4 = 36.
    sizeField = uint32_t(tree.entries() + 8) * 4;
    return tree;
}

uint16_t pairAt(const std::vector<uint8_t>& indexes, size_t at)
{
    // The left pixel goes into the low byte.
    return uint16_t(indexes[at] | indexes[at + 1] << 8);
}

// Calls f with each pixel pair in the order the blocks are read: blocks
// left to right and top to bottom, in each of a block's rows the right
// pair, then the left one.
template <typename F>
void forEachPair(const SmkMovie& movie, const SmkFrame& frame, F f)
{
    for (uint32_t by = 0; by < movie.height / 4; ++by)
        for (uint32_t bx = 0; bx < movie.width / 4; ++bx)
            for (uint32_t row = 0; row < 4; ++row) {
                // For a width of 8, the second block's row 1 starts at 1 * 8 + 4 = 12, so the
                // pairs at 14 and then 12 are given.
                const size_t at = size_t(by * 4 + row) * movie.width + bx * 4;
                f(pairAt(frame.indexes, at + 2));
                f(pairAt(frame.indexes, at));
            }
}

// The first byte is the chunk's length in 4-byte words, itself included: 1 + 768 bytes are padded
// to 772, which gives 193. Levels stay below 64, so the two top bits of each colour byte are
// clear, which marks a colour stored in full.
std::vector<uint8_t> paletteChunk(const SmkFrame& frame)
{
    std::vector<uint8_t> chunk(1);
    for (uint8_t c : frame.palette)
        chunk.push_back(uint8_t(nearestLevel(c)));
    while (chunk.size() % 4)
        chunk.push_back(0);
    chunk[0] = uint8_t(chunk.size() / 4);
    return chunk;
}

// Compares the stored levels, not the raw components, so a change that is lost in rounding does
// not store the palette again.
bool samePalette(const SmkFrame& a, const SmkFrame& b)
{
    for (size_t i = 0; i < a.palette.size(); ++i)
        if (nearestLevel(a.palette[i]) != nearestLevel(b.palette[i]))
            return false;
    return true;
}

} // namespace

uint8_t smkLevel(uint8_t v)
{
    return levelValue(nearestLevel(v));
}

// The checks all come before out is cleared, so a refused movie leaves its old content in place.
bool writeSmk(const SmkMovie& movie, std::vector<uint8_t>& out, std::string& error)
{
    if (movie.width == 0 || movie.height == 0 || movie.width % 4 || movie.height % 4 || movie.width > 4096 ||
        movie.height > 4096) {
        error = "the frame size must be a multiple of 4, at most 4096";
        return false;
    }
    if (movie.frames.empty()) {
        error = "no frames";
        return false;
    }
    // The upper limit keeps the value within int32_t, as it is negated for the header.
    if (movie.frameTime == 0 || movie.frameTime > 0x7FFFFFFF) {
        error = "bad frame time";
        return false;
    }
    if (movie.tracks.size() > size_t(kMaxTracks)) {
        error = "more than 7 sound tracks";
        return false;
    }
    const size_t pixels = size_t(movie.width) * movie.height;
    std::set<uint16_t> pairs;
    for (const SmkFrame& frame : movie.frames) {
        if (frame.indexes.size() != pixels) {
            error = "a frame is not of the movie's size";
            return false;
        }
        forEachPair(movie, frame, [&](uint16_t p) { pairs.insert(p); });
    }
    if (pairs.size() > kMaxPairs) {
        error = "too many different pixel pairs";
        return false;
    }
    for (const SmkTrack& track : movie.tracks) {
        if ((track.bits != 8 && track.bits != 16) || (track.channels != 1 && track.channels != 2) ||
            track.rate == 0 || track.rate > 0xFFFFFF || track.data.size() % size_t(track.bits / 8 * track.channels)) {
            error = "a sound track is not 8 or 16-bit PCM, mono or stereo";
            return false;
        }
    }

    // Trees: map and colour trees left out, then the full-block and
    // block-type trees.
    BitWriter trees;
    trees.bit(0);
    trees.bit(0);
    uint32_t fullSize = 0;
    uint32_t typeSize = 0;
    const BalancedTree<uint16_t> full = writeValueTree(trees, pairs, fullSize);
    // With one leaf its code is empty, so the frames below write nothing for the block types.
    writeValueTree(trees, {kFullBlockType}, typeSize);
    while (trees.bytes().size() % 4)
        trees.bytes().push_back(0);

    // Frames: palette, sound, video.
    const size_t count = movie.frames.size();
    std::vector<std::vector<uint8_t>> bodies(count);
    std::vector<uint8_t> types(count, 0);
    std::vector<uint32_t> audioMax(kMaxTracks, 0);
    for (size_t f = 0; f < count; ++f) {
        const SmkFrame& frame = movie.frames[f];
        std::vector<uint8_t>& body = bodies[f];
        if (f == 0 || !samePalette(frame, movie.frames[f - 1])) {
            types[f] |= kFramePalette;
            body = paletteChunk(frame);
        }
        for (size_t t = 0; t < movie.tracks.size(); ++t) {
            const SmkTrack& track = movie.tracks[t];
            const size_t unit = size_t(track.bits / 8 * track.channels);
            const size_t units = track.data.size() / unit;
            // Cuts at whole sample frames and leaves no gap or overlap: 10 units over 3 frames
            // give 0 to 3, 3 to 6 and 6 to 10. A track with fewer units than frames skips some
            // frames.
            const size_t begin = units * f / count * unit;
            const size_t end = units * (f + 1) / count * unit;
            if (end == begin)
                continue;
            // Bit 0 is the palette's, so the seven tracks fill bits 1 to 7 of the type byte.
            types[f] |= uint8_t(0x02 << t);
            // The length counts its own four bytes.
            appendLE32(body, uint32_t(end - begin + 4));
            body.insert(body.end(), track.data.begin() + std::ptrdiff_t(begin), track.data.begin() + std::ptrdiff_t(end));
            audioMax[t] = std::max(audioMax[t], uint32_t(end - begin));
        }
        BitWriter video;
        // If the whole movie uses a single pair, its path is empty and no video bytes come out
        // here; the padding below then supplies them.
        forEachPair(movie, frame, [&](uint16_t p) { video.code(full.path(p)); });
        body.insert(body.end(), video.bytes().begin(), video.bytes().end());
        // At least one byte of video, and whole words.
        do
            body.push_back(0);
        while (body.size() % 4);
    }

    out.clear();
    out.insert(out.end(), {'S', 'M', 'K', '2'});
    appendLE32(out, movie.width);
    appendLE32(out, movie.height);
    appendLE32(out, uint32_t(count));
    // A negative frame time means hundredths of milliseconds, a positive one whole milliseconds:
    // 10000 is stored as -10000, a tenth of a second.
    appendLE32(out, uint32_t(-int32_t(movie.frameTime)));
    appendLE32(out, 0);
    for (int t = 0; t < kMaxTracks; ++t)
        appendLE32(out, audioMax[size_t(t)]);
    appendLE32(out, uint32_t(trees.bytes().size()));
    appendLE32(out, 16);  // map tree, left out
    appendLE32(out, 16);  // colour tree, left out
    appendLE32(out, fullSize);
    appendLE32(out, typeSize);
    for (int t = 0; t < kMaxTracks; ++t) {
        uint32_t word = 0;
        if (size_t(t) < movie.tracks.size()) {
            const SmkTrack& track = movie.tracks[size_t(t)];
            word = track.rate | kTrackPresent | (track.bits == 16 ? kTrack16Bit : 0) |
                   (track.channels == 2 ? kTrackStereo : 0);
        }
        appendLE32(out, word);
    }
    appendLE32(out, 0);
    // Bodies are padded to whole words, so the low two bits of a size are free for flags.
    for (const std::vector<uint8_t>& body : bodies)
        appendLE32(out, uint32_t(body.size()) | kFrameKey);
    out.insert(out.end(), types.begin(), types.end());
    out.insert(out.end(), trees.bytes().begin(), trees.bytes().end());
    for (const std::vector<uint8_t>& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out.size() > kHeaderSize;
}

} // namespace tools
