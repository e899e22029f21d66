#pragma once
// The calendar's month page as data: the page read from and written to the
// player's record (15 slots, slots 1-14 used in rotation), the grid's
// geometry, the default themes, the background colours and the bins'
// paging. No drawing here; the activity draws from it.
#include <cstdint>
#include <vector>

#include "Creative/studiouserfile.h"

namespace calendarpage {

constexpr int32_t kFirstSticker = 16250;
constexpr int32_t kLastSticker = 16389;
constexpr int32_t kFirstMark = 16700;
constexpr int32_t kLastMark = 16747;
constexpr int32_t kFirstBigMark = 16736;
constexpr int32_t kMaxStickers = CalendarPage::kStickers;
constexpr int32_t kMaxMarks = 70;
// The marks the page puts on the birthday's cell.
constexpr int16_t kBirthdayMarks[2] = {16707, 16705};
constexpr int32_t kFirstSlot = 1;
constexpr int32_t kLastSlot = 14;
// The picture area: stickers lie here, own pictures are drawn here.
constexpr int32_t kPictureLeft = 5;
constexpr int32_t kPictureTop = 5;
constexpr int32_t kPictureRight = 490;
constexpr int32_t kPictureBottom = 350;
constexpr int32_t kCellWidth = 69;

struct MonthPage {
    int32_t slot = 0;  // 0: not yet in the record
    int32_t monthIndex = 0;
    int32_t year = 0;
    int32_t theme = 0;
    int32_t markCount = 0;
    std::vector<CalendarSticker> stickers;  // in list order, ids never 0
    CalendarCell cells[CalendarPage::kRows][CalendarPage::kColumns] = {};
};

bool isBigMark(int32_t id);
// The slot holding the month, or 0 (none while byte 58 is 0).
int32_t findSlot(const StudioUserRecord& record, int32_t monthIndex, int32_t year);
// Reads slot `slot`, keeping only stickers with a sticker id and a centre
// inside the picture area (at most 30) and marks with a mark id in the
// right field; the mark count is the stored one (0-70).
MonthPage readPage(const StudioUserRecord& record, int32_t slot);
// Writes the page into its slot, or into the slot after byte 58 (14 wraps
// to 1) when it has none, storing that slot in byte 58 and in the page.
// At most 30 stickers; nothing outside the slot's 780 bytes is touched
// besides byte 58.
void writePage(StudioUserRecord& record, MonthPage& page);

// The built-in theme a new page of the month gets.
int32_t defaultTheme(int32_t monthIndex, bool allProducts, bool firstProduct);
// The background colour index of a sticker set 0-13.
int32_t backgroundColour(int32_t stickerSet);
// The sticker set of a theme: itself below 14, else theme mod 14.
int32_t stickerSetOf(int32_t theme);

// The day in row r, column c for a month whose 1st falls on weekday w
// (may be outside 1..days).
inline int32_t cellDay(int32_t w, int32_t r, int32_t c)
{
    return 1 - w + 7 * r + c;
}
// The day a cell stands for besides its own (23/30, 24/31), or 0.
int32_t secondDay(int32_t w, int32_t days, int32_t day);
struct GridHit {
    int32_t row = -1;
    int32_t column = -1;
    int32_t day = 0;  // 0: no day hit
};
// The day under (x, y) in a grid with its origin at (left, top) and
// rows `rowHeight` high; the right part of a shared cell (x + 40 on)
// gives the second day.
GridHit hitDay(int32_t w, int32_t days, int32_t left, int32_t top, int32_t rowHeight, int32_t x, int32_t y);

// The bins' first ids after a page step of `direction` (+1 or -1).
int32_t nextStickerBinFirst(int32_t first, int32_t direction);
int32_t nextMarkBinFirst(int32_t first, int32_t direction);
// Bin sticker id k (0-3) of a bin starting at `first`, across the wrap.
int32_t stickerBinId(int32_t first, int32_t k);

} // namespace calendarpage
