// Links, the installing rule, and idle hooks run by the application's idle
// pass.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "omapp.h"
#include "omlink.h"

namespace {

// A function-local static, shared by the whole test program. Values pile up until someone clears
// it, so a test clears it before the firings it wants to compare.
std::vector<OMLinkArgument>& calls()
{
    static std::vector<OMLinkArgument> received;
    return received;
}

void record(OMLinkArgument value)
{
    calls().push_back(value);
}

// Turns the argument back into the pointer it was made from, so the caller must pass the address
// of a std::string that is still alive.
void appendText(OMLinkArgument value)
{
    *reinterpret_cast<std::string*>(value) += "hit";
}

struct Target {
    std::string trace;
    void noArgument() { trace += "none "; }
    void withArgument(OMLinkArgument value) { trace += std::to_string(value) + " "; }
};

TEST(OMLinkTest, FunctionLinkFiresWithTheValueOrTheStoredArgument)
{
    calls().clear();
    OMFunctionLink link(record, 5);
    link.fire();
    link.fire(7);
    link.setArgument(9);
    link.fire();
    // The clone is made after setArgument(9), so it carries 9 and not the 5 from the constructor.
    // Firing it with -1 passes -1 on for that call and leaves the stored 9 in place.
    std::unique_ptr<OMLink> copy(link.clone());
    copy->fire();
    copy->fire(-1);
    EXPECT_EQ(calls(), (std::vector<OMLinkArgument>{5, 7, 9, 9, -1}));
    EXPECT_EQ(copy->getArgument(), 9);

    // No target: setting one changes nothing.
    int object = 0;
    link.setTarget(&object);
    EXPECT_EQ(link.getTarget(), nullptr);

    // A null function does nothing.
    calls().clear();
    OMFunctionLink empty(nullptr, 3);
    empty.fire();
    empty.fire(4);
    EXPECT_TRUE(calls().empty());

    // The argument holds a whole pointer.
    std::string text;
    OMFunctionLink pointer(appendText, reinterpret_cast<OMLinkArgument>(&text));
    std::unique_ptr<OMLink>(pointer.clone())->fire();
    EXPECT_EQ(text, "hit");
}

TEST(OMLinkTest, MethodLinkCallsItsTarget)
{
    Target first;
    Target second;
    struct Case {
        const char* what;
        std::function<OMLink*()> make;
        // Chooses between fire(40) and fire(). With 12 stored, fire(40) must hand over 40, while
        // fire() falls back to 12.
        bool withValue;
        const char* expected;
    };
    const Case cases[] = {
        {"without argument, fired", [&] { return new OMMethodLink<Target>(&first, &Target::noArgument); }, false, "none "},
        {"without argument ignores the value",
         [&] { return new OMMethodLink<Target>(&first, &Target::noArgument); }, true, "none "},
        {"stored argument", [&] { return new OMMethodLink<Target>(&first, &Target::withArgument, 12); }, false, "12 "},
        {"fired value", [&] { return new OMMethodLink<Target>(&first, &Target::withArgument, 12); }, true, "40 "},
        {"no target", [&] { return new OMMethodLink<Target>(nullptr, &Target::withArgument, 12); }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first.trace.clear();
        std::unique_ptr<OMLink> link(c.make());
        c.withValue ? link->fire(40) : link->fire();
        EXPECT_EQ(first.trace, c.expected);

        // A clone calls the same target; a new target takes the calls.
        first.trace.clear();
        std::unique_ptr<OMLink> copy(link->clone());
        c.withValue ? copy->fire(40) : copy->fire();
        EXPECT_EQ(first.trace, c.expected);
        copy->setTarget(&second);
        EXPECT_EQ(copy->getTarget(), &second);
        // Retargeting the clone must leave the original alone. Both sides are true while the
        // original still points at first; in the "no target" case both are false, because its
        // target was null from the start.
        EXPECT_EQ(link->getTarget() == &first, std::string(c.what) != "no target");
    }
    second.trace.clear();
    OMMethodLink<Target> retargeted(&first, &Target::withArgument, 3);
    retargeted.setTarget(&second);
    retargeted.fire();
    EXPECT_EQ(second.trace, "3 ");
}

// A link that counts its live copies and its firings.
struct CountingLink : OMLink {
    int* live;
    int* fired;
    CountingLink(int* l, int* f) : live(l), fired(f) { ++*live; }
    // Copies have to be counted here as well: clone() goes through this constructor, and the
    // destructor takes one off for a copy just as for the first link.
    CountingLink(const CountingLink& other) : OMLink(other), live(other.live), fired(other.fired) { ++*live; }
    ~CountingLink() override { --*live; }
    void fire(OMLinkArgument) override { ++*fired; }
    void fire() override { ++*fired; }
    OMLink* clone() const override { return new CountingLink(*this); }
};

TEST(OMLinkTest, InstallingKeepsOneCloneAndNullEmpties)
{
    int live = 0;
    int fired = 0;
    CountingLink link(&live, &fired);
    OMLink* slot = nullptr;

    OMInstallLink(slot, &link);
    OMInstallLink(slot, &link);
    EXPECT_EQ(live, 2) << "the caller's link and one clone";
    EXPECT_NE(slot, &link);

    // Given back its own clone, the slot still holds a working one.
    OMInstallLink(slot, slot);
    EXPECT_EQ(live, 2);
    OMFireLink(slot);
    OMFireLink(slot, 3);
    EXPECT_EQ(fired, 2);

    OMInstallLink(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(live, 1);
    OMFireLink(slot);
    EXPECT_EQ(fired, 2) << "an empty slot fires nothing";
}

// Idle hooks live in the application's idle list.
class IdleHookTest : public testing::Test {
public:
    // What a hook does when it runs: writes its tag, then maybe more.
    struct Action {
        std::string* trace;
        char tag;
        // Optional; runs after the tag is written, so the trace shows the hook even if this step
        // deletes it.
        std::function<void()> then;
        void run()
        {
            *trace += tag;
            if (then)
                then();
        }
    };

    // The body runs before the members are destroyed, so the hooks go while app_ and its list
    // still exist. Entries emptied by destroy() are null, and deleting null does nothing.
    ~IdleHookTest() override
    {
        for (OMIdleHook* hook : hooks_)
            delete hook;
    }

    OMIdleHook* hook(char tag, uint32_t priority, std::function<void()> then = nullptr)
    {
        actions_.push_back(Action{&trace_, tag, std::move(then)});
        // The link is a temporary, so the hook works with a clone of its own. What the clone keeps
        // is the address of the Action, not a copy.
        OMIdleHook* made = new OMIdleHook(OMMethodLink<Action>(&actions_.back(), &Action::run), priority);
        hooks_.push_back(made);
        app_.addIdleHook(made);
        return made;
    }
    // Deletes a hook the test made (also from inside a pass).
    void destroy(OMIdleHook* hook)
    {
        // Empties the entry instead of erasing it, so that the fixture's destructor does not
        // delete the hook a second time.
        for (OMIdleHook*& held : hooks_) {
            if (held == hook)
                held = nullptr;
        }
        delete hook;
    }
    std::string pass()
    {
        trace_.clear();
        app_.runIdleHooks();
        return trace_;
    }
    // Reads the tags from the list without running a hook. Each listed hook needs a link whose
    // target is an Action, since the link is dereferenced and the target cast without a check.
    std::string order()
    {
        std::string tags;
        for (OMListIterator<OMIdleHook> it(app_.getIdleHooks()); it.item(); it.next()) {
            auto* action = static_cast<Action*>(it.item()->getLink()->getTarget());
            tags += action->tag;
        }
        return tags;
    }

    OMApp app_{0, OMRect(0, 0, 640, 480), 8};
    std::string trace_;
    // A deque leaves its elements where they are when push_back adds more. The links hold
    // addresses of these actions, and some tests add hooks while an action is running, so a
    // container that moves its elements would break them.
    std::deque<Action> actions_;
    std::vector<OMIdleHook*> hooks_;
};

TEST_F(IdleHookTest, RunsByPriorityThenInOrderAdded)
{
    OMIdleHook* a = hook('a', 5);
    hook('b', 0);
    hook('c', 5);
    hook('d', 2);
    // Lower numbers run first: b has 0, d has 2, then a and c share 5 and keep the order they were
    // added in.
    EXPECT_EQ(pass(), "bdac");

    // Adding a hook again moves it behind the others of its priority.
    app_.addIdleHook(a);
    EXPECT_EQ(order(), "bdca");
    EXPECT_EQ(app_.getIdleHooks().count(), 4);

    app_.removeIdleHook(a);
    EXPECT_EQ(pass(), "bdc");
    app_.removeIdleHook(a);
    EXPECT_EQ(app_.getIdleHooks().count(), 3);
}

TEST_F(IdleHookTest, TheIdleEventComesFirst)
{
    hook('a', 0);
    int live = 0;
    int fired = 0;
    CountingLink idleLink(&live, &fired);
    app_.setIdleLink(&idleLink);
    app_.setIdleLink(nullptr);
    EXPECT_EQ(live, 1);

    Action idle{&trace_, 'i', nullptr};
    OMMethodLink<Action> link(&idle, &Action::run);
    app_.setIdleLink(&link);
    EXPECT_EQ(pass(), "ia");
}

TEST_F(IdleHookTest, HooksChangeTheListDuringAPass)
{
    struct Case {
        const char* what;
        std::function<void(IdleHookTest&, std::vector<OMIdleHook*>&)> then;
        const char* first;
        const char* second;
    };
    // The pass goes by what follows b when b returns. A new hook with priority 1 lands behind b
    // and runs at once, giving "abecd"; one with priority 0 lands in front and waits for the next
    // pass, giving "abcd" and then "eabcd".
    const Case cases[] = {
        {"deletes itself", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) { t.destroy(h[1]); }, "abcd", "acd"},
        {"deletes the next hook", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) { t.destroy(h[2]); }, "abd", "abd"},
        {"deletes an earlier hook", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) { t.destroy(h[0]); }, "abcd", "bcd"},
        {"suspends itself", [](IdleHookTest&, std::vector<OMIdleHook*>& h) { h[1]->suspend(); }, "abcd", "acd"},
        {"removes every hook", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) {
             for (OMIdleHook* each : h)
                 t.app_.removeIdleHook(each);
         }, "ab", ""},
        {"adds a hook at the end", [](IdleHookTest& t, std::vector<OMIdleHook*>&) { t.hook('e', 9); }, "abcde",
         "abcde"},
        {"adds a hook in front of itself", [](IdleHookTest& t, std::vector<OMIdleHook*>&) { t.hook('e', 0); }, "abcd",
         "eabcd"},
        {"adds a hook right after itself", [](IdleHookTest& t, std::vector<OMIdleHook*>&) { t.hook('e', 1); }, "abecd",
         "abecd"},
        // A hook that already ran and is moved does not run again in the pass.
        {"adds itself again", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) { t.app_.addIdleHook(h[1]); }, "abcd",
         "abcd"},
        {"adds an earlier hook again", [](IdleHookTest& t, std::vector<OMIdleHook*>& h) { t.app_.addIdleHook(h[0]); },
         "abcd", "bacd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OMIdleHook*> made;
        bool done = false;
        made.push_back(hook('a', 1));
        // Captures made by reference because c and d are added later, and done lets the change
        // happen in the first pass alone, so the second pass shows the list it left behind.
        made.push_back(hook('b', 1, [&] {
            if (!done) {
                done = true;
                c.then(*this, made);
            }
        }));
        made.push_back(hook('c', 2));
        made.push_back(hook('d', 2));
        EXPECT_EQ(pass(), c.first);
        EXPECT_EQ(pass(), c.second);
        EXPECT_EQ(app_.getIdleHooks().applyDepth(), -1);
        // Goes through hooks_ and not made, which may still hold a pointer to a hook that was
        // deleted during the pass. Hooks added by a case are in hooks_ too. The null keeps the
        // destructor from deleting twice.
        for (OMIdleHook*& held : hooks_) {
            delete held;
            held = nullptr;
        }
        EXPECT_EQ(app_.getIdleHooks().count(), 0);
    }
}

TEST_F(IdleHookTest, ALastHookThatAddsItselfEveryTimeRunsOncePerPass)
{
    int runs = 0;
    // The lambda captures this variable by reference, since the hook it has to add again does not
    // exist until hook() returns.
    OMIdleHook* last = nullptr;
    hook('a', 0);
    last = hook('z', 9, [&] {
        // Bounded, so that a walk that never ends still fails the test.
        if (++runs < 5)
            app_.addIdleHook(last);
    });
    EXPECT_EQ(pass(), "az");
    EXPECT_EQ(pass(), "az");
    EXPECT_EQ(runs, 2);
}

TEST_F(IdleHookTest, SuspendedHooksAreSkippedUntilResumed)
{
    hook('a', 0);
    OMIdleHook* b = hook('b', 0);
    hook('c', 0);
    b->suspend();
    EXPECT_TRUE(b->isSuspended());
    EXPECT_EQ(pass(), "ac");
    // Suspending leaves the hook listed, so it is back in its old place after resume().
    EXPECT_EQ(app_.getIdleHooks().count(), 3);
    b->resume();
    EXPECT_FALSE(b->isSuspended());
    EXPECT_EQ(pass(), "abc");
}

TEST_F(IdleHookTest, AHookWithoutLinkDoesNothing)
{
    // Lives on the stack and goes before the fixture's app_ does, so it relies on a hook leaving
    // the list when it is destroyed.
    OMIdleHook empty(nullptr, 0);
    app_.addIdleHook(&empty);
    hook('a', 1);
    EXPECT_EQ(pass(), "a");
    EXPECT_EQ(empty.getLink(), nullptr);

    // The hook's own link follows the installing rule.
    int live = 0;
    int fired = 0;
    CountingLink link(&live, &fired);
    empty.setLink(&link);
    empty.setLink(&link);
    EXPECT_EQ(live, 2);
    pass();
    EXPECT_EQ(fired, 1);
    empty.setLink(nullptr);
    EXPECT_EQ(live, 1);
}

TEST(IdleHookLifeTest, HooksOutliveTheApplicationsList)
{
    int live = 0;
    int fired = 0;
    CountingLink link(&live, &fired);
    auto hook = std::make_unique<OMIdleHook>(link, 4);
    EXPECT_EQ(hook->getPriority(), 4u);
    EXPECT_EQ(live, 2);
    {
        // The inner scope ends the application first, which the fixture could not do: there app_
        // outlives the hooks.
        OMApp app(0, OMRect(0, 0, 640, 480), 8);
        app.addIdleHook(hook.get());
        app.runIdleHooks();
        EXPECT_EQ(fired, 1);
    }
    // The list is gone, the hook is not; it can still be deleted.
    hook->run();
    EXPECT_EQ(fired, 2);
    hook.reset();
    EXPECT_EQ(live, 1);
}

} // namespace
