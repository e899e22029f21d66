// The reporter's statement trace: the "debug" statement switches it and
// picks its channels (m a message box, f the trace log, w the debug window).
#include <string>

#include "host/system/eventlog.h"
#include "omalert.h"
#include "rthread.h"
#include "rthreadstate.h"
#include "rvar.h"

namespace {

constexpr uint32_t kOkCancel = 0x0001;  // MB_OKCANCEL
constexpr int32_t kCancel = 2;          // IDCANCEL

} // namespace

std::string RThread::doDebug(int32_t list)
{
    // Only the reporter's build traces; elsewhere "debug" does nothing.
    if (!RScriptableCalls::profileTracesStatements())
        return std::string();
    std::string text = textOf(word(list, 0));
    if (text == "on") {
        traceOn_ = true;
    } else if (text == "off") {
        traceOn_ = false;
    } else {
        traceBox_ = text.find('m') != std::string::npos;
        traceFile_ = text.find('f') != std::string::npos;
        traceWindow_ = text.find('w') != std::string::npos;
    }
    return text;
}

void RThread::trace(const char* keyword, const std::string& what)
{
    std::string text = std::string(keyword) + "\n" + what;
    if (traceFile_)
        log(text.c_str());
    if (traceWindow_) {
        RScriptThreads& s = RScriptThreads::get();
        if (s.debugWindowLink)
            s.debugWindowLink->fire(reinterpret_cast<OMLinkArgument>(text.c_str()));
        else
            host::logEvent("debug", text);
    }
    if (traceBox_ && alertBox(text.c_str(), kOkCancel, nullptr) == kCancel)
        traceOn_ = false;
}
