#pragma once
// A scriptable class for the script tests, registered as "RunProbe": it
// counts its destructions, has the events "hit" and "gone", a property
// "value", a method "walk" (also the default method) that keeps its
// arguments and waits for the test to complete it, and on destruction can
// fire another probe's "hit" (as a stage fires flyOn when a trinket goes).
#include <string>
#include <vector>

#include "omcomponent.h"
#include "omscrptb.h"

class RunProbe : public OMScriptableObject {
public:
    RunProbe() = default;
    RunProbe(const RunProbe& other) : OMScriptableObject(other), value(other.value) {}
    ~RunProbe() override
    {
        ++destroyed;
        if (notify)
            notify->fireEvent("hit");
    }
    OMScriptableObject* clone() override
    {
        RunProbe* copy = new RunProbe(*this);
        copyInterfaceTo(copy);
        return copy;
    }
    void declareInterface() override
    {
        declareEvent("hit");
        declareEvent("gone");
        declareProperty("value", this, &RunProbe::setValue, &RunProbe::getValue);
        declareMethod("walk", this, &RunProbe::walk);
        declareDefaultMethod(this, &RunProbe::walk);
    }
    void setValue(const char* text) { value = text; }
    void getValue(OMScriptResult& out) { out.set(value.c_str()); }
    void walk()
    {
        walked.clear();
        for (int32_t i = 0; i < OMScriptArgs::count(); ++i)
            walked.push_back(OMScriptArgs::next());
        ++walks;
    }

    // The probe of the current object, made by the script.
    static RunProbe* last;
    static inline int destroyed = 0;
    std::string value = "0";
    std::vector<std::string> walked;
    int walks = 0;
    RunProbe* notify = nullptr;
};
