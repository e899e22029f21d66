// Script threads and objects: event bindings and interrupts, suspend, a
// second event abandoning the first handler, play until completion,
// unbinding, get, registered procedures, an event fired from inside an
// instruction, and the reporter's statement trace.
#include <gtest/gtest.h>

#include "omprofile.h"
#include "rthread_harness.h"
#include "runprobe.h"

namespace {

// The cast is unchecked, so the name must belong to a variable that holds a RunProbe or no object
// at all. A name without an object gives null, which the tests below use to show that a holder is
// gone.
RunProbe* probe(const char* name) { return static_cast<RunProbe*>(RVarTable::instance().findTrinket(name)); }

// The handler asks RECEIVER for the name and value of whichever object fired, so its trace line
// tells two probes with the same procedure apart. With t=RunProbe 5 the line is "hit t 5".
const char* kBound =
    "yield 1\nt=RunProbe 5\nset t hit onHit\nsay ready\nprocedure onHit\n[\nget RECEIVER name r\n"
    "get RECEIVER value v\nsay hit r v\n]\n";

TEST(RThreadEvents, ABoundEventRunsItsProcedure)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start(kBound));
    run.passes(1);
    ASSERT_NE(probe("t"), nullptr);
    // The result is 1 when a bound procedure ran; an unbound event gives 0. Under yield 1 the
    // handler runs to its end inside this call, so the trace can be checked without another pass.
    EXPECT_EQ(probe("t")->fireEvent("hit"), 1);
    EXPECT_EQ(run.trace(), "ready\nhit t 5\n");
    EXPECT_STREQ(RThread::trinketName(probe("t")), "t");
}

TEST(RThreadEvents, InTheUsualStateOnlyTheFirstInstructionRunsAtOnce)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("t=RunProbe\nset t hit onHit\nwait\nprocedure onHit\n[\nsay one\nsay two\n]\n"));
    // Without yield 1 a pass executes one instruction, so the assignment, the set and the wait
    // need three passes. The event then runs "say one" at once and leaves "say two" to the next
    // pass.
    run.passes(3);
    probe("t")->fireEvent("hit");
    EXPECT_EQ(run.trace(), "one\n");
    run.passes(1);
    EXPECT_EQ(run.trace(), "one\ntwo\n");
}

TEST(RThreadEvents, SuspendedEventsAreLost)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("yield 1\nt=RunProbe\nset t hit onHit\nsuspend\nwait\nresume\nprocedure onHit\n[\nsay hit\n]\n"));
    run.passes(1);
    probe("t")->fireEvent("hit");
    // Lifting the wait from outside lets the script reach resume. The trace is still empty after
    // that pass, so the event fired under suspend was dropped and not queued.
    RThread::setWaiting(false);
    run.passes(1);
    EXPECT_EQ(run.trace(), "");
    probe("t")->fireEvent("hit");
    EXPECT_EQ(run.trace(), "hit\n");
}

TEST(RThreadEvents, ASecondEventAbandonsTheFirstHandler)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start(
        "yield 1\nt=RunProbe\nset t hit onHit\nsay main\nwait\nsay resumed\nprocedure onHit\n[\nsay one\npause 1\nsay two\n]\n"));
    run.passes(1);
    probe("t")->fireEvent("hit");
    // The first handler stands in its pause when this event arrives. The second starts from the
    // top, so "one" appears twice and "two" only once.
    probe("t")->fireEvent("hit");
    EXPECT_EQ(run.trace(), "main\none\none\n");
    // Ten passes of 100 ms move the clock by 1,000 ms, enough for pause 1, which ends at 900 ms.
    run.passes(10, 100);
    // The second handler finishes; its return goes back to the main flow,
    // which still waits.
    EXPECT_EQ(run.trace(), "main\none\none\ntwo\n");
    RThread::setWaiting(false);
    run.passes(1);
    EXPECT_EQ(run.trace(), "main\none\none\ntwo\nresumed\n");
}

TEST(RThreadEvents, PlayWaitsForCompletion)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("yield 1\nt=RunProbe\nplay t walk 1 2 }\nsay done\nplay t\nsay again\n"));
    run.passes(2);
    RunProbe* t = probe("t");
    // The words after the method name, up to the brace, reach the probe as its arguments. The
    // empty trace shows the thread held at the play, even after a second pass.
    EXPECT_EQ(t->walked, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(run.trace(), "");
    t->fireCompletion();
    // A blocked thread goes on one instruction per pass.
    run.passes(3);
    // play t alone invokes the default method without waiting.
    EXPECT_EQ(run.trace(), "done\nagain\n");
    // The named play and the bare one both count here, so the default method is walk as well.
    EXPECT_EQ(t->walks, 2);
}

TEST(RThreadEvents, SetUnbindsAndSetsProperties)
{
    rtest::ScriptRun run;
    // Without a procedure, "set t hit" removes the binding made just before. "set t value 42"
    // takes the same form but sets a property, which get then reads back into v.
    ASSERT_TRUE(run.start("yield 1\nt=RunProbe\nset t hit onHit\nset t hit\nset t value 42\nget t value v\nsay v\n"
                          "procedure onHit\n[\nsay hit\n]\n"));
    run.passes(1);
    EXPECT_EQ(probe("t")->fireEvent("hit"), 0);
    EXPECT_EQ(probe("t")->value, "42");
    EXPECT_EQ(run.trace(), "42\n");
}

TEST(RThreadEvents, AssigningAnObjectsHolderRemovesItsBindings)
{
    rtest::ScriptRun run;
    // The counter is static and keeps its value between tests, so each test that checks it starts
    // it from 0.
    RunProbe::destroyed = 0;
    ASSERT_TRUE(run.start("yield 1\nt=RunProbe\nset t hit onHit\nu=t\nwait\nt=\nsay gone\nprocedure onHit\n[\nsay hit\n]\n"));
    run.passes(1);
    RunProbe* t = probe("t");
    EXPECT_EQ(t->fireEvent("hit"), 1);  // u=t shares it; the binding stays
    RThread::setWaiting(false);
    // This pass runs "t=", which destroys the probe although u still refers to it. The local
    // pointer t must not be used from here on.
    run.passes(1);
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(probe("u"), nullptr);
    EXPECT_EQ(run.trace(), "hit\ngone\n");
}

TEST(RThreadEvents, AnEventFromInsideAnInstruction)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("yield 1\na=RunProbe\nb=RunProbe\nset b hit onFly\nwait\na=\nsay after\n"
                          "procedure onFly\n[\nsay flew\n]\n"));
    run.passes(1);
    // The probe keeps a plain pointer to b, so b has to outlive a; the script empties only a.
    probe("a")->notify = probe("b");
    RThread::setWaiting(false);
    run.passes(1);
    // The assignment deleted a; its destructor fired b's event, whose
    // procedure ran inside the assignment.
    EXPECT_EQ(run.trace(), "flew\nafter\n");
}

TEST(RThreadEvents, ClonesRunTheSameProcedureAsThemselves)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start(kBound));
    run.passes(1);
    RunProbe* copy = static_cast<RunProbe*>(probe("t")->clone());
    // The clone starts with the value 5 of its original. A different value proves that the handler
    // reads the copy and not t.
    copy->value = "9";
    // The script never binds c; the binding came along with the clone. The variable gives the copy
    // the name that the handler reads through RECEIVER.
    RVarTable::instance().setTrinket("c", copy);
    copy->fireEvent("hit");
    EXPECT_EQ(run.trace(), "ready\nhit c 9\n");
}

TEST(RThreadEvents, AHandlerThatDropsItsReceiverDeletesIt)
{
    rtest::ScriptRun run;
    RunProbe::destroyed = 0;
    ASSERT_TRUE(run.start("yield 1\nc=RunProbe\nset c hit pc\nwait\nprocedure pc\n[\ndrop c\nsay dropped\n]\n"));
    run.passes(1);
    // RECEIVER holds the probe before c, its owner, does.
    EXPECT_EQ(probe("c")->fireEvent("hit"), 1);
    // The probe was deleted while its own event was still being handled, yet the handler went on
    // to "say dropped" and fireEvent returned 1.
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(probe("c"), nullptr);
    EXPECT_EQ(run.trace(), "dropped\n");
}

TEST(RThreadEvents, NoVariableKeepsAnObjectThatIsGone)
{
    rtest::ScriptRun run;
    RunProbe::destroyed = 0;
    // drop trinkets empties the marked holder and RECEIVER too.
    ASSERT_TRUE(run.start("yield 1\nc=RunProbe\nset c hit h\nm=&c\nd=RunProbe\nwait\nget d value x\nset d value 5\n"
                          "play d walk\nsay x\nprocedure h\n[\ndrop trinkets\nget m value v\nget RECEIVER value w\n"
                          "say v w\n]\n"));
    run.passes(1);
    // The program takes d over and deletes it; the script's calls on it
    // find nothing.
    RunProbe* d = static_cast<RunProbe*>(RVarTable::instance().findTrinket("d", true));
    // From here the test owns d, and the script's drop trinkets cannot reach it.
    ASSERT_NE(d, nullptr);
    probe("c")->fireEvent("hit");
    // Only c was destroyed by drop trinkets. Both gets in the handler found no object and left v
    // and w unset, so they print as their own names.
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(run.trace(), "v w\n");
    // The deletion has to come before the wait is lifted, so that the get, set and play on d run
    // after the object is gone.
    delete d;
    RThread::setWaiting(false);
    run.passes(1);
    EXPECT_EQ(run.trace(), "v w\nx\n");
}

TEST(RThreadProcedures, RegisteredProceduresTakeTheirArgumentsAndSetResult)
{
    // A static local can be used in a lambda without a capture. It also outlives the test body,
    // hence the clear for a repeated run.
    static std::vector<std::string> got;
    got.clear();
    OMFunctionLink echo(
        [](OMLinkArgument) {
            // Each call to next takes the following argument, so the order of these two lines is
            // the order in the script. The quoted words arrive as one argument.
            got.push_back(OMScriptArgs::next());
            got.push_back(OMScriptArgs::next());
            RThread::setResult(int32_t(got.size()));
        },
        0);
    RThread::registerProcedure("Echo", &echo);
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("yield 1\nEcho one \"two words\"\nsay RESULT\n"));
    run.passes(1);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two words"}));
    EXPECT_EQ(run.trace(), "2\n");
    ASSERT_NE(RThread::findProcedure("Echo"), nullptr);
    // The lookup of registered names is case-sensitive.
    EXPECT_EQ(RThread::findProcedure("echo"), nullptr);
}

TEST(RThreadReporter, TheDebugStatementTracesStatements)
{
    // The profile is global to the program and has to be set before the script runs its debug
    // statements. The same script start under the creative profile below traces nothing.
    OMSetProgramProfile(OMProgramProfile::reporter);
    {
        // The inner scope ends this run before the next one begins, because the destructor clears
        // the scripts and puts the clock and display back.
        rtest::ScriptRun run;
        ASSERT_TRUE(run.start("yield 1\ndebug f\ndebug on\nsay hi\ndebug off\nsay bye\n"));
        run.passes(1);
        // The first "hi" is the output of say. The traced statement follows it, one word per line,
        // as "say" and "hi". After debug off only the output "bye" is left.
        EXPECT_EQ(run.trace(), "hi\nsay\nhi\nbye\n");
    }
    OMSetProgramProfile(OMProgramProfile::creative);
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("yield 1\ndebug f\ndebug on\nsay hi\n"));
    run.passes(1);
    EXPECT_EQ(run.trace(), "hi\n");
}

} // namespace
