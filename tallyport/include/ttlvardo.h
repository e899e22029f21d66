#pragma once
// The reporting interface the reporter exports for other modules: 22 C
// functions, each forwarding its pointer-sized arguments to the entry of
// the same name of the interface's current plug-in. The reporter makes no
// plug-in current, so each answers 20482 (the missing entry) without
// calling anything.
#include <cstdint>

class ProductPlugin;

// The interface's current plug-in: null.
ProductPlugin* vardoPlugin();

extern "C" {
int32_t Vardo_GetVersion(intptr_t a1);
int32_t Vardo_GetNumProducts(intptr_t a1);
int32_t Vardo_ProductGetBrandName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_ProductGetProductId(intptr_t a1, intptr_t a2);
int32_t Vardo_ProductGetPluginVersion(intptr_t a1, intptr_t a2);
int32_t Vardo_ProductGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_ProductGetNumUsers(intptr_t a1, intptr_t a2);
int32_t Vardo_GetUserName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_GetNumActivities(intptr_t a1, intptr_t a2);
int32_t Vardo_ActivityGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5);
int32_t Vardo_ActivityGetParentSkillId(intptr_t a1, intptr_t a2, intptr_t a3);
int32_t Vardo_ActivityGetParentSkillName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5);
int32_t Vardo_GetNumChildSkills(intptr_t a1, intptr_t a2, intptr_t a3);
int32_t Vardo_ChildSkillGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
int32_t Vardo_GetNumLevels(intptr_t a1, intptr_t a2, intptr_t a3);
int32_t Vardo_LevelGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
int32_t Vardo_LevelGetDifficulty(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_ActivityGetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_TrackingGetMethod(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
int32_t Vardo_TrackingGetProgress(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                  intptr_t a7, intptr_t a8, intptr_t a9);
int32_t Vardo_UserAdd(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
int32_t Vardo_ActivitySetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
}
