#pragma once
// The music composer (activity 3): a staff of sixteen beats, the six
// symbols to drag onto it, a piano keyboard, twelve pitch-name buttons and
// the note letters to give notes their pitches, the sharps/flats toggle and
// the play button; the doors and Escape lead back to the clubhouse. The
// grand staff (bass and treble) is used when the fourth sibling product is
// installed.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Creative/musicomp/melody.h"
#include "Creative/musicomp/melodyplayer.h"
#include "Creative/studioactivity.h"
#include "omlink.h"
#include "omrect.h"

class RHotSpot;
class ScreenLayout;
class StudioAnimation;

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

    MusicompActivity();
    ~MusicompActivity() override;
    // 3: the door's sound ended; 5: the note timer; 7: leave for the
    // clubhouse.
    void handler(int32_t state) override;
    static StudioActivity* make();

    // The screen's parts, for the switch and for tests.
    Melody& melody() { return melody_; }
    MelodyPlayer& player() { return player_; }
    int32_t instrumentIndex() const { return instrumentIndex_; }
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
    void onKey();
    void onTypedKey();
    void onMouseMove();
    void onClose();
    void runStep();
    void pollMouse();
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
};
