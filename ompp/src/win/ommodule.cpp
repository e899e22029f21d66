// The module list: each module's start and clean-up functions, in the
// order their records were made.
#include "ommodule.h"

#include "omwinmain.h"

OMList<OMModule>*& OMModuleList()
{
    // A plain pointer is constant-initialised, so records made by static
    // initialisers in any order find it ready.
    static OMList<OMModule>* list = nullptr;
    return list;
}

OMModule::OMModule(OMModuleFunction start, OMModuleFunction cleanup)
    : start_(start), cleanup_(cleanup)
{
    OMList<OMModule>*& list = OMModuleList();
    if (!list)
        list = new OMList<OMModule>;
    list->add(this);
}
