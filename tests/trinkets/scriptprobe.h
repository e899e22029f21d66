#pragma once
// A scriptable class for the tests, registered as "TestProbe": a property
// "value", a read-only "readOnly", a property "silent" whose getter writes
// nothing, a method "poke" (also the default method) that keeps its
// arguments, and the event "hit", which the setter and the method can fire.
#include <cstdlib>
#include <string>
#include <vector>

#include "omcomponent.h"
#include "omscrptb.h"

namespace trinketstest {

class Probe : public OMScriptableObject {
public:
    OMScriptableObject* clone() override
    {
        Probe* copy = new Probe(*this);
        copyInterfaceTo(copy);
        return copy;
    }
    void declareInterface() override
    {
        ++declarations;
        declareEvent("hit");
        declareProperty("value", this, &Probe::setValue, &Probe::getValue);
        declareProperty("readOnly", this, nullptr, &Probe::getValue);
        declareProperty("silent", this, &Probe::setValue, &Probe::writeNothing);
        declareMethod("poke", this, &Probe::poke);
        declareDefaultMethod(this, &Probe::poke);
    }
    void stateString(OMScriptResult& out) override { out.setInt(value); }

    void setValue(const char* text)
    {
        value = std::atoi(text);
        if (fireInside)
            hitInsideSetter = fireEvent("hit");
        if (other)
            otherHitInsideSetter = other->fireEvent("hit");
    }
    void getValue(OMScriptResult& out) { out.setInt(value); }
    void writeNothing(OMScriptResult&) {}
    void poke()
    {
        pokeArguments.clear();
        for (int32_t i = 0; i < OMScriptArgs::count(); ++i)
            pokeArguments.push_back(OMScriptArgs::next());
        afterLast = OMScriptArgs::next();
        if (fireInside)
            hitInsideMethod = fireEvent("hit");
    }

    int32_t value = 0;
    int32_t declarations = 0;
    int32_t hitInsideSetter = -1;
    int32_t hitInsideMethod = -1;
    int32_t otherHitInsideSetter = -1;
    // Whether the setter and the method fire "hit" (and the setter the
    // other probe's "hit").
    bool fireInside = false;
    Probe* other = nullptr;
    std::vector<std::string> pokeArguments;
    std::string afterLast;
};

// Counts its firings into a counter and remembers the last value.
class CountingLink : public OMLink {
public:
    explicit CountingLink(int* counter, OMLinkArgument* lastValue = nullptr)
        : counter_(counter), lastValue_(lastValue) {}
    void fire(OMLinkArgument value) override
    {
        ++*counter_;
        if (lastValue_)
            *lastValue_ = value;
    }
    void fire() override { fire(argument_); }
    OMLink* clone() const override { return new CountingLink(*this); }

private:
    int* counter_;
    OMLinkArgument* lastValue_;
};

} // namespace trinketstest

namespace trinketstest {

// The creation texts the "TestProbe" factory read last.
extern std::vector<std::string> creationTexts;
// "TestProbe" records registered here; "TestNothing" makes no object.
extern OMComponentRegistration probeClass;

} // namespace trinketstest
