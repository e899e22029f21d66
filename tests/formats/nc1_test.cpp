/*
 * Tests the NC1 unpacker against the project's packer and against token streams written by hand.
 * The packer gives round trips, truncated data and corrupted data; the nc1 helper puts a header
 * before chosen token bytes to pin down single decoding rules and refusals. Refusal shows as an
 * empty result, so the damage tests accept either that or exactly the stated size. Random input
 * comes from fixed seeds, which keeps each failure repeatable.
 */
#include "formats/nc1.h"
#include "tools/lib/nc1_packer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// NC1 data with the given unpacked size, first byte and token bytes.
Bytes nc1(uint32_t unpacked, std::initializer_list<int> body)
{
    // The header is 16 bytes: the signature 4E 43 31 1A, the unpacked size in little-endian order
    // at bytes 4 to 7, then eight zeros. Tests that patch the size later write to b[4 + i].
    Bytes b = {0x4E, 0x43, 0x31, 0x1A, uint8_t(unpacked), uint8_t(unpacked >> 8), uint8_t(unpacked >> 16),
               uint8_t(unpacked >> 24), 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : body)
        b.push_back(uint8_t(v));
    return b;
}

Bytes unpack(const Bytes& b)
{
    return formats::unpackNC1(b.data(), b.size());
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t& v : b)
        v = uint8_t(rng());
    return b;
}

Bytes repeated(const Bytes& block, size_t times)
{
    Bytes b;
    for (size_t i = 0; i < times; ++i)
        b.insert(b.end(), block.begin(), block.end());
    return b;
}

struct RoundTrip {
    const char* name;
    Bytes data;
};

// Inputs shared by the round-trip and truncation tests. The sizes sit around the format's limits:
// 127 bytes in a literal run, 255 in a copy and a distance of 32767.
std::vector<RoundTrip> roundTrips()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
    const Bytes text(sentence.begin(), sentence.end());
    Bytes mixed = randomBytes(5000, 7);
    const Bytes runs = repeated(Bytes(300, 0xAA), 3);
    mixed.insert(mixed.end(), runs.begin(), runs.end());
    const Bytes tail = randomBytes(700, 8);
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    // Taken as a separate copy because insert must not be given iterators into the vector it is
    // growing. The repeat starts at 6600 and its source at 100, so it lies 6500 bytes back, within
    // reach of a copy token.
    const Bytes again(mixed.begin() + 100, mixed.begin() + 4000);
    mixed.insert(mixed.end(), again.begin(), again.end());
    return {
        {"one byte", {0x42}},
        {"two bytes", {1, 2}},
        {"three equal", {9, 9, 9}},
        {"short text", Bytes(text.begin(), text.begin() + 10)},
        {"long run", Bytes(100000, 0x00)},
        {"run after a byte", [] { Bytes b(5000, 0x11); b[0] = 0x22; return b; }()},
        {"period 7", repeated({1, 2, 3, 4, 5, 6, 7}, 10000)},
        {"text", repeated(text, 500)},
        {"random", randomBytes(70000, 1)},
        {"literal run of 127 and 128", randomBytes(128, 2)},
        {"block repeated at the longest distance", repeated(randomBytes(32767, 3), 2)},
        {"block repeated beyond the longest distance", repeated(randomBytes(40000, 4), 2)},
        {"mixed", mixed},
    };
}

TEST(NC1, RoundTripsThroughThePacker)
{
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        const Bytes packed = tools::packNC1(c.data);
        ASSERT_TRUE(formats::isNC1(packed.data(), packed.size()));
        EXPECT_EQ(formats::nc1UnpackedSize(packed.data(), packed.size()), c.data.size());
        EXPECT_EQ(unpack(packed), c.data);
    }
}

TEST(NC1, PackerFindsRepeats)
{
    // A 3-byte copy token yields at most 255 bytes, so 100000 zeros need about 393 tokens, or 1179
    // bytes, plus the header and first byte. The limit of 1250 leaves little room for a packer
    // that misses matches.
    EXPECT_LT(tools::packNC1(Bytes(100000, 0)).size(), 100000u / 80);
    // Random bytes hardly shrink, so the first block costs about its own 20000 bytes. Staying
    // below two blocks for four copies is possible only if the later ones become copy tokens.
    const Bytes block = randomBytes(20000, 5);
    EXPECT_LT(tools::packNC1(repeated(block, 4)).size(), 2 * block.size());
}

TEST(NC1, EmptyInputPacksToAHeaderThatUnpacksToNothing)
{
    const Bytes packed = tools::packNC1(Bytes{});
    EXPECT_EQ(packed.size(), formats::kNC1HeaderSize);
    EXPECT_TRUE(unpack(packed).empty());
}

TEST(NC1, TruncatedPackedDataIsRefused)
{
    for (const RoundTrip& c : roundTrips()) {
        // Every prefix is unpacked from its start, so the work grows with the square of the packed
        // size; the large inputs are left out.
        if (c.data.size() > 6000)
            continue;
        SCOPED_TRACE(c.name);
        const Bytes packed = tools::packNC1(c.data);
        // Stops one short of the full size, since the whole data is valid and would unpack.
        for (size_t n = 0; n < packed.size(); ++n) {
            const Bytes out = formats::unpackNC1(packed.data(), n);
            // The packer writes no byte that is not needed.
            ASSERT_TRUE(out.empty()) << n;
        }
    }
}

TEST(NC1, CorruptedPackedDataNeverYieldsTheWrongSize)
{
    // 3000 random bytes followed by their first 500 six times, so the packed form holds both
    // literal runs and copies for the damage to hit.
    const Bytes data = [] {
        Bytes b = randomBytes(3000, 9);
        const Bytes r = repeated(Bytes(b.begin(), b.begin() + 500), 6);
        b.insert(b.end(), r.begin(), r.end());
        return b;
    }();
    const Bytes packed = tools::packNC1(data);
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        Bytes bad = packed;
        // Only bytes behind the header change, so the stated size stays that of the data. The
        // content may come out wrong without notice; the test asks only for a refusal or the full
        // size.
        for (int i = 0; i < 3; ++i)
            bad[formats::kNC1HeaderSize + rng() % (bad.size() - formats::kNC1HeaderSize)] = uint8_t(rng());
        const Bytes out = unpack(bad);
        ASSERT_TRUE(out.empty() || out.size() == data.size());
    }
}

TEST(NC1, RecognisesTheSignature)
{
    const Bytes good = nc1(1, {7});
    EXPECT_TRUE(formats::isNC1(good.data(), good.size()));
    // The four signature bytes are enough; isNC1 does not need the rest of the header.
    EXPECT_TRUE(formats::isNC1(good.data(), 4));
    EXPECT_FALSE(formats::isNC1(good.data(), 3));
    const Bytes other = {0x4E, 0x43, 0x31, 0x1B, 1, 0, 0, 0};
    EXPECT_FALSE(formats::isNC1(other.data(), other.size()));
}

struct Decode {
    const char* name;
    Bytes input;
    Bytes expected;  // empty: refused
};

TEST(NC1, DecodesTokens)
{
    // 1280 produced bytes: the first byte and 1279 literals (ten runs of 127
    // and one of 9), then 85 00 04.
    Bytes far = nc1(1284, {0});
    Bytes farExpected = {0};
    for (int produced = 1; produced < 1280;) {
        // A run holds at most 127 literals because a control byte with the high bit set starts a
        // copy.
        const int n = std::min(127, 1280 - produced);
        far.push_back(uint8_t(n));
        for (int i = 0; i < n; ++i) {
            far.push_back(uint8_t(produced + i));
            farExpected.push_back(uint8_t(produced + i));
        }
        produced += n;
    }
    // The low seven bits of 85 and the next byte form the distance, 0x0500 or 1280, and 04 is the
    // length. With 1280 bytes produced that reaches back to the very first one, the farthest valid
    // source here.
    far.insert(far.end(), {0x85, 0x00, 0x04});
    farExpected.insert(farExpected.end(), farExpected.begin(), farExpected.begin() + 4);

    // The first body byte is output as it stands, and tokens begin after it. Decoding stops once U
    // bytes are out: with U = 3, a run of 5 after 'a' gives only two literals, and whatever
    // follows is not looked at.
    const Decode cases[] = {
        {"U = 1, nothing after the first byte", nc1(1, {'a'}), {'a'}},
        {"U = 1, a copy token copies nothing", nc1(1, {'a', 0x85, 0x00, 0x04}), {'a'}},
        {"U = 1, a literal token copies nothing", nc1(1, {'a', 3, 'x', 'y', 'z'}), {'a'}},
        {"literals", nc1(4, {'a', 3, 'b', 'c', 'd'}), {'a', 'b', 'c', 'd'}},
        {"empty literal runs", nc1(3, {'a', 0, 0, 2, 'b', 'c'}), {'a', 'b', 'c'}},
        {"distance 1 repeats the last byte", nc1(6, {'a', 0x80, 1, 5}), {'a', 'a', 'a', 'a', 'a', 'a'}},
        {"overlapping copy", nc1(7, {'a', 1, 'b', 0x80, 2, 5}), {'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
        {"copy of length 0", nc1(3, {'a', 0x80, 1, 0, 2, 'b', 'c'}), {'a', 'b', 'c'}},
        {"literal run past U is shortened", nc1(3, {'a', 5, 'b', 'c', 'd', 'e', 'f'}), {'a', 'b', 'c'}},
        {"literal run past U needs only the bytes up to U", nc1(3, {'a', 5, 'b', 'c'}), {'a', 'b', 'c'}},
        {"copy past U is shortened", nc1(4, {'a', 0x80, 1, 0xFF}), {'a', 'a', 'a', 'a'}},
        {"bytes after the output is complete are ignored", nc1(2, {'a', 1, 'b', 0x80, 0, 0}), {'a', 'b'}},
        {"85 00 04 after 1280 bytes", far, farExpected},
    };
    for (const Decode& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unpack(c.input), c.expected);
    }
}

// Overlapping copies repeat the pattern of the last `distance` bytes,
// whatever the distance and length: each case against a byte-by-byte copy.
TEST(NC1, OverlappingCopiesRepeatThePattern)
{
    for (int distance = 1; distance <= 20; ++distance) {
        for (int length : {0, 1, 2, 3, 7, 19, 20, 21, 40, 41, 64, 127, 128, 200, 255}) {
            SCOPED_TRACE(std::to_string(distance) + " back, " + std::to_string(length) + " long");
            // The first byte, distance - 1 literals, then the copy.
            Bytes body = {1, uint8_t(distance - 1)};
            // For distance 1 the body opens with a literal run of length 0, which the decoder must
            // step over.
            Bytes expected = {1};
            for (int i = 1; i < distance; ++i) {
                // 37 is odd, so these values all differ within the pattern, and a copy from the
                // wrong place cannot give the expected bytes.
                body.push_back(uint8_t(i * 37 + 1));
                expected.push_back(uint8_t(i * 37 + 1));
            }
            for (uint8_t b : {uint8_t(0x80), uint8_t(distance), uint8_t(length)})
                body.push_back(b);
            // Reads bytes appended earlier in the same loop, which is what makes the pattern
            // repeat: distance 2 and length 5 after 1, 38 append 1, 38, 1, 38, 1.
            for (int i = 0; i < length; ++i)
                expected.push_back(expected[expected.size() - size_t(distance)]);
            // The header needs the final size, known only now, so it is built with an empty body
            // and the tokens are added behind it.
            Bytes input = nc1(uint32_t(expected.size()), {});
            for (uint8_t b : body)
                input.push_back(b);
            EXPECT_EQ(unpack(input), expected);
        }
    }
}

TEST(NC1, RefusesMalformedData)
{
    Bytes notNC1 = nc1(1, {'a'});
    notNC1[0] = 'M';
    // A zero distance is refused even when the length is 0 and nothing would be copied. In the
    // last case, the first byte and one full copy give 256 bytes, and the closing literal token
    // has no data left to reach 258.
    const Decode cases[] = {
        {"no signature", notNC1, {}},
        {"header only", nc1(1, {}), {}},
        {"header cut short", Bytes{0x4E, 0x43, 0x31, 0x1A, 1, 0}, {}},
        {"unpacked size 0", nc1(0, {'a', 1, 'b'}), {}},
        {"distance 0", nc1(3, {'a', 0x80, 0, 2}), {}},
        {"distance 0 with length 0", nc1(3, {'a', 0x80, 0, 0, 2, 'b', 'c'}), {}},
        {"distance past the produced bytes", nc1(4, {'a', 0x80, 2, 3}), {}},
        {"largest distance, one byte produced", nc1(4, {'a', 0xFF, 0xFF, 3}), {}},
        {"input ends before the first byte", nc1(2, {}), {}},
        {"input ends between tokens", nc1(5, {'a', 1, 'b'}), {}},
        {"input ends inside a literal run", nc1(5, {'a', 4, 'b', 'c'}), {}},
        {"input ends after a copy's control byte", nc1(5, {'a', 0x80}), {}},
        {"input ends inside a copy token", nc1(5, {'a', 0x80, 1}), {}},
        {"huge size, tiny input", nc1(0xFFFFFFFF, {'a', 0x80, 1, 0xFF}), {}},
        {"size beyond what the input yields", nc1(258, {'a', 0x80, 1, 0xFF, 1}), {}},
    };
    for (const Decode& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(unpack(c.input).empty());
    }
}

TEST(NC1, SizeBoundIsTight)
{
    // k copy tokens of 255 and a one-byte literal: the most 3k + 2 token
    // bytes can give.
    for (int k : {0, 1, 2, 10}) {
        SCOPED_TRACE(k);
        Bytes b = nc1(0, {'z'});
        for (int i = 0; i < k; ++i)
            b.insert(b.end(), {0x80, 1, 0xFF});
        b.insert(b.end(), {1, 'y'});
        // The first byte, 255 for each copy and the last literal: 2 for k = 0, 257 for k = 1 and
        // 2552 for k = 10.
        const uint32_t most = uint32_t(1 + 255 * k + 1);
        EXPECT_EQ(formats::nc1MaxUnpackedSize(b.size()), most);
        // Patches both sizes into the same bytes: the bound itself must unpack in full, and one
        // more must be refused.
        for (uint32_t u : {most, most + 1}) {
            for (int i = 0; i < 4; ++i)
                b[4 + i] = uint8_t(u >> (8 * i));
            const Bytes out = unpack(b);
            EXPECT_EQ(out.size(), u == most ? most : 0u);
            if (u == most) {
                EXPECT_EQ(out.front(), 'z');
                EXPECT_EQ(out.back(), 'y');
            }
        }
    }
}

TEST(NC1, RandomTokensNeverReachOutsideTheBuffers)
{
    // Random token bytes behind a valid header: every result is refused or
    // has exactly the stated size.
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = 1 + rng() % 200;
        Bytes b = nc1(0, {});
        const Bytes body = randomBytes(n, uint32_t(round));
        b.insert(b.end(), body.begin(), body.end());
        // Keeps the stated size between 1 and the bound for this input, so it is not refused for
        // its size alone and the random tokens get decoded.
        const uint32_t u = 1 + rng() % uint32_t(formats::nc1MaxUnpackedSize(b.size()));
        for (int i = 0; i < 4; ++i)
            b[4 + i] = uint8_t(u >> (8 * i));
        const Bytes out = unpack(b);
        ASSERT_TRUE(out.empty() || out.size() == u);
    }
}

} // namespace
