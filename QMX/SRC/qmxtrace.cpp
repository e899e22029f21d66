// The library's call record.
#include "qmxtrace.h"

namespace {

// A program that runs long with the record on keeps only the latest calls.
constexpr size_t kMaxRecorded = 4096;

bool& tracing()
{
    static bool on = false;
    return on;
}

} // namespace

void QMXTraceOn(bool on)
{
    tracing() = on;
}

bool QMXTracing()
{
    return tracing();
}

std::vector<std::string>& QMXTraceCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void QMXTrace(const char* call)
{
    if (!tracing())
        return;
    std::vector<std::string>& calls = QMXTraceCalls();
    if (calls.size() >= kMaxRecorded)
        calls.erase(calls.begin(), calls.begin() + kMaxRecorded / 2);
    calls.emplace_back(call);
}

void QMXTrace(const std::string& call)
{
    QMXTrace(call.c_str());
}
