#pragma once
// Script threads: a thread owns one compiled script and its execution
// state; the scheduler (an idle task) runs every thread a slice per pass,
// and event records bind object events to script procedures, which start
// at once as interrupts. Also the registered procedures that scripts call
// by name, the script return stack and the trace log.
#include <cstdint>
#include <string>
#include <vector>

#include "omlink.h"
#include "rscript.h"
#include "rscriptload.h"

class OMIStream;
class OMIdleHook;
class OMScriptableObject;
class RThread;

// A binding of an object's event (or a class's creation, or a schedule or
// idle pseudo-event) to a script procedure.
class OMEventRecord {
public:
    OMEventRecord(RThread* thread, int32_t entry, OMScriptableObject* receiver, const char* nameWord,
                  const char* eventName);
    // Unlists the record and clears the handler links that carry it, so
    // that it is never fired once deleted.
    ~OMEventRecord();
    OMEventRecord(const OMEventRecord&) = delete;
    OMEventRecord& operator=(const OMEventRecord&) = delete;

    // The data link of a bound event: the event entry was cloned for a new
    // object; the new handler gets a record of its own.
    void retarget(OMLinkArgument pair);

    int32_t entry;                   // the instruction after the procedure header
    OMScriptableObject* receiver;    // or null
    std::string nameWord;            // the variable or class bound through, "schedule", "idle"
    bool hasNameWord;
    std::string eventName;
    bool hasEventName;
    RThread* thread;
    // Where its handler link is installed: on the receiver's event entry,
    // or as the creation link of this class.
    std::string className;

    static const std::vector<OMEventRecord*>& all();
};

// A procedure that scripts call by name.
struct OMScriptProcedure {
    std::string name;
    OMLink* link;
};

class RThread {
public:
    // Execution states.
    static constexpr int32_t kStateSlice = 0;      // end the slice after this instruction
    static constexpr int32_t kStateRun = 1;        // keep running
    static constexpr int32_t kStateBlocked = 333;  // not running, or awaiting a played action
    static constexpr int32_t kStateDone = 777;     // interrupt refused or finished

    static constexpr int32_t kReturnStackSize = 2048;
    static constexpr int32_t kLoopFrames = 128;
    // Scheduler: a period is a pass that finds more than 100 ms since the
    // last; idle and schedule count 9 periods per unit, pause 900 ms.
    static constexpr uint32_t kPeriodMs = 100;
    static constexpr int32_t kPeriodsPerUnit = 9;
    static constexpr int32_t kPauseMsPerUnit = 900;
    // A thread that runs on tells host/ after this many instructions.
    static constexpr uint32_t kBusySteps = 4096;

    RThread(const char* name, RStreamOpener opener);
    explicit RThread(OMIStream* stream);
    ~RThread();
    RThread(const RThread&) = delete;
    RThread& operator=(const RThread&) = delete;

    // Restarts the thread on a script (a null name counts as empty).
    void start(const char* name);
    void wake();
    void stop();
    void unload();
    void switchTo(const char* name);
    void request(const char* name);

    bool isLoaded() const { return loaded_ != 0; }
    bool isRunning() const { return running_ != 0; }
    // Inside an event handler that has not returned yet.
    bool isInInterrupt() const { return inInterrupt_ != 0; }
    const std::string& scriptName() const { return scriptName_; }
    int32_t getState() const { return state_; }
    int32_t getPC() const { return pc_; }
    const RCompiledScript& code() const { return code_; }
    // What the loader reported for the last script, and its alerts.
    RLoadedScript::Status lastLoadStatus() const { return loadStatus_; }
    const std::vector<std::string>& lastAlerts() const { return lastAlerts_; }

    // The program's links. The ended link fires at every unload (each
    // script switch too), the yield link at each yield statement, the wake
    // link when woken, the blocked link once when the thread starts to
    // wait or stalls.
    void setEndedLink(const OMLink* link);
    void setYieldLink(const OMLink* link);
    void setWakeLink(const OMLink* link);
    void setBlockedLink(const OMLink* link);
    // Whether the last yield's operand held a text (value kind 2).
    bool yieldWasText() const { return yieldWasText_; }
    int32_t getRepaint() const { return repaint_; }
    void setRepaint(int32_t repaint) { repaint_ = repaint; }

    // One instruction (with a record: enters the interrupt first).
    void execute(OMEventRecord* record = nullptr);
    // The handler of every script event binding.
    void runInterrupt(OMLinkArgument record);

    static void registerProcedure(const char* name, const OMLink* link);
    static OMScriptProcedure* findProcedure(const char* name);
    static OMScriptProcedure* firstProcedure();
    static OMScriptProcedure* nextProcedure();
    static void setResult(const char* text);
    static void setResult(double value);
    static void setResult(int32_t value);
    static void resetIdleCounts();
    static void setPlayWait(bool on);
    static void setWaiting(bool on);
    static void setRunToEnd(int32_t flag);
    static int32_t runToEnd();
    static bool saveScriptStack(const char* fileName);
    static bool loadScriptStack(const char* fileName);
    static const std::vector<std::string>& scriptStack();
    static void clearScriptStack();
    static const char* trinketName(OMScriptableObject* trinket);
    static void removeRecords(OMScriptableObject* trinket, const char* eventName);
    // Appends a line to the trace log "debug.txt" (or gives it to the sink).
    static void log(const char* text);
    // Where trace lines go instead of "debug.txt" (tools and tests); null
    // restores the file.
    typedef void (*LogSink)(const char* line);
    static void setLogSink(LogSink sink);
    // The reporter's debug window fills this later; until then the "w"
    // channel goes to the host event log.
    static void setDebugWindowLink(const OMLink* link);
    static RThread* firstThread();
    static const std::vector<RThread*>& threads();
    // The scheduler's idle task, one pass.
    static void schedulerTick(OMLinkArgument = 0);
    // A run-time error stopped a thread since the last call.
    static bool takeRunTimeError();

private:
    struct LoopFrame {
        int64_t counter;
        int32_t direction, limit;
        int64_t step;
        int32_t exit;
    };

    void init(RStreamOpener opener);
    // Names from script text (switches) must be relative.
    void startScript(const std::string& name, bool fromScript);
    void resetState();
    bool install(RLoadedScript& loaded);
    void enterInterrupt(OMEventRecord* record);
    // The interrupted flow's return-stack depth, condition, pc, waiting
    // flag and loop frame come back.
    void restoreInterrupted();
    void noteBusy(uint32_t steps);
    void runTimeError(const char* what);
    bool slice();
    bool countPeriod();
    bool runPseudoEvent(int32_t entry, const char* word);
    void finishSwitch();
    void trace(const char* keyword, const std::string& what);

    // The operand words of a list: word i (-2 past the -1), their count.
    int16_t word(int32_t list, int32_t i) const;
    int32_t operandCount(int32_t list) const;
    static std::string textOf(int16_t index);
    // An indexed reference stands for the variable it resolves to.
    static int32_t targetOf(int16_t index);
    bool jumpTo(int32_t target);
    // The texts of operands from..end-1 (end -1: to the list's end) become
    // the arguments of the call being made.
    void setArguments(int32_t list, int32_t from, int32_t end);
    bool checkTarget(int64_t target, const char* what);

    // One case of the executor's switch each; they take the operand list
    // and keep indexes, not pointers, across calls out.
    std::string doCall(int32_t list);
    std::string doProcedure(int32_t list);
    std::string doLoopStart(int32_t list);
    std::string doLoopStep(int32_t list);
    std::string doCondition(int32_t list);
    std::string doSay(int32_t list);
    std::string doReturn();
    std::string doAssign(int32_t list);
    std::string doDrop(int32_t list);
    std::string doRunTimeCall(int32_t list);
    std::string doIdleOrSchedule(int32_t list, bool idle);
    std::string doPause(int32_t list);
    std::string doSet(int32_t list);
    std::string doGet(int32_t list);
    std::string doYield(int32_t list);
    std::string doPlay(int32_t list);
    std::string doDebug(int32_t list);
    void doExit();
    std::string doRelay(int32_t list);
    void stall(int32_t opcode);
    void emptyVariable(int32_t index);

    void playDone();

    RStreamOpener opener_ = nullptr;
    int32_t blockedArmed_ = 1;
    OMLink* endedLink_ = nullptr;
    OMLink* yieldLink_ = nullptr;
    OMLink* wakeLink_ = nullptr;
    OMLink* blockedLink_ = nullptr;
    RCompiledScript code_;
    std::string scriptName_;
    LoopFrame frames_[kLoopFrames];
    int32_t topFrame_ = -1;
    int32_t idleProcedure_ = 0, scheduleProcedure_ = 0;
    int32_t scheduleCounter_ = 0, idleCounter_ = 0, scheduleDelay_ = 0, idleInterval_ = 0;
    int32_t playWait_ = 0, loaded_ = 0, eventsEnabled_ = 1, inInterrupt_ = 0, running_ = 0;
    int32_t callDepth_ = 0, state_ = 0, pc_ = 0, waiting_ = 0, condition_ = 1;
    struct {
        int32_t pc = 0, waiting = 0, depth = 0, condition = 1, topFrame = -1;
    } saved_;
    uint32_t pauseDeadline_ = 0;
    bool pauseInInterrupt_ = false;
    // The instruction being run.
    int16_t operand_ = 0;
    int32_t opcode_ = 0;
    // Yield and repaint for the reporter's yield link.
    bool yieldWasText_ = false;
    int32_t repaint_ = 0;
    RLoadedScript::Status loadStatus_ = RLoadedScript::kMissing;
    // The reporter's statement trace.
    bool traceOn_ = false;
    bool traceBox_ = true, traceFile_ = false, traceWindow_ = false;
    bool stalled_ = false;
    std::vector<std::string> lastAlerts_;
    struct ReturnEntry {
        int32_t pc;
        int32_t topFrame;  // loop frames pushed inside the procedure go at its return
    };
    std::vector<ReturnEntry> returnStack_;
};
