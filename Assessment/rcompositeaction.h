#pragma once
// RCompositeAction: a group that runs all its members at once and finishes
// when every one has finished. A halt stops the interruptible members that
// still run; the composite stops once none is left running, else finishes
// when the others have. Script class "RCompositeAction" [interruptible].
#include "Assessment/actiongroup.h"

class RCompositeAction : public ActionGroup {
public:
    explicit RCompositeAction(int32_t interruptible) : ActionGroup(interruptible) {}
    ~RCompositeAction() override;

    void halt() override;
    int32_t isInterruptible() override { return allMembersInterruptible(); }
    void pause() override;
    void resume() override;
    void start() override;
    void memberFinished(Action* member) override;
    // A member that leaves a running composite no longer counts; the
    // composite finishes when the members left have all finished.
    void removeMember(Action* action) override;

    static OMScriptableObject* create();

private:
    // Members finished or halted since the last start; -1 before the first.
    int32_t finishedCount_ = -1;
    // The members counted, once per count.
    std::vector<Action*> counted_;
    // A halt runs: a member leaving now does not finish the composite.
    bool halting_ = false;
    // Counts starts and halts, so a member's finish that restarts or halts
    // the composite ends the loop starting the rest.
    uint32_t run_ = 0;
};
