#pragma once
// The programs see Windows paths: drive letters, backslashes, any letter case.
// The translator maps them onto the Linux file system only at its edge:
// drive letters map to folders by setting, separators are "\" and "/", and
// each component is matched without regard to case against what is on disk
// (an exact match wins, else the first in sorted order). A new component takes
// the case the caller wrote. A path that would leave its mapped root through
// ".." or a link is refused, like a missing file.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class PathTranslator {
public:
    PathTranslator();

    // Maps a drive letter (any case) to a host folder. Drive C maps to the
    // user's data folder (host/system/user_folders.h) until set otherwise.
    // An empty folder unmaps the letter.
    void mapDrive(char letter, std::string folder);
    std::optional<std::string> driveFolder(char letter) const;

    // A Windows path (absolute with a drive, rooted "\x" on the current drive,
    // or relative to the current folder) as a host path. Components that exist
    // are matched case-insensitively; missing ones keep the caller's case.
    // nullopt: unmapped drive, or ".." leaving the root.
    std::optional<std::string> toHost(std::string_view winPath) const;

    // A host path (absolute, or relative to the process's folder) in Windows
    // form under the mapped drive whose folder holds it most closely.
    // nullopt when no mapped drive holds it.
    std::optional<std::string> toWindows(std::string_view hostPath) const;

    // The process's current folder in Windows form ("C:\home\x"), without a
    // trailing backslash except for a drive's root ("C:\").
    std::string currentFolder() const;

private:
    friend class PathLookup;
    std::map<char, std::string> drives_;
};

// Several translations in a row that share what cannot change between them:
// the current folder and the drives' folders with their links followed, each
// worked out once, on first need. Made for one walk (a search path's folders
// asked for one name) and dropped after it: the current folder and the links
// may change between walks. The translator's own calls make one per call.
class PathLookup {
public:
    explicit PathLookup(const PathTranslator& translator);
    PathLookup(const PathLookup&) = delete;
    PathLookup& operator=(const PathLookup&) = delete;

    // As PathTranslator::toHost and currentFolder.
    std::optional<std::string> toHost(std::string_view winPath);
    std::string currentFolder();

private:
    // The drive's folder with every link followed; nullopt when it does not
    // resolve (missing, or not to be searched).
    const std::optional<std::string>& realRoot(char letter, const std::string& folder);

    const PathTranslator& translator_;
    std::optional<std::string> current_;
    std::map<char, std::optional<std::string>> realRoots_;
};

// The translator of this process, set up from the host settings.
PathTranslator& paths();

// File system helpers that take Windows paths. Files opened here are not
// inherited by programs this one starts.
std::FILE* openFile(std::string_view winPath, const char* mode);
// True for an existing entry that is not a folder.
bool fileExists(std::string_view winPath);
// Whether an existing file may be opened for writing (its mode, the file
// system's own rules); nothing is changed.
bool fileTakesWrites(std::string_view winPath);
bool isDirectory(std::string_view winPath);
bool removeFile(std::string_view winPath);
bool makeDirectory(std::string_view winPath);
// Names (as on disk) of the entries of a folder, sorted; empty when missing.
std::vector<std::string> listDirectory(std::string_view winPath);
// The same, telling a folder that cannot be listed (nothing, error set to
// the errno value: ENOENT when it is not there, EACCES when it may not be
// read) from an empty one.
std::optional<std::vector<std::string>> readDirectory(std::string_view winPath, int* error = nullptr);

// Compares two names as Windows does (ASCII letters fold, nothing else).
bool equalsNoCase(std::string_view a, std::string_view b);

// A relative Windows path ("a\B.ini") under a host folder, each component
// matched as toHost matches it. nullopt when ".." would leave the folder.
std::optional<std::string> matchUnder(const std::string& hostFolder, std::string_view winPath);

} // namespace host
