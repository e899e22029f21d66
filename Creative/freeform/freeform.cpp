/*
 * Runs the painting screen: lays it out, lets a talking guide greet, give tips and prompt, and
 * saves or prints the picture. The constructor loads and builds it all, then sets the idle link,
 * whose runLoop collects finished panels and dialogs, redraws the background, steps music and
 * fill, and every 125 ms lets runStep move the guide on by one state. Lists handed to say() call
 * back into cue(), which lights buttons until removeHighlight puts them back. The picture itself
 * lives on the stage's canvas, and snapshot_ holds the copy used for undo, saving and printing.
 * The ways out meet in leave(), which saves once and then changes the activity.
 */
#include "Creative/freeform/freeform.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "Creative/backgroundmusic.h"
#include "Creative/delayedlink.h"
#include "Creative/overlaypanel.h"
#include "Creative/painttools.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/picturefiles.h"
#include "Creative/randombag.h"
#include "Creative/resourcebytes.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/studioworld.h"
#include "Creative/talkingcharacter.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omdialog.h"
#include "omevent.h"
#include "omistream.h"
#include "omlink.h"
#include "omnfnt.h"
#include "ompalurl.h"
#include "omprint.h"
#include "omresfile.h"
#include "omutil.h"
#include "omwave.h"
#include "rhotspot.h"

namespace {

// Opened in this order after the main file, closed in the reverse one.
constexpr const char* kMainFile = "Freeform";
constexpr const char* kFiles[] = {"ffSFX", "ffSpeech", "scenes", "qv2000", "CHTUNZ"};
constexpr int32_t kStepMs = 125;
// A step due at 1000 and run at 1100 leaves the next at 1125, keeping the rhythm. Run at 1200,
// 1125 is already 75 ms past, more than 62, so the next becomes 1325 and lost steps are not made
// up in a burst.
constexpr int32_t kMostBehindMs = 62;
constexpr uintptr_t kEngineEscape = 0xE804;
constexpr int32_t kTuneCount = 8;
constexpr int16_t kFirstTune = 29000;
constexpr int16_t kFirstBackground = 15300;
constexpr int32_t kBuiltInBackgrounds = 14;
constexpr int16_t kBanner = 29048;
// Further negative layout entries get no hot spot and so cannot be clicked.
constexpr int32_t kMostPlainSpots = 10;
constexpr const char* kDocumentName = "Bramblewick";
constexpr uint8_t kWhite = 255;

constexpr int16_t C = TalkingCharacter::kCueItem;
// A cue that only takes the highlight away: a cue item followed by 0 would
// end the list.
constexpr int16_t kClearCue = 16;
// Negates an id so that a list can tell it from a clip number: g(29230) is stored as -29230, which
// still fits in 16 bits.
constexpr int16_t g(int32_t n) { return int16_t(-n); }

constexpr int16_t kGreeting0[] = {17500, -4, g(29230), 17501, -4, g(29232), C, 1, 17502, C, kClearCue, -4, g(29228),
                                  C, -1, 17503, C, kClearCue, -4, g(29232), C, 2, 17504, -4, g(29226), C, 3, 17505,
                                  C, kClearCue, -4, 17506, -4, 17507, 0};
constexpr int16_t kGreetings[3][2] = {{17510, 0}, {17511, 0}, {17512, 0}};
// The row number is also the index into the record's paintingTips. Row 3 lights 17173 (cue 1) and
// row 7 lights 29043 and 29044 (cues 14 and 15), and pressing those buttons calls setTipUsed(3)
// and setTipUsed(7). Reordering the rows means changing those calls too. The longest row fills all
// 11 places, its closing 0 included.
constexpr int16_t kTips[8][11] = {
    {g(29226), C, -2, 17553, C, 8, C, 9, 17554, 0},
    {g(29226), C, 8, C, 9, 17550, C, kClearCue, g(29230), 17551, 0},
    {g(29228), C, -1, 17552, 0},
    {g(29232), C, 1, 17555, 0},
    {g(29226), C, 3, 17556, C, kClearCue, g(29230), 17557, 0},
    {g(29232), C, 2, 17558, C, kClearCue, g(29230), 17559, 0},
    {g(29232), C, -3, 17560, g(29226), 17561, 0},
    {g(29237), C, 14, C, 15, 17562, 0},
};
constexpr int16_t kIdlePrompts[3][2] = {{17520, 0}, {17521, 0}, {17522, 0}};
// The table length is tied to the literal 17 passed to advance() in runStep; some clips stand in
// it twice and so come round more often.
constexpr int16_t kHints[18] = {17530, 17535, 17540, 17536, 17531, 17537, 17541, 17538, 17532,
                                17539, 17542, 17535, 17533, 17536, 17543, 17537, 17544, 17538};
constexpr int16_t kGuideAreaLines[2] = {17523, 17524};
// The entries cues 1-15 light.
constexpr int16_t kCueEntries[16] = {0,     17173, 17005, 17006, 17100, 17110, 17101, 17111,
                                     17102, 17112, 17103, 17113, 17104, 17114, 29043, 29044};
constexpr int16_t kArrows[4] = {17041, 17042, 17044, 17045};

// Outlives the activity, so the tip, hint and prompt cursors carry on when the screen is opened
// again, until resetFreeformRun.
FreeformRun run;
// The guide's one-clip lists, said from here.
int16_t oneClip[2] = {0, 0};

// Null while no user file is open, so callers test it before reading or writing progress.
StudioUserRecord* record()
{
    return studioUserFile ? &studioUserFile->record : nullptr;
}

// Steps first and answers afterwards: with last 2, a cursor at 0 answers 1, then 2, then 0.
int32_t advance(int32_t& cursor, int32_t last)
{
    cursor = cursor >= last ? 0 : cursor + 1;
    return cursor;
}

bool isPointerSpot(int16_t id)
{
    return id <= -100 && id >= -198;
}

bool isSwatch(int32_t id)
{
    return id >= 17060 && id <= 17099;
}

bool isToolButton(int32_t id)
{
    return id >= 17100 && id <= 17119;
}

// Entries that buildScreen hides and leaves without mouse links. 17005 and 17006 come into view
// only while a cue lights them.
bool isHiddenEntry(int32_t id)
{
    return id == 17005 || id == 17006 || (id >= 17010 && id <= 17014) || (id >= 17020 && id <= 17024) ||
           id == FreeformActivity::kGuideAway;
}

// The picture an animation shows as loaded (its first one while it rests
// on a pause).
void drawShownPicture(StudioAnimation* animation, int32_t x, int32_t y, OMCanvas* canvas)
{
    if (animation->getCurrentImage())
        animation->drawImageAt(x, y, canvas);
    else
        animation->drawImageTo(0, x, y, canvas);
}

OMCanvas* stageBackground()
{
    OMPaletteURL* backdrop = studioStage ? studioStage->getBackdrop() : nullptr;
    return backdrop ? backdrop->getBackgroundCanvas() : nullptr;
}

} // namespace

FreeformRun& freeformRun()
{
    return run;
}

void resetFreeformRun()
{
    run = FreeformRun();
}

StudioActivity* createFreeform()
{
    return new FreeformActivity;
}

FreeformActivity::FreeformActivity()
{
    openFile(kMainFile);
    for (const char* file : kFiles)
        openFile(file);
    font_ = openFont(kCaptionFont);
    const int16_t captions = productFlags[2] ? (productFlags[0] ? 17004 : 17003) : 17002;
    captionText_ = readResourceBytes(captions, "TEXT");
    panelMode_ = 0;
    highlight_ = -1;
    // Bit 0x20 means offered during this visit and is cleared here so the tip can come up again;
    // bit 0x40, set once the child has used the feature, is kept.
    if (StudioUserRecord* r = record()) {
        for (uint8_t& tip : r->paintingTips)
            tip = uint8_t(tip & ~0x20);
        greetingCounter_ = r->paintingVisits;
    }

    // Has to come before the guide is made, because it creates group_, which the guide is given.
    buildScreen();

    const OMMethodLink<FreeformActivity> cueLink(this, &FreeformActivity::cue, 0);
    guide_ = std::make_unique<TalkingCharacter>(kGuideHead, kGuideBody, kGuideX, kGuideY, group_, &cueLink);
    guide_->awayId = kGuideAway;
    speaking_ = false;
    // A player without a valid tune number, 0 to 7, paints without music, so music_ may stay null.
    if (StudioUserRecord* r = record(); r && r->tuneIndex >= 0 && r->tuneIndex < kTuneCount)
        music_ = std::make_unique<BackgroundMusic>(kFirstTune + r->tuneIndex, 50, 8192, false);

    hideSystemCursor();
    revealStage();
    hideWaitCursor();
    overlayEnabled = true;
    optionsEnabled = true;
    // Read after the loading, so that the time it took does not count as missed steps.
    now_ = getMilliseconds();
    nextStep_ = now_ + kStepMs;
    const OMMethodLink<FreeformActivity> keys(this, &FreeformActivity::key);
    const OMMethodLink<FreeformActivity> idle(this, &FreeformActivity::runLoop);
    // The links are set last: runLoop uses guide_ without testing it, so the guide must exist
    // before the first idle call.
    setActivityKeyLink(&keys);
    setActivityIdleLink(&idle);
}

FreeformActivity::~FreeformActivity()
{
    // Every way out of the program passes here: a picture not yet saved is
    // saved before the player's file is written.
    FreeformActivity::saveWork();
    setStudioCursor(9);
    showWaitCursor();
    // The idle and key links go before the objects they reach, such as the guide, the screen and
    // the snapshot, are freed.
    resetActivityLinks();
    cancelFill();
    endBlend();
    delete stampSpot_;
    stampSpot_ = nullptr;
    for (int32_t i = 0; i < kToolCount; ++i) {
        delete toolSounds_[i];
        delete toolStreams_[i];
        toolSounds_[i] = nullptr;
        toolStreams_[i] = nullptr;
    }
    for (RHotSpot* spot : plainSpots_)
        delete spot;
    plainSpots_.clear();
    guide_.reset();
    delete redrawSpot_;
    delete pictureSpot_;
    delete snapshot_;
    delete printCanvas_;
    delete idleTimer_;
    idleTimer_ = nullptr;
    screen_.reset();
    music_.reset();
    hideWaitCursor();
}

// Of the codes sent here, kLeave alone has an effect; kIdleExpired and kExitSoundEnded pass
// through without one.
void FreeformActivity::handler(int32_t state)
{
    if (state == kLeave)
        changeActivity(0);
}

void FreeformActivity::buildScreen()
{
    // Without flag 2 the choice is 0-6. Flag 2 alone shifts it by 7 to 7-13, and flags 2 and 0
    // together draw from all 14.
    requestedBackground_ = randomExcept(7, -1);
    if (productFlags[2])
        requestedBackground_ = productFlags[0] ? randomExcept(kBuiltInBackgrounds, -1) : requestedBackground_ + 7;
    // Made equal so that runLoop sees no change on its first pass; the first background is drawn
    // directly further down, and the guide does not comment on it.
    currentBackground_ = requestedBackground_;
    snapshotValid_ = false;

    screen_ = std::make_unique<ScreenLayout>(productFlags[2] ? kScreenAll : kScreen, true);
    loadScreen(screen_->getSceneId(), screen_->getSceneId(), nullptr);
    tool_ = 2;
    firstTool_ = -1;
    slot_ = randomExcept(8, -1);
    for (int32_t s = kFirstCustomSlot; s < kColourSlots; ++s)
        colours_[s] = s == 8 ? 21 : s == 9 ? 101 : 179;

    bool pointerPlaced = false;
    int32_t awayPosition = -1;
    // An id of 0 ends the layout. Negative ids are bare areas that become hot spots or remembered
    // rectangles, positive ones are animations.
    for (int32_t i = 0; screen_->getObjectId(i) != 0; ++i) {
        const int16_t id = screen_->getObjectId(i);
        const OMRect rect = screen_->getObjectRect(i);
        if (id < 0) {
            if (isPointerSpot(id)) {
                // The first such spot alone places the mouse, at its centre: left 100 and right
                // 200 give x 150.
                if (!pointerPlaced)
                    setMousePosition((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
                pointerPlaced = true;
                continue;
            }
            // Besides being remembered, these three areas go on to the branch below and get a
            // plain hot spot, so -1200 reports its clicks as 1200.
            if (id == -1200)
                stampArea_ = rect;
            else if (id == -1210)
                wordArea_ = rect;
            else if (id == -9900)
                guideArea_ = rect;
            if (id == -9999) {
                pictureArea_ = rect;
                if (!pictureSpot_) {
                    pictureSpot_ = new RHotSpot(rect, 0, studioStage);
                    pictureSpot_->setVisible(1);
                    pictureSpot_->setTouchy(1);
                    const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, kPictureClick);
                    const OMMethodLink<FreeformActivity> enters(this, &FreeformActivity::pointerEnters,
                                                                kPictureClick);
                    const OMMethodLink<FreeformActivity> leaves(this, &FreeformActivity::pointerLeaves,
                                                                kPictureClick);
                    pictureSpot_->setMouseDownLink(&press);
                    pictureSpot_->setFlyOnLink(&enters);
                    pictureSpot_->setFlyOffLink(&leaves);
                }
            } else if (int32_t(plainSpots_.size()) < kMostPlainSpots) {
                auto* spot = new RHotSpot(rect, 0, studioStage);
                spot->setVisible(1);
                spot->setTouchy(1);
                const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, -int32_t(id));
                spot->setMouseDownLink(&press);
                plainSpots_.push_back(spot);
            }
            continue;
        }
        StudioAnimation* object = screen_->getObjectSprite(i, 1);
        // Noted before the tests below, which would skip this entry: it is one of the hidden ones,
        // yet its place is needed after the loop.
        if (id == kGuideAway)
            awayPosition = i;
        if (!object)
            continue;
        if (isSwatch(id)) {
            // Both id ranges map to the same slots: 17063 and 17083 each give slot 3. The ranges
            // run to slot 19, hence the test against kColourSlots.
            const int32_t s = id - (id >= 17080 ? 17080 : 17060);
            if (s < kColourSlots)
                object->replaceColor(kPlaceholder, colours_[s], -2);
            // The highlight code reaches the swatches as firstSwatch_ plus 0 to 9, so the layout
            // must keep them next to each other and in slot order. The tools follow the same rule
            // from firstTool_.
            if ((id == 17060 || id == 17080) && firstSwatch_ < 0)
                firstSwatch_ = i;
        }
        if (isHiddenEntry(id)) {
            object->hide();
            object->setTouchy(0);
            continue;
        }
        // The link carries the position in the layout, not the id; the id is looked up from it
        // when needed.
        const OMMethodLink<FreeformActivity> press(this, &FreeformActivity::click, i);
        object->setMouseDownLink(&press);
        if (isToolButton(id)) {
            object->setTouchy(0);
            if ((id == 17100 || id == 17110) && firstTool_ < 0)
                firstTool_ = i;
        }
        if (!isSwatch(id) && !isToolButton(id) && id != 17051) {
            const OMMethodLink<FreeformActivity> enters(this, &FreeformActivity::pointerEnters, i);
            const OMMethodLink<FreeformActivity> leaves(this, &FreeformActivity::pointerLeaves, i);
            object->setFlyOnLink(&enters);
            object->setFlyOffLink(&leaves);
        }
    }
    // Frame 2 is the lit look and frame 1 the plain one; the chosen tool stays on frame 2.
    if (firstTool_ >= 0)
        showPosition(firstTool_ + tool_, 2);

    newGroupAndOwner(group_, soundOwner_);
    // Borrowed from the stage's backdrop and therefore not deleted by the destructor, unlike
    // snapshot_. It is null without a stage, and the drawing code tests for that.
    background_ = static_cast<OMMemCanvas*>(stageBackground());
    if (background_) {
        snapshotPalette(background_);
        // A layout without a picture area would give a size of 0; the canvas is kept at least one
        // pixel each way.
        const int32_t w = std::max(1, pictureArea_.width());
        const int32_t h = std::max(1, pictureArea_.height());
        snapshot_ = new OMMemCanvas(w, h, 8);
        OMColor colors[256];
        background_->getPalette(colors);
        // With the background's palette, a colour index copied between the two canvases keeps its
        // meaning.
        snapshot_->setPalette(colors);
        drawBackground(currentBackground_);
    }
    redrawSpot_ = new RHotSpot(OMRect(0, 0, 1, 1), 0, studioStage);
    redrawSpot_->setVisible(0);
    redrawSpot_->setTouchy(0);
    loadToolSounds();
    colourPass();

    if (awayPosition >= 0) {
        const OMRect at = screen_->getObjectRect(awayPosition);
        // A separate animation in the guide's group stands in the place of the layout's own entry,
        // which stays hidden.
        if (StudioAnimation* away = createAnimation(kGuideAway, group_)) {
            away->setPosition(at.left(), at.top());
            away->setTouchy(0);
            away->show();
        }
    }
}

// Negative values give a blank sheet, 0-13 a built-in background and 14 upwards a stored picture,
// numbered from 0 for picturePath. Value 29 thus reads picturePath(15), the file savePicture
// writes for slot 1.
void FreeformActivity::drawBackground(int32_t value)
{
    if (!background_ || pictureArea_.width() <= 0)
        return;
    if (value < 0) {
        background_->setFilled(true);
        background_->setFramed(true);
        background_->setFillColor(OMColor(int32_t(kBlankIndex)));
        background_->setFrameColor(OMColor(int32_t(kBlankIndex)));
        background_->setClipRegion(OMRegion());
        background_->drawRect(pictureArea_);
    } else if (value < kBuiltInBackgrounds) {
        const int16_t id = int16_t(kFirstBackground + value);
        // Loaded just long enough to be drawn into the canvas, then removed; the pixels stay
        // behind.
        if (StudioAnimation* picture = createAnimation(id, group_)) {
            drawShownPicture(picture, pictureArea_.left(), pictureArea_.top(), background_);
            removeAnimation(id, group_);
        }
    } else {
        // Built once and kept. It maps each index to itself, so the table leaves the picture's
        // colours as they are.
        static const auto identity = [] {
            std::array<uint8_t, 256> table{};
            for (int32_t i = 0; i < 256; ++i)
                table[size_t(i)] = uint8_t(i);
            return table;
        }();
        char* path = picturePath(value - 14);
        readPicture(path, snapshot_, identity.data());
        // With an empty path nothing is copied and no redraw is asked for, so the screen keeps
        // what it shows.
        if (path[0] == 0)
            return;
        background_->blt(snapshot_, 0, 0, snapshot_->getWidth(), snapshot_->getHeight(), pictureArea_.left(),
                         pictureArea_.top(), host::SRCCOPY, nullptr);
    }
    markForRedraw(pictureArea_);
}

void FreeformActivity::runLoop()
{
    // Once left, nothing paints or marks the saved picture changed.
    if (left_)
        return;
    if (overlayPanelUp || pictureOptionsUp || pictureOptionsRequested) {
        // Restarted on each pass while a panel is up or asked for, so the guide's idle wait begins
        // afresh when the panel closes.
        restartIdleTimer();
        return;
    }
    // Reached only once the panel is gone: 1 stands for the picture options, 2 for the colour
    // panel. Clearing the mode afterwards makes the result count once.
    if (panelMode_ == 1)
        requestedBackground_ = pictureOptionsResult;
    else if (panelMode_ == 2)
        takePanelColour();
    panelMode_ = 0;
    // showDialog's answer is picked up here on a later pass. The id is cleared before printing so
    // that one answer prints one page.
    if (lastDialogId == kPrintDialog) {
        restartIdleTimer();
        lastDialogId = 0;
        if (lastDialogResult == 1)
            printPicture();
    }
    if (requestedBackground_ != currentBackground_) {
        // A fill still under way belongs to the old picture and would go on painting over the new
        // one.
        cancelFill();
        currentBackground_ = requestedBackground_;
        drawBackground(currentBackground_);
        // Has the next step comment on the new background.
        guideState_ = 8;
    }
    if (music_)
        music_->step(speaking_ ? 1 : 0);
    trackMouse();
    if (background_) {
        if (stepFill(background_, pictureArea_))
            markForRedraw(pictureArea_);
        else if (toolSounds_[1])
            toolSounds_[1]->stop();
    }
    now_ = getMilliseconds();
    // A nonzero answer while speaking marks the end of the list. Clearing speaking_ here is what
    // lets the waiting states of runStep go on, and a highlight left by the last cue goes with it.
    if (guide_->update() != 0 && speaking_) {
        speaking_ = false;
        removeHighlight();
    }
    // The signed difference still orders the two times correctly when a 32-bit millisecond counter
    // wraps round.
    if (int32_t(nextStep_ - now_) < 0) {
        nextStep_ += kStepMs;
        if (int32_t(now_ - nextStep_) > kMostBehindMs)
            nextStep_ = now_ + kStepMs;
        runStep();
    }
}

// States 0 to 3 greet, offer a tip and wait for silence. After that 4, 5 and 6 go round: wait for
// the idle timer, prompt, wait for silence. States 7 (tip or hint), 8 (background) and 9 (guide
// area) are not entered from within this switch; each speaks and returns to 3.
void FreeformActivity::runStep()
{
    switch (guideState_) {
    case 0:
        // A stored -1 becomes 0 and brings the long first greeting; after that the count goes 1,
        // 2, 3 and back to 1, choosing among the three short ones.
        if (++greetingCounter_ > 3)
            greetingCounter_ = 1;
        if (StudioUserRecord* r = record()) {
            r->paintingVisits = int8_t(greetingCounter_);
            studioUserFile->recordChanged = 1;
        }
        say(greetingCounter_ == 0 ? kGreeting0 : kGreetings[greetingCounter_ - 1]);
        guideState_ = 1;
        break;
    case 1:
        if (speaking_)
            break;
        // The long greeting is not followed by a tip.
        if (greetingCounter_ == 0) {
            guideState_ = 3;
            break;
        }
        offerTip();
        guideState_ = 2;
        break;
    case 2:
        guideState_ = 3;
        [[fallthrough]];
    case 3:
        if (!speaking_) {
            restartIdleTimer();
            guideState_ = 4;
        }
        break;
    case 4:
        // idleExpired sets the pointer to null, which is the sign that the wait is over.
        if (!idleTimer_)
            guideState_ = 5;
        break;
    case 5:
        say(kIdlePrompts[advance(run.idlePrompt, 2)]);
        guideState_ = 6;
        break;
    case 6:
        if (!speaking_) {
            restartIdleTimer();
            guideState_ = 4;
        }
        break;
    case 7:
        // Hints are for when each tip has been offered or its feature used, or when there is no
        // record.
        if (!offerTip()) {
            oneClip[0] = kHints[advance(run.hint, 17)];
            oneClip[1] = 0;
            say(oneClip);
        }
        guideState_ = 3;
        break;
    case 8:
        // A blank sheet or a stored picture gets no remark. Background 0 has two clips, 17301 and
        // 17302, chosen at random; others use 17302 + 2b, so background 5 says 17312.
        if (currentBackground_ >= 0 && currentBackground_ < kBuiltInBackgrounds) {
            const int32_t b = currentBackground_;
            const bool second = randomExcept(2, -1) != 0;
            oneClip[0] = int16_t(b == 0 ? (second ? 17302 : 17301) : 17302 + 2 * b);
            oneClip[1] = 0;
            say(oneClip);
        }
        guideState_ = 3;
        break;
    case 9:
        oneClip[0] = kGuideAreaLines[randomExcept(2, -1)];
        oneClip[1] = 0;
        say(oneClip);
        guideState_ = 3;
        break;
    default:
        break;
    }
}

// Looks through all eight tips, starting after the last one tried, and says the first with neither
// 0x20 (offered this visit) nor 0x40 (feature used) set. Without a record it finds none, and the
// cursor ends where it began after its eight steps.
bool FreeformActivity::offerTip()
{
    StudioUserRecord* r = record();
    for (int32_t tried = 0; tried < 8; ++tried) {
        const int32_t t = advance(run.tip, 7);
        if (!r || (r->paintingTips[t] & 0x60) != 0)
            continue;
        r->paintingTips[t] = uint8_t(r->paintingTips[t] | 0x20);
        say(kTips[t]);
        return true;
    }
    return false;
}

// Pairs with runLoop, which clears speaking_ when the guide reports the end of the list. Calling
// the guide directly would leave the states and the music unaware of the speech.
void FreeformActivity::say(const int16_t* list)
{
    guide_->say(list);
    speaking_ = true;
}

void FreeformActivity::restartIdleTimer()
{
    // At most one timer exists at a time; deleting a null pointer does nothing, so the first call
    // needs no test.
    delete idleTimer_;
    const OMMethodLink<FreeformActivity> expired(this, &FreeformActivity::idleExpired);
    idleTimer_ = new DelayedLink(kIdleTicks, &expired);
}

void FreeformActivity::idleExpired()
{
    delete idleTimer_;
    idleTimer_ = nullptr;
    handler(kIdleExpired);
}

void FreeformActivity::stopGuide()
{
    if (guide_)
        guide_->stop();
}

void FreeformActivity::showPosition(int32_t position, int32_t frame)
{
    if (StudioAnimation* entry = entryAt(position))
        entry->showVisibleFrame(frame, true);
}

// highlight_ holds a layout position, or -100 for the swatches, -101 for the tools, -102 for the
// arrows and -1 for nothing lit.
void FreeformActivity::removeHighlight()
{
    const int32_t currentSwatch = firstSwatch_ >= 0 ? firstSwatch_ + slot_ : -1;
    const int32_t currentTool = firstTool_ >= 0 ? firstTool_ + tool_ : -1;
    auto putBack = [&](int32_t position) {
        // The chosen swatch and tool are lit in their own right and must stay so: with
        // firstSwatch_ 20 and slot_ 3, position 23 is passed over.
        if (position < 0 || position == currentSwatch || position == currentTool)
            return;
        StudioAnimation* entry = entryAt(position);
        if (!entry)
            return;
        entry->showVisibleFrame(1, true);
        const int16_t id = screen_->getObjectId(position);
        if (id == 17005 || id == 17006)
            entry->hide();
    };
    if (highlight_ == -100 && firstSwatch_ >= 0) {
        for (int32_t s = 0; s < 10; ++s)
            putBack(firstSwatch_ + s);
    } else if (highlight_ == -101 && firstTool_ >= 0) {
        for (int32_t t = 0; t < kToolCount; ++t)
            putBack(firstTool_ + t);
    } else if (highlight_ == -102) {
        for (int16_t id : kArrows)
            putBack(screen_->findObject(id));
    } else if (highlight_ >= 0) {
        putBack(highlight_);
    }
    highlight_ = -1;
}

// Takes the old highlight away first, so one cue at most is lit. Numbers -1 to -3 light whole
// groups and 1 to 15 single entries; others, such as kClearCue, just clear.
void FreeformActivity::cue(intptr_t n)
{
    removeHighlight();
    if (n == -1 && firstSwatch_ >= 0) {
        for (int32_t s = 0; s < 10; ++s)
            showPosition(firstSwatch_ + s, 2);
        highlight_ = -100;
    } else if (n == -2 && firstTool_ >= 0) {
        for (int32_t t = 0; t < kToolCount; ++t)
            showPosition(firstTool_ + t, 2);
        highlight_ = -101;
    } else if (n == -3) {
        for (int16_t id : kArrows)
            showPosition(screen_->findObject(id), 2);
        highlight_ = -102;
    } else if (n >= 1 && n <= 15) {
        const int16_t id = kCueEntries[n];
        const int32_t position = screen_->findObject(id);
        StudioAnimation* entry = entryAt(position);
        // highlight_ is still -1 here, so there is nothing to put back later.
        if (!entry)
            return;
        entry->showVisibleFrame(2, true);
        if (id == 17005 || id == 17006)
            entry->show();
        highlight_ = position;
    }
}

// The index is not checked and must be a row of kTips. The 0x40 bit goes into the player's record,
// so the tip stays silent on later visits as well.
void FreeformActivity::setTipUsed(int32_t byte)
{
    if (StudioUserRecord* r = record()) {
        r->paintingTips[byte] = uint8_t(r->paintingTips[byte] | 0x40);
        studioUserFile->recordChanged = 1;
    }
}

// The buttons of the screen besides the tools, swatches and undo.
void FreeformActivity::buttonAction(int32_t position, int16_t id)
{
    switch (id) {
    case 17041:
    case 17042:
    case 17044:
    case 17045:
        arrow(id);
        break;
    case 17050:
        customColour();
        break;
    case 17173:
        setTipUsed(3);
        // Saved before the panel can replace the picture.
        savePicture();
        // All three values are set to -2, so a result that is still -2 when the panel closes
        // changes nothing. If it is 5, runLoop finds 5 against -2 and draws background 5.
        requestedBackground_ = -2;
        currentBackground_ = -2;
        pictureOptionsResult = -2;
        pictureOptionsMode = 1;
        pictureOptionsRequested = true;
        panelMode_ = 1;
        break;
    case 29041:
    case 29042: {
        // A second press while the exit sound plays is ignored.
        if (leaving_)
            return;
        leaving_ = true;
        const OMMethodLink<FreeformActivity> ended(this, &FreeformActivity::exitSoundEnded, id);
        // If the sound does not start, its end would not be reported, so the ending is called
        // directly.
        if (!playCurrent(id, &ended))
            exitSoundEnded(id);
        break;
    }
    case 29043:
    case 29044:
        askToPrint(id);
        break;
    default:
        if (StudioAnimation* entry = entryAt(position))
            entry->playFromStart();
        break;
    }
}

void FreeformActivity::askToPrint(int16_t id)
{
    setTipUsed(7);
    playSoundOnce(id, soundOwner_);
    // Taken before the dialog, so the page shows the picture as it was when the button was
    // pressed.
    capture();
    showDialog(kPrintDialog);
}

// The page: the captured picture, and below it one band with the banner
// and the child's name. The band is drawn on a copy of the picture, so
// that the snapshot (the undo picture) stays as it was.
void FreeformActivity::printPicture()
{
    if (!snapshot_)
        return;
    delete printCanvas_;
    // A member rather than a local, because printBand draws on it while OMPrint::print runs.
    printCanvas_ = new OMMemCanvas(snapshot_->getWidth(), snapshot_->getHeight(), 8);
    OMColor colors[256];
    snapshot_->getPalette(colors);
    printCanvas_->setPalette(colors);
    printCanvas_->blt(snapshot_, 0, 0, snapshot_->getWidth(), snapshot_->getHeight(), 0, 0, host::SRCCOPY, nullptr);
    printCounter_ = 0;
    const OMMethodLink<FreeformActivity> band(this, &FreeformActivity::printBand);
    OMPrint::setOptions(&band, 0x101);
    OMPrint::print(printCanvas_, kDocumentName);
    OMPrint::setOptions(nullptr, 1);
    delete printCanvas_;
    printCanvas_ = nullptr;
}

// The first call wipes the whole canvas white and draws the band on it, so the picture is no
// longer there; the second call ends the printing of bands.
void FreeformActivity::printBand()
{
    if (++printCounter_ >= 2) {
        OMPrint::resetOptions();
        return;
    }
    OMMemCanvas* canvas = printCanvas_;
    const OMRect whole(0, 0, canvas->getWidth(), canvas->getHeight());
    canvas->setClipRegion(OMRegion());
    canvas->setFilled(true);
    canvas->setFramed(true);
    canvas->setFillColor(OMColor(int32_t(kWhite)));
    canvas->setFrameColor(OMColor(int32_t(kWhite)));
    canvas->drawRect(whole);
    StudioAnimation* banner = createAnimation(kBanner, group_);
    int32_t bannerWidth = 0;
    int32_t bannerHeight = 0;
    if (banner) {
        bannerWidth = banner->getImageWidth(0);
        bannerHeight = banner->getImageHeight(0);
        drawShownPicture(banner, 0, 10, canvas);
    }
    char byLine[80];
    // A long name is cut so that the line fits in 79 characters and its closing zero.
    std::snprintf(byLine, sizeof byLine, "by %s", getPlayerName());
    if (font_) {
        const int32_t left = bannerWidth + 30;
        const int32_t bottom = bannerHeight + 10;
        const int32_t right = canvas->getWidth();
        const int32_t width = font_->getTextWidth(byLine);
        canvas->setFont(font_);
        canvas->setTextColor(OMColor(0));
        if (canvas->beginDraw()) {
            // Centres the line between 30 pixels right of the banner and the page edge. A banner
            // 200 wide, a page 600 wide and a text 100 wide give (230 + 600) / 2 - 50 = 365. The
            // banner is drawn 10 pixels down, so bottom is its lower edge.
            canvas->drawText((left + right) / 2 - width / 2, bottom - font_->getDescent(), byLine);
            canvas->endDraw();
        }
        canvas->setFont(nullptr);
    }
    if (banner)
        removeAnimation(kBanner, group_);
}

void FreeformActivity::savePicture()
{
    if (!modified_)
        return;
    // Taken first: an end that comes while the refusal's alert waits finds
    // nothing more to save.
    modified_ = false;
    if (StudioUserRecord* r = record()) {
        // Slots run from 1 to kPaintSlots and then start again at 1, overwriting the oldest
        // picture. The count stops growing at kPaintSlots, while paintingPictureLast keeps moving.
        const int32_t next = r->paintingPictureLast >= kPaintSlots ? 1 : r->paintingPictureLast + 1;
        capture();
        // A picture that could not be saved is not counted.
        if (writePicture(picturePath(next + 14), snapshot_)) {
            if (r->paintingPictureCount < kPaintSlots)
                ++r->paintingPictureCount;
            r->paintingPictureLast = uint8_t(next);
            studioUserFile->recordChanged = 1;
        }
    }
}

// Runs either from the sound's link or directly when the sound could not start.
void FreeformActivity::exitSoundEnded(intptr_t id)
{
    stopSound(int16_t(id), soundOwner_);
    removeSound(int16_t(id), soundOwner_);
    handler(kExitSoundEnded);
    leave();
}

void FreeformActivity::leave()
{
    if (left_)
        return;
    // Set before the save, so that an idle pass during it finds the activity left and does not
    // paint, and a second call to leave() returns at once.
    left_ = true;
    leaving_ = true;
    savePicture();
    stopGuide();
    handler(kLeave);
}

void FreeformActivity::key()
{
    if (OMEvent::getKey() == kEngineEscape)
        leave();
}

// Uses the hidden hot spot as a tool for redrawing any rectangle: it is moved there, shown just
// for the erase and hidden again.
void FreeformActivity::markForRedraw(const OMRect& rect)
{
    if (!redrawSpot_)
        return;
    redrawSpot_->setBounds(rect);
    redrawSpot_->setVisible(1);
    redrawSpot_->erase();
    redrawSpot_->setVisible(0);
}

std::string FreeformActivity::captionLine(int32_t k) const
{
    size_t start = 0;
    for (int32_t line = 0; line < k; ++line) {
        const auto cr = std::find(captionText_.begin() + long(start), captionText_.end(), uint8_t('\r'));
        if (cr == captionText_.end())
            return std::string();
        start = size_t(cr - captionText_.begin()) + 1;
    }
    const auto end = std::find(captionText_.begin() + long(start), captionText_.end(), uint8_t('\r'));
    return std::string(captionText_.begin() + long(start), end);
}
