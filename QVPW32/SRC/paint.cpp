// The colouring book: its start and end, the buttons and colour boxes, the
// picture with the child's name as its title, the fill, the hints every 20
// seconds, the music and the keys and mouse.
#include "activities.h"
#include "paint.h"

#include "dispatch.h"
#include "keycodes.h"
#include "mapdriver.h"
#include "playerrec.h"
#include "popup.h"
#include "scene.h"
#include "screeninit.h"
#include "syscheck.h"

#include "animlist.h"
#include "frame.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "wapplic.h"
#include "wdrawrle.h"
#include "wscreen.h"
#include "wsndfile.h"

#include <algorithm>
#include <deque>
#include <string>

namespace paint {

// Indexed by box number, which pickColor and drawColorBoxes share. The boxes are drawn with these
// numbers, while the fill uses their gColorTable entry.
const uint8_t funColors[kColors] = {0, 255, 113, 91, 210, 106, 205, 41, 154, 55, 225, 36, 120, 84, 69, 76, 149, 18};

int16_t gFunImage;
int16_t gColorPicked;
int16_t gFunColor;
int16_t newColor;
// -1 waits for the opening sound, 0 and 1 each let one frame pass, 2 starts a hint, and 3 waits
// for the next hint's time.
int16_t animSeq = -1;
int16_t gHintIndx = -1;
// A deadline, not a duration: the time at which the buttons go back to their unpressed pictures.
uint32_t gIdleTime;
// Also a deadline: in state 3 the next hint is due once the clock has passed it.
uint32_t gElapsedTime;
FRAME frameCanvas;

// The borders themselves are outside. With xL 195, column 196 is the first that counts.
bool ChekPoint(const FRAME& limit, int32_t x, int32_t y)
{
    return limit.xL < x && x < limit.xR && limit.yT < y && y < limit.yB;
}

// Spreads in four directions from the seed and returns how many points were painted. The seed is
// read without a test against the limit, so the caller must pass a readable point. It is painted
// only when a neighbour finds it again: for two joined points A and B, seed A paints B, then B
// paints A, and the result is 2.
int32_t FloodFill(const FRAME& limit, int32_t x, int32_t y, uint8_t colour, const PixelGet& get,
                  const PixelPut& put)
{
    const uint8_t old = get(x, y);
    // A painted point is known by no longer having the old colour. If both colours were equal,
    // painted points would keep matching and join again.
    if (old == kOutline || old == colour)
        return 0;
    struct Point {
        int32_t x;
        int32_t y;
    };
    // Every point is painted as it joins, so it joins once; the seed may
    // join a second time when a neighbour reaches it. The queue holds the
    // current generation's rest and the next one's start, freeing what the
    // fill has passed.
    const int64_t inner = int64_t(std::max(0, limit.xR - limit.xL - 1)) * std::max(0, limit.yB - limit.yT - 1);
    // Counts joins over the whole fill, not the queue's present length, so nothing is given back
    // when a point leaves. Two inner points give 3: the seed, its neighbour, and the seed once
    // more.
    int64_t room = inner + 1;
    std::deque<Point> queue{{x, y}};
    --room;
    int32_t painted = 0;
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        const Point neighbours[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const Point& n : neighbours) {
            if (!ChekPoint(limit, n.x, n.y) || get(n.x, n.y) != old)
                continue;
            put(n.x, n.y, colour);
            ++painted;
            if (room > 0) {
                queue.push_back(n);
                --room;
            }
        }
    }
    return painted;
}

// Wraps at both ends: one step past the last picture gives 0, one step before 0 gives the last.
// Step 0 keeps the current picture.
int16_t PictureAfter(int16_t current, int16_t step)
{
    const int next = current + step;
    if (next >= kPictures)
        return 0;
    if (next < 0)
        return kPictures - 1;
    return int16_t(next);
}

// The limit's borders are exclusive, so -1 and the stage size still let the outermost columns and
// rows be filled, while no point beyond the stage passes ChekPoint.
FRAME FillLimit(const FRAME& canvas)
{
    return FRAME{std::max<int16_t>(canvas.xL, -1), std::max<int16_t>(canvas.yT, -1),
                 std::min<int16_t>(canvas.xR, kStageWidth), std::min<int16_t>(canvas.yB, kStageHeight)};
}

void FloodYX(int16_t x, int16_t y)
{
    const FRAME limit = FillLimit(frameCanvas);
    // FloodFill reads the seed before testing any limit, so a point off the stage has to be
    // stopped here.
    if (x < 0 || x >= kStageWidth || y < 0 || y >= kStageHeight)
        return;
    SetWatchCursor();
    // The drawn cursor is not part of the picture.
    cEraseCursor();
    // One lock of the buffer for the whole fill: every point it reads or
    // paints lies within the working half.
    const VSCREENROWS rows = LockVScreen();
    // Without a buffer the fill is skipped, but the unlock and the cursor calls below still have
    // to run to balance those above.
    if (rows.row0)
        FloodFill(
            limit, x, y, uint8_t(newColor), [&rows](int32_t px, int32_t py) { return rows.row(py)[px]; },
            [&rows](int32_t px, int32_t py, uint8_t c) { rows.row(py)[px] = c; });
    UnlockVScreen();
    cDrawCursor();
    Copy2Screen(frameCanvas.xL, frameCanvas.yT, int16_t(frameCanvas.xR - frameCanvas.xL),
                int16_t(frameCanvas.yB - frameCanvas.yT));
    SetArrowCursor();
}

namespace {

constexpr int16_t kBackground = 28000;
constexpr int16_t kTitleFont = 1018;
constexpr int16_t kTitleText = 3990;
constexpr size_t kTitleSize = 128;
constexpr int16_t kTitleY = 27;
constexpr int16_t kTitleColour = 10;
constexpr int16_t kMusic = 30626;
constexpr int16_t kFirstHint = 29001;
constexpr int16_t kHints = 7;
constexpr int16_t kLeaveTransition = 25;
constexpr int16_t kLeaveSound = 25494;
constexpr int16_t kClickSound = 7103;
constexpr uint32_t kButtonMs = 200;
constexpr uint32_t kIdleMs = 20000;
constexpr int16_t kCanvasCursor = 17;

// These numbers index aoRes, posAO, aoList and gObject alike, so all must keep one order.
// displayScreen also relies on the buttons running from kExit to kNext without a gap.
enum Slot : int16_t { kExit = 0, kStartOver, kPrint, kPrevious, kNext, kCanvas, kHighlight, kSlots };

const int16_t aoRes[kSlots] = {28103, 28102, 28101, 28104, 28105, 28010, 28106};
const int16_t posAO[kSlots][2] = {{100, 405}, {10, 405}, {55, 405}, {264, 444}, {484, 444}, {195, 44}, {8, 7}};

int16_t gFontTitle = kNoFont;
int16_t gMusicID = kMusic;
// -1 until the music has been loaded on this visit, then 0.
int16_t gMusicPlay = -1;
uint32_t gMusicTime;

uint32_t now()
{
    return timerGetMilliSecondCount();
}

bool printAllowed()
{
    return gUser && gUser->print != 0;
}

ACT& slot(int16_t s)
{
    return gObject[s];
}

// A colour box's rectangle (32-bit fields).
struct BoxRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Two boxes to a row, each 56 by 31. Box 5 is column 1, row 2, so it spans 83 to 139 across and
// 101 to 132 down.
BoxRect colorRect(int box)
{
    const int32_t column = box % 2;
    const int32_t row = box / 2;
    return BoxRect{column * 69 + 14, row * 44 + 13, column * 69 + 70, row * 44 + 44};
}

void drawColorBoxes(int16_t ys)
{
    for (int i = 0; i < kColors; ++i) {
        const BoxRect r = colorRect(i);
        xSolidBox(FRAME{int16_t(r.left), int16_t(r.top + ys), int16_t(r.left + 56), int16_t(r.top + 31 + ys)},
                  funColors[i]);
    }
}

void drawSlot(int16_t s, int16_t cel, int16_t ys)
{
    const ACT& o = slot(s);
    if (o.anim && o.curr)
        AODrawCel(o.anim, cel, o.curr->f.xL, int16_t(o.curr->f.yT + ys));
}

// The load order matters: setupScreen takes aoList[s] to be the image of slot s.
void loadImages()
{
    cFreeImages();
    for (int16_t id : aoRes)
        cLoadImage(id);
}

void setupScreen()
{
    for (int16_t s = 0; s < kSlots; ++s) {
        slot(s) = ACT{};
        if (aoList[s])
            cInitImage(&slot(s), aoList[s], posAO[s][0], posAO[s][1], 1);
    }
    // Without a canvas image the frame is empty, and no point lies inside its limit.
    frameCanvas = slot(kCanvas).anim ? slot(kCanvas).next->f : FRAME{};
}

void displayScreen(int16_t ys)
{
    drawColorBoxes(ys);
    for (int16_t s = kExit; s <= kNext; ++s)
        if (s != kPrint || printAllowed())
            drawSlot(s, 0, ys);
}

void ShowPicture(int16_t ys)
{
    drawSlot(kCanvas, gFunImage, ys);
    const std::string title = FormatMapTitle(TextResource(kTitleText).c_str(), sGetUserName(), kTitleSize);
    // The font is held only while the title is drawn: the quit overlay
    // ends the program without the screen's dispose.
    gFontTitle = fntNew(kTitleFont);
    const int16_t width = slot(kCanvas).anim ? GetFrameWidth(slot(kCanvas).anim, gFunImage) : 0;
    // Centres the title over the picture, counting 10 pixels a character. A picture 250 wide with
    // a 20-character title gives 125 + 195 - 100 = 220.
    const int x = width / 2 + posAO[kCanvas][0] - 5 * int(title.size());
    fntDrawString(gFontTitle, title.c_str(), int16_t(x), int16_t(kTitleY + ys), kTitleColour);
    fntDispose(gFontTitle);
    gFontTitle = kNoFont;
}

// Replaces a slot's picture in place, for the canvas as well as the buttons. Each call moves the
// reset deadline on, so a pressed button stays visible for about kButtonMs.
void UpdateButton(int16_t s, int16_t cel)
{
    ACT& o = slot(s);
    if (!o.anim || !o.curr)
        return;
    const FRAME f = o.curr->f;
    // The drawn cursor keeps what lies under it: it goes first and comes
    // back over the new picture.
    cEraseCursor();
    cEraseAnim(&f);
    AODrawCel(o.anim, cel, f.xL, f.yT);
    cDrawCursor();
    cViewAnim(&f);
    gIdleTime = now() + kButtonMs;
}

// Step 0 draws the same picture afresh over the child's colours, which is how starting over works.
void nextPict(int16_t step)
{
    gFunImage = PictureAfter(gFunImage, step);
    UpdateButton(kCanvas, gFunImage);
}

// Moves the highlight to 6 pixels left of and above the box, keeping its sequence position. Box 5
// at 83, 101 gives 77, 95. The move shows with the next drawFrame.
void UpdateHighlight(int box)
{
    ACT& o = slot(kHighlight);
    if (o.anim)
        cSetAnimPos(&o, o.anim, o.next->seqPos, int16_t((box % 2) * 69 + 8), int16_t((box / 2) * 44 + 7));
}

void exitActivity()
{
    gTransitionFlag = kLeaveTransition;
    gTransitionSound = kLeaveSound;
    gMainNewProc = SceneDriver;
}

void erase(int16_t s)
{
    const ACT& o = slot(s);
    if (!o.anim || !o.curr)
        return;
    const FRAME f = o.curr->f;
    cEraseAnim(&f);
    cViewAnim(&f);
}

// The two arrows are taken off the screen while DoPrint runs and drawn again afterwards.
void printCanvas()
{
    UpdateButton(kPrint, 1);
    erase(kPrevious);
    erase(kNext);
    DoPrint(kPrintAroundObject);
    UpdateButton(kPrevious, 0);
    UpdateButton(kNext, 0);
}

// Runs again about every kButtonMs while idle, since it sets its own next deadline. The exit
// button is left out because pressing it leaves the activity.
void resetButtons()
{
    gIdleTime = now() + kButtonMs;
    UpdateButton(kPrint, printAllowed() ? 0 : 2);
    for (int16_t s : {kStartOver, kPrevious, kNext})
        UpdateButton(s, 0);
    gIdleTime = now() + kButtonMs;
}

// Loads once per visit, then starts the piece again whenever an idle call finds it no longer
// playing.
void playMusic()
{
    if (gMusicPlay == -1) {
        SetWatchCursor();
        QMXMusicLoad(gMusicID);
        SetArrowCursor();
        gMusicPlay = 0;
    }
    if (!QMXMusicIsPlaying()) {
        QMXMusicStart(gMusicID);
        gMusicTime = now();
    }
}

void drawFrame()
{
    gAnimCount = 0;
    for (int16_t s = 0; s < kSlots; ++s)
        if (slot(s).anim && (s != kPrint || printAllowed()))
            cAddAnim(&slot(s));
    // Drawing is held to the first stage height during the update, then the clip is opened again
    // to both halves of the buffer.
    gClipBottom = kStageHeight;
    cUpdateAnim();
    gClipBottom = 2 * kStageHeight;
    // A moved highlight erased part of the boxes.
    drawColorBoxes(0);
    ShowFullNewScreen();
}

void hints()
{
    // Outside the waiting state the deadline keeps moving, so the full kIdleMs is counted from the
    // start of the hint.
    if (animSeq != 3)
        gElapsedTime = now() + kIdleMs;
    switch (animSeq) {
    case 0:
    case 1:
        ++animSeq;
        break;
    case 2:
        // The index starts at -1, so the first hint is 29001. After 29007 it goes back to 29001.
        if (++gHintIndx >= kHints)
            gHintIndx = 0;
        SoundStart(int16_t(kFirstHint + gHintIndx));
        animSeq = 3;
        break;
    case 3:
        if (now() > gElapsedTime) {
            gElapsedTime += kIdleMs;
            animSeq = 2;
        }
        break;
    default:
        break;
    }
}

void paintIdle()
{
    // Buttons, music and hints wait until SoundTest returns false. A key or click in this state
    // just stops the sound, and a later idle call then moves on.
    if (animSeq < 0) {
        if (!SoundTest())
            animSeq = 0;
        return;
    }
    if (now() >= gIdleTime)
        resetButtons();
    cSetCursorImage(cFrameSelected(&frameCanvas, gMouseX, gMouseY) ? kCanvasCursor : 0);
    playMusic();
    drawFrame();
    hints();
}

// Clicks on a box's border or in the gaps between boxes leave the colour as it was.
void pickColor(int16_t x, int16_t y)
{
    for (int i = 0; i < kColors; ++i) {
        const BoxRect r = colorRect(i);
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) {
            gColorPicked = 1;
            gFunColor = funColors[i];
            newColor = gColorTable[gFunColor];
            UpdateHighlight(i);
            return;
        }
    }
}

bool inSlot(int16_t s, int16_t x, int16_t y)
{
    const ACT& o = slot(s);
    return o.anim && o.curr && cFrameSelected(&o.curr->f, x, y);
}

// After the exit test the checks run on without returning, so a click is tried against each
// remaining area in turn. Any click also puts off the next hint.
void paintMouse()
{
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    if (inSlot(kExit, x, y)) {
        UpdateButton(kExit, 1);
        exitActivity();
        return;
    }
    if (inSlot(kStartOver, x, y)) {
        UpdateButton(kStartOver, 1);
        nextPict(0);
    }
    if (printAllowed() && inSlot(kPrint, x, y))
        printCanvas();
    if (inSlot(kPrevious, x, y)) {
        UpdateButton(kPrevious, 1);
        nextPict(-1);
    }
    if (inSlot(kNext, x, y)) {
        UpdateButton(kNext, 1);
        nextPict(1);
    }
    // Until a colour has been picked, a click on the picture paints nothing.
    if (inSlot(kCanvas, x, y) && gColorPicked)
        FloodYX(x, y);
    pickColor(x, y);
}

void paintKey()
{
    if (animSeq < 0) {
        SoundStop();
        return;
    }
    gElapsedTime = now() + kIdleMs;
    switch (gEventCode) {
    case kKeyRight:
        UpdateButton(kNext, 1);
        nextPict(1);
        break;
    case kKeyLeft:
        UpdateButton(kPrevious, 1);
        nextPict(-1);
        break;
    case '1':
    case kKeyF1:
        // The next idle call plays the following hint at once instead of waiting for the deadline.
        animSeq = 2;
        break;
    case kCtrlP:
        // gMusicPlay stays 0, so when idle calls resume playMusic starts the piece again without
        // loading it.
        QMXMusicStop();
        gPopNewProc = PopDriver;
        break;
    case kEscape:
        UpdateButton(kExit, 1);
        exitActivity();
        break;
    case kSpace:
        if (animSeq == 3)
            SoundStart(int16_t(kClickSound + xRandom(5)));
        break;
    default:
        break;
    }
}

void paintDispose()
{
    QMXMusicStop();
    QMXMusicFree();
    ResetHandlers();
    FreeLIPS();
    gAnimCount = 0;
    cFreeImages();
    // The scene sets no cursor image of its own.
    cSetCursorImage(0);
    // ShowPicture releases the font itself, so this acts only if the screen is left with one still
    // held.
    if (gFontTitle != kNoFont)
        fntDispose(gFontTitle);
    gFontTitle = kNoFont;
}

// The state outlives a visit, so all of it is set again here. Images must be loaded before the
// slots are set up, and the slots before anything is drawn. The handlers come last because they
// use all of these.
void startPaint()
{
    QMXTrace("PaintDriver");
    DrawBackgroundScreen(kBackground, kBackground);
    gFunImage = 0;
    gColorPicked = 0;
    gFunColor = 0;
    newColor = gColorTable[0];
    animSeq = -1;
    gHintIndx = -1;
    gIdleTime = now() + kButtonMs;
    gElapsedTime = now() + kIdleMs;
    gMusicID = kMusic;
    gMusicPlay = -1;
    gMusicTime = 0;
    loadImages();
    setupScreen();
    displayScreen(0);
    ShowPicture(0);
    SetupHandlers(paintKey, paintMouse, paintDispose, paintIdle);
}

} // namespace

} // namespace paint

void InitPaint() {}

void PaintDriver()
{
    paint::startPaint();
}
