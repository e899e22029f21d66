/*
 * Checks how plug-in libraries are opened and how their files are found on disk. Two tests load,
 * or fail to load, a library through host::PluginLibrary and look at the error text it leaves. Two
 * more fill a temporary folder and compare what the listing and the lookup return, and the last
 * looks for the running program's own folder. No test relies on another having run.
 */
#include "host/system/plugin_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace {

TEST(PluginLibrary, OpensByAbsolutePathAndFindsSymbols)
{
    std::string error;
    std::unique_ptr<host::PluginLibrary> library = host::PluginLibrary::open(QV_PROBE_PLUGIN, &error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->path(), QV_PROBE_PLUGIN);
    EXPECT_EQ(library->fileName(), std::filesystem::path(QV_PROBE_PLUGIN).filename().string());

    // The library exports the function with C linkage, so the plain name finds it. The cast must
    // match its signature, int(int). With the initialiser run, 20 gives 20 * 2 + 1 = 41; without
    // it the answer would be 40.
    auto answer = reinterpret_cast<int (*)(int)>(library->symbol("qvProbeAnswer", &error));
    ASSERT_NE(answer, nullptr) << error;
    // The static initialiser ran when the library was opened.
    EXPECT_EQ(answer(20), 41);

    // Cleared first, so that the text found below can only come from the failed lookup.
    error.clear();
    EXPECT_EQ(library->symbol("qvProbeMissing", &error), nullptr);
    EXPECT_NE(error.find("qvProbeMissing"), std::string::npos) << error;
    EXPECT_EQ(library->symbol(nullptr, &error), nullptr);
}

TEST(PluginLibrary, RefusesRelativeAndMissingPaths)
{
    const std::string fileName = std::filesystem::path(QV_PROBE_PLUGIN).filename().string();
    const std::string folder = std::filesystem::path(QV_PROBE_PLUGIN).parent_path().string();
    hosttest::TempFolder temp;
    hosttest::writeText(temp / "broken.so", "not a library");
    struct Row {
        std::string path;
        const char* errorHolds;
    };
    // A bare name must not fall through to the loader's own search path. The last two rows are
    // absolute, so they get as far as a missing file and a file that is no library.
    const Row rows[] = {
        {fileName, "not an absolute path"},
        {"./" + fileName, "not an absolute path"},
        {"", "not an absolute path"},
        {folder + "/missing-plugin.so", "missing-plugin.so"},
        {temp / "broken.so", "broken.so"},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(host::PluginLibrary::open(row.path, &error)) << row.path;
        EXPECT_NE(error.find(row.errorHolds), std::string::npos) << row.path << ": " << error;
    }
}

TEST(PluginFiles, ListsPlainFilesOfTheExtensionInAnyCaseSorted)
{
    hosttest::TempFolder folder;
    for (const char* name : {"beta.lrn", "Alpha.LRN", "gamma.Lrn", "notes.txt", "old.lrn.bak", "lrn", ".lrn"})
        hosttest::writeText(folder / name, "x");
    std::filesystem::create_directory(folder / "folder.lrn");

    // The name ".lrn" counts, although std::filesystem sees no extension in it, while "lrn" lacks
    // the dot. The order is by byte: '.', then capitals, then small letters.
    const std::vector<std::string> expected = {".lrn", "Alpha.LRN", "beta.lrn", "gamma.Lrn"};
    EXPECT_EQ(host::listPluginFiles(folder.path(), ".lrn"), expected);
    EXPECT_TRUE(host::listPluginFiles(folder / "missing", ".lrn").empty());
}

TEST(PluginFiles, FindsABareFileNameInAnyCase)
{
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "Probe.LRN", "x");
    hosttest::writeText(folder / "exact.lrn", "x");
    hosttest::writeText(folder / "EXACT.lrn", "x");
    std::filesystem::create_directory(folder / "dir.lrn");
    hosttest::writeText(folder / "sub/inner.lrn", "x");
    struct Row {
        const char* name;
        std::string found;
    };
    // An exact match wins over one that differs in case. "Exact.lrn" matches two files only
    // loosely and gets EXACT.lrn, the first by byte order. Folders and names with a separator of
    // either kind find nothing, even where such a file exists. The two spellings need a file
    // system that tells case apart.
    const Row rows[] = {
        {"Probe.LRN", folder / "Probe.LRN"},
        {"probe.lrn", folder / "Probe.LRN"},
        {"exact.lrn", folder / "exact.lrn"},
        {"EXACT.lrn", folder / "EXACT.lrn"},
        {"Exact.lrn", folder / "EXACT.lrn"},
        {"dir.lrn", ""},
        {"missing.lrn", ""},
        {"sub/inner.lrn", ""},
        {"sub\\inner.lrn", ""},
        {"../Probe.LRN", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(host::findPluginFile(folder.path(), row.name), row.found) << row.name;
}

TEST(PluginFiles, TheRunningProgramsFolderHoldsItsFile)
{
    const std::string folder = host::runningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/host_tests"));
}

} // namespace
