#include "scriptprobe.h"

namespace trinketstest {

std::vector<std::string> creationTexts;

namespace {

OMScriptableObject* makeProbe()
{
    creationTexts.clear();
    for (int32_t i = 0; i < OMScriptArgs::count(); ++i)
        creationTexts.push_back(OMScriptArgs::next());
    return new Probe;
}

OMScriptableObject* makeNothing()
{
    return nullptr;
}

OMComponentRegistration nothingClass("TestNothing", makeNothing);

} // namespace

OMComponentRegistration probeClass("TestProbe", makeProbe);

namespace {
// A second record of the name, registered after the first: never found.
OMComponentRegistration secondProbeClass("TESTPROBE", makeNothing);
} // namespace

} // namespace trinketstest
