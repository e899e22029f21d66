#include "Assessment/actiongroup.h"

#include <algorithm>
#include <string>

#include "Assessment/trinketwatch.h"

ActionGroup::~ActionGroup() { clearMembers(); }

void ActionGroup::declareInterface()
{
    Action::declareInterface();
    declareProperty("actionCount", this, &ActionGroup::scriptIgnore, &ActionGroup::scriptGetActionCount);
    declareProperty("isActive", this, &ActionGroup::scriptIgnore, &ActionGroup::scriptGetIsActive);
    declareMethod("add", this, &ActionGroup::scriptAdd);
}

void ActionGroup::addMember(Action* action, bool owned)
{
    if (!action)
        return;
    ownership_.push_back({action, owned});
    members_.push_back(action);
    const OMMethodLink<ActionGroup> link(this, &ActionGroup::finishedMember, reinterpret_cast<OMLinkArgument>(action));
    action->setFinishedLink(&link);
    memberAdded(action);
}

void ActionGroup::release(Action* action)
{
    TrinketWatch::remove(action, this);
    // A link that still calls this group would outlive it.
    OMLink* link = action->getFinishedLink();
    if (link && link->getTarget() == this)
        action->setFinishedLink(nullptr);
}

void ActionGroup::removeMember(Action* action)
{
    // An action added twice has two records: all go, and it is deleted once.
    bool found = false, owned = false;
    for (auto it = ownership_.begin(); it != ownership_.end();) {
        if (it->action != action) {
            ++it;
            continue;
        }
        found = true;
        owned = owned || it->owned;
        it = ownership_.erase(it);
    }
    members_.erase(std::remove(members_.begin(), members_.end(), action), members_.end());
    if (owned)
        delete action;
    else if (found)
        release(action);
}

void ActionGroup::clearMembers()
{
    std::vector<Ownership> records;
    records.swap(ownership_);
    members_.clear();
    for (const Ownership& o : records) {
        if (o.owned)
            delete o.action;
        else
            release(o.action);
    }
}

void ActionGroup::memberDestroyed(OMLinkArgument object)
{
    // The member is already gone: only its address is compared.
    auto* dead = reinterpret_cast<OMScriptableObject*>(object);
    auto member = std::find_if(members_.begin(), members_.end(),
                               [dead](Action* a) { return static_cast<OMScriptableObject*>(a) == dead; });
    if (member == members_.end())
        return;
    Action* action = *member;
    // Its records go first, so that removal only forgets it.
    ownership_.erase(std::remove_if(ownership_.begin(), ownership_.end(),
                                    [action](const Ownership& o) { return o.action == action; }),
                     ownership_.end());
    removeMember(action);
}

int32_t ActionGroup::allMembersInterruptible()
{
    for (Action* member : members_) {
        if (!member->isInterruptible())
            return 0;
    }
    return 1;
}

// "add" NAME [arguments]: the action a script variable of that name holds,
// else a new action of that type, made from the arguments that follow.
void ActionGroup::scriptAdd()
{
    const std::string name = actionargs::next();
    if (OMScriptableObject* held = actionargs::object(name)) {
        auto* action = dynamic_cast<Action*>(held);
        // A group inside itself would start itself for ever.
        if (!action || action == this)
            return;
        addMember(action, false);
        const OMMethodLink<ActionGroup> dropped(this, &ActionGroup::memberDestroyed, 0);
        TrinketWatch::add(action, this, &dropped);
        return;
    }
    if (Action* action = ActionRegistry::createAction(name.c_str(), interruptible_))
        addMember(action, true);
}

void ActionGroup::scriptGetActionCount(OMScriptResult& out) { out.setInt(memberCount()); }
void ActionGroup::scriptGetIsActive(OMScriptResult& out) { out.setInt(isRunning()); }
