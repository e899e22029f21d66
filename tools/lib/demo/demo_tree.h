#pragma once
// The demo install as it is generated, in memory: folders and files under
// the output folder, named by relative paths with "/". Programs find names
// in any case, so two names that differ only in case are refused.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// A Windows path on drive C or E ("C:\install\QV.exe", "E:\") as a path of
// the tree ("c/install/QV.exe", "e"). False, with the reason, for another
// drive, a relative path, "." or ".." or a name with control characters.
bool treePathOf(std::string_view windowsPath, std::string& treePath, std::string& error);

class Tree {
public:
    // Adds the folder and every folder above it.
    bool addFolder(const std::string& path, std::string& error);
    // Adds a file (and its folders); a path given twice is refused.
    bool addFile(const std::string& path, std::vector<uint8_t> bytes, std::string& error);

    bool hasFile(const std::string& path) const { return files_.count(path) != 0; }
    const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }
    const std::set<std::string>& folders() const { return folders_; }

    // Writes the tree below an existing empty host folder.
    bool write(const std::string& hostFolder, std::string& error) const;

private:
    // Claims the name of a path, refusing one that differs only in case
    // from a name already there or names a file as a folder.
    bool claim(const std::string& path, bool folder, std::string& error);

    std::set<std::string> folders_;
    std::map<std::string, std::vector<uint8_t>> files_;
    std::map<std::string, std::string> byFoldedName_;
};

std::string foldCase(std::string_view text);

} // namespace demo
