// A component library for the registry tests, built as LRN_NAME.lrn. It
// registers the class LRN_CLASS (its own name, or another for a library
// that registers no class of its name) and the class "LrnShared", which
// several libraries register; objects tell whose they are through their
// read-only property "who".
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
    void getWho(OMScriptResult& out) { out.set(LRN_NAME); }
};

OMScriptableObject* makeObject()
{
    return new LrnObject;
}

OMComponentRegistration ownClass(LRN_CLASS, makeObject);
OMComponentRegistration sharedClass("LrnShared", makeObject);

} // namespace
