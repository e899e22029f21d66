// A component library for the registry tests: the code LrnAlpha.lrn,
// LrnBeta.lrn and LrnStray.lrn link, each with its own names
// (testcomponent.h). It registers the class lrnClass (the library's own
// name, or another for a library that registers no class of its name) and
// the class "LrnShared", which several libraries register; objects tell
// whose they are through their read-only property "who", the library's
// name.
#include "tests/trinkets/lrn/testcomponent.h"

#include "omcomponent.h"
#include "omscrptb.h"

namespace {

class LrnObject : public OMScriptableObject {
public:
    OMScriptableObject* clone() override
    {
        LrnObject* copy = new LrnObject(*this);
        copyInterfaceTo(copy);
        return copy;
    }
    void declareInterface() override { declareProperty("who", this, nullptr, &LrnObject::getWho); }
    void getWho(OMScriptResult& out) { out.set(lrnName); }
};

OMScriptableObject* makeObject()
{
    return new LrnObject;
}

OMComponentRegistration ownClass(lrnClass, makeObject);
OMComponentRegistration sharedClass("LrnShared", makeObject);

} // namespace
