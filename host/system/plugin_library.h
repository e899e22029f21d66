#pragma once
// Plug-in libraries: shared libraries the programs load while they run
// (component libraries "*.lrn", the reporter's "*.pol" plug-ins). A library is
// opened only by an absolute host path, so no search of system folders can
// choose which code runs; the caller decides which file that is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class PluginLibrary {
public:
    // Opens the library at an absolute host path and runs its static
    // initialisers. Null when the path is not absolute or the library cannot
    // be loaded; the reason is then in error (when given).
    static std::unique_ptr<PluginLibrary> open(const std::string& hostPath, std::string* error = nullptr);
    // Closes the library; its static destructors run when nothing else
    // holds it open.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The address of an exported symbol; null when the library has none of
    // that name (the reason is then in error, when given).
    void* symbol(const char* name, std::string* error = nullptr) const;

    const std::string& path() const { return path_; }
    // The file name without its folder ("Probe.lrn").
    std::string fileName() const;

private:
    PluginLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

// The folder of the running program's file (no trailing slash); empty when
// it cannot be told.
std::string runningProgramFolder();

// The names of the plain files of a host folder whose names end in the
// extension (".lrn"), compared without regard to case; sorted by name
// without regard to case. Empty when the folder cannot be read.
std::vector<std::string> listPluginFiles(const std::string& hostFolder, std::string_view extension);

// The host path of the plain file of that name in a host folder, the name
// matched without regard to case (an exact match wins); empty when there is
// none or the name is not a bare file name.
std::string findPluginFile(const std::string& hostFolder, std::string_view fileName);

} // namespace host
