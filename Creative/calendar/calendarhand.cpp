// The calendar's stickers and day marks in hand: taken from the bins or
// picked up from the page, dragged under the pointer with the mouse
// captured, and dropped on the picture, in a cell, or off the page (gone,
// with the host's reaction). Every drop marks the page and its picture
// changed.
#include <algorithm>

#include "Creative/calendar/calendar.h"
#include "Creative/dates.h"
#include "Creative/studioanimations.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "omlink.h"
#include "omrect.h"

namespace {

// A sticker on the page has the id of its bin sticker less 200: 16450 in the bin is 16250 on the
// page.
constexpr int32_t kFirstPlacedSticker = 16250;
constexpr int32_t kLastPlacedSticker = 16449;
constexpr int32_t kFirstBinSticker = 16450;
constexpr int32_t kLastBinSticker = 16589;
constexpr int32_t kStickerDepth = 1;
// A mark in hand passes over the stickers at 1 and the month arrows at 100, but stays below the
// title and host spots at 600.
constexpr int32_t kMarkDepth = 300;
constexpr int32_t kStageWidth = 640;
constexpr int32_t kStageHeight = 480;

// True for marks centred at 34 from the cell's left edge; the others are centred at 17.
bool centredMark(int32_t id)
{
    return calendarpage::isBigMark(id) || id == 16733 || id == 16735;
}

} // namespace

// Gives a default point when there is no stage. The button state is asked for but not used.
OMPoint CalendarActivity::pointer() const
{
    uint32_t buttons = 0;
    return studioStage ? studioStage->getMousePoint(&buttons) : OMPoint();
}

// Queues the host's reaction, an index into the reaction lists. State 9 says it at a later step,
// once the narrator is silent.
void CalendarActivity::react(int32_t reaction)
{
    calendarRun().reaction = reaction;
    state_ = 9;
}

// An animation taken off the page: out of sight and deaf at once, deleted
// at the next idle pass (it may be the one whose link is running).
void CalendarActivity::discard(StudioAnimation* animation)
{
    if (!animation)
        return;
    animation->captureMouse(false, false);
    // Links are cut because they may carry the address of a Sticker that the caller erases right
    // after this.
    animation->setMouseDownLink(nullptr);
    animation->setMouseUpLink(nullptr);
    animation->setDragLink(nullptr);
    animation->setFlyOnLink(nullptr);
    animation->setFlyOffLink(nullptr);
    animation->setSoundURL(nullptr);
    animation->stop();
    animation->setTouchy(0);
    animation->hide();
    // From here the list owns the animation. The caller must forget its pointer and not discard it
    // again, or it would be deleted twice.
    discarded_.push_back(animation);
}

// A bin id takes a new sticker. A placed id means one of two things: with nothing being dragged,
// the sticker pressSticker has just noted is picked up; during a drag, the item in hand is
// dropped.
void CalendarActivity::stickerClick(int32_t c)
{
    if (c >= kFirstBinSticker && c <= kLastBinSticker) {
        takeSticker(c);
        return;
    }
    if (c < kFirstPlacedSticker || c > kLastPlacedSticker)
        return;
    if (stickerInHand_ && !dragging_) {
        // The placed sticker comes off the page into the hand.
        stickerPickup_ = pointer();
        // The id is copied first because erasing the list entry frees the Sticker. A fresh copy
        // then takes its place in hand, and stickerCount_ stays as it is, since this sticker was
        // counted when it left the bin.
        const int32_t id = stickerInHand_->id;
        const auto at = std::find_if(stickers_.begin(), stickers_.end(),
                                     [this](const auto& s) { return s.get() == stickerInHand_; });
        if (at != stickers_.end()) {
            discard((*at)->animation);
            stickers_.erase(at);
        }
        stickerInHand_ = nullptr;
        createSticker(id, stickerPickup_.x(), stickerPickup_.y(), true);
    } else if (dragging_) {
        drop();
    }
}

// The place is counted before the sticker exists and given back if the page is full or the sticker
// cannot be made. A full page brings reaction 4.
void CalendarActivity::takeSticker(int32_t binId)
{
    setHint(0);
    if (++stickerCount_ > calendarpage::kMaxStickers) {
        --stickerCount_;
        react(4);
        return;
    }
    stickerPickup_ = pointer();
    playSoundOnce(int16_t(binId), currentSoundOwner);
    if (!createSticker(binId - 200, stickerPickup_.x(), stickerPickup_.y(), true))
        --stickerCount_;
}

// Copies the loaded animation, so several stickers of one kind can lie on the page. Returns null,
// with nothing added, when the animation is not found. The result belongs to stickers_.
CalendarActivity::Sticker* CalendarActivity::createSticker(int32_t id, int32_t centreX, int32_t centreY, bool inHand)
{
    createAnimationWithSounds(int16_t(id), group_);
    StudioAnimation* source = getAnimation(int16_t(id), group_);
    if (!source)
        return nullptr;
    auto sticker = std::make_unique<Sticker>();
    Sticker* s = sticker.get();
    s->animation = new StudioAnimation(*source);
    s->id = id;
    StudioAnimation* a = s->animation;
    a->showVisibleFrame(1, true);
    a->setTouchy(1);
    a->show();
    const int32_t w = a->getImageWidth(0);
    const int32_t h = a->getImageHeight(0);
    // The position is the top left corner: a centre of 300 and a width of 41 give 300 - 20 = 280.
    s->x = centreX - w / 2;
    s->y = centreY - h / 2;
    a->setPosition(s->x, s->y);
    a->setZ(kStickerDepth);
    // The links keep the Sticker's address. It stays valid while stickers_ grows, because the list
    // holds pointers and the Sticker itself does not move.
    const OMMethodLink<CalendarActivity> press(this, &CalendarActivity::pressSticker, reinterpret_cast<intptr_t>(s));
    a->setMouseDownLink(&press);
    handLinks(a, id);
    const OMMethodLink<CalendarActivity> sound(this, &CalendarActivity::stickerSound, reinterpret_cast<intptr_t>(s));
    a->setSoundURL(&sound);
    stickers_.push_back(std::move(sticker));
    // In hand, the sticker takes the mouse and dragging starts. Otherwise it counts as placed at
    // once and its animation runs.
    if (inHand) {
        stickerInHand_ = s;
        a->captureMouse(true, true);
        dragging_ = true;
    } else {
        s->placed = true;
        stickerInHand_ = nullptr;
        a->resume();
    }
    return s;
}

// A sticker still in hand is silent; a placed one plays its sound when its animation is at
// position 1.
void CalendarActivity::stickerSound(intptr_t sticker)
{
    const auto* s = reinterpret_cast<const Sticker*>(sticker);
    if (s->placed && s->animation->getPosition() == 1)
        playSoundOnce(int16_t(s->id), currentSoundOwner);
}

// Noting the sticker without setting dragging_ is what tells stickerClick to pick it up. If an
// item is already in hand the note is left alone and the press leads to a drop.
void CalendarActivity::pressSticker(intptr_t sticker)
{
    if (!stickerInHand_) {
        stopTalkers();
        restartIdleTimer();
        stickerInHand_ = reinterpret_cast<Sticker*>(sticker);
    }
    // Must stay the last statement: the click may erase this Sticker and put a new one in hand.
    click(reinterpret_cast<Sticker*>(sticker)->id);
}

// Shared by stickers and marks. The four handlers ignore the id they are given and work on
// whatever is in hand.
void CalendarActivity::handLinks(StudioAnimation* animation, int32_t id)
{
    const OMMethodLink<CalendarActivity> up(this, &CalendarActivity::handRelease, id);
    const OMMethodLink<CalendarActivity> drag(this, &CalendarActivity::handDrag, id);
    const OMMethodLink<CalendarActivity> on(this, &CalendarActivity::handFlyOn, id);
    const OMMethodLink<CalendarActivity> off(this, &CalendarActivity::handFlyOff, id);
    animation->setMouseUpLink(&up);
    animation->setDragLink(&drag);
    animation->setFlyOnLink(&on);
    animation->setFlyOffLink(&off);
}

// The item in hand follows the pointer; off the stage it is dropped.
void CalendarActivity::handDrag(intptr_t)
{
    const OMPoint p = pointer();
    if (!OMRect(0, 0, kStageWidth, kStageHeight).contains(p)) {
        drop();
        return;
    }
    // A sticker's position is also kept in its record, since it stays where it is dropped. A mark
    // ends up in a cell, so just its animation moves.
    if (stickerInHand_ && dragging_) {
        StudioAnimation* a = stickerInHand_->animation;
        stickerInHand_->x = p.x() - a->getImageWidth(0) / 2;
        stickerInHand_->y = p.y() - a->getImageHeight(0) / 2;
        a->setPosition(stickerInHand_->x, stickerInHand_->y);
    } else if (markInHand_ && dragging_) {
        StudioAnimation* a = markInHand_->animation;
        a->setPosition(p.x() - a->getImageWidth(0) / 2, p.y() - a->getImageHeight(0) / 2);
    }
}

// Released where it was picked up, the item stays in hand.
void CalendarActivity::handRelease(intptr_t)
{
    if (!dragging_)
        return;
    // This lets the child click to pick up, move without holding the button, and click again to
    // drop. Picked up and released at (300, 200), the item stays; a release elsewhere drops it.
    const OMPoint pickup = stickerInHand_ ? stickerPickup_ : markPickup_;
    if (pointer() != pickup)
        drop();
}

// Takes the mouse capture again when the pointer comes back over the item being dragged.
void CalendarActivity::handFlyOn(intptr_t)
{
    if (!dragging_)
        return;
    if (stickerInHand_)
        stickerInHand_->animation->captureMouse(true, true);
    else if (markInHand_)
        markInHand_->animation->captureMouse(true, true);
}

// The pointer has left the item, so the capture is let go before the drop is worked out from the
// pointer's place.
void CalendarActivity::handFlyOff(intptr_t)
{
    if (!dragging_)
        return;
    if (stickerInHand_)
        stickerInHand_->animation->captureMouse(false, false);
    else if (markInHand_)
        markInHand_->animation->captureMouse(false, false);
    drop();
}

void CalendarActivity::drop()
{
    const OMPoint p = pointer();
    if (stickerInHand_)
        dropSticker(p);
    else if (markInHand_)
        dropMark(p);
}

// On the picture the sticker stays; anywhere else it goes, and over the
// host or the grid the host says so.
void CalendarActivity::dropSticker(const OMPoint& p)
{
    // The local pointer keeps the sticker reachable after stickerInHand_ is cleared below.
    Sticker* s = stickerInHand_;
    pageChanged_ = true;
    pictureChanged_ = true;
    // With this false, handRelease and handFlyOff return at once, so the same sticker is not
    // dropped twice. The press link stays, so a placed sticker can be picked up again.
    dragging_ = false;
    s->animation->setDragLink(nullptr);
    s->animation->captureMouse(false, false);
    stickerInHand_ = nullptr;
    if (pictureRect_.contains(p)) {
        s->placed = true;
        s->animation->resume();
        return;
    }
    const auto at = std::find_if(stickers_.begin(), stickers_.end(), [s](const auto& e) { return e.get() == s; });
    if (at != stickers_.end()) {
        discard(s->animation);
        stickers_.erase(at);
    }
    // The sticker has left the page, so its place is free again. Away from both the host and the
    // grid it goes without a reaction.
    --stickerCount_;
    if (hostRect_.contains(p))
        react(0);
    else if (gridRect_.contains(p))
        react(2);
}

// Takes a mark from the bin. A pointer inside the grid makes it a grid click instead. The mark is
// counted first and counted off again when the page is full or the mark cannot be made.
void CalendarActivity::markTaken(int32_t id)
{
    setHint(3);
    const OMPoint p = pointer();
    if (gridRect_.contains(p)) {
        gridClick();
        return;
    }
    if (++monthPage_.markCount > calendarpage::kMaxMarks) {
        --monthPage_.markCount;
        react(4);
        return;
    }
    markPickup_ = p;
    createMarkInHand(id, p);
    if (!markInHand_)
        --monthPage_.markCount;
}

// Does not touch the count: markTaken has already added one, and a mark lifted from a cell was
// counted before. On failure markInHand_ is not set, which both callers test.
void CalendarActivity::createMarkInHand(int32_t id, const OMPoint& p)
{
    createAnimationWithSounds(int16_t(id), group_);
    StudioAnimation* source = getAnimation(int16_t(id), group_);
    if (!source)
        return;
    markInHand_ = std::make_unique<Sticker>();
    markInHand_->id = id;
    StudioAnimation* a = new StudioAnimation(*source);
    markInHand_->animation = a;
    a->setTouchy(1);
    a->show();
    a->setZ(kMarkDepth);
    a->setPosition(p.x() - a->getImageWidth(0) / 2, p.y() - a->getImageHeight(0) / 2);
    handLinks(a, id);
    a->captureMouse(true, true);
    dragging_ = true;
}

// A click in the grid: with a mark in hand it drops it; on a cell's mark
// it takes it up; otherwise it names the day under the pointer (the
// narrator's state 6). A click beside the month's days keeps the day
// named before.
void CalendarActivity::gridClick()
{
    if (dragging_) {
        drop();
        return;
    }
    // Kept before the mark is taken, so that releasing the button on the same spot leaves the mark
    // in hand.
    markPickup_ = pointer();
    if (!takeMarkFromCell(markPickup_))
        state_ = 6;
}

// Finds the cell under the pointer and lifts the mark drawn there, clearing its field. If no mark
// is hit, the day and column are kept for the narrator. Returns true when a mark is now in hand.
bool CalendarActivity::takeMarkFromCell(const OMPoint& p)
{
    const int32_t days = daysInMonth(shownYear_, shownMonth_ - 1);
    const calendarpage::GridHit hit =
        calendarpage::hitDay(firstWeekday_, days, gridRect_.left(), gridRect_.top(), 25, p.x(), p.y());
    bool taken = false;
    if (hit.day != 0) {
        CalendarCell& cell = monthPage_.cells[hit.row][hit.column];
        const int32_t x = gridRect_.left() + hit.column * calendarpage::kCellWidth;
        const int32_t y = gridRect_.top() + hit.row * 25;
        // A mark's rectangle where it is drawn in the cell.
        auto under = [&](int32_t id) {
            createAnimationWithSounds(int16_t(id), group_);
            StudioAnimation* mark = getAnimation(int16_t(id), group_);
            if (!mark)
                return false;
            const int32_t w = mark->getImageWidth(0);
            const int32_t h = mark->getImageHeight(0);
            // In a cell whose left edge is 100, a mark 20 wide centred at 17 covers 107 to 127.
            // The rest of the cell still names the day.
            const int32_t cx = x + (centredMark(id) ? 34 : 17);
            return OMRect(cx - w / 2, y + 12 - h / 2, cx - w / 2 + w, y + 12 - h / 2 + h).contains(p);
        };
        // Cleared first, so that a mark found but not loaded does not make the narrator name an
        // older day.
        clickedDay_ = 0;
        clickedColumn_ = 0;
        int32_t id = 0;
        // The birthday's mark there is the page's own, never counted.
        const int32_t first = calendarpage::cellDay(firstWeekday_, hit.row, hit.column);
        // The cell's second day is tested as well, because the birthday may be either of the two.
        const bool birthdayCell =
            isBirthday(first) || isBirthday(calendarpage::secondDay(firstWeekday_, days, first));
        bool pagesOwn = false;
        // The small mark is tried first because dropMark draws it over the big one.
        if (cell.smallMark != 0 && under(cell.smallMark)) {
            id = cell.smallMark;
            pagesOwn = birthdayCell &&
                       (id == calendarpage::kBirthdayMarks[0] || id == calendarpage::kBirthdayMarks[1]);
            cell.smallMark = 0;
            // Erasing clears the cell, so the mark that stays has to be drawn again.
            eraseCell(x, y);
            if (cell.bigMark != 0)
                drawMark(cell.bigMark, x, y, backgroundCanvas());
        } else if (cell.bigMark != 0 && under(cell.bigMark)) {
            id = cell.bigMark;
            cell.bigMark = 0;
            eraseCell(x, y);
            if (cell.smallMark != 0)
                drawMark(cell.smallMark, x, y, backgroundCanvas());
        }
        // A mark of the page's own is flagged here, so that countMarkOff leaves the count alone if
        // it is later thrown away.
        if (id != 0) {
            createMarkInHand(id, p);
            taken = markInHand_ != nullptr;
            if (taken)
                markInHand_->counted = !pagesOwn;
        } else {
            clickedDay_ = hit.day;
            clickedColumn_ = hit.column;
        }
    }
    // Runs last, after the cell has been erased and its remaining mark drawn.
    drawGrid(true, backgroundCanvas());
    return taken;
}

// In a cell of the month the mark takes its field (small or big) and is
// drawn; outside the grid it goes, and over the host or the picture the
// host says so.
void CalendarActivity::dropMark(const OMPoint& p)
{
    pageChanged_ = true;
    pictureChanged_ = true;
    dragging_ = false;
    // Empties the hand at once, while the local keeps the id and the counted flag until the end of
    // the drop.
    std::unique_ptr<Sticker> mark = std::move(markInHand_);
    mark->animation->setDragLink(nullptr);
    mark->animation->captureMouse(false, false);
    // The animation goes in every case. A mark that lands in a cell lives on as an id in the cell
    // and as drawing on the background.
    discard(mark->animation);
    if (!gridRect_.contains(p)) {
        countMarkOff(*mark);
        if (hostRect_.contains(p))
            react(0);
        else if (pictureRect_.contains(p))
            react(1);
        return;
    }
    const int32_t days = daysInMonth(shownYear_, shownMonth_ - 1);
    const calendarpage::GridHit hit =
        calendarpage::hitDay(firstWeekday_, days, gridRect_.left(), gridRect_.top(), 25, p.x(), p.y());
    // Inside the grid but on no day of this month, the mark is lost and the host says nothing.
    if (hit.day == 0) {
        countMarkOff(*mark);
        drawGrid(true, backgroundCanvas());
        return;
    }
    playSoundOnce(int16_t(mark->id), currentSoundOwner);
    CalendarCell& cell = monthPage_.cells[hit.row][hit.column];
    const int32_t x = gridRect_.left() + hit.column * calendarpage::kCellWidth;
    const int32_t y = gridRect_.top() + hit.row * 25;
    OMCanvas* bg = backgroundCanvas();
    if (!calendarpage::isBigMark(mark->id)) {
        // Without a big mark the cell is erased to remove a former small one. With one, the big
        // mark is drawn again first and the new small mark on top.
        if (cell.bigMark == 0)
            eraseCell(x, y);
        cell.smallMark = mark->id;
        if (cell.bigMark != 0)
            drawMark(cell.bigMark, x, y, bg);
        drawMark(cell.smallMark, x, y, bg);
    } else {
        // A former big mark is erased before the new one is drawn. A small mark in the cell is
        // then drawn again so that it stays on top.
        if (cell.bigMark != 0)
            eraseCell(x, y);
        cell.bigMark = mark->id;
        drawMark(cell.bigMark, x, y, bg);
        if (cell.smallMark != 0)
            drawMark(cell.smallMark, x, y, bg);
    }
    drawGrid(true, bg);
}

// The item in hand when the calendar goes: the capture is let go and the
// item, never dropped, is not on the page.
void CalendarActivity::releaseHand()
{
    // A placed sticker that was merely pressed is still on the page: the hand forgets it and the
    // count stays. One not yet placed is removed and counted off.
    if (stickerInHand_ && !stickerInHand_->placed) {
        Sticker* s = stickerInHand_;
        const auto at = std::find_if(stickers_.begin(), stickers_.end(), [s](const auto& e) { return e.get() == s; });
        if (at != stickers_.end()) {
            discard(s->animation);
            stickers_.erase(at);
        }
        --stickerCount_;
    }
    stickerInHand_ = nullptr;
    if (markInHand_) {
        // The animation is handed over and the count settled before reset frees the record both of
        // them read. With an empty hand this is skipped, so leave and saveWork can both call here.
        discard(markInHand_->animation);
        countMarkOff(*markInHand_);
        markInHand_.reset();
    }
    dragging_ = false;
}

void CalendarActivity::countMarkOff(const Sticker& mark)
{
    if (mark.counted && monthPage_.markCount > 0)
        --monthPage_.markCount;
}
