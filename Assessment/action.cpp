#include "Assessment/action.h"

#include <vector>

#include "Assessment/dispatchguard.h"
#include "Assessment/trinketwatch.h"
#include "omapp.h"
#include "omscriptargs.h"
#include "rvar.h"

namespace {

struct TypeRecord {
    std::string name;
    ActionFactory factory;
};

// Filled by static initialisers; a function-local static, so it exists
// whatever order they run in, and is freed at exit.
std::vector<TypeRecord>& types()
{
    static std::vector<TypeRecord> records;
    return records;
}

// The finish depth and the actions destroyed while a finish runs.
using FinishGuard = DispatchGuard<Action>;

} // namespace

// ---- Registry ---------------------------------------------------------------

void ActionRegistry::registerActionType(const char* name, ActionFactory factory)
{
    if (!name || !*name || !factory)
        return;
    types().push_back({name, factory});
}

Action* ActionRegistry::createAction(const char* name, int32_t defaultInterruptible)
{
    if (!name)
        return nullptr;
    for (const TypeRecord& record : types()) {
        if (record.name != name)
            continue;
        Action* action = record.factory(defaultInterruptible);
        // Made from code, not by class name: its events need the interface.
        if (action)
            action->declareInterface();
        return action;
    }
    return nullptr;
}

// ---- Action -------------------------------------------------------------------

Action::~Action()
{
    lostTask_.reset();
    finishedLink_.reset();
    FinishGuard::destroyed(this);
}

void Action::declareInterface()
{
    declareProperty("isInterruptible", this, &Action::scriptIgnore, &Action::scriptGetInterruptible);
    declareMethod("halt", this, &Action::scriptHalt);
    declareMethod("pause", this, &Action::scriptPause);
    declareMethod("resume", this, &Action::scriptResume);
    declareMethod("start", this, &Action::scriptStart);
    declareEvent("finished");
}

void Action::scriptGetInterruptible(OMScriptResult& out) { out.setInt(isInterruptible()); }

void Action::finish()
{
    running_ = 0;
    FinishGuard::enter();
    if (finishedLink_)
        finishedLink_->fire();
    if (!FinishGuard::isDestroyed(this))
        fireEventAfterCall("finished");
    FinishGuard::leave(this);
}

void Action::setFinishedLink(const OMLink* link)
{
    // The clone first: a holder may be given its own link back.
    std::unique_ptr<OMLink> copy(link ? link->clone() : nullptr);
    finishedLink_ = std::move(copy);
}

void Action::targetLost()
{
    if (!running_ || lostTask_)
        return;
    const OMMethodLink<Action> task(this, &Action::finishLost);
    lostTask_ = std::make_unique<OMIdleHook>(&task, 0);
    if (OMApp* app = OMApp::getApp())
        app->addIdleHook(lostTask_.get());
}

void Action::finishLost()
{
    // Deleting the hook from its own run is allowed.
    lostTask_.reset();
    if (!running_)
        return;
    halt();
    finish();
}

// ---- Held objects ---------------------------------------------------------------

void HeldObject::hold(OMScriptableObject* object, Action* holder)
{
    if (object_)
        TrinketWatch::remove(object_, this);
    object_ = object;
    holder_ = holder;
    if (object_) {
        const OMMethodLink<HeldObject> lost(this, &HeldObject::destroyed, 0);
        TrinketWatch::add(object_, this, &lost);
    }
}

void HeldObject::destroyed(OMLinkArgument)
{
    // The object is going: its record is dropped with it.
    object_ = nullptr;
    if (holder_)
        holder_->targetLost();
}

// ---- Arguments ----------------------------------------------------------------------

namespace actionargs {

std::string next() { return OMScriptArgs::next(); }

int32_t number(const std::string& text) { return OMScriptNumber(text.c_str()); }

OMScriptableObject* object(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return RVarTable::instance().findTrinket(name.c_str());
}

int32_t flag(const std::string& text, int32_t defaultFlag) { return text.empty() ? defaultFlag : number(text); }

} // namespace actionargs
