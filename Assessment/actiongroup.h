#pragma once
// ActionGroup: an action made of member actions, run one after another or
// all at once by the kind of group (RQueue, RCompositeAction). Members are
// kept in the order added; the group owns the ones it created from a type
// name and deletes them, and only points to the ones a script added by
// variable (those leave the group when the script deletes them). Each
// member's finished link tells the group.
#include <cstdint>
#include <vector>

#include "Assessment/action.h"

class ActionGroup : public Action {
public:
    using Action::Action;
    // Clears the members (derived groups halt first).
    ~ActionGroup() override;

    void declareInterface() override;

    virtual void memberAdded(Action*) {}
    virtual void removeMember(Action* action);
    // A member finished (its finished link, which names the member).
    virtual void memberFinished(Action* member) = 0;

    // Appends the member and sets its finished link to this group
    // (replacing any link it had).
    void addMember(Action* action, bool owned);
    // Deletes the owned members, lets go of the others.
    void clearMembers();

    const std::vector<Action*>& members() const { return members_; }
    int32_t memberCount() const { return int32_t(members_.size()); }

protected:
    // Whether every member is interruptible (also when there are none).
    int32_t allMembersInterruptible();

    std::vector<Action*> members_;

private:
    struct Ownership {
        Action* action;
        bool owned;
    };

    // Lets go of a member the group does not own: its watch and, when it
    // still reports to this group, its finished link.
    void release(Action* action);
    // The watch registry's notice: a member added by variable was deleted.
    void memberDestroyed(OMLinkArgument object);
    void finishedMember(OMLinkArgument member) { memberFinished(reinterpret_cast<Action*>(member)); }

    void scriptAdd();
    void scriptIgnore(const char*) {}
    void scriptGetActionCount(OMScriptResult& out);
    void scriptGetIsActive(OMScriptResult& out);

    std::vector<Ownership> ownership_;
};
