#pragma once
// Folder searches as the programs make them: the entries of a folder one at
// a time with their attributes (the system's find-first and find-next), the
// process's current folder and a file's modification time, all by Windows
// path.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// One entry as a search reports it.
struct FolderEntry {
    uint32_t attributes = 0;  // FILE_ATTRIBUTE_*; NORMAL when no other is set
    int64_t writeTime = 0;    // seconds since 1970; 0 when it cannot be examined
    uint64_t size = 0;        // bytes; 0 for a folder
    std::string name;         // as on disk
};

// Every entry the platform reports ("." and ".." included), in its order,
// but a link that leads out of its drive's folder: the paths refuse it like
// a missing file (host/system/paths.h), so the search does not list it. A
// link inside is listed as what it leads to. A drive's root lists neither
// "." nor "..", as a Windows root does (its ".." would be the drive
// folder's parent, which the paths refuse too): the folder opened is its
// drive's folder, however the path reached it (a link inside the drive
// that leads back to it too). A search keeps its folder open from first()
// until it ends, is closed or is destroyed.
class FolderSearch {
public:
    FolderSearch() = default;
    ~FolderSearch() { close(); }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // Starts a search of the folder (a closed search first ends a running
    // one) and fills entry with its first entry. False, with nothing left
    // open, when the folder cannot be searched or has no entry.
    bool first(std::string_view winFolder, FolderEntry& entry);
    // The next entry; false at the end (the search stays open until closed).
    bool next(FolderEntry& entry);
    void close();
    bool isOpen() const { return dir_ != nullptr; }

private:
    // Whether the entry is one the paths reach (a link is asked of them).
    bool reachable(const char* name) const;

    void* dir_ = nullptr;  // the open DIR
    // The folder searched, as an absolute Windows path.
    std::string winFolder_;
    // The folder opened is its drive's folder.
    bool root_ = false;
};

// Makes the folder the process's current folder; false when it cannot.
bool setCurrentFolder(std::string_view winPath);

// The last modification of an entry, in seconds since 1970; -1 when the
// entry cannot be examined.
int64_t fileModificationTime(std::string_view winPath);

} // namespace host
