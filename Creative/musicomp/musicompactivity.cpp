/*
 * Runs a screen on which a player builds a melody by dragging symbols or pressing keys, pitch
 * buttons and letters, then hears or prints it. Clicks and keys pass through interrupt(), change
 * melody_, and have showStaff() bring the pictures in line with it. Sound goes through player_,
 * which calls back playQueuedKey() and noteEnded(). runStep() is the idle loop: it applies picker
 * and dialog results, polls the mouse and gives the player and the speech their beat. The symbol
 * in hand is the exception to showStaff(): its picture belongs to hand_.
 */
#include "Creative/musicomp/musicompactivity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Creative/delayedlink.h"
#include "Creative/overlaypanel.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/stafftables.h"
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
#include "omnfnt.h"
#include "omprint.h"
#include "omqtmusic.h"
#include "omresfile.h"
#include "rhotspot.h"
#include "omutil.h"

namespace {

constexpr const char* kResourceFile = "Musicomp";
// Opened after the activity's file, closed before it.
constexpr const char* kSpeechFile = "MMSpeech";
constexpr const char* kSharedFile = "qv2000";
constexpr int16_t kPrintFont = 1014;
constexpr int16_t kBanner = 29048;
constexpr int32_t kBannerTop = 10;
constexpr int32_t kNameGap = 30;
constexpr const char* kDocumentName = "Bramblewick";
// One page, the page link called after each band.
constexpr uint32_t kBandedPage = 0x101;
constexpr int16_t kPanelSound = 29051;
constexpr int16_t kPlaySound = 29054;
constexpr int32_t kSpotDepth = 500;
constexpr int32_t kGuideSpotDepth = 240;
constexpr int16_t kStaffArea = -9997;
constexpr int16_t kFirstNavigationStop = -198;
constexpr int16_t kLastNavigationStop = -100;
constexpr int16_t kTrebleKeys = 21100;
constexpr int16_t kGrandKeys = 21120;
constexpr int16_t kTrebleHighlight = 21101;
constexpr int16_t kGrandHighlight = 21121;
constexpr int16_t kSymbolName = 21210;
constexpr int16_t kSymbolButton = 21230;
constexpr int16_t kSharpNames = 21250;
constexpr int16_t kFlatNames = 21251;
constexpr int16_t kTrebleCursor = 21280;
constexpr int16_t kGrandCursor = 21281;
constexpr int32_t kControlDepth = 239;
constexpr int32_t kHandDepth = 240;
constexpr int32_t kStaffDepth = 50;
constexpr int32_t kLabelBottom = 337;
constexpr int32_t kNoteSpotTop = 322;
constexpr int32_t kCursorTop = 340;
constexpr int32_t kButtonX[3] = {532, 562, 592};
constexpr int32_t kNoteButtonY = 76;
constexpr int32_t kRestButtonY = 108;
// The run step is paced by the stage's pointer and keys; Escape arrives
// under the engine's own code.
constexpr uintptr_t kEngineEscape = 0xE804;
// Clicks on placed symbols carry their id above this.
constexpr int32_t kPlacedClick = 100000;
// The record's feature flags (offsets 43 to 49).
constexpr int32_t kFeaturePlay = 0;
constexpr int32_t kFeatureTempo = 1;
constexpr int32_t kFeatureDrag = 2;
constexpr int32_t kFeatureInstrument = 3;
constexpr int32_t kFeatureTune = 4;
constexpr int32_t kFeatureLetter = 5;
constexpr int32_t kFeaturePrint = 6;
// Key modes of setKeyPitch.
constexpr int32_t kModeKeyboard = 0;
constexpr int32_t kModePitchButton = 1;
constexpr int32_t kModeLetter = 3;
constexpr int32_t kModePlayback = 4;

bool isPitchButton(int32_t id) { return id >= MusicompActivity::kFirstPitchButton && id < MusicompActivity::kFirstPitchButton + 12; }
bool isSymbol(int32_t id) { return id >= kFirstSymbol && id < kFirstSymbol + 6; }

bool featureUsed(int32_t index) { return studioUserFile && studioUserFile->record.composerFeatures[index] != 0; }

// Lives outside the activity, so counts and hints already given outlast one visit to the screen
// until resetMusicompRun() clears them.
MusicompRun run;

// Shows a frame and puts the picture where the place says.
void placePicture(StudioAnimation* picture, const SymbolPlace& place)
{
    // The frame comes first because frames can differ in size and the bounds read next belong to
    // the frame shown. x is the picture's centre unless leftEdge is set: a picture 20 wide and 16
    // high, anchored at its bottom at 100, 337, goes to 90, 321.
    picture->showVisibleFrame(place.frame, true);
    const OMRect bounds = picture->getBounds();
    const int32_t left = place.leftEdge ? place.x : place.x - bounds.width() / 2;
    int32_t top = place.y;
    if (place.anchor == SymbolPlace::Anchor::Bottom)
        top = place.y - bounds.height();
    else if (place.anchor == SymbolPlace::Anchor::Centre)
        top = place.y - bounds.height() / 2;
    picture->setPosition(left, top);
}

} // namespace

MusicompRun& musicompRun() { return run; }

void resetMusicompRun() { run = MusicompRun(); }

MusicompActivity::MusicompActivity()
    : grand_(productFlags[3] != 0),
      allInstruments_(productFlags[1] != 0),
      melody_(grand_, allInstruments_),
      player_(melody_),
      pacer_(getMilliseconds())
{
    openFile(kResourceFile);
    openFile(kSpeechFile);
    openFile(kSharedFile);
    qtInitialize();
    printFont_ = openFont(kPrintFont);
    if (studioUserFile)
        visits_ = studioUserFile->record.composerVisits;
    player_.setListener(this);
    buildScreen();
    makeTalkers();
    revealStage();
    optionsEnabled = true;
    overlayEnabled = true;
    // Restarted because building the screen takes time: the deadline set in the initializer may
    // already have passed.
    pacer_ = StepPacer(getMilliseconds());

    // The links are set last, so no key, idle or mouse call comes through them before the pictures
    // and the melody are ready.
    const OMMethodLink<MusicompActivity> key(this, &MusicompActivity::onKey);
    const OMMethodLink<MusicompActivity> typed(this, &MusicompActivity::onTypedKey);
    const OMMethodLink<MusicompActivity> idle(this, &MusicompActivity::runStep);
    const OMMethodLink<MusicompActivity> close(this, &MusicompActivity::onClose);
    const OMMethodLink<MusicompActivity> move(this, &MusicompActivity::onMouseMove);
    setActivityKeyLink(&key);
    setActivityTypedKeyLink(&typed);
    setActivityIdleLink(&idle);
    setActivityCloseLink(&close);
    setActivityMouseMoveLink(&move);
}

MusicompActivity::~MusicompActivity()
{
    MusicompActivity::saveWork();
    showWaitCursor();
    // Links are cut before anything is deleted, so no event calls into a half-destroyed activity.
    resetActivityLinks();
    pictureOptionsResult = -1;
    pickerApplied_ = -1;
    stopTalkers();
    // stop() can call back into noteEnded(), which uses the key highlight, the pitch buttons and
    // the cursor, so it has to run before layout_ is released.
    player_.stop();
    delete idleTimer_;
    idleTimer_ = nullptr;
    stopHintTimer();
    delete hand_;
    hand_ = nullptr;
    melody_.clear();
    for (auto& [id, picture] : placed_)
        delete picture;
    placed_.clear();
    for (RHotSpot* spot : noteSpots_)
        delete spot;
    noteSpots_.clear();
    for (std::vector<StudioAnimation*>* list : {&otherPlaced_, &keys_, &symbolButtons_, &labels_}) {
        for (StudioAnimation* picture : *list)
            delete picture;
        list->clear();
    }
    for (RHotSpot* spot : hotSpots_)
        delete spot;
    hotSpots_.clear();
    delete hiddenSpot_;
    hiddenSpot_ = nullptr;
    cued_ = nullptr;
    layout_.reset();
    delete printCanvas_;
    printCanvas_ = nullptr;
    guide_.reset();
    feedback_.reset();
    // The note channel and the open music go before qtTerminate() ends the music system.
    player_.closeMusic();
    qtTerminate();
    hideWaitCursor();
}

void MusicompActivity::saveWork()
{
    if (studioUserFile)
        studioUserFile->record.composerTempo = int16_t(tempo_);
}

StudioActivity* MusicompActivity::make() { return new MusicompActivity; }

// Acts on three states and ignores the rest, among them the 3 that doorSoundEnded() sends. leave()
// uses state 7 to change the activity.
void MusicompActivity::handler(int32_t state)
{
    switch (state) {
    case 5:
        player_.stopSounding();
        break;
    case 6:
        queueHint(0);
        break;
    case 7:
        changeActivity(0);
        break;
    default:
        break;
    }
}

void MusicompActivity::buildScreen()
{
    // One index serves both as the first instrument choice and as the first tune: 7 for the grand
    // staff without all instruments, otherwise 0. Storing it in pictureOptionsResult and
    // pickerApplied_ alike keeps applyPicker() from taking it for a new pick.
    const int32_t first = grand_ && !allInstruments_ ? 7 : 0;
    pictureOptionsResult = first;
    pickerApplied_ = first;
    instrumentIndex_ = instrumentFor(first, grand_, allInstruments_);
    player_.setInstrument(composerInstruments[instrumentIndex_]);
    tempo_ = studioUserFile ? std::clamp<int32_t>(studioUserFile->record.composerTempo, 0, 2) : 0;
    player_.setTempo(tempo_);
    melody_.clear();

    layout_ = std::make_unique<ScreenLayout>(int16_t(kTrebleScreen + (grand_ ? 1 : 0)), true);
    loadScreen(layout_->getSceneId(), layout_->getSceneId(), nullptr);
    // An id of 0 ends the list. Negative ids are bare rectangles that become areas, stops or hot
    // spots; positive ids have sprites.
    for (int32_t i = 0; layout_->getObjectId(i) != 0; ++i) {
        const int16_t id = layout_->getObjectId(i);
        if (id < 0) {
            const OMRect rect = layout_->getObjectRect(i);
            if (id == kStaffArea) {
                staffArea_ = rect;
            } else if (id >= kFirstNavigationStop && id <= kLastNavigationStop) {
                // The pointer starts on the first stop.
                if (navigationStops_.empty())
                    setMousePosition(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
                navigationStops_.push_back(rect);
            } else if (id == kInstrumentSpot) {
                instrumentRect_ = rect;
                makeHotSpot(rect, kSpotDepth, id);
            } else if (id == kGuideSpot) {
                makeHotSpot(rect, kGuideSpotDepth, id);
            } else if (id == kSlowSpot || id == kFastSpot ||
                       (id >= kFirstExplanationSpot && id <= kLastExplanationSpot)) {
                makeHotSpot(rect, kSpotDepth, id);
            }
            continue;
        }
        StudioAnimation* sprite = layout_->getObjectSprite(i, 0);
        if (!sprite)
            continue;
        // Hidden sprites are sources to copy from or are shown later on demand. Inert ones get no
        // click link; the symbol sources are inert because the symbol buttons and the placed
        // copies take those clicks.
        const bool hidden = id == kTrebleHighlight || id == kGrandHighlight || id == kSymbolName ||
                            id == kSharpNames || id == kFlatNames || isSymbol(id);
        const bool inert = hidden || id == kTrebleCursor || id == kGrandCursor || id == 21198 || id == 21199 ||
                           id == kInstrumentPicture;
        if (id == kTrebleHighlight || id == kGrandHighlight)
            keyHighlight_ = sprite;
        else if (id == kSharpNames || id == kFlatNames)
            labelSources_[id - kSharpNames] = sprite;
        else if (isSymbol(id))
            symbolSources_[id - kFirstSymbol] = sprite;
        else if (id == kTrebleCursor || id == kGrandCursor)
            slotCursor_ = sprite;
        else if (id == kFlatsToggle)
            flatsToggle_ = sprite;
        else if (isPitchButton(id))
            pitchButtons_[id - kFirstPitchButton] = sprite;
        else if (id == kSymbolName)
            symbolName_ = sprite;
        else if (id == kInstrumentPicture)
            instrumentPicture_ = sprite;
        else if (id == kTempoKnob)
            knob_ = sprite;
        sprite->setVisible(hidden ? 0 : 1);
        if (inert)
            continue;
        sprite->setTouchy(1);
        sprite->setRectHitTest(1);
        const OMMethodLink<MusicompActivity> link(this, &MusicompActivity::click, id);
        sprite->setMouseDownLink(&link);
    }

    if (knob_)
        placeKnob(kTempoStops[tempo_]);
    showInstrument();

    // The staff's part of the stage, copied for printing.
    printCanvas_ = new OMMemCanvas(kPrintRight - kPrintLeft, kPrintBottom - kPrintTop, 8);
    // An 8-bit canvas stores palette indexes, so it needs the stage's palette to show the same
    // colours after the copy in preparePrint().
    if (OMCanvas* stage = studioStage ? studioStage->getOffscreenCanvas() : nullptr) {
        OMColor colors[256];
        stage->getPalette(colors);
        printCanvas_->setPalette(colors);
    }
    hiddenSpot_ = new RHotSpot(instrumentRect_, 0, studioStage);
    hiddenSpot_->setVisible(0);
    hiddenSpot_->setTouchy(0);

    // The group has to exist before the buttons and keys, which are created in it. loadTune()
    // comes last because showStaff() fills in the labels and note spots made before it.
    newGroupAndOwner(group_, soundOwner_);
    makeButtons();
    makeLabels();
    makeKeyboard();
    loadTune(first);
}

// hotSpots_ owns the spot, and the destructor deletes it. clickId is what click() will receive,
// negative ids included.
void MusicompActivity::makeHotSpot(const OMRect& rect, int32_t depth, int32_t clickId)
{
    auto* spot = new RHotSpot(rect, 0, studioStage);
    spot->setZ(depth);
    spot->setVisible(1);
    spot->setTouchy(1);
    const OMMethodLink<MusicompActivity> press(this, &MusicompActivity::click, clickId);
    spot->setMouseDownLink(&press);
    hotSpots_.push_back(spot);
}

// The instrument's picture centred in the instrument spot, its bottom 14
// pixels below the spot's.
void MusicompActivity::showInstrument()
{
    if (!instrumentPicture_)
        return;
    instrumentPicture_->showVisibleFrame(instrumentIndex_ + 1, true);
    const OMRect bounds = instrumentPicture_->getBounds();
    instrumentPicture_->setPosition(instrumentRect_.left() + (instrumentRect_.width() - bounds.width()) / 2,
                                    instrumentRect_.bottom() + 14 - bounds.height());
    instrumentPicture_->setVisible(1);
}

void MusicompActivity::placeKnob(int32_t x)
{
    if (knob_)
        knob_->setPosition(x, kKnobY);
}

// Clones a sprite for the caller, who owns the copy and has to place and show it. A clickId of 0
// means a picture that takes no clicks.
StudioAnimation* MusicompActivity::copyOf(StudioAnimation* source, int32_t clickId)
{
    auto* copy = new StudioAnimation(*source);
    copy->setZ(kControlDepth);
    copy->setRectHitTest(1);
    copy->setTouchy(clickId != 0 ? 1 : 0);
    if (clickId != 0) {
        const OMMethodLink<MusicompActivity> link(this, &MusicompActivity::click, clickId);
        copy->setMouseDownLink(&link);
    } else {
        copy->setMouseDownLink(nullptr);
    }
    return copy;
}

void MusicompActivity::makeButtons()
{
    buttonSource_ = createAnimation(kSymbolButton, group_);
    if (!buttonSource_)
        return;
    buttonSource_->setVisible(0);
    // Three columns, notes above rests: k = 4 shows frame 5 at x 562, y 108, and clicks as
    // kFirstSymbol + 4.
    for (int32_t k = 0; k < 6; ++k) {
        StudioAnimation* button = copyOf(buttonSource_, kFirstSymbol + k);
        button->showVisibleFrame(k + 1, true);
        button->setPosition(kButtonX[k % 3], k < 3 ? kNoteButtonY : kRestButtonY);
        const OMMethodLink<MusicompActivity> over(this, &MusicompActivity::pointerOverSymbol, k);
        const OMMethodLink<MusicompActivity> off(this, &MusicompActivity::pointerOffSymbol, k);
        button->setFlyOnLink(&over);
        button->setFlyOffLink(&off);
        button->setVisible(1);
        symbolButtons_.push_back(button);
    }
    // The note names' hot spots: invisible, the symbol button's size.
    const int32_t width = buttonSource_->getBounds().width();
    const int32_t height = buttonSource_->getBounds().height();
    for (int32_t i = 0; i < kMelodySlots; ++i) {
        // Each spot is centred on its slot, the centres 26 pixels apart from 70 on: slot 2 has its
        // centre at 122.
        const int32_t left = 26 * i + 70 - width / 2;
        auto* spot = new RHotSpot(OMRect(left, kNoteSpotTop, left + width, kNoteSpotTop + height), 0, studioStage);
        spot->setZ(kControlDepth);
        const OMMethodLink<MusicompActivity> link(this, &MusicompActivity::click, kFirstNoteNameClick + i);
        spot->setMouseDownLink(&link);
        spot->setVisible(0);
        noteSpots_.push_back(spot);
    }
}

// The whole set is rebuilt because the copies come from either the sharp or the flat names. With
// no source labels_ stays empty, which showLabels() allows for.
void MusicompActivity::makeLabels()
{
    for (StudioAnimation* label : labels_)
        delete label;
    labels_.clear();
    StudioAnimation* source = labelSources_[melody_.flats() ? 1 : 0];
    if (!source)
        return;
    for (int32_t i = 0; i < kMelodySlots; ++i) {
        StudioAnimation* label = copyOf(source, 0);
        label->setVisible(0);
        labels_.push_back(label);
    }
}

void MusicompActivity::makeKeyboard()
{
    keySource_ = createAnimation(grand_ ? kGrandKeys : kTrebleKeys, group_);
    if (!keySource_)
        return;
    keySource_->setVisible(0);
    // keyUnder() relies on the order of keys_: entry i shows frame i + 1 and stands for key i.
    for (int32_t i = 0; i < keyCount(grand_); ++i) {
        StudioAnimation* key = copyOf(keySource_, kFirstKeyClick + i);
        key->showVisibleFrame(i + 1, true);
        key->setVisible(1);
        keys_.push_back(key);
    }
}

StudioAnimation* MusicompActivity::placedPicture(int32_t id)
{
    auto it = placed_.find(id);
    return it == placed_.end() ? nullptr : it->second;
}

// Playback stops and the hand is emptied before the melody changes, so neither carries over into
// the new tune. The labels are rebuilt only if the tune switches between sharps and flats, or if
// there are none yet.
void MusicompActivity::loadTune(int32_t tune)
{
    stopPlayback();
    putHandAway();
    const int32_t flats = melody_.flats();
    melody_.loadTune(tune);
    if (melody_.flats() != flats || labels_.empty())
        makeLabels();
    showStaff();
}

// The placed symbols' pictures, the cursor and the note names as the
// melody holds them; the symbol in hand keeps its own picture.
void MusicompActivity::showStaff()
{
    // Pictures are reused by symbol id. Each one still needed moves from placed_ to kept, so
    // whatever is left in placed_ has no symbol to show and is deleted after the loop.
    std::map<int32_t, StudioAnimation*> kept;
    for (const PlacedSymbol& item : melody_.placed()) {
        // A symbol taken off the staff has had its picture moved to hand_; another one here would
        // show it twice.
        if (melody_.holding() && item.id == melody_.handId())
            continue;
        StudioAnimation* source = symbolSources_[item.symbol - kFirstSymbol];
        StudioAnimation* picture = placedPicture(item.id);
        // Taken out even if it is about to be deleted, or the loop below would delete it a second
        // time.
        if (picture)
            placed_.erase(item.id);
        // A rest given a pitch is a note now: its picture is the note's.
        if (picture && picture->getTag() != item.symbol) {
            delete picture;
            picture = nullptr;
        }
        if (!picture && source) {
            picture = copyOf(source, kPlacedClick + item.id);
            picture->setTag(item.symbol);
        }
        if (!picture)
            continue;
        // During playback the pictures keep their places; startPlayback() has laid them out just
        // before.
        if (!melody_.playing())
            placePicture(picture, item.place);
        picture->setZ(kStaffDepth);
        picture->setVisible(1);
        kept[item.id] = picture;
    }
    for (auto& [id, picture] : placed_)
        delete picture;
    placed_ = std::move(kept);

    for (StudioAnimation* picture : otherPlaced_)
        delete picture;
    otherPlaced_.clear();
    for (const PlacedSymbol& item : melody_.otherPlaced()) {
        StudioAnimation* source = symbolSources_[item.symbol - kFirstSymbol];
        if (!source)
            continue;
        StudioAnimation* picture = copyOf(source, 0);
        placePicture(picture, item.place);
        picture->setZ(kStaffDepth);
        picture->setVisible(1);
        otherPlaced_.push_back(picture);
    }
    showCursor();
    showLabels();
}

void MusicompActivity::showCursor()
{
    if (!slotCursor_)
        return;
    // Clamped so that an index outside the slots still reads a valid one. The frame and x depend
    // on the slot's duration, so the cursor needs redrawing after a change to the slot as well as
    // after a move.
    const int32_t s = std::clamp(melody_.cursor(), 0, kMelodySlots - 1);
    const int32_t duration = melody_.slot(s).duration;
    slotCursor_->showVisibleFrame(cursorFrame(duration), true);
    slotCursor_->setPosition(cursorX(s, duration), kCursorTop);
    slotCursor_->setVisible(1);
}

void MusicompActivity::showLabels()
{
    for (int32_t i = 0; i < kMelodySlots && i < int32_t(labels_.size()); ++i) {
        const MelodySlot& slot = melody_.slot(i);
        // A slot with a duration of 0 or less shows no name, and its spot is switched off with the
        // label.
        const bool note = slot.duration > 0;
        StudioAnimation* label = labels_[size_t(i)];
        if (note) {
            SymbolPlace place;
            // Every second frame is used: pitch class 0 shows frame 1, class 11 frame 23.
            place.frame = 2 * slot.pitchClass + 1;
            place.x = slotCentreX(i);
            place.y = kLabelBottom;
            placePicture(label, place);
        }
        label->setVisible(note ? 1 : 0);
        if (i < int32_t(noteSpots_.size())) {
            noteSpots_[size_t(i)]->setVisible(note ? 1 : 0);
            noteSpots_[size_t(i)]->setTouchy(note ? 1 : 0);
        }
    }
}

// Called first for each click and key, so the player's action takes over from speech, a waiting
// hint and playback. The music is closed here only if someone is speaking; a note held by a key is
// otherwise left to releaseKey().
void MusicompActivity::interrupt()
{
    restartIdleTimer();
    stopHintTimer();
    // A name asked for by the pointer and not said yet is dropped.
    if (state_ == 8)
        state_ = 2;
    if (guideSpeaking_ || feedbackSpeaking_) {
        player_.closeMusic();
        stopTalkers();
    }
    stopPlayback();
}

// Single entry for layout objects, symbol buttons, placed symbols, keys and note names, told apart
// by id. Speech is not started here: a branch that wants it sets state_ and, where needed,
// feedbackClip_.
void MusicompActivity::click(OMLinkArgument arg)
{
    const int32_t id = int32_t(arg);
    interrupt();
    // Ids from kPlacedClick up are placed symbols. The symbol in hand also arrives here, under
    // kFirstSymbol, and pickUpSymbol() then puts it down.
    if (id >= kPlacedClick || isSymbol(id)) {
        pickUpSymbol(id);
        return;
    }
    if (melody_.holding()) {
        // The symbol in hand goes down at the cursor first.
        uint32_t buttons = 0;
        dropSymbol(studioStage ? studioStage->getMousePoint(&buttons) : OMPoint());
    }
    // The rows from the play button on: no music and no speech under their
    // sounds.
    const bool quiet = id == kPlayButton || id == kExitDoor || id == kOtherExitDoor || id == kPrintButton ||
                       id == kOtherPrintButton;
    if (quiet) {
        player_.closeMusic();
        stopTalkers();
    }
    if (id == kGuideSpot) {
        state_ = 11;
    } else if (id >= kFirstExplanationSpot && id <= kLastExplanationSpot) {
        feedbackClip_ = explanationClip(kLastExplanationSpot - id);
        state_ = 16;
    } else if (id == kInstrumentSpot) {
        setFeatureFlag(kFeatureInstrument);
        player_.closeMusic();
        stopTalkers();
        playSoundOnce(kPanelSound, soundOwner_);
        openPicker(3);
    } else if (id == kSlowSpot || id == kFastSpot) {
        chooseTempo(id == kSlowSpot ? 0 : 2);
    } else if (id >= kFirstNoteNameClick && id < kFirstNoteNameClick + kMelodySlots) {
        const MelodySlot& slot = melody_.slot(id - kFirstNoteNameClick);
        if (slot.duration > 0) {
            feedbackClip_ = noteNameClip(slot.pitchClass, melody_.flats() != 0);
            state_ = 6;
        }
    } else if (id >= kFirstKeyClick && id < kFirstKeyClick + keyCount(grand_)) {
        // keyDrag_ lets pollMouse() sound further keys as the pointer slides over them with the
        // button down.
        keyDrag_ = true;
        setKeyPitch(id - kFirstKeyClick, true, kModeKeyboard);
    } else if (isPitchButton(id)) {
        player_.closeMusic();
        // On the grand keyboard button 3 becomes key 3 + 19 = 22, and setKeyPitch() finds the same
        // button again with (22 + 5) % 12 = 3.
        setKeyPitch(id - kFirstPitchButton + (grand_ ? 19 : 0), true, kModePitchButton);
    } else if (id == kTempoKnob) {
        knobDrag_ = true;
    } else if (id == kFlatsToggle) {
        player_.closeMusic();
        setFlatsMode(melody_.flats() ? 0 : 1);
        // The explanation is asked for once per run; later presses ask for the word of the mode
        // just set.
        if (!run.flatsExplained) {
            run.flatsExplained = true;
            state_ = 5;
        } else {
            feedbackClip_ = modeWordClip(melody_.flats());
            state_ = 9;
        }
    } else if (id == kTuneButton) {
        if (StudioAnimation* button = layout_->getObjectSprite(layout_->findObject(int16_t(id)), 0))
            button->playFromStart();
        setFeatureFlag(kFeatureTune);
        player_.closeMusic();
        playSoundOnce(kPanelSound, soundOwner_);
        openPicker(4);
    } else if (id == kPlayButton) {
        if (StudioAnimation* button = layout_->getObjectSprite(layout_->findObject(int16_t(id)), 0))
            button->playFromStart();
        setFeatureFlag(kFeaturePlay);
        // The second play of the run, on a first visit, before any tune was
        // picked, brings a hint.
        if (++run.plays == 1 && visits_ == 0 && !featureUsed(kFeatureTune))
            queueHint(1);
        playSoundOnce(kPlaySound, soundOwner_);
        // interrupt() has already stopped any playback, so pressing play during a melody starts it
        // again from slot 0.
        startPlayback();
    } else if (id == kExitDoor || id == kOtherExitDoor) {
        // Leaving waits for the door's sound, so further presses of a door are ignored until then.
        if (leaving_)
            return;
        leaving_ = true;
        if (StudioAnimation* door = layout_->getObjectSprite(layout_->findObject(int16_t(id)), 0))
            door->playFromStart();
        const OMMethodLink<MusicompActivity> ended(this, &MusicompActivity::doorSoundEnded);
        // With no sound started there is no end to wait for, so the next step is taken directly.
        if (!playCurrent(int16_t(id), &ended))
            doorSoundEnded();
    } else if (id == kPrintButton || id == kOtherPrintButton) {
        setFeatureFlag(kFeaturePrint);
        playSoundOnce(int16_t(id), soundOwner_);
        preparePrint();
    } else if (StudioAnimation* sprite = layout_->getObjectSprite(layout_->findObject(int16_t(id)), 0)) {
        sprite->playFromStart();
    }
}

void MusicompActivity::setFeatureFlag(int32_t index)
{
    if (!studioUserFile)
        return;
    studioUserFile->record.composerFeatures[index] = 1;
    studioUserFile->recordChanged = 1;
}

void MusicompActivity::openPicker(int32_t mode)
{
    // Both values go back to -1, so the picker's answer counts as new even when it is the same
    // item as last time.
    pictureOptionsResult = -1;
    pickerApplied_ = -1;
    pickerMode_ = mode;
    pictureOptionsMode = mode;
    pictureOptionsRequested = true;
}

// The panel's result is the instrument's or the tune's own index: the
// instruments' items are numbered 0-13 on both pages, a tune's icon shows
// the tune of its slot plus the page start.
void MusicompActivity::applyPicker()
{
    // Remembering the result below makes one pick act once, although this runs on each step. A
    // result below 0 means nothing is chosen.
    if (pictureOptionsResult == pickerApplied_)
        return;
    pickerApplied_ = pictureOptionsResult;
    if (pickerApplied_ < 0)
        return;
    if (pickerMode_ == 3) {
        setInstrument(pickerApplied_);
        showInstrument();
    } else if (pickerApplied_ < kComposerSongCount) {
        loadTune(pickerApplied_);
    }
}

void MusicompActivity::chooseTempo(int32_t tempo)
{
    setFeatureFlag(kFeatureTempo);
    setTempo(tempo);
    placeKnob(kTempoStops[tempo_]);
    // Only slow and fast ask for their word to be spoken; tempo 1 just moves the knob.
    if (tempo_ != 1) {
        feedbackClip_ = tempoWordClip(tempo_);
        state_ = 10;
    }
}

void MusicompActivity::dragKnob(const OMPoint& point)
{
    const int32_t x = point.x();
    // The knob is kept 6 pixels left of the pointer, so x = 560 puts it at 554. Left of the first
    // stop it stays 6 pixels before that stop, and from 623 on it rests at the last one.
    placeKnob(x < kTempoStops[0] ? kTempoStops[0] - 6 : x < 623 ? x - 6 : kTempoStops[2]);
}

void MusicompActivity::releaseKnob(const OMPoint& point)
{
    const int32_t x = point.x();
    // Decided by the pointer and not by the knob's place: up to 540 is slow, 541 to 591 medium,
    // beyond that fast. chooseTempo() then snaps the knob to its stop.
    chooseTempo(x <= 540 ? 0 : x <= 591 ? 1 : 2);
}

void MusicompActivity::pointerOverSymbol(OMLinkArgument k)
{
    if (symbolName_) {
        symbolName_->showVisibleFrame(int32_t(k) + 1, true);
        symbolName_->setVisible(1);
    }
    // The spoken name is asked for only from state 2 and with an empty hand, so passing over the
    // buttons doesn't overwrite another request.
    if (state_ == 2 && !melody_.holding()) {
        feedbackClip_ = symbolNameClip(int32_t(k));
        state_ = 8;
    }
}

void MusicompActivity::pointerOffSymbol(OMLinkArgument)
{
    if (symbolName_)
        symbolName_->setVisible(0);
}

// The staff's part of the stage as it shows, without the slot cursor.
void MusicompActivity::preparePrint()
{
    if (printCanvas_ && studioStage) {
        // The cursor is hidden and the stage redrawn before the copy, or the cursor would be
        // printed. The copy is taken before the dialog opens, so printStaff() later prints the
        // staff as it was at the click.
        if (slotCursor_)
            slotCursor_->setVisible(0);
        studioStage->restoreDamage();
        studioStage->drawTrinkets();
        printCanvas_->blt(studioStage->getOffscreenCanvas(), kPrintLeft, kPrintTop, kPrintRight - kPrintLeft,
                          kPrintBottom - kPrintTop, 0, 0, host::SRCCOPY, nullptr);
        showCursor();
    }
    showDialog(kPrintDialog);
}

void MusicompActivity::printStaff()
{
    if (!printCanvas_)
        return;
    // pageLink() tells the bands apart by counting its calls, so the count starts at 0 for each
    // print.
    pageCalls_ = 0;
    const OMMethodLink<MusicompActivity> link(this, &MusicompActivity::pageLink);
    OMPrint::setOptions(&link, kBandedPage);
    OMPrint::print(printCanvas_, kDocumentName);
    // Set back so that the printer is not left with the link, which ends with this method.
    OMPrint::setOptions(nullptr, 1);
}

// After the staff's band: the banner and the player's name as the next
// band; after that band the page ends.
void MusicompActivity::pageLink()
{
    if (++pageCalls_ != 1) {
        OMPrint::resetOptions();
        return;
    }
    // The staff's canvas is used again for this band, so its picture of the staff is gone until
    // preparePrint() copies a new one.
    printCanvas_->clear(OMColor(0xFFFF, 0xFFFF, 0xFFFF));
    int32_t width = 0;
    int32_t height = 0;
    if (StudioAnimation* banner = createAnimation(kBanner, group_)) {
        banner->setVisible(0);
        banner->drawImageAt(0, kBannerTop, printCanvas_);
        width = banner->getBounds().width();
        height = banner->getBounds().height();
        removeAnimation(kBanner, group_);
    }
    if (!printFont_)
        return;
    char text[80];
    std::snprintf(text, sizeof text, "by %s", getPlayerName());
    printCanvas_->setFont(printFont_);
    printCanvas_->setTextColor(OMColor(0, 0, 0));
    // One line whose bottom is the banner's bottom.
    printCanvas_->drawText(width + kNameGap, height + kBannerTop - printFont_->getDescent(), text);
    printCanvas_->setFont(nullptr);
}

void MusicompActivity::doorSoundEnded()
{
    handler(3);
    leave();
}

// Shared by Escape and the doors. Talkers, playback and music are ended before state 7 changes the
// activity.
void MusicompActivity::leave()
{
    stopTalkers();
    stopPlayback();
    player_.closeMusic();
    handler(7);
}

void MusicompActivity::pickUpSymbol(int32_t id)
{
    uint32_t buttons = 0;
    const OMPoint point = studioStage ? studioStage->getMousePoint(&buttons) : OMPoint();
    if (melody_.holding()) {
        dropSymbol(point);
        return;
    }
    if (id >= kPlacedClick) {
        if (!staffArea_.contains(point) || !melody_.pickUpPlaced(id - kPlacedClick))
            return;
        auto it = placed_.find(id - kPlacedClick);
        if (it == placed_.end())
            return;
        // Ownership passes from placed_ to hand_, so showStaff() can't delete the picture while it
        // is carried.
        hand_ = it->second;
        placed_.erase(it);
        handEntered_ = true;
    } else {
        StudioAnimation* source = symbolSources_[id - kFirstSymbol];
        if (!source)
            return;
        melody_.pickUpNew(id);
        setFeatureFlag(kFeatureDrag);
        hand_ = copyOf(source, 0);
        hand_->showVisibleFrame(1, true);
        // The symbol starts at its button, outside the staff area: with the flag set, the first
        // move would drop it at once. One taken off the staff starts inside and has the flag set.
        handEntered_ = false;
    }
    // Any symbol id would do: click() sends it to pickUpSymbol(), which finds a symbol in hand and
    // drops it. On a placed picture this replaces the pick-up link.
    const OMMethodLink<MusicompActivity> drop(this, &MusicompActivity::click, kFirstSymbol);
    hand_->setMouseDownLink(&drop);
    hand_->setTouchy(1);
    hand_->setZ(kHandDepth);
    hand_->setVisible(1);
    placeHand(point);
    showCursor();
}

void MusicompActivity::placeHand(const OMPoint& point)
{
    if (!hand_)
        return;
    SymbolPlace place;
    place.x = point.x();
    place.y = point.y();
    if (symbolDuration(melody_.handSymbol()) > 0)
        place.y += 5;
    else
        place.anchor = SymbolPlace::Anchor::Centre;
    placePicture(hand_, place);
}

// Inside the staff area the cursor follows the pointer from slot to slot, and a note sounds the
// pitch of its staff position, so the player hears it before letting go.
void MusicompActivity::moveSymbol(const OMPoint& point)
{
    placeHand(point);
    if (!staffArea_.contains(point)) {
        // Taken out of the staff area after being in it: dropped there.
        if (handEntered_)
            dropSymbol(point);
        return;
    }
    handEntered_ = true;
    const int32_t slot = slotFromX(point.x());
    if (slot >= 0 && slot != melody_.cursor()) {
        melody_.setCursor(slot);
        showCursor();
    }
    if (symbolDuration(melody_.handSymbol()) > 0 && isStaffPosition(point.y(), grand_)) {
        const int32_t pitch = pitchAtStaffIndex(staffIndexFromY(point.y(), grand_), grand_);
        // Without this check each small move at the same staff position would strike the note
        // again.
        if (pitch > 0 && pitch != player_.soundingPitch())
            player_.sound(pitch, MelodyPlayer::kVelocity);
    }
}

void MusicompActivity::dropSymbol(const OMPoint& point)
{
    if (!melody_.holding())
        return;
    // The slot is the cursor's and not worked out from point.x(), because moveSymbol() moves the
    // cursor along with the pointer.
    const DropResult result = melody_.drop(melody_.cursor(), false, point.y(), 0, staffArea_.contains(point));
    // The carried picture goes whether or not the drop was valid; showStaff() makes the pictures
    // for what the melody now holds.
    delete hand_;
    hand_ = nullptr;
    // The run's first refused drop, on a first visit, brings a hint.
    if (!result.valid && !run.invalidDropHinted) {
        run.invalidDropHinted = true;
        if (visits_ == 0)
            queueHint(3);
    }
    afterDrop(result);
}

void MusicompActivity::afterDrop(const DropResult& result)
{
    showStaff();
    if (result.sound) {
        player_.sound(result.pitch, MelodyPlayer::kVelocity);
        player_.endNoteAfter(std::abs(melody_.slot(result.slot).duration));
    }
}

// Common path for the keyboard, the pitch buttons, letters and playback. The first three put the
// pitch into the melody and leave it sounding for releaseKey() to end; playback only reads the
// melody and gives the note its slot's length.
void MusicompActivity::setKeyPitch(int32_t key, bool lightKey, int32_t mode)
{
    if (key < 0 || key >= keyCount(grand_))
        return;
    // A key still waiting from playback must not sound on top of this one.
    player_.clearQueue();
    if (litButton_ >= 0)
        lightPitchButton(litButton_, false);
    // Stored plus one, so 0 can mean that no key is lit or held.
    litKey_ = key + 1;
    if (lightKey) {
        if (keyHighlight_) {
            keyHighlight_->showVisibleFrame(key + 1, true);
            keyHighlight_->setVisible(1);
        }
        // On the grand keyboard key 0 lights button 5 and key 7 button 0; on the treble keyboard
        // key 0 lights button 0.
        lightPitchButton(grand_ ? (key + 5) % 12 : key % 12, true);
    }
    const int32_t pitch = lowestKey(grand_) + key;
    if (mode == kModeKeyboard || mode == kModePitchButton || mode == kModeLetter) {
        melody_.placePitch(pitch);
        showStaff();
    }
    if (mode == kModePlayback) {
        showCursor();
        player_.playKey(key);
    } else {
        player_.sound(pitch, MelodyPlayer::kVelocity);
    }
}

void MusicompActivity::lightPitchButton(int32_t k, bool on)
{
    StudioAnimation* button = pitchButtons_[k];
    // Recorded even if the button has no sprite; at most one button is remembered as lit.
    litButton_ = on ? k : -1;
    if (button)
        button->showVisibleFrame(on ? 2 : 1, true);
}

// Ends a note held by a key, button or letter. The cursor advances here and not at the press, and
// noteEnded() comes after it to draw the cursor at its new place.
void MusicompActivity::releaseKey()
{
    player_.stopSounding();
    melody_.advanceCursor();
    noteEnded();
}

void MusicompActivity::putHandAway()
{
    // The symbol is let go without trying to place it, where dropHeld() tries first.
    delete hand_;
    hand_ = nullptr;
    melody_.dropInHand();
}

void MusicompActivity::dropHeld()
{
    if (!melody_.holding())
        return;
    uint32_t buttons = 0;
    const OMPoint point = studioStage ? studioStage->getMousePoint(&buttons) : OMPoint();
    // Asked beforehand with the values dropSymbol() will use, so a symbol that doesn't fit is put
    // back quietly and doesn't bring the hint for a refused drop.
    if (melody_.accepts(melody_.cursor(), point.y(), 0, staffArea_.contains(point))) {
        dropSymbol(point);
        return;
    }
    delete hand_;
    hand_ = nullptr;
    melody_.putBack();
    showStaff();
}

void MusicompActivity::startPlayback()
{
    putHandAway();
    // Has to come before start(): showStaff() doesn't place pictures while the melody is playing.
    showStaff();
    player_.start();
    showCursor();
}

void MusicompActivity::stopPlayback()
{
    if (!player_.playing())
        return;
    player_.stop();
    // Comes after stop(), so that the pictures are placed again and the cursor shows on slot 0.
    showStaff();
}

void MusicompActivity::setFlatsMode(int32_t flag)
{
    const int32_t before = melody_.flats();
    melody_.setFlats(flag);
    if (flatsToggle_)
        flatsToggle_->showVisibleFrame(melody_.flats() + 1, true);
    // Labels are copies of one set of names, so they are remade only when the mode really changed.
    if (before != melody_.flats())
        makeLabels();
    showStaff();
}

void MusicompActivity::setInstrument(int32_t index)
{
    stopPlayback();
    instrumentIndex_ = instrumentFor(index, grand_, allInstruments_);
    // The sounding channel isn't touched: the player compares instruments at its next note and
    // opens a new channel then.
    player_.setInstrument(composerInstruments[instrumentIndex_]);
}

void MusicompActivity::setTempo(int32_t tempo)
{
    tempo_ = std::clamp(tempo, 0, 2);
    player_.setTempo(tempo_);
    if (studioUserFile)
        studioUserFile->record.composerTempo = int16_t(tempo_);
}

void MusicompActivity::playQueuedKey(int32_t key)
{
    // A rest takes the same path without lighting a key, so it still lasts its time.
    setKeyPitch(key, melody_.slot(melody_.cursor()).duration > 0, kModePlayback);
}

// Called by the player when a playback note ends and by releaseKey(). During playback the cursor
// hasn't advanced yet, so it is redrawn on the same slot, and setKeyPitch() shows it on the next
// one.
void MusicompActivity::noteEnded()
{
    if (keyHighlight_)
        keyHighlight_->setVisible(0);
    if (litButton_ >= 0)
        lightPitchButton(litButton_, false);
    litKey_ = 0;
    showCursor();
}

void MusicompActivity::onKey()
{
    const uintptr_t key = OMEvent::getKey();
    interrupt();
    // Escape is handled before the pending check, so it works even if onTypedKey() has not come
    // for an earlier key.
    if (key == kEngineEscape) {
        leave();
        return;
    }
    if (keyPending_)
        return;
    // Blocks further keys until onTypedKey(), and in the meantime keeps pollMouse() from releasing
    // the letter's note.
    keyPending_ = true;
    // The run's 41st key, on a first visit, before any play, brings a hint.
    if (++run.keys == 40 && visits_ == 0 && !featureUsed(kFeaturePlay))
        queueHint(2);
    dropHeld();
    // Codes from 128 up are not looked up as letters; they and characters without a key move the
    // pointer to the next stop instead.
    const int32_t index = key < 128 ? pitchForLetter(int32_t(key), grand_) : -1;
    if (index >= 0) {
        setFeatureFlag(kFeatureLetter);
        setKeyPitch(index, true, kModeLetter);
    } else {
        nextNavigationStop();
    }
}

void MusicompActivity::onTypedKey() { keyPending_ = false; }

void MusicompActivity::nextNavigationStop()
{
    if (navigationStops_.empty())
        return;
    const OMRect& stop = navigationStops_[size_t(nextStop_) % navigationStops_.size()];
    // Wraps after the last stop: with 3 stops the index goes 0, 1, 2, 0.
    nextStop_ = (nextStop_ + 1) % int32_t(navigationStops_.size());
    setMousePosition(stop.left() + stop.width() / 2, stop.top() + stop.height() / 2);
}

void MusicompActivity::onMouseMove()
{
    if (!melody_.holding())
        return;
    uint32_t buttons = 0;
    moveSymbol(studioStage ? studioStage->getMousePoint(&buttons) : OMPoint());
}

void MusicompActivity::onClose()
{
    stopPlayback();
    dropHeld();
    // Comes last, because dropHeld() can sound a note and open the music again.
    player_.closeMusic();
}

int32_t MusicompActivity::keyUnder(const OMPoint& point)
{
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i]->getBounds().contains(point))
            return int32_t(i);
    return -1;
}

// Finds button releases by polling: with no button down it finishes a knob drag or a held key,
// otherwise it carries the drag on.
void MusicompActivity::pollMouse()
{
    uint32_t buttons = 0;
    const OMPoint point = studioStage ? studioStage->getMousePoint(&buttons) : OMPoint();
    if ((buttons & 7u) == 0) {
        if (knobDrag_) {
            knobDrag_ = false;
            releaseKnob(point);
        }
        keyDrag_ = false;
        // Playback notes are ended by the player's timer and a letter waits for onTypedKey(), so
        // neither is released here.
        if (litKey_ != 0 && !player_.playing() && !keyPending_)
            releaseKey();
        return;
    }
    if (knobDrag_)
        dragKnob(point);
    if (keyDrag_) {
        const int32_t key = keyUnder(point);
        // The key already lit is skipped, or holding the button still would strike it again at
        // each poll.
        if (key >= 0 && key + 1 != litKey_)
            setKeyPitch(key, true, kModeKeyboard);
    }
}

void MusicompActivity::runStep()
{
    // Nothing is polled or stepped under an open panel, so a picker's result is applied on the
    // first step after it closes.
    if (overlayPanelUp || pictureOptionsUp)
        return;
    if (lastDialogId == kPrintDialog) {
        // Cleared so that one answer to the dialog prints once.
        lastDialogId = 0;
        if (lastDialogResult == 1)
            printStaff();
    }
    applyPicker();
    pollMouse();
    updateTalkers();
    // The mouse is polled at each call that gets here, but queued keys and speech move on only
    // with the 125 ms beat.
    if (pacer_.due(getMilliseconds())) {
        player_.step();
        speechStep();
    }
}
