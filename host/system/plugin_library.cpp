/*
 * Loads shared libraries by absolute host path and looks up their symbols, and finds library files
 * in a folder by extension or by name, folding ASCII letter case only. The listing gives bare
 * names; the lookup by name gives a full path, which can be loaded when the folder given was
 * absolute. A loaded library is closed with its object, so addresses taken from it must not be
 * used after that.
 */
#include "host/system/plugin_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "host/system/paths.h"
#include "host/system/program_resources.h"

namespace host {

namespace {

std::string lastDlError(const char* fallback)
{
    // Reading the message also clears it, so callers empty it before their own call; otherwise an
    // older failure could be reported as theirs.
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string(fallback);
}

bool isPlainFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error code form answers false for a missing or unreachable entry instead of throwing; a
    // link to a regular file counts as one.
    return std::filesystem::is_regular_file(path, ec);
}

bool endsWithNoCase(std::string_view name, std::string_view ending)
{
    // The length test comes first because the subtraction would wrap for a name shorter than the
    // ending.
    return name.size() >= ending.size() && equalsNoCase(name.substr(name.size() - ending.size()), ending);
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Folded, "a.so" (97) sorts before "B.so" (98); plain byte order would put "B.so" (66)
        // first.
        const unsigned char ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        const unsigned char cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;  // names that differ only in case keep a fixed order
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& hostPath, std::string* error)
{
    // A bare name would make dlopen search the system's library folders, and an embedded NUL would
    // cut the path short at c_str().
    if (hostPath.empty() || hostPath.front() != '/' || hostPath.find('\0') != std::string::npos) {
        if (error)
            *error = "not an absolute path: " + hostPath;
        return nullptr;
    }
    ::dlerror();
    // Local binding: two libraries may export the same names without one
    // answering for the other; undefined names resolve against the program.
    void* handle = ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = lastDlError("cannot load library");
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, hostPath));
}

PluginLibrary::~PluginLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

void* PluginLibrary::symbol(const char* name, std::string* error) const
{
    if (!name) {
        if (error)
            *error = "no symbol name";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address && error)
        *error = lastDlError("symbol not found");
    return address;
}

std::string PluginLibrary::fileName() const
{
    return std::filesystem::path(path_).filename().string();
}

std::string runningProgramFolder()
{
    const std::string file = runningProgramFile();
    return file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
}

std::vector<std::string> listPluginFiles(const std::string& hostFolder, std::string_view extension)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(hostFolder, ec);
    if (ec)
        return names;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (endsWithNoCase(name, extension) && isPlainFile(entry.path()))
            names.push_back(name);
    }
    // A directory is read in no particular order, so the sort makes the result repeatable.
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

std::string findPluginFile(const std::string& hostFolder, std::string_view fileName)
{
    // One path component only, so the result stays directly in the folder. The explicit length 3
    // keeps the NUL in the set.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return {};
    const std::filesystem::path exact = std::filesystem::path(hostFolder) / std::string(fileName);
    if (isPlainFile(exact))
        return exact.string();
    std::error_code ec;
    std::filesystem::directory_iterator it(hostFolder, ec);
    if (ec)
        return {};
    std::vector<std::string> matches;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (equalsNoCase(name, fileName) && isPlainFile(entry.path()))
            matches.push_back(entry.path().string());
    }
    if (matches.empty())
        return {};
    // Byte order decides between case variants: "Foo.so" (70) wins over "foo.so" (102) when
    // "FOO.so" was asked for and is not there.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

} // namespace host
