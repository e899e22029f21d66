/*
 * Writes a fixed-size header and then a stream of literal runs and back-references found through
 * hash chains. packNC1 makes the header and hands non-empty input to a Packer, whose run walks the
 * data once, searching at each position before inserting it. head_ holds the newest position for
 * each hash and prev_ links each position to the one before it with the same hash. Inserting
 * before searching would let a position match itself at distance 0.
 */
#include "tools/lib/nc1_packer.h"

#include "formats/nc1.h"
#include "tools/lib/byte_fields.h"

#include <algorithm>

namespace tools {

namespace {

constexpr size_t kMaxDistance = 0x7FFF;
constexpr size_t kMaxCopy = 255;
// A copy takes three bytes in the stream, so four is the shortest length that gains anything.
constexpr size_t kMinCopy = 4;
constexpr size_t kMaxLiteral = 0x7F;
constexpr size_t kMaxChain = 256;
constexpr size_t kHashBits = 15;
constexpr uint32_t kNoPosition = 0xFFFFFFFF;

uint32_t hash3(const uint8_t* p)
{
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    // The top 15 bits of the wrapped product are kept, so the result always indexes one of head_'s
    // 32768 entries.
    return (v * 2654435761u) >> (32 - kHashBits);
}

class Packer {
public:
    Packer(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(size_t(1) << kHashBits, kNoPosition), prev_(size, kNoPosition)
    {
    }

    void run(std::vector<uint8_t>& out)
    {
        // The first byte goes out bare, without a count, so the data must not be empty.
        out.push_back(data_[0]);
        insert(0);
        size_t pos = 1;
        size_t literalStart = 1;
        while (pos < size_) {
            size_t distance = 0;
            const size_t length = longestMatch(pos, distance);
            if (length < kMinCopy) {
                insert(pos);
                // The byte is not written yet; it waits between literalStart and pos for the next
                // flush.
                ++pos;
                continue;
            }
            flushLiterals(out, literalStart, pos);
            // Distance 300 with length 10 becomes 81 2C 0A.
            out.push_back(uint8_t(0x80 | distance >> 8));
            out.push_back(uint8_t(distance));
            out.push_back(uint8_t(length));
            for (size_t i = 0; i < length; ++i)
                insert(pos + i);
            pos += length;
            literalStart = pos;
        }
        flushLiterals(out, literalStart, pos);
    }

private:
    void insert(size_t pos)
    {
        if (pos + 3 > size_)
            return;
        const uint32_t h = hash3(data_ + pos);
        prev_[pos] = head_[h];
        head_[h] = uint32_t(pos);
    }

    size_t longestMatch(size_t pos, size_t& distance) const
    {
        if (pos + 3 > size_)
            return 0;
        const size_t limit = std::min(kMaxCopy, size_ - pos);
        size_t best = 0;
        uint32_t candidate = head_[hash3(data_ + pos)];
        for (size_t chain = 0; candidate != kNoPosition && chain < kMaxChain; ++chain) {
            // Chains run from newest to oldest, so every later candidate is farther still.
            if (pos - candidate > kMaxDistance)
                break;
            size_t n = 0;
            // The match may run past pos into the bytes being matched, as in a run of one value at
            // distance 1.
            while (n < limit && data_[candidate + n] == data_[pos + n])
                ++n;
            if (n > best) {
                best = n;
                distance = pos - candidate;
                if (n == limit)
                    break;
            }
            candidate = prev_[candidate];
        }
        return best;
    }

    void flushLiterals(std::vector<uint8_t>& out, size_t from, size_t to) const
    {
        while (from < to) {
            const size_t count = std::min(kMaxLiteral, to - from);
            out.push_back(uint8_t(count));
            out.insert(out.end(), data_ + from, data_ + from + count);
            from += count;
        }
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> prev_;
};

} // namespace

std::vector<uint8_t> packNC1(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(formats::kNC1Signature, formats::kNC1Signature + 4);
    appendLE32(out, uint32_t(size));
    out.resize(formats::kNC1HeaderSize, 0);
    if (size == 0)
        return out;
    out.reserve(out.size() + size + size / kMaxLiteral + 2);
    Packer(data, size).run(out);
    return out;
}

} // namespace tools
