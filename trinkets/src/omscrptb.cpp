/*
 * Gives objects named events, properties and methods that scripts can reach by text. Declaring an
 * entry stores it in the object's list; setting, invoking and firing look it up by name, mostly by
 * kind as well, and run what is bound to it. While a setter or method runs, the busy flag is up
 * and events sent through fireEventAfterCall wait in a queue, which is emptied once the outermost
 * call has returned. The current object, last status, shared result and list of live objects are
 * common to the whole process.
 */
#include "omscrptb.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "omcomponent.h"

namespace {

// Process-wide state of the scriptable objects. Constant-initialised plain
// values, valid at any point of start-up and exit.
OMScriptableObject* currentObject = nullptr;
OMScriptableObject::DestroyHook destroyHook = nullptr;
int32_t busy = 0;
// Set to 1 when no matching entry exists and to 2 when the entry was found but reported failure.
// Success does not reset it, so it has meaning only after a call that failed.
int32_t lastStatus = 0;
OMScriptResult sharedResult;

bool sameName(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// Sets the busy flag for a bound function and puts back the value it had,
// so a nested set or invoke does not end the outer one's suppression.
class BusyScope {
public:
    BusyScope() : saved_(busy) { busy = 1; }
    ~BusyScope() { busy = saved_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int32_t saved_;
};

// Events held back until the bound function running now has returned.
std::vector<std::pair<OMScriptableObject*, std::string>>& deferredEvents()
{
    static auto* events = new std::vector<std::pair<OMScriptableObject*, std::string>>;
    return *events;
}

bool same(OMScriptableObject* item, const OMScriptableObject* wanted) { return item == wanted; }

// After the outermost bound function: the events it held back, to the
// objects that still live.
void fireDeferredEvents()
{
    // After a nested call the flag is still 1, restored by its BusyScope, so the queue is left for
    // the outermost call.
    if (busy)
        return;
    while (!deferredEvents().empty()) {
        // The event is copied out and erased before it fires, since its handler may queue further
        // events or empty the queue through a call of its own, and either would invalidate a
        // reference into the vector.
        auto [object, name] = deferredEvents().front();
        deferredEvents().erase(deferredEvents().begin());
        // The queued pointer is only compared with the live list here, never followed, because the
        // object may have been destroyed while its event waited.
        if (OMScriptableObject::getLiveObjects().find(&same, object))
            object->fireEvent(name.c_str());
    }
}

void fireCreationLink(const OMComponentRegistration* record)
{
    if (record && record->getCreationLink())
        record->getCreationLink()->fire();
}

} // namespace

OMScriptableObject::OMScriptableObject()
{
    getLiveObjects().add(this);
    declareEvent("born");
}

// A copy starts as a fresh object, with its own place in the live list and only the "born" event.
// Copying member by member would make two objects delete the same entries and completion link.
OMScriptableObject::OMScriptableObject(const OMScriptableObject&) : OMScriptableObject() {}

OMScriptableObject::~OMScriptableObject()
{
    // The hook runs first, while the entries are still there and the object is still listed as
    // live.
    if (destroyHook)
        destroyHook(this);
    entries_.clear(true);
    delete completion_;
    completion_ = nullptr;
    getLiveObjects().remove(this);
    if (currentObject == this)
        currentObject = nullptr;
}

void OMScriptableObject::replaceEntry(OMScriptableEntry* entry)
{
    // Names are unique across kinds: declaring a property under an event's name deletes the event.
    // Declaring an event again also drops the handler installed on the old one.
    if (OMScriptableEntry* old = findEntry(entry->getName())) {
        entries_.remove(old);
        delete old;
    }
    entries_.add(entry);
}

void OMScriptableObject::declareEvent(const char* name)
{
    replaceEntry(new OMScriptableEvent(name));
}

void OMScriptableObject::declareProperty(const char* name, const OMLink* setter, const OMLink* getter)
{
    replaceEntry(new OMScriptableProperty(name, setter, getter));
}

void OMScriptableObject::declareMethod(const char* name, const OMLink* method)
{
    replaceEntry(new OMScriptableMethod(name, method));
}

void OMScriptableObject::declareDefaultMethod(const OMLink* method)
{
    declareMethod("default", method);
}

void OMScriptableObject::removeEntry(const char* name)
{
    OMScriptableEntry* entry = findEntry(name);
    if (!entry) {
        lastStatus = 1;
        return;
    }
    entries_.remove(entry);
    delete entry;
}

OMScriptableEntry* OMScriptableObject::findEntry(const char* name) const
{
    if (!name)
        return nullptr;
    return entries_.find(+[](OMScriptableEntry* entry, const char* wanted) {
        return sameName(entry->getName(), wanted);
    }, name);
}

OMScriptableEntry* OMScriptableObject::findEntry(const char* name, OMScriptableEntry::Kind kind) const
{
    if (!name)
        return nullptr;
    // The list's find passes a single argument to its test function, so name and kind travel
    // together in one struct.
    struct Wanted {
        const char* name;
        OMScriptableEntry::Kind kind;
    } wanted{name, kind};
    return entries_.find(+[](OMScriptableEntry* entry, const Wanted* w) {
        return entry->getKind() == w->kind && sameName(entry->getName(), w->name);
    }, &wanted);
}

int32_t OMScriptableObject::fireEvent(const char* name)
{
    OMScriptableEntry* entry = findEntry(name, OMScriptableEntry::kEvent);
    if (!entry) {
        lastStatus = 1;
        return 0;
    }
    if (!entry->fire()) {
        lastStatus = 2;
        return 0;
    }
    return 1;
}

void OMScriptableObject::fireEventAfterCall(const char* name)
{
    if (!name)
        return;
    // With no setter or method running there is nothing to wait for, and the event fires at once.
    if (busy)
        deferredEvents().emplace_back(this, name);
    else
        fireEvent(name);
}

int32_t OMScriptableObject::setProperty(const char* name, const char* text)
{
    // Starts the shared arguments at the first text again, whatever an earlier call had already
    // read.
    OMScriptArgs::rewind();
    OMScriptableEntry* entry = findEntry(name);
    if (!entry) {
        lastStatus = 1;
        return 0;
    }
    int32_t done;
    {
        // The inner block ends the scope before the queue is emptied. With the flag still up,
        // fireDeferredEvents would return at once and leave the events waiting.
        BusyScope scope;
        done = entry->set(text);
    }
    fireDeferredEvents();
    // Written after the queued events, whose own failures also change lastStatus. Only a local and
    // static state are used from here on, as a handler may have deleted this object.
    if (!done)
        lastStatus = 2;
    return done;
}

const char* OMScriptableObject::getProperty(const char* name)
{
    OMScriptArgs::rewind();
    OMScriptableEntry* entry = findEntry(name, OMScriptableEntry::kProperty);
    if (!entry) {
        lastStatus = 1;
        return nullptr;
    }
    return entry->get();
}

int32_t OMScriptableObject::invokeMethodList(const char* name, const char* const* texts)
{
    // Without texts, the arguments collected earlier stay in place for the method.
    if (texts && texts[0] && !OMScriptArgs::isEndMarker(texts[0])) {
        OMScriptArgs::clear();
        for (const char* const* text = texts; *text && !OMScriptArgs::isEndMarker(*text); ++text)
            OMScriptArgs::add(*text);
    }
    OMScriptableEntry* entry = findEntry(name, OMScriptableEntry::kMethod);
    if (!entry) {
        lastStatus = 1;
        return 0;
    }
    int32_t done;
    {
        BusyScope scope;
        done = entry->fire();
    }
    fireDeferredEvents();
    if (!done)
        lastStatus = 2;
    return done;
}

bool OMScriptableObject::setEventHandler(const char* name, const OMLink* handler, const OMLink* data)
{
    OMScriptableEntry* entry = findEntry(name, OMScriptableEntry::kEvent);
    if (!entry) {
        lastStatus = 1;
        return false;
    }
    // The cast holds because the lookup above accepts only entries of kind kEvent.
    static_cast<OMScriptableEvent*>(entry)->setHandler(handler, data);
    return true;
}

// Each entry is cloned for the destination and replaces one of the same name there; the
// destination's other entries stay. It becomes the current object before the creation link fires,
// so the link can reach it through getCurrentObject.
void OMScriptableObject::copyInterfaceTo(OMScriptableObject* destination)
{
    if (!destination || destination == this)
        return;
    for (OMListIterator<OMScriptableEntry> it(entries_); it.item(); it.next())
        destination->replaceEntry(it.item()->clone(destination));
    destination->className_ = className_;
    currentObject = destination;
    if (className_)
        fireCreationLink(OMComponentRegistration::lookup(className_));
}

void OMScriptableObject::adopt(const char* className)
{
    currentObject = this;
    // The first class taken is kept: a later adopt only makes this the current object and neither
    // declares the interface again nor fires the creation link.
    if (className_ || !className)
        return;
    if (OMComponentRegistration* record = OMComponentRegistration::lookup(className))
        takeClass(record);
}

void OMScriptableObject::takeClass(const OMComponentRegistration* record)
{
    declareInterface();
    className_ = record->getName();
    fireCreationLink(record);
}

void OMScriptableObject::setCompletionLink(const OMLink* link)
{
    OMInstallLink(completion_, link);
}

void OMScriptableObject::fireCompletion()
{
    if (!completion_)
        return;
    // Taken off first: the link may install a new one, or delete this object.
    OMLink* taken = completion_;
    completion_ = nullptr;
    OMLink* copy = taken->clone();
    delete taken;
    copy->fire();
    delete copy;
}

// The library is looked up by class name on every call rather than stored. The result is null for
// an object without a class, or when its record is no longer found.
const char* OMScriptableObject::getLibraryName() const
{
    const OMComponentRegistration* record = className_ ? OMComponentRegistration::lookup(className_) : nullptr;
    return record ? record->getLibraryName() : nullptr;
}

OMScriptableObject* OMScriptableObject::getCurrentObject()
{
    return currentObject;
}

int32_t OMScriptableObject::isBusy()
{
    return busy;
}

int32_t OMScriptableObject::getLastStatus()
{
    return lastStatus;
}

OMScriptResult& OMScriptableObject::getSharedResult()
{
    return sharedResult;
}

OMList<OMScriptableObject>& OMScriptableObject::getLiveObjects()
{
    // Made on first use and never destroyed: objects destroyed at exit, in
    // any order, still find it.
    static OMList<OMScriptableObject>* live = new OMList<OMScriptableObject>;
    return *live;
}

void OMScriptableObject::setDestroyHook(DestroyHook hook)
{
    destroyHook = hook;
}

OMScriptableObject::DestroyHook OMScriptableObject::getDestroyHook()
{
    return destroyHook;
}
