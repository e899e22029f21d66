/*
 * Runs a music screen on which the user switches musicians on and off, strikes pads, follows the
 * lyrics, picks a song and prints it. The constructor builds the stage from a screen layout and
 * installs the key, idle and close links last. Some clicks act at once, while pads, the guide's
 * hints and a newly picked song only leave a mark that runStep, the idle link, picks up. runStep
 * also moves the pictures and the guide's speech on at a fixed pace. Music and speech exclude each
 * other, so whatever speaks first stops the song and drops its player.
 */
#include "Creative/rhythm/rhythmactivity.h"

#include <algorithm>
#include <cstdio>

#include "Creative/delayedlink.h"
#include "Creative/lipsynctrack.h"
#include "Creative/lyricline.h"
#include "Creative/overlaypanel.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/randombag.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "Creative/talkingcharacter.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omdialog.h"
#include "omevent.h"
#include "omistream.h"
#include "omnfnt.h"
#include "ompalurl.h"
#include "omprint.h"
#include "omqtmusic.h"
#include "omresfile.h"
#include "omutil.h"
#include "rhotspot.h"

namespace {

constexpr const char* kFiles[] = {"Rhythm", "RTSPEECH", "qv2000"};
constexpr int32_t kStepMs = 125;
constexpr int32_t kMostBehindMs = 62;
constexpr uintptr_t kEngineEscape = 0xE804;
constexpr int16_t kFirstNavigationStop = -198;
constexpr int16_t kLastNavigationStop = -100;
constexpr size_t kMostHotSpots = 10;
constexpr int16_t kExitDoor = 29041;
constexpr int16_t kOtherExitDoor = 29042;
constexpr int16_t kPrintButton = 29043;
constexpr int16_t kOtherPrintButton = 29044;
constexpr int32_t kPageFrameBase = 22498;
constexpr int32_t kLyricsLevel = 200;
constexpr int32_t kPagePictureLevel = 190;
constexpr const char* kDocumentName = "Bramblewick";
// Feature bytes: play, drums, musicians, lyrics, sing-along.
constexpr int32_t kFeaturePlay = 0;
constexpr int32_t kFeatureDrums = 1;
constexpr int32_t kFeatureMusicians = 2;
constexpr int32_t kFeatureLyrics = 3;
constexpr int32_t kFeatureSingAlong = 4;
// setFeature sets kUsed, which stays in the user's record; featureHint sets kHinted, which the
// constructor clears again on the next visit.
constexpr uint8_t kUsed = 64;
constexpr uint8_t kHinted = 32;

constexpr int16_t C = TalkingCharacter::kCueItem;

// The clips of "RTSPEECH".
constexpr int16_t kIntro[4][2] = {{22700, 0}, {22701, 0}, {22702, 0}, {22703, 0}};
// The rows follow the feature numbers, and each list ends in 0. The number after C is a button as
// cue() counts them, so row 3 (lyrics) carries 3 and row 4 (sing-along) carries 2.
constexpr int16_t kHints[5][4] = {
    {C, 1, 22705, 0}, {22706, 0}, {22707, 0}, {C, 3, 22708, 0}, {C, 2, 22709, 0}};
constexpr int16_t kIdlePrompts[3][2] = {{22710, 0}, {22711, 0}, {22712, 0}};
constexpr int16_t kPrompts[16][2] = {{22720, 0}, {22721, 0}, {22722, 0}, {22723, 0}, {22724, 0}, {22725, 0},
                                     {22726, 0}, {22727, 0}, {22728, 0}, {22729, 0}, {22730, 0}, {22731, 0},
                                     {22732, 0}, {22733, 0}, {22734, 0}, {22735, 0}};
constexpr int16_t kTitles[kRhythmSongCount][2] = {
    {22740, 0}, {22741, 0}, {22742, 0}, {22743, 0}, {22744, 0}, {22745, 0}, {22746, 0},
    {22747, 0}, {22748, 0}, {22749, 0}, {22750, 0}, {22751, 0}, {22752, 0}, {22753, 0}};
constexpr int16_t kReminder[2] = {22755, 0};
constexpr int16_t kPadNames[kPadCount][2] = {{22760, 0}, {22761, 0}, {22762, 0}, {22763, 0},
                                             {22764, 0}, {22765, 0}, {22766, 0}, {22767, 0}};
constexpr int16_t kMusicianNames[kMusicianCount][2] = {{22770, 0}, {22771, 0}, {22772, 0}, {22773, 0}};
constexpr int16_t kDrummerRemarks[2][2] = {{22775, 0}, {22776, 0}};
constexpr int16_t kLyricsShownRemark[2] = {22778, 0};
constexpr int16_t kLyricsHiddenRemark[2] = {22779, 0};

// Null without a user file. Callers test for it and then skip what they would have stored.
StudioUserRecord* record()
{
    return studioUserFile ? &studioUserFile->record : nullptr;
}

// The entries handled by the general rule: they light while the pointer
// is over them.
bool lightsUnderPointer(int16_t id)
{
    // Left out are entries whose picture already tells a state: picture 2 of a musician or of one
    // of these three buttons means on, and pointerLeaves would put it back to 1.
    const bool musician = id >= RhythmActivity::kFirstMusician && id < RhythmActivity::kFirstMusician + kMusicianCount;
    const bool band = id >= RhythmActivity::kBandTalker && id <= RhythmActivity::kFirstDrummer + 1;
    return !musician && !band && id != RhythmActivity::kPlay && id != RhythmActivity::kSingAlong &&
           id != RhythmActivity::kLyricsButton;
}

// A click on one of these puts out the cued button before its own handler runs, so that the
// handler sets the button's final picture.
bool isButton(intptr_t id)
{
    return id == RhythmActivity::kPicker || (id >= RhythmActivity::kStop && id <= RhythmActivity::kLyricsButton) ||
           (id >= kExitDoor && id <= kOtherPrintButton) || id == RhythmActivity::kGuideSpot;
}

void showFrame(StudioAnimation* animation, int32_t frame)
{
    if (animation)
        animation->showVisibleFrame(frame, true);
}

// A missing animation gives 0, below every real picture number, so tests such as "above 2" fail
// for it without a null check.
int32_t frameOf(StudioAnimation* animation)
{
    return animation ? animation->getVisibleFrame() : 0;
}

} // namespace

StudioActivity* RhythmActivity::make()
{
    return new RhythmActivity;
}

// The order matters: the group comes before the screen that uses it, the screen before the lyrics,
// which read the cover's place from the layout, and before the band's talker, whose head
// buildScreen finds.
RhythmActivity::RhythmActivity() : products_(rhythmProducts())
{
    for (const char* file : kFiles)
        openFile(file);
    qtInitialize();
    if (StudioUserRecord* r = record()) {
        visits_ = r->rhythmVisits;
        // Only the hint mark goes, so each feature may be hinted at again this visit, while the
        // used mark stays.
        for (uint8_t& feature : r->rhythmFeatures)
            feature = uint8_t(feature & ~kHinted);
    }
    int32_t first = 0;
    int32_t last = 0;
    firstSongRange(products_, first, last);
    // Excluding -1 excludes nothing, so this is a plain draw: for songs 3 to 5 it is 3 plus 0, 1
    // or 2.
    song_ = first + randomExcept(last - first + 1, -1);

    newGroupAndOwner(group_, soundOwner_);
    buildScreen();
    font_ = openFont(kLyricsFont);
    setUpLyrics(song_);
    // The cover is still visible here, so this only selects the first page and no word; hideLyrics
    // then hides the new line itself.
    showPage(0, -1);
    hideLyrics();

    showAwayAnimation(kGuideAway, group_, kGuideX, kGuideY);
    const OMMethodLink<RhythmActivity> cueLink(this, &RhythmActivity::cue, 0);
    guide_ = std::make_unique<TalkingCharacter>(kGuideHead, kGuideBody, kGuideX, kGuideY, group_, &cueLink);
    guide_->awayId = kGuideAway;
    band_ = std::make_unique<TalkingCharacter>(bandTalkerHead_, &cueLink);

    hideSystemCursor();
    revealStage();
    hideWaitCursor();
    optionsEnabled = true;
    overlayEnabled = true;
    nextStep_ = getMilliseconds() + kStepMs;
    const OMMethodLink<RhythmActivity> key(this, &RhythmActivity::onKey);
    const OMMethodLink<RhythmActivity> idle(this, &RhythmActivity::runStep);
    const OMMethodLink<RhythmActivity> close(this, &RhythmActivity::onClose);
    // Set once everything they reach exists: runStep uses guide_ and band_ without testing them.
    setActivityKeyLink(&key);
    setActivityIdleLink(&idle);
    setActivityCloseLink(&close);
}

RhythmActivity::~RhythmActivity()
{
    showWaitCursor();
    // The links go first so that no key, idle or close call reaches a half-destroyed activity. The
    // song stops while the pictures it resets still exist, and the band's talker, built on a
    // sprite from the layout, goes before the layout.
    resetActivityLinks();
    stopSong(true);
    clearPagePictures();
    delete lyrics_;
    lyrics_ = nullptr;
    words_.reset();
    singer_.reset();
    for (RHotSpot* spot : hotSpots_)
        delete spot;
    hotSpots_.clear();
    pages_.clear();
    band_.reset();
    guide_.reset();
    delete idleTimer_;
    idleTimer_ = nullptr;
    layout_.reset();
    delete printCanvas_;
    printCanvas_ = nullptr;
    qtTerminate();
    printFiles_.closeAll();
}

void RhythmActivity::handler(int32_t state)
{
    // Only state 5 acts, by changing the activity; the other states are just recorded. leave()
    // reads the record to avoid a second change.
    handlerState_ = state;
    if (state == 5)
        changeActivity(0);
}

// Null when the layout is gone or has no such entry; showFrame accepts that, other callers must
// test.
StudioAnimation* RhythmActivity::entry(int16_t id) const
{
    const int32_t at = layout_ ? layout_->findObject(id) : -1;
    return at < 0 ? nullptr : layout_->getObjectSprite(at, 0);
}

// The link carries the layout's own id, so click() treats a spot and a sprite alike. hotSpots_
// owns the spot until the destructor deletes it.
void RhythmActivity::makeHotSpot(const OMRect& rect, int32_t clickId)
{
    auto* spot = new RHotSpot(rect, 0, studioStage);
    spot->setZ(600);
    spot->setVisible(1);
    spot->setTouchy(1);
    const OMMethodLink<RhythmActivity> press(this, &RhythmActivity::click, clickId);
    spot->setMouseDownLink(&press);
    hotSpots_.push_back(spot);
}

void RhythmActivity::buildScreen()
{
    // The chosen layout decides what can be used: an entry it lacks leaves its member pointer
    // unset, which is why the rest of the class tests these pointers.
    layout_ = std::make_unique<ScreenLayout>(products_.copperglen ? kScreenCopperglen : kScreen, true);
    setCurrentAnimationGroup(group_);
    loadScreen(layout_->getSceneId(), layout_->getSceneId(), nullptr);
    bool pointerPlaced = false;
    // An id of 0 ends the layout. Negative ids are places without a picture, positive ones are
    // sprites.
    for (int32_t i = 0; layout_->getObjectId(i) != 0; ++i) {
        const int16_t id = layout_->getObjectId(i);
        const OMRect rect = layout_->getObjectRect(i);
        if (id < 0) {
            // Ids from -198 to -100 are stops for the pointer, not click areas: the first one
            // places the pointer at its centre, 150 for edges at 100 and 200, and the others are
            // passed over.
            if (id >= kFirstNavigationStop && id <= kLastNavigationStop) {
                if (!pointerPlaced)
                    setMousePosition((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
                pointerPlaced = true;
            } else if (id == kGuideSpot || hotSpots_.size() < kMostHotSpots) {
                makeHotSpot(rect, id);
            }
            continue;
        }
        StudioAnimation* sprite = layout_->getObjectSprite(i, 0);
        if (!sprite)
            continue;
        sprite->setVisible(1);
        // Cleared for sprites that must not take clicks: the template for the page pictures, the
        // picker's highlight, the strike pictures and the pads this product set leaves out.
        bool handled = true;
        if (id == kCover) {
            cover_ = sprite;
        } else if (id == kPageSource) {
            pageSource_ = sprite;
            sprite->setVisible(0);
            handled = false;
        } else if (id == kPicker) {
            picker_ = sprite;
        } else if (id == kPickerHighlight) {
            pickerHighlight_ = sprite;
            sprite->setTouchy(0);
            handled = false;
        } else if (id == kPlay) {
            playButton_ = sprite;
        } else if (id == kSingAlong) {
            singAlongButton_ = sprite;
        } else if (id == kLyricsButton) {
            lyricsButton_ = sprite;
        } else if (id == kBandTalker) {
            bandTalkerHead_ = sprite;
        } else if (id == kFirstDrummer || id == kFirstDrummer + 1) {
            drummers_[id - kFirstDrummer] = sprite;
        } else if (id >= kFirstMusician && id < kFirstMusician + kMusicianCount) {
            musicians_[id - kFirstMusician] = sprite;
            // Picture 1 shows a musician who is off, 2 one who is on but still, and the higher
            // ones one who is playing.
            showFrame(sprite, 2);
        } else if (id >= kFirstPad && id < kFirstPad + kPadCount) {
            pads_[id - kFirstPad] = sprite;
            // A pad that is not enabled stays hidden and gets no link; strikePending tests again,
            // because a pad can also come from a key or a drummer.
            if (!padEnabled(id - kFirstPad, products_)) {
                sprite->setVisible(0);
                handled = false;
            }
        } else if (id >= kFirstStrike && id < kFirstStrike + kPadCount) {
            strikes_[id - kFirstStrike] = sprite;
            sprite->setVisible(0);
            handled = false;
        }
        if (!handled)
            continue;
        sprite->setTouchy(1);
        sprite->setRectHitTest(1);
        const OMMethodLink<RhythmActivity> press(this, &RhythmActivity::click, id);
        sprite->setMouseDownLink(&press);
        if (lightsUnderPointer(id)) {
            const OMMethodLink<RhythmActivity> enters(this, &RhythmActivity::pointerEnters, id);
            const OMMethodLink<RhythmActivity> leaves(this, &RhythmActivity::pointerLeaves, id);
            sprite->setFlyOnLink(&enters);
            sprite->setFlyOffLink(&leaves);
        }
    }
    // Pictures count from 1 and songs from 0, so song 0 shows picture 1.
    showFrame(picker_, song_ + 1);
}

void RhythmActivity::pointerEnters(intptr_t id)
{
    // The picker's own picture shows the chosen song, so a separate sprite is lit in its place.
    showFrame(id == kPicker ? pickerHighlight_ : entry(int16_t(id)), 2);
}

void RhythmActivity::pointerLeaves(intptr_t id)
{
    showFrame(id == kPicker ? pickerHighlight_ : entry(int16_t(id)), 1);
}

// ---- Lyrics ----

bool RhythmActivity::lyricsShown() const
{
    // The cover's visibility is the only record of whether the lyrics are open. Without a cover
    // they count as hidden.
    return cover_ && !cover_->isVisible();
}

// Replaces everything that belongs to one song: line, word track, singer track and pages. The song
// must be a valid index, as it goes straight into rhythmSongs; applySong checks it. The new line
// still has to be shown or hidden by the caller.
void RhythmActivity::setUpLyrics(int32_t song)
{
    clearPagePictures();
    delete lyrics_;
    lyrics_ = nullptr;
    words_.reset();
    singer_.reset();
    pages_.clear();
    // The layout's rectangle wins over the sprite's bounds, and the fixed one serves when there is
    // no cover at all. That one gives a box from (60, 400) to (640, 430), with the baseline at
    // 427.
    OMRect cover = cover_ ? cover_->getBounds() : OMRect(0, 400, 640, 440);
    if (const int32_t at = layout_->findObject(kCover); at >= 0)
        cover = layout_->getObjectRect(at);
    // The words' baseline (the box's bottom - 3) starts at (60, bottom - 13).
    const OMRect box(60, cover.top(), std::max<int32_t>(cover.right(), 61), cover.bottom() - 10);
    // Songs lie at consecutive ids: song 3 takes its line and word track from kFirstLyrics + 3 and
    // its singer track from kFirstSinger + 3.
    lyrics_ = new LyricLine(int16_t(kFirstLyrics + song), box, 0);
    lyrics_->setFont(font_);
    lyrics_->setZ(kLyricsLevel);
    words_ = std::make_unique<LipSyncTrack>(int16_t(kFirstLyrics + song));
    singer_ = std::make_unique<LipSyncTrack>(int16_t(kFirstSinger + song));
    const RhythmSong& s = rhythmSongs[song];
    for (int32_t p = 0; p < s.pageCount; ++p)
        pages_.push_back(std::make_unique<ScreenLayout>(int16_t(s.firstPage + p), false));
    page_ = 0;
    word_ = -1;
}

void RhythmActivity::clearPagePictures()
{
    for (StudioAnimation* picture : pagePictures_)
        delete picture;
    pagePictures_.clear();
}

void RhythmActivity::showPage(int32_t page, int32_t word)
{
    // A page outside the song is pulled to the nearest one: with 3 pages, 3 becomes 2. With no
    // pages the result is 0, and the size test below then draws no pictures.
    page_ = std::clamp<int32_t>(page, 0, std::max<int32_t>(int32_t(pages_.size()), 1) - 1);
    word_ = word;
    if (!lyrics_)
        return;
    lyrics_->selectLine(page_);
    lyrics_->setHighlight(word_);
    // Page and word are kept up to date even under the cover, so lyricsButton can open the lyrics
    // at the right place in mid-song.
    if (!lyricsShown())
        return;
    clearPagePictures();
    if (pageSource_ && page_ < int32_t(pages_.size())) {
        ScreenLayout& screen = *pages_[size_t(page_)];
        for (int32_t i = 0; i < screen.getObjectCount(); ++i) {
            const OMRect rect = screen.getObjectRect(i);
            // Each picture is a copy of the hidden template set to its own frame. The layout id
            // selects it: 22499 gives 1, 22503 gives 5. pagePictures_ owns the copies, so they
            // must be cleared before the next page is drawn.
            auto* picture = new StudioAnimation(*pageSource_);
            picture->setMouseDownLink(nullptr);
            picture->setTouchy(0);
            picture->setZ(kPagePictureLevel);
            picture->showVisibleFrame(screen.getObjectId(i) - kPageFrameBase, true);
            picture->setPosition(rect.left(), rect.top());
            picture->setVisible(1);
            pagePictures_.push_back(picture);
        }
    }
    lyrics_->setVisible(1);
}

void RhythmActivity::hideLyrics()
{
    clearPagePictures();
    if (lyrics_)
        lyrics_->setVisible(0);
}

void RhythmActivity::highlightWord(int32_t word)
{
    word_ = word;
    if (lyrics_)
        lyrics_->setHighlight(word);
}

void RhythmActivity::applySong(int32_t song)
{
    // A picker closed without a choice leaves -1, which ends here with the old song unchanged.
    if (song < 0 || song >= kRhythmSongCount)
        return;
    song_ = song;
    showFrame(picker_, song_ + 1);
    clearPagePictures();
    setUpLyrics(song_);
    showPage(0, -1);
    // setUpLyrics made a new line, which must be hidden again while the cover is up.
    if (!lyricsShown())
        hideLyrics();
    // Makes the next speech step say the song's title.
    state_ = 8;
}

// ---- The band ----

void RhythmActivity::setFeature(int32_t f)
{
    if (StudioUserRecord* r = record()) {
        // Adds the mark without touching the other bits, such as the hint mark.
        r->rhythmFeatures[f] = uint8_t(r->rhythmFeatures[f] | kUsed);
        studioUserFile->recordChanged = 1;
    }
}

// Starts the song, or joins one already playing. The player is opened only when there is none, as
// speech drops it and a plain stop keeps it. With musicians false, as for the sing-along, their
// volumes stay as they are.
void RhythmActivity::start(bool musicians)
{
    if (!player_) {
        showWaitCursor();
        player_ = std::make_unique<OMQTMusicPlayer>();
        char name[64];
        std::snprintf(name, sizeof name, "MIDI\\%s.MOV", rhythmSongs[song_].movie);
        player_->open(name);
        hideWaitCursor();
    }
    if (musicians) {
        for (int32_t k = 0; k < kMusicianCount; ++k) {
            const RhythmMusician& m = rhythmMusicians[k];
            player_->setTrackVolume(m.track, musicianOn_[k] ? m.volume : 0);
            // The singer is not stepped like the others, since its mouth follows the singer track
            // in followSong.
            if (musicianOn_[k] && k != kSingerMusician)
                startMusician(k);
        }
    }
    // A song already playing is not started over, so Play pressed during a sing-along only brings
    // the band in.
    if (!playing_) {
        clearPagePictures();
        showPage(0, -1);
        player_->start();
        playing_ = true;
        const uint32_t now = getMilliseconds();
        words_->start(now);
        singer_->start(now);
        lastWordValue_ = 0;
        // Has followSong start both tracks again on its first call, so that time lost before it
        // does not put words and lips ahead.
        lipsRestart_ = true;
    }
}

// Silences and rewinds the visible state of a song; without a player there is nothing to undo.
// musicianOn_ is left alone, so the next start brings back the same band. With deletePlayer the
// movie is closed too, which speech needs; otherwise it stays open for a quick restart.
void RhythmActivity::stopSong(bool deletePlayer)
{
    if (player_) {
        for (int32_t k = 0; k < kMusicianCount; ++k) {
            stopMusician(k);
            player_->setTrackVolume(rhythmMusicians[k].track, 0);
        }
        reasons_ = 0;
        player_->setTrackVolume(kSingAlongTrack, 0);
        player_->stop();
        playing_ = false;
        showFrame(singAlongButton_, 1);
        showFrame(playButton_, 1);
    }
    if (deletePlayer)
        player_.reset();
}

void RhythmActivity::startMusician(int32_t k)
{
    musicianPlaying_[k] = true;
    showFrame(musicians_[k], 2);
}

// A playing musician shows its next picture each step and starts again
// at picture 2 after its last.
void RhythmActivity::stepMusicians()
{
    for (int32_t k = 0; k < kMusicianCount; ++k) {
        StudioAnimation* musician = musicians_[k];
        if (!musicianPlaying_[k] || !musician)
            continue;
        // With five pictures the run is 2, 3, 4, 5, 2. Picture 1 is left out because it shows a
        // musician who is off.
        const int32_t next = musician->getVisibleFrame() + 1;
        musician->showVisibleFrame(next > musician->countVisibleFrames() ? 2 : next, true);
    }
}

void RhythmActivity::stopMusician(int32_t k)
{
    musicianPlaying_[k] = false;
    // Only a playing picture goes back to 2; a musician who is off shows 1 and must keep it.
    if (frameOf(musicians_[k]) > 2)
        showFrame(musicians_[k], 2);
}

void RhythmActivity::playButton()
{
    const bool anyOn = std::any_of(std::begin(musicianOn_), std::end(musicianOn_), [](bool on) { return on; });
    // A band with nobody on would be silent, so the guide says so instead. While the sing-along
    // already keeps the song going, the press is accepted.
    if (!playing_ && !anyOn) {
        sayGuide(kReminder);
        return;
    }
    showFrame(playButton_, 2);
    setFeature(kFeaturePlay);
    // reasons_ holds why the song plays, one bit for Play and one for the sing-along. The song
    // stops by itself only when singAlongButton finds both gone.
    reasons_ |= kPlayReason;
    start(true);
}

void RhythmActivity::singAlongButton()
{
    setFeature(kFeatureSingAlong);
    // Must come before the volume is set, since it makes sure that player_ exists.
    start(false);
    // Flips the sing-along bit. If Play is set too, switching the sing-along off leaves the band
    // playing; if it was the only reason, nothing is left and the song stops.
    reasons_ ^= kSingReason;
    const bool on = (reasons_ & kSingReason) != 0;
    player_->setTrackVolume(kSingAlongTrack, on ? kSingAlongVolume : 0);
    showFrame(singAlongButton_, on ? 2 : 1);
    if (reasons_ == 0)
        stopSong(false);
}

void RhythmActivity::lyricsButton()
{
    if (!cover_)
        return;
    setFeature(kFeatureLyrics);
    if (lyricsShown()) {
        cover_->setVisible(1);
        hideLyrics();
        showFrame(lyricsButton_, 1);
        // The remark is left out during a song, because sayBand would stop it.
        if (!playing_)
            sayBand(kLyricsHiddenRemark);
    } else {
        cover_->setVisible(0);
        // Comes after the cover is hidden, as showPage draws only when the lyrics are open.
        showPage(page_, word_);
        showFrame(lyricsButton_, 2);
        if (!playing_)
            sayBand(kLyricsShownRemark);
    }
}

void RhythmActivity::musicianClick(int32_t k)
{
    setFeature(kFeatureMusicians);
    const RhythmMusician& m = rhythmMusicians[k];
    if (!musicianOn_[k]) {
        // Only in silence is the musician's name said, for saying it would end the song.
        if (!playing_) {
            stopTalkers();
            sayBand(kMusicianNames[k]);
        }
        musicianOn_[k] = true;
        showFrame(musicians_[k], 2);
        // After the name was said there is no player; start() then sets the volume from
        // musicianOn_.
        if (player_)
            player_->setTrackVolume(m.track, m.volume);
        if (playing_ && k != kSingerMusician)
            startMusician(k);
    } else {
        if (player_)
            player_->setTrackVolume(m.track, 0);
        musicianOn_[k] = false;
        musicianPlaying_[k] = false;
        showFrame(musicians_[k], 1);
    }
}

void RhythmActivity::drummerClick()
{
    if (!playing_) {
        drummerRemark_ = (drummerRemark_ + 1) % 2;
        sayBand(kDrummerRemarks[drummerRemark_]);
        return;
    }
    // A strike still waiting is not replaced. During a song the drummers choose a random key
    // column, so the pad is one that a key could strike too.
    if (pendingPad_ < 0)
        pendingPad_ = padForColumn(randomExcept(kKeyColumns, -1), products_);
}

void RhythmActivity::strikePending()
{
    const int32_t n = pendingPad_;
    // Cleared first, so that one click or key gives one strike even when the pad turns out not to
    // be enabled.
    pendingPad_ = -1;
    if (n < 0 || !padEnabled(n, products_))
        return;
    if (!playing_) {
        stopTalkers();
        sayBand(kPadNames[n]);
    }
    if (StudioAnimation* strike = strikes_[n]) {
        strike->setVisible(1);
        strike->showVisibleFrame(2, true);
        striking_[n] = true;
    }
    // The strike picture stands in for both the pad and its drummer, which stepStrikes brings back
    // after the last picture.
    if (pads_[n])
        pads_[n]->setVisible(0);
    if (StudioAnimation* drummer = drummers_[drummerOfPad(n)])
        drummer->setVisible(0);
    // In silence the pad's name was said above; the drum itself sounds, and counts as used, only
    // along with a song.
    if (playing_) {
        qtPlayDrumNote(n);
        setFeature(kFeatureDrums);
    }
}

// A strike shows its next picture each step; after its last it is hidden
// and the pad and its drummer come back.
void RhythmActivity::stepStrikes()
{
    for (int32_t n = 0; n < kPadCount; ++n) {
        StudioAnimation* strike = strikes_[n];
        if (!striking_[n] || !strike)
            continue;
        // A strike of four pictures starts at 2, shows 3 and 4 on the next steps, and is taken
        // down on the third.
        const int32_t next = strike->getVisibleFrame() + 1;
        if (next <= strike->countVisibleFrames()) {
            strike->showVisibleFrame(next, true);
            continue;
        }
        striking_[n] = false;
        strike->setVisible(0);
        // Hidden, the pad heard no pointer leave: it comes back unlit and
        // lights again when the pointer is over it.
        if (StudioAnimation* pad = pads_[n]) {
            showFrame(pad, 1);
            pad->setVisible(1);
            pad->recheckMouse();
        }
        if (StudioAnimation* drummer = drummers_[drummerOfPad(n)])
            drummer->setVisible(1);
    }
}

void RhythmActivity::openPicker()
{
    stopSong(true);
    // The result is set to -1 before the request, so a picker closed without a choice cannot hand
    // back an older one. runStep collects the answer.
    pictureOptionsResult = -1;
    pictureOptionsMode = 5;
    pictureOptionsRequested = true;
    pickerOpen_ = true;
}

// ---- Clicks and keys ----

void RhythmActivity::click(intptr_t id)
{
    // Once the way out has begun, further clicks must not start music or speech.
    if (leaving_)
        return;
    // The click prelude.
    stopTalkers();
    // State 4 with a fresh timer is quiet waiting, so a click also drops an introduction or prompt
    // still to come. The guide's spot sets its own state below.
    state_ = 4;
    restartIdleTimer();
    if (isButton(id))
        clearCue();

    if (id == kGuideSpot) {
        stopSong(true);
        state_ = 7;
    } else if (id == kPlay) {
        playButton();
    } else if (id == kStop) {
        stopSong(false);
    } else if (id == kSingAlong) {
        singAlongButton();
    } else if (id == kLyricsButton) {
        lyricsButton();
    } else if (id == kPicker) {
        openPicker();
    } else if (id >= kFirstMusician && id < kFirstMusician + kMusicianCount) {
        musicianClick(int32_t(id - kFirstMusician));
    } else if (id >= kFirstPad && id < kFirstPad + kPadCount) {
        // Only noted here, as for a key; runStep strikes it.
        pendingPad_ = int32_t(id - kFirstPad);
    } else if (id >= kBandTalker && id <= kFirstDrummer + 1) {
        drummerClick();
    } else if (id == kExitDoor || id == kOtherExitDoor) {
        exitDoor(int16_t(id));
    } else if (id == kPrintButton || id == kOtherPrintButton) {
        printButton(int16_t(id));
    }
}

void RhythmActivity::onKey()
{
    const uintptr_t key = OMEvent::getKey();
    if (key == kEngineEscape) {
        leave();
        return;
    }
    // Key codes from 128 up are not looked up as pads.
    const int32_t pad = key < 128 ? padForKey(int32_t(key), products_) : -1;
    if (pad >= 0)
        pendingPad_ = pad;
}

void RhythmActivity::onClose()
{
    stopSong(true);
}

void RhythmActivity::exitDoor(int16_t id)
{
    // Set before anything else, since it shuts out both click() and runStep while the door's sound
    // plays.
    leaving_ = true;
    stopSong(true);
    if (StudioAnimation* door = entry(id))
        door->playFromStart();
    const OMMethodLink<RhythmActivity> ended(this, &RhythmActivity::doorSoundEnded, id);
    // A sound that cannot start would never report its end, so the end is handled at once and the
    // activity still closes.
    if (!playSound(id, soundOwner_, &ended))
        doorSoundEnded(id);
}

void RhythmActivity::doorSoundEnded(intptr_t id)
{
    stopSound(int16_t(id), soundOwner_);
    removeSound(int16_t(id), soundOwner_);
    handler(3);
    leave();
}

void RhythmActivity::leave()
{
    // The door and the escape key can both lead here; the activity is changed only once.
    if (handlerState_ == 5)
        return;
    leaving_ = true;
    stopTalkers();
    handler(5);
}

// ---- Speech ----

void RhythmActivity::sayGuide(const int16_t* list)
{
    // The clips need the wave output the music holds.
    stopSong(true);
    guide_->say(list);
    guideSpeaking_ = true;
}

void RhythmActivity::sayBand(const int16_t* list)
{
    stopSong(true);
    band_->say(list);
    // This flag only keeps a cued button lit until runStep sees the clip end. speechStep waits for
    // guideSpeaking_ alone.
    bandSpeaking_ = true;
}

void RhythmActivity::stopTalkers()
{
    // The speaking flags are not cleared here; runStep does that when update() returns something
    // other than 0.
    if (guide_)
        guide_->stop();
    if (band_)
        band_->stop();
}

void RhythmActivity::cue(intptr_t n)
{
    clearCue();
    if (n < 1 || n > 3)
        return;
    StudioAnimation* buttons[3] = {playButton_, singAlongButton_, lyricsButton_};
    StudioAnimation* button = buttons[n - 1];
    // A button that is already on is not taken as the cue, because clearCue would later switch its
    // picture off.
    if (!button || frameOf(button) >= 2)
        return;
    button->showVisibleFrame(2, true);
    cueTarget_ = button;
}

void RhythmActivity::clearCue()
{
    if (cueTarget_)
        cueTarget_->showVisibleFrame(1, true);
    cueTarget_ = nullptr;
}

// Gives the next feature hint and returns true, or returns false when none is due, so that state 7
// can fall back on a general prompt. Without a user record the marks go into a temporary array,
// and only lastHint_ remembers the last hint.
bool RhythmActivity::featureHint()
{
    StudioUserRecord* r = record();
    uint8_t none[5] = {};
    uint8_t* features = r ? r->rhythmFeatures : none;
    const int32_t f = nextFeatureHint(features, lastHint_);
    if (f < 0)
        return false;
    lastHint_ = f;
    features[f] = uint8_t(features[f] | kHinted);
    sayGuide(kHints[f]);
    return true;
}

void RhythmActivity::restartIdleTimer()
{
    // One timer at a time: an old one still running would end the new wait too early.
    delete idleTimer_;
    const OMMethodLink<RhythmActivity> expired(this, &RhythmActivity::idleExpired);
    idleTimer_ = new DelayedLink(kIdleTicks, &expired);
}

void RhythmActivity::idleExpired()
{
    delete idleTimer_;
    // The null pointer is the signal: in state 4 speechStep takes a missing timer as time run out.
    idleTimer_ = nullptr;
    handler(4);
}

void RhythmActivity::speechStep()
{
    // A new visit greets in state 0, waits in 1, may give a hint, waits in 3 for silence and then
    // rests in 4 under the idle timer. When that runs out, 5 says a prompt and 6 waits for its end
    // before going back to 4. State 7 answers a click on the guide and 8 names a new song; both go
    // on to 3.
    switch (state_) {
    case 0:
        stopSong(true);
        visits_ = nextRhythmVisit(int8_t(visits_));
        if (StudioUserRecord* r = record()) {
            r->rhythmVisits = int8_t(visits_);
            studioUserFile->recordChanged = 1;
        }
        sayGuide(kIntro[std::clamp(visits_, 0, 3)]);
        state_ = 1;
        break;
    case 1:
        if (guideSpeaking_)
            break;
        // A visit count of 0 skips the hint after the greeting.
        if (visits_ == 0) {
            state_ = 3;
            break;
        }
        stopSong(true);
        // When a hint is given, state 3 below finds the guide speaking and waits. When none is
        // due, it starts the idle timer in this same step.
        featureHint();
        state_ = 2;
        [[fallthrough]];
    case 2:
        state_ = 3;
        [[fallthrough]];
    case 3:
        if (!guideSpeaking_) {
            restartIdleTimer();
            state_ = 4;
        }
        break;
    case 4:
        if (!idleTimer_)
            state_ = 5;
        break;
    case 5:
        // The prompts go round in order, 0, 1, 2, 0, instead of at random.
        idlePrompt_ = (idlePrompt_ + 1) % 3;
        sayGuide(kIdlePrompts[idlePrompt_]);
        state_ = 6;
        break;
    case 6:
        if (!guideSpeaking_) {
            restartIdleTimer();
            state_ = 4;
        }
        break;
    case 7:
        if (!featureHint()) {
            prompt_ = (prompt_ + 1) % 16;
            sayGuide(kPrompts[prompt_]);
        }
        state_ = 3;
        break;
    case 8:
        sayGuide(kTitles[song_]);
        state_ = 3;
        break;
    default:
        break;
    }
}

// ---- The run step ----

void RhythmActivity::runStep()
{
    // While a panel is up or the exit is under way everything rests, the pending pad included.
    if (overlayPanelUp || pictureOptionsUp || leaving_)
        return;
    if (lastDialogId == kPrintDialog) {
        // Cleared at once, so that one answer prints once. The answer 1 means print, whichever
        // kind of dialog gave it.
        lastDialogId = 0;
        if ((getStageDialogs() ? lastDialogResult : printAnswer_) == 1)
            printNow();
    }
    // The picker has finished when its request is withdrawn and its panel, tested above, is down.
    if (pickerOpen_ && !pictureOptionsRequested) {
        pickerOpen_ = false;
        const int32_t value = pictureOptionsResult;
        pictureOptionsResult = -1;
        applySong(value);
    }
    if (guide_->update() != 0)
        guideSpeaking_ = false;
    if (band_->update() != 0)
        bandSpeaking_ = false;
    if (!guideSpeaking_ && !bandSpeaking_)
        clearCue();
    const uint32_t now = getMilliseconds();
    // Comes before the pad, so a strike that arrives as the song ends is named instead of played.
    if (playing_)
        followSong(now);
    if (pendingPad_ >= 0)
        strikePending();
    // The signed difference stays right when the millisecond counter wraps. With a step due at
    // 1000 and the time 1100, the next is due at 1125 and the rhythm is kept. At 1200 the new time
    // of 1125 is already 75 behind, more than 62, so the next step moves to 1325 and the missed
    // ones are dropped.
    if (int32_t(nextStep_ - now) < 0) {
        nextStep_ += kStepMs;
        if (int32_t(now - nextStep_) > kMostBehindMs)
            nextStep_ = now + kStepMs;
        stepMusicians();
        stepStrikes();
        speechStep();
    }
}

void RhythmActivity::followSong(uint32_t now)
{
    if (lipsRestart_) {
        lipsRestart_ = false;
        words_->start(now);
        singer_->start(now);
        lastWordValue_ = 0;
    }
    // One value a step at most past the end, so an ended track stops here.
    while (singer_->isDue(now)) {
        int16_t value = singer_->nextCel();
        const bool ended = value < 0;
        if (ended)
            value = 1;
        // A singer whose track is silent is off and must keep picture 1.
        if (player_ && player_->getTrackVolume(rhythmMusicians[kSingerMusician].track) != 0)
            showFrame(musicians_[kSingerMusician], value + 1);
        if (ended)
            break;
    }
    while (words_->isDue(now)) {
        int16_t value = words_->nextCel();
        const bool ended = value < 0;
        if (ended)
            value = 0;
        // Only a change of value counts, so two equal values in a row move the highlight once.
        if (value != lastWordValue_) {
            lastWordValue_ = value;
            if (value == kNextPage) {
                clearPagePictures();
                // The page starts with word -1, so the step below lands on its first word, 0.
                showPage(page_ + 1, -1);
            }
            if (value != kSameWord)
                highlightWord(word_ + 1);
        }
        if (ended)
            break;
    }
    // The movie has ended. The player is kept for another start, and the highlight goes, while the
    // page stays until start() returns to the first.
    if (player_ && player_->idle() == 0) {
        stopSong(false);
        highlightWord(-1);
    }
}

// ---- Printing ----

void RhythmActivity::printButton(int16_t id)
{
    stopSong(true);
    playSoundOnce(id, soundOwner_);
    preparePrint();
}

void RhythmActivity::preparePrint()
{
    delete printCanvas_;
    printCanvas_ = nullptr;
    printFiles_.closeAll();
    // The song is fixed here, so page count and pictures keep matching the opened print file
    // whatever is picked later.
    printSong_ = song_;
    const RhythmSong& s = rhythmSongs[printSong_];
    printFiles_.open(s.printFile);
    printPage_ = 1;
    printFirst_ = s.firstPicture;
    printed_.clear();
    // The first picture gives the canvas its size. If it is missing or empty there is no canvas,
    // and printNow then does nothing.
    StudioAnimation* first = createAnimation(s.firstPicture, group_);
    const int32_t width = first ? first->getImageWidth(0) : 0;
    const int32_t height = first ? first->getImageHeight(0) : 0;
    if (first && width > 0 && height > 0) {
        printCanvas_ = new OMMemCanvas(width, height, 8);
        OMPaletteURL* backdrop = studioStage ? studioStage->getBackdrop() : nullptr;
        if (OMCanvas* background = backdrop ? backdrop->getBackgroundCanvas() : nullptr) {
            OMColor colors[256];
            background->getPalette(colors);
            // The canvas takes the colours of the stage's backdrop, when there is one, so that the
            // pictures print as they look on the screen.
            printCanvas_->setPalette(colors);
        }
        printBand_ = 0;
        pageLink();
    }
    removeAnimation(s.firstPicture, group_);
    // A system dialog answers here; a stage dialog later, in
    // lastDialogResult.
    printAnswer_ = showDialog(kPrintDialog) + 1;
}

// Draws band printBand_ of the page, or ends the page or the print after the
// fifteenth.
void RhythmActivity::pageLink()
{
    if (!printCanvas_)
        return;
    if (printBand_ >= kBandsPerPage) {
        // A page ends one call after its last band. The band is set to -1 because Next::fire adds
        // 1 before it calls again, which gives band 0 of the next page. Picture ids go up by 100 a
        // page: if page 1 starts at 500, page 2 starts at 600.
        ++printPage_;
        if (printPage_ > rhythmSongs[printSong_].pages) {
            OMPrint::resetOptions();
            return;
        }
        OMPrint::finishPage();
        printBand_ = -1;
        printFirst_ = int16_t(printFirst_ + 100);
        return;
    }
    // The whole canvas is filled first, so nothing of the band before shows around the next
    // picture.
    printCanvas_->setFilled(true);
    printCanvas_->setFramed(false);
    printCanvas_->setFillColor(OMColor(int32_t(255)));
    printCanvas_->drawRect(OMRect(0, 0, printCanvas_->getWidth(), printCanvas_->getHeight()));
    const int16_t id = int16_t(printFirst_ + printBand_);
    if (StudioAnimation* picture = createAnimation(id, group_)) {
        picture->drawImageAt(picture->getStoredX(), picture->getStoredY(), printCanvas_);
        printed_.push_back(id);
        removeAnimation(id, group_);
    }
}

void RhythmActivity::printNow()
{
    if (!printCanvas_)
        return;
    // Starts over from the first band, which is drawn here; the link then brings each further band
    // onto the same canvas.
    printPage_ = 1;
    printFirst_ = rhythmSongs[printSong_].firstPicture;
    printed_.clear();
    printBand_ = 0;
    pageLink();
    struct Next {
        RhythmActivity* self;
        void fire()
        {
            ++self->printBand_;
            self->pageLink();
        }
    } next{this};
    const OMMethodLink<Next> link(&next, &Next::fire);
    OMPrint::setOptions(&link, uint32_t(rhythmSongs[printSong_].pages) + 256);
    OMPrint::print(printCanvas_, kDocumentName);
    // The link leads to next, a local object, so it is taken out before the method returns.
    OMPrint::setOptions(nullptr, 1);
    printFiles_.closeAll();
}
