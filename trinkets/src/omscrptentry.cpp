/*
 * Scriptable objects offer their events, properties and methods as named entries whose set, get
 * and fire run links. The base class answers 0 or "undefined" for whatever a kind does not
 * support, and each kind overrides what it can do. Cloning for a new owner goes two ways:
 * properties and methods clone their links and retarget them, while events install the links they
 * have and tell the data link about the copy.
 */
#include "omscrptentry.h"

#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omscrptb.h"

namespace {

// The clone of a link retargeted to a new owner; null for null.
OMLink* retargeted(const OMLink* link, OMScriptableObject* owner)
{
    if (!link)
        return nullptr;
    OMLink* copy = link->clone();
    copy->setTarget(owner);
    return copy;
}

} // namespace

OMScriptableEntry::OMScriptableEntry(Kind kind, const char* name, const OMLink* handler)
    : kind_(kind), name_(name)
{
    OMInstallLink(handler_, handler);
}

OMScriptableEntry::~OMScriptableEntry()
{
    delete handler_;
}

int32_t OMScriptableEntry::set(const char*)
{
    return 0;
}

const char* OMScriptableEntry::get()
{
    return "undefined";
}

int32_t OMScriptableEntry::fire()
{
    return 0;
}

OMScriptableEvent::OMScriptableEvent(const char* name) : OMScriptableEntry(kEvent, name, nullptr) {}

OMScriptableEvent::~OMScriptableEvent()
{
    delete data_;
}

OMScriptableEntry* OMScriptableEvent::clone(OMScriptableObject* newOwner) const
{
    OMScriptableEvent* copy = new OMScriptableEvent(name_);
    copy->setHandler(handler_, data_);
    // The handler is not retargeted here: whoever bound it knows how, and
    // hears of the copy through the data link.
    if (copy->data_) {
        // The pair lives on the stack, so the receiver must finish with it during fire. It carries
        // the copy's handler, not this event's.
        OMEventHandlerCopy pair{copy->handler_, newOwner};
        copy->data_->fire(reinterpret_cast<OMLinkArgument>(&pair));
    }
    return copy;
}

int32_t OMScriptableEvent::fire()
{
    // An event that comes while the objects are busy is dropped, not queued; 0 tells the caller
    // that no handler ran.
    if (!handler_ || OMScriptableObject::isBusy())
        return 0;
    handler_->fire();
    return 1;
}

void OMScriptableEvent::setHandler(const OMLink* handler, const OMLink* data)
{
    OMInstallLink(handler_, handler);
    OMInstallLink(data_, data);
}

OMScriptableProperty::OMScriptableProperty(const char* name, const OMLink* setter, const OMLink* getter)
    : OMScriptableEntry(kProperty, name, setter)
{
    OMInstallLink(getter_, getter);
}

OMScriptableProperty::~OMScriptableProperty()
{
    delete getter_;
}

OMScriptableEntry* OMScriptableProperty::clone(OMScriptableObject* newOwner) const
{
    // Null links, because the constructor would be handed links still aimed at the old owner.
    OMScriptableProperty* copy = new OMScriptableProperty(name_, nullptr, nullptr);
    copy->handler_ = retargeted(handler_, newOwner);
    copy->getter_ = retargeted(getter_, newOwner);
    return copy;
}

int32_t OMScriptableProperty::set(const char* text)
{
    if (!handler_ || !text)
        return 0;
    handler_->fire(reinterpret_cast<OMLinkArgument>(text));
    return 1;
}

const char* OMScriptableProperty::get()
{
    // Emptied first, so a getter that writes nothing reads "" rather than
    // the previous getter's text.
    OMScriptResult& result = OMScriptableObject::getSharedResult();
    result.clear();
    if (getter_)
        getter_->fire(reinterpret_cast<OMLinkArgument>(&result));
    // A getter may fill the buffer to its last byte, so the end is forced here. The text lies in
    // the shared result and lasts only until the next property is read.
    result.data()[result.capacity() - 1] = '\0';
    return result.text();
}

OMScriptableMethod::OMScriptableMethod(const char* name, const OMLink* method)
    : OMScriptableEntry(kMethod, name, method)
{
}

OMScriptableEntry* OMScriptableMethod::clone(OMScriptableObject* newOwner) const
{
    OMScriptableMethod* copy = new OMScriptableMethod(name_, nullptr);
    copy->handler_ = retargeted(handler_, newOwner);
    return copy;
}

int32_t OMScriptableMethod::fire()
{
    if (!handler_)
        return 0;
    // Without this the handler would start reading where the previous method's arguments left off.
    OMScriptArgs::rewind();
    handler_->fire();
    return 1;
}
