// Script threads: construction, start, wake, stop and unload, the
// scheduler, interrupts, event records, registered procedures, the script
// return stack and the trace log.
#include "rthread.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/ui/display.h"
#include "omalert.h"
#include "omapp.h"
#include "omistream.h"
#include "omscrptb.h"
#include "rthreadstate.h"
#include "rvar.h"

namespace {

RScriptThreads gThreads;

constexpr uint32_t kTaskModal = 0x2000;  // MB_TASKMODAL

} // namespace

RScriptThreads& RScriptThreads::get() { return gThreads; }

// The table owns both the procedures and the link clones made by registerProcedure(). A procedure
// may have a null link, which delete accepts.
RScriptThreads::~RScriptThreads()
{
    for (OMScriptProcedure* procedure : procedures) {
        delete procedure->link;
        delete procedure;
    }
}

// ---------------------------------------------------------------- records

OMEventRecord::OMEventRecord(RThread* owner, int32_t entryIndex, OMScriptableObject* object, const char* word,
                             const char* event)
    : entry(entryIndex),
      receiver(object),
      nameWord(word ? word : ""),
      hasNameWord(word != nullptr),
      eventName(event ? event : ""),
      hasEventName(event != nullptr),
      thread(owner)
{
    // Each live record is listed here, so isRecord() can check a pointer without reading through
    // it.
    gThreads.records.push_back(this);
}

OMEventRecord::~OMEventRecord()
{
    // The record leaves the list before its links are cleared, so isRecord() already answers false
    // for it during that work.
    auto& list = gThreads.records;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The links that carry this record go with it.
    if (receiver && hasEventName)
        RScriptableCalls::clearHandlerCarrying(receiver, eventName.c_str(), this);
    if (!className.empty())
        RScriptableCalls::clearClassLinkCarrying(className.c_str(), this);
}

const std::vector<OMEventRecord*>& OMEventRecord::all() { return gThreads.records; }

// Gives a cloned object's handler a record of its own, with the same thread, entry and event but
// the new receiver. The name word is not copied, so trinketName() asks the variable table for the
// clone's name. The new record belongs to the shared list, not to the handler.
void OMEventRecord::retarget(OMLinkArgument pair)
{
    OMLink* handler = nullptr;
    OMScriptableObject* object = nullptr;
    RScriptableCalls::readClonePair(pair, handler, object);
    if (!handler)
        return;
    auto* copy = new OMEventRecord(thread, entry, object, nullptr, hasEventName ? eventName.c_str() : nullptr);
    handler->setArgument(reinterpret_cast<OMLinkArgument>(copy));
}

bool RScriptThreads::isRecord(const OMEventRecord* record) const
{
    return std::find(records.begin(), records.end(), record) != records.end();
}

void RScriptThreads::deleteAllRecords()
{
    // Each destructor removes its record from the list, which is what ends this loop. Taking the
    // last element anew each turn avoids holding an iterator across the erase.
    while (!records.empty())
        delete records.back();
}

// ---------------------------------------------------------------- threads

RThread::RThread(const char* name, RStreamOpener opener)
{
    // init() must come first because startScript() reads opener_ when it builds the finder.
    init(opener);
    start(name);
    // Only a thread whose script loaded is listed and so scheduled. After a failed load the object
    // still exists, but schedulerTick() never reaches it.
    if (loaded_)
        gThreads.list.push_back(this);
    else
        code_.clear();
}

RThread::RThread(OMIStream* stream)
{
    init(nullptr);
    // This path bypasses startScript(), so it has to reset the run state itself before installing
    // the script.
    resetState();
    RLoadedScript loaded = RScriptLoad::load(stream, RScriptLoad::Finder{});
    loaded_ = install(loaded) ? 1 : 0;
    if (loaded_)
        gThreads.list.push_back(this);
    else
        code_.clear();
}

void RThread::init(RStreamOpener opener)
{
    opener_ = opener;
    // One idle hook serves all threads. Without an application object none is made, and the next
    // thread constructed tries again.
    if (!gThreads.scheduler && OMApp::getApp()) {
        OMFunctionLink tick(&RThread::schedulerTick, 0);
        gThreads.scheduler = new OMIdleHook(&tick, 0);
        OMApp::getApp()->addIdleHook(gThreads.scheduler);
    }
    RVarTable::instance().init();
}

RThread::~RThread()
{
    // This removes the records of all threads, not only those of the one being destroyed.
    gThreads.deleteAllRecords();
    // unload() fires endedLink_, so the links may be deleted only at the end of the destructor.
    unload();
    auto& list = gThreads.list;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // A switch still pending for this thread would make the next schedulerTick() call
    // finishSwitch() on a deleted object.
    if (gThreads.pendingThread == this)
        gThreads.clearPending();
    // The last listed thread takes the shared hook and the variables with it; a later thread sets
    // both up again through init().
    if (list.empty()) {
        delete gThreads.scheduler;
        gThreads.scheduler = nullptr;
        RVarTable::instance().clear();
    }
    delete endedLink_;
    delete yieldLink_;
    delete wakeLink_;
    delete blockedLink_;
}

// Clears everything that belongs to one run of a script. The opener, the links, the script name
// and the code stay, since they are managed elsewhere.
void RThread::resetState()
{
    pc_ = 0;
    returnStack_.clear();
    callDepth_ = 0;
    inInterrupt_ = 0;
    waiting_ = 0;
    playWait_ = 0;
    running_ = 0;
    state_ = kStateSlice;
    condition_ = 1;
    eventsEnabled_ = 1;
    topFrame_ = -1;
    idleProcedure_ = scheduleProcedure_ = 0;
    scheduleCounter_ = idleCounter_ = scheduleDelay_ = idleInterval_ = 0;
    saved_ = {};
    pauseDeadline_ = 0;
    stalled_ = false;
}

bool RThread::install(RLoadedScript& loaded)
{
    // Status, alerts and name are recorded before any test, so they describe the latest attempt
    // even when it failed.
    loadStatus_ = loaded.status;
    lastAlerts_ = loaded.alerts;
    scriptName_ = loaded.name;
    // A stream opener that already showed its own alert and asked for the
    // program's end leaves the loader's alert out: one message box.
    if (!OMApp::exitPending()) {
        for (const std::string& alert : loaded.alerts)
            alertBox(alert.c_str(), kTaskModal, nullptr);
    }
    if (loaded.fatal()) {
        // The alert, then the program ends with exit code 1 once its loop
        // has stopped and everything is cleaned up.
        OMApp::exitAfterCleanUp(1);
        return false;
    }
    if (!loaded.loaded())
        return false;
    // The script is moved out of the argument, so the caller must not use loaded.script after a
    // successful install.
    code_ = std::move(loaded.script);
    pc_ = 0;
    return true;
}

// A start by the host may name any path, hence false; finishSwitch() passes true for names that
// scripts choose. A null name is treated as empty and leaves the thread unloaded.
void RThread::start(const char* name) { startScript(name ? name : "", false); }

void RThread::startScript(const std::string& name, bool fromScript)
{
    // The old script goes before the new one is looked for, so a failed load leaves the thread
    // without any script.
    unload();
    resetState();
    if (name.empty())
        return;
    returnStack_.reserve(64);
    RScriptLoad::Finder finder;
    finder.opener = opener_;
    finder.openerFirst = opener_ && RScriptableCalls::profileLoadsThroughOpener();
    RLoadedScript loaded = RScriptLoad::load(name, finder, fromScript);
    loaded_ = install(loaded) ? 1 : 0;
}

// Sets the flag and tells the link, but executes nothing itself; instructions run from the
// scheduler or an interrupt. After a failed load it does nothing.
void RThread::wake()
{
    if (!loaded_)
        return;
    running_ = 1;
    OMFireLink(wakeLink_);
}

void RThread::stop()
{
    running_ = 0;
    // Handlers of every thread lose their records here, because the list is shared.
    gThreads.deleteAllRecords();
}

void RThread::unload()
{
    if (loaded_) {
        stop();
        code_.clear();
        RVarTable::instance().reset();
        loaded_ = 0;
    }
    // The ended link fires even when nothing was loaded, including on a first start. By then
    // loaded_ is 0, so a handler sees the thread as unloaded.
    OMFireLink(endedLink_);
}

void RThread::switchTo(const char* name)
{
    std::string n = name ? name : "";
    // request() ignores a switch to the current script, so the same test is needed here to avoid
    // pushing a name for a switch that never happens. From "menu", switching to "game" pushes
    // "menu", and finishSwitch() pops it when "game" exits.
    if (n != scriptName_) {
        gThreads.scriptStack.push_back(scriptName_);
        request(name);
    }
}

void RThread::request(const char* name)
{
    std::string n = name ? name : "";
    if (n == scriptName_)
        return;
    // Only notes the switch; schedulerTick() carries it out after the slices. There is a single
    // slot, so a later request replaces an earlier one, and the variable index is cleared so that
    // the name decides.
    gThreads.pendingThread = this;
    gThreads.pendingName = n;
    gThreads.hasPendingName = true;
    gThreads.pendingVariable = -1;
}

void RThread::setEndedLink(const OMLink* link) { OMInstallLink(endedLink_, link); }
void RThread::setYieldLink(const OMLink* link) { OMInstallLink(yieldLink_, link); }
void RThread::setWakeLink(const OMLink* link) { OMInstallLink(wakeLink_, link); }
void RThread::setBlockedLink(const OMLink* link) { OMInstallLink(blockedLink_, link); }

// ---------------------------------------------------------------- scheduler

void RScriptThreads::clearPending()
{
    pendingThread = nullptr;
    pendingName.clear();
    hasPendingName = false;
    pendingVariable = -1;
}

void RThread::schedulerTick(OMLinkArgument)
{
    if (gThreads.list.empty())
        return;
    uint32_t now = host::timeGetTime();
    if (gThreads.periodMark == 0) {
        gThreads.periodMark = now;
    } else if (now - gThreads.periodMark > kPeriodMs) {
        // Unsigned subtraction keeps the elapsed time right when the clock wraps: a mark of
        // 0xFFFFFFFB and a time of 5 give 10. The mark moves to now, so a tick that comes several
        // periods late still counts as one.
        gThreads.periodFlag = true;
        gThreads.periodMark = now;
    }
    // A thread's slice may delete threads; walk a copy and skip the gone.
    std::vector<RThread*> list = gThreads.list;
    for (RThread* t : list) {
        // The copied pointer may be stale, so it is only compared here and not read through.
        if (std::find(gThreads.list.begin(), gThreads.list.end(), t) == gThreads.list.end())
            continue;
        // True means a switch is pending, and no further thread may run before it is done.
        if (t->slice())
            break;
    }
    // The flag lasts for one pass, so each thread that gets a slice sees the same period once.
    gThreads.periodFlag = false;
    // The switch waits until the loop has ended, so no slice is still running in the code that
    // finishSwitch() replaces.
    if (gThreads.pendingThread)
        gThreads.pendingThread->finishSwitch();
}

bool RThread::slice()
{
    // When a schedule or idle handler has used this turn, the thread's main code waits for the
    // next tick.
    if (gThreads.periodFlag && countPeriod())
        return false;
    uint32_t steps = 0;
    do {
        if (gThreads.pendingThread) {
            // A state below -1 carries a variable index with its sign turned: -7 becomes variable
            // 7, whose text finishSwitch() takes as the script name.
            if (state_ < -1)
                gThreads.pendingVariable = -state_;
            return true;
        }
        execute();
        // A waiting or stalled thread ends its slice, whatever its mode.
        if (waiting_ || stalled_)
            break;
        noteBusy(++steps);
    } while (state_ != kStateSlice && state_ != kStateDone && state_ != kStateBlocked);
    return false;
}

void RThread::noteBusy(uint32_t steps)
{
    // A thread that runs on without waiting reads no clock and never goes
    // back to the message loop: host/ hears of it every so many steps, so
    // that a headless run's time limit still ends it.
    if (steps % kBusySteps == 0)
        if (host::Display* display = host::displayIfMade())
            display->busyWork(kBusySteps);
}

// Advances both counters by one period and runs at most one handler. True tells slice() to skip
// the normal code for this tick.
bool RThread::countPeriod()
{
    // The counters stop at the largest count, which no delay exceeds: a
    // time taken as that count waits for ever instead of wrapping round.
    if (scheduleCounter_ < INT32_MAX)
        ++scheduleCounter_;
    if (idleCounter_ < INT32_MAX)
        ++idleCounter_;
    // The comparison is strict: a delay of 3 passes over counts 1, 2 and 3 and fires on the
    // fourth. An entry of 0 means no procedure is set.
    if (scheduleProcedure_ && scheduleCounter_ > scheduleDelay_) {
        int32_t entry = scheduleProcedure_;
        // A schedule fires once. It is cleared before the handler runs, so the handler can set a
        // new one without losing it. The idle count restarts too, so an idle handler due in the
        // same period waits again.
        scheduleProcedure_ = 0;
        idleCounter_ = 0;
        scheduleCounter_ = 0;
        return runPseudoEvent(entry, "schedule");
    }
    if (idleProcedure_ && idleCounter_ > idleInterval_) {
        // The idle procedure stays set and repeats; only its count starts over.
        idleCounter_ = 0;
        return runPseudoEvent(idleProcedure_, "idle");
    }
    return false;
}

// Runs the first step of a handler under a temporary record whose word tells enterInterrupt()
// which kind it is. A finished handler or a negative state returns false, which lets slice() go on
// in the same tick.
bool RThread::runPseudoEvent(int32_t entry, const char* word)
{
    auto* record = new OMEventRecord(this, entry, nullptr, word, nullptr);
    execute(record);
    // The handler's first instruction may have deleted every record
    // ("drop trinkets").
    if (gThreads.isRecord(record))
        delete record;
    if (state_ == kStateDone)
        return false;
    return state_ >= 0;
}

void RThread::finishSwitch()
{
    // The switch is taken from the shared state before anything starts.
    gThreads.deleteAllRecords();
    bool hasName = gThreads.hasPendingName;
    std::string name = gThreads.pendingName;
    int32_t variable = gThreads.pendingVariable;
    gThreads.clearPending();
    // A stored name takes precedence over a variable. If the index has no variable, the switch
    // falls through to the return stack as a plain exit does.
    if (!hasName && variable >= 0) {
        if (RVar* v = RVarTable::instance().at(variable)) {
            name = v->text();
            hasName = true;
        }
    }
    if (hasName) {
        startScript(name, true);
        wake();
        return;
    }
    auto& stack = gThreads.scriptStack;
    // With nothing to return to, the exit ends the thread's script but not the thread object.
    if (stack.empty()) {
        unload();
        return;
    }
    name = stack.back();
    // The entry is popped before the load, so a script that fails to load is not tried again on
    // the next exit.
    stack.pop_back();
    startScript(name, true);
    if (loaded_)
        wake();
}

// ---------------------------------------------------------------- interrupts

void RThread::runInterrupt(OMLinkArgument argument)
{
    auto* record = reinterpret_cast<OMEventRecord*>(argument);
    // A record that is gone is never fired.
    if (!gThreads.isRecord(record) || gThreads.pendingThread)
        return;
    int32_t savedState = state_;
    // In run-to-end mode the handler starts in the running state and continues in the loop below
    // until it finishes, blocks, waits or stalls. The earlier state is put back afterwards.
    if (gThreads.runToEnd)
        state_ = kStateRun;
    execute(record);
    uint32_t steps = 0;
    while (state_ != kStateSlice && state_ != kStateDone && state_ != kStateBlocked && !gThreads.pendingThread &&
           !waiting_ && !stalled_) {
        execute();
        noteBusy(++steps);
    }
    // This must come before state_ is restored, since the state holds the variable index.
    if (gThreads.pendingThread == this && state_ < -1)
        gThreads.pendingVariable = -state_;
    if (gThreads.runToEnd)
        state_ = savedState;
}

void RThread::restoreInterrupted()
{
    // The handler may have left the stack shorter than the saved depth. With depth 2, five entries
    // are cut to two, but one entry stays one; growing would add return addresses that were never
    // pushed.
    returnStack_.resize(std::min(returnStack_.size(), size_t(saved_.depth)));
    condition_ = saved_.condition;
    pc_ = saved_.pc;
    waiting_ = saved_.waiting;
    topFrame_ = saved_.topFrame;
}

void RThread::enterInterrupt(OMEventRecord* record)
{
    RVarTable& table = RVarTable::instance();
    RVar* receiver = table.at(RVarTable::kReceiver);
    bool pseudo = !record->receiver && !record->hasEventName &&
                  (record->nameWord == "schedule" || record->nameWord == "idle");
    // Scheduled and idle handlers have no object, so the receiver variable holds the word itself.
    // Other events without a receiver use the current object.
    if (pseudo)
        receiver->setText(record->nameWord);
    else
        receiver->setTrinket(record->receiver ? record->receiver : RScriptableCalls::currentObject());
    callDepth_ = 0;
    // A second event abandons the running handler.
    if (inInterrupt_)
        restoreInterrupted();
    // Only the depth is saved, not the entries, so a handler must leave those below it as they
    // are.
    saved_.depth = int32_t(returnStack_.size());
    saved_.condition = condition_;
    saved_.pc = pc_;
    saved_.waiting = waiting_;
    saved_.topFrame = topFrame_;
    inInterrupt_ = 1;
    // The wait belongs to the interrupted code; clearing it lets the handler run, and
    // restoreInterrupted() brings it back.
    waiting_ = 0;
    pc_ = record->entry;
}

// ---------------------------------------------------------------- statics

void RThread::registerProcedure(const char* name, const OMLink* link)
{
    if (!name)
        return;
    auto& list = gThreads.procedures;
    for (size_t i = 0; i < list.size(); ++i) {
        // Names are unique: registering one again deletes the old procedure and its link, so
        // pointers from findProcedure() to it become invalid. The replacement goes to the end of
        // the list.
        if (list[i]->name == name) {
            delete list[i]->link;
            delete list[i];
            list.erase(list.begin() + long(i));
            break;
        }
    }
    list.push_back(new OMScriptProcedure{name, link ? link->clone() : nullptr});
}

OMScriptProcedure* RThread::findProcedure(const char* name)
{
    if (!name)
        return nullptr;
    for (OMScriptProcedure* p : gThreads.procedures)
        if (p->name == name)
            return p;
    return nullptr;
}

OMScriptProcedure* RThread::firstProcedure()
{
    // The position is shared, so only one walk through the procedures can be under way at a time.
    gThreads.procedurePosition = 0;
    return nextProcedure();
}

OMScriptProcedure* RThread::nextProcedure()
{
    auto& list = gThreads.procedures;
    return gThreads.procedurePosition < list.size() ? list[gThreads.procedurePosition++] : nullptr;
}

void RThread::setResult(const char* text)
{
    if (RVar* v = RVarTable::instance().at(RVarTable::kResult))
        v->setText(text ? text : "");
}

void RThread::setResult(double value)
{
    if (RVar* v = RVarTable::instance().at(RVarTable::kResult))
        v->setReal(value);
}

void RThread::setResult(int32_t value)
{
    if (RVar* v = RVarTable::instance().at(RVarTable::kResult))
        v->setInteger(value);
}

void RThread::resetIdleCounts()
{
    for (RThread* t : gThreads.list)
        t->idleCounter_ = 0;
}

void RThread::setPlayWait(bool on)
{
    for (RThread* t : gThreads.list)
        t->playWait_ = on ? 1 : 0;
}

// Applies to every listed thread. slice() still makes one execute() call before it looks at the
// flag.
void RThread::setWaiting(bool on)
{
    for (RThread* t : gThreads.list)
        t->waiting_ = on ? 1 : 0;
}

void RThread::setRunToEnd(int32_t flag) { gThreads.runToEnd = flag; }
int32_t RThread::runToEnd() { return gThreads.runToEnd; }

bool RThread::saveScriptStack(const char* fileName)
{
    std::FILE* file = fileName ? host::openFile(fileName, "w") : nullptr;
    if (!file)
        return false;
    // Names are written from oldest to newest, so loading them in file order puts the same script
    // on top.
    for (const std::string& name : gThreads.scriptStack)
        std::fprintf(file, "%s\n", name.c_str());
    // Buffered text may fail to reach the disk only at closing, so the result of fclose() decides
    // success.
    return std::fclose(file) == 0;
}

bool RThread::loadScriptStack(const char* fileName)
{
    std::FILE* file = fileName ? host::openFile(fileName, "r") : nullptr;
    if (!file)
        return false;
    char word[256];
    // The width of 255 leaves room for the terminator. Names are added to the existing stack; a
    // caller that wants only the file's names clears it first.
    while (std::fscanf(file, "%255s", word) == 1)
        gThreads.scriptStack.push_back(word);
    std::fclose(file);
    return true;
}

const std::vector<std::string>& RThread::scriptStack() { return gThreads.scriptStack; }

void RThread::clearScriptStack() { gThreads.scriptStack.clear(); }

const char* RThread::trinketName(OMScriptableObject* trinket)
{
    // The first record for the object decides: its own word if it has one, otherwise the name in
    // the variable table. An object without records gives null.
    for (OMEventRecord* r : gThreads.records) {
        if (r->receiver != trinket)
            continue;
        if (r->hasNameWord)
            return r->nameWord.c_str();
        return RVarTable::instance().nameOfTrinket(trinket);
    }
    return nullptr;
}

void RThread::removeRecords(OMScriptableObject* trinket, const char* eventName)
{
    // Deleting a record changes the shared list, so matches are gathered first. A null event name
    // selects all records of the object.
    std::vector<OMEventRecord*> doomed;
    for (OMEventRecord* r : gThreads.records)
        if (r->receiver == trinket && (!eventName || (r->hasEventName && r->eventName == eventName)))
            doomed.push_back(r);
    for (OMEventRecord* r : doomed)
        if (gThreads.isRecord(r))
            delete r;
}

void RThread::log(const char* text)
{
    if (!text)
        return;
    // A sink replaces the file entirely. Without one, the file is opened and closed for each line,
    // so earlier lines are already written if the program stops.
    if (gThreads.logSink) {
        gThreads.logSink(text);
        return;
    }
    std::FILE* file = host::openFile("debug.txt", "a");
    if (!file)
        return;
    std::fprintf(file, "%s\n", text);
    std::fclose(file);
}

void RThread::setLogSink(LogSink sink) { gThreads.logSink = sink; }

void RThread::setDebugWindowLink(const OMLink* link) { OMInstallLink(gThreads.debugWindowLink, link); }

RThread* RThread::firstThread() { return gThreads.list.empty() ? nullptr : gThreads.list.front(); }

const std::vector<RThread*>& RThread::threads() { return gThreads.list; }

bool RThread::takeRunTimeError()
{
    // Reading the flag clears it, so each error is reported to one caller only.
    bool had = gThreads.runTimeError;
    gThreads.runTimeError = false;
    return had;
}
