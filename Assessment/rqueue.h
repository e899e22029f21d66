#pragma once
// RQueue: a group that runs its members one after another, as many passes
// as its repeat count says (-1: without end), and then finishes. A halt
// skips the interruptible members from the running one on; the queue stops
// when none is left, or runs on from the first one that cannot be cut
// short. Script class "RQueue" [repeatCount [interruptible]], property
// "repeatCount" (0 is stored as 1) and method "clear".
#include "Assessment/actiongroup.h"

class RQueue : public ActionGroup {
public:
    RQueue(int32_t repeatCount, int32_t interruptible);
    ~RQueue() override;

    void declareInterface() override;

    void halt() override;
    int32_t isInterruptible() override { return allMembersInterruptible(); }
    void pause() override;
    void resume() override;
    void start() override;
    void memberFinished(Action* member) override;
    void removeMember(Action* action) override;

    // Halts; then empties the queue unless a member that cannot be
    // interrupted still runs.
    void clear();
    void setRepeatCount(int32_t count) { repeatCount_ = count == 0 ? 1 : count; }
    int32_t getRepeatCount() const { return repeatCount_; }
    // The index of the member that runs now, or -1.
    int32_t getCursor() const { return cursor_; }

    static OMScriptableObject* create();

private:
    Action* atCursor() const;
    // Moves the cursor to the member at the index and starts it; finishes
    // when there is none.
    void startAt(int32_t index);
    // Goes on with the member at the index, or past the end of the list
    // with the next pass or the queue's finish.
    void runFrom(int32_t index);

    void scriptSetRepeatCount(const char* text);
    void scriptGetRepeatCount(OMScriptResult& out);
    void scriptClear() { clear(); }

    int32_t repeatCount_ = 1;
    int32_t passes_ = 0;
    int32_t cursor_ = -1;
    // A halt runs: a member leaving now only moves the cursor.
    bool halting_ = false;
};
