/*
 * Registers a factory that builds a probe, takes its value from the first script argument if there
 * is one, and publishes the probe in `last`.
 */
#include "runprobe.h"

RunProbe* RunProbe::last = nullptr;

namespace {

OMScriptableObject* makeRunProbe()
{
    RunProbe* probe = new RunProbe;
    if (OMScriptArgs::count() > 0)
        probe->value = OMScriptArgs::next();
    RunProbe::last = probe;
    return probe;
}

OMComponentRegistration runProbeClass("RunProbe", makeRunProbe);

} // namespace
