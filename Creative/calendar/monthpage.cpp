// The calendar's month page as data (see monthpage.h).
#include "Creative/calendar/monthpage.h"

#include <cstring>

namespace calendarpage {

namespace {

// Rows are picked by defaultTheme's variant, columns by month 0-11. Month 0, for example, gives
// theme 6, 12 or 1.
constexpr int32_t kThemes[3][12] = {
    {6, 4, 2, 5, 6, 3, 4, 5, 0, 6, 4, 1},
    {12, 7, 13, 11, 9, 8, 11, 10, 7, 9, 8, 13},
    {1, 4, 2, 5, 6, 3, 11, 10, 7, 9, 8, 13},
};
constexpr int32_t kColours[14] = {16, 20, 19, 15, 24, 18, 13, 16, 23, 15, 19, 24, 20, 14};
constexpr int32_t kFirstBinSticker = 16450;
constexpr int32_t kLastBinSticker = 16589;

bool isSticker(int32_t id)
{
    return id >= kFirstSticker && id <= kLastSticker;
}

bool isMark(int32_t id)
{
    return id >= kFirstMark && id <= kLastMark;
}

// Left and top edges count as inside, right and bottom do not: x = 489 passes, 490 fails.
bool insidePicture(int32_t x, int32_t y)
{
    return x >= kPictureLeft && x < kPictureRight && y >= kPictureTop && y < kPictureBottom;
}

} // namespace

bool isBigMark(int32_t id)
{
    return id >= kFirstBigMark && id <= kLastMark;
}

// Scans upwards from slot 1, so the lowest slot wins if two hold the same month. Slot 0 is never
// searched, which leaves 0 free to mean "not found".
int32_t findSlot(const StudioUserRecord& record, int32_t monthIndex, int32_t year)
{
    if (record.calendarLastPage == 0)
        return 0;
    for (int32_t s = kFirstSlot; s <= kLastSlot; ++s) {
        const CalendarPage& p = record.calendarPages[s];
        if (p.monthIndex == monthIndex && p.year == year)
            return s;
    }
    return 0;
}

// A slot outside 1-14 gives a default page with slot 0, which writePage then treats as new.
MonthPage readPage(const StudioUserRecord& record, int32_t slot)
{
    MonthPage page;
    if (slot < kFirstSlot || slot > kLastSlot)
        return page;
    const CalendarPage& p = record.calendarPages[slot];
    page.slot = slot;
    page.monthIndex = p.monthIndex;
    page.year = p.year;
    page.theme = p.theme < 0 ? 0 : p.theme;
    // Unused entries with id 0 fail isSticker. Whatever is dropped here is lost for good once
    // writePage rewrites the slot from this page.
    for (const CalendarSticker& s : p.stickers) {
        if (isSticker(s.id) && insidePicture(s.centreX, s.centreY))
            page.stickers.push_back(s);
    }
    for (int32_t r = 0; r < CalendarPage::kRows; ++r) {
        for (int32_t c = 0; c < CalendarPage::kColumns; ++c) {
            const CalendarCell& cell = p.cells[r][c];
            CalendarCell& kept = page.cells[r][c];
            // Ids 16700-16735 are small marks, 16736-16747 big ones. A mark in the wrong field is
            // left out, not moved.
            if (isMark(cell.smallMark) && !isBigMark(cell.smallMark))
                kept.smallMark = cell.smallMark;
            if (isBigMark(cell.bigMark))
                kept.bigMark = cell.bigMark;
        }
    }
    // The marks the child dropped, as stored: the birthday mark the page
    // puts in its cell is not one of them.
    page.markCount = p.markCount < 0 ? 0 : p.markCount > kMaxMarks ? kMaxMarks : p.markCount;
    return page;
}

void writePage(StudioUserRecord& record, MonthPage& page)
{
    if (page.slot < kFirstSlot || page.slot > kLastSlot) {
        // The rotation overwrites old pages: after slot 14, next is 15 and becomes 1.
        int32_t next = record.calendarLastPage + 1;
        if (next < kFirstSlot || next > kLastSlot)
            next = kFirstSlot;
        record.calendarLastPage = uint8_t(next);
        page.slot = next;
    }
    CalendarPage& p = record.calendarPages[page.slot];
    // Clearing first keeps a replaced page's stickers from surviving behind a shorter new list.
    std::memset(&p, 0, sizeof p);
    p.monthIndex = page.monthIndex;
    p.year = page.year;
    p.theme = page.theme;
    int32_t n = 0;
    for (const CalendarSticker& s : page.stickers) {
        if (n == kMaxStickers)
            break;
        p.stickers[n++] = s;
    }
    p.stickerCount = n;
    p.markCount = page.markCount > kMaxMarks ? kMaxMarks : page.markCount;
    std::memcpy(p.cells, page.cells, sizeof p.cells);
}

// firstProduct matters only together with allProducts; a month outside 0-11 counts as month 0.
int32_t defaultTheme(int32_t monthIndex, bool allProducts, bool firstProduct)
{
    if (monthIndex < 0 || monthIndex > 11)
        monthIndex = 0;
    const int32_t variant = allProducts ? (firstProduct ? 2 : 1) : 0;
    return kThemes[variant][monthIndex];
}

int32_t backgroundColour(int32_t stickerSet)
{
    return kColours[stickerSet >= 0 && stickerSet < 14 ? stickerSet : 0];
}

int32_t stickerSetOf(int32_t theme)
{
    return theme < 0 ? 0 : theme < 14 ? theme : theme % 14;
}

// These days would need a sixth row. With w = 6, day 30 falls at 7 * r + c = 35, row 5, so it
// shares the cell of day 23 in row 4.
int32_t secondDay(int32_t w, int32_t days, int32_t day)
{
    if (day == 23 && w == 6 && days >= 30)
        return 30;
    if (day == 24 && (w == 5 || w == 6) && days == 31)
        return 31;
    return 0;
}

GridHit hitDay(int32_t w, int32_t days, int32_t left, int32_t top, int32_t rowHeight, int32_t x, int32_t y)
{
    GridHit hit;
    // Must precede the divisions: they round towards zero, so a point just left of the grid would
    // land in column 0, and a zero rowHeight would divide by zero.
    if (x < left || y < top || rowHeight <= 0)
        return hit;
    const int32_t c = (x - left) / kCellWidth;
    const int32_t r = (y - top) / rowHeight;
    if (c >= CalendarPage::kColumns || r >= CalendarPage::kRows)
        return hit;
    const int32_t d = cellDay(w, r, c);
    if (d < 1 || d > days)
        return hit;
    hit.row = r;
    hit.column = c;
    hit.day = d;
    // With w = 6 and 31 days, row 4 column 0 gives 23 for offsets 0-39 and 30 for 40-68.
    const int32_t second = secondDay(w, days, d);
    if (second != 0 && x - (left + c * kCellWidth) >= 40)
        hit.day = second;
    return hit;
}

// Steps by four through 140 ids. Starts 16450 to 16586 form one ring, 16452 to 16588 another; each
// wraps onto itself, so paging back undoes paging forward.
int32_t nextStickerBinFirst(int32_t first, int32_t direction)
{
    first += 4 * direction;
    switch (first) {
    case 16590: return 16450;
    case 16446: return 16586;
    case 16592: return 16452;
    case 16448: return 16588;
    default: break;
    }
    if (first < kFirstBinSticker || first > kLastBinSticker)
        return kFirstBinSticker;
    return first;
}

// A bin starting at 16588 shows 16588, 16589, 16450 and 16451.
int32_t stickerBinId(int32_t first, int32_t k)
{
    const int32_t id = first + k;
    return id > kLastBinSticker ? id - 140 : id;
}

// The 48 marks fill twelve whole bins, so no bin straddles the wrap: 16744 steps on to 16700 and
// back again.
int32_t nextMarkBinFirst(int32_t first, int32_t direction)
{
    first += 4 * direction;
    if (first >= 16748)
        return kFirstMark;
    if (first < kFirstMark)
        return 16744;
    return first;
}

} // namespace calendarpage
