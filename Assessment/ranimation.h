#pragma once
// RAnimation: the pre-assessment's script animation. An OMAnimation that
// can report every picture it shows (the event "frameNotify" and a frame
// callback, guarded against a handler that deletes it), carries a user-data
// text, and offers frame rate, repeat count, painting into the background
// and colour replacement to scripts. Never cloned.
#include <cstdint>
#include <memory>
#include <string>

#include "omanimation.h"

class RAnimation : public OMAnimation {
public:
    // The source is taken as OMAnimation takes it.
    RAnimation(OMIStream* stream, int32_t x, int32_t y, OMTrinketWorld* world);
    RAnimation(OMResource* resource, int32_t x, int32_t y, OMTrinketWorld* world);
    RAnimation(const RAnimation& other);
    ~RAnimation() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;

    // Mode 1 reports every picture shown: "frameNotify", then the callback
    // (a clone is kept; fired with the animation's address). Any other
    // mode reports nothing.
    void setFrameNotification(int32_t mode, const OMLink* callback);
    int32_t frameNotification() const { return mode_; }
    const std::string* getUserData() const { return userData_.get(); }

    // The script factory: "ID" or "X Y ID".
    static OMScriptableObject* create();

private:
    void useDefaults();
    void reportFrame();

    void scriptGetFrameCount(OMScriptResult& out);
    void scriptSetNotification(const char* text);
    void scriptGetNotification(OMScriptResult& out);
    void scriptSetFrameRate(const char* text);
    void scriptGetFrameRate(OMScriptResult& out);
    void scriptGetHeight(OMScriptResult& out);
    void scriptGetWidth(OMScriptResult& out);
    void scriptSetRepeatCount(const char* text);
    void scriptGetRepeatCount(OMScriptResult& out);
    void scriptSetSoundSync(const char* text);
    void scriptGetSoundSync(OMScriptResult& out);
    void scriptSetUserData(const char* text);
    void scriptGetUserData(OMScriptResult& out);
    void scriptHide();
    void scriptPaint();
    void scriptPause();
    void scriptPlay();
    void scriptReplacePaletteEntry();
    void scriptResume();
    void scriptSetAOCursor() {}
    void scriptShow();
    void scriptSuspend();
    void scriptIgnore(const char*) {}

    int32_t mode_ = 0;
    std::unique_ptr<std::string> userData_;
    std::unique_ptr<OMLink> callback_;
};
