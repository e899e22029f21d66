// The interpreter's calls on scriptable objects, the component registry and
// the program profile.
#include "omcomponent.h"
#include "omprofile.h"
#include "omscrptb.h"
#include "rthreadstate.h"

namespace RScriptableCalls {

namespace {

bool same(OMScriptableObject* item, const OMScriptableObject* wanted) { return item == wanted; }

// A record can outlive the object it names (a program deleted it): such an
// object is never touched again.
bool isAlive(const OMScriptableObject* object)
{
    return object && OMScriptableObject::getLiveObjects().find(&same, object) != nullptr;
}

} // namespace

bool classExists(const char* name) { return name && OMComponentRegistration::exists(name); }

OMScriptableObject* create(const char* name) { return OMComponentRegistration::create(name, OMScriptArgsEnd); }

void clearArguments() { OMScriptArgs::clear(); }

void addArgument(const std::string& text) { OMScriptArgs::add(text.c_str()); }

// A variable can hold an object that a program deleted after taking it
// over: every call refuses such an object as it refuses a missing one.
bool setProperty(OMScriptableObject* object, const char* name, const char* value)
{
    return isAlive(object) && object->setProperty(name, value) != 0;
}

bool getProperty(OMScriptableObject* object, const char* name, std::string& value)
{
    const char* text = isAlive(object) ? object->getProperty(name) : nullptr;
    if (!text)
        return false;
    value = text;
    return true;
}

bool invokeMethod(OMScriptableObject* object, const char* name)
{
    if (!isAlive(object))
        return false;
    if (object->invokeMethod(name, OMScriptArgsEnd))
        return true;
    // Only a missing method counts; one whose link is empty was found.
    return OMScriptableObject::getLastStatus() != 1;
}

void setCompletionLink(OMScriptableObject* object, const OMLink* link)
{
    if (isAlive(object))
        object->setCompletionLink(link);
}

bool setEventHandler(OMScriptableObject* object, const char* event, const OMLink* handler, const OMLink* data)
{
    return isAlive(object) && object->setEventHandler(event, handler, data);
}

void setClassLink(const char* className, const OMLink* link) { OMComponentRegistration::setClassHook(className, link); }

OMScriptableObject* currentObject() { return OMScriptableObject::getCurrentObject(); }

void clearHandlerCarrying(OMScriptableObject* object, const char* event, const OMEventRecord* record)
{
    if (!isAlive(object))
        return;
    OMScriptableEntry* entry = object->findEntry(event, OMScriptableEntry::kEvent);
    OMLink* handler = entry ? entry->getHandler() : nullptr;
    if (handler && handler->getArgument() == reinterpret_cast<OMLinkArgument>(record))
        object->setEventHandler(event, nullptr, nullptr);
}

void clearClassLinkCarrying(const char* className, const OMEventRecord* record)
{
    OMComponentRegistration* registration = OMComponentRegistration::lookup(className);
    OMLink* link = registration ? registration->getCreationLink() : nullptr;
    if (link && link->getArgument() == reinterpret_cast<OMLinkArgument>(record))
        OMComponentRegistration::setClassHook(className, nullptr);
}

void readClonePair(OMLinkArgument pair, OMLink*& handler, OMScriptableObject*& object)
{
    auto* copy = reinterpret_cast<OMEventHandlerCopy*>(pair);
    handler = copy ? copy->handler : nullptr;
    object = copy ? copy->owner : nullptr;
}

bool profileLoadsThroughOpener() { return OMGetProgramProfile() == OMProgramProfile::assessment; }

bool profileTracesStatements() { return OMGetProgramProfile() == OMProgramProfile::reporter; }

} // namespace RScriptableCalls
