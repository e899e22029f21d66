// The file search path.
#include "omsearch.h"

#include "omlist.h"
#include "ommodule.h"
#include "omtext.h"
#include "host/system/path_exists.h"
#include "host/system/paths.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// One folder of the search path. addDirectory builds these and resolve walks them in list order,
// asking whether a folder holds the wanted file. An indexed folder answers from the names read
// when it was added, so a file created there later is not found; an unindexed one asks
// host::pathExists on each call.
struct SearchDirectory {
    std::string path;                 // always ends in "\"
    bool indexed = false;
    std::vector<std::string> names;   // an indexed directory's files

    bool holds(std::string_view fileName, host::PathLookup& lookup) const {
        if (indexed) {
            for (const std::string& name : names) {
                if (host::equalsNoCase(name, fileName))
                    return true;
            }
            return false;
        }
        return host::pathExists(lookup, path + std::string(fileName));
    }
};

// Never destroyed, so a program that ends from anywhere finds it intact.
OMList<SearchDirectory>& directories() {
    static OMList<SearchDirectory>& list = *new OMList<SearchDirectory>;
    return list;
}

OMModule searchPathModule(nullptr, &OMSearchPath::clear);

} // namespace

void OMSearchPath::addDirectory(const char* path, bool index) {
    if (!path || !*path)
        return;
    auto* directory = new SearchDirectory;
    directory->path = path;
    if (directory->path.back() != '\\')
        directory->path += '\\';
    directory->indexed = index;
    if (index) {
        for (std::string& name : host::listDirectory(directory->path)) {
            // Subfolders are left out, so that holds cannot take a folder for a file.
            if (!host::isDirectory(directory->path + name))
                directory->names.push_back(std::move(name));
        }
    }
    directories().add(directory);
}

void OMSearchPath::clear() {
    directories().clear(true);
}

int OMSearchPath::directoryCount() {
    return directories().count();
}

std::unique_ptr<char[]> OMSearchPath::resolve(const char* fileName) {
    if (!fileName || !*fileName)
        return nullptr;
    const std::string_view name(fileName);
    OMList<SearchDirectory>& list = directories();
    // A name with a drive or folder part is returned as it stands, and so is a plain name while
    // the list is empty.
    if (name.find_first_of(":\\") != std::string_view::npos || list.count() == 0)
        return OMCopyText(name);
    // The folders are asked from one current folder: nothing changes it
    // during the walk.
    host::PathLookup lookup(host::paths());
    OMListIterator<SearchDirectory> it(list);
    // The last folder is not asked, because it is the fallback. With folders A and B, a name
    // missing from A yields B's path whether or not B has the file, so a returned path is no proof
    // that the file exists.
    for (; it.item() != list.lastItem(); it.next()) {
        if (it.item()->holds(name, lookup))
            return OMCopyText(it.item()->path + fileName);
    }
    return OMCopyText(list.lastItem()->path + fileName);
}
