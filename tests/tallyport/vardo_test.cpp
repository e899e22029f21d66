// The exported reporting interface: the program exports the 22 entries, and
// with no plug-in current each answers the missing entry's 20482.
#include <gtest/gtest.h>

#include <string>

#include "tests/tallyport/reporterrun.h"
#include "ttlplugin.h"
#include "ttlvardo.h"

namespace {

// The arguments are all zero, so the answer cannot rest on a valid index, buffer or size. The
// results are collected first and compared in one loop, which means a new entry has to be added to
// the array by hand.
TEST(VardoExportTest, EveryEntryAnswersTheMissingEntryWithNoPluginCurrent)
{
    EXPECT_EQ(vardoPlugin(), nullptr);
    const int32_t results[] = {
        Vardo_GetVersion(0),
        Vardo_GetNumProducts(0),
        Vardo_ProductGetBrandName(0, 0, 0, 0),
        Vardo_ProductGetProductId(0, 0),
        Vardo_ProductGetPluginVersion(0, 0),
        Vardo_ProductGetName(0, 0, 0, 0),
        Vardo_ProductGetNumUsers(0, 0),
        Vardo_GetUserName(0, 0, 0, 0),
        Vardo_GetNumActivities(0, 0),
        Vardo_ActivityGetName(0, 0, 0, 0, 0),
        Vardo_ActivityGetParentSkillId(0, 0, 0),
        Vardo_ActivityGetParentSkillName(0, 0, 0, 0, 0),
        Vardo_GetNumChildSkills(0, 0, 0),
        Vardo_ChildSkillGetName(0, 0, 0, 0, 0, 0),
        Vardo_GetNumLevels(0, 0, 0),
        Vardo_LevelGetName(0, 0, 0, 0, 0, 0),
        Vardo_LevelGetDifficulty(0, 0, 0, 0),
        Vardo_ActivityGetPreassessmentLevel(0, 0, 0, 0),
        Vardo_TrackingGetMethod(0, 0, 0, 0, 0, 0),
        Vardo_TrackingGetProgress(0, 0, 0, 0, 0, 0, 0, 0, 0),
        Vardo_UserAdd(0, 0, 0, 0),
        Vardo_ActivitySetPreassessmentLevel(0, 0, 0, 0),
    };
    for (const int32_t result : results)
        EXPECT_EQ(result, kPluginEntryMissing);
}

TEST(VardoExportTest, TheProgramExportsTheTwentyTwoEntries)
{
    const std::string symbols = reportertest::exportedSymbols();
    // Slot 0 is left out; the names checked are those of slots 1 to kPluginSlots - 1.
    for (int slot = 1; slot < kPluginSlots; ++slot) {
        const std::string name = ProductPlugin::entryName(slot);
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(name.rfind("Vardo_", 0), 0u);
        // " T " marks a global code symbol in the listing. With the line end after the name, a
        // longer symbol that merely begins with it does not pass.
        EXPECT_NE(symbols.find(" T " + name + "\n"), std::string::npos) << name;
    }
}

} // namespace
