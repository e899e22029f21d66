#pragma once
// RPButton: the push button, an animation whose pictures of the current
// sequence are its looks (1 up, 2 pressed, 3 disabled). It captures the
// mouse on a press, follows the pointer on and off itself, plays a click
// sound, and fires "hit" (or the hit link) on a release over itself. It
// never moves and never fires "mouseUp".
#include <cstdint>

#include "omanimation.h"
#include "omlink.h"

class OMCursor;
class OMIStream;
class OMWaveSound;

typedef void (*RPButtonClickSoundHook)(int16_t id);

class RPButton : public OMAnimation {
public:
    static constexpr int32_t kUp = 1;
    static constexpr int32_t kPressed = 2;
    static constexpr int32_t kDisabled = 3;

    // The forms with an id take the ASEQ data from the animation's source
    // hook; without a point the button stands where the data places it.
    // Stream forms take the stream.
    RPButton(const OMPoint& point, int16_t id, OMTrinketWorld* world);
    RPButton(int16_t id, OMTrinketWorld* world);
    RPButton(const OMPoint& point, OMIStream* stream, OMTrinketWorld* world);
    RPButton(OMIStream* stream, OMTrinketWorld* world);
    RPButton(const RPButton& other);
    ~RPButton() override;

    OMScriptableObject* clone() override;
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    void showDragCursor() override { OMTrinket::showFlyCursor(); }
    void onMouseDown() override { press(); }
    void onMouseUp() override { release(); }
    void onDrag() override { drag(); }
    void onDblClick() override { press(); }
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void tick() override;

    // A program's button may add to the press (the reporter's product
    // button does); mouse down and double click come here.
    virtual void press();
    void release();
    void drag();
    // The default method: the pressed look for the play delay, and the
    // click sound; no "hit".
    void playDefault();
    void playClickSound();

    void setHitLink(const OMLink* link) { OMInstallLink(hitLink_, link); }
    void setClickSoundID(int16_t id);
    int16_t getClickSoundID() const { return clickSoundId_; }
    bool hasClickSound() const { return clickSound_ != nullptr; }
    int32_t getPlayDelay() const { return playDelay_; }

    static void setButtonCursor(OMCursor* cursor) { sButtonCursor_ = cursor; }
    static void setButtonDragCursor(OMCursor* cursor) { sButtonDragCursor_ = cursor; }
    static OMCursor* getButtonCursor() { return sButtonCursor_; }
    static OMCursor* getButtonDragCursor() { return sButtonDragCursor_; }
    static void setClickSoundHook(RPButtonClickSoundHook hook) { sClickSoundHook_ = hook; }

    // The script factory: "X Y ID", or "ID" for the stored position.
    static OMScriptableObject* create();

private:
    void initialise();
    void showPicture(int32_t n) { showVisibleFrame(n, false); }
    bool pointerOver();

    void scriptPlayDefault() { playDefault(); }
    void scriptSetEnabled(const char* text);
    void scriptGetEnabled(OMScriptResult& out);
    void scriptSetClickSoundID(const char* text);
    void scriptGetClickSoundID(OMScriptResult& out);
    void scriptSetPlayDelay(const char* text);
    void scriptGetPlayDelay(OMScriptResult& out);

    int16_t clickSoundId_ = -1;
    OMIStream* clickSoundData_ = nullptr;
    OMWaveSound* clickSound_ = nullptr;
    uint32_t pressTime_ = 0;
    int32_t playDelay_ = 250;
    OMLink* hitLink_ = nullptr;

    // Taken from the trinket's defaults when the program's static data is
    // set up, before any program code can change those.
    static OMCursor* sButtonCursor_;
    static OMCursor* sButtonDragCursor_;
    inline static RPButtonClickSoundHook sClickSoundHook_ = nullptr;
};
