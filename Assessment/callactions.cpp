/*
 * Builds and runs the two actions that act on a script object once. A registered maker reads the
 * action's texts in a fixed order and returns null when a required one is missing. Starting an
 * action runs its call under the dispatch guard and then finishes it if it still exists, while
 * halting runs the same call with no guard and no finish.
 */
#include "Assessment/callactions.h"

#include "Assessment/dispatchguard.h"
#include "omscriptargs.h"

namespace {

// object interruptible method [argument ...]
Action* makeVerb(int32_t)
{
    // All three required texts are read before any is tested, so a failed check has still used up
    // three arguments.
    OMScriptableObject* object = actionargs::object(actionargs::next());
    const std::string flag = actionargs::next();
    std::string method = actionargs::next();
    if (!object || flag.empty() || method.empty())
        return nullptr;
    std::vector<std::string> arguments;
    // The first empty text ends the list, so an empty argument cannot be passed on and whatever
    // follows it is not read.
    for (std::string text = actionargs::next(); !text.empty(); text = actionargs::next())
        arguments.push_back(text);
    return new VerbAction(object, actionargs::number(flag), std::move(method), std::move(arguments));
}

// object property value [interruptible]
Action* makeProperty(int32_t defaultFlag)
{
    // The empty check below also means this action cannot set a property to an empty text.
    OMScriptableObject* object = actionargs::object(actionargs::next());
    std::string property = actionargs::next();
    std::string value = actionargs::next();
    if (!object || property.empty() || value.empty())
        return nullptr;
    return new PropertyAction(object, std::move(property), std::move(value),
                              actionargs::flag(actionargs::next(), defaultFlag));
}

const ActionTypeRegistration verbType("VerbAction", &makeVerb);
const ActionTypeRegistration propertyType("PropertyAction", &makeProperty);

// Makes the call, then finishes unless the call deleted the action.
template <class A>
void callAndFinish(A* action, void (A::*call)())
{
    // The depth has to be raised before the call, since the guard records destroyed objects only
    // while a dispatch runs. Afterwards leave compares the pointer without reading through it, so
    // it may be asked about a deleted action.
    DispatchGuard<Action>::enter();
    (action->*call)();
    if (DispatchGuard<Action>::leave(action))
        action->finish();
}

} // namespace

VerbAction::VerbAction(OMScriptableObject* object, int32_t interruptible, std::string method,
                       std::vector<std::string> arguments)
    : Action(interruptible), method_(std::move(method)), arguments_(std::move(arguments))
{
    object_.hold(object, this);
}

void VerbAction::call()
{
    // With the object gone the call does nothing, yet start still goes on to finish, so the action
    // does not hang.
    OMScriptableObject* object = object_.get();
    if (!object)
        return;
    // The stored texts become the call's arguments, also when there are
    // none (the list in hand would otherwise stay).
    OMScriptArgs::clear();
    for (const std::string& a : arguments_)
        OMScriptArgs::add(a.c_str());
    OMScriptArgs::rewind();
    // A copy: the call may delete this action.
    const std::string method = method_;
    object->invokeMethod(method.c_str(), OMScriptArgsEnd);
}

void VerbAction::start()
{
    running_ = 1;
    callAndFinish(this, &VerbAction::call);
}

void VerbAction::halt()
{
    // Cleared before the call, because the call may delete this action and no member may be
    // touched after it.
    running_ = 0;
    call();
}

PropertyAction::PropertyAction(OMScriptableObject* object, std::string property, std::string value,
                               int32_t interruptible)
    : Action(interruptible), property_(std::move(property)), value_(std::move(value))
{
    object_.hold(object, this);
}

void PropertyAction::call()
{
    if (OMScriptableObject* object = object_.get()) {
        // Both texts are copied for the same reason as the method name above: setting the property
        // may run code that deletes this action.
        const std::string property = property_, value = value_;
        object->setProperty(property.c_str(), value.c_str());
    }
}

void PropertyAction::start()
{
    running_ = 1;
    callAndFinish(this, &PropertyAction::call);
}

void PropertyAction::halt()
{
    running_ = 0;
    call();
}
