// Free painting's painting side: the click dispatcher, the tools and their
// strokes, undo, the colour slots and the custom colour, and the stamps
// and word pictures carried onto the picture.
#include <cstdlib>
#include <string>

#include "Creative/freeform/freeform.h"
#include "Creative/painttools.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/randombag.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/studiomain.h"
#include "Creative/studioworld.h"
#include "Creative/talkingcharacter.h"
#include "host/system/eventlog.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "omlink.h"
#include "omnfnt.h"
#include "omresfile.h"
#include "omtcursor.h"
#include "omwave.h"
#include "rhotspot.h"

namespace {

// The per-tool resources run in step with the tool index 0 to 4, which is added to a base: tool 2
// has sound and cursor 17012, brush 17022 and selection clip 17112. Reordering the tools means
// renumbering all of these.
constexpr int16_t kFirstToolSound = 17010;
constexpr int16_t kFirstToolCursor = 17010;
constexpr int16_t kFirstBrush = 17020;
constexpr int16_t kDefaultCursor = 9;
constexpr int16_t kUndo = 17051;
constexpr int16_t kUndoClip = 17115;
constexpr int16_t kStampClip = 17050;
constexpr int16_t kFirstToolClip = 17110;
constexpr int32_t kBlendHalf = 6;
// The held stamp and the full-screen hot spot that catches its drop press get neighbouring depths,
// far from the depth 1 that stamps have at rest.
constexpr int32_t kHeldDepth = 100;
constexpr int32_t kCatcherDepth = 99;
// Plain hot spots 1110 to 1114 stand for tools 0 to 4; click turns them into the list positions of
// the tool buttons.
constexpr int32_t kFirstPlainTool = 1110;
constexpr int32_t kLastPlainTool = 1114;

// The row comes from productRow and the column is the set index. Sets 0 to 2 are the same in every
// row; only the word sets 3 and 4 differ. Set 0 fills one stamp page alone, sets 1 and 2 share the
// other.
constexpr int16_t kSetIds[3][5] = {
    {17200, 17210, 17220, 17230, 17240},
    {17200, 17210, 17220, 17231, 17241},
    {17200, 17210, 17220, 17232, 17242},
};

// Word clips, pair n for position n + 1: first for set 3, second for set 4.
constexpr int16_t kWordClips[3][21][2] = {
    {{17400, 17400}, {17402, 17402}, {17404, 17404}, {17406, 17406}, {17408, 17409}, {17410, 17411}, {17412, 17413},
     {17414, 17415}, {17416, 17417}, {17418, 17419}, {17420, 17421}, {17422, 17423}, {17424, 17425}, {17426, 17427},
     {17428, 17429}, {17430, 17431}, {17432, 17433}, {17434, 17435}, {17436, 17437}, {17438, 17439}, {17440, 17442}},
    {{17400, 17400}, {17402, 17402}, {17404, 17404}, {17406, 17406}, {17408, 17409}, {17410, 17411}, {17412, 17413},
     {17432, 17433}, {17443, 17444}, {17445, 17446}, {17447, 17448}, {17449, 17450}, {17451, 17452}, {17453, 17454},
     {17455, 17456}, {17457, 17441}, {17458, 17459}, {17460, 17461}, {17419, 17442}, {17415, 17420}, {17414, 17429}},
    {{17400, 17400}, {17402, 17402}, {17404, 17404}, {17406, 17406}, {17408, 17409}, {17410, 17411}, {17412, 17413},
     {17432, 17433}, {17443, 17444}, {17445, 17446}, {17447, 17448}, {17449, 17450}, {17451, 17452}, {17453, 17454},
     {17455, 17456}, {17457, 17441}, {17414, 17415}, {17416, 17417}, {17418, 17419}, {17420, 17421}, {17422, 17423}},
};

// Which row of the set and clip tables the installed products choose.
int32_t productRow()
{
    // Flag 2 decides first: without it the row is 0 whatever flag 0 says. The same row indexes
    // kSetIds and kWordClips, so the spoken word stays matched to the picture shown.
    if (!productFlags[2])
        return 0;
    return productFlags[0] ? 2 : 1;
}

bool isSwatchId(int32_t id)
{
    // The range is wider than the slots: it holds two runs, from 17060 and from 17080, and click
    // drops ids such as 17075 that give no valid slot.
    return id >= 17060 && id <= 17099;
}

bool isToolId(int32_t id)
{
    return id >= 17100 && id <= 17119;
}

// The rectangles share at least one pixel.
bool overlap(const OMRect& a, const OMRect& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

StudioUserRecord* tipRecord()
{
    // Null without a user file, so callers test it before they set a tip bit. After a change they
    // also set recordChanged on the same file.
    return studioUserFile ? &studioUserFile->record : nullptr;
}

} // namespace

StudioAnimation* FreeformActivity::entryAt(int32_t position)
{
    // Gives null for a negative position or before the screen exists, so the result has to be
    // tested.
    return screen_ && position >= 0 ? screen_->getObjectSprite(position, 0) : nullptr;
}

void FreeformActivity::click(intptr_t value)
{
    if (leaving_)
        return;
    stopGuide();
    restartIdleTimer();
    // With a stamp in hand every click is a drop, whatever its value. This test has to come before
    // the decoding below, since the stamp's hot spot sends 0, which would otherwise be taken for
    // list position 0.
    if (held_ >= 0) {
        dropStamp();
        return;
    }
    const int32_t v = int32_t(value);
    // 9900 is no list position, so it is handled before the lookup. Only guide state 4 reacts, by
    // moving to 7; in other states the click has no effect beyond the guide and timer calls above.
    if (v == kGuideAreaClick) {
        if (guideState_ == 4)
            guideState_ = 7;
        return;
    }
    if (v < 0) {
        startStroke();
        return;
    }
    int32_t position = v;
    // Click 1112, for example, becomes firstTool_ + 2, so a plain hot spot and the tool button
    // itself take the same path from here on.
    if (v >= kFirstPlainTool && v <= kLastPlainTool) {
        if (firstTool_ < 0)
            return;
        position = firstTool_ + v - kFirstPlainTool;
    }
    const int16_t id = screen_->getObjectId(position);
    if (id <= 0)
        return;
    if (isToolId(id)) {
        if (firstTool_ >= 0)
            selectTool(position - firstTool_);
        return;
    }
    if (isSwatchId(id)) {
        // Both runs of ids lead to the same slots: 17063 and 17083 each give slot 3. An id past
        // the eleven slots, such as 17075 with 15, chooses nothing but still goes on to
        // buttonAction.
        const int32_t s = id - (id >= 17080 ? 17080 : 17060);
        if (s < kColourSlots)
            chooseSlot(s, id);
    } else if (id == kUndo) {
        if (StudioAnimation* button = entryAt(position))
            button->resume();
        // The fill is cancelled before the pictures change places, so that one still under way
        // does not go on working in the exchanged picture.
        cancelFill();
        restore();
        playSoundOnce(kUndoClip, soundOwner_);
    }
    buttonAction(position, id);
}

void FreeformActivity::pointerEnters(intptr_t value)
{
    // A held stamp keeps the cursor and the button frames as they are. Otherwise a negative value
    // means the picture area and gives the tool's cursor, and any other value is a position shown
    // in frame 2; pointerLeaves puts back the default cursor or frame 1.
    if (held_ >= 0)
        return;
    if (value < 0)
        setStudioCursor(int16_t(kFirstToolCursor + tool_));
    else
        showPosition(int32_t(value), 2);
}

void FreeformActivity::pointerLeaves(intptr_t value)
{
    if (held_ >= 0)
        return;
    if (value < 0)
        setStudioCursor(kDefaultCursor);
    else
        showPosition(int32_t(value), 1);
}

void FreeformActivity::selectTool(int32_t t)
{
    if (t == tool_ || t < 0 || t >= kToolCount)
        return;
    // The old button goes back to frame 1 while tool_ still names it; only then does tool_ change.
    showPosition(firstTool_ + tool_, 1);
    tool_ = t;
    showPosition(firstTool_ + tool_, 2);
    // trackMouse offsets the pointer by half of brushSize_ and dab marks an area of that size, so
    // it has to follow the tool. If the brush is absent the previous size stays.
    if (StudioAnimation* brush = brushes_[tool_])
        brushSize_ = OMRect(0, 0, brush->getImageWidth(0), brush->getImageHeight(0));
    playSoundOnce(int16_t(kFirstToolClip + t), soundOwner_);
}

void FreeformActivity::startStroke()
{
    // A press during a stroke is ignored; a second capture here would replace the undo picture
    // with a half-painted one.
    if (stroke_)
        return;
    // The snapshot is taken before anything is painted. This method only opens the stroke; the
    // painting happens in later trackMouse passes.
    capture();
    stopToolSound();
    if (StudioUserRecord* r = tipRecord()) {
        if (tool_ == 2)
            r->paintingTips[1] = uint8_t(r->paintingTips[1] | 0x40);
        // The low five bits hold one bit for each tool used, and 0x40 is added once all five are
        // set. With 0x1B stored, a stroke with tool 2 gives 0x1F, which then becomes 0x5F.
        r->paintingTips[0] = uint8_t(r->paintingTips[0] | (1 << tool_));
        if ((r->paintingTips[0] & 0x1F) == 0x1F)
            r->paintingTips[0] = uint8_t(r->paintingTips[0] | 0x40);
        studioUserFile->recordChanged = 1;
    }
    playToolSound();
    stroke_ = true;
}

// Once per run-loop pass: the held stamp follows the pointer; over the
// picture a stroke in progress paints. The pointer is the stage's last one,
// whatever message the pass follows.
void FreeformActivity::trackMouse()
{
    const OMPoint mouse = OMTrinketWorld::getLastMousePoint();
    // The stamp is centred on the pointer with the half sizes that pickStampSet measured. The
    // early return keeps a held stamp from painting a stroke as well.
    if (held_ >= 0) {
        if (StudioAnimation* stamp = sets_[held_])
            stamp->setPosition(mouse.x() - halfWidth_, mouse.y() - halfHeight_);
        modified_ = true;
        return;
    }
    // Leaving the picture ends the stroke for good: coming back with the button still down paints
    // nothing, because only a new press sets stroke_ again.
    if (!pictureArea_.contains(mouse)) {
        endStroke();
        setStudioCursor(kDefaultCursor);
        return;
    }
    setStudioCursor(int16_t(kFirstToolCursor + tool_));
    if (studioCursor)
        if (OMAnimation* cursor = studioCursor->getAnimation())
            cursor->replaceColor(kPlaceholder, getCurrentColour(), -2);
    int32_t x = mouse.x();
    int32_t y = mouse.y();
    // Brush images are drawn from their top left corner, so the point moves up and left by half
    // the brush: a 20 by 20 brush with the pointer at (100, 80) is drawn from (90, 70). Tool 0 is
    // left out and draws with its corner at the pointer.
    if (tool_ != 0) {
        x -= brushSize_.width() / 2;
        y -= brushSize_.height() / 2;
    }
    paintStep(x, y);
}

void FreeformActivity::endStroke()
{
    if (stroke_) {
        stopToolSound();
        stroke_ = false;
    }
    // Forgetting the last point makes the next stroke begin with a dab of its own instead of a
    // line from where this one stopped. This and endBlend run even when no stroke was open, so
    // repeated calls do no harm to the stroke state.
    remembered_ = false;
    endBlend();
}

void FreeformActivity::paintStep(int32_t x, int32_t y)
{
    // The release of the button is noticed here by polling, once per pass over the picture, and
    // not through a click value.
    if (!isMouseButtonDown())
        endStroke();
    if (!stroke_ || !background_)
        return;
    modified_ = true;
    switch (tool_) {
    case 1:
        // One press starts one fill, so the stroke closes at once; otherwise each pass with the
        // button down would start another. As endStroke then finds no open stroke, it does not cut
        // off the fill's sound.
        stroke_ = false;
        startFill(x, y, getCurrentColour(), background_, pictureArea_);
        break;
    case 4:
        // Tool 4 dabs at every pass, even with the pointer at rest, and leaves gaps when the
        // pointer moves fast, because its points are never joined.
        dab(x, y);
        break;
    default:
        // The first pass of a stroke has no earlier point, so it dabs where it is and remembers
        // the place; later passes join from there.
        if (!remembered_) {
            remembered_ = true;
            lastX_ = x;
            lastY_ = y;
            dab(x, y);
        } else {
            join(x, y);
        }
        break;
    }
}

void FreeformActivity::dab(int32_t x, int32_t y)
{
    // Tool 3 paints without a brush image: it blends a square reaching 6 pixels each way from the
    // point. The other tools that get here stamp frame 0 of their brush.
    if (tool_ == 3) {
        const OMRect square(x - kBlendHalf, y - kBlendHalf, x + kBlendHalf, y + kBlendHalf);
        blendStep(square, background_, pictureArea_);
        markForRedraw(square);
        return;
    }
    StudioAnimation* brush = brushes_[tool_];
    if (!brush)
        return;
    brush->drawImageTo(0, x, y, background_, pictureArea_);
    // The paint goes into the background canvas, so the touched area has to be marked before the
    // change can show on the stage.
    markForRedraw(OMRect(x, y, x + brushSize_.width(), y + brushSize_.height()));
}

// A Bresenham walk from the remembered point to (x2, y2) that dabs every
// third pixel; the end point is dabbed by a later step.
void FreeformActivity::join(int32_t x2, int32_t y2)
{
    // lx and ly are the next place to dab, x and y the walk itself, ox and oy the distance walked
    // since the last dab. From (0, 0) to (7, 0) the dabs fall at 0, 3 and 6, and 7 is only
    // remembered. With no movement the walk stops at once and nothing is painted.
    int32_t lx = lastX_;
    int32_t ly = lastY_;
    const int32_t dx = x2 - lx;
    const int32_t dy = y2 - ly;
    const int32_t sx = dx >= 0 ? 1 : -1;
    const int32_t sy = dy >= 0 ? 1 : -1;
    const int32_t ax = 2 * std::abs(dx);
    const int32_t ay = 2 * std::abs(dy);
    int32_t x = lx;
    int32_t y = ly;
    int32_t ox = 0;
    int32_t oy = 0;
    // Dabs first and moves afterwards, so the walk begins by dabbing the remembered point and
    // always stays one dab behind.
    auto dabAndMove = [&] {
        dab(lx, ly);
        lx += ox;
        ly += oy;
        ox = 0;
        oy = 0;
    };
    // The walk along the major axis m, the minor one n following.
    auto walk = [&](int32_t& m, int32_t m2, int32_t sm, int32_t am, int32_t& om, int32_t sn, int32_t an,
                    int32_t& on) {
        // The error term starts at minus half the doubled major distance, which centres the minor
        // steps. For 6 across and 2 down, am is 12, an is 4 and d starts at -6: it reaches 2 at
        // the second and fifth steps, and those two move down.
        int32_t d = -(am / 2);
        for (;;) {
            d += an;
            if (m == m2)
                break;
            if (d >= 0) {
                d -= am;
                on += sn;
            }
            m += sm;
            om += sm;
            // Multiplying by the direction makes the count positive, so walks to the left or
            // upwards also dab after three pixels.
            if (om * sm > 2)
                dabAndMove();
        }
    };
    // The longer axis leads, so the walk cannot skip pixels along it; equal distances go to the
    // vertical case.
    if (ay < ax)
        walk(x, x2, sx, ax, ox, sy, ay, oy);
    else
        walk(y, y2, sy, ay, oy, sx, ax, ox);
    // One or two pixels may be left over after the last full group of three; this dabs the pending
    // point and brings the position to the end.
    if (ox != 0 || oy != 0)
        dabAndMove();
    lastX_ = x2;
    lastY_ = y2;
}

void FreeformActivity::capture()
{
    if (!background_ || !snapshot_)
        return;
    // Only the picture area is copied, to the snapshot's origin. There is a single snapshot, so
    // each capture replaces the undo step before it.
    snapshot_->blt(background_, pictureArea_.left(), pictureArea_.top(), snapshot_->getWidth(),
                   snapshot_->getHeight(), 0, 0, host::SRCCOPY, nullptr);
    snapshotValid_ = true;
}

// Undo: the snapshot and the picture change places, so a second undo
// swaps them back. The picture is taken from the background canvas, not
// from the stage, whose off-screen picture also holds the drawn cursor.
void FreeformActivity::restore()
{
    if (!snapshotValid_ || !background_)
        return;
    const int32_t w = snapshot_->getWidth();
    const int32_t h = snapshot_->getHeight();
    // The exchange needs a third canvas: copying the snapshot straight over the background would
    // lose the current picture, which must become the new snapshot.
    OMMemCanvas shown(w, h, 8);
    shown.blt(background_, pictureArea_.left(), pictureArea_.top(), w, h, 0, 0, host::SRCCOPY, nullptr);
    background_->blt(snapshot_, 0, 0, w, h, pictureArea_.left(), pictureArea_.top(), host::SRCCOPY, nullptr);
    snapshot_->blt(&shown, 0, 0, w, h, 0, 0, host::SRCCOPY, nullptr);
    markForRedraw(pictureArea_);
}

void FreeformActivity::chooseSlot(int32_t s, int16_t id)
{
    if (StudioUserRecord* r = tipRecord()) {
        r->paintingTips[2] = uint8_t(r->paintingTips[2] | 0x40);
        studioUserFile->recordChanged = 1;
    }
    // The first eight slots have a clip numbered like their swatch, in either run of ids. Slots 8
    // to 10, the child's own mixes, get a randomly chosen clip numbered from 17070.
    const bool ownClip = (id >= 17060 && id <= 17067) || (id >= 17080 && id <= 17087);
    playSoundOnce(ownClip ? id : int16_t(17070 + randomExcept(4, -1)), soundOwner_);
    // The old swatch is reset while slot_ still points to it; colourPass then shows the new one in
    // frame 2.
    if (firstSwatch_ >= 0)
        showPosition(firstSwatch_ + slot_, 1);
    slot_ = s;
    colourPass();
}

void FreeformActivity::customColour()
{
    int32_t& custom = freeformRun().customSlot;
    // Coming from a fixed colour, the custom slot moves on in the circle 8, 9, 10, 8, so a new mix
    // replaces the one reached longest ago; from the starting value 10 the first mix goes into 8.
    // If a custom slot is already selected, that one is mixed again in place.
    if (slot_ < kFirstCustomSlot) {
        custom = custom >= kColourSlots - 1 ? kFirstCustomSlot : custom + 1;
        if (firstSwatch_ >= 0)
            showPosition(firstSwatch_ + slot_, 1);
        slot_ = custom;
    } else {
        custom = slot_;
    }
    // The mixer is only requested here, starting from the slot's present colour. takePanelColour
    // stores the result in the same slot, so customSlot must not change in between.
    pictureOptionsColour = colours_[custom];
    pictureOptionsMode = 2;
    pictureOptionsRequested = true;
    panelMode_ = 2;
}

// The mixer has closed: its colour goes into the custom slot.
void FreeformActivity::takePanelColour()
{
    // Zero means that no colour was taken: the slot keeps its old colour and nothing is rebuilt.
    if (pictureOptionsColour == 0)
        return;
    colours_[freeformRun().customSlot] = pictureOptionsColour;
    colourPass();
}

// Brushes, tool buttons, the custom swatch and the stamps are made again
// from their resources, so that the placeholder is there to recolour.
void FreeformActivity::colourPass()
{
    const uint8_t colour = getCurrentColour();
    for (int32_t i = 0; i < kToolCount; ++i) {
        // Cleared first, so that a brush that cannot be found stays null and is skipped by dab.
        brushes_[i] = nullptr;
        const int32_t at = screen_->findObject(int16_t(kFirstBrush + i));
        if (StudioAnimation* brush = at >= 0 ? screen_->getObjectSprite(at, -1) : nullptr) {
            brush->hide();
            brush->setTouchy(0);
            brush->replaceColor(kPlaceholder, colour, -2);
            brushes_[i] = brush;
        }
        if (firstTool_ < 0 || !isToolId(screen_->getObjectId(firstTool_ + i)))
            continue;
        StudioAnimation* button = screen_->getObjectSprite(firstTool_ + i, -1);
        if (!button)
            continue;
        button->replaceColor(kPlaceholder, colour, -2);
        // The remade button has lost its state, so the frame, touchability and press link are all
        // set again; the selected tool keeps frame 2.
        button->showVisibleFrame(i == tool_ ? 2 : 1, true);
        button->setTouchy(1);
        button->setVisible(1);
        const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, firstTool_ + i);
        button->setMouseDownLink(&press);
    }
    if (firstSwatch_ >= 0) {
        const int32_t custom = freeformRun().customSlot;
        StudioAnimation* swatch = isSwatchId(screen_->getObjectId(firstSwatch_ + custom))
                                      ? screen_->getObjectSprite(firstSwatch_ + custom, -1)
                                      : nullptr;
        // The custom swatch takes its own slot's colour, not the selected one, so it stays right
        // when a fixed colour is chosen. Only the current custom slot is remade here.
        if (swatch) {
            swatch->replaceColor(kPlaceholder, colours_[custom], -2);
            swatch->setTouchy(1);
            swatch->setVisible(1);
            const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, firstSwatch_ + custom);
            swatch->setMouseDownLink(&press);
        }
        showPosition(firstSwatch_ + slot_, 2);
    }
    rebuildSets();
    if (StudioAnimation* brush = brushes_[tool_])
        brushSize_ = OMRect(0, 0, brush->getImageWidth(0), brush->getImageHeight(0));
}

void FreeformActivity::rebuildSets()
{
    // Positions and page are read before the sets are removed, because the tests rely on the old
    // pointers. This keeps the child's place through a colour change; on the first call everything
    // starts at position 1 on the page of sets 1 and 2.
    const int32_t wordPosition = sets_[3] ? positions_[3] : 1;
    const int32_t upperPosition = upper_ >= 0 && sets_[upper_] ? positions_[upper_] : 1;
    const bool pageB = upper_ >= 0 && lower_ < 0;
    const int16_t* ids = kSetIds[productRow()];
    for (int32_t i = 0; i < kSetCount; ++i) {
        removeAnimation(ids[i], group_);
        sets_[i] = nullptr;
    }
    for (int32_t i = 0; i < kSetCount; ++i) {
        StudioAnimation* set = createAnimation(ids[i], group_);
        if (!set)
            continue;
        set->hide();
        set->replaceColor(kPlaceholder, getCurrentColour(), -2);
        set->setRectHitTest(1);
        const OMMethodLink<FreeformActivity> pick(this, &FreeformActivity::pickStampSet, i);
        set->setMouseDownLink(&pick);
        sets_[i] = set;
    }
    upper_ = pageB ? 0 : 1;
    lower_ = pageB ? -1 : 2;
    layOutStamps(upperPosition);
    layOutWords(wordPosition);
}

void FreeformActivity::layOutStamps(int32_t n)
{
    const OMRect& area = stampArea_;
    // A lone set is centred; a pair sits at one quarter and three quarters of the height. With the
    // area from 100 to 300, one stamp is centred at 200, two at 150 and 250.
    int32_t cy = (area.top() + area.bottom()) / 2;
    if (lower_ >= 0)
        cy -= area.height() / 4;
    auto place = [&](int32_t set, int32_t centreY) {
        StudioAnimation* stamp = set >= 0 ? sets_[set] : nullptr;
        if (!stamp)
            return;
        positions_[set] = n;
        // The frame is changed before the bounds are read, so that the centring uses the size of
        // the new picture.
        stamp->showVisibleFrame(n, true);
        const OMRect b = stamp->getBounds();
        stamp->setPosition((area.left() + area.right() - b.width()) / 2, centreY - b.height() / 2);
        stamp->setZ(1);
        stamp->setVisible(1);
        stamp->setTouchy(1);
    };
    place(upper_, cy);
    if (lower_ >= 0)
        place(lower_, cy + area.height() / 2);
}

void FreeformActivity::layOutWords(int32_t n)
{
    const OMRect& area = wordArea_;
    const int32_t quarter = area.height() / 4;
    // With an area starting at 0 and 200 high, the quarter is 50, the centres are 45 and 140, and
    // the captions start at 75 and 170.
    const int32_t c1 = (area.top() + area.bottom()) / 2 - quarter - 5;
    const int32_t c2 = c1 + area.height() / 2 - 5;
    const int32_t centres[2] = {c1, c2};
    for (int32_t k = 0; k < 2; ++k) {
        StudioAnimation* word = sets_[3 + k];
        if (!word)
            continue;
        positions_[3 + k] = n;
        word->showVisibleFrame(n, true);
        const OMRect b = word->getBounds();
        word->setPosition((area.left() + area.right() - b.width()) / 2, centres[k] - b.height() / 2);
        word->setZ(1);
        word->setVisible(1);
        word->setTouchy(1);
        const int32_t top = centres[k] + quarter - 20;
        drawCaption(2 * n - 2 + k, OMRect(area.left(), top, area.right(), top + 22));
    }
}

void FreeformActivity::drawCaption(int32_t k, const OMRect& r)
{
    if (!background_ || k < 0)
        return;
    // The old caption is wiped by copying a strip of the same size from the top of the word area
    // over it, so that strip must stay free of captions. This happens for an empty line too, so no
    // earlier word remains.
    background_->blt(background_, r.left(), wordArea_.top(), r.width(), r.height(), r.left(), r.top(), host::SRCCOPY,
                     nullptr);
    const std::string line = captionLine(k);
    if (font_ && !line.empty()) {
        background_->setClipRegion(OMRegion());
        background_->setFont(font_);
        background_->setTextColor(OMColor(0));
        if (background_->beginDraw()) {
            background_->drawText((r.left() + r.right()) / 2 - font_->getTextWidth(line.c_str()) / 2, r.top() + 12,
                                  line.c_str());
            background_->endDraw();
        }
        background_->setFont(nullptr);
    }
    markForRedraw(r);
}

void FreeformActivity::arrow(int16_t id)
{
    if (StudioUserRecord* r = tipRecord()) {
        r->paintingTips[6] = uint8_t(r->paintingTips[6] | 0x40);
        studioUserFile->recordChanged = 1;
    }
    const bool words = id == 17041 || id == 17042;
    playSoundOnce(words ? 29050 : 29055, soundOwner_);
    StudioAnimation* set = words ? sets_[3] : (upper_ >= 0 ? sets_[upper_] : nullptr);
    if (!set)
        return;
    const int32_t count = set->getImageCount();
    const int32_t at = positions_[words ? 3 : upper_];
    // 17041 and 17044 step back and the other arrow ids forward. Positions run from 1 to the image
    // count and wrap: with 21 pictures, forward from 21 gives 1 and back from 1 gives 21.
    const bool back = id == 17041 || id == 17044;
    int32_t n = back ? at - 1 : at + 1;
    if (n < 1)
        n = count;
    else if (n > count)
        n = 1;
    if (words) {
        layOutWords(n);
        return;
    }
    layOutStamps(n);
    // Reaching the far end in the direction of travel means that the position wrapped, and the
    // page turns. Forward opens the other page at its first picture, back at its last, counted in
    // the new upper set because the pages may differ in length.
    if (n == (back ? count : 1)) {
        turnPage();
        StudioAnimation* upper = upper_ >= 0 ? sets_[upper_] : nullptr;
        layOutStamps(back ? (upper ? upper->getImageCount() : 1) : 1);
    }
}

void FreeformActivity::turnPage()
{
    // Switches between sets 1 and 2 together and set 0 alone. It only hides the old page; the
    // caller has to lay out the new one.
    if (upper_ >= 0 && sets_[upper_])
        sets_[upper_]->hide();
    if (lower_ >= 0) {
        if (sets_[lower_])
            sets_[lower_]->hide();
        upper_ = 0;
        lower_ = -1;
    } else {
        upper_ = 1;
        lower_ = 2;
    }
}

void FreeformActivity::pickStampSet(intptr_t value)
{
    const int32_t i = int32_t(value);
    if (leaving_ || i < 0 || i >= kSetCount || !sets_[i])
        return;
    stopGuide();
    restartIdleTimer();
    // A stamp already in hand goes home first, which also deletes its hot spot before stampSpot_
    // is overwritten below.
    if (held_ >= 0)
        sendStampHome();
    held_ = i;
    StudioAnimation* stamp = sets_[i];
    const OMRect b = stamp->getBounds();
    halfWidth_ = b.width() / 2;
    halfHeight_ = b.height() / 2;
    stamp->setZ(kHeldDepth);
    // An untouchable stamp does not take the press itself, so the press reaches the full-screen
    // hot spot and comes back through click as a drop.
    stamp->setTouchy(0);
    stampSpot_ = new RHotSpot(OMRect(0, 0, 640, 480), 0, studioStage);
    stampSpot_->setZ(kCatcherDepth);
    stampSpot_->OMTrinket::updateZOrder();
    stampSpot_->setVisible(1);
    stampSpot_->setTouchy(1);
    const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, 0);
    stampSpot_->setMouseDownLink(&press);
    const int32_t n = positions_[i];
    StudioUserRecord* r = tipRecord();
    if (i >= 3) {
        if (r)
            r->paintingTips[5] = uint8_t(r->paintingTips[5] | 0x40);
        // The clip table has 21 pairs, so a position outside it stays silent instead of reading
        // past the end.
        if (n >= 1 && n <= 21)
            playSoundOnce(kWordClips[productRow()][n - 1][i - 3], soundOwner_);
    } else {
        if (r)
            r->paintingTips[4] = uint8_t(r->paintingTips[4] | 0x40);
        // Position 1 plays 17200 on the page of set 0 and 17210 on the other page, where sets 1
        // and 2 share their clips.
        playSoundOnce(int16_t((lower_ < 0 ? 17199 : 17209) + n), soundOwner_);
    }
    if (r)
        studioUserFile->recordChanged = 1;
}

void FreeformActivity::dropStamp()
{
    StudioAnimation* stamp = sets_[held_];
    // Without a sprite the rectangle is empty and overlaps nothing, so the stamp simply goes home.
    const OMRect b = stamp ? stamp->getBounds() : OMRect(0, 0, -1, -1);
    if (stamp && background_ && overlap(b, pictureArea_)) {
        // The stamp stays in hand for the next one.
        capture();
        playSoundOnce(kStampClip, soundOwner_);
        // Positions count from 1 but drawImageTo counts images from 0, hence the minus one. The
        // capture above comes before this drawing, so undo takes away just the latest stamp.
        stamp->drawImageTo(positions_[held_] - 1, b.left(), b.top(), background_, pictureArea_);
        markForRedraw(b);
        modified_ = true;
        return;
    }
    // Letting go over the guide sets its state to 9; there, as anywhere else off the picture, the
    // stamp returns to its place.
    if (overlap(b, guideArea_))
        guideState_ = 9;
    sendStampHome();
}

void FreeformActivity::sendStampHome()
{
    delete stampSpot_;
    stampSpot_ = nullptr;
    held_ = -1;
    // Laying out again at the unchanged positions puts the stamp back in place and restores the
    // depth and touchability that pickStampSet changed.
    layOutStamps(upper_ >= 0 ? positions_[upper_] : 1);
    layOutWords(positions_[3]);
}

void FreeformActivity::loadToolSounds()
{
    for (int32_t i = 0; i < kToolCount; ++i) {
        toolStreams_[i] = OMResFile::openResource(int16_t(kFirstToolSound + i), "WAVE", -1);
        // A sound that cannot be opened leaves its entry null; the play and stop methods test for
        // that, so the tool works silently.
        if (!toolStreams_[i])
            continue;
        toolSounds_[i] = new OMWaveSound(toolStreams_[i], 0);
        toolSounds_[i]->open();
    }
}

void FreeformActivity::stopToolSound()
{
    // Acts on the current tool only, so it has to run before tool_ changes if that tool's sound is
    // to stop.
    if (OMWaveSound* sound = toolSounds_[tool_])
        sound->stop();
}

void FreeformActivity::playToolSound()
{
    OMWaveSound* sound = toolSounds_[tool_];
    if (!sound)
        return;
    // Tool 1 acts once per press and its sound plays once; the others repeat until endStroke or
    // the next stroke stops them.
    sound->setRepeat(tool_ == 1 ? 1 : -1);
    if (sound->play(1))
        host::logEvent("sound", std::to_string(kFirstToolSound + tool_));
}
