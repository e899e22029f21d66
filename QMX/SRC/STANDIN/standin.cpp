// The record of stand-in calls, for tests and headless runs to read.
#include "standin.h"

#include <utility>

namespace {

// A program that runs long on stand-ins keeps only the latest calls.
constexpr size_t kMaxRecorded = 4096;

} // namespace

std::vector<std::string>& standInCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void standInCall(std::string call)
{
    std::vector<std::string>& calls = standInCalls();
    if (calls.size() >= kMaxRecorded)
        calls.erase(calls.begin(), calls.begin() + kMaxRecorded / 2);
    calls.push_back(std::move(call));
}
