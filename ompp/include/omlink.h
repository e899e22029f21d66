#pragma once
// Links: the engine's callback objects. A link calls a plain function or a
// member function of a target, with a value given when it fires or with the
// argument stored in it. Holders keep their own clone of a link (see
// OMInstallLink). OMIdleHook wraps a link as an idle task of the application.
#include <cstdint>

#include "host/ui/loop_nesting.h"

// The argument a link stores and passes: an integer or a pointer. It is
// pointer-sized so that a pointer argument survives on a 64-bit system.
typedef intptr_t OMLinkArgument;

class OMLink {
public:
    explicit OMLink(OMLinkArgument argument = 0) : argument_(argument) {}

    // Calls with the given value.
    virtual void fire(OMLinkArgument value) = 0;
    // Calls with the stored argument.
    virtual void fire() = 0;
    // A new copy on the heap.
    virtual OMLink* clone() const = 0;
    virtual void setTarget(void* target) {}
    virtual void* getTarget() const { return nullptr; }
    // A link owns nothing; the destructor only lets a holder delete the
    // derived object through the base.
    virtual ~OMLink() = default;

    void setArgument(OMLinkArgument argument) { argument_ = argument; }
    OMLinkArgument getArgument() const { return argument_; }

protected:
    OMLinkArgument argument_;
};

// Installs a link into a holder's slot: the slot gets a clone of the link,
// or nothing for null, and the link it held before is deleted. The clone is
// made first, so a holder may be given back its own installed link.
void OMInstallLink(OMLink*& slot, const OMLink* link);

// Fires the link in a slot, when one is installed.
inline void OMFireLink(OMLink* link) { if (link) link->fire(); }
inline void OMFireLink(OMLink* link, OMLinkArgument value) { if (link) link->fire(value); }

typedef void (*OMLinkFunction)(OMLinkArgument);

class OMFunctionLink : public OMLink {
public:
    OMFunctionLink(OMLinkFunction function, OMLinkArgument argument)
        : OMLink(argument), function_(function) {}

    // Firing may delete this link (a hook that deletes itself); nothing
    // touches the link after the call.
    void fire(OMLinkArgument value) override { if (function_) function_(value); }
    void fire() override { if (function_) function_(argument_); }
    OMLink* clone() const override { return new OMFunctionLink(*this); }

    OMLinkFunction getFunction() const { return function_; }

private:
    OMLinkFunction function_;
};

// A member-function link for target class T. Exactly one of the two member
// functions is set; the one without argument ignores every value.
template <class T>
class OMMethodLink : public OMLink {
public:
    typedef void (T::*Method)();
    typedef void (T::*MethodWithArgument)(OMLinkArgument);

    OMMethodLink(T* target, Method method)
        : OMLink(0), target_(target), method_(method), methodWithArgument_(nullptr) {}
    OMMethodLink(T* target, MethodWithArgument method, OMLinkArgument argument)
        : OMLink(argument), target_(target), method_(nullptr), methodWithArgument_(method) {}

    void fire(OMLinkArgument value) override { call(value); }
    void fire() override { call(argument_); }
    OMLink* clone() const override { return new OMMethodLink(*this); }
    void setTarget(void* target) override { target_ = static_cast<T*>(target); }
    void* getTarget() const override { return target_; }

private:
    // Firing may delete this link; nothing touches it after the call.
    void call(OMLinkArgument value)
    {
        if (!target_)
            return;
        // The target's own code runs: it is not to be deleted under it.
        const host::OwnCodeRunning own(target_);
        if (method_)
            (target_->*method_)();
        else if (methodWithArgument_)
            (target_->*methodWithArgument_)(value);
    }

    T* target_;
    Method method_;
    MethodWithArgument methodWithArgument_;
};

// An idle task: the application's loop runs it once per pass while it is in
// the application's idle list and not suspended. Lower priorities run first.
class OMIdleHook {
public:
    OMIdleHook(const OMLink* link, uint32_t priority);
    OMIdleHook(const OMLink& link, uint32_t priority) : OMIdleHook(&link, priority) {}
    // Leaves the application's idle list and deletes the link.
    virtual ~OMIdleHook();
    OMIdleHook(const OMIdleHook&) = delete;
    OMIdleHook& operator=(const OMIdleHook&) = delete;

    // Fires the link without a value. The link may delete this hook.
    virtual void run() { if (link_) link_->fire(); }

    void suspend() { suspended_ = true; }
    void resume() { suspended_ = false; }
    bool isSuspended() const { return suspended_; }

    uint32_t getPriority() const { return priority_; }
    void setLink(const OMLink* link) { OMInstallLink(link_, link); }
    OMLink* getLink() const { return link_; }

private:
    OMLink* link_ = nullptr;
    uint32_t priority_;
    bool suspended_ = false;
};
