// The Windows version the programs are told, in Windows' form.
#include "host/system/version.h"
#include "host/system/settings.h"

#include "sound_settings_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionTest, TheSettingInWindowsForm)
{
    struct Row {
        const char* setting;   // null: none
        uint32_t version;
    };
    const Row rows[] = {
        {nullptr, 0x0004}, {"3.10", 0x0A03}, {"3.0", 0x0003}, {"10.0", 0x000A}, {"255.255", 0xFFFF},
        // Not MAJOR.MINOR: the default.
        {"5", 0x0004}, {"4.256", 0x0004}, {"a.b", 0x0004}, {"-3.1", 0x0004}, {"3.", 0x0004},
    };
    for (const Row& row : rows) {
        std::map<std::string, std::string> pairs;
        if (row.setting)
            pairs["windows-version"] = row.setting;
        hosttest::SettingsScope scope(pairs, nullptr);
        EXPECT_EQ(host::getVersion(), row.version) << (row.setting ? row.setting : "(none)");
    }
}

} // namespace
