#pragma once
// A folder of product plug-ins for the reporter's tests: the fake plug-in
// (FAKE.pol, or NOZNT.pol without the query entry) copied under a product's
// file name with its canned answers beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/host/temp_folder.h"

namespace plugintest {

class PluginFolder {
public:
    const std::string& path() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

    // The plug-in `variant` ("FAKE" or "NOZNT") as `fileName`, answering the
    // lines of `answers` (see tests/tallyport/plugin/fakeplugin.cpp).
    void install(const std::string& fileName, const std::string& answers = "", const std::string& variant = "FAKE")
    {
        std::error_code error;
        std::filesystem::copy_file(std::string(QV_TALLYPORT_PLUGINS) + "/" + variant + ".pol", folder_ / fileName,
                                   std::filesystem::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();
        hosttest::writeText(folder_ / (fileName + ".txt"), answers);
    }

private:
    hosttest::TempFolder folder_;
};

} // namespace plugintest
