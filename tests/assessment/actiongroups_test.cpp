// Queues and composites on the virtual clock: passes and repeat counts,
// halts with and without members that cannot be cut short, "clear", the
// script properties, the composite's count after a halt, and groups
// deleted or nested inside their own finishes.
#include "Assessment/rcompositeaction.h"
#include "Assessment/rqueue.h"
#include "Assessment/waitactions.h"
#include "tests/assessment/actionfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using assessmenttest::StepAction;

class ActionGroupTest : public assessmenttest::ActionTest {
protected:
    std::unique_ptr<RQueue> queue(const char* repeat = "", const char* flag = "")
    {
        std::unique_ptr<RQueue> q(make<RQueue>("RQueue", repeat, flag));
        watchFinished(q.get(), "q");
        return q;
    }
    std::unique_ptr<RCompositeAction> composite()
    {
        std::unique_ptr<RCompositeAction> c(make<RCompositeAction>("RCompositeAction"));
        watchFinished(c.get(), "c");
        return c;
    }
};

TEST_F(ActionGroupTest, AQueueRunsItsPassesInOrderAndFinishesOnce)
{
    auto q = queue("3");
    StepAction* one = step("1");
    StepAction* two = step("2");
    q->addMember(one, true);
    q->addMember(two, true);
    q->start();
    for (int i = 0; i < 3; ++i) {
        one->finish();
        two->finish();
    }
    EXPECT_EQ(take(), (Lines{"1 start", "2 start", "1 start", "2 start", "1 start", "2 start", "q finished"}));
    EXPECT_FALSE(q->isRunning());
    // A finish while the queue is idle moves nothing.
    one->finish();
    EXPECT_EQ(take(), Lines{});
}

TEST_F(ActionGroupTest, AQueueWithoutEndStopsSilentlyWhenHalted)
{
    auto q = queue("-1");
    StepAction* one = step("1");
    q->addMember(one, true);
    q->addMember(step("2"), true);
    q->start();
    for (int i = 0; i < 10; ++i)
        one->finish(), q->members()[1]->finish();
    EXPECT_TRUE(q->isRunning());
    take();
    q->halt();
    EXPECT_EQ(take(), (Lines{"1 halt", "2 halt"}));
    EXPECT_FALSE(q->isRunning());
    EXPECT_EQ(q->getCursor(), -1);
}

TEST_F(ActionGroupTest, AHaltSkipsOnlyInterruptibleMembers)
{
    // The members' interruptible flags, which one runs, then what the halt
    // does and whether the queue still runs.
    struct Case {
        std::vector<int> flags;
        Lines expected;
        bool running;
        int32_t cursor;
    };
    const Case cases[] = {
        // The running member cannot be cut short: nothing changes.
        {{0, 1}, {}, true, 0},
        // The queue skips to the member that cannot be and starts it.
        {{1, 1, 0, 1}, {"1 halt", "2 halt", "3 start"}, true, 2},
        // Nothing blocks: all halted, stopped.
        {{1, 1}, {"1 halt", "2 halt"}, false, -1},
    };
    for (const Case& c : cases) {
        auto q = queue();
        for (size_t i = 0; i < c.flags.size(); ++i)
            q->addMember(step(std::to_string(i + 1), c.flags[i]), true);
        q->start();
        take();
        q->halt();
        EXPECT_EQ(take(), c.expected) << c.flags.size();
        EXPECT_EQ(q->isRunning(), c.running);
        EXPECT_EQ(q->getCursor(), c.cursor);
        EXPECT_EQ(q->isInterruptible(), std::find(c.flags.begin(), c.flags.end(), 0) == c.flags.end());
        q.reset();
        take();
    }
}

TEST_F(ActionGroupTest, ClearEmptiesOnlyWhenNothingBlocks)
{
    auto q = queue();
    q->addMember(step("1", 0), true);
    q->addMember(step("2"), true);
    q->start();
    q->invokeMethod("clear", OMScriptArgsEnd);
    EXPECT_STREQ(q->getProperty("actionCount"), "2");
    q->members()[0]->finish();
    q->invokeMethod("clear", OMScriptArgsEnd);
    EXPECT_STREQ(q->getProperty("actionCount"), "0");
    EXPECT_STREQ(q->getProperty("isActive"), "0");
}

TEST_F(ActionGroupTest, ScriptAssignmentsToReadOnlyPropertiesChangeNothing)
{
    auto q = queue("2", "0");
    q->addMember(step("1", 1), true);
    q->start();
    for (const char* property : {"isInterruptible", "actionCount", "isActive"}) {
        const std::string before = q->getProperty(property);
        q->setProperty(property, "7");
        EXPECT_EQ(q->getProperty(property), before) << property;
    }
    EXPECT_STREQ(q->getProperty("isInterruptible"), "1");
    // 0 is stored as 1.
    q->setProperty("repeatCount", "0");
    EXPECT_STREQ(q->getProperty("repeatCount"), "1");
    q->setProperty("repeatCount", "-1");
    EXPECT_STREQ(q->getProperty("repeatCount"), "-1");
    EXPECT_EQ(make<RQueue>("RQueue", "0")->getRepeatCount(), 1);
}

TEST_F(ActionGroupTest, ACompositeOfWaitsFinishesWithItsLongest)
{
    // When the composite of 500 and 1000 ms is halted (0: never), whether
    // it finished and when it stopped running.
    struct Case {
        uint32_t haltAt;
        bool finished;
        uint32_t stoppedBy;
    };
    // After one member finished, a halt stops it: only the member still
    // running is counted.
    const Case cases[] = {{0, true, 1000}, {300, false, 300}, {600, false, 600}};
    for (const Case& c : cases) {
        auto comp = composite();
        comp->invokeMethod("add", "DelayAction", "500", OMScriptArgsEnd);
        comp->invokeMethod("add", "DelayAction", "1000", OMScriptArgsEnd);
        EXPECT_EQ(comp->memberCount(), 2);
        comp->start();
        uint32_t stopped = 0;
        for (uint32_t t = 10; t <= 1200 && !stopped; t += 10) {
            runFor(10);
            if (t == c.haltAt)
                comp->halt();
            if (!comp->isRunning())
                stopped = t;
        }
        EXPECT_EQ(stopped, c.stoppedBy) << c.haltAt;
        EXPECT_EQ(take(), c.finished ? Lines{"c finished"} : Lines{}) << c.haltAt;
        // It can run again.
        comp->start();
        EXPECT_TRUE(comp->isRunning());
    }
}

TEST_F(ActionGroupTest, AnEmptyGroupFinishesWhenStarted)
{
    auto q = queue();
    auto c = composite();
    q->start();
    c->start();
    EXPECT_EQ(take(), (Lines{"q finished", "c finished"}));
}

// A link that deletes the group it is set on.
struct Deleter {
    std::unique_ptr<ActionGroup>* group;
    trinkettest::Log* log;
    void fire()
    {
        log->add("deleting");
        group->reset();
    }
};

TEST_F(ActionGroupTest, AGroupDeletedFromItsOwnFinishedLinkFiresNothingMore)
{
    // The game's pattern: the queue's finished link replaces the queue,
    // while the queue's last member is still inside its own finish.
    std::unique_ptr<ActionGroup> q(make<RQueue>("RQueue"));
    watchFinished(q.get(), "q");
    q->invokeMethod("add", "EmptyAction", OMScriptArgsEnd);
    q->invokeMethod("add", "DelayAction", "100", OMScriptArgsEnd);
    Deleter d{&q, &stage.log};
    const OMMethodLink<Deleter> link(&d, &Deleter::fire);
    q->setFinishedLink(&link);
    q->start();
    runFor(200);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(take(), Lines{"deleting"});
}

TEST_F(ActionGroupTest, NestedGroupsFinishTogether)
{
    // A queue inside a composite inside a queue: the innermost member's
    // finish finishes all three, and the outer link deletes them all.
    std::unique_ptr<ActionGroup> outer(make<RQueue>("RQueue"));
    auto* middle = make<RCompositeAction>("RCompositeAction");
    auto* inner = make<RQueue>("RQueue");
    watchFinished(outer.get(), "outer");
    watchFinished(middle, "middle");
    watchFinished(inner, "inner");
    inner->invokeMethod("add", "DelayAction", "100", OMScriptArgsEnd);
    middle->addMember(inner, true);
    outer->addMember(middle, true);
    outer->start();
    runFor(200);
    // Each finish fires its link (the group's step) before its own event.
    EXPECT_EQ(take(), (Lines{"outer finished", "middle finished", "inner finished"}));
    Deleter d{&outer, &stage.log};
    const OMMethodLink<Deleter> link(&d, &Deleter::fire);
    outer->setFinishedLink(&link);
    outer->start();
    runFor(200);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(take(), Lines{"deleting"});
}

TEST_F(ActionGroupTest, AddTakesAVariableFirstAndTypesExactly)
{
    auto q = queue();
    auto* wait = new DelayAction(100, 1);
    wait->declareInterface();
    hold("DelayAction", wait);
    // The variable's object, not a new wait of 5 ms.
    q->invokeMethod("add", "DelayAction", "5", OMScriptArgsEnd);
    ASSERT_EQ(q->memberCount(), 1);
    EXPECT_EQ(q->members()[0], wait);
    // Other letter case names no type; unknown names and short arguments
    // add nothing; a group is not its own member.
    hold("self", q.get());
    for (const char* name : {"delayAction", "EMPTYACTION", "NoSuchAction", "self"})
        q->invokeMethod("add", name, "5", OMScriptArgsEnd);
    q->invokeMethod("add", "RandomDelayAction", "5", OMScriptArgsEnd);
    EXPECT_EQ(q->memberCount(), 1);
    RVarTable::instance().dropHolders(q.get());
}

TEST_F(ActionGroupTest, AMemberInTwoGroupsReportsToTheSecond)
{
    auto first = queue();
    auto second = composite();
    watchFinished(first.get(), "first");
    auto* shared = make("DelayAction", {"100"});
    hold("shared", shared);
    first->invokeMethod("add", "shared", OMScriptArgsEnd);
    second->invokeMethod("add", "shared", OMScriptArgsEnd);
    first->start();
    second->start();
    runFor(200);
    EXPECT_EQ(take(), Lines{"c finished"});
    EXPECT_TRUE(first->isRunning());
}

TEST_F(ActionGroupTest, AMemberTheScriptDeletesLeavesItsGroups)
{
    auto q = queue();
    auto* wait = make("DelayAction", {"100"});
    hold("wait", wait);
    // Added twice: both places go with it.
    q->invokeMethod("add", "wait", OMScriptArgsEnd);
    q->invokeMethod("add", "EmptyAction", OMScriptArgsEnd);
    q->invokeMethod("add", "wait", OMScriptArgsEnd);
    EXPECT_EQ(q->memberCount(), 3);
    RVarTable::instance().forgetTrinket(wait, true);
    EXPECT_EQ(q->memberCount(), 1);
    q->start();
    EXPECT_EQ(take(), Lines{"q finished"});
}

TEST_F(ActionGroupTest, AGroupDeletedFirstLeavesItsMembersUnhooked)
{
    // The member added by name outlives the group: its finish must not
    // reach the deleted group.
    auto q = queue();
    auto* wait = make("DelayAction", {"100"});
    hold("wait", wait);
    q->invokeMethod("add", "wait", OMScriptArgsEnd);
    q.reset();
    EXPECT_EQ(wait->getFinishedLink(), nullptr);
    wait->start();
    runFor(200);
    EXPECT_FALSE(wait->isRunning());
}

TEST_F(ActionGroupTest, AGroupWhoseRunningMemberIsDeletedFinishesOnceAndRunsAgain)
{
    // A queue and a composite, each of an inner queue held by name (a 500 ms
    // wait) and a 100 ms wait of its own. The script deletes the inner
    // queue while it runs: the queue at 50 ms (its wait starts then), the
    // composite at 200 ms (its wait is over).
    for (const bool isQueue : {true, false}) {
        SCOPED_TRACE(isQueue ? "queue" : "composite");
        std::unique_ptr<ActionGroup> group;
        if (isQueue)
            group = queue();
        else
            group = composite();
        const std::string finished = isQueue ? "q finished" : "c finished";
        auto* inner = make<RQueue>("RQueue");
        inner->invokeMethod("add", "DelayAction", "500", OMScriptArgsEnd);
        hold("inner", inner);
        group->invokeMethod("add", "inner", OMScriptArgsEnd);
        group->invokeMethod("add", "DelayAction", "100", OMScriptArgsEnd);
        group->start();
        runFor(isQueue ? 50 : 200);
        RVarTable::instance().forgetTrinket(inner, true);
        EXPECT_EQ(group->memberCount(), 1);
        runFor(isQueue ? 200 : 0);
        EXPECT_EQ(take(), Lines{finished});
        EXPECT_FALSE(group->isRunning());
        runFor(500);
        EXPECT_EQ(take(), Lines{});
        group->start();
        EXPECT_TRUE(group->isRunning());
        runFor(200);
        EXPECT_EQ(take(), Lines{finished});
    }
}

TEST_F(ActionGroupTest, AQueueGoesOnFromTheMemberAfterOneThatLeaves)
{
    // Members by name; "x" is deleted once `before` members have finished.
    // The rest finish in turn, each when it runs.
    struct Case {
        const char* name;
        const char* repeat;
        std::vector<const char*> members;
        int before;
        Lines expected;
    };
    const Case cases[] = {
        {"the first, running", "", {"x", "y", "z"}, 0, {"x start", "y start", "z start", "q finished"}},
        {"the middle, running", "", {"y", "x", "z"}, 1, {"y start", "x start", "z start", "q finished"}},
        {"the last, running, two passes", "2", {"y", "x"}, 1, {"y start", "x start", "y start", "q finished"}},
        {"the only one, without end", "-1", {"x"}, 0, {"x start", "q finished"}},
        // The one running keeps the cursor: the next is the one after it.
        {"one that ran before", "", {"a", "x", "y", "z"}, 2,
         {"a start", "x start", "y start", "z start", "q finished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = queue(c.repeat);
        StepAction* x = nullptr;
        for (const char* name : c.members) {
            StepAction* member = step(name);
            hold(name, member);
            q->invokeMethod("add", name, OMScriptArgsEnd);
            if (std::string(name) == "x")
                x = member;
        }
        q->start();
        for (int i = 0; i < c.before; ++i)
            q->members()[size_t(q->getCursor())]->finish();
        RVarTable::instance().forgetTrinket(x, true);
        for (int i = 0; i < 10 && q->isRunning() && q->getCursor() >= 0; ++i)
            q->members()[size_t(q->getCursor())]->finish();
        EXPECT_EQ(take(), c.expected);
        RVarTable::instance().clearTrinketHolders(true);
    }
}

TEST_F(ActionGroupTest, ACompositeCountsOnlyTheMembersItStillHas)
{
    // Members x, y, z by name: which finish before x is deleted, which
    // after, and the log after the deletion.
    struct Case {
        const char* name;
        std::vector<const char*> before;
        std::vector<const char*> after;
        Lines expected;
    };
    const Case cases[] = {
        {"the others finished", {"y", "z"}, {}, {"c finished"}},
        {"deleted first", {}, {"y", "z"}, {"c finished"}},
        {"deleted after its own finish", {"x"}, {"y", "z"}, {"c finished"}},
        {"one still runs", {"x", "y"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = composite();
        for (const char* name : {"x", "y", "z"}) {
            hold(name, step(name));
            group->invokeMethod("add", name, OMScriptArgsEnd);
        }
        const auto member = [](const char* name) {
            return static_cast<Action*>(RVarTable::instance().findTrinket(name));
        };
        group->start();
        for (const char* name : c.before)
            member(name)->finish();
        take();
        RVarTable::instance().forgetTrinket(member("x"), true);
        for (const char* name : c.after)
            member(name)->finish();
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(group->isRunning(), c.expected.empty());
        RVarTable::instance().clearTrinketHolders(true);
    }
}

} // namespace
