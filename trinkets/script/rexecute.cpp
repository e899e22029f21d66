// The script executor: one instruction of a thread per call, one case per
// instruction in the order of the instruction set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/system/clock.h"
#include "omapp.h"
#include "ropcodes.h"
#include "rthread.h"
#include "rthreadstate.h"
#include "rvar.h"

namespace {

// The say line holds 255 characters.
constexpr size_t kSayLine = 256;

RVarTable& table() { return RVarTable::instance(); }
RScriptThreads& gThreads() { return RScriptThreads::get(); }

// Gives the trace the script's own word for an instruction. Opcodes that come from one statement
// share a word, so a traced "for" may be the loop's start or its step. An opcode without a case
// shows as "?".
const char* keywordOf(int32_t opcode)
{
    switch (opcode) {
    case kOpCall: return "call";
    case kOpProcedure: return "procedure";
    case kOpLoopStart: case kOpLoopStep: return "for";
    case kOpJumpIfFalse: case kOpCondition: return "if";
    case kOpJump: return "jump";
    case kOpEndMarker: return "end";
    case kOpSay: return "say";
    case kOpReturn: return "return";
    case kOpAssign: return "=";
    case kOpDrop: return "drop";
    case kOpRunTimeCall: return "call";
    case kOpWait: return "wait";
    case kOpIdle: return "idle";
    case kOpSchedule: return "schedule";
    case kOpExit: return "exit";
    case kOpSuspend: return "suspend";
    case kOpResume: return "resume";
    case kOpPause: return "pause";
    case kOpDebug: return "debug";
    case kOpSet: return "set";
    case kOpGet: return "get";
    case kOpYield: return "yield";
    case kOpPlay: return "play";
    case kOpRelay: return "relay";
    case kOpQuit: return "quit";
    }
    return "?";
}

} // namespace

// Operand lists lie in one shared word array, each ended by -1. The walk tests the words from the
// start of the list up to i, so an index past the end gives -2 instead of a word of the next list.
// With the words 5, 7, -1 at the list, i = 1 gives 7, and i = 2 and i = 3 both give -2.
int16_t RThread::word(int32_t list, int32_t i) const
{
    const std::vector<int16_t>& words = code_.words;
    for (int32_t k = 0; k <= i; ++k) {
        size_t at = size_t(list + k);
        if (list < 0 || at >= words.size() || words[at] == -1)
            return -2;
    }
    return words[size_t(list + i)];
}

// Counts up to the -1 that ends the list; a negative list position counts as an empty list.
int32_t RThread::operandCount(int32_t list) const
{
    const std::vector<int16_t>& words = code_.words;
    int32_t n = 0;
    while (list >= 0 && size_t(list + n) < words.size() && words[size_t(list + n)] != -1)
        ++n;
    return n;
}

std::string RThread::textOf(int16_t index)
{
    RVar* v = table().at(index);
    return v ? v->text() : std::string();
}

// Operands that are written to go through here, so that a reference leads to the variable it
// stands for. The result is -1 when the index has no variable.
int32_t RThread::targetOf(int16_t index)
{
    RVar* v = table().at(index);
    if (v && v->form() == kRVarReference)
        return table().resolveReference(*v);
    return v ? index : -1;
}

// A refused target has already ended the script through runTimeError, so a caller must return at
// once on false and leave pc_ alone. Negative targets are refused too, which lets callers pass on
// the -1 of a bad label.
bool RThread::checkTarget(int64_t target, const char* what)
{
    if (target >= 0 && uint64_t(target) < code_.code.size())
        return true;
    runTimeError(what);
    return false;
}

bool RThread::jumpTo(int32_t target)
{
    if (!checkTarget(target, "jump outside the code"))
        return false;
    // Landing on the exit of the innermost loop closes that loop, whether the loop ran out or its
    // body jumped there. Without this the frame would stay open and count against kLoopFrames.
    pc_ = target;
    if (topFrame_ >= 0 && frames_[topFrame_].exit == pc_)
        --topFrame_;
    return true;
}

void RThread::runTimeError(const char* what)
{
    std::string line = "script error: ";
    line += what;
    // execute moves pc_ on before it runs an instruction, so pc_ - 1 is the one that failed. This
    // holds because jumps and calls check their target before they change pc_.
    line += " in " + scriptName_ + " at " + std::to_string(pc_ - 1);
    log(line.c_str());
    gThreads().runTimeError = true;
    doExit();
}

// The order of the tests matters. A stopped thread or one waiting for a played method takes no
// event, and a suspended one answers kStateDone before the interrupt is entered. Only then are the
// pause and the wait looked at, so that they apply to the flow that is now current.
void RThread::execute(OMEventRecord* record)
{
    if (!running_ || playWait_) {
        state_ = kStateBlocked;
        return;
    }
    if (record) {
        if (!eventsEnabled_) {
            state_ = kStateDone;
            return;
        }
        enterInterrupt(record);
    }
    // The signed difference keeps the test right when the 32-bit clock wraps: with a deadline of
    // 0xFFFFFFF0 and a clock of 0x10 it is 32, so the pause is over. It holds for distances below
    // 2^31 ms.
    if (pauseDeadline_ && int32_t(host::timeGetTime() - pauseDeadline_) >= 0) {
        // A pause of the main flow that ends inside a handler ends the saved
        // wait, or the handler's return would wait for ever.
        pauseDeadline_ = 0;
        if (inInterrupt_ && !pauseInInterrupt_)
            saved_.waiting = 0;
        else
            waiting_ = 0;
    }
    if (waiting_)
        return;
    stalled_ = false;
    if (pc_ < 0 || size_t(pc_) >= code_.code.size()) {
        runTimeError("no instruction");
        return;
    }
    // From here on pc_ names the next instruction. doCall stores it as the return address,
    // doLoopStart looks ahead from it, and stall steps it back to repeat the instruction.
    const RInstruction in = code_.code[size_t(pc_++)];
    int32_t opcode = in.opcode;
    int32_t list = in.operand;
    // The blocked link fires once per halt. An instruction that stalls again on the next pass
    // equals lastStalled and does not arm it, while a different opcode does.
    if (blockedLink_ && !blockedArmed_ && opcode != gThreads().lastStalled)
        blockedArmed_ = 1;
    // Kept before the dispatch because doReturn clears inInterrupt_; the return that ends a
    // handler is still traced as part of the interrupt.
    bool interrupted = inInterrupt_ != 0;
    std::string did;

    switch (opcode) {
    case kOpCall: did = doCall(list); break;
    case kOpProcedure: did = doProcedure(list); break;
    case kOpLoopStart: did = doLoopStart(list); break;
    case kOpLoopStep: did = doLoopStep(list); break;
    // For the two jumps the operand is the target instruction itself, not the position of an
    // operand list.
    case kOpJumpIfFalse:
        if (condition_ == 0)
            jumpTo(list);
        break;
    case kOpJump: jumpTo(list); break;
    case kOpCondition: did = doCondition(list); break;
    case kOpEndMarker: break;
    case kOpSay: did = doSay(list); break;
    case kOpReturn: did = doReturn(); break;
    case kOpAssign: did = doAssign(list); break;
    case kOpDrop: did = doDrop(list); break;
    case kOpRunTimeCall: did = doRunTimeCall(list); break;
    case kOpWait:
        // Unlike a stall, the wait is not repeated: pc_ is already past it, and the flow goes on
        // there once waiting_ is cleared.
        waiting_ = 1;
        if (blockedArmed_ && blockedLink_) {
            blockedArmed_ = 0;
            blockedLink_->fire();
        }
        break;
    case kOpIdle: did = doIdleOrSchedule(list, true); break;
    case kOpSchedule: did = doIdleOrSchedule(list, false); break;
    case kOpExit: doExit(); break;
    case kOpSuspend: eventsEnabled_ = 0; break;
    case kOpResume: eventsEnabled_ = 1; break;
    case kOpPause: did = doPause(list); break;
    case kOpDebug: did = doDebug(list); break;
    case kOpSet: did = doSet(list); break;
    case kOpGet: did = doGet(list); break;
    case kOpYield: did = doYield(list); break;
    case kOpPlay: did = doPlay(list); break;
    case kOpRelay: did = doRelay(list); break;
    case kOpQuit:
        if (OMApp* app = OMApp::getApp())
            app->quit();
        did = doRelay(list);
        // Without a following script doRelay leaves state_ as it was, so it is set here; with one,
        // state_ must keep the negative index doRelay gave it.
        if (word(list, 0) < 0)
            state_ = kStateRun;
        break;
    default:
        stall(opcode);
        // Returning here skips the trace, or a stalled instruction would be traced again on each
        // pass.
        return;
    }
    if (traceOn_ && opcode != kOpDebug)
        trace(keywordOf(opcode), did + (interrupted ? "\n\n[interrupt]" : ""));
}

// Stops the thread and announces it in the shared state with no successor. The pending fields are
// reset here, so a caller that wants a following script must name it afterwards.
void RThread::doExit()
{
    running_ = 0;
    RScriptThreads& s = gThreads();
    s.pendingThread = this;
    s.hasPendingName = false;
    s.pendingName.clear();
    s.pendingVariable = -1;
}

std::string RThread::doRelay(int32_t list)
{
    // The script named by the operand, when there is one, replaces this one.
    int16_t target = word(list, 0);
    doExit();
    if (target < 0)
        return std::string();
    // The variable holding the script's name is passed on as its negative index. It is set after
    // doExit, which would reset pendingVariable to -1.
    state_ = -target;
    gThreads().pendingVariable = target;
    return textOf(target);
}

// Leaves the instruction unexecuted and steps pc_ back, so the next pass fetches it again. The
// link is disarmed before it fires, so one halt gives one call.
void RThread::stall(int32_t opcode)
{
    if (blockedArmed_ && blockedLink_) {
        blockedArmed_ = 0;
        blockedLink_->fire();
    }
    gThreads().lastStalled = opcode;
    if (gThreads().runToEnd)
        state_ = kStateBlocked;
    --pc_;
    stalled_ = true;
}

// Passes the operands from "from" up to but not including "end" as texts; a negative end means up
// to the end of the list. The argument list is shared by the calls that use it, so it is cleared
// first and must be filled just before the call it is meant for.
void RThread::setArguments(int32_t list, int32_t from, int32_t end)
{
    RScriptableCalls::clearArguments();
    for (int32_t i = from; end < 0 || i < end; ++i) {
        int16_t op = word(list, i);
        if (op == -2)
            break;
        RScriptableCalls::addArgument(textOf(op));
    }
}

// Follows names from variable to variable until a text names no further variable or one already
// taken. If a holds "b" and b holds "a", the search stops after b instead of circling. A text
// starting with '+' is then a procedure in this code; other texts name a script.
std::string RThread::doCall(int32_t list)
{
    int16_t first = word(list, 0);
    if (first < 0)
        return std::string();
    // A variable may hold a procedure's name; each name is taken once.
    std::vector<int32_t> taken{first};
    int32_t last = first;
    std::string text = textOf(first);
    for (;;) {
        int32_t next = table().find(text);
        if (next < 0 || std::find(taken.begin(), taken.end(), next) != taken.end())
            break;
        taken.push_back(next);
        last = next;
        text = textOf(int16_t(next));
    }
    if (!text.empty() && text[0] == '+') {
        // A label past the code names no procedure: -1 is refused below.
        int32_t target = RProcedureLabel(text, code_.code.size());
        if (returnStack_.size() >= size_t(kReturnStackSize)) {
            runTimeError("return stack full");
            return text;
        }
        if (!checkTarget(target, "call outside the code"))
            return text;
        // Room and target are checked first, so a refused call leaves the stack and pc_ untouched.
        // The loop depth is stored with the address so that doReturn can drop loops the procedure
        // left open.
        returnStack_.push_back(ReturnEntry{pc_, topFrame_});
        pc_ = target;
        // Counts the calls made inside a handler; doReturn needs it to tell a procedure's return
        // from the end of the interrupt.
        if (inInterrupt_)
            ++callDepth_;
        return text;
    }
    // Not a procedure: switch to the script of that name, coming back here.
    gThreads().scriptStack.push_back(scriptName_);
    // The index is that of the last variable in the chain, whose text is the script's name, not of
    // the operand itself.
    state_ = -last;
    running_ = 0;
    RScriptThreads& s = gThreads();
    s.pendingThread = this;
    s.hasPendingName = false;
    s.pendingVariable = last;
    return text;
}

// Runs at a procedure's header. With an empty return stack nobody called it, and the body up to
// the next return is skipped; otherwise the arguments are fetched from the call that led here.
std::string RThread::doProcedure(int32_t list)
{
    if (returnStack_.empty()) {
        // Reached by falling through: skip the body.
        for (size_t i = size_t(pc_); i < code_.code.size(); ++i) {
            if (code_.code[i].opcode == kOpReturn) {
                pc_ = int32_t(i) + 1;
                return std::string();
            }
        }
        pc_ = int32_t(code_.code.size()) - 1;
        return std::string();
    }
    // The arguments of the call, as texts, into the parameters.
    int32_t caller = returnStack_.back().pc - 1;
    if (caller < 0 || size_t(caller) >= code_.code.size() || code_.code[size_t(caller)].opcode != kOpCall)
        return std::string();
    int32_t arguments = code_.code[size_t(caller)].operand;
    std::string did;
    for (int32_t i = 1;; ++i) {
        int16_t argument = word(arguments, i);
        int16_t parameter = word(list, i);
        // Arguments and parameters pair up by position from 1, and the shorter list ends the
        // copying. A call with two arguments to a procedure with one parameter passes the first; a
        // parameter without an argument keeps its old value.
        if (argument < 0 || parameter < 0)
            break;
        std::string text = textOf(argument);
        if (RVar* p = table().at(targetOf(parameter)))
            p->setText(text);
        did += text + " ";
    }
    return did;
}

// Opens the frame that doLoopStep advances; the operands are the counter variable, start, limit
// and step. With fewer than two operands no frame is opened, and doLoopStep treats the loop as a
// plain condition. A missing limit is 0, so a loop starting at 3 counts 3, 2, 1, 0.
std::string RThread::doLoopStart(int32_t list)
{
    int32_t n = operandCount(list);
    if (n < 2)
        return std::string();
    if (topFrame_ + 1 >= kLoopFrames) {
        runTimeError("too many nested loops");
        return std::string();
    }
    RVarTable& t = table();
    LoopFrame f;
    // Counter and step in 64 bits: a step read as 2^31 - 1 passes the
    // limit instead of wrapping round.
    f.counter = t.at(word(list, 1))->integer();
    f.limit = n > 2 ? t.at(word(list, 2))->integer() : 0;
    f.direction = f.counter < f.limit ? 1 : -1;
    // Without a step the step is the direction; a step of 0 or against the
    // direction runs the body once with the start value.
    f.step = n > 3 ? t.at(word(list, 3))->integer() : f.direction;
    // Moving the limit to the start value gives the single run: for 1 to 5 with step -1 the limit
    // becomes 1, the first step lands on it, and the next one ends the loop.
    if (f.step == 0 || (f.step > 0) != (f.direction > 0))
        f.limit = int32_t(f.counter);
    // doLoopStep adds the step before it tests, so the counter starts one step early. For 1 to 3
    // it is stored as 0, and the first step gives 1.
    f.counter -= f.step;
    // pc_ is at the loop step and the instruction after it is the conditional jump out of the
    // loop. Its operand is the exit that jumpTo compares with; -1 matches no jump target.
    int32_t exitAt = pc_ + 1;
    f.exit = size_t(exitAt) < code_.code.size() ? code_.code[size_t(exitAt)].operand : -1;
    frames_[++topFrame_] = f;
    return std::to_string(f.counter + f.step);
}

std::string RThread::doLoopStep(int32_t list)
{
    if (operandCount(list) < 2)
        return doCondition(list);
    // Without an open frame the condition is made false, so that the jump that follows leaves the
    // loop.
    if (topFrame_ < 0) {
        condition_ = 0;
        return std::string();
    }
    LoopFrame& f = frames_[topFrame_];
    f.counter += f.step;
    // The frame counts on in 64 bits, but the script's variable is 32-bit: a counter that steps
    // from 2147483647 to 2147483648 is stored as 2147483647.
    const int32_t counter = int32_t(std::clamp<int64_t>(f.counter, INT32_MIN, INT32_MAX));
    if (f.direction == 0) {
        condition_ = 0;
    } else if (f.counter == f.limit) {
        condition_ = 1;
        // The limit itself still runs the body, and direction 0 marks that run as the last. For 1
        // to 3 the body sees 1, 2 and 3; the next step finds direction 0 and ends the loop,
        // leaving the variable at 4.
        f.direction = 0;
    } else {
        condition_ = f.direction > 0 ? f.counter < f.limit : f.counter > f.limit;
    }
    if (RVar* v = table().at(targetOf(word(list, 0))))
        v->setInteger(counter);
    return std::to_string(counter) + (condition_ ? "" : " done");
}

// Sets the flag that the next conditional jump reads. Only the first character counts: a text
// starting with '0' is false, an empty text is true, and so is a missing operand.
std::string RThread::doCondition(int32_t list)
{
    int16_t op = word(list, 0);
    if (op == -2) {
        condition_ = 1;
        return "true";
    }
    std::string text = textOf(op);
    condition_ = text.empty() || text[0] != '0';
    return condition_ ? "true" : "false";
}

std::string RThread::doSay(int32_t list)
{
    std::string line;
    for (int32_t i = 0;; ++i) {
        int16_t op = word(list, i);
        if (op == -2)
            break;
        std::string text = textOf(op);
        // A text that does not fit is left out whole, and shorter ones after it may still go in.
        // After 200 characters a text of 54 is taken, as it makes 255 with its space, but one of
        // 55 is not.
        if (line.size() + text.size() + 1 >= kSayLine)
            continue;
        line += text;
        line += ' ';
    }
    if (!line.empty())
        line.pop_back();
    log(line.c_str());
    return line;
}

std::string RThread::doReturn()
{
    if (!inInterrupt_ || callDepth_ > 0) {
        if (returnStack_.empty()) {
            runTimeError("return with an empty stack");
            return std::string();
        }
        ReturnEntry back = returnStack_.back();
        returnStack_.pop_back();
        pc_ = back.pc;
        // The smaller depth drops loops the procedure opened, yet never brings back a frame that
        // was closed in the meantime.
        topFrame_ = std::min(topFrame_, back.topFrame);
        if (inInterrupt_)
            --callDepth_;
        return std::string();
    }
    // The interrupt ends: the interrupted flow comes back.
    restoreInterrupted();
    inInterrupt_ = 0;
    // In a run to the end the finished handler is reported as done, so the interrupted flow is not
    // run on as part of it.
    if (gThreads().runToEnd)
        state_ = kStateDone;
    return "end of interrupt";
}

// Handles four kinds of source: none, which empties the target; the name of a known class, which
// creates a trinket from the further operands; a trinket; and plain text. A trinket already held
// by the target loses its event records first.
std::string RThread::doAssign(int32_t list)
{
    int32_t target = targetOf(word(list, 0));
    RVar* t = table().at(target);
    if (!t)
        return std::string();
    if (OMScriptableObject* held = t->kind() == kRVarTrinket ? t->trinket() : nullptr)
        removeRecords(held, nullptr);
    int16_t source = word(list, 1);
    if (source == -2) {
        table().at(target)->setText(nullptr, kRVarEmptyDelete);
        return "empty";
    }
    RVar* s = table().at(source);
    // The mark is read before the value is replaced, and put back only when a trinket takes its
    // place.
    bool marked = table().at(target)->markValue() == kRVarMarked;
    if (s->form() == kRVarOrdinary && s->kind() == kRVarEmpty && RScriptableCalls::classExists(s->name().c_str())) {
        std::string className = s->name();
        setArguments(list, 2, -1);
        OMScriptableObject* made = RScriptableCalls::create(className.c_str());
        // The factory may have run scripts: look the target up again.
        RVar* again = table().at(target);
        if (!again)
            return className;
        if (made) {
            again->setTrinket(made);
            if (marked)
                again->mark();
        } else {
            again->setInteger(0);
        }
        return className;
    }
    OMScriptableObject* object = s->trinket();
    std::string text = s->text();
    if (object || (!text.empty() && text[0] == kRVarTrinketChar)) {
        table().at(target)->setTrinket(object);
        if (marked && object)
            table().at(target)->mark();
        return text;
    }
    // Assigning a variable to itself leaves its text as it is.
    if (source != target)
        table().at(target)->setText(text);
    return text;
}

void RThread::emptyVariable(int32_t index)
{
    RVar* v = table().at(index);
    if (!v)
        return;
    if (OMScriptableObject* held = v->kind() == kRVarTrinket ? v->trinket() : nullptr)
        removeRecords(held, nullptr);
    if (RVar* again = table().at(index))
        again->setText(nullptr, kRVarEmptyDelete);
}

// The name of the operand decides. "[", "var" and "script" also use up the following operand,
// which is why they advance i themselves; a name that is no keyword drops the variable itself.
std::string RThread::doDrop(int32_t list)
{
    std::string did;
    for (int32_t i = 0;; ++i) {
        int16_t op = word(list, i);
        if (op == -2)
            break;
        RVar* v = table().at(op);
        if (!v)
            continue;
        const std::string name = v->name();
        did += name + " ";
        // Dropping the schedule or idle procedure leaves a running handler
        // alone: its return goes back to the interrupted flow.
        if (name == "schedule") {
            scheduleProcedure_ = 0;
        } else if (name == "idle") {
            idleProcedure_ = 0;
        } else if (name == "stack") {
            returnStack_.clear();
            // The saved flow is reset as well, or the end of a handler would bring the old depth
            // back. "wait" does the same with the saved wait.
            saved_.depth = 0;
        } else if (name == "wait") {
            waiting_ = 0;
            saved_.waiting = 0;
        } else if (name == "[") {
            int16_t arrayWord = word(list, ++i);
            if (arrayWord == -2)
                break;
            // The dot belongs to the prefix and a second dot is refused, so only direct elements
            // go: for the array a, "a.1" is emptied, while "ab.1" and "a.1.2" stay.
            std::string prefix = textOf(arrayWord) + ".";
            for (int32_t k = RVarTable::kFirstScriptVariable; k < table().count(); ++k) {
                RVar* e = table().at(k);
                const std::string& n = e->name();
                if (e->form() != kRVarOrdinary || n.compare(0, prefix.size(), prefix) != 0 ||
                    n.find('.', prefix.size()) != std::string::npos || !e->hasText())
                    continue;
                emptyVariable(k);
            }
        } else if (name == "trinkets") {
            // The records go before the variables that hold the trinkets are cleared.
            gThreads().deleteAllRecords();
            table().clearTrinketHolders(true);
        } else if (name == "var") {
            int16_t named = word(list, ++i);
            if (named == -2)
                break;
            emptyVariable(table().find(textOf(named)));
        } else if (name == "script") {
            int16_t what = word(list, ++i);
            if (what == -2)
                break;
            if (textOf(what) == "stack")
                gThreads().scriptStack.clear();
        } else {
            int32_t index = targetOf(op);
            RVar* target = table().at(index);
            if (!target)
                continue;
            if (OMScriptableObject* held = target->kind() == kRVarTrinket ? target->trinket() : nullptr) {
                removeRecords(held, nullptr);
                // The trinket is forgotten through the table rather than by emptying this one
                // variable, since others may hold it too.
                table().forgetTrinket(held, true);
            } else {
                target->setText(nullptr, kRVarEmptyDelete);
            }
        }
    }
    return did;
}

std::string RThread::doRunTimeCall(int32_t list)
{
    std::string name = textOf(word(list, 0));
    OMScriptProcedure* procedure = findProcedure(name.c_str());
    if (!procedure || !procedure->link)
        return name + " (unknown)";
    setArguments(list, 1, -1);
    // The link is fired through a copy: the procedure may register again.
    OMLink* link = procedure->link->clone();
    link->fire();
    delete link;
    return name;
}

std::string RThread::doIdleOrSchedule(int32_t list, bool idle)
{
    RVar* time = table().at(word(list, 0));
    double value = time ? time->real() : 0;
    if (value == 0)
        return "0";
    // The number is the procedure's header, and the run starts behind it: header 7 gives entry 8.
    // A header at 0 gives 1, which leaves 0 free to mean no procedure, as doDrop sets it. A time
    // of 0 has returned earlier and keeps the former setting.
    RVar* procedure = table().at(word(list, 1));
    // The header's index may be the largest whole number: the entry after
    // it is counted in 64 bits and checked before it is kept.
    int64_t entry = int64_t(procedure ? procedure->integer() : 0) + 1;
    if (!checkTarget(entry, idle ? "idle procedure outside the code" : "schedule procedure outside the code"))
        return std::string();
    // A time past the counters' range waits as long as they can count.
    int32_t periods = RVarWholeNumber<int32_t>(value * kPeriodsPerUnit);
    if (idle) {
        idleProcedure_ = int32_t(entry);
        idleInterval_ = periods;
        idleCounter_ = 0;
    } else {
        scheduleProcedure_ = int32_t(entry);
        scheduleDelay_ = periods;
        scheduleCounter_ = 0;
    }
    return std::to_string(periods) + " periods";
}

std::string RThread::doPause(int32_t list)
{
    RVar* time = table().at(word(list, 0));
    double value = time ? time->real() : 0;
    if (value == 0)
        return "0";
    // The clock's arithmetic is 32-bit: the milliseconds wrap as they add.
    int64_t ms = RVarWholeNumber<int64_t>(value * kPauseMsPerUnit);
    uint32_t deadline = host::timeGetTime() + uint32_t(ms);
    // 0 means no deadline.
    pauseDeadline_ = deadline ? deadline : 1;
    // Remembers which flow paused, so that execute ends the wait of that flow and not of the
    // other.
    pauseInInterrupt_ = inInterrupt_ != 0;
    waiting_ = 1;
    return std::to_string(ms) + " ms";
}

// With two operands it unbinds an event; with more, the last is the value and those between the
// name and the value are arguments. A value starting with '+' binds a procedure, another sets a
// property. The target is a trinket or, when empty, a variable named like a class, which binds the
// class as a whole.
std::string RThread::doSet(int32_t list)
{
    int32_t target = targetOf(word(list, 0));
    RVar* t = table().at(target);
    if (!t)
        return std::string();
    OMScriptableObject* object = t->trinket();
    std::string className;
    if (!object) {
        if (t->form() != kRVarOrdinary || t->kind() != kRVarEmpty || !RScriptableCalls::classExists(t->name().c_str()))
            return std::string();
        className = t->name();
    }
    std::string targetName = t->name();
    std::string name = textOf(word(list, 1));
    int32_t n = operandCount(list);
    if (n <= 2) {
        if (object) {
            removeRecords(object, name.c_str());
            RScriptableCalls::setEventHandler(object, name.c_str(), nullptr, nullptr);
        } else {
            // The loop walks a copy of the list, so deleting a record cannot upset the iteration.
            for (OMEventRecord* r : std::vector<OMEventRecord*>(OMEventRecord::all()))
                if (gThreads().isRecord(r) && r->className == className)
                    delete r;
            RScriptableCalls::setClassLink(className.c_str(), nullptr);
        }
        return name + " unbound";
    }
    // For five operands this passes numbers 2 and 3; number 4 is the value.
    setArguments(list, 2, n - 1);
    std::string value = textOf(word(list, n - 1));
    if (!value.empty() && value[0] == '+') {
        // The entry follows a header inside the code: no label near the
        // end of 32 bits reaches the addition.
        int32_t label = RProcedureLabel(value, code_.code.size());
        // A bad label stays -1 and is refused below; adding 1 to it would give 0, a valid
        // instruction.
        int32_t entry = label < 0 ? -1 : label + 1;
        if (!checkTarget(entry, "event procedure outside the code"))
            return std::string();
        if (object)
            removeRecords(object, name.c_str());
        auto* record = new OMEventRecord(this, entry, object, targetName.c_str(), name.c_str());
        OMMethodLink<RThread> handler(this, &RThread::runInterrupt, reinterpret_cast<OMLinkArgument>(record));
        OMMethodLink<OMEventRecord> data(record, &OMEventRecord::retarget, 0);
        if (object) {
            if (!RScriptableCalls::setEventHandler(object, name.c_str(), &handler, &data))
                delete record;
        } else {
            // The class name lets a later unbinding find this record, which belongs to no single
            // trinket.
            record->className = className;
            RScriptableCalls::setClassLink(className.c_str(), &handler);
        }
        return name + " " + value;
    }
    if (object)
        RScriptableCalls::setProperty(object, name.c_str(), value.c_str());
    return name + " = " + value;
}

// The first operand is the source, the second the property, the last the destination, and those
// between are arguments. When nothing is found the destination keeps its value.
std::string RThread::doGet(int32_t list)
{
    int32_t n = operandCount(list);
    if (n < 3)
        return std::string();
    int16_t source = word(list, 0);
    std::string name = textOf(word(list, 1));
    setArguments(list, 2, n - 1);
    std::string result;
    bool have = false;
    RVar* s = table().at(targetOf(source));
    if (!s)
        return std::string();
    if (name == "name") {
        // The receiver's own variable name says nothing about the trinket, so the name it is known
        // by is looked up instead.
        if (source == RVarTable::kReceiver) {
            if (const char* known = trinketName(s->trinket())) {
                result = known;
                have = true;
            }
        } else {
            result = s->name();
            have = true;
        }
    } else if (OMScriptableObject* object = s->trinket()) {
        have = RScriptableCalls::getProperty(object, name.c_str(), result);
    }
    if (have)
        if (RVar* d = table().at(targetOf(word(list, n - 1))))
            d->setText(result);
    return have ? name + " = " + result : name + " (none)";
}

std::string RThread::doYield(int32_t list)
{
    int16_t op = word(list, 0);
    RVar* v = table().at(op);
    yieldWasText_ = v && v->valueKind() == kRVarText;
    // A two-character text chooses one instruction per pass. The state is set before the link
    // fires and read again afterwards, so the trace shows what holds after the call.
    state_ = textOf(op).size() == 2 ? kStateSlice : kStateRun;
    OMFireLink(yieldLink_);
    return state_ == kStateSlice ? "one instruction per pass" : "run on";
}

// A '}' ends the operands that count and makes the thread wait for the method to finish. In place
// of the method it means the default method, without arguments.
std::string RThread::doPlay(int32_t list)
{
    RVar* t = table().at(targetOf(word(list, 0)));
    OMScriptableObject* object = t ? t->trinket() : nullptr;
    if (!object)
        return std::string();
    std::string method = textOf(word(list, 1));
    bool wait = false;
    if (word(list, 1) == -2 || method.empty()) {
        method = "default";
    } else if (method[0] == '}') {
        method = "default";
        wait = true;
    }
    RScriptableCalls::clearArguments();
    for (int32_t i = 2; !wait; ++i) {
        int16_t op = word(list, i);
        if (op == -2)
            break;
        std::string text = textOf(op);
        if (!text.empty() && text[0] == '}') {
            wait = true;
            break;
        }
        RScriptableCalls::addArgument(text);
    }
    if (wait) {
        // The wait is set before the method starts: one that finishes at once calls playDone
        // during the call, and setting it afterwards would block the thread for good.
        playWait_ = 1;
        OMMethodLink<RThread> done(this, &RThread::playDone);
        RScriptableCalls::setCompletionLink(object, &done);
    }
    if (!RScriptableCalls::invokeMethod(object, method.c_str())) {
        // No completion will come from a method that did not start, so both the link and the wait
        // are taken back.
        RScriptableCalls::setCompletionLink(object, nullptr);
        playWait_ = 0;
        return method + " (no such method)";
    }
    return method + (wait ? " }" : "");
}

// Until this is called, execute answers kStateBlocked and takes no events.
void RThread::playDone() { playWait_ = 0; }
