#pragma once
// The rhythm activity (activity 4): a band on a stage that plays one of
// fourteen songs. Four musicians are switched on and off (each is a track
// of the song), a sing-along track joins in, the lyrics follow the song
// word by word while the singer mouths them, eight drum pads answer the
// mouse and the keyboard, and the song's colouring bands print. A guide
// and a talker in the band speak introductions, names and hints. Main
// thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Creative/rhythm/rhythmtables.h"
#include "Creative/resourcefiles.h"
#include "Creative/studioactivity.h"
#include "omlink.h"
#include "omrect.h"

class DelayedLink;
class LipSyncTrack;
class LyricLine;
class OMIStream;
class OMMemCanvas;
class OMNFNTFont;
class OMQTMusicPlayer;
class RHotSpot;
class ScreenLayout;
class StudioAnimation;
class TalkingCharacter;

class RhythmActivity : public StudioActivity {
public:
    static constexpr int16_t kScreen = 22000;
    static constexpr int16_t kScreenCopperglen = 22001;
    static constexpr int16_t kCover = 22002;
    static constexpr int16_t kPageSource = 22003;
    static constexpr int16_t kPicker = 22012;
    static constexpr int16_t kPickerHighlight = 22013;
    static constexpr int16_t kStop = 22020;
    static constexpr int16_t kPlay = 22021;
    static constexpr int16_t kSingAlong = 22022;
    static constexpr int16_t kLyricsButton = 22023;
    static constexpr int16_t kBandTalker = 22050;
    static constexpr int16_t kFirstDrummer = 22051;
    static constexpr int16_t kFirstMusician = 22100;
    static constexpr int16_t kFirstPad = 22201;
    static constexpr int16_t kFirstStrike = 22301;
    static constexpr int16_t kFirstLyrics = 22000;    // TEXT and LIPS (words)
    static constexpr int16_t kFirstSinger = 22050;    // LIPS (the singer's mouth)
    static constexpr int16_t kGuideSpot = -9900;
    static constexpr int16_t kGuideHead = 29210;
    static constexpr int16_t kGuideBody = 29211;
    static constexpr int16_t kGuideAway = 29224;
    static constexpr int32_t kGuideX = 524;
    static constexpr int32_t kGuideY = 317;
    static constexpr int16_t kLyricsFont = 1014;
    static constexpr int32_t kIdleTicks = 18000;
    static constexpr int16_t kPrintDialog = 3200;
    static constexpr int32_t kBandsPerPage = 15;
    // Word timing values.
    static constexpr int16_t kNextPage = 25;
    static constexpr int16_t kSameWord = 23;

    RhythmActivity();
    ~RhythmActivity() override;
    // 3: the door's sound ended; 4: the idle timer fired; 5: leave.
    void handler(int32_t state) override;
    static StudioActivity* make();

    // For tests.
    int32_t song() const { return song_; }
    bool playing() const { return playing_; }
    bool hasPlayer() const { return player_ != nullptr; }
    bool musicianOn(int32_t k) const { return musicianOn_[k]; }
    bool singingAlong() const { return (reasons_ & kSingReason) != 0; }
    bool lyricsShown() const;
    int32_t page() const { return page_; }
    int32_t word() const { return word_; }
    int32_t speechState() const { return state_; }
    bool padOn(int32_t pad) const { return padEnabled(pad, products_); }
    LyricLine* lyrics() const { return lyrics_; }
    size_t pagePictureCount() const { return pagePictures_.size(); }
    StudioAnimation* entry(int16_t id) const;
    // The pictures drawn into the print canvas, in order (each band).
    const std::vector<int16_t>& printedPictures() const { return printed_; }
    // The click handler of an entry or hot spot id.
    void click(intptr_t id);
    // The song chosen in the picker.
    void applySong(int32_t song);
    // Prepares the song's print and asks dialog 3200; printNow prints.
    void preparePrint();
    void printNow();

private:
    static constexpr int32_t kPlayReason = 128;
    static constexpr int32_t kSingReason = 1;

    void buildScreen();
    void makeHotSpot(const OMRect& rect, int32_t clickId);
    void setUpLyrics(int32_t song);
    void showPage(int32_t page, int32_t word);
    void hideLyrics();
    void clearPagePictures();
    void highlightWord(int32_t word);

    void playButton();
    void singAlongButton();
    void lyricsButton();
    void musicianClick(int32_t k);
    void drummerClick();
    void openPicker();
    void exitDoor(int16_t id);
    void printButton(int16_t id);
    void start(bool musicians);
    void stopSong(bool deletePlayer);
    void startMusician(int32_t k);
    void stepMusicians();
    void stopMusician(int32_t k);
    void strikePending();
    void stepStrikes();
    void setFeature(int32_t f);

    void sayGuide(const int16_t* list);
    void sayBand(const int16_t* list);
    void stopTalkers();
    void cue(intptr_t n);
    void clearCue();
    bool featureHint();
    void restartIdleTimer();
    void idleExpired();
    void doorSoundEnded(intptr_t id);
    void leave();
    void pointerEnters(intptr_t id);
    void pointerLeaves(intptr_t id);

    void onKey();
    void onClose();
    void runStep();
    void followSong(uint32_t now);
    void speechStep();
    void pageLink();

    RhythmProducts products_;
    int32_t group_ = 0;
    int32_t soundOwner_ = 0;
    std::unique_ptr<ScreenLayout> layout_;
    std::vector<RHotSpot*> hotSpots_;
    std::unique_ptr<OMQTMusicPlayer> player_;
    bool playing_ = false;
    bool lipsRestart_ = false;
    int32_t reasons_ = 0;
    int32_t song_ = 0;
    bool pickerOpen_ = false;

    StudioAnimation* cover_ = nullptr;
    StudioAnimation* pageSource_ = nullptr;
    StudioAnimation* picker_ = nullptr;
    StudioAnimation* pickerHighlight_ = nullptr;
    StudioAnimation* playButton_ = nullptr;
    StudioAnimation* singAlongButton_ = nullptr;
    StudioAnimation* lyricsButton_ = nullptr;
    StudioAnimation* bandTalkerHead_ = nullptr;
    StudioAnimation* drummers_[2] = {};
    StudioAnimation* musicians_[kMusicianCount] = {};
    StudioAnimation* pads_[kPadCount] = {};
    StudioAnimation* strikes_[kPadCount] = {};
    bool musicianOn_[kMusicianCount] = {true, true, true, true};
    bool musicianPlaying_[kMusicianCount] = {};
    bool striking_[kPadCount] = {};
    int32_t pendingPad_ = -1;
    int32_t drummerRemark_ = -1;

    // Lyrics.
    OMNFNTFont* font_ = nullptr;
    LyricLine* lyrics_ = nullptr;
    std::unique_ptr<LipSyncTrack> words_;
    std::unique_ptr<LipSyncTrack> singer_;
    std::vector<std::unique_ptr<ScreenLayout>> pages_;
    std::vector<StudioAnimation*> pagePictures_;
    int32_t page_ = 0;
    int32_t word_ = -1;
    int16_t lastWordValue_ = 0;

    // Speech.
    std::unique_ptr<TalkingCharacter> guide_;
    std::unique_ptr<TalkingCharacter> band_;
    bool guideSpeaking_ = false;
    bool bandSpeaking_ = false;
    StudioAnimation* cueTarget_ = nullptr;
    DelayedLink* idleTimer_ = nullptr;
    int32_t state_ = 0;
    int32_t visits_ = -1;
    int32_t lastHint_ = -1;
    int32_t idlePrompt_ = -1;
    int32_t prompt_ = 0;
    uint32_t nextStep_ = 0;
    bool leaving_ = false;
    int32_t handlerState_ = 0;

    // Printing: the printed song's pictures are open from the print button
    // to the print.
    ResourceFileSet printFiles_;
    int32_t printAnswer_ = 0;
    int32_t printSong_ = 0;
    OMMemCanvas* printCanvas_ = nullptr;
    int32_t printBand_ = 0;
    int32_t printPage_ = 1;
    int16_t printFirst_ = 0;
    std::vector<int16_t> printed_;
};
