#pragma once
// The process-wide state of the script threads (their list, the scheduler
// task, the pending switch, the period clock, the event records, the
// registered procedures, the script return stack) and the calls the
// executor makes on scriptable objects and the component registry.
#include <cstdint>
#include <string>
#include <vector>

#include "omlink.h"
#include "rthread.h"

class OMIdleHook;
class OMScriptableObject;

struct RScriptThreads {
    // Deletes the registered procedures.
    ~RScriptThreads();

    std::vector<RThread*> list;
    OMIdleHook* scheduler = nullptr;
    // The pending switch: a thread, and a script name or a variable index
    // (neither: the thread exited).
    RThread* pendingThread = nullptr;
    std::string pendingName;
    bool hasPendingName = false;
    int32_t pendingVariable = -1;
    uint32_t periodMark = 0;  // 0: none yet
    bool periodFlag = false;
    std::vector<OMEventRecord*> records;
    std::vector<OMScriptProcedure*> procedures;
    size_t procedurePosition = 0;
    std::vector<std::string> scriptStack;
    int32_t runToEnd = 0;
    int32_t lastStalled = -1;
    RThread::LogSink logSink = nullptr;
    OMLink* debugWindowLink = nullptr;
    bool runTimeError = false;

    static RScriptThreads& get();
    bool isRecord(const OMEventRecord* record) const;
    void deleteAllRecords();
    void clearPending();
};

// What the interpreter asks of scriptable objects and the registry.
namespace RScriptableCalls {

bool classExists(const char* name);
// Creates an object of a registered class with the arguments already in
// the script argument list.
OMScriptableObject* create(const char* name);
void clearArguments();
void addArgument(const std::string& text);
bool setProperty(OMScriptableObject* object, const char* name, const char* value);
// The property's text, or false when there is none.
bool getProperty(OMScriptableObject* object, const char* name, std::string& value);
// False when the object has no method of that name.
bool invokeMethod(OMScriptableObject* object, const char* name);
void setCompletionLink(OMScriptableObject* object, const OMLink* link);
bool setEventHandler(OMScriptableObject* object, const char* event, const OMLink* handler, const OMLink* data);
void setClassLink(const char* className, const OMLink* link);
OMScriptableObject* currentObject();
// Clear a handler or class link only when it carries this record.
void clearHandlerCarrying(OMScriptableObject* object, const char* event, const OMEventRecord* record);
void clearClassLinkCarrying(const char* className, const OMEventRecord* record);
// The pair a cloned event entry gives its data link.
void readClonePair(OMLinkArgument pair, OMLink*& handler, OMScriptableObject*& object);
// Profiles: the pre-assessment loads scripts through its opener alone;
// the reporter traces statements with "debug".
bool profileLoadsThroughOpener();
bool profileTracesStatements();

} // namespace RScriptableCalls
