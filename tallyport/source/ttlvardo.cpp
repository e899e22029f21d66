// The exported reporting interface.
#include "ttlvardo.h"

#include "ttlplugin.h"

namespace {

// Never set in the reporter.
ProductPlugin* const currentVardoPlugin = nullptr;

} // namespace

// The exports reach their plug-in only through here. The pointer is a constant null, so each of
// them answers kPluginEntryMissing and no wrapper runs.
ProductPlugin* vardoPlugin()
{
    return currentVardoPlugin;
}

namespace {

// Each export: the current plug-in's wrapper of the same slot, or the
// missing entry's answer without one.
template <class... Args>
int32_t forward(int32_t (ProductPlugin::*wrapper)(Args...), Args... args)
{
    // Asked anew on each call, so no export keeps a plug-in pointer between calls.
    ProductPlugin* plugin = vardoPlugin();
    return plugin ? (plugin->*wrapper)(args...) : kPluginEntryMissing;
}

} // namespace

extern "C" {

// With C linkage the symbol carries no parameter types: the export cannot be overloaded, and a
// caller built for other parameters gets no link error. An intptr_t can carry a pointer as well as
// a number.
int32_t Vardo_GetVersion(intptr_t a1)
{
    // The wrapper and the arguments both settle Args, so they have to agree exactly: a wrapper
    // that took an int32_t, or one marked const, would not compile here.
    return forward(&ProductPlugin::getVersion, a1);
}

int32_t Vardo_GetNumProducts(intptr_t a1)
{
    return forward(&ProductPlugin::getNumProducts, a1);
}

int32_t Vardo_ProductGetBrandName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::productGetBrandName, a1, a2, a3, a4);
}

// Several exports share this two-argument shape, so the compiler would accept the wrapper of
// another one here; only the matching names keep the pairs right.
int32_t Vardo_ProductGetProductId(intptr_t a1, intptr_t a2)
{
    return forward(&ProductPlugin::productGetProductId, a1, a2);
}

int32_t Vardo_ProductGetPluginVersion(intptr_t a1, intptr_t a2)
{
    return forward(&ProductPlugin::productGetPluginVersion, a1, a2);
}

int32_t Vardo_ProductGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::productGetName, a1, a2, a3, a4);
}

int32_t Vardo_ProductGetNumUsers(intptr_t a1, intptr_t a2)
{
    return forward(&ProductPlugin::productGetNumUsers, a1, a2);
}

int32_t Vardo_GetUserName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::getUserName, a1, a2, a3, a4);
}

int32_t Vardo_GetNumActivities(intptr_t a1, intptr_t a2)
{
    return forward(&ProductPlugin::getNumActivities, a1, a2);
}

int32_t Vardo_ActivityGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    // The arguments go on unchecked in the order they came. As all are intptr_t, two of them
    // swapped here would still compile.
    return forward(&ProductPlugin::activityGetName, a1, a2, a3, a4, a5);
}

int32_t Vardo_ActivityGetParentSkillId(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(&ProductPlugin::activityGetParentSkillId, a1, a2, a3);
}

int32_t Vardo_ActivityGetParentSkillName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    return forward(&ProductPlugin::activityGetParentSkillName, a1, a2, a3, a4, a5);
}

int32_t Vardo_GetNumChildSkills(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(&ProductPlugin::getNumChildSkills, a1, a2, a3);
}

int32_t Vardo_ChildSkillGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6)
{
    return forward(&ProductPlugin::childSkillGetName, a1, a2, a3, a4, a5, a6);
}

int32_t Vardo_GetNumLevels(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(&ProductPlugin::getNumLevels, a1, a2, a3);
}

int32_t Vardo_LevelGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6)
{
    return forward(&ProductPlugin::levelGetName, a1, a2, a3, a4, a5, a6);
}

int32_t Vardo_LevelGetDifficulty(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::levelGetDifficulty, a1, a2, a3, a4);
}

int32_t Vardo_ActivityGetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    // The get and the set of this level take the same four arguments, so a mix-up of the two
    // wrappers would compile and turn a read into a write.
    return forward(&ProductPlugin::activityGetPreassessmentLevel, a1, a2, a3, a4);
}

int32_t Vardo_TrackingGetMethod(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6)
{
    return forward(&ProductPlugin::trackingGetMethod, a1, a2, a3, a4, a5, a6);
}

// The longest argument list of the exports. Args takes any number of them, so forward() needs no
// change for an export of another length.
int32_t Vardo_TrackingGetProgress(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8, intptr_t a9)
{
    return forward(&ProductPlugin::trackingGetProgress, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

// Without a plug-in nothing is added, and the return value is the only sign of it.
int32_t Vardo_UserAdd(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::userAdd, a1, a2, a3, a4);
}

int32_t Vardo_ActivitySetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(&ProductPlugin::activitySetPreassessmentLevel, a1, a2, a3, a4);
}

}
