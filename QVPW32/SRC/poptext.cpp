// POPTEXT: the page-text language of the overlay's two paged texts. A text
// is lines of 8-bit characters; lines beginning with "&" are commands: the
// page table "&0,a,b,c,d", page marks "&n", text blocks
// "&T,xL,yT,xR,yB,skip,height,mode" whose paragraphs follow, and "&G,x,y".
// Paragraphs are wrapped at spaces (a word wider than the block is cut) and
// a "|" switches the colour between 255 and 6.
#include "popup.h"

#include "qmxfont.h"

#include <cstring>

namespace {

constexpr size_t kLineSize = 1024;
constexpr int16_t kPlainColour = 255;
constexpr int16_t kMarkedColour = 6;
// Where a block's coordinates lie on the stage.
constexpr int kTextLeft = 64;
constexpr int kTextTop = 48;
// A page table's counts, and any field, are held to these.
constexpr int kMaxTextPages = 99;
constexpr int kFieldLimit = 32767;

int16_t gFont12 = kNoFont;

bool control(char c)
{
    return uint8_t(c) < 32;
}

const char* skipControls(const char* p)
{
    while (*p && control(*p))
        ++p;
    return p;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads up to `count` comma-separated numbers from p into out; a field that
// is not a number ends the reading, and the fields after it keep their
// values. Returns how many were read; p is left where the reading stopped.
int readFields(const char*& p, int* out, int count)
{
    for (int i = 0; i < count; ++i) {
        if (*p != ',')
            return i;
        const char* q = p + 1;
        const bool negative = *q == '-';
        if (negative)
            ++q;
        if (!digit(*q))
            return i;
        long value = 0;
        while (digit(*q)) {
            if (value < kFieldLimit)
                value = value * 10 + (*q - '0');
            ++q;
        }
        if (value > kFieldLimit)
            value = kFieldLimit;
        out[i] = int(negative ? -value : value);
        p = q;
    }
    return count;
}

bool pageTable(const char* line)
{
    return line[0] == '&' && line[1] == '0' && line[2] == ',';
}

// "&n": a digit after "&", other than the page table.
bool pageMark(const char* line)
{
    return line[0] == '&' && digit(line[1]) && !pageTable(line);
}

int pageNumber(const char* line)
{
    int n = 0;
    for (const char* p = line + 1; digit(*p); ++p)
        if (n < kFieldLimit)
            n = n * 10 + (*p - '0');
    return n;
}

int clampCount(int n)
{
    return n < 0 ? 0 : n > kMaxTextPages ? kMaxTextPages : n;
}

void readPageTable(const char* line)
{
    // "&0" then ",a,b,c,d": a is read and not used.
    int v[4] = {0, 0, 0, 0};
    const char* p = line + 2;
    readFields(p, v, 4);
    const int b = clampCount(v[1]);
    const int c = clampCount(v[2]);
    const int d = clampCount(v[3]);
    gEdPages[0] = 1;
    gEdPages[1] = int16_t(1 + b);
    gEdPages[2] = int16_t(1 + b + c);
    gEdPages[3] = int16_t(1 + b + c + d);
}

int16_t charWidth(char c)
{
    const char s[2] = {c, 0};
    return fntStringLength(gFont12, s);
}

// The state of one call: the block's fields and the colour, which carries
// on across pieces, paragraphs and blocks.
struct Page {
    int xL = 0;
    int yT = 0;
    int xR = 0;
    int yB = 0;
    int skip = 0;
    int height = 0;
    char mode = 0;
    int16_t colour = kPlainColour;
};

void drawPiece(Page& page, const char* piece)
{
    int x = page.xL;
    if (page.mode == 'c')
        x = (page.xL + page.xR - fntStringLength(gFont12, piece)) / 2;
    char part[kLineSize];
    size_t n = 0;
    for (const char* p = piece;; ++p) {
        if (*p == '|' || *p == 0) {
            part[n] = 0;
            fntDrawString(gFont12, part, int16_t(x + kTextLeft), int16_t(page.yT + kTextTop), page.colour);
            x += fntStringLength(gFont12, part);
            n = 0;
            if (*p == 0)
                break;
            page.colour = page.colour == kPlainColour ? kMarkedColour : kPlainColour;
            continue;
        }
        part[n++] = *p;
    }
}

// One paragraph cut into pieces that fit the block's width, each on a line
// of its own.
void drawParagraph(Page& page, const char* text)
{
    const int n = int(std::strlen(text));
    if (n == 0) {
        page.yT += page.height;
        return;
    }
    const int width = page.xR - page.xL;
    int start = 0;
    while (start < n) {
        page.yT += page.height;
        int sum = 0;
        int i = start;
        int lastBreak = -1;
        while (i < n) {
            const int w = charWidth(text[i]);
            if (sum + w > width)
                break;
            sum += w;
            if (text[i] == ' ' || i == n - 1)
                lastBreak = i + 1;
            ++i;
        }
        int end = i == n ? n : lastBreak > start ? lastBreak : i;
        if (end == start)
            end = start + 1;
        char piece[kLineSize];
        std::memcpy(piece, text + start, size_t(end - start));
        piece[end - start] = 0;
        drawPiece(page, piece);
        start = end;
    }
}

// The paragraphs of a block, up to the next line beginning with "&";
// exactly one character is passed over after each.
const char* drawBlock(Page& page, const char* p)
{
    if (page.height == 0)
        return p;
    if (page.skip != 0)
        page.yT += page.skip * page.height;
    char line[kLineSize];
    while (*p && *p != '&') {
        const char* q = CopyStr(p, line, sizeof line);
        drawParagraph(page, line);
        p = *q ? q + 1 : q;
    }
    return p;
}

} // namespace

void SetPopTextFont(int16_t font)
{
    gFont12 = font;
}

const char* CopyStr(const char* source, char* destination, size_t size)
{
    size_t n = 0;
    const char* p = source;
    for (; !control(*p); ++p)
        if (n + 1 < size)
            destination[n++] = *p;
    if (size > 0)
        destination[n] = 0;
    return p;
}

void drawText(const char* text, int16_t page)
{
    if (!text)
        return;
    char line[kLineSize];
    // The page's mark; the page table is read on the way.
    const char* p = text;
    for (;;) {
        p = std::strchr(p, '&');
        if (!p)
            return;
        const char* q = CopyStr(p, line, sizeof line);
        p = q;
        if (pageTable(line))
            readPageTable(line);
        else if (pageMark(line) && pageNumber(line) == page)
            break;
    }
    Page state;
    p = skipControls(p);
    while (*p == '&') {
        const char* q = CopyStr(p, line, sizeof line);
        // A page mark, or "&" and a carriage return, ends the page.
        if (digit(line[1]) || (line[1] == 0 && *q == '\r'))
            return;
        p = skipControls(q);
        if (line[1] == 'T') {
            int v[6] = {state.xL, state.yT, state.xR, state.yB, state.skip, state.height};
            const char* rest = line + 2;
            const bool whole = readFields(rest, v, 6) == 6;
            state.xL = v[0];
            state.yT = v[1];
            state.xR = v[2];
            state.yB = v[3];
            state.skip = v[4];
            state.height = v[5];
            if (whole && rest[0] == ',' && rest[1])
                state.mode = rest[1];
            // Without a line height the block draws nothing, and the page
            // ends at its first text line.
            p = drawBlock(state, p);
        } else if (line[1] == 'G') {
            int v[2] = {state.xL, state.yT};
            const char* rest = line + 2;
            readFields(rest, v, 2);
            state.xL = v[0];
            state.yT = v[1];
        }
    }
}
