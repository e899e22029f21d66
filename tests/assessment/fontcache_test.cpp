// The font cache: shared fonts counted by reference, the system font in
// place of what it cannot make.
#include "Assessment/fontcache.h"

#include "omfont.h"
#include "omistreammem.h"
#include "omnfnt.h"
#include "tests/assessment/assessmentrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kept at file scope because loadFont is a plain function and cannot reach the fixture's members.
std::vector<uint8_t> gFont3;
int gLoads = 0;

// Font resource 3 only.
OMIStream* loadFont(int16_t number)
{
    // Counted before the number is checked, so refused requests count as well; a request answered
    // from the cache leaves the count as it was.
    ++gLoads;
    if (number != 3)
        return nullptr;
    // A new stream on each call, so the font can be read from its start again after the cache has
    // dropped it.
    return new OMIStreamMem(int32_t(gFont3.size()), gFont3.data());
}

// The cache is static and outlives a single test, so each test begins with its own loader and a
// zero load count and ends with an emptied cache. The entry counts below rely on that.
class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 11 is the ascent that the first test reads back from the font.
        gFont3 = assessmenttest::blockFont(11);
        gLoads = 0;
        FontCache::setNFNTLoader(&loadFont);
    }
    void TearDown() override
    {
        // Several tests end with references still held; clearing drops those entries so they don't
        // add to the next test's entryCount.
        FontCache::clear();
        FontCache::setNFNTLoader(nullptr);
    }
};

TEST_F(FontCacheTest, BitmapFontsAreSharedAndReleasedByCount)
{
    OMFont* first = FontCache::getNFNT(3);
    OMFont* second = FontCache::getNFNT(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->className(), "OMNFNTFont");
    EXPECT_EQ(first->getAscent(), 11);
    // Two requests, one load: the second was answered from the entry and only raised its count.
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(FontCache::references(first), 2);
    FontCache::release(first);
    EXPECT_EQ(FontCache::references(first), 1);
    EXPECT_EQ(FontCache::entryCount(), 1u);
    // The count goes from 1 to 0 and the entry goes with it, so `first` is not used after this.
    FontCache::release(first);
    EXPECT_EQ(FontCache::entryCount(), 0u);
    // Made again from its resource.
    FontCache::release(FontCache::getNFNT(3));
    // One load from the start of the test and one for the request after the entry was gone.
    EXPECT_EQ(gLoads, 2);
}

TEST_F(FontCacheTest, AMissingBitmapFontIsASystemFont)
{
    OMFont* font = FontCache::getNFNT(4);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->className(), "OMSysFont");
    EXPECT_EQ(FontCache::references(font), 1);
    // Each request a new one, each in its own entry.
    OMFont* again = FontCache::getNFNT(4);
    EXPECT_NE(again, font);
    EXPECT_EQ(FontCache::entryCount(), 2u);
    // Without a loader even number 3, which loadFont would serve, becomes a system font. It makes
    // the third entry beside the two for number 4.
    FontCache::setNFNTLoader(nullptr);
    EXPECT_STREQ(FontCache::getNFNT(3)->className(), "OMSysFont");
    EXPECT_EQ(FontCache::entryCount(), 3u);
}

TEST_F(FontCacheTest, TrueTypeFontsByFaceSizeAndStyle)
{
    // The test needs Arial on the machine; without it the requests below would give system fonts
    // and the class check would mislead.
    ASSERT_TRUE(OMTTFont::isInstalled("Arial"));
    OMFont* a12 = FontCache::getTrueType("Arial", 12, 0);
    EXPECT_STREQ(a12->className(), "OMTTFont");
    EXPECT_EQ(a12->getSize(), 12);
    EXPECT_EQ(FontCache::getTrueType("Arial", 12, 0), a12);
    EXPECT_EQ(FontCache::references(a12), 2);
    OMFont* a14 = FontCache::getTrueType("Arial", 14, 0);
    OMFont* bold12 = FontCache::getTrueType("Arial", 12, 1);
    EXPECT_NE(a14, a12);
    EXPECT_NE(bold12, a12);
    EXPECT_EQ(bold12->getStyle(), 1);
    // Plain 12, plain 14 and bold 12; the repeated request for plain 12 added a reference, not an
    // entry.
    EXPECT_EQ(FontCache::entryCount(), 3u);
    // Faces compare case-sensitively: "arial" is no installed face.
    OMFont* lower = FontCache::getTrueType("arial", 12, 0);
    EXPECT_STREQ(lower->className(), "OMSysFont");
}

TEST_F(FontCacheTest, AFaceNotInstalledGivesANewSystemFontEachTime)
{
    OMFont* first = FontCache::getTrueType("No Such Face Anywhere", 12, 0);
    OMFont* second = FontCache::getTrueType("No Such Face Anywhere", 12, 0);
    EXPECT_STREQ(first->className(), "OMSysFont");
    EXPECT_NE(first, second);
    EXPECT_EQ(FontCache::references(first), 1);
    EXPECT_EQ(FontCache::references(second), 1);
    // The two share a face name but not an entry, so releasing one leaves the other in place.
    FontCache::release(first);
    EXPECT_EQ(FontCache::entryCount(), 1u);
}

TEST_F(FontCacheTest, FontObjectsHandedIn)
{
    OMFont* font = new OMSysFont();
    // The first call makes an entry for the object itself and the second counts it again, hence
    // two releases at the end.
    EXPECT_EQ(FontCache::getFont(font), font);
    EXPECT_EQ(FontCache::getFont(font), font);
    EXPECT_EQ(FontCache::references(font), 2);
    // A font the cache does not hold is left alone.
    OMSysFont other;
    // This font lives on the stack, so release must not delete a font it has no entry for.
    FontCache::release(&other);
    FontCache::release(nullptr);
    EXPECT_EQ(FontCache::entryCount(), 1u);
    FontCache::release(font);
    FontCache::release(font);
    EXPECT_EQ(FontCache::entryCount(), 0u);
}

// RText's hooks: a font by number and a TrueType font by name, style and
// size, both through the cache.
TEST_F(FontCacheTest, TextHooks)
{
    OMFont* bitmap = FontCache::textNFNT(3);
    EXPECT_EQ(bitmap, FontCache::getNFNT(3));
    // Style comes before size here, the reverse of getTrueType, so 1 is the style and 14 the size.
    OMFont* bold14 = FontCache::textTrueType("Arial", 1, 14);
    EXPECT_EQ(bold14->getSize(), 14);
    EXPECT_EQ(bold14->getStyle(), 1);
    FontCache::textRelease(bitmap);
    // The hook and the direct getNFNT call each took a reference to the same entry; one release
    // leaves 1.
    EXPECT_EQ(FontCache::references(bitmap), 1);
}

} // namespace
