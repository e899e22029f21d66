#pragma once
// The entries of a scriptable object's interface: events, properties and
// methods, each a name bound to links. Names are static texts of the
// declaring code, never copied. An entry owns clones of its links.
#include <cstdint>

#include "omlink.h"

class OMScriptableObject;
class OMScriptResult;

// What an event's data link receives (as a pointer argument) when the event
// is cloned: the new entry's handler, a clone of the old one, and the new
// owner, so that whoever bound the handler can retarget it.
struct OMEventHandlerCopy {
    OMLink* handler;
    OMScriptableObject* owner;
};

class OMScriptableEntry {
public:
    enum Kind : int32_t { kProperty = 0, kEvent = 1, kMethod = 2 };

    OMScriptableEntry(Kind kind, const char* name, const OMLink* handler);
    virtual ~OMScriptableEntry();
    OMScriptableEntry(const OMScriptableEntry&) = delete;
    OMScriptableEntry& operator=(const OMScriptableEntry&) = delete;

    // A copy of this entry for another object.
    virtual OMScriptableEntry* clone(OMScriptableObject* newOwner) const = 0;
    // 1 when the value was handed to a setter, else 0.
    virtual int32_t set(const char* text);
    // The value text; "undefined" for entries that have none.
    virtual const char* get();
    // 1 when a bound function ran, else 0.
    virtual int32_t fire();

    Kind getKind() const { return kind_; }
    const char* getName() const { return name_; }
    OMLink* getHandler() const { return handler_; }

protected:
    Kind kind_;
    const char* name_;
    // Property: the setter; event: the handler; method: the method.
    OMLink* handler_ = nullptr;
};

class OMScriptableEvent : public OMScriptableEntry {
public:
    explicit OMScriptableEvent(const char* name);
    ~OMScriptableEvent() override;

    OMScriptableEntry* clone(OMScriptableObject* newOwner) const override;
    // Fires the handler with its stored argument unless a script-driven set
    // or invoke is running.
    int32_t fire() override;

    // Installs clones of both links (null removes each).
    void setHandler(const OMLink* handler, const OMLink* data);
    OMLink* getDataLink() const { return data_; }

private:
    OMLink* data_ = nullptr;
};

class OMScriptableProperty : public OMScriptableEntry {
public:
    // Null setter: read-only; null getter: reads "".
    OMScriptableProperty(const char* name, const OMLink* setter, const OMLink* getter);
    ~OMScriptableProperty() override;

    OMScriptableEntry* clone(OMScriptableObject* newOwner) const override;
    // Fires the setter with the text (a const char* argument).
    int32_t set(const char* text) override;
    // Empties the shared result buffer, fires the getter with it (an
    // OMScriptResult* argument) and returns its text.
    const char* get() override;

    OMLink* getGetter() const { return getter_; }

private:
    OMLink* getter_ = nullptr;
};

class OMScriptableMethod : public OMScriptableEntry {
public:
    OMScriptableMethod(const char* name, const OMLink* method);

    OMScriptableEntry* clone(OMScriptableObject* newOwner) const override;
    // Rewinds OMScriptArgs and fires the method, which reads its arguments
    // with OMScriptArgs::next.
    int32_t fire() override;
};
