#pragma once
// A harness for running scripts: scripts in memory behind a stream opener,
// a virtual clock that starts above 0, the trace log captured line by line,
// and the scheduler run pass by pass.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "omapp.h"
#include "omistream.h"
#include "rscript.h"
#include "rthread.h"
#include "rvar.h"

namespace rtest {

// Scripts by name: source text, or the bytes of a compiled file.
inline std::map<std::string, std::string>& scripts()
{
    static std::map<std::string, std::string> s;
    return s;
}

inline std::vector<std::string>& traceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void captureLine(const char* line) { traceLines().push_back(line); }

// The streams keep their bytes here while the thread reads them.
inline OMIStream* openScript(const char* name)
{
    auto it = scripts().find(name);
    if (it == scripts().end())
        return nullptr;
    return new OMIStreamMem(int32_t(it->second.size()), it->second.data());
}

class ScriptRun {
public:
    // The clock starts at 1,000 ms: 0 means "none" to the scheduler.
    ScriptRun()
    {
        previousClock_ = host::useClock(std::make_unique<host::VirtualClock>(1000));
        // Alerts answer themselves.
        previousDisplay_ = host::useDisplay(std::make_unique<host::HeadlessDisplay>());
        traceLines().clear();
        RThread::setLogSink(&captureLine);
    }
    ~ScriptRun()
    {
        thread.reset();
        RThread::setLogSink(nullptr);
        RThread::takeRunTimeError();
        scripts().clear();
        RThread::clearScriptStack();
        OMApp::clearPendingExit();
        host::useDisplay(std::move(previousDisplay_));
        host::useClock(std::move(previousClock_));
    }

    // Starts the script "main.mps" of the given text and wakes it.
    bool start(const std::string& text, const char* name = "main.mps")
    {
        scripts()[name] = text;
        thread = std::make_unique<RThread>(name, &openScript);
        thread->wake();
        return thread->isLoaded();
    }

    host::VirtualClock& clock() { return static_cast<host::VirtualClock&>(host::clock()); }

    // n scheduler passes, the clock moving ms before each.
    void passes(int n, uint32_t ms = 0)
    {
        for (int i = 0; i < n; ++i) {
            clock().advance(ms);
            RThread::schedulerTick();
        }
    }

    std::string trace() const
    {
        std::string s;
        for (const std::string& line : traceLines())
            s += line + "\n";
        return s;
    }

    std::unique_ptr<RThread> thread;

private:
    std::unique_ptr<host::Clock> previousClock_;
    std::unique_ptr<host::Display> previousDisplay_;
};

} // namespace rtest
