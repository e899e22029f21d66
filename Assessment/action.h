#pragma once
// Actions: the timed steps the pre-assessment's scripts and game run (play
// an animation, wait, move a trinket, call a method...). Each is idle until
// started, runs, and either finishes (its finished link, then the script
// event "finished") or is halted (no event); it can be started again.
// ActionRegistry makes actions by their exact type name. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "omscrptb.h"

class Action;
class OMIdleHook;

// Makes an action from the running script call's arguments (OMScriptArgs);
// given the default interruptible flag. Null when the arguments fall short.
typedef Action* (*ActionFactory)(int32_t defaultInterruptible);

class ActionRegistry {
public:
    // An empty name or a null factory is ignored.
    static void registerActionType(const char* name, ActionFactory factory);
    // The first type whose name matches exactly (case-sensitive), its
    // interface declared; null when none matches or its factory gives none.
    static Action* createAction(const char* name, int32_t defaultInterruptible);
};

// Registers an action type from a static initialiser.
struct ActionTypeRegistration {
    ActionTypeRegistration(const char* name, ActionFactory factory)
    {
        ActionRegistry::registerActionType(name, factory);
    }
};

class Action : public OMScriptableObject {
public:
    explicit Action(int32_t interruptible) : interruptible_(interruptible) {}
    // Derived types halt themselves first when running.
    ~Action() override;

    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override;

    virtual void halt() { running_ = 0; }
    virtual int32_t isRunning() { return running_; }
    virtual int32_t isInterruptible() { return interruptible_; }
    virtual void pause() {}
    virtual void resume() {}
    virtual void start() { running_ = 1; }

    // The end of a run: the finished link, then "finished" unless the link
    // (or anything it set off) deleted the action. Safe to nest.
    void finish();
    // Keeps a clone (null clears).
    void setFinishedLink(const OMLink* link);
    OMLink* getFinishedLink() const { return finishedLink_.get(); }

protected:
    // An object the action uses was destroyed: when running, the action
    // halts and finishes on the next idle pass (not inside the deletion).
    void targetLost();

    int32_t interruptible_;
    int32_t running_ = 0;

private:
    friend class HeldObject;
    void finishLost();
    void scriptIgnore(const char*) {}
    void scriptGetInterruptible(OMScriptResult& out);
    void scriptHalt() { halt(); }
    void scriptPause() { pause(); }
    void scriptResume() { resume(); }
    void scriptStart() { start(); }

    std::unique_ptr<OMLink> finishedLink_;
    std::unique_ptr<OMIdleHook> lostTask_;
};

// A pointer to a script object an action uses but does not own. Registered
// with the watch registry: when the object is destroyed the pointer is
// cleared and the holder told (Action::targetLost).
class HeldObject {
public:
    HeldObject() = default;
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    ~HeldObject() { hold(nullptr, nullptr); }

    // Holds the object (null for none) for the action.
    void hold(OMScriptableObject* object, Action* holder);
    OMScriptableObject* get() const { return object_; }
    template <class T>
    T* as() const { return dynamic_cast<T*>(object_); }

private:
    void destroyed(OMLinkArgument);

    OMScriptableObject* object_ = nullptr;
    Action* holder_ = nullptr;
};

// The factories' argument reading, over OMScriptArgs.
namespace actionargs {
// The next argument's text ("" once they run out).
std::string next();
// A decimal number from the start of the text; 0 when none.
int32_t number(const std::string& text);
// The object a script variable of that name holds, of type T; null when
// none.
OMScriptableObject* object(const std::string& name);
template <class T>
T* objectOf(const std::string& name) { return dynamic_cast<T*>(object(name)); }
// The interruptible flag: the text's number when given, else the default.
int32_t flag(const std::string& text, int32_t defaultFlag);
} // namespace actionargs
