// Script threads and the executor: golden scripts, one feature each, run
// pass by pass from source and again from compiled files of both byte
// orders; switches between scripts; run-time errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "omprofile.h"
#include "rcompiler.h"
#include "rthread_harness.h"
#include "tools/lib/compiled_script_writer.h"

namespace {

// One script with the complete log expected after a fixed number of passes. The log includes
// run-time errors, so a failing script is described in the same way as a working one.
struct Golden {
    const char* name;
    std::string script;
    // Together with ms this sets the virtual time that goes by: 9 passes of 100 ms make 900 ms.
    int passes;
    uint32_t ms;  // the clock moves this much before each pass
    std::string trace;
};

// An unset variable prints its own name, which the rows on drop rely on. A for loop leaves its
// counter one step past the end, so 1 to 40000 ends with i at 40001. A sum beyond 32 bits stops at
// the largest value: 1 plus 99999999999 gives 2147483647. In the row on long texts, a and b take
// 120 + 1 + 120 = 241 characters; a second a would make 362, past 255, and is skipped, while x
// still fits.
const Golden kGoldens[] = {
    {"assignment and expressions", "yield 1\nx=2+3\ny=x*2\nsay x y y-x \"a b\"+x\n", 1, 0, "5 10 5 a b5\n"},
    {"if and else truth", "yield 1\nif 0.5\n[\nsay no\n]\nelse\n[\nsay else\n]\nif empty\nsay yes\nif 0\nsay zero\n", 1, 0,
     "else\nyes\n"},
    {"for up", "yield 1\nfor i 1 3\nsay i\n", 1, 0, "1\n2\n3\n"},
    {"for down to 0", "yield 1\nfor i 3\nsay i\n", 1, 0, "3\n2\n1\n0\n"},
    {"for with a step", "yield 1\nfor i 1 6 2\nsay i\n", 1, 0, "1\n3\n5\n"},
    {"for from a value to itself", "yield 1\nfor i 2 2\nsay i\n", 1, 0, "2\n"},
    {"for down without a step", "yield 1\nfor i 3 1\nsay i\n", 1, 0, "3\n2\n1\n"},
    {"for up to 0 without a step", "yield 1\nfor i -3\nsay i\n", 1, 0, "-3\n-2\n-1\n0\n"},
    {"for with a step of 0", "yield 1\nfor i 1 5 0\nsay i\n", 1, 0, "1\n"},
    {"for with a step against the direction", "yield 1\nfor i 1 5 -1\nsay i\n", 1, 0, "1\n"},
    {"for beyond 16 bits", "yield 1\nn=0\nfor i 1 40000\nn=n+1\nsay n i\n", 1, 0, "40000 40001\n"},
    {"break and continue", "yield 1\nfor i 1 5\n[\nif i=2\ncontinue\nif i=4\nbreak\nsay i\n]\nsay done\n", 1, 0,
     "1\n3\ndone\n"},
    {"nested loops", "yield 1\nfor i 1 2\n[\nfor j 1 2\n[\nsay i j\n]\n]\n", 1, 0, "1 1\n1 2\n2 1\n2 2\n"},
    {"procedures with parameters", "yield 1\nprocedure show a b\n[\nsay a b\n]\ncall show 1 2\ncall show x\nsay end\n", 1,
     0, "1 2\nx 2\nend\n"},
    {"a variable holding a procedure's name", "yield 1\nprocedure go\n[\nsay went\n]\np=go\ncall p\n", 1, 0, "went\n"},
    {"lists walked by index", "yield 1\nl=[ a \"b c\" 3 ]\nfor i 1 3\nsay l.i\n", 1, 0, "a\nb c\n3\n"},
    {"drop words", "yield 1\nx=5\ny=7\nl=[ a b ]\nn=\"y\"\ndrop x\ndrop [ l\ndrop var n\nsay x y l.1 l.2 n\n", 1,
     0, "x y l.1 l.2 y\n"},
    {"one instruction per pass", "say a\nsay b\nyield 1\nsay c\nsay d\n", 2, 0, "a\nb\n"},
    {"yield lets it run on", "say a\nsay b\nyield 1\nsay c\nsay d\n", 3, 0, "a\nb\nc\nd\n"},
    {"yield with two characters goes back", "yield 1\nsay a\nyield go\nsay b\nsay c\n", 2, 0, "a\nb\n"},
    {"pause 1 waits 900 ms", "yield 1\nsay start\npause 1\nsay after\n", 9, 100, "start\n"},
    {"pause 1 ends at 900 ms", "yield 1\nsay start\npause 1\nsay after\n", 10, 100, "start\nafter\n"},
    {"schedule not before the tenth period", "yield 1\nschedule 1 tick\nprocedure tick\n[\nsay ticked\n]\n", 10, 101, ""},
    {"schedule once on the tenth period", "yield 1\nschedule 1 tick\nprocedure tick\n[\nsay ticked\n]\n", 40, 101,
     "ticked\n"},
    {"schedule past every count never runs", "yield 1\nschedule 1e999 tick\nprocedure tick\n[\nsay ticked\n]\n", 40,
     101, ""},
    {"idle until drop idle",
     "yield 1\nidle 1 tick\npause 4\ndrop idle\nsay dropped\nprocedure tick\n[\nsay ticked\n]\n", 60, 101,
     "ticked\nticked\nticked\ndropped\n"},
    {"say skips texts past 255 characters",
     "yield 1\na=\"" + std::string(120, 'a') + "\"\nb=\"" + std::string(120, 'b') + "\"\nsay a b a x\n", 1, 0,
     std::string(120, 'a') + " " + std::string(120, 'b') + " x\n"},
    {"if, else and if, else chains",
     "yield 1\nfor v 1 3\n[\nif v=1\n[\nsay first\n]\nelse\nif v=2\n[\nsay second\n]\nelse\n[\nsay third\n]\n]\n",
     1, 0, "first\nsecond\nthird\n"},
    {"else if on one line",
     "yield 1\nfor v 1 4\n[\nif v=1\n[\nsay first\n]\nelse if v=2\n[\nsay second\n]\nelse if v=3\nsay third\n"
     "else\n[\nsay other\n]\n]\n",
     1, 0, "first\nsecond\nthird\nother\n"},
    {"drop idle inside its handler returns to the main flow",
     "yield 1\nidle 1 tick\npause 3\nsay main\nprocedure tick\n[\ndrop idle\nsay ticked\n]\n", 40, 101,
     "ticked\nmain\n"},
    {"drop schedule inside its handler returns to the main flow",
     "yield 1\nschedule 1 tick\npause 3\nsay main\nprocedure tick\n[\ndrop schedule\nsay ticked\n]\n", 40, 101,
     "ticked\nmain\n"},
    {"drop trinkets first in a schedule handler",
     "yield 1\nschedule 1 s\npause 3\nsay end\nprocedure s\n[\ndrop trinkets\nsay handled\n]\n", 40, 101,
     "handled\nend\n"},
    {"for with a step past 32 bits", "yield 1\nfor j 1 3 99999999999\nsay j\nsay j\n", 1, 0, "1\n2147483647\n"},
    {"run-time calls of unknown procedures do nothing", "yield 1\nNoSuchProcedure 1 2\nsay on\n", 1, 0, "on\n"},
    {"return on an empty stack is a run-time error", "yield 1\nprocedure p\n[\ndrop stack\n]\ncall p\nsay b\n", 1, 0,
     "script error: return with an empty stack in main.mps at 3\n"},
    {"a call of a label past 32 bits is a run-time error", "yield 1\np=\"+1e30\"\ncall p\nsay b\n", 1, 0,
     "script error: call outside the code in main.mps at 2\n"},
    {"an event bound to the last label of 32 bits is a run-time error",
     "yield 1\nt=RunProbe\nset t hit \"+2147483647\"\nsay b\n", 1, 0,
     "script error: event procedure outside the code in main.mps at 2\n"},
    {"an idle procedure of the largest index is a run-time error", "yield 1\np=\"+2147483647\"\nidle 1 p\nsay b\n", 1,
     0, "script error: idle procedure outside the code in main.mps at 2\n"},
    {"a list after its element 2147483647", "yield 1\na.2147483647=1\na=[ x\nsay a.2147483648\n", 1, 0, "x\n"},
};

// The description of the compiled script and the table's variables, for
// the writer that is independent of the engine's.
tools::CompiledScriptDescription describe(const RCompiledScript& script)
{
    tools::CompiledScriptDescription d;
    // The last entry of the code is left out of the description. Writing the test as i + 1 < size
    // also keeps empty code out of the loop, where size - 1 would wrap around.
    for (size_t i = 0; i + 1 < script.code.size(); ++i)
        d.code.push_back({uint8_t(script.code[i].opcode), script.code[i].operand});
    d.words = script.words;
    // The compiler leaves the variables in this shared table and not in the script object, so the
    // description is right only between the compilation and the next reset of the table.
    RVarTable& table = RVarTable::instance();
    // The table's first entries are not the script's own and are passed over.
    for (int32_t i = RVarTable::kFirstScriptVariable; i < table.count(); ++i) {
        const RVar& v = *table.at(i);
        tools::ScriptVariableRecord r;
        r.form = v.form_;
        r.kind = v.kind_;
        r.integer = v.integer_;
        // Reals travel as text with up to 15 significant digits; for the other kinds realText
        // keeps its default.
        if (v.kind_ == kRVarReal) {
            char text[64];
            std::snprintf(text, sizeof text, "%.15g", v.real_);
            r.realText = text;
        }
        r.highest = v.highest_;
        r.element = v.element_;
        r.length = v.length_;
        r.mark = v.mark_;
        r.name = v.name_;
        if (v.hasText_)
            r.text = v.text_;
        // References, substrings and expressions hand over their operand list even when it is
        // empty. Other forms do so only when the list holds something.
        if (!v.operands_.empty() || v.form_ == kRVarReference || v.form_ == kRVarSubstring ||
            v.form_ == kRVarExpression)
            r.operands = v.operands_;
        d.variables.push_back(r);
    }
    return d;
}

// The compiled file of a script, little-endian by the engine's writer or
// big-endian by the independent one.
std::string compiledFile(const std::string& source, bool bigEndian)
{
    // Variables left by an earlier script would otherwise be written into this file along with its
    // own.
    RVarTable::instance().reset();
    RScriptCompiler compiler;
    RCompiledScript script;
    // The check is an EXPECT because the ASSERT macros return without a value, which a function
    // returning a string does not allow.
    EXPECT_TRUE(compiler.compile("main.mps", reinterpret_cast<const uint8_t*>(source.data()), source.size(), script));
    // Both writers need the variables that the compilation left in the table, so this line has to
    // stay ahead of the second reset. The engine's writer makes the little-endian bytes, and the
    // description goes to the other writer for the big-endian ones.
    std::vector<uint8_t> bytes =
        bigEndian ? tools::writeCompiledScript(describe(script), true) : RScriptFile::write(script);
    // With the table emptied, the later run has to take its variables from the file and cannot
    // find those of the compilation.
    RVarTable::instance().reset();
    // The bytes may contain zeros, so the string is built from the range. The opener passes on its
    // size and does not look for a terminator.
    return std::string(bytes.begin(), bytes.end());
}

TEST(RThreadGolden, ScriptsFromSourceAndCompiledFiles)
{
    for (const Golden& g : kGoldens) {
        for (int form = 0; form < 3; ++form) {
            // Each row runs three times, and this note names the row and the form in a failure
            // message.
            SCOPED_TRACE(std::string(g.name) + (form == 0 ? " (source)" : form == 1 ? " (little-endian)" : " (big-endian)"));
            // The file has to be made before the run starts, because compiledFile resets the
            // variable table that a running script would be using.
            std::string text = form == 0 ? g.script : compiledFile(g.script, form == 2);
            rtest::ScriptRun run;
            // A script that fails to load ends the whole test, while a wrong trace below is
            // recorded and the remaining rows still run.
            ASSERT_TRUE(run.start(text));
            run.passes(g.passes, g.ms);
            EXPECT_EQ(run.trace(), g.trace);
        }
    }
}

TEST(RThreadSwitches, CallExitRelayAndQuit)
{
    {
        rtest::ScriptRun run;
        // The second script is added after the ScriptRun is made, since the end of the previous
        // run empties the map, and before the passes that will open it.
        rtest::scripts()["sub.mps"] = "yield 1\nsay sub\nexit\n";
        ASSERT_TRUE(run.start("yield 1\nsay main\ncall \"sub.mps\"\nsay never\n"));
        // One pass goes to each script in turn: main up to its call, sub up to its exit, then main
        // again.
        run.passes(3);
        // The caller restarts from its start when the called script exits.
        EXPECT_EQ(run.trace(), "main\nsub\nmain\n");
        // One entry and not two: the exit of sub took the first one off, and the second round of
        // main pushed its name again at the call.
        EXPECT_EQ(RThread::scriptStack(), std::vector<std::string>{"main.mps"});
    }
    {
        rtest::ScriptRun run;
        rtest::scripts()["other.mps"] = "yield 1\nsay other\nexit\n";
        ASSERT_TRUE(run.start("yield 1\nsay main\nrelay \"other.mps\"\nsay never\n"));
        run.passes(3);
        // Relay pushes nothing: the exit of the relayed script unloads.
        EXPECT_EQ(run.trace(), "main\nother\n");
        EXPECT_FALSE(run.thread->isLoaded());
    }
    {
        rtest::ScriptRun run;
        ASSERT_TRUE(run.start("yield 1\nsay main\nquit\nsay never\n"));
        // The second pass would show "never" if the thread still had code to run after quit.
        run.passes(2);
        EXPECT_EQ(run.trace(), "main\n");
        EXPECT_FALSE(run.thread->isLoaded());
    }
}

TEST(RThreadSwitches, ScriptNamesFromScriptsMustBeRelative)
{
    rtest::ScriptRun run;
    // The script exists under exactly this name, so the opener could supply it. The relay
    // therefore fails because of the name and not because of a missing script. The doubled
    // backslash is a single one in the name itself.
    rtest::scripts()["..\\up.mps"] = "say up\n";
    ASSERT_TRUE(run.start("yield 1\nrelay \"..\\up.mps\"\n"));
    run.passes(2);
    EXPECT_EQ(run.trace(), "");
    // The old script is not resumed after the failed switch; the thread ends up with nothing
    // loaded.
    EXPECT_FALSE(run.thread->isLoaded());
    EXPECT_EQ(run.thread->lastAlerts(), std::vector<std::string>{"..\\up.mps not found"});
}

TEST(RThreadLinks, EndedYieldWakeAndBlocked)
{
    // The counters are plain members because the links call methods on an object; each link adds
    // to one counter.
    struct Counts {
        int ended = 0, yielded = 0, woken = 0, blocked = 0;
        void end() { ++ended; }
        void yield() { ++yielded; }
        void wake() { ++woken; }
        void block() { ++blocked; }
    } counts;
    rtest::ScriptRun run;
    // The text has two characters, which makes this yield differ from the "yield 1" of the first
    // script, and the wait then brings the thread to a stop.
    rtest::scripts()["next.mps"] = "yield \"ab\"\nwait\n";
    ASSERT_TRUE(run.start("yield 1\nrelay \"next.mps\"\n"));
    OMMethodLink<Counts> ended(&counts, &Counts::end), yielded(&counts, &Counts::yield), woken(&counts, &Counts::wake),
        blocked(&counts, &Counts::block);
    // The links are attached after start, which has already woken the thread once. That first wake
    // is not counted, so woken comes to 1 and not 2.
    run.thread->setEndedLink(&ended);
    run.thread->setYieldLink(&yielded);
    run.thread->setWakeLink(&woken);
    run.thread->setBlockedLink(&blocked);
    // Four passes are more than the two scripts need. The extra ones show that a thread standing
    // at its wait does not report itself blocked again.
    run.passes(4);
    EXPECT_EQ(counts.ended, 1);   // the switch unloaded main.mps
    EXPECT_EQ(counts.woken, 1);   // and woke the thread on next.mps
    // One yield comes from each script: "yield 1" in main.mps and the text in next.mps. The text
    // was the last, so yieldWasText is true.
    EXPECT_EQ(counts.yielded, 2);
    EXPECT_TRUE(run.thread->yieldWasText());
    EXPECT_EQ(counts.blocked, 1);  // once, at the wait
    EXPECT_EQ(run.thread->getRepaint(), 0);
}

} // namespace

namespace {

TEST(RThreadStatics, TheScriptReturnStackSavesAndLoads)
{
    rtest::ScriptRun run;
    // The called script only waits, which keeps the thread in it and main.mps on the return stack
    // while the stack is saved and loaded.
    rtest::scripts()["sub.mps"] = "wait\n";
    ASSERT_TRUE(run.start("yield 1\ncall \"sub.mps\"\n"));
    run.passes(2);
    EXPECT_EQ(RThread::scriptStack(), std::vector<std::string>{"main.mps"});
    // The process id keeps test processes running at the same time from sharing a file.
    std::string file = "/tmp/rthread_stack_" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(RThread::saveScriptStack(file.c_str()));
    // Emptying the stack first means that the entry found afterwards can only have come from the
    // file.
    RThread::clearScriptStack();
    ASSERT_TRUE(RThread::loadScriptStack(file.c_str()));
    std::remove(file.c_str());
    EXPECT_EQ(RThread::scriptStack(), std::vector<std::string>{"main.mps"});
    // Clearing and loading the stack leave the running script as it was.
    EXPECT_EQ(run.thread->scriptName(), "sub.mps");
}

TEST(RThreadStatics, DeletingTheLastThreadEmptiesTheTable)
{
    rtest::ScriptRun run;
    ASSERT_TRUE(run.start("x=1\n"));
    EXPECT_GT(RVarTable::instance().count(), 3);
    // This is the only thread, so its end must empty the table, including the entries that no
    // script made. The destructor of the run later resets the pointer again, which does nothing on
    // an empty one.
    run.thread.reset();
    EXPECT_EQ(RVarTable::instance().count(), 0);
    EXPECT_EQ(RThread::firstThread(), nullptr);
}

} // namespace

namespace {

// The pre-assessment loads through its stream opener alone; the others
// open the name in the current folder first.
TEST(RThreadStatics, ThePreAssessmentLoadsThroughItsOpener)
{
    // The name has no folder, so the file lies in the current one, where a thread looks for it by
    // name.
    std::string name = "diskfirst_" + std::to_string(::getpid()) + ".mps";
    // The file on disk and the script in memory share a name but say different words, so the trace
    // tells which of them was loaded.
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fputs("yield 1\nsay disk\n", f);
        std::fclose(f);
    }
    for (OMProgramProfile profile : {OMProgramProfile::creative, OMProgramProfile::assessment}) {
        // The profile has to be set before start, because the choice between disk and opener is
        // made while the script loads.
        OMSetProgramProfile(profile);
        rtest::ScriptRun run;
        ASSERT_TRUE(run.start("yield 1\nsay opener\n", name.c_str()));
        run.passes(1);
        EXPECT_EQ(run.trace(), profile == OMProgramProfile::creative ? "disk\n" : "opener\n");
    }
    // The profile outlives the test, so it is set to creative again for the tests that follow.
    OMSetProgramProfile(OMProgramProfile::creative);
    std::remove(name.c_str());
}

} // namespace
