// The overlay's page-text language drawn into the screen buffer by the test
// program's first screen, in the block font of the overlay's tests (each
// character a 3 x 6 block, 4 pixels wide): wrapping, cut words, centring,
// the "|" colour switch, page marks and the page table, "&G", skips and the
// line ends that give empty paragraphs. And CopyStr's bounds.
#include "dispatchtest.h"
#include "popfixture.h"

#include "popup.h"

#include "qmxfont.h"
#include "wapplic.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include <cstring>

using namespace dispatchtest;

namespace {

// None stands for any value that is neither of the two text colours, so it covers the background
// and also a buffer that could not be locked.
enum class Ink { None, Plain, Marked };

struct Sample {
    int x;
    int y;
    Ink ink;
};

// The text is a whole page text and page is the number to search for in it. A case checks just the
// listed points, so each one also samples where ink would appear if the rule failed.
struct Case {
    const char* what;
    const char* text;
    int16_t page;
    std::vector<Sample> samples;
};

// A block's first line has its baseline at yT + height + 48, its first
// character at xL + 64: with xL 0, yT 0 and height 10, character k of line
// n (0, 1, ...) covers columns 64 + 4k to 66 + 4k, rows 52 + 10n to 57 + 10n.
int col(int k)
{
    // The middle of the three inked columns: character 2 covers 72 to 74 and is sampled at 73. The
    // gap between characters is never hit.
    return 65 + 4 * k;
}
int row(int n)
{
    return 55 + 10 * n;
}

// Widths are in pixels at 4 to a character. A block of 28 holds 7, so "aaaa bbbb" breaks after the
// space; one of 20 holds 5, so "abcdefghij" becomes two full lines. Centring "ab", 8 wide, in 100
// starts it at 64 + 46 = 110, which puts the block middles at 111 and 115.
const std::vector<Case>& cases()
{
    static const std::vector<Case> rows = {
        {"a paragraph wider than the block breaks after its last fitting space",
         "&1\n&T,0,0,28,100,0,10,l\naaaa bbbb\n",
         1,
         {{col(0), row(0), Ink::Plain},
          {col(3), row(0), Ink::Plain},
          {col(5), row(0), Ink::None},
          {col(0), row(1), Ink::Plain},
          {col(3), row(1), Ink::Plain},
          {col(4), row(1), Ink::None}}},
        {"a word wider than the block is cut",
         "&1\n&T,0,0,20,100,0,10,l\nabcdefghij\n",
         1,
         {{col(4), row(0), Ink::Plain}, {col(5), row(0), Ink::None}, {col(4), row(1), Ink::Plain},
          {col(0), row(2), Ink::None}}},
        {"mode c centres the piece between xL and xR",
         "&1\n&T,0,0,100,100,0,10,c\nab\n",
         1,
         {{col(0), row(0), Ink::None}, {111, row(0), Ink::Plain}, {115, row(0), Ink::Plain}, {119, row(0), Ink::None}}},
        {"a | pair marks what it encloses",
         "&1\n&T,0,0,200,100,0,10,l\na|b|c\n",
         1,
         {{col(0), row(0), Ink::Plain}, {col(1), row(0), Ink::Marked}, {col(2), row(0), Ink::Plain},
          {col(3), row(0), Ink::None}}},
        {"an odd | leaves the rest of the page marked",
         "&1\n&T,0,0,200,100,0,10,l\na|b\nc\n",
         1,
         {{col(0), row(0), Ink::Plain}, {col(1), row(0), Ink::Marked}, {col(0), row(1), Ink::Marked}}},
        {"the page searched for, past the page table and another page",
         "&0,9,2,1,0\n&1\n&T,0,0,200,100,0,10,l\nx\n&2\n&T,0,0,200,100,0,10,l\nyy\n&3\n",
         2,
         {{col(0), row(0), Ink::Plain}, {col(1), row(0), Ink::Plain}, {col(2), row(0), Ink::None}}},
        {"a page the text lacks draws nothing", "&1\n&T,0,0,200,100,0,10,l\nab\n", 5, {{col(0), row(0), Ink::None}}},
        {"&G moves the next block, which keeps the values it does not give",
         "&1\n&T,0,0,200,100,0,10,l\na\n&G,40,0\n&T\nb\n",
         1,
         {{col(0), row(0), Ink::Plain}, {col(10), row(0), Ink::Plain}}},
        {"skip lines come before the block",
         "&1\n&T,0,0,200,100,2,10,l\nz\n",
         1,
         {{col(0), row(0), Ink::None}, {col(0), row(2), Ink::Plain}}},
        {"a two-character line end gives an empty paragraph between",
         "&1\r\n&T,0,0,200,100,0,10,l\r\na\r\nb\r\n",
         1,
         {{col(0), row(0), Ink::Plain}, {col(0), row(1), Ink::None}, {col(0), row(2), Ink::Plain}}},
        {"a block without a line height draws nothing and ends the page at its text",
         "&1\n&T,0,0,200,100,0,0,l\na\n&T,0,0,200,100,0,10,l\nb\n",
         1,
         {{col(0), row(0), Ink::None}}},
        {"& and a carriage return ends the page",
         "&1\n&T,0,0,200,100,0,10,l\na\n&\r&T,0,30,200,100,0,10,l\nb\n",
         1,
         {{col(0), row(0), Ink::Plain}, {col(0), row(3), Ink::None}}},
    };
    return rows;
}

// Has to differ from the table's values for the plain and the marked text, or empty ground would
// be read as ink.
constexpr int16_t kBackground = 200;

// What each case drew at its samples, read in the program's first screen.
std::vector<std::vector<Ink>> drawn;
// A copy of the page table, taken right after its case is drawn since gEdPages is global. Entries
// are last pages, summed up: the menu is page 1, two pages reach 3, one more reaches 4, and an
// empty section stays at 4.
int16_t pagesOfTable[4];

// The buffer holds colours already passed through gColorTable, so the sample is compared with the
// mapped values of 255 and 6, not with those numbers themselves.
Ink inkAt(const VSCREENROWS& rows, int x, int y)
{
    const uint8_t value = rows.row(y)[x];
    if (value == gColorTable[255])
        return Ink::Plain;
    if (value == gColorTable[6])
        return Ink::Marked;
    return Ink::None;
}

// Runs as the program's first screen, where the font and the screen buffer are available. It takes
// no arguments and returns nothing, so its findings go out through the globals, and the test
// checks them after the run has ended.
void drawCases()
{
    const int16_t font = fntNew(1012);
    SetPopTextFont(font);
    for (const Case& c : cases()) {
        // Wipes what the case before has drawn; without it, samples expecting no ink would find
        // old text.
        xSolidBox(FRAME{0, 0, kStageWidth, kStageHeight}, kBackground);
        drawText(c.text, c.page);
        if (std::strncmp(c.text, "&0,", 3) == 0)
            std::memcpy(pagesOfTable, gEdPages, sizeof pagesOfTable);
        std::vector<Ink> inks;
        // The buffer is locked for reading after drawText is done and released before the next
        // case draws. If the lock gives no rows, each sample still gets an entry, so the result
        // lines up with the samples.
        const VSCREENROWS rows = LockVScreen();
        for (const Sample& s : c.samples)
            inks.push_back(rows.row0 ? inkAt(rows, s.x, s.y) : Ink::None);
        UnlockVScreen();
        drawn.push_back(inks);
    }
    // The text code lets go of the font before it is disposed of, so it is not left with a font
    // that no longer exists.
    SetPopTextFont(kNoFont);
    fntDispose(font);
    // Ends the program after this one screen: the quit flag is set and no handlers are left to
    // wait for input.
    gQuitFlag = -1;
    SetupHandlers(nullptr, nullptr, nullptr, nullptr);
}

class PopTextTest : public DispatchTest {};

TEST_F(PopTextTest, PagesAreDrawnAsTheTextLanguageSays)
{
    qmxtest::Folder data;
    dispatchprogram::program().logo = drawCases;
    dispatchprogram::program().dataFile = data.write("DATA.DAT", qmxtest::buildContainer(popfixture::resources()));
    drawn.clear();
    EXPECT_EQ(run(false), 0);
    // Must be fatal: the loop below indexes drawn by case number, and fewer entries would be read
    // past the end.
    ASSERT_EQ(drawn.size(), cases().size());
    for (size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        const std::vector<Sample>& samples = cases()[i].samples;
        for (size_t j = 0; j < samples.size(); ++j)
            EXPECT_EQ(int(drawn[i][j]), int(samples[j].ink)) << "at " << samples[j].x << ", " << samples[j].y;
    }
    // "&0,9,2,1,0": pages 2 to 3, 4, none.
    EXPECT_EQ(std::vector<int16_t>(pagesOfTable, pagesOfTable + 4), (std::vector<int16_t>{1, 3, 4, 4}));
}

TEST(CopyStrTest, CopiesOneLineWithinTheDestinationAndReturnsWhereItStopped)
{
    // stop is the offset of the returned pointer in the source. It stands on the character that
    // ended the line, not after it, and a full destination does not shorten it: "abcdef" with size
    // 4 copies "abc" yet stops at 6. Byte 0xE9 is copied while 0x01 ends the line, so high bytes
    // must not be taken for negative ones.
    struct Row {
        const char* source;
        size_t size;
        const char* copy;
        size_t stop;
    };
    const Row rows[] = {
        {"abc\ndef", 10, "abc", 3},
        {"abcdef\n", 4, "abc", 6},
        {"", 4, "", 0},
        {"\xe9t\x01x", 8, "\xe9t", 2},
        {"\r\nabc", 8, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        char out[16];
        // The filler makes a stray write visible at out[size]. The largest size in the rows is 10,
        // so that index stays inside the 16 bytes.
        std::memset(out, 'X', sizeof out);
        const char* stop = CopyStr(row.source, out, row.size);
        EXPECT_STREQ(out, row.copy);
        EXPECT_EQ(size_t(stop - row.source), row.stop);
        // Nothing written past the destination's size.
        EXPECT_EQ(out[row.size], 'X');
    }
}

} // namespace
