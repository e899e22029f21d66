/*
 * Looks up version strings in an instance filled by hand, so no resource container is involved,
 * and checks both the result and what happens to the output string.
 */
#include "host/system/program.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryVersionString, TakesTheNameAfterTheLastBackslash)
{
    host::Instance instance;
    instance.versionStrings = {{"ProductName", "Artlumen"}, {"ProductVersion", "1.0"}};
    struct Row {
        const char* query;
        bool found;
        const char* value;
    };
    // The name is compared without regard to case, and a query ending in a backslash has an empty
    // name, which finds nothing.
    const Row rows[] = {
        {"\\StringFileInfo\\040904E4\\ProductName", true, "Artlumen"},
        {"\\StringFileInfo\\040904E4\\ProductVersion", true, "1.0"},
        {"\\StringFileInfo\\040904E4\\PRODUCTNAME", true, "Artlumen"},
        {"ProductName", true, "Artlumen"},
        {"\\StringFileInfo\\040904E4\\Comments", false, "unchanged"},
        {"\\StringFileInfo\\040904E4\\", false, "unchanged"},
    };
    for (const Row& row : rows) {
        // Set anew for each row, so a failed lookup that touched the output would show.
        std::string value = "unchanged";
        EXPECT_EQ(host::queryVersionString(&instance, row.query, value), row.found) << row.query;
        EXPECT_EQ(value, row.value) << row.query;
    }

    std::string value;
    // A null instance and one without strings are both answered with false.
    EXPECT_FALSE(host::queryVersionString(nullptr, "\\StringFileInfo\\040904E4\\ProductName", value));
    host::Instance bare;
    EXPECT_FALSE(host::queryVersionString(&bare, "\\StringFileInfo\\040904E4\\ProductName", value));
}

} // namespace
