// Component libraries: "NAME.lrn" files in the program's folder whose static
// initialisers register classes into the program's registry. Only a bare
// class name (letters, digits, "_") with the extension ".lrn" names a
// library, and only the program's own folder holds them, so no script text
// can make the program load code from anywhere else.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/system/plugin_library.h"
#include "omcomponentloader.h"

namespace {

constexpr size_t kMaxFileName = 127;  // the ".lrn" included
constexpr char kExtension[] = ".lrn";

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string lowered(const char* text)
{
    std::string copy(text);
    for (char& c : copy) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return copy;
}

// Splits "Probe" or "Probe.lrn" (any case of the extension) into the class
// name and the file name; false for anything else.
bool libraryNames(const char* name, std::string& className, std::string& fileName)
{
    const char* dot = std::strchr(name, '.');
    const size_t classLength = dot ? size_t(dot - name) : std::strlen(name);
    if (classLength == 0 || !std::all_of(name, name + classLength, isNameCharacter))
        return false;
    if (dot && lowered(dot) != kExtension)
        return false;
    className.assign(name, classLength);
    fileName = dot ? std::string(name) : className + kExtension;
    return fileName.size() <= kMaxFileName;
}

// Lower-cased names whose automatic loading failed. Never destroyed.
std::set<std::string>& failures()
{
    static std::set<std::string>* names = new std::set<std::string>;
    return *names;
}

} // namespace

bool OMComponentLoader::loadOne(const char* name)
{
    std::string className, fileName;
    if (!name || !libraryNames(name, className, fileName))
        return false;
    if (search(className.c_str()))
        return true;
    const std::string path = host::findPluginFile(host::runningProgramFolder(), fileName);
    if (path.empty())
        return false;

    OMList<OMComponentRegistration>& records = registry();
    OMComponentRegistration* lastBefore = records.lastItem();
    std::unique_ptr<host::PluginLibrary> library = host::PluginLibrary::open(path);
    if (!library)
        return false;

    // The records the library's static initialisers appended.
    std::vector<OMComponentRegistration*> added;
    OMListIterator<OMComponentRegistration> it(records);
    if (lastBefore) {
        it.seek(lastBefore);
        it.next();
    }
    for (; it.item(); it.next())
        added.push_back(it.item());

    OMComponentRegistration* record = search(className.c_str());
    if (!record || std::find(added.begin(), added.end(), record) == added.end()) {
        // No class of its name: the library goes again, and its records
        // leave the registry even when the system keeps the code mapped.
        for (OMComponentRegistration* extra : added)
            records.remove(extra);
        return false;
    }
    const std::string libraryName = library->fileName();
    for (OMComponentRegistration* extra : added)
        extra->libraryName_ = libraryName;
    record->module_ = library.release();
    return true;
}

void OMComponentLoader::loadAll()
{
    const std::vector<std::string> names = host::listPluginFiles(host::runningProgramFolder(), kExtension);
    // Last name first: of two libraries registering the same class, the one
    // earlier in the folder's order is loaded later and loses.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        loadOne(name->c_str());
}

void OMComponentLoader::unloadOne(const char* name)
{
    OMComponentRegistration* record = search(name);
    if (!record || !record->module_)
        return;
    host::PluginLibrary* library = record->module_;
    record->module_ = nullptr;
    // Closing runs the library's static destructors, which remove its
    // records (this one among them).
    delete library;
}

void OMComponentLoader::unloadAll()
{
    std::vector<host::PluginLibrary*> libraries;
    for (OMListIterator<OMComponentRegistration> it(registry()); it.item(); it.next()) {
        if (it.item()->module_) {
            libraries.push_back(it.item()->module_);
            it.item()->module_ = nullptr;
        }
    }
    for (host::PluginLibrary* library : libraries)
        delete library;
}

bool OMComponentLoader::failedBefore(const char* name)
{
    return failures().count(lowered(name)) != 0;
}

void OMComponentLoader::rememberFailure(const char* name)
{
    failures().insert(lowered(name));
}

void OMComponentLoader::forgetFailures()
{
    failures().clear();
}
