// The rhythm activity's tables: which pad a key strikes under each mix of
// products, which pads are on, where the first song is drawn from, the
// feature hint order and the visits byte.
#include "Creative/rhythm/rhythmtables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RhythmProducts products(bool moppetvale, bool copperglen)
{
    RhythmProducts p;
    p.moppetvale = moppetvale;
    p.copperglen = copperglen;
    return p;
}

TEST(RhythmTables, KeysStrikeThePadTheProductsMapGives)
{
    struct Case {
        int32_t key;
        int32_t neither;
        int32_t moppetvale;
        int32_t copperglen;
        int32_t both;
    };
    // Upper and lower case strike alike, as 'q' and 'Q' show, and a key without a pad, such as a
    // space, 0 or 200, gives -1. The neither column equals the moppetvale one although no pad is
    // on without a product, so padForKey does not tell whether the pad is enabled. With both
    // products 'e' keeps pad 2 while 'v' moves to pad 7.
    const Case cases[] = {
        {'q', 3, 3, 7, 3}, {'Q', 3, 3, 7, 3}, {'1', 3, 3, 7, 3}, {'e', 2, 2, 7, 2}, {'v', 2, 2, 7, 7},
        {'T', 1, 1, 1, 1}, {'n', 4, 4, 1, 4}, {'u', 0, 0, 0, 0}, {',', 0, 0, 6, 6}, {'p', 0, 0, 5, 5},
        {']', 0, 0, 5, 5}, {'=', 0, 0, 5, 5}, {' ', -1, -1, -1, -1}, {'!', -1, -1, -1, -1}, {200, -1, -1, -1, -1},
        {0, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + std::to_string(c.key));
        EXPECT_EQ(padForKey(c.key, products(false, false)), c.neither);
        EXPECT_EQ(padForKey(c.key, products(true, false)), c.moppetvale);
        EXPECT_EQ(padForKey(c.key, products(false, true)), c.copperglen);
        EXPECT_EQ(padForKey(c.key, products(true, true)), c.both);
    }
    EXPECT_EQ(padForColumn(8, products(true, true)), -1);
    EXPECT_EQ(padForColumn(-1, products(true, true)), -1);
}

TEST(RhythmTables, PadsSongsAndDrummersFollowTheProducts)
{
    std::string neither, moppetvale, copperglen, both;
    // Runs one past each end, so the first and last digits stand for pads -1 and 8, which must
    // read as off. In "0110001110" the pads on are therefore 0, 1, 5, 6 and 7.
    for (int32_t pad = -1; pad <= kPadCount; ++pad) {
        neither += padEnabled(pad, products(false, false)) ? '1' : '0';
        moppetvale += padEnabled(pad, products(true, false)) ? '1' : '0';
        copperglen += padEnabled(pad, products(false, true)) ? '1' : '0';
        both += padEnabled(pad, products(true, true)) ? '1' : '0';
    }
    EXPECT_EQ(neither, "0000000000");
    EXPECT_EQ(moppetvale, "0111110000");
    EXPECT_EQ(copperglen, "0110001110");
    EXPECT_EQ(both, "0111111110");

    const struct {
        RhythmProducts p;
        int32_t first;
        int32_t last;
    } ranges[] = {{products(false, false), 0, 6}, {products(true, false), 0, 6}, {products(false, true), 7, 13},
                  {products(true, true), 0, 13}};
    for (const auto& r : ranges) {
        // Starting from -1, which is in no expected range, shows that firstSongRange sets both
        // outputs.
        int32_t first = -1, last = -1;
        firstSongRange(r.p, first, last);
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(last, r.last);
    }
    std::string drummers;
    for (int32_t pad = 0; pad < kPadCount; ++pad)
        drummers += char('0' + drummerOfPad(pad));
    EXPECT_EQ(drummers, "11001110");
    EXPECT_EQ(rhythmSongs[12].pages, 2);
    EXPECT_EQ(std::string(rhythmSongs[12].printFile), "rtPrint13");
    EXPECT_EQ(rhythmSongs[13].firstPage, 22170);
}

TEST(RhythmTables, HintsSkipFeaturesUsedOrHintedAndVisitsCycle)
{
    // Bit 64 marks a feature used and 32 one hinted; either rules it out. The search starts after
    // the given index and wraps, so from 3 it passes 4 and 0 and stops at 1.
    uint8_t features[5] = {64, 0, 32, 0, 64 | 32};
    EXPECT_EQ(nextFeatureHint(features, -1), 1);
    EXPECT_EQ(nextFeatureHint(features, 1), 3);
    EXPECT_EQ(nextFeatureHint(features, 3), 1);
    features[1] = 32;
    features[3] = 64;
    EXPECT_EQ(nextFeatureHint(features, 0), -1);
    // Bits other than 64 and 32 do not count.
    features[2] = 1;
    // The starting feature is tried last: 3, 4, 0 and 1 are ruled out, so the search comes back to
    // 2.
    EXPECT_EQ(nextFeatureHint(features, 2), 2);
    features[0] = 128;
    EXPECT_EQ(nextFeatureHint(features, 4), 0);

    std::string visits;
    // -1 leads to visit 0, which comes only once: after 3 the count goes back to 1, as does an
    // out-of-range 100.
    int8_t v = -1;
    for (int i = 0; i < 7; ++i) {
        v = nextRhythmVisit(v);
        visits += char('0' + v);
    }
    EXPECT_EQ(visits, "0123123");
    EXPECT_EQ(nextRhythmVisit(int8_t(100)), 1);
}

} // namespace
