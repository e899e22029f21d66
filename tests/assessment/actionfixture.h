#pragma once
// Actions on the virtual clock: a probe script object whose method and
// property log what they receive, a probe action that logs its start and
// halt and finishes when told, actions made by type name from argument
// texts, and "finished" logged per object.
#include "Assessment/action.h"
#include "Assessment/actiongroup.h"
#include "omscriptargs.h"
#include "rvar.h"
#include "tests/assessment/trinketfixture.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace assessmenttest {

class Probe : public OMScriptableObject {
public:
    explicit Probe(trinkettest::Log* log) : log_(log) { declareInterface(); }
    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override
    {
        declareMethod("poke", this, &Probe::poke);
        declareProperty("value", this, &Probe::setValue, &Probe::getValue);
    }
    std::string value;

private:
    void poke()
    {
        std::string line = "poke";
        for (std::string a = OMScriptArgs::next(); !a.empty(); a = OMScriptArgs::next())
            line += " " + a;
        log_->add(line);
    }
    void setValue(const char* text)
    {
        value = text;
        log_->add("value " + value);
    }
    void getValue(OMScriptResult& out) { out.set(value.c_str()); }

    trinkettest::Log* log_;
};

class StepAction : public Action {
public:
    StepAction(trinkettest::Log* log, std::string name, int32_t interruptible)
        : Action(interruptible), log_(log), name_(std::move(name))
    {
        declareInterface();
    }
    void start() override
    {
        Action::start();
        log_->add(name_ + " start");
    }
    void halt() override
    {
        Action::halt();
        log_->add(name_ + " halt");
    }

private:
    trinkettest::Log* log_;
    std::string name_;
};

class ActionTest : public TrinketTest {
protected:
    // Objects of script classes; no creation texts but these.
    template <class T, class... Texts>
    T* make(const char* className, Texts... texts)
    {
        OMScriptArgs::clear();
        return TrinketTest::make<T>(className, texts...);
    }
    void TearDown() override
    {
        RVarTable::instance().reset();
        TrinketTest::TearDown();
    }
    // An action of the type made from the texts, with the default flag.
    static Action* make(const char* type, std::initializer_list<const char*> texts, int32_t defaultFlag = 1)
    {
        return make(type, std::vector<const char*>(texts), defaultFlag);
    }
    static Action* make(const char* type, const std::vector<const char*>& texts, int32_t defaultFlag = 1)
    {
        OMScriptArgs::clear();
        for (const char* t : texts)
            OMScriptArgs::add(t);
        OMScriptArgs::rewind();
        return ActionRegistry::createAction(type, defaultFlag);
    }
    StepAction* step(const std::string& name, int32_t interruptible = 1)
    {
        return new StepAction(&stage.log, name, interruptible);
    }
    // Logs "NAME finished" when the object fires "finished".
    void watchFinished(OMScriptableObject* object, const std::string& name)
    {
        events.watch(object, {"finished"}, name + " ");
    }
    // Whether the log since the last look holds the line.
    bool logged(const std::string& line)
    {
        const std::vector<std::string> lines = take();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A script variable holding the object.
    static void hold(const char* name, OMScriptableObject* object) { RVarTable::instance().setTrinket(name, object); }
};

} // namespace assessmenttest
