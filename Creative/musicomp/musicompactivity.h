#pragma once
// The music composer (activity 3): a staff of sixteen beats, the six
// symbols to drag onto it, a piano keyboard, twelve pitch-name buttons and
// the note letters to give notes their pitches, the sharps/flats toggle and
// the play button, the tempo knob and the instrument and tune panels, and
// a print button; the doors and Escape lead back to the clubhouse. The
// grand staff (bass and treble) is used when the fourth sibling product is
// installed. A guide introduces the screen and hints at what the player has
// not tried; an unseen voice names notes, symbols and settings
// (musicompspeech.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Creative/musicomp/melody.h"
#include "Creative/musicomp/melodyplayer.h"
#include "Creative/studioactivity.h"
#include "omlink.h"
#include "omrect.h"

class DelayedLink;
class OMIStream;
class OMMemCanvas;
class OMNFNTFont;
class RHotSpot;
class ScreenLayout;
class StudioAnimation;
class TalkingCharacter;

// What the composer keeps for the whole run (each counter -1 before its
// first use).
struct MusicompRun {
    int32_t plays = -1;
    int32_t keys = -1;
    bool flatsExplained = false;
    bool invalidDropHinted = false;
};
MusicompRun& musicompRun();
void resetMusicompRun();

// The clips of "MMSpeech" the unseen voice says (0: none).
int16_t noteNameClip(int32_t pitchClass, bool flats);
int16_t symbolNameClip(int32_t k);
int16_t modeWordClip(int32_t flats);
int16_t tempoWordClip(int32_t tempo);
int16_t explanationClip(int32_t i);

class MusicompActivity : public StudioActivity, private MelodyPlayerListener {
public:
    static constexpr int16_t kTrebleScreen = 21000;
    static constexpr int32_t kFirstKeyClick = 1000;
    static constexpr int32_t kFirstNoteNameClick = 500;
    static constexpr int32_t kFirstPitchButton = 21320;
    static constexpr int32_t kPlayButton = 21300;
    static constexpr int32_t kFlatsToggle = 21261;
    static constexpr int32_t kExitDoor = 29041;
    static constexpr int32_t kOtherExitDoor = 29042;
    static constexpr int32_t kTuneButton = 21302;
    static constexpr int32_t kTempoKnob = 21303;
    static constexpr int32_t kPrintButton = 29043;
    static constexpr int32_t kOtherPrintButton = 29044;
    static constexpr int32_t kGuideSpot = -9999;
    static constexpr int32_t kInstrumentSpot = -9998;
    static constexpr int32_t kSlowSpot = -9996;
    static constexpr int32_t kFastSpot = -9995;
    static constexpr int32_t kFirstExplanationSpot = -9994;
    static constexpr int32_t kLastExplanationSpot = -9991;
    static constexpr int32_t kInstrumentPicture = 21500;
    static constexpr int16_t kPrintDialog = 3200;
    static constexpr int32_t kIdleTicks = 7200;
    static constexpr int32_t kHintTicks = 240;
    static constexpr int32_t kTempoStops[3] = {514, 566, 619};
    static constexpr int32_t kKnobY = 249;
    // The print canvas's rectangle of the stage.
    static constexpr int32_t kPrintLeft = 2;
    static constexpr int32_t kPrintTop = 190;
    static constexpr int32_t kPrintRight = 496;
    static constexpr int32_t kPrintBottom = 446;

    MusicompActivity();
    ~MusicompActivity() override;
    // 3: the door's sound ended; 4: the idle timer fired; 5: the note
    // timer; 6: the hint timer (guide hint 0); 7: leave for the clubhouse.
    void handler(int32_t state) override;
    // The tempo in the player's record.
    void saveWork() override;
    static StudioActivity* make();

    // The screen's parts, for the switch and for tests.
    Melody& melody() { return melody_; }
    MelodyPlayer& player() { return player_; }
    int32_t instrumentIndex() const { return instrumentIndex_; }
    int32_t tempo() const { return tempo_; }
    int32_t speechState() const { return state_; }
    int32_t visitCounter() const { return visits_; }
    StudioAnimation* tempoKnob() const { return knob_; }
    StudioAnimation* instrumentPicture() const { return instrumentPicture_; }
    OMMemCanvas* printCanvas() const { return printCanvas_; }
    const OMRect& staffArea() const { return staffArea_; }
    const std::vector<StudioAnimation*>& keys() const { return keys_; }
    const std::vector<StudioAnimation*>& symbolButtons() const { return symbolButtons_; }
    // The picture of a placed symbol of the melody; null when none.
    StudioAnimation* placedPicture(int32_t id);

    void loadTune(int32_t tune);
    void setKeyPitch(int32_t key, bool lightKey, int32_t mode);
    void releaseKey();
    void startPlayback();
    void stopPlayback();
    void setFlatsMode(int32_t flag);
    void setInstrument(int32_t index);
    void setTempo(int32_t tempo);
    // The tempo chosen by the knob or a tempo hot spot: the player's flag,
    // the knob at its stop, the word said for slow and fast.
    void chooseTempo(int32_t tempo);

private:
    void buildScreen();
    void makeButtons();
    void makeKeyboard();
    void makeLabels();
    StudioAnimation* copyOf(StudioAnimation* source, int32_t clickId);
    void click(OMLinkArgument id);
    void pickUpSymbol(int32_t id);
    void moveSymbol(const OMPoint& point);
    void dropSymbol(const OMPoint& point);
    void afterDrop(const DropResult& result);
    // The symbol in hand gone as a refused drop goes.
    void putHandAway();
    // A key or a close with a symbol in hand: dropped at the cursor's slot
    // as a click would; where the slot refuses it, a symbol from the staff
    // goes back where it was taken and a new one is gone.
    void dropHeld();
    void onKey();
    void onTypedKey();
    void onMouseMove();
    void onClose();
    void runStep();
    void pollMouse();
    // The click's and the key's common start: timers, talkers, playback.
    void interrupt();
    void openPicker(int32_t mode);
    void applyPicker();
    void dragKnob(const OMPoint& point);
    void releaseKnob(const OMPoint& point);
    void placeKnob(int32_t x);
    void showInstrument();
    void makeHotSpot(const OMRect& rect, int32_t depth, int32_t clickId);
    void pointerOverSymbol(OMLinkArgument k);
    void pointerOffSymbol(OMLinkArgument k);
    // Speech (musicompspeech.cpp).
    void makeTalkers();
    void speechStep();
    void sayGuide(const int16_t* list);
    void sayFeedback(int16_t clip);
    void stopTalkers();
    void updateTalkers();
    void queueHint(int32_t n);
    void restartIdleTimer();
    void startHintTimer();
    void stopHintTimer();
    void idleExpired();
    void hintExpired();
    bool sayFeatureHint();
    void cue(OMLinkArgument n);
    void clearCue();
    // Printing.
    void preparePrint();
    void printStaff();
    void pageLink();
    void setFeatureFlag(int32_t index);
    void leave();
    void doorSoundEnded();
    void nextNavigationStop();
    // The pictures follow the melody.
    void showStaff();
    void showCursor();
    void showLabels();
    void placeHand(const OMPoint& point);
    void lightPitchButton(int32_t k, bool on);
    int32_t keyUnder(const OMPoint& point);

    // MelodyPlayerListener
    void playQueuedKey(int32_t key) override;
    void noteEnded() override;

    bool grand_;
    bool allInstruments_;
    Melody melody_;
    MelodyPlayer player_;
    std::unique_ptr<ScreenLayout> layout_;
    int32_t group_ = 0;
    int32_t soundOwner_ = 0;
    OMRect staffArea_;
    int32_t instrumentIndex_ = 0;
    int32_t tempo_ = 0;

    StudioAnimation* keySource_ = nullptr;
    StudioAnimation* keyHighlight_ = nullptr;
    StudioAnimation* buttonSource_ = nullptr;
    StudioAnimation* slotCursor_ = nullptr;
    StudioAnimation* flatsToggle_ = nullptr;
    StudioAnimation* labelSources_[2] = {};
    StudioAnimation* symbolSources_[6] = {};
    StudioAnimation* pitchButtons_[12] = {};
    std::vector<OMRect> navigationStops_;
    int32_t nextStop_ = 0;

    // Owned copies.
    std::vector<StudioAnimation*> keys_;
    std::vector<StudioAnimation*> symbolButtons_;
    std::vector<RHotSpot*> noteSpots_;
    std::vector<StudioAnimation*> labels_;
    std::map<int32_t, StudioAnimation*> placed_;
    std::vector<StudioAnimation*> otherPlaced_;
    StudioAnimation* hand_ = nullptr;
    bool handEntered_ = false;

    int32_t litKey_ = 0;  // key index + 1 while a key is lit
    int32_t litButton_ = -1;
    bool keyDrag_ = false;
    bool keyPending_ = false;
    bool leaving_ = false;
    StepPacer pacer_;

    // The controls of this part of the screen.
    StudioAnimation* knob_ = nullptr;
    StudioAnimation* instrumentPicture_ = nullptr;
    StudioAnimation* symbolName_ = nullptr;
    std::vector<RHotSpot*> hotSpots_;
    RHotSpot* hiddenSpot_ = nullptr;
    OMRect instrumentRect_;
    bool knobDrag_ = false;
    // The panel's result applied last and the mode of the last panel.
    int32_t pickerApplied_ = -1;
    int32_t pickerMode_ = 0;

    // Speech.
    std::unique_ptr<TalkingCharacter> guide_;
    std::unique_ptr<TalkingCharacter> feedback_;
    bool guideSpeaking_ = false;
    bool feedbackSpeaking_ = false;
    DelayedLink* idleTimer_ = nullptr;
    DelayedLink* hintTimer_ = nullptr;
    int32_t state_ = 0;
    int32_t pendingState_ = 0;
    int32_t hint_ = 0;
    int32_t visits_ = -1;
    int32_t idlePrompt_ = -1;
    int32_t featureHint_ = -1;
    int32_t rotation_ = -1;
    int32_t groupList_[3] = {-1, -1, -1};
    int32_t explanation_ = 0;
    int16_t feedbackClip_ = 0;
    int16_t feedbackList_[2] = {};
    StudioAnimation* cued_ = nullptr;

    // Printing.
    OMNFNTFont* printFont_ = nullptr;
    OMMemCanvas* printCanvas_ = nullptr;
    int32_t pageCalls_ = 0;
};
