#pragma once
// Two script objects that turn raw input into script events. REvent takes
// over the application's close request, the stage's keys and clicks on the
// empty stage, raises named events for them and a time-out event after a
// stretch without input. RKbdInp takes over the stage's keys only and
// raises "keyPressed" for each. Both give back what they took when they go,
// in whatever order they go (linktakeover.h).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Assessment/linktakeover.h"
#include "omlink.h"
#include "omrect.h"
#include "omscrptb.h"

class OMIdleHook;
class OMPaletteURL;

// The readable name of an engine key code: special keys (0xE800 + n) by the
// table ("Esc", "F12"), characters as themselves; with Control down
// "Ctrl-" and the code + 64 (1 reads "Ctrl-A").
std::string keyName(uint32_t code, bool controlDown);

// Keys take their turn. A script handler runs its first instruction when
// its event is raised and the rest one instruction per scheduler pass, and
// the next event abandons it: a key that comes while a script thread is
// still inside a handler waits, and is raised once no handler runs, one
// key at a time, in the order they came.
class KeyTurns {
public:
    // Raises one key; it may delete the owner of these turns.
    using Raise = std::function<void(uint32_t key)>;
    explicit KeyTurns(Raise raise) : raise_(std::move(raise)) {}

    void arrived(uint32_t key);

private:
    void next();

    Raise raise_;
    std::deque<uint32_t> waiting_;
    OMMethodLink<KeyTurns> nextLink_{this, &KeyTurns::next};
    std::unique_ptr<OMIdleHook> task_;
};

class REvent : public OMScriptableObject {
public:
    REvent();
    ~REvent() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    void declareInterface() override;

    bool isStarted() const { return started_ != 0; }

private:
    void closeRequested();
    void stageClicked();
    void keyArrived();
    void raiseKey(uint32_t key);
    void timeOutTask();

    void getCursorX(OMScriptResult& out);
    void getCursorY(OMScriptResult& out);
    void getKeyName(OMScriptResult& out);
    void setTimeOut(const char* text);
    void resetTimeOut();
    void pause();
    void start();

    OMMethodLink<REvent> closeLink_{this, &REvent::closeRequested};
    OMMethodLink<REvent> clickLink_{this, &REvent::stageClicked};
    OMMethodLink<REvent> keyLink_{this, &REvent::keyArrived};
    OMMethodLink<REvent> taskLink_{this, &REvent::timeOutTask};
    std::unique_ptr<LinkTakeover> close_;
    std::unique_ptr<LinkTakeover> click_;
    std::unique_ptr<LinkTakeover> key_;
    KeyTurns keyTurns_{[this](uint32_t key) { raiseKey(key); }};
    // The backdrop whose clicks this object took.
    OMPaletteURL* backdrop_ = nullptr;
    OMIdleHook* timeOutTask_ = nullptr;
    uint32_t timeOut_ = 0;
    uint32_t lastActivity_ = 0;
    uint32_t lastKey_ = 0;
    OMPoint clickPoint_{0, 0};
    int32_t started_ = 0;
};

class RKbdInp : public OMScriptableObject {
public:
    RKbdInp();
    ~RKbdInp() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    void declareInterface() override;

private:
    void keyArrived();
    void raiseKey(uint32_t key);
    void getKeyName(OMScriptResult& out);

    uint32_t lastKey_ = 0;
    OMMethodLink<RKbdInp> keyLink_{this, &RKbdInp::keyArrived};
    std::unique_ptr<LinkTakeover> key_;
    KeyTurns keyTurns_{[this](uint32_t key) { raiseKey(key); }};
};
