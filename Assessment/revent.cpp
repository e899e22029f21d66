/*
 * Turns the engine's close, click and key links into script events. Each object puts its own links
 * in place of the old ones when it is made and gives them back in its destructor. A key goes from
 * keyArrived, which reads its code at once, through KeyTurns to raiseKey, which fires the event;
 * while a script handler runs, the key waits for an idle pass. Firing goes through DispatchGuard
 * and may delete the object, so it is the last step of each method that fires. An idle task, made
 * for the first non-zero time-out, compares the clock with the last activity.
 */
#include "Assessment/revent.h"

#include <cstdlib>

#include "Assessment/dispatchguard.h"
#include "Assessment/startupdefaults.h"
#include "host/system/ending.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omevent.h"
#include "ompalurl.h"
#include "omtworld.h"
#include "omutil.h"
#include "rthread.h"

namespace {

constexpr uint32_t kSpecialKeys = 0xE800;
constexpr const char* kKeyNames[] = {"Backspace", "Tab",  "Enter", "Pause", "Esc",   "PageUp", "PageDown",
                                     "End",       "Home", "Left",  "Up",    "Right", "Down",   "Insert",
                                     "Delete",    "F1",   "F2",    "F3",    "F4",    "F5",     "F6",
                                     "F7",        "F8",   "F9",    "F10",   "F11",   "F12"};
// These offsets are positions in kKeyNames: Enter is entry 2, Esc entry 4, Left entry 9. A name
// inserted into the table shifts those after it.
constexpr uint32_t kEnter = kSpecialKeys + 2;
constexpr uint32_t kEsc = kSpecialKeys + 4;
constexpr uint32_t kLeft = kSpecialKeys + 9;
constexpr uint32_t kUp = kSpecialKeys + 10;
constexpr uint32_t kRight = kSpecialKeys + 11;
constexpr uint32_t kDown = kSpecialKeys + 12;

OMScriptableObject* makeREvent()
{
    return new REvent;
}

OMScriptableObject* makeRKbdInp()
{
    return new RKbdInp;
}

OMComponentRegistration eventClass("REvent", makeREvent);
OMComponentRegistration keyboardClass("RKbdInp", makeRKbdInp);

// The stage's key link taken over, when start-up named a stage.
std::unique_ptr<LinkTakeover> takeKeys(const OMLink& own)
{
    OMTrinketWorld* stage = startupDefaults().keyboardStage;
    if (!stage)
        return nullptr;
    // The lambdas keep the bare stage pointer, so giveBack has to be told whether the stage still
    // exists; keyStageLives answers that.
    return std::make_unique<LinkTakeover>(
        stage, [stage] { return stage->getKeyLink(); }, [stage](const OMLink* l) { stage->setKeyLink(l); }, own);
}

// Whether start-up's stage still lives to take its key link back.
bool keyStageLives()
{
    return startupDefaults().keyboardStage != nullptr;
}

uint32_t currentKey()
{
    return uint32_t(OMEvent::getKey());
}

// Whether a script thread is inside an event handler that has not
// returned.
bool handlerRuns()
{
    for (const RThread* thread : RThread::threads()) {
        if (thread->isRunning() && thread->isInInterrupt())
            return true;
    }
    return false;
}

} // namespace

// A key is raised directly only when none is waiting; otherwise it would overtake the older ones
// in waiting_.
void KeyTurns::arrived(uint32_t key)
{
    if (waiting_.empty() && !handlerRuns()) {
        // May delete this.
        raise_(key);
        return;
    }
    waiting_.push_back(key);
    // The hook is made for the first key that has to wait and is then kept; with nothing waiting,
    // next() returns at once.
    if (!task_) {
        task_ = std::make_unique<OMIdleHook>(&nextLink_, 0);
        if (OMApp* app = OMApp::getApp())
            app->addIdleHook(task_.get());
    }
}

void KeyTurns::next()
{
    if (waiting_.empty() || handlerRuns())
        return;
    // The key is copied and taken off the queue before it is raised, since raising may destroy the
    // queue.
    const uint32_t key = waiting_.front();
    waiting_.pop_front();
    // May delete this.
    raise_(key);
}

std::string keyName(uint32_t code, bool controlDown)
{
    std::string name;
    if (controlDown) {
        name = "Ctrl-";
        code += 64;
    }
    // Code 0xE804 lies 4 past the base and reads "Esc"; the 27 names end at 0xE81A. Other codes
    // give their low byte as a character, and a low byte of 0, as in lastKey_ before the first
    // key, adds nothing.
    if (code >= kSpecialKeys && code < kSpecialKeys + std::size(kKeyNames))
        name += kKeyNames[code - kSpecialKeys];
    else if (const char c = char(code & 0xFF))
        name += c;
    return name;
}

// ---- REvent ----------------------------------------------------------------

REvent::REvent()
{
    if (OMApp* app = OMApp::getApp())
        close_ = std::make_unique<LinkTakeover>(
            app, [app] { return app->getCloseLink(); }, [app](const OMLink* l) { app->setCloseLink(l); }, closeLink_);
    key_ = takeKeys(keyLink_);
    OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
    if (OMPaletteURL* backdrop = world ? world->getBackdrop() : nullptr) {
        backdrop_ = backdrop;
        click_ = std::make_unique<LinkTakeover>(
            backdrop, [backdrop] { return backdrop->getMouseDownLink(); },
            [backdrop](const OMLink* l) { backdrop->setMouseDownLink(l); }, clickLink_);
        backdrop->clearSuppressMask(OMPaletteURL::kSuppressMouseDown);
    }
}

REvent::~REvent()
{
    // Comes first, so that a fire still under way on this object can tell that it is gone.
    DispatchGuard<REvent>::destroyed(this);
    if (key_)
        key_->giveBack(keyStageLives());
    if (click_) {
        OMTrinketWorld* world = OMTrinketWorld::getDefaultWorld();
        // The link goes back only to the very backdrop it was taken from; the world may be gone or
        // hold another one by now.
        const bool lives = world && world->getBackdrop() == backdrop_;
        click_->giveBack(lives);
        // A stage without a mouse-down link ignores clicks again.
        if (lives && !backdrop_->getMouseDownLink())
            backdrop_->setSuppressMask(OMPaletteURL::kSuppressMouseDown);
    }
    if (close_)
        close_->giveBack(OMApp::getApp() != nullptr);
    // The task is unhooked before it is deleted, or the application would keep a pointer to a dead
    // hook.
    if (timeOutTask_) {
        if (OMApp* app = OMApp::getApp())
            app->removeIdleHook(timeOutTask_);
        delete timeOutTask_;
    }
}

void REvent::declareInterface()
{
    declareEvent("quit");
    declareEvent("chooseESC");
    declareEvent("chooseF2");
    declareEvent("chooseF3");
    declareEvent("keyPressed");
    declareEvent("mouseDown");
    declareEvent("spaceBar");
    declareEvent("leftArrow");
    declareEvent("rightArrow");
    declareEvent("timeOutEvent");

    declareMethod("resetTimeOut", this, &REvent::resetTimeOut);
    declareMethod("pause", this, &REvent::pause);
    declareMethod("start", this, &REvent::start);

    declareProperty("cursorX", this, nullptr, &REvent::getCursorX);
    declareProperty("cursorY", this, nullptr, &REvent::getCursorY);
    declareProperty("key", this, nullptr, &REvent::getKeyName);
    declareProperty("timeOut", this, &REvent::setTimeOut, nullptr);
}

// The event comes whether or not start was called, unlike clicks and time-outs.
void REvent::closeRequested()
{
    lastActivity_ = getMilliseconds();
    // A close ends the pre-assessment: the scripts' quit handler ends it,
    // in the script's own time, and nothing asks.
    host::answerClose(true);
    DispatchGuard<REvent>::fire(this, "quit");
}

// Until start, and after pause, a click is dropped whole: it neither moves the stored point nor
// counts as activity. The point is stored before the event so that the handler can read cursorX
// and cursorY.
void REvent::stageClicked()
{
    if (!started_)
        return;
    clickPoint_ = OMEvent::getMousePoint();
    lastActivity_ = getMilliseconds();
    DispatchGuard<REvent>::fire(this, "mouseDown");
}

void REvent::keyArrived()
{
    lastActivity_ = getMilliseconds();
    // Typing is activity for the scripts' idle handlers, as it is without
    // this object.
    RThread::resetIdleCounts();
    // The code is read on arrival, because a key that has to wait may be raised after others have
    // come.
    keyTurns_.arrived(currentKey());
}

// lastKey_ changes here and not on arrival, so "key" names the key whose turn it is and not one
// still waiting. Space and the left and right arrows have events of their own; Enter, Up and Down
// raise keyPressed but, like those three, only while started. Esc and the remaining keys come
// through at any time.
void REvent::raiseKey(uint32_t key)
{
    lastKey_ = key;
    const char* event = "keyPressed";
    bool onlyStarted = false;
    switch (lastKey_) {
    case ' ': event = "spaceBar", onlyStarted = true; break;
    case kEnter:
    case kUp:
    case kDown: onlyStarted = true; break;
    case kLeft: event = "leftArrow", onlyStarted = true; break;
    case kRight: event = "rightArrow", onlyStarted = true; break;
    case kEsc: event = "chooseESC"; break;
    default: break;
    }
    if (onlyStarted && !started_)
        return;
    DispatchGuard<REvent>::fire(this, event);
}

void REvent::timeOutTask()
{
    const uint32_t now = getMilliseconds();
    if (!started_) {
        // The time-out counts from "start".
        lastActivity_ = now;
        return;
    }
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 it gives
    // 512.
    if (timeOut_ == 0 || now - lastActivity_ < timeOut_)
        return;
    // The count restarts before the event, so with a time-out of 30000 continued silence raises
    // one about every 30000 ms.
    lastActivity_ = now;
    DispatchGuard<REvent>::fire(this, "timeOutEvent");
}

void REvent::getCursorX(OMScriptResult& out)
{
    out.setInt(clickPoint_.x());
}

void REvent::getCursorY(OMScriptResult& out)
{
    out.setInt(clickPoint_.y());
}

void REvent::getKeyName(OMScriptResult& out)
{
    out.set(keyName(lastKey_, OMEvent::isControlDown()).c_str());
}

void REvent::setTimeOut(const char* text)
{
    // Null, or text without a number, reads as 0 and turns the time-out off; a task that already
    // exists stays hooked and returns early.
    timeOut_ = uint32_t(std::strtol(text ? text : "", nullptr, 10));
    if (timeOut_ == 0)
        return;
    if (!timeOutTask_) {
        timeOutTask_ = new OMIdleHook(&taskLink_, 0);
        if (OMApp* app = OMApp::getApp())
            app->addIdleHook(timeOutTask_);
    }
    lastActivity_ = getMilliseconds();
}

void REvent::resetTimeOut()
{
    lastActivity_ = getMilliseconds();
}

// Holds back clicks, time-outs and the keys marked onlyStarted; "quit", "chooseESC" and
// "keyPressed" for other keys go on.
void REvent::pause()
{
    started_ = 0;
}

void REvent::start()
{
    started_ = 1;
    lastActivity_ = getMilliseconds();
}

// ---- RKbdInp ---------------------------------------------------------------

RKbdInp::RKbdInp()
{
    key_ = takeKeys(keyLink_);
}

RKbdInp::~RKbdInp()
{
    DispatchGuard<RKbdInp>::destroyed(this);
    if (key_)
        key_->giveBack(keyStageLives());
}

void RKbdInp::declareInterface()
{
    declareEvent("keyPressed");
    declareProperty("key", this, nullptr, &RKbdInp::getKeyName);
}

void RKbdInp::keyArrived()
{
    RThread::resetIdleCounts();
    keyTurns_.arrived(currentKey());
}

// There is no start condition here, and space, Esc and the arrows come as keyPressed like other
// keys.
void RKbdInp::raiseKey(uint32_t key)
{
    lastKey_ = key;
    DispatchGuard<RKbdInp>::fire(this, "keyPressed");
}

void RKbdInp::getKeyName(OMScriptResult& out)
{
    out.set(keyName(lastKey_, OMEvent::isControlDown()).c_str());
}
